// The installer update: the server time from Last-Modified, and a download accepted only when it is
// whole, matches its digest and carries the publisher's signature.
#include "core/data/update.h"
#include "fakes/fake_download.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace orva;
using orva::testing::FakeDownload;

namespace {
// Runs the update check, the installer download and the install time store against a fake server.
// SetUp clears the stored settings, because QSettings outlives a test and an install time left
// there would change a later result, and then installs the server that the default settings lead
// to. A test chooses how the server fails, or alters the settings it passes in, and reads the
// error, path or time that comes back. Where a refusal must come before the download, the server's
// count of installer requests proves it.
class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Updates")).clear();
        server.install();
    }
    FakeDownload server;
};
}  // namespace

TEST_F(UpdateTest, CheckReadsTheServerTimeInUtc) {
    const auto r = update::check_server(update::update_settings());
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // Must hold before the optional time is dereferenced below.
    ASSERT_TRUE(r.server_time);
    EXPECT_EQ(*r.server_time, QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5), Qt::UTC));
    // QDateTime equality compares instants, so the same moment in another zone would pass the line
    // above; the zone needs a check of its own.
    EXPECT_EQ(r.server_time->timeSpec(), Qt::UTC);

    server.fail(FakeDownload::Failure::NoLastModified);
    EXPECT_EQ(update::check_server(update::update_settings()).error, "Could not read version info from server.");
    server.fail(FakeDownload::Failure::NotFound);
    const auto missing = update::check_server(update::update_settings());
    EXPECT_FALSE(missing.server_time);
    EXPECT_TRUE(missing.error.startsWith("404")) << missing.error.toStdString();
}

TEST_F(UpdateTest, DownloadsAreRefusedUnlessWholeMatchingAndSigned) {
    struct Case {
        const char* name;
        FakeDownload::Failure failure;
        // The server signs as usual, but the client is given a different public key to check
        // against.
        bool other_key;
        QString error_part;
    };
    const Case cases[] = {
        {"bad signature", FakeDownload::Failure::BadSignature, false, "signature is not the publisher's"},
        {"signed by another key", FakeDownload::Failure::None, true, "signature is not the publisher's"},
        {"wrong digest", FakeDownload::Failure::WrongDigest, false, "digest does not match"},
        {"truncated", FakeDownload::Failure::Truncated, false, ""},
        {"404", FakeDownload::Failure::NotFound, false, "404"},
    };
    for (const Case& c : cases) {
        server.fail(c.failure);
        // Taken afresh for each case, so a replaced key does not carry over into the next one.
        update::UpdateSettings cfg = update::update_settings();
        if (c.other_key) cfg.public_key = server.other_public_key_pem();
        const auto r = update::download_installer(cfg);
        // A refusal gives no path at all, so a caller cannot pick up a rejected file.
        EXPECT_TRUE(r.path.isEmpty()) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        EXPECT_TRUE(r.error.contains(c.error_part)) << c.name << ": " << r.error.toStdString();
    }
}

TEST_F(UpdateTest, AGoodDownloadIsVerifiedInAPrivateFolder) {
    std::vector<int> progress;
    const auto r = update::download_installer(update::update_settings(), [&](int p) { progress.push_back(p); });
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    QFile f(r.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), server.installer());
    EXPECT_EQ(QFileInfo(r.path).fileName(), "OrvaSystemSetup.exe");
    const QFileInfo folder(QFileInfo(r.path).absolutePath());
    // The mask picks out the group and other read and write bits, and none may be set; the owner's
    // bits are not looked at.
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                                      QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // Sorted order allows repeated values, so progress may stand still but may not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Each download gets a folder of its own.
    const auto again = update::download_installer(update::update_settings());
    EXPECT_NE(QFileInfo(again.path).absolutePath(), folder.absoluteFilePath());
    // The download leaves its folder in place for the caller, so the test removes both.
    QDir(folder.absoluteFilePath()).removeRecursively();
    QDir(QFileInfo(again.path).absolutePath()).removeRecursively();
}

TEST_F(UpdateTest, WithoutAPublisherKeyNothingIsDownloaded) {
    server.install(false);
    const auto r = update::download_installer(update::update_settings());
    EXPECT_TRUE(r.path.isEmpty());
    // An empty path could also follow a download that was rejected afterwards; the count shows
    // that the installer was never requested.
    EXPECT_EQ(server.installer_requests(), 0);
}

TEST_F(UpdateTest, InstallTimeFromTheStoreOrTheExecutable) {
    // With nothing stored, the modification time of the running executable serves as the install
    // time.
    const QDateTime exe = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toUTC();
    EXPECT_EQ(update::get_install_time(), exe);
    QSettings s(QStringLiteral("OrvaSystem"), QStringLiteral("Updates"));
    // Text that does not parse as a time is treated like a missing value.
    s.setValue(update::kInstalledKey, "not a time");
    EXPECT_EQ(update::get_install_time(), exe);
    update::store_installed_version(QDateTime(QDate(2025, 3, 15), QTime(14, 30, 5), Qt::UTC));
    // The stored text carries its offset, which keeps it apart from the local form tested below.
    EXPECT_EQ(s.value(update::kInstalledKey).toString(), "2025-03-15T14:30:05+00:00");
    EXPECT_EQ(update::get_install_time(), QDateTime(QDate(2025, 3, 15), QTime(14, 30, 5), Qt::UTC));
    // A stored time without an offset is local time.
    s.setValue(update::kInstalledKey, "2025-03-15T20:00:05");
    // On a machine at +05:30, for example, 20:00:05 local time is 14:30:05 UTC.
    EXPECT_EQ(update::get_install_time(), QDateTime(QDate(2025, 3, 15), QTime(20, 0, 5), Qt::LocalTime).toUTC());
}

// As every other client: https, or plain http to this machine alone, and nothing is asked before that.
TEST_F(UpdateTest, PlainHttpToAnotherMachineIsRefusedBeforeAnyRequest) {
    const QString refused = QStringLiteral("The update location is not a secure (https) address.");
    update::UpdateSettings cfg = update::update_settings();
    // Two other machines, one by name and one by private network address, and then this machine
    // under a different scheme: host and scheme must both fit.
    for (const char* url : {"http://downloads.example.com/OrvaSystemSetup.exe", "http://192.168.1.20/OrvaSystemSetup.exe",
                            "ftp://127.0.0.1/OrvaSystemSetup.exe"}) {
        SCOPED_TRACE(url);
        cfg.download_url = QString::fromLatin1(url);
        const auto check = update::check_server(cfg);
        EXPECT_FALSE(check.server_time);
        EXPECT_EQ(check.error, refused);
        EXPECT_EQ(update::download_installer(cfg).error, refused);
    }
    // The download address is valid again here, so the refusal can come only from the digest
    // address, which is held to the same rule.
    cfg = update::update_settings();
    cfg.digest_url = QStringLiteral("http://downloads.example.com/OrvaSystemSetup.exe.sha256");
    EXPECT_EQ(update::download_installer(cfg).error, refused);
    // Covers all the refused downloads above, the one with the bad digest address included.
    EXPECT_EQ(server.installer_requests(), 0);
    // The loopback server itself is still reached over plain http.
    EXPECT_TRUE(update::check_server(update::update_settings()).error.isEmpty());
}
