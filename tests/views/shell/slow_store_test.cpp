// The window over a credential store that is slow or never answers: the start and the sign-in go
// on without it, the remembered sign-in waits for its values, and the store is asked only on its
// own thread.
#include "core/access/auth.h"
#include "core/access/credential_store.h"
#include "core/common/audit.h"
#include "support/temp_db.h"
#include "views/access/login_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/keychain_store.h"
#include "views/shell/main_window.h"
#include "views/shell/workspace_view.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QMutex>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::DbTest;
using Status = CredentialStore::Status;

namespace {

const QString kPassword = QStringLiteral("Zq9-only-typed-here");

// Notes every request and the thread it came on; answers only when told to.
struct Calls {
    QMutex mutex;
    QList<QThread*> threads;
    QStringList asked;
    std::vector<std::function<void()>> held;  // store thread only
    QMap<QString, QString> values;             // what the held reads answer
    bool answers = false;                      // answer at once instead of holding
    void note(const QString& what) {
        QMutexLocker lock(&mutex);
        threads << QThread::currentThread();
        asked << what;
    }
};

class TestBackend : public ThreadedCredentialStore::Backend {
public:
    explicit TestBackend(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    void read(const QString& key, std::function<void(Status, const QString&)> done) override {
        calls_->note(QStringLiteral("read ") + key);
        hold([this, key, done] {
            const bool known = calls_->values.contains(key);
            done(known ? Status::Ok : Status::NotFound, calls_->values.value(key));
        });
    }
    void write(const QString& key, const QString&, std::function<void(Status)> done) override {
        calls_->note(QStringLiteral("write ") + key);
        hold([done] { done(Status::Ok); });
    }
    void remove(const QString& key, std::function<void(Status)> done) override {
        calls_->note(QStringLiteral("remove ") + key);
        hold([done] { done(Status::Ok); });
    }

private:
    void hold(std::function<void()> answer) {
        if (calls_->answers) answer();
        else calls_->held.push_back(std::move(answer));
    }
    std::shared_ptr<Calls> calls_;
};

class SlowStoreTest : public DbTest {
protected:
    void SetUp() override {
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).clear();
        auto [ok, msg] = auth::register_user(QStringLiteral("ravi"), QStringLiteral("ravi@example.com"), kPassword,
                                             QStringLiteral("Ravi"), QString(), QStringLiteral("Ravi Traders"));
        ASSERT_TRUE(ok) << msg.toStdString();
        previous = secret_store();
    }
    void TearDown() override {
        set_default_credential_store(previous);
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).clear();
    }
    std::shared_ptr<ThreadedCredentialStore> make_store(int answer_ms) {
        auto c = calls;
        auto store = std::make_shared<ThreadedCredentialStore>(
            [c] { return std::make_unique<TestBackend>(c); }, program_secret_keys(), nullptr, answer_ms);
        set_default_credential_store(store);
        return store;
    }
    // Runs the held answers on the store's thread.
    void answer_held(ThreadedCredentialStore& store) {
        QObject on_store;
        on_store.moveToThread(store.store_thread());
        auto c = calls;
        QMetaObject::invokeMethod(
            &on_store,
            [c] {
                c->answers = true;
                auto held = std::move(c->held);
                for (auto& answer : held) answer();
            },
            Qt::BlockingQueuedConnection);
    }
    static bool wait_ready(CredentialStore& store) {
        QObject context;
        bool arrived = false;
        store.when_ready(&context, [&] { arrived = true; });
        return QTest::qWaitFor([&] { return arrived; }, 10000);
    }
    static qint64 login_entries() {
        Session s;
        return database::count<AuditLog>(s, QStringLiteral("action = 'Login'"));
    }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<CredentialStore> previous;
};

}  // namespace

TEST_F(SlowStoreTest, AStoreThatNeverAnswersHoldsUpNeitherTheStartNorTheSignIn) {
    auto store = make_store(1000);
    dialogs::Recorder rec;
    MainWindow w;
    w.show();
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.login_view);
    ASSERT_TRUE(wait_ready(*store));
    EXPECT_TRUE(store->absent());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QSignalSpy success(w.login_view, &LoginView::login_success);
        w.login_view->username_input->setText(QStringLiteral("ravi"));
        w.login_view->password_input->setText(kPassword);
        w.login_view->remember_cb->setChecked(true);
        QTest::mouseClick(w.login_view->signin_btn, Qt::LeftButton);
        ASSERT_TRUE(success.wait(20000));
        EXPECT_EQ(w.stacked_widget->currentWidget(), w.dashboard_view);
        EXPECT_EQ(login_entries(), round + 1);
        // The store's refusal comes through the event loop; the user hears of it once in the run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.shown.empty(); }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(rec.shown.size(), 1u);
        w.on_logout();
    }
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown[0].title, "Remember Password");
    // Nothing of the sign-in was written anywhere: not the name, not the password.
    QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).sync();
    EXPECT_FALSE(QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).contains("username"));
    for (const QString& dir : {qEnvironmentVariable("XDG_CONFIG_HOME"), db.dir()}) {
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains(kPassword.toUtf8())) << f.fileName().toStdString();
        }
    }
    w.close();
    // The store was asked for its values at start and given up on: no request went to it after that,
    // and every request it had came on its own thread.
    QMutexLocker lock(&calls->mutex);
    EXPECT_EQ(calls->asked.size(), program_secret_keys().size()) << calls->asked.join(", ").toStdString();
    for (QThread* t : calls->threads) EXPECT_EQ(t, store->store_thread());
    EXPECT_NE(store->store_thread(), QThread::currentThread());
}

TEST_F(SlowStoreTest, TheRememberedSignInStartsWhenTheRememberedValuesArrive) {
    QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).setValue("username", "ravi");
    calls->values.insert(QString::fromLatin1(remembered_login::kPasswordKey), kPassword);
    auto store = make_store(60000);
    dialogs::Recorder rec;
    LoginView page;
    QSignalSpy success(&page, &LoginView::login_success);
    // Well past the page's own 300 ms: only the store holds the sign-in up.
    QTest::qWait(600);
    EXPECT_TRUE(page.username_input->text().isEmpty());
    EXPECT_EQ(success.size(), 0);
    answer_held(*store);
    ASSERT_TRUE(success.wait(20000));
    EXPECT_EQ(login_entries(), 1);
    // Once: the page filled in again after a logout signs in no more.
    page.load_settings();
    EXPECT_EQ(page.password_input->text(), kPassword);
    QTest::qWait(400);
    EXPECT_EQ(success.size(), 1);
    EXPECT_TRUE(rec.shown.empty());
    for (QThread* t : calls->threads) EXPECT_EQ(t, store->store_thread());
}
