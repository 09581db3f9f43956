/*
 * Drives the sign-in page with keystrokes and clicks against a seeded database and a credential
 * store held in memory. A sign-in runs from the fields to a worker whose answer is awaited through
 * the page's _auth_future, and only then are the login_success signal, the audit rows and the
 * remembered data checked. The remembered name lives in QSettings and the password in the
 * credential store, so the tests look in both. PendingStore holds back the store's answers, which
 * lets a test place them before or after other steps.
 */
#include "support/qt_print.h"
#include "core/common/audit.h"
#include "core/access/credential_store.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"
#include "views/access/login_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

// A credential store that answers only when the test says so, as one that is still starting does.
class PendingStore : public MemoryCredentialStore {
public:
    // Nothing reaches entries until answer() runs the queued closure with Ok. The key, secret and
    // callback are captured by value because they are used after this call has returned.
    void write_async(const QString& key, const QString& secret, std::function<void(Status)> done) override {
        waiting.push_back([this, key, secret, done](Status answer) {
            if (answer == Status::Ok) entries.insert(key, secret);
            done(answer);
        });
    }
    // With an answer other than Ok the entry stays in place, but done is still called with that
    // status.
    void remove_async(const QString& key, std::function<void(Status)> done) override {
        waiting.push_back([this, key, done](Status answer) {
            if (answer == Status::Ok) entries.remove(key);
            done(answer);
        });
    }
    // Answers the oldest request: a store answers in the order it was asked.
    void answer(Status status) {
        // ASSERT leaves only this helper, not the calling test. It also keeps front() from being
        // called on an empty vector.
        ASSERT_FALSE(waiting.empty());
        auto next = std::move(waiting.front());
        // The request is moved out and erased before it runs, so a callback that queues another
        // request cannot disturb the one being answered.
        waiting.erase(waiting.begin());
        next(status);
    }
    std::vector<std::function<void(Status)>> waiting;
};

// Gives each test a company owned by "ravi", cleared sign-in settings and an empty credential
// store.
class LoginViewTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // QSettings outlives a single test, so a name remembered by an earlier one would otherwise
        // fill the next page's fields.
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).clear();
        seeded = orva::testing::seed_company(QStringLiteral("ravi"));
        store = std::make_shared<MemoryCredentialStore>();
    }

    static qint64 login_entries() {
        Session s;
        return database::count<AuditLog>(s, QStringLiteral("action = 'Login'"));
    }
    // Reads the settings directly rather than through the page. A missing key gives an empty
    // string, which the tests take as "nothing remembered".
    static QString remembered_name() {
        return QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).value("username").toString();
    }
    // Types into the fields and presses Sign In; waits for the worker's answer.
    static void sign_in(LoginView& page, const QString& username, const QString& password, bool remember) {
        // keyClicks adds to the text already there, and a page may start with remembered values or
        // keep a refused entry.
        page.username_input->clear();
        page.password_input->clear();
        QTest::keyClicks(page.username_input, username);
        QTest::keyClicks(page.password_input, password);
        page.remember_cb->setChecked(remember);
        QTest::mouseClick(page.signin_btn, Qt::LeftButton);
        // The future is emptied after a refusal as well as after a success, so the caller must
        // check which one happened. If the click started no check, the wait ends at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page._auth_future; }, 10000));
    }

    orva::testing::SeededCompany seeded;
    std::shared_ptr<MemoryCredentialStore> store;
};

TEST_F(LoginViewTest, AWrongPasswordIsRefusedWithoutAnAuditEntry) {
    LoginView page(nullptr, store);
    QSignalSpy success(&page, &LoginView::login_success);
    sign_in(page, "ravi", "wrong", false);
    EXPECT_EQ(success.count(), 0);
    // The page is never shown here, so isVisible() would be false whatever the label's state.
    // isVisibleTo() asks whether it would show along with the page.
    EXPECT_TRUE(page.error_label->isVisibleTo(&page));
    EXPECT_EQ(page.error_label->text(), "Invalid username or password.");
    EXPECT_EQ(page.username_input->text(), "ravi");
    EXPECT_EQ(page.password_input->text(), "wrong");
    EXPECT_TRUE(page.signin_btn->isEnabled());
    EXPECT_EQ(login_entries(), 0);
}

TEST_F(LoginViewTest, ARightPasswordHandsOverTheUserAndWritesLogin) {
    LoginView page(nullptr, store);
    QSignalSpy success(&page, &LoginView::login_success);
    // The blanks around the name are dropped before the lookup: "  ravi  " signs in as "ravi".
    sign_in(page, "  ravi  ", "secret", false);
    ASSERT_EQ(success.count(), 1);
    const User user = success.at(0).at(0).value<User>();
    EXPECT_EQ(user.id, seeded.owner.id);
    EXPECT_EQ(user.username, "ravi");
    EXPECT_EQ(user.full_name, seeded.owner.full_name);
    EXPECT_EQ(user.email, seeded.owner.email);
    EXPECT_EQ(user.company_id, seeded.company_id);
    EXPECT_EQ(user.role_id, seeded.owner.role_id);
    EXPECT_TRUE(user.is_owner);
    EXPECT_EQ(user.hashed_password, seeded.owner.hashed_password);
    EXPECT_TRUE(user.phone.isEmpty());
    EXPECT_TRUE(page.username_input->text().isEmpty());
    EXPECT_TRUE(page.password_input->text().isEmpty());

    Session s;
    const auto logs = database::select<AuditLog>(s, QStringLiteral("action = 'Login'"));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].module, "Security");
    EXPECT_EQ(logs[0].details, "User 'ravi' logged in successfully.");
    EXPECT_EQ(logs[0].company_id, seeded.company_id);
}

// Only the password is missing, and Return in the name field submits the form. The refusal is
// immediate, so no wait is needed before checking.
TEST_F(LoginViewTest, EmptyFieldsStartNoCheck) {
    LoginView page(nullptr, store);
    QTest::keyClicks(page.username_input, "ravi");
    QTest::keyClick(page.username_input, Qt::Key_Return);
    EXPECT_FALSE(page._auth_future);
    EXPECT_EQ(page.error_label->text(), "Please enter both username and password.");
}

TEST_F(LoginViewTest, TheWindowStaysResponsiveWhileTheWorkerChecks) {
    LoginView page(nullptr, store);
    // Needed for the isVisible() checks on the progress bar below, which are false in a window
    // that was not shown.
    page.show();
    QSignalSpy success(&page, &LoginView::login_success);
    QTest::keyClicks(page.username_input, "ravi");
    QTest::keyClicks(page.password_input, "secret");
    // The ticker can count only while the event loop turns, so a count above zero shows that the
    // wait for the worker did not block the window.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    QTest::keyClick(page.password_input, Qt::Key_Return);
    // handle_signin returned at once: the check runs on the worker.
    EXPECT_TRUE(page._auth_future.has_value());
    // The controls checked here are locked while the worker runs, except the restore link, and are
    // read before the event loop can deliver the answer.
    EXPECT_FALSE(page.signin_btn->isEnabled());
    EXPECT_EQ(page.signin_btn->text(), "Signing In...");
    EXPECT_FALSE(page.username_input->isEnabled());
    EXPECT_FALSE(page.remember_cb->isEnabled());
    EXPECT_FALSE(page.forgot_btn->isEnabled());
    EXPECT_FALSE(page.signup_btn->isEnabled());
    EXPECT_TRUE(page.restore_link_btn->isEnabled());
    EXPECT_TRUE(page.progress_bar->isVisible());
    EXPECT_TRUE(page._poll_timer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return success.count() == 1; }, 10000));
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(page.signin_btn->isEnabled());
    EXPECT_EQ(page.signin_btn->text(), "Sign In");
    EXPECT_FALSE(page.progress_bar->isVisible());
    EXPECT_FALSE(page._poll_timer->isActive());
}

TEST_F(LoginViewTest, TheRememberedSignInRoundTripsAndSignsInAfterStart) {
    {
        // The block destroys the first page before the second is built, as closing and starting
        // the program would. Only the settings and the store carry over.
        LoginView page(nullptr, store);
        sign_in(page, " ravi ", " secret", true);  // a password with a blank is refused as typed...
        sign_in(page, " ravi ", "secret", true);
    }
    EXPECT_EQ(remembered_name(), "ravi");
    EXPECT_EQ(store->entries.value(remembered_login::kPasswordKey), "secret");
    // Two attempts but one entry: " secret" was refused because, unlike the name, the password is
    // not trimmed.
    EXPECT_EQ(login_entries(), 1);

    LoginView again(nullptr, store);
    EXPECT_EQ(again.username_input->text(), "ravi");
    EXPECT_EQ(again.password_input->text(), "secret");
    EXPECT_TRUE(again.remember_cb->isChecked());
    // The spy can be attached after construction because the automatic sign-in starts later, from
    // the event loop, and not in the constructor.
    QSignalSpy success(&again, &LoginView::login_success);
    ASSERT_TRUE(QTest::qWaitFor([&] { return success.count() == 1; }, 10000));

    // After a logout the main window fills the fields again; no second automatic sign-in follows.
    again.load_settings();
    EXPECT_EQ(again.username_input->text(), "ravi");
    // Gives a second automatic sign-in time to start. The wait has to be longer than the page's
    // own start delay, or the checks below prove nothing.
    QTest::qWait(400);
    EXPECT_FALSE(again._auth_future);
    EXPECT_EQ(success.count(), 1);

    // The next sign-in without the box removes both items; a logout then finds nothing.
    sign_in(again, "ravi", "secret", false);
    EXPECT_TRUE(remembered_name().isEmpty());
    EXPECT_TRUE(store->entries.isEmpty());
    again.load_settings();
    EXPECT_TRUE(again.username_input->text().isEmpty());
    EXPECT_FALSE(again.remember_cb->isChecked());
}

TEST_F(LoginViewTest, NothingRememberedMeansNoAutomaticSignIn) {
    LoginView page(nullptr, store);
    // Long enough for an automatic sign-in to have begun if the page had planned one.
    QTest::qWait(450);
    EXPECT_FALSE(page._auth_future);
    EXPECT_FALSE(page.error_label->isVisibleTo(&page));
    EXPECT_TRUE(page.username_input->text().isEmpty());
}

TEST_F(LoginViewTest, WithoutACredentialStoreNothingIsRememberedAndTheUserIsToldOnce) {
    store->available = false;
    // Collects the dialogs the page raises, so their number and text can be checked afterwards.
    dialogs::Recorder recorder;
    LoginView page(nullptr, store);
    QSignalSpy success(&page, &LoginView::login_success);
    sign_in(page, "ravi", "secret", true);
    sign_in(page, "ravi", "secret", true);
    EXPECT_EQ(success.count(), 2);
    EXPECT_TRUE(remembered_name().isEmpty());
    // The message follows the hand-over.
    QTest::qWait(20);
    // Two sign-ins asked for the password to be kept and both failed to keep it, yet only one
    // message appears.
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].title, "Remember Password");
    EXPECT_TRUE(recorder.shown[0].text.contains("not remembered"));
}

TEST_F(LoginViewTest, RememberPasswordDoesNotHoldUpTheSignIn) {
    using Status = CredentialStore::Status;
    struct Case {
        const char* name;
        // With no value the request is left waiting, and the case checks that the sign-in is
        // complete all the same.
        std::optional<Status> answer;  // none: the store has not answered yet
        bool remembered;
        bool told;
    };
    // For Unavailable, the sign-in succeeds first, then the answer arrives, the name stays unset
    // and one dialog appears. The name is written only after the store has taken the password, so
    // a name is not remembered without one.
    const Case cases[] = {
        {"the store takes the password", Status::Ok, true, false},
        {"the store has not answered", std::nullopt, false, false},
        {"the store answers that it cannot keep it", Status::Unavailable, false, true},
        {"the store fails", Status::Failed, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves "ravi" remembered, which would break the check for an empty name
        // in the next.
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).clear();
        auto pending = std::make_shared<PendingStore>();
        dialogs::Recorder recorder;
        LoginView page(nullptr, pending);
        QSignalSpy success(&page, &LoginView::login_success);
        sign_in(page, "ravi", "secret", true);
        // Handed over while the store is still busy, and nothing said yet.
        EXPECT_EQ(success.count(), 1);
        EXPECT_EQ(pending->waiting.size(), 1u);
        EXPECT_TRUE(remembered_name().isEmpty());
        if (c.answer) pending->answer(*c.answer);
        // The message is raised from the event loop after the answer, so the loop must turn before
        // the dialogs are counted.
        QTest::qWait(20);
        EXPECT_EQ(remembered_name() == "ravi", c.remembered);
        EXPECT_EQ(pending->entries.value(remembered_login::kPasswordKey) == "secret", c.remembered);
        ASSERT_EQ(recorder.shown.size(), c.told ? 1u : 0u);
        if (c.told) { EXPECT_EQ(recorder.shown[0].title, "Remember Password"); }
    }
}

// The first sign-in queues a write and the second a removal, both unanswered until the end.
TEST_F(LoginViewTest, ALateAnswerOfTheStoreDoesNotUndoALaterSignIn) {
    auto pending = std::make_shared<PendingStore>();
    dialogs::Recorder recorder;
    LoginView page(nullptr, pending);
    sign_in(page, "ravi", "secret", true);
    // Signed out and in again without the box before the store answered the first time.
    sign_in(page, "ravi", "secret", false);
    // The first Ok puts the secret into entries and reports to the earlier sign-in, which must no
    // longer write the name. The second Ok takes the secret out again, and answer() would fail
    // here if no removal were waiting.
    pending->answer(CredentialStore::Status::Ok);
    pending->answer(CredentialStore::Status::Ok);
    QTest::qWait(20);
    EXPECT_TRUE(remembered_name().isEmpty());
    EXPECT_TRUE(pending->entries.isEmpty());
    page.load_settings();
    EXPECT_TRUE(page.password_input->text().isEmpty());
    EXPECT_TRUE(recorder.shown.empty());
}

}  // namespace
