/*
 * Turns the stored rights of a role into a grid of modules by actions and writes an edited grid
 * back. Reading goes through grid_of, which joins the role-wide flags with the per-module rows;
 * saving goes through check_role_change, which compares the new grid with the old one and with
 * what the actor holds, before save_role writes anything. Flags and modules are matched by
 * position alone, so the order of the nine flags and of module_keys() is shared by every function
 * here.
 */
#include "core/admin/roles.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/db/database.h"

#include <cstdio>

namespace orva::roles {

namespace {

// Indexed by the same action number as read_flags and write_flags; a label out of step would name
// the wrong right in access_text and grant_refusal.
const QStringList& action_labels() {
    static const QStringList labels = {"View", "Create", "Edit", "Delete", "Print",
                                       "Import", "Export", "Download", "Upload"};
    return labels;
}

// Works for Role and RolePermission alike because both carry the same nine can_ fields. The
// position in this list is the action index used everywhere else.
template <class R>
Flags read_flags(const R& r) {
    return {r.can_view, r.can_create, r.can_edit, r.can_delete, r.can_print,
            r.can_import, r.can_export, r.can_download, r.can_upload};
}

// Must mirror read_flags position by position, or a grid that is loaded and saved again would come
// back with its rights swapped.
template <class R>
void write_flags(R& r, const Flags& f) {
    r.can_view = f[0];
    r.can_create = f[1];
    r.can_edit = f[2];
    r.can_delete = f[3];
    r.can_print = f[4];
    r.can_import = f[5];
    r.can_export = f[6];
    r.can_download = f[7];
    r.can_upload = f[8];
}

// A role that does not exist yields a grid without rights, not an error.
Grid grid_of(Session& s, qint64 role_id) {
    Grid grid = empty_grid();
    const auto role = database::get<Role>(s, role_id);
    if (!role) return grid;
    const Flags wide = read_flags(*role);
    const auto rows = database::select<RolePermission>(s, QStringLiteral("role_id = ?"), {role_id});
    const auto& keys = module_keys();
    for (size_t m = 0; m < keys.size(); ++m) {
        // A module row replaces the role-wide flags and is not merged with them: with View and
        // Edit role-wide and a row holding View alone, the module ends up with View only.
        grid[m] = wide;
        for (const auto& row : rows)
            if (row.module_name.toLower() == keys[m].key) {
                grid[m] = read_flags(row);
                break;
            }
    }
    return grid;
}

}  // namespace

Grid empty_grid() { return Grid(module_keys().size(), Flags{}); }
Flags flags_of(const Role& role) { return read_flags(role); }
Flags flags_of(const RolePermission& row) { return read_flags(row); }

Grid effective_grid(qint64 role_id) {
    Session s;
    return grid_of(s, role_id);
}

// An actor who is no owner and has no role holds nothing, so he can grant nothing.
Grid held_grid(const User& actor) {
    Grid grid = empty_grid();
    if (actor.is_owner) {
        for (auto& f : grid) f.fill(true);
        return grid;
    }
    if (!actor.role_id) return grid;
    return effective_grid(*actor.role_id);
}

QString access_text(const Role& role) {
    const Flags f = read_flags(role);
    QStringList parts;
    for (int a = 0; a < 9; ++a)
        if (f[size_t(a)]) parts << action_labels()[a];
    return parts.isEmpty() ? QStringLiteral("No Access") : parts.join(QStringLiteral(", "));
}

std::vector<Role> list_roles(qint64 company_id) {
    Session s;
    return database::select<Role>(s, QStringLiteral("company_id = ?"), {company_id}, QStringLiteral("name ASC, id ASC"));
}

QString grant_refusal(int module, int action) {
    return QStringLiteral("You cannot grant a right you do not hold yourself (%1: %2).")
        .arg(module_keys()[size_t(module)].label, action_labels()[action]);
}

// Rights the role already has may stay even if the actor lacks them: a role with Delete on a
// module can be saved with Delete kept, while newly ticking it is refused. A new role starts from
// an empty grid, so each right in it must be held by a non-owner.
QString check_role_change(qint64 actor_id, qint64 company_id, std::optional<qint64> role_id, const Grid& grid) {
    Session s;
    const auto acting = access::guard("save_role", actor_id, company_id, "roles", access::create_or_edit(bool(role_id)),
                                      QStringLiteral("make this change"));
    if (!acting) return acting.error;
    const auto& actor = acting.user;
    Grid before = empty_grid();
    if (role_id) {
        if (!database::get_in_company<Role>(s, *role_id, company_id)) return QString::fromLatin1(ROLE_GONE);
        if (!actor->is_owner && actor->role_id == role_id) return QString::fromLatin1(OWN_ROLE);
        before = grid_of(s, *role_id);
    }
    if (actor->is_owner) return {};
    const Grid held = held_grid(*actor);
    for (size_t m = 0; m < grid.size() && m < held.size(); ++m)
        for (size_t a = 0; a < 9; ++a)
            if (grid[m][a] && !before[m][a] && !held[m][a]) return grant_refusal(int(m), int(a));
    return {};
}

Outcome save_role(qint64 actor_id, qint64 company_id, std::optional<qint64> role_id, const QString& name,
                  const Grid& grid) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return {false, QStringLiteral("Role Name is required."), {}};
    // Checked first because the loop below reads grid[m] for each module key.
    if (grid.size() != module_keys().size()) return {false, QString::fromLatin1(NO_RIGHT), {}};
    if (const QString refusal = check_role_change(actor_id, company_id, role_id, grid); !refusal.isEmpty())
        return {false, refusal, {}};

    Session s;
    Role role;
    if (role_id) {
        // Read again in this session, since the role can vanish between the check and the write.
        auto stored = database::get_in_company<Role>(s, *role_id, company_id);
        if (!stored) return {false, QString::fromLatin1(ROLE_GONE), {}};
        role = *stored;
    } else {
        role.company_id = company_id;
    }
    role.name = trimmed;
    // View in one module and Print in another give View and Print role-wide. Each current module
    // gets its own row below, so these flags serve access_text and any module key added later that
    // has no row yet.
    Flags wide{};
    for (const Flags& f : grid)
        for (size_t a = 0; a < 9; ++a) wide[a] = wide[a] || f[a];
    write_flags(role, wide);
    // Saved before the rows because they need role.id, which a new role does not have until now.
    database::save(s, role);

    // The old rows go and the new ones come in the same transaction: a failure keeps the old rights.
    database::remove_where<RolePermission>(s, QStringLiteral("role_id = ?"), {*role.id});
    database::BulkInsert<RolePermission> rows(s);
    const auto& keys = module_keys();
    for (size_t m = 0; m < keys.size(); ++m) {
        RolePermission p;
        p.role_id = *role.id;
        p.module_name = keys[m].key;
        write_flags(p, grid[m]);
        rows.add(p);
    }
    s.commit();
    return {true, {}, role.id};
}

Outcome delete_role(qint64 actor_id, qint64 company_id, qint64 role_id) {
    Session s;
    const auto acting = access::guard("delete_role", actor_id, company_id, "roles", "delete", QStringLiteral("make this change"));
    if (!acting) return {false, acting.error, {}};
    const auto& actor = acting.user;

    if (!actor->is_owner && actor->role_id == role_id)
        return {false, QStringLiteral("You cannot delete your own role."), {}};
    // A role that is missing or belongs to another company is left alone and still reported as
    // done.
    if (database::get_in_company<Role>(s, role_id, company_id)) {
        database::remove<Role>(s, role_id);
        s.commit();
    }
    return {true, {}, role_id};
}

}  // namespace orva::roles
