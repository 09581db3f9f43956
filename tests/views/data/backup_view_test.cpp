// The backup page against the loopback drive: connecting through the browser sign-in, Backup Now,
// the recent list, the exit switch and disconnecting (which revokes the token).
#include "core/access/credential_store.h"
#include "core/cloud/gdrive.h"
#include "fakes/fake_drive.h"
#include "support/qt_print.h"
#include "support/views/typing.h"
#include "support/temp_db.h"
#include "views/data/backup_view.h"
#include "views/data/drive_sign_in.h"
#include "views/shell/dialogs.h"
#include "views/shell/keychain_store.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <future>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::FakeDrive;

namespace {

using orva::testing::wait_until;

class BackupViewTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Backup")).clear();
        store = std::make_shared<MemoryCredentialStore>();
        set_default_credential_store(store);
        drive.install();
        // The "browser" consents on the fake and follows the redirect to the page's listener.
        DriveSignIn::open_browser() = [this](const QUrl& url) {
            browser = std::async(std::launch::async, [this, u = url.toString(QUrl::FullyEncoded)] { return drive.browse(u); });
        };
    }
    void TearDown() override {
        if (browser.valid()) browser.wait();
        DriveSignIn::open_browser() = [](const QUrl&) {};
    }
    void connect_earlier() { gdrive::store_connection(token = drive.issue_refresh_token(), FakeDrive::kEmail); }
    QStringList table_rows(BackupView& v) {
        QStringList rows;
        for (int r = 0; r < v.recent_table->rowCount(); ++r)
            rows << v.recent_table->item(r, 0)->text() + " | " + v.recent_table->item(r, 1)->text();
        return rows;
    }
    std::shared_ptr<MemoryCredentialStore> store;
    FakeDrive drive;
    std::future<QString> browser;
    QString token;
    dialogs::Recorder rec;
};

}  // namespace

TEST_F(BackupViewTest, ConnectThroughTheBrowserStoresTheTokenAndListsTheFolder) {
    BackupView v;
    v.show();
    EXPECT_EQ(v.status_label->text(), "Google Drive Status: Disconnected");
    EXPECT_FALSE(v.backup_btn->isEnabled());
    QTest::mouseClick(v.connect_btn, Qt::LeftButton);
    EXPECT_EQ(v.connect_btn->text(), "Connecting...");
    ASSERT_TRUE(wait_until([&] { return !rec.shown.empty(); }));
    EXPECT_EQ(rec.shown[0].title, "Success");
    EXPECT_EQ(rec.shown[0].text, "Google Drive connected successfully!");
    EXPECT_TRUE(browser.get().contains("Connection Successful!"));
    EXPECT_EQ(v.status_label->text(), QString("Google Drive connected: ") + FakeDrive::kEmail);
    EXPECT_TRUE(v.connect_btn->isHidden());
    EXPECT_TRUE(v.disconnect_btn->isVisible());
    EXPECT_TRUE(v.backup_btn->isEnabled());
    EXPECT_FALSE(store->entries.value(gdrive::kRefreshTokenKey).isEmpty());
    EXPECT_EQ(QSettings("OrvaSystem", "Backup").value("gdrive_email").toString(), FakeDrive::kEmail);
    ASSERT_TRUE(wait_until([&] { return v.recent_table->isVisible(); }));
    EXPECT_EQ(table_rows(v), QStringList{"No recent backups found | -"});
    ASSERT_TRUE(wait_until([&] { return v.connect_btn->isEnabled(); }));
    EXPECT_EQ(v.connect_btn->text(), "Connect Google Drive");
}

TEST_F(BackupViewTest, ATokenReplyWithoutARefreshTokenStoresNothing) {
    drive.fail(FakeDrive::Failure::NoRefreshToken);
    BackupView v;
    v.show();
    QTest::mouseClick(v.connect_btn, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !rec.shown.empty(); }));
    EXPECT_EQ(rec.shown[0].title, "Connection Error");
    EXPECT_EQ(rec.shown[0].text, "Failed to retrieve access tokens from Google.\n\nDetails: Received access token but no "
                                 "refresh token (offline access might be restricted or already authorized).");
    EXPECT_TRUE(store->entries.isEmpty() || !store->entries.contains(gdrive::kRefreshTokenKey));
    EXPECT_EQ(v.status_label->text(), "Google Drive Status: Disconnected");
}

TEST_F(BackupViewTest, BackupNowUploadsAndRefreshesTheRecentList) {
    orva::testing::seed_company("kiran");
    connect_earlier();
    BackupView v;
    v.show();
    ASSERT_TRUE(wait_until([&] { return v.recent_table->isVisible(); }));
    QTest::mouseClick(v.backup_btn, Qt::LeftButton);
    EXPECT_FALSE(v.backup_btn->isEnabled());
    EXPECT_FALSE(v.disconnect_btn->isEnabled());
    ASSERT_TRUE(wait_until([&] { return !rec.shown.empty(); }));
    EXPECT_EQ(rec.shown[0].title, "Success");
    EXPECT_EQ(rec.shown[0].text, "Backup uploaded successfully!");
    ASSERT_EQ(drive.uploads().size(), 1);
    EXPECT_TRUE(drive.uploads()[0].content.startsWith("SQLite format 3"));
    ASSERT_TRUE(wait_until([&] { return v.recent_table->rowCount() == 1 && !table_rows(v)[0].startsWith("No"); }));
    EXPECT_TRUE(v.backup_btn->isEnabled());

    // A token the provider no longer accepts: the failure box, and the page stays connected.
    QSettings("OrvaSystem", "Backup").setValue("client_id", "another-client");
    rec.shown.clear();
    QTest::mouseClick(v.backup_btn, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !rec.shown.empty(); }));
    EXPECT_EQ(rec.shown[0].title, "Backup Failed");
    EXPECT_EQ(rec.shown[0].text, "Failed to refresh session. Please reconnect Google Drive.");
    EXPECT_TRUE(v.disconnect_btn->isVisible());
    EXPECT_FALSE(store->entries.value(gdrive::kRefreshTokenKey).isEmpty());
}

TEST_F(BackupViewTest, RecentListShowsTheThreeNewestWithTheirTimesAndSizes) {
    connect_earlier();
    drive.add_file("OrvaSystem_Backup_20250315_143005.ov", QByteArray(1536, 'a'));
    drive.add_file("OrvaSystem_Backup_20250101_090000.ov", QByteArray(10, 'a'));
    drive.add_file("OrvaSystem_Backup_20240101_090000.ov", QByteArray(10, 'a'));
    drive.add_file("OrvaSystem_Backup_x.ov", QByteArray(1572864, 'a'), "2025-03-16T01:02:03.000Z");
    drive.add_file("OrvaSystem_Backup_y.ov", QByteArray(0, 'a'));
    BackupView v;
    ASSERT_TRUE(wait_until([&] { return v.recent_table->rowCount() == 3; }));
    // Newest first by name: the two unreadable names sort above the dated ones.
    EXPECT_EQ(table_rows(v), (QStringList{"Unknown Date | 0.00 KB", "16-Mar-2025  01:02:03 AM | 1536.00 KB",
                                          "15-Mar-2025  02:30:05 PM | 1.50 KB"}));
}

TEST_F(BackupViewTest, DisconnectRevokesTheTokenAndKeepsTheSwitch) {
    connect_earlier();
    BackupView v;
    v.show();
    QTest::mouseClick(v.auto_backup_check, Qt::LeftButton);
    EXPECT_EQ(QSettings("OrvaSystem", "Backup").value("gdrive_auto_backup").toString(), "true");
    rec.answer_yes = false;
    QTest::mouseClick(v.disconnect_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, "Disconnect Google Drive");
    EXPECT_FALSE(drive.is_revoked(token));
    rec.answer_yes = true;
    QTest::mouseClick(v.disconnect_btn, Qt::LeftButton);
    EXPECT_TRUE(drive.is_revoked(token));
    EXPECT_FALSE(store->entries.contains(gdrive::kRefreshTokenKey));
    EXPECT_FALSE(QSettings("OrvaSystem", "Backup").contains("gdrive_email"));
    EXPECT_EQ(QSettings("OrvaSystem", "Backup").value("gdrive_auto_backup").toString(), "true");
    EXPECT_EQ(v.status_label->text(), "Google Drive Status: Disconnected");
    EXPECT_TRUE(v.recent_table->isHidden());

    // When the provider cannot be reached the local connection goes all the same, and the user is told.
    connect_earlier();
    drive.fail(FakeDrive::Failure::RevokeDown);
    v.load_settings();
    rec.shown.clear();
    QTest::mouseClick(v.disconnect_btn, Qt::LeftButton);
    EXPECT_FALSE(store->entries.contains(gdrive::kRefreshTokenKey));
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].kind, dialogs::Kind::Warning);
}

TEST_F(BackupViewTest, TheBrowserIsSentOnlyToASecureSignInAddress) {
    QSettings("OrvaSystem", "Backup").setValue("auth_url", "http://example.com/o/oauth2/v2/auth");
    bool opened = false;
    DriveSignIn::open_browser() = [&](const QUrl&) { opened = true; };
    BackupView v;
    QTest::mouseClick(v.connect_btn, Qt::LeftButton);
    EXPECT_FALSE(opened);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Error");
    EXPECT_TRUE(v.connect_btn->isEnabled());
    EXPECT_EQ(v.connect_btn->text(), "Connect Google Drive");
}
