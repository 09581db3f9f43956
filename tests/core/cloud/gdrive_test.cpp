// The drive client against the loopback provider: the browser sign-in with PKCE and the state
// check, the stored connection in the credential store, refresh, revocation, upload and listing.
#include "core/access/credential_store.h"
#include "core/cloud/gdrive.h"
#include "core/cloud/oauth_listener.h"
#include "fakes/fake_drive.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <gtest/gtest.h>

using namespace orva;
using orva::testing::FakeDrive;

namespace {

// The Backup settings outlive a test, because QSettings keeps them outside the process, while a
// fixture object lives for one test. SetUp therefore clears them first, then puts an empty
// credential store in place, then installs the fake provider, so that no token or address left by
// an earlier test is seen.
class DriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Backup")).clear();
        store = std::make_shared<MemoryCredentialStore>();
        set_secret_store(store);
        drive.install();
    }
    // The same store object is handed to set_secret_store(), so a test can look into its entries
    // directly and see what the client wrote, without going through the client's own getters.
    std::shared_ptr<MemoryCredentialStore> store;
    FakeDrive drive;
};

// Runs the listener and a consenting browser; the code that reached the listener, if any.
struct SignIn {
    // The verifier and the redirect are kept because exchange_code() needs both again after the
    // browser is done. The page is what the browser was shown; the code stays empty unless exactly
    // one code_received signal came.
    QString verifier, challenge, state, redirect, page, code;
    bool finished = false;
};
// With forged_state null the browser returns the state it was given, and the sign-in should end by
// itself. With a forged state no code is expected, so the function stops the listener on its own
// rather than waiting for the limit.
SignIn sign_in(FakeDrive& drive, const QString* forged_state = nullptr, int limit_seconds = 180) {
    SignIn s;
    std::tie(s.verifier, s.challenge) = gdrive::generate_pkce_pair();
    s.state = gdrive::new_state();
    // Port 0 lets the system choose a free port, so runs do not collide over a fixed one. The
    // state given here is the one that must come back in the redirect.
    gdrive::OAuthServerThread listener(s.state, 0);
    listener.limit_seconds = limit_seconds;
    QSignalSpy codes(&listener, &gdrive::OAuthServerThread::code_received);
    QSignalSpy ends(&listener, &gdrive::OAuthServerThread::finished);
    EXPECT_TRUE(listener.start());
    // The redirect address can be built only after start(), since the real port is not known
    // before. The same string goes into the authorization address and later into the code
    // exchange.
    s.redirect = gdrive::redirect_uri(listener.port());
    const QString url = gdrive::authorization_url(gdrive::drive_settings(), s.redirect, s.challenge, s.state);
    // The browser call blocks until it has its page, so it runs in another thread. The loop below
    // waits in slices of 5 ms and handles this thread's events in between; calling browser.get()
    // straight away would hold the event loop still until the browser was done.
    auto browser = std::async(std::launch::async, [&] { return drive.browse(url, forged_state); });
    while (browser.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) QCoreApplication::processEvents();
    s.page = browser.get();
    if (!forged_state) {
        // QSignalSpy::wait() reports only a signal that arrives during the wait. If finished came
        // earlier, while the browser was still busy, the count decides.
        EXPECT_TRUE(ends.wait(5000) || ends.count() > 0);
    } else {
        listener.stop();
        ends.wait(3000);
    }
    // Exactly one finished signal counts as a proper end; a second one would make this false just
    // as a missing one does.
    s.finished = ends.count() == 1;
    if (codes.count() == 1) s.code = codes.at(0).at(0).toString();
    return s;
}

}  // namespace

TEST(Pkce, VerifierAndChallengeAreUrlSafeAndBound) {
    // Only the base64url alphabet is allowed, with no '=' padding, so both strings can stand in an
    // address without escaping.
    const QRegularExpression url_safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const auto [verifier, challenge] = gdrive::generate_pkce_pair();
        // The lengths follow from unpadded base64, which carries 6 bits in a character: 86
        // characters hold 64 bytes (512 / 6 = 85.3, rounded up), and 43 hold the 32 bytes of a
        // SHA-256 hash (256 / 6 = 42.7, rounded up).
        EXPECT_EQ(verifier.size(), 86);
        EXPECT_EQ(challenge.size(), 43);
        EXPECT_TRUE(url_safe.match(verifier).hasMatch()) << verifier.toStdString();
        EXPECT_TRUE(url_safe.match(challenge).hasMatch());
        // The hash is taken over the verifier's text, not over the bytes it encodes. The provider
        // sees only that text and repeats the same calculation.
        EXPECT_EQ(challenge, QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        seen.insert(verifier);
        seen.insert(gdrive::new_state());
    }
    // Twenty rounds add one verifier and one state each, so 40 entries means no value was
    // repeated, neither within a kind nor between the two.
    EXPECT_EQ(seen.size(), 40);
}

TEST_F(DriveTest, BrowserSignInStoresTheTokenInTheCredentialStoreOnly) {
    const SignIn s = sign_in(drive);
    EXPECT_TRUE(s.page.contains("Connection Successful!"));
    EXPECT_TRUE(s.finished);
    ASSERT_FALSE(s.code.isEmpty());

    // The names are compared as a list, so their order is checked too, and an extra or missing
    // parameter fails the test.
    EXPECT_EQ(drive.last_auth_parameter_names(),
              (QStringList{"client_id", "redirect_uri", "response_type", "scope", "access_type", "prompt",
                           "code_challenge", "code_challenge_method", "state"}));
    const auto p = drive.last_auth_parameters();
    // Offline access is what makes the provider hand out a refresh token, and the forced consent
    // makes it do so again for an account that has already agreed once.
    EXPECT_EQ(p["access_type"], "offline");
    EXPECT_EQ(p["prompt"], "consent");
    EXPECT_EQ(p["code_challenge_method"], "S256");
    EXPECT_EQ(p["scope"], drive.origin() + "/auth/drive.file email");

    // A wrong verifier is refused by the provider: the challenge binds the code to this sign-in.
    const QVariantMap reply = gdrive::exchange_code(gdrive::drive_settings(), s.code, s.verifier, s.redirect);
    ASSERT_TRUE(reply.contains("refresh_token")) << QJsonDocument::fromVariant(reply).toJson().toStdString();
    const auto exchange = drive.requests("/token").last();
    EXPECT_EQ(exchange.form_order,
              (QStringList{"code", "client_id", "client_secret", "redirect_uri", "grant_type", "code_verifier"}));
    const QString email = gdrive::get_user_email(gdrive::drive_settings(), reply["access_token"].toString());
    EXPECT_EQ(email, FakeDrive::kEmail);
    // This has to succeed before the checks below mean anything, as they read back what it stored.
    ASSERT_TRUE(gdrive::store_connection(reply["refresh_token"].toString(), email));

    EXPECT_EQ(store->entries.value(gdrive::kRefreshTokenKey), reply["refresh_token"].toString());
    QSettings backup(QStringLiteral("OrvaSystem"), QStringLiteral("Backup"));
    // The whole settings group is searched rather than one known key, so a copy of the token under
    // a new name would be found as well.
    for (const QString& key : backup.allKeys())
        EXPECT_NE(backup.value(key).toString(), reply["refresh_token"].toString()) << key.toStdString();
    EXPECT_EQ(gdrive::stored_email(), FakeDrive::kEmail);
    EXPECT_EQ(gdrive::stored_refresh_token(), reply["refresh_token"].toString());
}

TEST_F(DriveTest, ExchangeWithAnotherVerifierIsRefused) {
    const SignIn s = sign_in(drive);
    ASSERT_FALSE(s.code.isEmpty());
    // The second pair is unrelated to the challenge sent during the sign-in, so hashing its
    // verifier cannot give that challenge. The code itself is genuine; the verifier alone causes
    // the refusal, which comes back as a reply with an error member and not as an exception.
    const auto [other, unused] = gdrive::generate_pkce_pair();
    const QVariantMap reply = gdrive::exchange_code(gdrive::drive_settings(), s.code, other, s.redirect);
    EXPECT_FALSE(reply.contains("access_token"));
    EXPECT_EQ(reply["error"], "invalid_grant");
}

TEST_F(DriveTest, RedirectWithAWrongStateIsRefusedAndTheListenerWaitsOn) {
    const QString forged = QStringLiteral("forged-state");
    const SignIn s = sign_in(drive, &forged);
    EXPECT_TRUE(s.page.contains("Connection Failed"));
    EXPECT_TRUE(s.page.contains("Could not retrieve authorization code from Google."));
    EXPECT_TRUE(s.code.isEmpty());
}

TEST(OAuthListener, RequestsWithoutTheRightCodeAndStateGetTheFailurePage) {
    // The accepted cases show that %2F is decoded, that a bare slash works too, and that neither
    // the order of the parameters nor an extra one matters. The others lack the right state, the
    // code, or both; the access_denied case has the right state and still fails because it brings
    // no code.
    struct Case {
        const char* head;
        bool accepted;
    } cases[] = {
        {"GET /?code=4%2F0abc&state=S1 HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"GET /?state=S1&code=4/0abc&scope=email HTTP/1.1\r\n\r\n", true},
        {"GET /?code=4%2F0abc&state=S2 HTTP/1.1\r\n\r\n", false},
        {"GET /?code=4%2F0abc HTTP/1.1\r\n\r\n", false},
        {"GET /?error=access_denied&state=S1 HTTP/1.1\r\n\r\n", false},
        {"GET /favicon.ico HTTP/1.1\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        const auto h = gdrive::handle_request(c.head, QStringLiteral("S1"));
        // The status is 200 for refusals as well, so success has to be told from the code and the
        // page, not from the status.
        EXPECT_EQ(h.status, 200) << c.head;
        EXPECT_EQ(!h.code.isEmpty(), c.accepted) << c.head;
        if (c.accepted) { EXPECT_EQ(h.code, "4/0abc"); }
        EXPECT_TRUE(h.page.contains(c.accepted ? "Connection Successful!" : "Connection Failed")) << c.head;
    }
    EXPECT_TRUE(gdrive::success_page().contains("You can close this tab and return to the application"));
    EXPECT_TRUE(gdrive::failure_page().contains("Please close this tab and try again"));
}

TEST(OAuthListener, ATakenPortEndsWithFinishedOnly) {
    gdrive::OAuthServerThread first(QStringLiteral("s"), 0);
    ASSERT_TRUE(first.start());
    // The first listener holds a real port by now, so asking for the same one makes the second
    // fail to bind.
    gdrive::OAuthServerThread second(QStringLiteral("s"), first.port());
    QSignalSpy codes(&second, &gdrive::OAuthServerThread::code_received);
    QSignalSpy ends(&second, &gdrive::OAuthServerThread::finished);
    EXPECT_FALSE(second.start());
    // There is no fallback to the count here: finished must arrive after start() has returned
    // false. A caller that only waits for finished thus learns of the failure too.
    EXPECT_TRUE(ends.wait(2000));
    EXPECT_EQ(codes.count(), 0);
    first.stop();
}

// A browser often opens a spare connection, or sends part of a request, before the redirect: the
// redirect is answered at once all the same (well within the five seconds a connection gets to send
// its request), and the others stay open meanwhile.
TEST(OAuthListener, TheRedirectIsAnsweredAtOnceWhateverOtherConnectionsAreOpen) {
    struct Case {
        const char* name;
        // An empty entry stands for a connection that is opened and then sends nothing.
        std::vector<QByteArray> first;  // what each earlier connection sends
    } cases[] = {
        {"two idle connections", {"", ""}},
        {"one half-sent request", {"GET /favicon.ico HTTP/1.1\r\nHo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gdrive::OAuthServerThread listener(QStringLiteral("S1"), 0);
        QSignalSpy codes(&listener, &gdrive::OAuthServerThread::code_received);
        QSignalSpy ends(&listener, &gdrive::OAuthServerThread::finished);
        ASSERT_TRUE(listener.start());
        // The sockets are kept here until the case ends. Destroying one would close its
        // connection, and the redirect would no longer compete with it.
        std::vector<std::unique_ptr<QTcpSocket>> others;
        for (const QByteArray& sent : c.first) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, quint16(listener.port()));
            ASSERT_TRUE(socket->waitForConnected(2000));
            if (!sent.isEmpty()) {
                socket->write(sent);
                socket->waitForBytesWritten(1000);
            }
            others.push_back(std::move(socket));
        }
        QTcpSocket redirect;
        redirect.connectToHost(QHostAddress::LocalHost, quint16(listener.port()));
        ASSERT_TRUE(redirect.waitForConnected(2000));
        redirect.write("GET /?code=4%2F0abc&state=S1 HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QElapsedTimer waited;
        waited.start();
        QByteArray page;
        // The loop ends when the listener closes the connection or after 4 seconds, which is below
        // the five a silent connection is given, so a listener that served the connections in turn
        // would fail. waitForReadyRead() does not run this thread's event loop, so the answer
        // cannot depend on it.
        while (waited.elapsed() < 4000 && redirect.state() == QAbstractSocket::ConnectedState) {
            if (redirect.waitForReadyRead(100)) page += redirect.readAll();
        }
        // Bytes that arrived together with the close are still in the socket's buffer after the
        // loop has ended.
        page += redirect.readAll();
        EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.left(80).toStdString();
        EXPECT_TRUE(page.contains("Connection Successful!"));
        // The count is asked first because the signal may already have come while the page was
        // being read, and wait() would then see nothing new.
        ASSERT_TRUE(codes.count() == 1 || codes.wait(2000));
        EXPECT_EQ(codes.at(0).at(0).toString(), "4/0abc");
        EXPECT_TRUE(ends.count() == 1 || ends.wait(2000));
        // An earlier connection may have got nothing or the failure page, but not the success page
        // meant for the redirect.
        for (auto& o : others) EXPECT_TRUE(o->bytesAvailable() == 0 || o->readAll().contains("Connection Failed"));
    }
}

TEST(OAuthListener, EndsAfterItsLimitWithoutACode) {
    gdrive::OAuthServerThread listener(QStringLiteral("s"), 0);
    // The limit has to be set before start(). One second keeps the test short, and the 4-second
    // wait below leaves room for a slow machine.
    listener.limit_seconds = 1;
    QSignalSpy codes(&listener, &gdrive::OAuthServerThread::code_received);
    QSignalSpy ends(&listener, &gdrive::OAuthServerThread::finished);
    ASSERT_TRUE(listener.start());
    EXPECT_TRUE(ends.wait(4000));
    EXPECT_EQ(codes.count(), 0);
}

TEST_F(DriveTest, ClearTextSecretsOfAnOlderInstallationMoveToTheCredentialStore) {
    // With an empty store, the values read below can come only from the plain settings.
    store->entries.clear();
    QSettings backup(QStringLiteral("OrvaSystem"), QStringLiteral("Backup"));
    backup.setValue("gdrive_refresh_token", "1//old-clear-token");
    backup.setValue("client_secret", FakeDrive::kClientSecret);
    // Reading is what triggers the move: the getter returns the old value and at the same time
    // shifts it. The checks after the sync look at both sides, gone from the settings and present
    // in the store.
    EXPECT_EQ(gdrive::stored_refresh_token(), "1//old-clear-token");
    EXPECT_EQ(gdrive::drive_settings().client_secret, FakeDrive::kClientSecret);
    backup.sync();
    EXPECT_FALSE(backup.contains("gdrive_refresh_token"));
    EXPECT_FALSE(backup.contains("client_secret"));
    EXPECT_EQ(store->entries.value(gdrive::kRefreshTokenKey), "1//old-clear-token");
    EXPECT_EQ(store->entries.value(gdrive::kClientSecretKey), FakeDrive::kClientSecret);
}

TEST_F(DriveTest, RefreshRevokeAndForget) {
    // The token comes straight from the provider, so this test needs no browser sign-in.
    const QString token = drive.issue_refresh_token();
    ASSERT_TRUE(gdrive::store_connection(token, "a@b.c"));
    EXPECT_FALSE(gdrive::refresh_access_token(gdrive::drive_settings(), token).value("access_token").toString().isEmpty());
    EXPECT_EQ(drive.requests("/token").last().form_order,
              (QStringList{"refresh_token", "client_id", "client_secret", "grant_type"}));
    EXPECT_TRUE(gdrive::revoke_token(gdrive::drive_settings(), token));
    EXPECT_TRUE(drive.is_revoked(token));
    // A refused refresh does not throw; the reply merely lacks an access_token, which is what
    // callers have to look for.
    EXPECT_FALSE(gdrive::refresh_access_token(gdrive::drive_settings(), token).contains("access_token"));
    gdrive::forget_connection();
    EXPECT_TRUE(gdrive::stored_refresh_token().isEmpty());
    EXPECT_TRUE(gdrive::stored_email().isEmpty());

    drive.fail(FakeDrive::Failure::RevokeDown);
    // A fresh token is used because the first is already revoked, so the false result comes from
    // the provider's failure.
    EXPECT_FALSE(gdrive::revoke_token(gdrive::drive_settings(), drive.issue_refresh_token()));
}

TEST_F(DriveTest, PlainAddressesOfOtherMachinesAreRefused) {
    // This replaces the token address after SetUp has run. Plain http is accepted for the loopback
    // provider but not for another host, and the refusal is an exception, unlike an error reply
    // from the provider.
    QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Backup")).setValue("token_url", "http://example.com/token");
    EXPECT_THROW(gdrive::refresh_access_token(gdrive::drive_settings(), "x"), std::runtime_error);
    EXPECT_TRUE(drive.requests("/token").isEmpty());
}

TEST_F(DriveTest, UploadIsOneMultipartRequestIntoTheFolderAndTheListingIsNewestFirst) {
    const QString token = drive.issue_refresh_token();
    const QString access = gdrive::refresh_access_token(gdrive::drive_settings(), token)["access_token"].toString();
    QTemporaryDir dir;
    const QString file = dir.filePath("db.ov");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300000, 'q'));
    f.close();
    const auto r = gdrive::upload_db_to_drive(gdrive::drive_settings(), access, file);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    ASSERT_EQ(drive.uploads().size(), 1);
    const auto up = drive.uploads().first();
    EXPECT_EQ(up.content, QByteArray(300000, 'q'));
    EXPECT_EQ(up.parent, drive.folder_id());
    EXPECT_EQ(up.description, "Orva System Database Backup");
    EXPECT_TRUE(QRegularExpression("^OrvaSystem_Backup_\\d{8}_\\d{6}\\.ov$").match(up.name).hasMatch());
    // The metadata members go out in the order name, description, parents.
    EXPECT_EQ(up.metadata, "{\"name\":\"" + up.name.toUtf8() + "\",\"description\":\"Orva System Database Backup\","
                           "\"parents\":[\"" + drive.folder_id().toUtf8() + "\"]}");
    // A quote in the name must be escaped, and without a folder the parents member is left out
    // altogether.
    EXPECT_EQ(gdrive::upload_metadata("a\"b.ov", {}), "{\"name\":\"a\\\"b.ov\",\"description\":\"Orva System Database Backup\"}");

    // A second upload finds the folder instead of making another.
    ASSERT_EQ(gdrive::upload_db_to_drive(gdrive::drive_settings(), access, file).status, 200);
    int folders = 0;
    // The comparison adds 1 for each folder and 0 for any other file.
    for (const auto& x : drive.files()) folders += x.mime == "application/vnd.google-apps.folder";
    EXPECT_EQ(folders, 1);

    drive.add_file("OrvaSystem_Backup_20240101_000000.ov", "old");
    drive.add_file("OrvaSystem_Backup_20991231_235959.ov", "new");
    drive.add_file("notes.txt", "n");
    const auto listing = gdrive::list_backups(gdrive::drive_settings(), access);
    ASSERT_TRUE(listing.error.isEmpty()) << listing.error.toStdString();
    // The four are the two uploads and the two backups added here; the folder and notes.txt are
    // left out. By the stamps in their names, the uploads made now fall between 2024 and 2099,
    // which fixes the first and the last entry.
    ASSERT_EQ(listing.files.size(), 4);
    EXPECT_EQ(listing.files.first().toMap()["name"], "OrvaSystem_Backup_20991231_235959.ov");
    EXPECT_EQ(listing.files.last().toMap()["name"], "OrvaSystem_Backup_20240101_000000.ov");
    // The size is the 3 bytes of "old", and it is compared as text.
    EXPECT_EQ(listing.files.last().toMap()["size"], "3");

    drive.fail(FakeDrive::Failure::ListError);
    // A failed listing is reported through the error member, with the provider's own message after
    // a fixed prefix, and does not throw.
    EXPECT_EQ(gdrive::list_backups(gdrive::drive_settings(), access).error, "Google Drive error: backend error");
}
