// Saving and deleting roles: the grid written whole in one transaction, and the rules that keep a
// user from raising his own rights.
#include "core/access/user_permission.h"
#include "core/admin/roles.h"
#include "support/qt_print.h"
#include "support/role_users.h"
#include "support/temp_db.h"

using namespace orva;
using orva::testing::add_role_user;
using orva::testing::DbTest;
using orva::testing::seed_company;

namespace {

// Looks the key up by a linear scan of module_keys(), so the result is also the row of that module
// in a Grid. A key that is not listed gives -1, which grid_with casts to size_t and uses as an
// index unchecked, so callers must pass a listed key.
int module_index(const QString& key) {
    const auto& keys = module_keys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].key == key) return int(i);
    return -1;
}
// Gives the column of a Grid for an action, in the order of permission_actions(). indexOf returns
// -1 for an unknown action, so the same precondition holds as for module_index.
int action_index(const QString& action) { return int(permission_actions().indexOf(action)); }

// Starts from the empty grid and turns on just the named cells. A call with {"invoices", "print"}
// therefore sets one flag, and a test's whole set of rights can be read from its argument.
roles::Grid grid_with(std::initializer_list<std::pair<const char*, const char*>> rights) {
    roles::Grid g = roles::empty_grid();
    for (const auto& [module, action] : rights) g[size_t(module_index(module))][size_t(action_index(action))] = true;
    return g;
}

// Every stored permission row of a role as "module:flags".
QStringList rows_of(qint64 role_id) {
    Session s;
    QStringList out;
    // The query names no order, so two results compare equal only while the rows come back in the
    // same sequence.
    for (const auto& r : database::select<RolePermission>(s, "role_id = ?", {role_id})) {
        QString flags;
        for (bool f : roles::flags_of(r)) flags += f ? '1' : '0';
        out << r.module_name + ':' + flags;
    }
    return out;
}

}  // namespace

TEST_F(DbTest, ARoleSavesOneRowPerModuleAndRoleWideFlagsAsTheirOr) {
    const auto c = seed_company();
    // The name is typed with spaces around it to show that it is trimmed, and std::nullopt as the
    // role id asks for a new role.
    const auto saved = roles::save_role(*c.owner.id, c.company_id, std::nullopt, "  Billing  ", grid_with({{"invoices", "print"}}));
    ASSERT_TRUE(saved.saved) << saved.error.toStdString();
    Session s;
    const auto role = database::get<Role>(s, *saved.id);
    EXPECT_EQ(role->name, "Billing");
    EXPECT_EQ(roles::access_text(*role), "Print");
    // One cell was set, yet all 42 rows are there: a module without rights gets a row of zeros
    // too.
    EXPECT_EQ(rows_of(*saved.id).size(), 42);
    User clerk;
    // The clerk must not be an owner, or the answers below could come from ownership and not from
    // the role.
    clerk.is_owner = false;
    clerk.role_id = saved.id;
    EXPECT_TRUE(UserPermission::can(&clerk, "invoices", "print"));
    // The role-wide print flag is set through invoices, so this shows that the module's own row
    // decides and the role-wide flag does not leak into products.
    EXPECT_FALSE(UserPermission::can(&clerk, "products", "print"));

    const auto empty = roles::save_role(*c.owner.id, c.company_id, std::nullopt, "Nothing", roles::empty_grid());
    EXPECT_EQ(roles::access_text(*database::get<Role>(s, *empty.id)), "No Access");
    EXPECT_EQ(roles::save_role(*c.owner.id, c.company_id, std::nullopt, "   ", roles::empty_grid()).error, "Role Name is required.");
}

TEST_F(DbTest, TheSignUpAdminShowsItsMissingModulesFromItsRoleWideFlagsAndASaveWritesAllRows) {
    const auto c = seed_company();
    const qint64 admin = *c.owner.role_id;
    const roles::Grid g = roles::effective_grid(admin);
    for (const char* key : {"beat_route", "audit_log"})
        for (bool f : g[size_t(module_index(key))]) EXPECT_TRUE(f) << key;
    {
        Session s;
        RolePermission stray;
        // A row under a name outside the grid. If a save only updated the modules it knows, this
        // row would survive and the count would be 43.
        stray.role_id = admin;
        stray.module_name = "retired_module";
        database::insert(s, stray);
        s.commit();
    }
    ASSERT_TRUE(roles::save_role(*c.owner.id, c.company_id, admin, "Admin", g).saved);
    const QStringList rows = rows_of(admin);
    EXPECT_EQ(rows.size(), 42);
    EXPECT_FALSE(rows.join(',').contains("retired_module"));
}

// Each refused change leaves the role's rows and flags exactly as they were.
TEST_F(DbTest, NobodyRaisesHisOwnRightsThroughARole) {
    const auto c = seed_company();
    // The manager may edit roles but holds only view on invoices, so his refusals come from the
    // grant rules and not from a missing edit right.
    const User manager = add_role_user(c.company_id, "manager", {{"roles", {"view", "create", "edit", "delete"}}, {"invoices", {"view"}}});
    const User viewer = add_role_user(c.company_id, "viewer", {{"roles", {"view"}}}, "Viewer");
    const qint64 other = *roles::save_role(*c.owner.id, c.company_id, std::nullopt, "Counter",
                                           grid_with({{"invoices", "view"}})).id;
    struct Case {
        const char* what;
        qint64 actor;
        std::optional<qint64> role;
        roles::Grid grid;
        QString refusal;  // empty: allowed
    };
    // Order matters for the cases that share the role "other": the allowed one renames it to
    // "Changed", and a refused one running after it would fail the check that the name is not
    // "Changed". The first case asks only for a right the manager holds, so the refusal can only
    // be for touching his own role.
    const Case cases[] = {
        {"his own role", *manager.id, manager.role_id, grid_with({{"roles", "view"}}), roles::OWN_ROLE},
        {"a right he lacks", *manager.id, other, grid_with({{"invoices", "view"}, {"invoices", "delete"}}),
         roles::grant_refusal(module_index("invoices"), action_index("delete"))},
        {"a new role with a right he lacks", *manager.id, std::nullopt, grid_with({{"users", "edit"}}),
         roles::grant_refusal(module_index("users"), action_index("edit"))},
        {"without the edit right", *viewer.id, other, grid_with({{"invoices", "view"}}), roles::NO_RIGHT},
        {"rights he holds", *manager.id, other, grid_with({{"invoices", "view"}, {"roles", "edit"}}), {}},
        {"an owner's own role", *c.owner.id, c.owner.role_id, roles::effective_grid(*c.owner.role_id), {}},
    };
    for (const Case& k : cases) {
        const QStringList before = k.role ? rows_of(*k.role) : QStringList();
        Session s;
        // A refused new role has no id to look up, so the number of roles is what shows that
        // nothing was added.
        const qint64 roles_before = database::count<Role>(s);
        const auto outcome = roles::save_role(k.actor, c.company_id, k.role, "Changed", k.grid);
        EXPECT_EQ(outcome.saved, k.refusal.isEmpty()) << k.what;
        EXPECT_EQ(outcome.error, k.refusal) << k.what;
        if (!k.refusal.isEmpty()) {
            if (k.role) {
                EXPECT_EQ(rows_of(*k.role), before) << k.what;
                EXPECT_NE(database::get<Role>(s, *k.role)->name, "Changed") << k.what;
            }
            EXPECT_EQ(database::count<Role>(s), roles_before) << k.what;
        }
    }
    EXPECT_EQ(roles::delete_role(*manager.id, c.company_id, *manager.role_id).error, QString("You cannot delete your own role."));
}

TEST_F(DbTest, ARoleSaveFailingPartWayKeepsTheOldRows) {
    const auto c = seed_company();
    const qint64 role = *roles::save_role(*c.owner.id, c.company_id, std::nullopt, "Counter", grid_with({{"invoices", "view"}})).id;
    const QStringList before = rows_of(role);
    {
        // The trigger is created after the first save, which writes a users row itself and would
        // fail on it. It is committed so that it is in place for the session save_role uses.
        Session s;
        s.exec("CREATE TRIGGER half_way BEFORE INSERT ON rolepermission WHEN NEW.module_name = 'users' "
               "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        s.commit();
    }
    // The failure of the database comes out as an exception, not as an outcome with an error text.
    EXPECT_THROW(roles::save_role(*c.owner.id, c.company_id, role, "Everything", grid_with({{"settings", "edit"}})),
                 database::DbError);
    EXPECT_EQ(rows_of(role), before);
    Session s;
    EXPECT_EQ(database::get<Role>(s, role)->name, "Counter");
    // The new grid holds settings edit, which would have turned the role-wide edit flag on. It is
    // still off, so the role's own record was rolled back together with its rows.
    EXPECT_FALSE(database::get<Role>(s, role)->can_edit);
}

TEST_F(DbTest, ARoleOfAnotherCompanyIsNeitherEditedNorDeleted) {
    const auto a = seed_company("alpha", "Alpha");
    const auto b = seed_company("beta", "Beta");
    EXPECT_EQ(roles::save_role(*a.owner.id, a.company_id, *b.owner.role_id, "Taken", roles::empty_grid()).error, roles::ROLE_GONE);
    // Deleting a foreign role reports success although nothing is removed, so the result alone
    // proves nothing and the role is read again below.
    EXPECT_TRUE(roles::delete_role(*a.owner.id, a.company_id, *b.owner.role_id).saved);
    Session s;
    EXPECT_TRUE(database::get<Role>(s, *b.owner.role_id).has_value());
}
