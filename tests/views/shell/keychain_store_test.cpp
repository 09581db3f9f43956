// The platform credential store against a real secret service: a private session bus with its own
// gnome-keyring, started by re-running this test program under dbus-run-session.
#include "core/access/credential_store.h"
#include "support/private_session.h"
#include "views/shell/keychain_store.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using Status = CredentialStore::Status;

namespace {

const QString kSecret = QStringLiteral("pässword with blanks +&=");
const QString kKey = QStringLiteral("entry");

// True when some file under `dir` holds `text` as plain bytes.
bool any_file_holds(const QString& dir, const QByteArray& text) {
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) return true;
    }
    return false;
}

bool wait_ready(CredentialStore& store) {
    QObject context;
    bool arrived = false;
    store.when_ready(&context, [&] { arrived = true; });
    return QTest::qWaitFor([&] { return arrived; }, 10000);
}

Status wait_write(CredentialStore& store, const QString& key, const QString& value) {
    std::optional<Status> answer;
    store.write_async(key, value, [&](Status s) { answer = s; });
    return QTest::qWaitFor([&] { return answer.has_value(); }, 10000) ? *answer : Status::Failed;
}

// What a store made afresh reads for `key`: what the keyring holds, not what this run remembered.
Status fresh_read(const QString& service, const QString& key, QString& value) {
    KeychainCredentialStore store(service, {key});
    if (!wait_ready(store)) return Status::Failed;
    return store.read(key, value);
}

void run_against_the_store() {
    {
        KeychainCredentialStore store(QStringLiteral("OrvaSystemTest"), {kKey});
        ASSERT_TRUE(wait_ready(store));
        ASSERT_FALSE(store.absent()) << "the private secret service did not answer within a second";
        QString none;
        EXPECT_EQ(store.read(kKey, none), Status::NotFound);
        ASSERT_EQ(wait_write(store, kKey, kSecret), Status::Ok);
    }
    QString back;
    ASSERT_EQ(fresh_read(QStringLiteral("OrvaSystemTest"), kKey, back), Status::Ok);
    EXPECT_EQ(back, kSecret);
    {
        KeychainCredentialStore store(QStringLiteral("OrvaSystemTest"), {kKey});
        ASSERT_TRUE(wait_ready(store));
        // The plain write is kept at once and reaches the keyring behind.
        EXPECT_EQ(store.write(kKey, QStringLiteral("second")), Status::Ok);
        EXPECT_EQ(store.read(kKey, back), Status::Ok);
        EXPECT_EQ(back, "second");
        std::optional<Status> removed;
        store.remove_async(kKey, [&](Status s) { removed = s; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return removed.has_value(); }, 10000));
        EXPECT_EQ(*removed, Status::Ok);
    }
    EXPECT_EQ(fresh_read(QStringLiteral("OrvaSystemTest"), kKey, back), Status::NotFound);

    // The remembered sign-in through the real store: the name in settings, the password only in the keyring.
    {
        KeychainCredentialStore program_store(QStringLiteral("OrvaSystem"), program_secret_keys());
        ASSERT_TRUE(wait_ready(program_store));
        std::optional<bool> stored;
        remembered_login::store_async(program_store, QStringLiteral("meera"), kSecret, [&](bool ok) { stored = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored.has_value(); }, 10000));
        EXPECT_TRUE(*stored);
    }
    {
        KeychainCredentialStore program_store(QStringLiteral("OrvaSystem"), program_secret_keys());
        ASSERT_TRUE(wait_ready(program_store));
        const auto remembered = remembered_login::read(program_store);
        ASSERT_TRUE(remembered);
        EXPECT_EQ(remembered->username, "meera");
        EXPECT_EQ(remembered->password, kSecret);
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).sync();
        EXPECT_FALSE(any_file_holds(qEnvironmentVariable("HOME"), kSecret.toUtf8()));
        remembered_login::forget(program_store);
        EXPECT_FALSE(remembered_login::read(program_store));
        // The store's thread takes the removal before the store goes.
    }
    QString left;
    EXPECT_EQ(fresh_read(QStringLiteral("OrvaSystem"), QString::fromLatin1(remembered_login::kPasswordKey), left),
              Status::NotFound);
}

TEST(KeychainStoreTest, RoundTripThroughARealSecretService) {
    if (orva::testing::in_private_session()) {
        run_against_the_store();
        return;
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ORVA_EXPECT_SESSION_PASSED(orva::testing::run_in_private_session(
        QStringLiteral("KeychainStoreTest.RoundTripThroughARealSecretService"), home.path(), true, 60000));
}

}  // namespace
