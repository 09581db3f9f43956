// Every file the program writes that holds the database is its owner's alone: the copy made by a
// change of location, the backup snapshot, and the file a restore sets aside. The umask of 022 would
// leave a file created without care readable by everybody, so the checks cannot pass by accident.
#include "core/admin/db_location.h"
#include "core/data/backup.h"
#include "core/data/restore.h"
#include "core/db/database.h"
#include "support/temp_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orva;

namespace {

int mode_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

class OwnerOnlyFiles : public orva::testing::DbTest {
protected:
    void SetUp() override {
        old_mask = ::umask(022);
        old_local = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", appdata.path().toLocal8Bit());
        database::set_packaged_override(true);
        orva::testing::seed_company();
        // The live file as a careless program would have left it: the copies must not take after it.
        QFile::setPermissions(db.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ReadOther);
    }
    void TearDown() override {
        database::set_packaged_override(std::nullopt);
        qputenv("LOCALAPPDATA", old_local);
        ::umask(old_mask);
    }
    mode_t old_mask = 0;
    QByteArray old_local;
    QTemporaryDir appdata;
    QTemporaryDir elsewhere;
};

}  // namespace

TEST_F(OwnerOnlyFiles, TheMovedCopyTheSnapshotAndTheSetAsideFileAreOwnerOnly) {
    ASSERT_EQ(mode_of(db.path()), 0644);

    const QString snapshot = elsewhere.filePath("snapshot.ov");
    ASSERT_EQ(backup::snapshot_database(db.path(), snapshot), QString());
    EXPECT_EQ(mode_of(snapshot), 0600) << "backup snapshot";

    const QString bak = db.path() + ".bak";
    const auto restored = restore::replace_database(snapshot, db.path());
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();
    EXPECT_EQ(mode_of(bak), 0600) << "file set aside by the restore";

    const QString moved = elsewhere.filePath("moved/database.ov");
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath("moved")));
    const auto outcome = db_location::relocate(moved, true);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(mode_of(moved), 0600) << "copy made by a change of location";
}

TEST(OwnerOnlyFile, IsCreatedOwnerOnlyAndNeverOverAnExistingFile) {
    const mode_t old_mask = ::umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.ov");
    EXPECT_TRUE(database::create_owner_only_file(path));
    EXPECT_EQ(mode_of(path), 0600);
    EXPECT_FALSE(database::create_owner_only_file(path));  // an existing file is left alone
    ::umask(old_mask);
}
