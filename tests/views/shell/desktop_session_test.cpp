// The real program on a real desktop: an X server, a private D-Bus session and a real gnome-keyring,
// all started by this test. For each secret the program keeps, alone and all together, the program
// starts, shows its window, signs in by itself where a password is remembered, and closes (the
// backup on close against the loopback drive included) with exit status 0, several rounds each.
#include "core/access/auth.h"
#include "core/access/credential_store.h"
#include "core/cloud/gdrive.h"
#include "core/cloud/sms_verify.h"
#include "core/common/audit.h"
#include "core/db/database.h"
#include "fakes/fake_drive.h"
#include "support/private_session.h"
#include "views/shell/keychain_store.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using Status = CredentialStore::Status;

namespace {

const QString kPassword = QStringLiteral("Desk-top-9 pw");
// How long the test waits for the keyring or the program: far beyond what either takes, so that a
// loaded machine only makes the test slower; only an answer that never comes fails it.
constexpr int kAnswerMs = 30000;

struct Secrets {
    const char* name;
    bool remembered, sms, client_secret, refresh_token;
};

bool wait_ready(CredentialStore& store) {
    QObject context;
    bool arrived = false;
    store.when_ready(&context, [&] { arrived = true; });
    return QTest::qWaitFor([&] { return arrived; }, kAnswerMs);
}

// Puts exactly the chosen secrets into the real keyring, as an earlier run of the program would have.
void put_in_keyring(const QMap<QString, QString>& wanted) {
    // The test's own store waits as long as the keyring takes: a keyring slow to answer under load is
    // not taken as absent here.
    KeychainCredentialStore keyring(QStringLiteral("OrvaSystem"), program_secret_keys(), kAnswerMs);
    ASSERT_TRUE(wait_ready(keyring));
    ASSERT_FALSE(keyring.absent()) << "the keyring did not answer";
    for (const QString& key : program_secret_keys()) {
        std::optional<Status> answer;
        if (wanted.contains(key)) keyring.write_async(key, wanted[key], [&](Status s) { answer = s; });
        else keyring.remove_async(key, [&](Status s) { answer = s; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kAnswerMs)) << key.toStdString();
        EXPECT_TRUE(*answer == Status::Ok || (!wanted.contains(key) && *answer == Status::NotFound))
            << key.toStdString() << " " << int(*answer);
    }
}

// True once a window of that title is on the display.
bool window_shown(const QString& display, const QByteArray& title = "Orva System") {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree"), QStringLiteral("-display"), display});
    if (!info.waitForFinished(5000)) return false;
    return info.readAllStandardOutput().contains('"' + title + '"');
}

qint64 login_entries() {
    Session s;
    return database::count<AuditLog>(s, QStringLiteral("action = 'Login'"));
}

void run_one(const Secrets& c, orva::testing::FakeDrive& drive, const QString& display) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The program runs from its build folder, so its database is database.ov in its working folder.
    database::use_database_file(QDir(work.path()).filePath(QStringLiteral("database.ov")));
    database::create_db_and_tables();
    auto [ok, msg] = auth::register_user(QStringLiteral("ravi"), QStringLiteral("ravi@example.com"), kPassword,
                                         QStringLiteral("Ravi"), QString(), QStringLiteral("Ravi Traders"));
    ASSERT_TRUE(ok) << msg.toStdString();

    for (const char* app : {"Login", "Backup", "SmsVerify"}) QSettings(QStringLiteral("OrvaSystem"), QLatin1String(app)).clear();
    drive.install();
    QSettings backup(QStringLiteral("OrvaSystem"), QStringLiteral("Backup"));
    backup.setValue(QStringLiteral("gdrive_auto_backup"), c.refresh_token ? QStringLiteral("true") : QStringLiteral("false"));
    if (c.refresh_token) backup.setValue(QStringLiteral("gdrive_email"), QStringLiteral("owner@example.com"));
    backup.sync();
    if (c.remembered) {
        QSettings login(QStringLiteral("OrvaSystem"), QStringLiteral("Login"));
        login.setValue(QStringLiteral("username"), QStringLiteral("ravi"));
        login.sync();
    }
    QMap<QString, QString> wanted;
    if (c.remembered) wanted.insert(QString::fromLatin1(remembered_login::kPasswordKey), kPassword);
    if (c.sms) wanted.insert(QString::fromLatin1(sms::kApiSecretKey), QStringLiteral("sms-secret-1"));
    if (c.client_secret)
        wanted.insert(QString::fromLatin1(gdrive::kClientSecretKey), QString::fromLatin1(orva::testing::FakeDrive::kClientSecret));
    if (c.refresh_token) wanted.insert(QString::fromLatin1(gdrive::kRefreshTokenKey), drive.issue_refresh_token());
    put_in_keyring(wanted);
    if (::testing::Test::HasFatalFailure()) return;

    const int uploads = int(drive.uploads().size());
    auto refreshes = [&] { return int(drive.requests(QStringLiteral("/token")).size()); };
    auto listings = [&] { return int(drive.requests(QStringLiteral("/drive/v3/files")).size()); };
    const int listed_before = listings();
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ORVA_CLOSE_ON_SIGTERM"), QStringLiteral("1"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(work.path());
    app.setProcessChannelMode(QProcess::MergedChannels);
    // ORVA_SYSTEM_EXE runs another build of the program against the same desktop (an older one, say).
    const QString exe = qEnvironmentVariableIsEmpty("ORVA_SYSTEM_EXE") ? QStringLiteral(ORVA_EXE)
                                                                       : qEnvironmentVariable("ORVA_SYSTEM_EXE");
    app.start(exe, {});
    ASSERT_TRUE(app.waitForStarted(10000));
    auto running = [&] { return app.state() == QProcess::Running; };
    const bool shown = QTest::qWaitFor([&] { return !running() || window_shown(display); }, 30000);
    ASSERT_TRUE(shown && running()) << "exit " << app.exitCode() << ": " << app.readAll().toStdString();
    if (c.remembered) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !running() || login_entries() == 1; }, kAnswerMs));
    }
    // The store's token reached the program and the restore page's background listing has ended: it
    // reached the drive's files, or (without the client's secret) it shows its error box. The close
    // then comes after the listing, as it did on a quiet machine.
    if (c.refresh_token) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !running() || listings() > listed_before || window_shown(display, "Error"); }, kAnswerMs));
    }
    // Nothing asserted below waits on this: it lets the other secrets' answers arrive before the close,
    // as a user's close would come.
    if (!c.remembered && !c.refresh_token) QTest::qWait(2000);
    ASSERT_TRUE(running()) << "exit " << app.exitCode() << ": " << app.readAll().toStdString();
    const int refreshed_listing = refreshes();
    // For a look by eye: ORVA_DESKTOP_SHOTS names a folder for a picture of each case before the close.
    if (!qEnvironmentVariableIsEmpty("ORVA_DESKTOP_SHOTS")) {
        QTest::qWait(2000);  // the page the sign-in leads to, drawn
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"),
                           QDir(qEnvironmentVariable("ORVA_DESKTOP_SHOTS")).filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"))});
    }
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(40000)) << "the program did not end";
    const QString output = QString::fromLocal8Bit(app.readAll());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
    if (c.remembered) { EXPECT_EQ(login_entries(), 1) << output.toStdString(); }
    if (c.refresh_token) {
        // The backup on close reached the drive: a refresh always, an upload when the client is whole.
        EXPECT_GT(refreshes(), refreshed_listing);
        EXPECT_EQ(int(drive.uploads().size()), uploads + (c.client_secret ? 1 : 0));
    }
    database::use_database_file(QString());
}

void run_on_the_desktop() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (xvfb.isEmpty() || xwininfo.isEmpty()) {
        if (orva::testing::must_not_skip()) FAIL() << "Xvfb or xwininfo is not installed";
        GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    }
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        // By default the server resets whenever its last client leaves (each round's
                        // program, each xwininfo), and a program connecting during that reset is refused.
                        QStringLiteral("-noreset")});
    QByteArray number;
    const bool up = server.waitForStarted(10000) &&
                    QTest::qWaitFor([&] {
                        number += server.readAllStandardOutput();
                        return number.contains('\n') || server.state() != QProcess::Running;
                    }, 20000) && number.contains('\n');
    if (!up) {
        server.kill();
        server.waitForFinished();
        if (orva::testing::must_not_skip()) FAIL() << "Xvfb did not start";
        GTEST_SKIP() << "Xvfb did not start";
    }
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    orva::testing::FakeDrive drive;
    const Secrets cases[] = {
        {"remembered sign-in", true, false, false, false},
        {"SMS secret", false, true, false, false},
        {"drive client secret", false, false, true, false},
        {"drive refresh token", false, false, false, true},
        {"all of them", true, true, true, true},
    };
    for (const Secrets& c : cases)
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            run_one(c, drive, display);
            if (::testing::Test::HasFatalFailure()) break;
        }
    server.terminate();
    if (!server.waitForFinished(5000)) server.kill();
}

TEST(DesktopSessionTest, TheProgramStartsSignsInAndClosesWithEverySecretInARealKeyring) {
    if (orva::testing::in_private_session()) {
        run_on_the_desktop();
        return;
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ORVA_EXPECT_SESSION_PASSED(orva::testing::run_in_private_session(
        QStringLiteral("DesktopSessionTest.TheProgramStartsSignsInAndClosesWithEverySecretInARealKeyring"),
        home.path(), true, 600000));
}

}  // namespace
