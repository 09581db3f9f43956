/*
 * Drives the top-level window through its signals and slots and checks which page the stack shows.
 * The sign-in, sign-up and terms pages hand control to each other by signals, which the tests emit
 * themselves. A sign-in passes in a user and adds the workspace as a further page; later sign-ins
 * use it again. A logout returns to the sign-in page and writes an audit entry only while a user
 * is set.
 */
#include "core/database.h"
#include "support/temp_db.h"
#include "views/legal_view.h"
#include "views/login_view.h"
#include "views/main_window.h"
#include "views/signup_view.h"
#include "views/workspace_view.h"

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::DbTest;

TEST_F(DbTest, MainWindowShapeAndStack) {
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), "Orva System");
    EXPECT_EQ(w.size(), QSize(1200, 750));
    EXPECT_EQ(w.minimumSize(), QSize(950, 650));
    EXPECT_FALSE(w.styleSheet().isEmpty());
    // No workspace is among the five; it is added at the first sign-in.
    EXPECT_EQ(w.stacked_widget->count(), 5);
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.login_view);
    EXPECT_EQ(w.stacked_widget->indexOf(w.legal_view), 4);
}

TEST_F(DbTest, SignUpLandsOnSignInWithTheNameFilled) {
    MainWindow w;
    w.show();
    emit w.login_view->switch_to_signup();
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.signup_view);
    emit w.signup_view->show_terms();
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.legal_view);
    emit w.legal_view->back_to_signup();
    emit w.signup_view->signup_success("newbie");
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.login_view);
    EXPECT_EQ(w.login_view->username_input->text(), "newbie");
    w.activateWindow();
    // A widget has the focus only in an active window, so the check below must wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(w.login_view->password_input->hasFocus());
}

TEST_F(DbTest, SignInBuildsOneWorkspaceAndLogoutWritesTheAuditEntry) {
    auto seeded = orva::testing::seed_company("kiran");
    MainWindow w;
    w.on_login_success(seeded.owner);
    WorkspaceView* first = w.dashboard_view;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.stacked_widget->currentWidget(), first);
    emit first->logout_requested();
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.login_view);
    EXPECT_FALSE(first->current_user);
    w.on_login_success(seeded.owner);
    EXPECT_EQ(w.dashboard_view, first);
    // Five pages and one workspace; a second one built at the second sign-in would make seven.
    EXPECT_EQ(w.stacked_widget->count(), 6);

    // A logout without a user writes nothing more.
    first->set_user(std::nullopt);
    w.on_logout();
    Session s;
    auto logs = database::select<AuditLog>(s, "action = 'Logout'");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].details, "User 'kiran' logged out successfully.");
    EXPECT_EQ(logs[0].module, "Security");
    EXPECT_EQ(logs[0].company_id, seeded.company_id);
}

TEST_F(DbTest, CloseWithoutAConnectedDriveShowsNoDialog) {
    QSettings backup("OrvaSystem", "Backup");
    // The switch is kept and put back at the end, because these settings outlast the test.
    const QVariant old_switch = backup.value("gdrive_auto_backup");
    backup.setValue("gdrive_auto_backup", "true");
    backup.remove("gdrive_refresh_token");
    MainWindow w;
    w.show();
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(w.close());
    // A dialog waiting for an answer, or a long wait for the drive, would hold up the close.
    EXPECT_LT(t.elapsed(), 5000);
    if (old_switch.isValid()) backup.setValue("gdrive_auto_backup", old_switch);
    else backup.remove("gdrive_auto_backup");
}
