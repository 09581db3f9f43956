// Start-up on a file that cannot be used: the message box says what is wrong with which file, the
// run ends, and the file is left as it was; a damaged chosen file falls back to the default location.
#include "core/db/database.h"
#include "views/shell/dialogs.h"
#include "views/shell/startup.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_bytes(const QString& path, const QByteArray& body) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
}

// A real database file of the program, made by the schema code.
void make_database(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    database::use_database_file(QString());
}

class StartupTest : public ::testing::Test {
protected:
    void TearDown() override {
        QDir::setCurrent(old_cwd);
        database::reset_database_file();
    }
    QTemporaryDir dir;
    QString old_cwd = QDir::currentPath();
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

struct Broken {
    const char* name;
    std::function<void(const QString&)> make;
    const char* says;
};

}  // namespace

TEST_F(StartupTest, EachBrokenFileIsToldInAMessageBoxAndLeftAsItWas) {
    const std::vector<Broken> cases = {
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, "is a folder, not a file"},
        {"not a database", [](const QString& p) { write_bytes(p, "Dear customer,\nthis is a letter.\n"); },
         "is not an Orva System database file"},
        {"damaged",
         [](const QString& p) {
             make_database(p);
             QByteArray body = bytes_of(p);
             for (int i = 100; i < body.size(); ++i) body[i] = char(0xA5);  // the header survives, the pages do not
             write_bytes(p, body);
         },
         "is damaged"},
        {"read-only",
         [](const QString& p) {
             make_database(p);
             QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         },
         "is read-only: nothing can be saved"},
        {"another program's", [](const QString& p) {
             {
                 QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                 db.setDatabaseName(p);
                 ASSERT_TRUE(db.open());
                 QSqlQuery(db).exec(QStringLiteral("CREATE TABLE song (id INTEGER PRIMARY KEY, title TEXT)"));
                 db.close();
             }
             QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
         },
         "belongs to another program"},
    };
    int n = 0;
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("case%1.ov").arg(++n));
        c.make(file);
        const QByteArray before = bytes_of(file);
        database::use_database_file(file);
        dialogs::Recorder rec;
        EXPECT_FALSE(open_database_at_start());
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Critical);
        EXPECT_TRUE(rec.shown[0].text.contains(file)) << rec.shown[0].text.toStdString();
        EXPECT_TRUE(rec.shown[0].text.contains(QLatin1String(c.says))) << rec.shown[0].text.toStdString();
        EXPECT_FALSE(rec.shown[0].text.contains("CREATE")) << rec.shown[0].text.toStdString();
        EXPECT_EQ(bytes_of(file), before);
    }
}

// A file held by another program's write lock past the busy time-out (five seconds).
TEST_F(StartupTest, AFileLockedByAnotherProgramIsToldAndLeftAsItWas) {
    const QString file = path("shop.ov");
    make_database(file);
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(file);
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    const QByteArray before = bytes_of(file);
    database::use_database_file(file);
    {
        dialogs::Recorder rec;
        EXPECT_FALSE(open_database_at_start());
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_TRUE(rec.shown[0].text.contains("is in use by another program")) << rec.shown[0].text.toStdString();
        EXPECT_TRUE(rec.shown[0].text.contains(file));
    }
    QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    EXPECT_EQ(bytes_of(file), before);
}

// The chosen location cannot be used: the run uses the default file and says in a window which file
// was not used, why, and which file is used instead; the location read back is the file in use, and
// the chosen file is not touched.
TEST_F(StartupTest, AChosenFileThatCannotBeUsedFallsBackToTheDefaultAndSaysWhy) {
    ASSERT_TRUE(QDir::setCurrent(dir.path()));  // outside a package the default file lies in the working folder
    struct Case {
        const char* name;
        QString chosen;
        std::function<void(const QString&)> make;
        const char* why;
    } cases[] = {
        {"missing folder", path("gone/chosen.ov"), [](const QString&) {}, "does not exist"},
        {"a folder in its place", path("folder.ov"), [](const QString& p) { QDir().mkpath(p); }, "it is a folder, not a file"},
        {"damaged file", path("chosen.ov"), [](const QString& p) { write_bytes(p, "not a database at all"); },
         "is damaged or is not an Orva System database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(c.chosen);
        const QByteArray before = bytes_of(c.chosen);
        database::set_custom_db_path(c.chosen);
        database::reset_database_file();
        dialogs::Recorder rec;
        EXPECT_TRUE(open_database_at_start());
        ASSERT_EQ(rec.shown.size(), 1u);
        const QString text = rec.shown[0].text;
        EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Warning);
        EXPECT_TRUE(text.startsWith(QStringLiteral("The chosen database file %1 was not used because ").arg(c.chosen)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.why))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("This run uses the default file %1 instead.").arg(path("database.ov"))))
            << text.toStdString();
        EXPECT_EQ(database::DB_FILE(), "database.ov");
        EXPECT_EQ(database::get_db_path(), "database.ov");
        EXPECT_TRUE(QFile::exists(path("database.ov")));
        EXPECT_EQ(bytes_of(c.chosen), before);
    }
}

TEST_F(StartupTest, AGoodFileOpensWithoutAWord) {
    const QString file = path("shop.ov");
    database::use_database_file(file);
    dialogs::Recorder rec;
    EXPECT_TRUE(open_database_at_start());
    EXPECT_TRUE(rec.shown.empty());
}
