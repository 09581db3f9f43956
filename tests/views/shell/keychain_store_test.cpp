// The platform credential store against a real secret service: a private session bus with its own
// gnome-keyring, started by re-running this test program under dbus-run-session.
#include "core/access/credential_store.h"
#include "views/shell/keychain_store.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

const char* kChildFlag = "ORVA_KEYRING_CHILD";
const QString kSecret = QStringLiteral("pässword with blanks +&=");

// True when some file under `dir` holds `text` as plain bytes.
bool any_file_holds(const QString& dir, const QByteArray& text) {
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) return true;
    }
    return false;
}

void run_against_the_store() {
    KeychainCredentialStore store(QStringLiteral("OrvaSystemTest"));
    const CredentialStore::Status written = store.write(QStringLiteral("entry"), kSecret);
    if (written == CredentialStore::Status::Unavailable) GTEST_SKIP() << "the secret service did not answer";
    ASSERT_EQ(written, CredentialStore::Status::Ok);
    QString back;
    ASSERT_EQ(store.read(QStringLiteral("entry"), back), CredentialStore::Status::Ok);
    EXPECT_EQ(back, kSecret);
    ASSERT_EQ(store.write(QStringLiteral("entry"), QStringLiteral("second")), CredentialStore::Status::Ok);
    ASSERT_EQ(store.read(QStringLiteral("entry"), back), CredentialStore::Status::Ok);
    EXPECT_EQ(back, "second");
    EXPECT_EQ(store.remove(QStringLiteral("entry")), CredentialStore::Status::Ok);
    EXPECT_EQ(store.read(QStringLiteral("entry"), back), CredentialStore::Status::NotFound);

    // The remembered sign-in through the real store: the name in settings, the password only in the keyring.
    KeychainCredentialStore program_store;
    ASSERT_TRUE(remembered_login::store(program_store, QStringLiteral("ravi"), kSecret));
    const auto remembered = remembered_login::read(program_store);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->username, "ravi");
    EXPECT_EQ(remembered->password, kSecret);
    QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).sync();
    EXPECT_FALSE(any_file_holds(qEnvironmentVariable("HOME"), kSecret.toUtf8()));
    remembered_login::forget(program_store);
    EXPECT_FALSE(remembered_login::read(program_store));

    // Remembered without waiting on the store: the answer arrives through the event loop.
    std::optional<bool> stored;
    remembered_login::store_async(program_store, QStringLiteral("meera"), kSecret, [&](bool ok) { stored = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.has_value(); }, 20000));
    EXPECT_TRUE(*stored);
    const auto async_remembered = remembered_login::read(program_store);
    ASSERT_TRUE(async_remembered);
    EXPECT_EQ(async_remembered->username, "meera");
    EXPECT_EQ(async_remembered->password, kSecret);
    // A forget queued behind it leaves nothing in the store.
    remembered_login::forget(program_store);
    QString left;
    EXPECT_EQ(program_store.read(QString::fromLatin1(remembered_login::kPasswordKey), left),
              CredentialStore::Status::NotFound);
}

TEST(KeychainStoreTest, RoundTripThroughARealSecretService) {
    if (qEnvironmentVariableIsSet(kChildFlag)) {
        run_against_the_store();
        return;
    }
    const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (bus.isEmpty() || keyring.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed; the real credential store "
                        "is not tested here";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The keyring is created and unlocked with a throw-away password, then this test runs again inside the session.
    child.start(bus, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("printf 'orva-test' | \"$1\" --unlock --components=secrets >/dev/null 2>&1 || exit 77; "
                                     "exec \"$0\" --gtest_filter=KeychainStoreTest.RoundTripThroughARealSecretService"),
                      QCoreApplication::applicationFilePath(), keyring});
    if (!child.waitForStarted(10000)) GTEST_SKIP() << "dbus-run-session could not be started";
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the run against the secret service did not end";
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitCode() == 77) GTEST_SKIP() << "gnome-keyring-daemon could not start a secret service here";
    if (output.contains(QLatin1String("[  SKIPPED ]")))
        GTEST_SKIP() << "the private secret service did not answer:\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
