// Restores check the download and swap it in whole; every refusal leaves the file as it was.
#include "core/access/credential_store.h"
#include "core/cloud/gdrive.h"
#include "core/data/backup.h"
#include "core/data/restore.h"
#include "fakes/fake_drive.h"
#include "support/temp_db.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace orva;
using orva::testing::FakeDrive;

namespace {

QByteArray read_all(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A file of this system holding one company named `name`, made by the real schema code elsewhere.
QByteArray backup_of_company(const QString& name) {
    QTemporaryDir dir;
    const QString path = dir.filePath("other.ov");
    const QString current = database::DB_FILE();
    database::use_database_file(path);
    database::create_db_and_tables();
    orva::testing::seed_company("backup_owner", name);
    database::use_database_file(current);
    return read_all(path);
}

// A file with an older schema: the company table lacks the later columns, and no warehouse table.
QByteArray older_schema_file() {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.ov");
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE company (id INTEGER PRIMARY KEY, name VARCHAR NOT NULL);"
                 "INSERT INTO company (id, name) VALUES (1, 'Old Traders');"
                 "CREATE TABLE user (id INTEGER PRIMARY KEY, username VARCHAR NOT NULL, company_id INTEGER);"
                 "CREATE TABLE product (id INTEGER PRIMARY KEY, name VARCHAR NOT NULL, company_id INTEGER);"
                 "CREATE TABLE role (id INTEGER PRIMARY KEY, name VARCHAR NOT NULL, company_id INTEGER);"
                 "CREATE TABLE invoicesettings (id INTEGER PRIMARY KEY, company_id INTEGER);"
                 "CREATE TABLE invoice (id INTEGER PRIMARY KEY, invoice_number VARCHAR, company_id INTEGER);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return read_all(path);
}

QByteArray corrupted(QByteArray file) {
    // Scribbles over a page of the company table's b-tree past the header.
    for (int i = 4096 + 8; i < 4096 + 200 && i < file.size(); ++i) file[i] = char(0xA5);
    return file;
}

class RestoreTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Backup")).clear();
        set_secret_store(std::make_shared<MemoryCredentialStore>());
        drive.install();
        seeded = orva::testing::seed_company("kiran", "Current Traders");
        token = drive.issue_refresh_token();
    }
    std::pair<bool, QString> run(const QString& file_id) {
        restore::RestoreWorker worker(gdrive::drive_settings(), token, file_id);
        std::pair<bool, QString> out{false, "no result"};
        QObject::connect(&worker, &restore::RestoreWorker::result_ready,
                         [&](bool ok, const QString& m) { out = {ok, m}; });
        worker.start();
        while (!worker.wait(5)) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return out;
    }
    QString company_name() {
        Session s;
        return s.scalar("SELECT name FROM company ORDER BY id LIMIT 1").toString();
    }
    bool no_leftovers() {
        const QStringList left = QDir(db.dir()).entryList({"*.part"}, QDir::Files);
        return left.isEmpty();
    }
    FakeDrive drive;
    orva::testing::SeededCompany seeded;
    QString token;
};

}  // namespace

TEST_F(RestoreTest, RefusedDownloadsLeaveTheFileAsItWas) {
    const QByteArray good = backup_of_company("Backup Traders");
    struct Case {
        const char* name;
        QByteArray content;
        FakeDrive::Failure failure;
        QString message_part;
    };
    const Case cases[] = {
        {"truncated file", good.left(good.size() / 2 + 100), FakeDrive::Failure::None, "incomplete"},
        {"download breaks off", good, FakeDrive::Failure::CutDownload, "Restore failed"},
        {"not SQLite", QByteArray("<html>quota exceeded</html>").repeated(20), FakeDrive::Failure::None,
         "not an Orva System database"},
        {"foreign SQLite file", [] {
             QTemporaryDir dir;
             sqlite3* db = nullptr;
             sqlite3_open(dir.filePath("x.db").toUtf8().constData(), &db);
             sqlite3_exec(db, "CREATE TABLE notes (t TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return read_all(dir.filePath("x.db"));
         }(), FakeDrive::Failure::None, "not an Orva System database"},
        {"integrity failure", corrupted(good), FakeDrive::Failure::None, "integrity check failed"},
        {"404", good, FakeDrive::Failure::Download404, "Download failed: File not found"},
    };
    const QByteArray before = read_all(db.path());
    for (const Case& c : cases) {
        drive.fail(c.failure);
        const auto [ok, message] = run(drive.add_file(QStringLiteral("OrvaSystem_Backup_20261201_101010.ov"), c.content));
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(message.contains(c.message_part)) << c.name << ": " << message.toStdString();
        EXPECT_EQ(read_all(db.path()), before) << c.name;
        EXPECT_FALSE(QFile::exists(db.path() + ".bak")) << c.name;
        EXPECT_TRUE(no_leftovers()) << c.name;
        EXPECT_EQ(company_name(), "Current Traders") << c.name;
    }
}

TEST_F(RestoreTest, AGoodBackupReplacesTheFileAndKeepsTheOldOneAsBak) {
    const QByteArray before = read_all(db.path());
    QFile(db.path() + "-journal").open(QIODevice::WriteOnly);  // a stale journal of the old file
    const auto [ok, message] = run(drive.add_file("OrvaSystem_Backup_20261201_101010.ov", backup_of_company("Backup Traders")));
    ASSERT_TRUE(ok) << message.toStdString();
    EXPECT_EQ(message, "Database restored successfully!");
    EXPECT_EQ(read_all(db.path() + ".bak"), before);
    EXPECT_FALSE(QFile::exists(db.path() + "-journal"));
    EXPECT_TRUE(no_leftovers());
    // Sessions opened afterwards, on any thread, read the restored file.
    EXPECT_EQ(company_name(), "Backup Traders");
    QString seen;
    std::thread([&] { seen = company_name(); }).join();
    EXPECT_EQ(seen, "Backup Traders");
    EXPECT_TRUE(restore::verify_owner("backup_owner", "secret"));
    EXPECT_FALSE(restore::verify_owner("kiran", "secret"));

    // A second restore replaces the copy with the file as it was just before.
    const QByteArray restored = read_all(db.path());
    ASSERT_TRUE(run(drive.add_file("OrvaSystem_Backup_20261202_101010.ov", backup_of_company("Third Traders"))).first);
    EXPECT_EQ(read_all(db.path() + ".bak"), restored);
    EXPECT_EQ(company_name(), "Third Traders");
}

TEST_F(RestoreTest, AnOlderSchemaIsUpgradedAtOnce) {
    ASSERT_TRUE(run(drive.add_file("OrvaSystem_Backup_20200101_000000.ov", older_schema_file())).first);
    Session s;
    EXPECT_EQ(s.scalar("SELECT name FROM company WHERE id = 1").toString(), "Old Traders");
    // Columns and tables of the current schema are there, and the upgrade's repair ran.
    EXPECT_NO_THROW(s.exec("SELECT role_id, is_salesman, firebase_uid FROM \"user\""));
    EXPECT_NO_THROW(s.exec("SELECT warehouse_id, orva_uploaded FROM product"));
    EXPECT_EQ(s.scalar("SELECT count(*) FROM warehouse WHERE company_id = 1 AND is_default = 1").toInt(), 1);
}

TEST_F(RestoreTest, ARestoreIsRefusedWhileAWorkerWritesTheDatabase) {
    const QByteArray before = read_all(db.path());
    const QString id = drive.add_file("OrvaSystem_Backup_20261201_101010.ov", backup_of_company("Backup Traders"));
    std::atomic<bool> open{false}, release{false};
    std::thread writer([&] {
        Session s;
        s.exec("UPDATE company SET name = 'Half written'");
        open = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        s.commit();
    });
    while (!open) std::this_thread::yield();
    const auto [ok, message] = run(id);
    release = true;
    writer.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.contains("being written")) << message.toStdString();
    EXPECT_FALSE(QFile::exists(db.path() + ".bak"));
    EXPECT_EQ(company_name(), "Half written");  // the worker's commit landed in the file it began in
    EXPECT_TRUE(no_leftovers());
}

TEST_F(RestoreTest, OwnerCheckOfTheCurrentFile) {
    EXPECT_TRUE(restore::owner_required());
    EXPECT_TRUE(restore::verify_owner("kiran", "secret"));
    EXPECT_TRUE(restore::verify_owner(" kiran ", "secret"));
    EXPECT_FALSE(restore::verify_owner("kiran", "Secret"));
    EXPECT_FALSE(restore::verify_owner("nobody", "secret"));
    {
        Session s;
        s.exec("UPDATE \"user\" SET is_owner = 0");
        s.commit();
    }
    EXPECT_FALSE(restore::verify_owner("kiran", "secret"));
    {
        Session s;
        s.exec("DELETE FROM \"user\"");
        s.commit();
    }
    EXPECT_FALSE(restore::owner_required());
}

namespace {

// The names of the units called "U..." in the file at `path`, read on a connection of its own.
QStringList unit_names_in(const QString& path) {
    QStringList names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM unit WHERE name LIKE 'U%' ORDER BY id", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return names;
}

}  // namespace

// Committed rows may sit in the write-ahead log beside the file while a long read holds the log open.
// A backup snapshot then carries all of them; restoring it plays nothing of the old file's log into
// the restored file; and the ".bak" copy of the old file holds every row it had.
TEST_F(RestoreTest, ABackupAndRestoreOfALoggedFileCarryEveryCommittedRow) {
    auto add_units = [&](int from, int to) {
        Session s;
        for (int i = from; i <= to; ++i) {
            Unit u;
            u.name = QStringLiteral("U%1").arg(i);
            u.company_id = seeded.company_id;
            database::insert(s, u);
        }
        s.commit();
    };
    std::promise<void> reading, done;
    std::thread reader([&] {
        Session s(Session::Access::Read);
        s.scalar("SELECT count(*) FROM unit");
        reading.set_value();
        done.get_future().wait();
    });
    reading.get_future().wait();
    add_units(1, 3);
    const QString snapshot = QDir(db.dir()).filePath("snapshot.ov");
    ASSERT_EQ(backup::snapshot_database(db.path(), snapshot), QString());
    add_units(4, 5);
    done.set_value();
    reader.join();
    // The file alone lacks the rows written while the read was open: they are in its log.
    const QString file_alone = QDir(db.dir()).filePath("file_alone.ov");
    ASSERT_TRUE(QFile::copy(db.path(), file_alone));
    EXPECT_EQ(unit_names_in(file_alone), QStringList());

    const QString downloaded = QDir(db.dir()).filePath("restore-download.part");
    ASSERT_TRUE(QFile::copy(snapshot, downloaded));
    const restore::Outcome o = restore::replace_database(downloaded, db.path());
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(unit_names_in(db.path()), QStringList({"U1", "U2", "U3"}));
    EXPECT_EQ(unit_names_in(db.path() + ".bak"), QStringList({"U1", "U2", "U3", "U4", "U5"}));
    Session s(Session::Access::Read);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM unit WHERE name LIKE 'U%'").toInt(), 3);
}
