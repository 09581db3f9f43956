// Moving the database file while the program writes to it: the copy is sound and holds every record
// committed before it was taken, and the location file is said to be written only when it is.
#include "core/admin/db_location.h"
#include "core/db/database.h"
#include "support/qt_print.h"
#include "support/temp_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace orva;

namespace {

class DbLocationTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        old_local = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", appdata.path().toLocal8Bit());
        database::set_packaged_override(true);
    }
    void TearDown() override {
        qputenv("LOCALAPPDATA", old_local);
        database::set_packaged_override(std::nullopt);
    }
    QTemporaryDir appdata;
    QTemporaryDir target_dir;
    QByteArray old_local;
};

qint64 count_in(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy_check");
    qint64 n = -1;
    {
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT count(*) FROM category") && q.next()) n = q.value(0).toLongLong();
        }
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("copy_check");
    return n;
}

}  // namespace

TEST_F(DbLocationTest, ACopyTakenWhileAnotherThreadWritesIsSoundAndHoldsEveryCommittedRecord) {
    std::atomic<bool> stop{false};
    std::atomic<qint64> committed{0};
    std::thread writer([&] {
        while (!stop) {
            Session s;
            Category c;
            c.name = "Category";
            c.company_id = 1;
            database::insert(s, c);
            s.commit();
            ++committed;
        }
    });
    while (committed < 200) std::this_thread::yield();
    const qint64 before = committed;
    const QString target = target_dir.filePath("moved/database.ov");
    QDir().mkpath(target_dir.filePath("moved"));
    const auto outcome = db_location::relocate(target, true);
    const qint64 after = committed;
    stop = true;
    writer.join();
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(db_location::integrity_of(target), "ok");
    const qint64 copied = count_in(target);
    EXPECT_GE(copied, before);
    EXPECT_LE(copied, after + 1);
    EXPECT_FALSE(QFile::exists(target + ".part"));
    EXPECT_EQ(database::get_custom_db_path(), target);
}

TEST_F(DbLocationTest, AFailedCopyOrAnUnwritableLocationFileIsReportedAndChangesNothing) {
    // A folder that does not exist: the copy fails and the location stays.
    auto outcome = db_location::relocate(target_dir.filePath("missing/database.ov"), true);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(database::get_custom_db_path().has_value());

    // The location file cannot be written where a folder of its name stands.
    QDir().mkpath(database::get_config_path());
    outcome = db_location::relocate(target_dir.filePath("fresh.ov"), false);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.contains("could not be written"));
    QDir(database::get_config_path()).removeRecursively();

    ASSERT_TRUE(db_location::relocate(target_dir.filePath("fresh.ov"), false).ok);
    EXPECT_FALSE(QFile::exists(target_dir.filePath("fresh.ov")));  // a fresh file is made at the next start
    EXPECT_TRUE(db_location::reset_location().ok);
    EXPECT_FALSE(database::get_custom_db_path().has_value());
    EXPECT_TRUE(db_location::reset_location().ok);  // no file is no error
}
