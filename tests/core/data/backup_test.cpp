// Backups upload a consistent snapshot, also while another thread writes the file.
#include "core/access/credential_store.h"
#include "core/cloud/gdrive.h"
#include "core/data/backup.h"
#include "fakes/fake_drive.h"
#include "support/temp_db.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace orva;
using orva::testing::FakeDrive;

namespace {

class BackupTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // Clears settings left by an earlier run, and the next line keeps secrets in memory, so
        // each test starts from the same state.
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Backup")).clear();
        set_secret_store(std::make_shared<MemoryCredentialStore>());
        drive.install();
        Session s;
        s.exec("CREATE TABLE journal_line (id INTEGER PRIMARY KEY, amount REAL NOT NULL)");
        s.commit();
    }
    FakeDrive drive;
};

// integrity_check of a file and the ids of its journal lines.
std::pair<QString, std::vector<qint64>> inspect(const QString& path) {
    // Opens the file with SQLite directly and read-only, so the verdict does not depend on the
    // program's own database layer.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    // A sound file answers with the single row "ok"; "none" stands for no row at all. The text is
    // copied here because SQLite's pointer is no longer valid after the finalize.
    QString check = sqlite3_step(st) == SQLITE_ROW ? QString::fromUtf8((const char*)sqlite3_column_text(st, 0)) : "none";
    sqlite3_finalize(st);
    std::vector<qint64> ids;
    sqlite3_prepare_v2(db, "SELECT id FROM journal_line ORDER BY id", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return {check, ids};
}

}  // namespace

TEST_F(BackupTest, SnapshotWhileAnotherThreadWritesHoldsEveryCommittedRecord) {
    // Both values are shared between the writer and the test thread, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<qint64> committed{0};
    std::thread writer([&] {
        for (qint64 i = 1; !stop; ++i) {
            Session s;
            // Large rows, so the file changes under the reader page by page.
            s.exec("INSERT INTO journal_line (id, amount) VALUES (?, ?)", {qlonglong(i), double(i)});
            s.exec("INSERT INTO audit_log (timestamp, action, module, details) VALUES ('2026-12-26 10:00:00', 'x', 'y', ?)",
                   {QString(2000, QChar(char('a' + i % 26)))});
            s.commit();
            // Set only after the commit, so the count never runs ahead of what is stored.
            committed = i;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    while (committed < 200) std::this_thread::yield();
    // Read before the backup starts: at least this many records must be in the snapshot. The
    // writer goes on, so there may be more.
    const qint64 before = committed;

    backup::BackupWorker worker(gdrive::drive_settings(), drive.issue_refresh_token());
    QStringList statuses;
    QObject::connect(&worker, &backup::BackupWorker::status, [&](const QString& t) { statuses << t; });
    bool ok = false;
    QString message;
    QObject::connect(&worker, &backup::BackupWorker::result_ready, [&](bool s, const QString& m) {
        ok = s;
        message = m;
    });
    worker.start();
    while (!worker.wait(5)) QCoreApplication::processEvents();
    // One more round for events still waiting when the worker ended.
    QCoreApplication::processEvents();
    stop = true;
    // Joined before the first ASSERT, since a failing one leaves the function, and destroying a
    // thread that is still joinable ends the whole program.
    writer.join();

    ASSERT_TRUE(ok) << message.toStdString();
    EXPECT_EQ(message, "Backup uploaded successfully!");
    EXPECT_EQ(statuses, (QStringList{"Refreshing Google Drive session...", "Uploading database file..."}));
    ASSERT_EQ(drive.uploads().size(), 1);
    QTemporaryDir dir;
    const QString copy = dir.filePath("uploaded.ov");
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(drive.uploads().first().content);
    // Closed first, so that the bytes are written out before SQLite opens the copy.
    f.close();
    const auto [check, ids] = inspect(copy);
    EXPECT_EQ(check, "ok");
    ASSERT_GE(qint64(ids.size()), before);
    // The writer numbers its records from 1 without gaps, so position i must hold id i + 1.
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], qint64(i + 1));  // no record lost or torn
}

TEST_F(BackupTest, FailuresOfTheJobAreReportedInItsWords) {
    struct Case {
        const char* name;
        std::function<QString()> token;
        QString db_file;
        QString message;
    };
    // Each case breaks one thing only: a token the drive never issued with a database that exists,
    // then a good token with a path that does not.
    const Case cases[] = {
        {"revoked token", [] { return QStringLiteral("1//unknown"); }, db.path(),
         "Failed to refresh session. Please reconnect Google Drive."},
        {"missing file", [this] { return drive.issue_refresh_token(); }, db.dir() + "/gone.ov",
         "Database file not found at: " + db.dir() + "/gone.ov"},
    };
    for (const Case& c : cases) {
        // Called directly on the test thread, so the outcome is returned and no signals are
        // needed.
        const auto o = backup::run_backup(gdrive::drive_settings(), c.token(), c.db_file);
        EXPECT_FALSE(o.ok) << c.name;
        EXPECT_EQ(o.message, c.message) << c.name;
    }
    EXPECT_TRUE(drive.uploads().isEmpty());
}
