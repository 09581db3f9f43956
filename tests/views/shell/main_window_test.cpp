/*
 * Drives the main window through its stacked pages by emitting the pages' signals or clicking
 * their buttons, then checks the current page, the focus, the recorded dialogs and the audit rows.
 * The later tests follow the backup that closing the window starts: a loopback HTTP server takes
 * the place of the token and drive addresses, which reach the program through the stored backup
 * settings and a refresh token in the credential store. That service has to exist before the
 * window, because the restore page asks for its listing as soon as the window is built. Since
 * close() blocks while the backup's dialog is up, a timer looks at the dialog from inside that
 * wait.
 */
#include "core/db/database.h"
#include "core/cloud/gdrive.h"
#include "support/temp_db.h"
#include "views/shell/legal_view.h"
#include "views/access/login_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/keychain_store.h"
#include "views/shell/main_window.h"
#include "views/access/signup_view.h"
#include "views/data/restore_view.h"
#include "views/shell/workspace_view.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace orva;
using namespace orva::views;
using orva::testing::DbTest;

TEST_F(DbTest, MainWindowShapeAndStack) {
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), "Orva System");
    EXPECT_EQ(w.size(), QSize(1200, 750));
    EXPECT_EQ(w.minimumSize(), QSize(950, 650));
    EXPECT_FALSE(w.styleSheet().isEmpty());
    // The workspace is not among these five: it joins the stack at the first sign-in, which makes
    // six.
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
    // A widget reports focus only while its window is the active one, so the window is activated
    // before hasFocus() is asked.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(w.login_view->password_input->hasFocus());
}

TEST_F(DbTest, SignUpOpensAtItsFirstFieldWithoutAnEarlierConfirmation) {
    MainWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    emit w.login_view->switch_to_signup();
    // Polls for up to two seconds, so focus that is set through the event loop after the page
    // switch still counts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.signup_view->company_input->hasFocus(); }, 2000));
    // The first typed text lands in the first field.
    QTest::keyClicks(QApplication::focusWidget(), "Ravi Traders");
    EXPECT_EQ(w.signup_view->company_input->text(), "Ravi Traders");

    // A sign-up that went through, then back to the page later: its form is empty and says nothing.
    w.signup_view->show_success(QStringLiteral("Registration successful! Redirecting to Sign In..."));
    w.signup_view->company_input->clear();
    emit w.signup_view->switch_to_signin();
    emit w.login_view->switch_to_signup();
    // The sign-up page is current again in a shown window, so a false here means the label itself
    // is hidden and not merely covered by another page.
    EXPECT_FALSE(w.signup_view->success_label->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.signup_view->company_input->hasFocus(); }, 2000));
}

TEST_F(DbTest, TheRestorePageLeadsBackToSignIn) {
    MainWindow w;
    w.show();
    QTest::mouseClick(w.login_view->restore_link_btn, Qt::LeftButton);
    ASSERT_EQ(w.stacked_widget->currentWidget(), w.restore_view);
    QPushButton* back = nullptr;
    // The button is found by its caption, so renaming it leaves the pointer null and the assertion
    // below ends the test before the pointer is used.
    for (QPushButton* b : w.restore_view->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Back to Login")) back = b;
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.login_view);
}

TEST_F(DbTest, SignInBuildsOneWorkspaceAndLogoutWritesTheAuditEntry) {
    auto seeded = orva::testing::seed_company("kiran");
    MainWindow w;
    // Calling the slot directly skips the credential check; the window gets the seeded owner as if
    // the sign-in page had accepted it.
    w.on_login_success(seeded.owner);
    WorkspaceView* first = w.dashboard_view;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.stacked_widget->currentWidget(), first);
    emit first->logout_requested();
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.login_view);
    EXPECT_FALSE(first->current_user);
    w.on_login_success(seeded.owner);
    // The same pointer and a count of six (five pages plus one workspace) show that the second
    // sign-in reuses the first workspace instead of stacking another.
    EXPECT_EQ(w.dashboard_view, first);
    EXPECT_EQ(w.stacked_widget->count(), 6);

    // A logout without a user writes nothing more.
    first->set_user(std::nullopt);
    // The second sign-in had set a user again, so it is cleared first. The single row expected
    // below therefore comes from the first logout alone.
    w.on_logout();
    Session s;
    auto logs = database::select<AuditLog>(s, "action = 'Logout'");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].details, "User 'kiran' logged out successfully.");
    EXPECT_EQ(logs[0].module, "Security");
    EXPECT_EQ(logs[0].company_id, seeded.company_id);
}

TEST_F(DbTest, LogOutLeavesTheFocusInTheUsernameField) {
    auto seeded = orva::testing::seed_company("kiran");
    // Each round builds a fresh window, so the focus left by the mouse round cannot help the
    // keyboard round pass.
    for (bool by_keyboard : {false, true}) {
        SCOPED_TRACE(by_keyboard ? "Log Out by keyboard" : "Log Out by mouse");
        MainWindow w;
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.on_login_success(seeded.owner);
        QTest::qWait(20);
        if (by_keyboard) {
            w.dashboard_view->logout_btn->setFocus();
            // Space presses a focused button, which is why the button takes the focus first.
            QTest::keyClick(w.dashboard_view->logout_btn, Qt::Key_Space);
        } else {
            QTest::mouseClick(w.dashboard_view->logout_btn, Qt::LeftButton);
        }
        ASSERT_EQ(w.stacked_widget->currentWidget(), w.login_view);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget(), w.login_view->username_input)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

TEST_F(DbTest, CloseWithoutAConnectedDriveShowsNoDialog) {
    QSettings backup("OrvaSystem", "Backup");
    // QSettings outlives the test, so the old value is kept and put back at the end; an invalid
    // QVariant means the key was absent, and then it is removed again.
    const QVariant old_switch = backup.value("gdrive_auto_backup");
    backup.setValue("gdrive_auto_backup", "true");
    // The switch is on but there is no refresh token, so the missing connection alone has to keep
    // the backup from starting.
    orva::views::default_credential_store()->remove(orva::gdrive::kRefreshTokenKey);
    MainWindow w;
    w.show();
    QTimer watch;
    QString shown;
    // A modal dialog opened by close() would run its own event loop, in which this timer fires and
    // notes the title. Without one, the string stays empty.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = QApplication::activeModalWidget()) shown = d->windowTitle();
    });
    watch.start(10);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(shown, QString());
    if (old_switch.isValid()) backup.setValue("gdrive_auto_backup", old_switch);
    else backup.remove("gdrive_auto_backup");
}

namespace {

// A loopback token service whose refresh answers, after a delay, without an access token; any
// request to the drive's file paths is counted as an upload attempt.
struct SlowTokenService {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> delay_ms{0};
    std::atomic<int> first_delay_ms{-1};  // when set, the first refresh's delay (the restore page's listing at start)
    // Counted when a request arrives, while answered rises only after the delay; refreshes 1 with
    // answered 0 means a request is still under way. The counters are atomic because server
    // threads write them and the test thread reads them.
    std::atomic<int> refreshes{0};
    std::atomic<int> answered{0};
    std::atomic<int> drive_calls{0};

    SlowTokenService() {
        server.Post("/token", [this](const httplib::Request&, httplib::Response& res) {
            // Only the first request can take first_delay_ms; -1 falls back to delay_ms. With 1000
            // and 2500 the first request sleeps 1000 ms and the second 2500 ms; with
            // first_delay_ms unset both sleep delay_ms.
            const int first = ++refreshes == 1 ? first_delay_ms.load() : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(first >= 0 ? first : delay_ms.load()));
            // The reply is a successful one that lacks an access token, so the refresh fails on
            // its content and not on the connection.
            res.set_content(R"({"token_type": "Bearer"})", "application/json");
            ++answered;
        });
        auto count = [this](const httplib::Request&, httplib::Response& res) {
            ++drive_calls;
            res.set_content("{}", "application/json");
        };
        // The server tries handlers in the order they were added, so the catch-all patterns must
        // come after /token or they would swallow the refreshes.
        server.Get(".*", count);
        server.Post(".*", count);
        // Binding before the thread starts makes the port known in time for the addresses written
        // below.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        QSettings backup("OrvaSystem", "Backup");
        const QString origin = QString("http://127.0.0.1:%1").arg(port);
        backup.setValue("token_url", origin + "/token");
        backup.setValue("files_url", origin + "/files");
        backup.setValue("upload_url", origin + "/upload");
        backup.setValue("gdrive_auto_backup", "true");
        orva::views::default_credential_store()->write(orva::gdrive::kRefreshTokenKey, "refresh-1");
    }
    ~SlowTokenService() {
        QSettings("OrvaSystem", "Backup").remove("");
        orva::views::default_credential_store()->remove(orva::gdrive::kRefreshTokenKey);
        // The thread sits in listen_after_bind() until the server is stopped, so joining it first
        // would never return.
        server.stop();
        thread.join();
    }
};

// Closes the window and notes the modal dialog that shows meanwhile.
struct CloseResult {
    int answered_at_close = 0;  // token answers the service had sent when the window closed
    QString title, text;
    bool closable = true;
};
// Later ticks overwrite earlier ones, so the result holds the dialog as last seen. If no dialog
// shows, title and text stay empty and closable stays true.
CloseResult close_and_watch(MainWindow& w, const std::atomic<int>& answered) {
    CloseResult out;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            out.title = d->windowTitle();
            if (auto* label = d->findChild<QLabel*>()) out.text = label->text();
            out.closable = d->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        }
    });
    watch.start(10);
    EXPECT_TRUE(w.close());
    // Read straight after close() returns, because the count may still rise when a backup was left
    // running.
    out.answered_at_close = answered.load();
    return out;
}

}  // namespace

TEST_F(DbTest, CloseBacksUpBeforeSignInAndTheDialogEndsWithTheThread) {
    // Locals are destroyed in reverse order, so the service declared first outlives the window
    // that calls it.
    SlowTokenService service;
    service.delay_ms = 300;
    dialogs::Recorder rec;  // the restore page's listing at start fails over the sign-in page
    MainWindow w;
    // With the listing answered before the close, the counts are plain: 1 is the listing, 2 the
    // backup.
    QTRY_COMPARE_WITH_TIMEOUT(service.answered.load(), 1, 10000);
    w.show();
    const CloseResult r = close_and_watch(w, service.answered);
    EXPECT_EQ(r.title, "Backup Progress");
    EXPECT_EQ(r.text, "Backing up database to Google Drive, please wait...");
    EXPECT_FALSE(r.closable);
    EXPECT_EQ(service.refreshes, 2);  // the restore page's listing, then the close
    EXPECT_EQ(r.answered_at_close, 2);  // the window closed after the thread had its answer
    EXPECT_EQ(service.drive_calls, 0);  // no access token, no upload
}

TEST_F(DbTest, CloseDoesNotWaitForABackupPastTheCap) {
    SlowTokenService service;
    service.delay_ms = 1500;
    dialogs::Recorder rec;
    MainWindow w;
    QTRY_COMPARE_WITH_TIMEOUT(service.answered.load(), 1, 10000);
    // The close gives up after about 200 ms while the backup's answer takes 1500 ms, so answered
    // is still 1 when the window has closed.
    w.backup_wait_ms = 200;
    w.show();
    const CloseResult r = close_and_watch(w, service.answered);
    EXPECT_EQ(r.title, "Backup Progress");
    EXPECT_EQ(r.answered_at_close, 1);  // closed at the cap, before the slow answer came (the listing's came before)
    EXPECT_FALSE(w.isVisible());
    // Let the abandoned thread finish before the fake goes away.
    QTRY_COMPARE_WITH_TIMEOUT(service.answered.load(), 2, 10000);
    // Leaves time for an upload to reach the server, so that the zero below means something.
    QTest::qWait(200);
    EXPECT_EQ(service.drive_calls, 0);
}

TEST_F(DbTest, AListingThatFailsDuringTheCloseShowsNoBoxAndTheCloseEndsWithTheBackup) {
    SlowTokenService service;
    service.first_delay_ms = 1000;  // the listing fails while the backup's dialog waits
    service.delay_ms = 2500;
    dialogs::Recorder rec;
    MainWindow w;
    w.show();
    // Waits for the request to arrive, not for its answer: the close has to begin inside the
    // listing's 1000 ms. The listing then fails about 1500 ms before the backup's 2500 ms reply
    // can come.
    QTRY_COMPARE_WITH_TIMEOUT(service.refreshes.load(), 1, 10000);  // the listing is under way
    ASSERT_EQ(service.answered, 0);
    const CloseResult r = close_and_watch(w, service.answered);
    EXPECT_EQ(r.title, "Backup Progress");
    EXPECT_EQ(service.refreshes, 2);
    EXPECT_EQ(r.answered_at_close, 2);  // the listing's failure came first; the dialog ended with the backup
    EXPECT_FALSE(w.isVisible());
    // A box queued by the failed listing would get its turn in this wait and be recorded.
    QTest::qWait(100);
    EXPECT_EQ(rec.texts(), QStringList());
}

TEST_F(DbTest, AListingThatFailsWithTheRestorePageShownStillShowsItsBox) {
    SlowTokenService service;
    service.delay_ms = 300;
    dialogs::Recorder rec;
    MainWindow w;
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(rec.shown.size(), size_t(1), 10000);  // the listing at start, over the sign-in page
    QTest::mouseClick(w.login_view->restore_link_btn, Qt::LeftButton);
    ASSERT_EQ(w.stacked_widget->currentWidget(), w.restore_view);
    // Opening the restore page asks for the listing again, and its failure adds the second box to
    // the one from the start.
    QTRY_COMPARE_WITH_TIMEOUT(rec.shown.size(), size_t(2), 10000);
    for (const dialogs::Shown& s : rec.shown) {
        EXPECT_EQ(s.kind, dialogs::Kind::Critical);
        EXPECT_EQ(s.title, "Error");
        EXPECT_EQ(s.text, "Failed to refresh session. Please reconnect Google Drive.");
    }
}
