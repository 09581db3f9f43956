// The audit writer, the state table and the permission check.
#include "core/common/audit.h"
#include "core/db/database.h"
#include "core/common/india_states.h"
#include "core/access/user_permission.h"
#include "support/temp_db.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::database;
using orva::testing::DbTest;

TEST_F(DbTest, AuditEntriesTakeTheirUserAndCompany) {
    // The users exist only in memory and are never inserted; the entries take their id, name and
    // company from the object passed in.
    User u;
    u.id = 9;
    u.username = "asha";
    u.company_id = 3;
    User nameless;
    nameless.full_name = "Full Name Only";
    log_action(std::nullopt, "Login", "Security", "none");
    log_action(QString("cron"), "Update", "Products", "text", 4);
    log_action(u, "Login", "Security", "user, no company");
    // A company of 0 counts as none given, so the entry falls back to the user's own company, 3.
    // The next call passes 5, and that wins over the 3.
    log_action(u, "Login", "Security", "user, zero company", 0);
    log_action(u, "Create", "Invoices", "user, company 5", 5);
    log_action(nameless, "Create", "Invoices", "full name");
    Session s;
    // The checks below go by position and rely on the rows coming back in the order they were
    // logged.
    auto rows = select<AuditLog>(s);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_FALSE(rows[0].user_id);
    EXPECT_EQ(rows[0].username, "System");
    EXPECT_FALSE(rows[0].company_id);
    EXPECT_FALSE(rows[1].user_id);
    EXPECT_EQ(rows[1].username, "cron");
    EXPECT_EQ(rows[1].company_id, 4);
    EXPECT_EQ(rows[2].user_id, 9);
    EXPECT_EQ(rows[2].company_id, 3);
    EXPECT_EQ(rows[3].company_id, 3);
    EXPECT_EQ(rows[4].company_id, 5);
    EXPECT_EQ(rows[5].username, "Full Name Only");
    EXPECT_TRUE(rows[0].timestamp.isValid());
}

TEST_F(DbTest, AuditFailureIsPrintedNotRaised) {
    {
        // The inner block ends this session before log_action has to do its own writing, so the
        // missing table is the only thing that can fail.
        Session s;
        s.exec("DROP TABLE audit_log");
        s.commit();
    }
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(log_action(std::nullopt, "Login", "Security", "x"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to write audit log: "), std::string::npos) << err;
}

TEST(States, Lookups) {
    using namespace orva::india_states;
    EXPECT_EQ(state_code_for("Assam"), "18");
    // Names must match exactly: another case or a trailing blank finds nothing, and the answer is
    // an empty string.
    EXPECT_EQ(state_code_for("assam"), "");
    EXPECT_EQ(state_code_for("Assam "), "");
    EXPECT_EQ(state_code_for(QString()), "");
    EXPECT_EQ(state_code_for("Andhra Pradesh (New)"), "28");
    EXPECT_EQ(state_code_for("Andhra Pradesh (Residual)"), "37");
    EXPECT_EQ(state_name_for("97"), "Other Territory");
    // A code that is not in the table gives an empty name.
    EXPECT_EQ(state_name_for("25"), "");
    const QStringList items = display_items();
    ASSERT_EQ(items.size(), 38);
    EXPECT_EQ(items.first(), "01 - Jammu & Kashmir");
    EXPECT_EQ(parse_display(items.last()), std::make_pair(QString("Other Territory"), QString("97")));
    EXPECT_EQ(parse_display("18 - Assam"), std::make_pair(QString("Assam"), QString("18")));
    // Without a code in front the whole text is taken as the name and the code stays empty.
    EXPECT_EQ(parse_display("Assam"), std::make_pair(QString("Assam"), QString("")));
}

// Sets up a role and a module row that disagree on purpose: the role may edit, but its row for
// products may not. Only then can a test tell which of the two decided.
class PermissionTest : public DbTest {
protected:
    void SetUp() override {
        Session s;
        Role r;
        r.name = "Clerk";
        r.can_edit = true;
        r.can_view = true;
        insert(s, r);
        // The id is set by the insert, so it can be read only after it, and the permission row
        // needs it.
        role_id = *r.id;
        RolePermission p;
        p.role_id = role_id;
        p.module_name = "products";
        p.can_view = true;
        p.can_edit = false;
        insert(s, p);
        s.commit();
        clerk.is_owner = false;
        clerk.role_id = role_id;
    }
    qint64 role_id = 0;
    User clerk;
};

// Runs from the owner, who needs no role, through no user and no role to the clerk, whose answer
// comes from the module row or, failing that, from the role.
TEST_F(PermissionTest, Cases) {
    User owner;  // owner by default, without a role
    User no_role;
    no_role.is_owner = false;
    struct Case {
        const User* user;
        const char *module, *action;
        bool expected;
    };
    const Case cases[] = {
        {&owner, "anything", "approve", true},
        {nullptr, "products", "view", false},
        {&no_role, "products", "view", false},
        {&clerk, "products", "edit", false},     // the module row wins over the role flag
        {&clerk, "Products", "VIEW", true},      // keys and actions are compared in lower case
        {&clerk, "beat_route", "edit", true},    // no row: the role's own flag
        {&clerk, "beat_route", "delete", false},
        {&clerk, "products", "approve", false},  // not an action
        {&clerk, "beat_route", "approve", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserPermission::can(c.user, c.module, c.action), c.expected) << c.module << "/" << c.action;

    Session s;
    // With the role gone the clerk still carries its id. Both rights checked below were open to
    // him before, one through the module row and one through the role flag, and both must now be
    // refused.
    remove<Role>(s, role_id);
    s.commit();
    EXPECT_FALSE(UserPermission::can(&clerk, "products", "view"));
    EXPECT_FALSE(UserPermission::can(&clerk, "beat_route", "edit"));
}

TEST(PermissionKeys, MatrixOrder) {
    // Fatal, because the lines below index up to 41, the last of 42 entries.
    ASSERT_EQ(module_keys().size(), 42u);
    EXPECT_EQ(module_keys()[0].key, "products");
    EXPECT_EQ(module_keys()[12].key, "beat_route");
    EXPECT_EQ(module_keys()[41].label, "Balance Sheet");
}
