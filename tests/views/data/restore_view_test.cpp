// The restore page against the loopback drive: the backup list, the owner's confirmation, and a
// restore that replaces the file only with a sound backup.
#include "core/access/credential_store.h"
#include "core/cloud/gdrive.h"
#include "fakes/fake_drive.h"
#include "support/qt_print.h"
#include "support/views/typing.h"
#include "support/temp_db.h"
#include "views/data/restore_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/keychain_store.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::FakeDrive;

namespace {

using orva::testing::wait_until;

// Takes the whole file as bytes, so two states of a database compare exactly; a path that cannot
// be opened gives an empty array.
QByteArray read_all(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Opens a new session on each call, so after a restore it reads the file now in place. The lowest
// id decides when there are several companies.
QString company_name() {
    Session s;
    return s.scalar("SELECT name FROM company ORDER BY id LIMIT 1").toString();
}

// Another installation's file with one company, made by the real sign-up.
QByteArray other_file(const QString& company) {
    // The folder is deleted when this function returns, so the file's bytes are read into the
    // result first.
    QTemporaryDir dir;
    // The database path is shared by the whole process. It is put back before returning; otherwise
    // the test's later sessions would open the temporary file.
    const QString current = database::DB_FILE();
    database::use_database_file(dir.filePath("o.ov"));
    database::create_db_and_tables();
    orva::testing::seed_company("their_owner", company);
    database::use_database_file(current);
    return read_all(dir.filePath("o.ov"));
}

class RestoreViewTest : public orva::testing::DbTest {
protected:
    // Old settings go and the in-memory credential store comes in before the connection is stored,
    // so each test starts connected to the fake drive with nothing left from an earlier run.
    void SetUp() override {
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Backup")).clear();
        set_default_credential_store(std::make_shared<MemoryCredentialStore>());
        drive.install();
        gdrive::store_connection(drive.issue_refresh_token(), FakeDrive::kEmail);
    }
    // Answers the owner dialog with the given name and password.
    void owner_answers(const QString& user, const QString& password) {
        // The handler runs later, when the page opens its dialog, so it keeps its own copies of
        // both texts. The count tells the tests whether the owner was asked at all.
        rec.on_exec = [this, user, password](QDialog* d) {
            ++owner_asked;
            d->findChild<QLineEdit*>("owner_username")->setText(user);
            d->findChild<QLineEdit*>("owner_password")->setText(password);
            return int(QDialog::Accepted);
        };
    }
    // Works on the item and not through a click, so a row can be tried while the list is disabled,
    // as the first test does.
    void pick(RestoreView& v, int row) {
        QListWidgetItem* item = v.backup_list->item(row);
        v.backup_list->setCurrentItem(item);
        item->setSelected(true);
    }
    QStringList entries(RestoreView& v) {
        QStringList out;
        for (int i = 0; i < v.backup_list->count(); ++i) out << v.backup_list->item(i)->text();
        return out;
    }
    FakeDrive drive;
    dialogs::Recorder rec;
    int owner_asked = 0;
};

}  // namespace

TEST_F(RestoreViewTest, ListsEveryBackupNewestFirstAndOnlyRealEntriesCanBeRestored) {
    {
        // This view lives only in the inner block: it sees the empty drive, and the second view
        // then loads the files added below.
        RestoreView v;
        // The one row here is the notice that nothing was found, not a backup, so picking it must
        // not enable the restore.
        ASSERT_TRUE(wait_until([&] { return v.backup_list->count() == 1; }));
        EXPECT_EQ(entries(v), QStringList{"No database backup files found."});
        EXPECT_FALSE(v.backup_list->isEnabled());
        pick(v, 0);
        EXPECT_FALSE(v.restore_btn->isEnabled());
    }
    // The time in the name, 20250315_143005, becomes 15-Mar-2025 02:30:05 PM, and 1536 * 1024
    // bytes become 1536.0 KB.
    drive.add_file("OrvaSystem_Backup_20250315_143005.ov", QByteArray(1536 * 1024, 'a'));
    // No time can be read from this name, so the entry shows the time passed with the file. 512 /
    // 1024 gives 0.5 KB.
    drive.add_file("OrvaSystem_Backup_bad.ov", QByteArray(512, 'a'), "2025-03-16T01:02:03Z");
    drive.add_file("OrvaSystem_Backup_worse.ov", QByteArray(512, 'a'));
    // Added last but listed last by its date as well; 10 bytes are about 0.0098 KB and round to
    // 0.0.
    drive.add_file("OrvaSystem_Backup_20240101_090000.ov", QByteArray(10, 'a'));
    RestoreView v;
    v.show();
    EXPECT_EQ(v.status_label->text(), QString("Connected: ") + FakeDrive::kEmail);
    ASSERT_TRUE(wait_until([&] { return v.backup_list->count() == 4; }));
    EXPECT_EQ(entries(v), (QStringList{"OrvaSystem_Backup_worse.ov   (0.5 KB)", "Backup: 16-Mar-2025   01:02:03 AM   (0.5 KB)",
                                       "Backup: 15-Mar-2025   02:30:05 PM   (1536.0 KB)",
                                       "Backup: 01-Jan-2024   09:00:00 AM   (0.0 KB)"}));
    EXPECT_FALSE(v.restore_btn->isEnabled());
    pick(v, 2);
    EXPECT_TRUE(v.restore_btn->isEnabled());
}

TEST_F(RestoreViewTest, AnOwnerOfTheCurrentFileConfirmsAndTheBackupReplacesIt) {
    orva::testing::seed_company("kiran", "Current Traders");
    // Taken before any restore is tried. The same bytes must still be in place after a refusal and
    // must be in the .bak file after a success.
    const QByteArray before = read_all(db.path());
    drive.add_file("OrvaSystem_Backup_20251201_101010.ov", other_file("Their Traders"));
    RestoreView v;
    QSignalSpy back(&v, &RestoreView::back_to_login);
    // One row alone could be the notice for an empty drive; an enabled list shows that it is a
    // real backup.
    ASSERT_TRUE(wait_until([&] { return v.backup_list->count() == 1 && v.backup_list->isEnabled(); }));
    pick(v, 0);

    // A wrong password: refused before anything is downloaded.
    owner_answers("kiran", "wrong");
    QTest::mouseClick(v.restore_btn, Qt::LeftButton);
    EXPECT_EQ(owner_asked, 1);
    EXPECT_EQ(rec.shown.back().title, "Restore Refused");
    // A request for a single file has its id after this prefix, while the listing does not, so the
    // earlier listing passes.
    for (const auto& r : drive.requests()) EXPECT_FALSE(r.path.startsWith("/drive/v3/files/")) << r.path.toStdString();
    EXPECT_EQ(read_all(db.path()), before);

    // Cancelling the question asks nothing more.
    rec.answer_yes = false;
    // The count staying at 1 shows the order: the warning comes first, and the owner dialog opens
    // only after a yes.
    QTest::mouseClick(v.restore_btn, Qt::LeftButton);
    EXPECT_EQ(owner_asked, 1);
    rec.answer_yes = true;

    owner_answers("kiran", "secret");
    rec.shown.clear();
    QTest::mouseClick(v.restore_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown[0].title, "Confirm Database Restore");
    EXPECT_EQ(rec.shown[0].text, "WARNING: Restoring this backup will completely overwrite your local database.\nThis "
                                 "action cannot be undone.\n\nAre you sure you want to proceed?");
    // Checked right after the click, before the test waits again: the restore is still running,
    // and neither leaving nor a second start is possible.
    EXPECT_FALSE(v.back_btn->isEnabled());
    EXPECT_FALSE(v.restore_btn->isEnabled());
    ASSERT_TRUE(wait_until([&] { return back.count() == 1; }));
    EXPECT_EQ(rec.shown.back().title, "Success");
    EXPECT_EQ(rec.shown.back().text, "Database backup restored successfully! You can now sign in.");
    EXPECT_EQ(company_name(), "Their Traders");
    EXPECT_EQ(read_all(db.path() + ".bak"), before);
    EXPECT_TRUE(v.back_btn->isEnabled());
}

TEST_F(RestoreViewTest, ADamagedBackupIsRefusedAndTheFileStaysAsItWas) {
    const QByteArray before = read_all(db.path());  // no user yet: no owner to ask
    // The text and its first zero byte form the 16-byte SQLite signature, but zeros fill the rest
    // of the 4096 bytes. A check of the signature alone would accept this file.
    drive.add_file("OrvaSystem_Backup_20251201_101010.ov", QByteArray("SQLite format 3").leftJustified(4096, '\0'));
    RestoreView v;
    ASSERT_TRUE(wait_until([&] { return v.backup_list->count() == 1 && v.backup_list->isEnabled(); }));
    pick(v, 0);
    QTest::mouseClick(v.restore_btn, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return rec.shown.back().title == "Restore Failed"; }));
    EXPECT_EQ(owner_asked, 0);
    EXPECT_TRUE(rec.shown.back().text.startsWith("Restore failed: ")) << rec.shown.back().text.toStdString();
    EXPECT_EQ(read_all(db.path()), before);
    // A refused backup is turned away before the current file is set aside, so no .bak appears.
    EXPECT_FALSE(QFile::exists(db.path() + ".bak"));
    EXPECT_TRUE(v.restore_btn->isEnabled());
    EXPECT_TRUE(v.back_btn->isEnabled());
}

TEST_F(RestoreViewTest, DisconnectForgetsTheAccountWithoutAQuestion) {
    RestoreView v;
    v.show();
    ASSERT_TRUE(wait_until([&] { return v.backup_list->count() == 1; }));
    QTest::mouseClick(v.disconnect_btn, Qt::LeftButton);
    // No dialog may open here, unlike a restore, which starts with a warning.
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_TRUE(gdrive::stored_refresh_token().isEmpty());
    EXPECT_EQ(v.status_label->text(), "Disconnected");
    EXPECT_TRUE(v.backup_list->isHidden());
    EXPECT_EQ(v.backup_list->count(), 0);
}
