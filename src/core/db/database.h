// The database file: where it lives, the per-thread connections, sessions (scoped transactions),
// the generic record reads and writes driven by the column tables, and schema creation and upgrade.
#pragma once
#include "core/db/models.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_stmt;

namespace orva::database {

// A failed statement. what() and reason() hold the driver's text alone, so that no console line
// or message ever carries a statement; sql() keeps the statement for a debugger or a test.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& reason, const std::string& sql = {})
        : std::runtime_error(reason), reason_(reason), sql_(sql) {}
    const std::string& reason() const { return reason_; }
    const std::string& sql() const { return sql_; }

private:
    std::string reason_;
    std::string sql_;
};

// ---- location

// True for an installed program; false when it runs from its build tree (a CMakeCache.txt
// in the executable's folder or the one above marks a build tree).
bool is_packaged();
// Tests decide the packaged case themselves; nullopt restores the detection.
void set_packaged_override(std::optional<bool> packaged);
// Tests put the starter file beside a stand-in for the executable's folder; nullopt restores the real one.
void set_executable_dir_override(std::optional<QString> folder);
QString get_config_path();
std::optional<QString> get_custom_db_path();
void set_custom_db_path(const QString& path);
// The file in use: the chosen location, or the default one when this run fell back from the chosen
// file (see resolve_db_file()).
QString get_db_path();
// The path the run starts on: the chosen location, or the default location when a chosen file cannot
// be opened (a removed drive, a damaged file), which is said on the console; the location file is kept.
QString resolve_db_file();
// The chosen file this run set aside for the default location; empty when it did not fall back.
QString set_aside_db_file();
// Why it was set aside, as a clause ("it cannot be read and written"); empty when it was not.
QString set_aside_reason();
// The database path in force for this run, fixed at first use.
QString DB_FILE();
// Points every later connection of every thread at another file (tests, benchmarks, restore checks).
void use_database_file(const QString& path);
// Forgets the file in force, so that the next use resolves the location again (start-up tests).
void reset_database_file();
// Moves on whenever the file in force is switched or replaced (a restore): what was read from the
// file before is stale.
int file_generation();

// Runs `replace` while no transaction is open on any thread and none may begin, with every
// connection released: this thread's is closed now, the others' are reopened on their next use.
// Throws DbError, running nothing, while a transaction is open (a worker writing, say).
void with_connections_closed(const std::function<void()>& replace);

// ---- sessions

// One unit of work on the calling thread's own connection. Nothing is written unless commit() is
// called; leaving the scope uncommitted rolls back. Sessions opened while another is open on the
// same thread nest as savepoints of the outer transaction.
// A session takes the file's write lock when it begins (waiting up to the busy time-out for another
// writer, of this program or another), so that a read followed by a write never fails half-way for a
// lock taken meanwhile. A session that only reads may say so and share the file with a writer.
class Session {
public:
    enum class Access { Write, Read };
    explicit Session(Access access = Access::Write);
    ~Session();
    Session(Session&& other) noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Session& operator=(Session&&) = delete;

    // Runs one statement with bound values; throws DbError on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs one statement prepared once for the connection: the same SQL run again (in a loop, in
    // savepoints, in later sessions) is not parsed again. The query is valid only until the
    // next run of the same SQL and never past the session; read it at once, and never run the same
    // SQL while reading it.
    QSqlQuery& run_cached(const QString& sql, const QVariantList& params = {});
    // An INSERT, UPDATE or DELETE prepared once for the connection and run straight through SQLite;
    // gives the rows it changed. last_insert_id() gives the new row's id.
    int write_cached(const QString& sql, const QVariantList& values);
    qint64 last_insert_id() const;
    void commit();
    void rollback();
    QSqlDatabase connection() const;

private:
    void begin(Access access);
    void leave_queue();
    bool active_ = false;
    bool queued_ = false;  // holds a place in this process's queue of writers
    int depth_ = 0;
};

Session get_session();

// A number that moves on with every change to the masters a document form picks from (products,
// their further units, units, customers, suppliers), whoever makes it: saves, imports, downloads;
// -1 for a file without the counter.
qint64 masters_version(Session& s);

// The SQLite handle under a connection of this program; nullptr for a connection of another driver.
::sqlite3* sqlite_handle(const QSqlDatabase& db);

// The values of one row handed to a for_each_row() callback; valid only during the callback.
class RowView {
public:
    RowView(int count, ::sqlite3_value** values) : count_(count), values_(values) {}
    int size() const { return count_; }
    bool is_null(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The value's UTF-8 bytes, without a copy; empty for null.
    std::string_view utf8(int column) const;

private:
    int count_;
    ::sqlite3_value** values_;
};

// Runs "SELECT <columns> <rest>" in the session and hands each row's values to `row`, in the order the
// statement reads the rows. The rows go to the callback from inside the statement, through a function
// every connection registers, so a pass over a million lines costs little more than the pass itself
// (no result row, no per-value QVariant). `rest` may filter and join but not group or sort.
void for_each_row(Session& s, const QString& columns, const QString& rest, const QVariantList& params,
                  const std::function<void(const RowView&)>& row);

// ---- generic record access

template <class R>
R record_from(const QSqlQuery& q, int offset = 0) {
    R rec;
    const auto& fields = R::table().fields;
    for (size_t i = 0; i < fields.size(); ++i) fields[i].set(rec, q.value(offset + int(i)));
    return rec;
}

// Rows of R matching `where` (SQL written in the core, values bound), in `order_by` order.
template <class R>
std::vector<R> select(Session& s, const QString& where = {}, const QVariantList& params = {},
                      const QString& order_by = QStringLiteral("id")) {
    const auto& t = R::table();
    QString sql = QStringLiteral("SELECT %1 FROM \"%2\"").arg(t.column_list(), t.name);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!order_by.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order_by;
    QSqlQuery& q = s.run_cached(sql, params);
    std::vector<R> out;
    while (q.next()) out.push_back(record_from<R>(q));
    q.finish();
    return out;
}

template <class R>
std::optional<R> first(Session& s, const QString& where = {}, const QVariantList& params = {},
                       const QString& order_by = QStringLiteral("id")) {
    const auto& t = R::table();
    QString sql = QStringLiteral("SELECT %1 FROM \"%2\"").arg(t.column_list(), t.name);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!order_by.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order_by;
    sql += QStringLiteral(" LIMIT 1");
    QSqlQuery& q = s.run_cached(sql, params);
    std::optional<R> rec;
    if (q.next()) rec = record_from<R>(q);
    q.finish();
    return rec;
}

template <class R>
std::optional<R> get(Session& s, qint64 id) {
    return first<R>(s, QStringLiteral("id = ?"), {id}, {});
}

// A record of the given company only; a record of another company reads as not found.
template <class R>
std::optional<R> get_in_company(Session& s, qint64 id, qint64 company_id) {
    return first<R>(s, QStringLiteral("id = ? AND company_id = ?"), {id, company_id}, {});
}

template <class R>
qint64 count(Session& s, const QString& where = {}, const QVariantList& params = {}) {
    QString sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(R::table().name);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return s.scalar(sql, params).toLongLong();
}

// Inserts the record and stores the assigned id in it.
template <class R>
qint64 insert(Session& s, R& rec) {
    const auto& t = R::table();
    QStringList cols, marks;
    QVariantList values;
    for (const auto& f : t.fields) {
        if (f.column.primary_key && !rec.id) continue;
        cols << f.column.name;
        marks << QStringLiteral("?");
        values << f.get(rec);
    }
    s.write_cached(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(t.name, cols.join(", "), marks.join(", ")),
                   values);
    rec.id = s.last_insert_id();
    return *rec.id;
}

// One statement prepared once on the session's connection and run many times, for the lookups of a
// long run (an import) that would otherwise parse the same SQL for every record. It stays valid within
// the outer session and the savepoints nested in it.
class Statement {
public:
    Statement(Session& s, const QString& sql);
    Statement(const QSqlDatabase& connection, const QString& sql);
    // Runs with the values bound; the query is positioned before its first row.
    QSqlQuery& run(const QVariantList& params);
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QVariantList& params);

private:
    QSqlQuery query_;
    QString sql_;
};

// A statement prepared once on the session's connection and run straight through SQLite to its end
// (an INSERT, UPDATE or DELETE, or a row reader), values bound as the driver stores them (integers,
// reals, texts, nulls), for the many rows of one save or import.
class PreparedWrite {
public:
    PreparedWrite(Session& s, const QString& sql);
    PreparedWrite(const QSqlDatabase& connection, const QString& sql);
    ~PreparedWrite();
    PreparedWrite(const PreparedWrite&) = delete;
    PreparedWrite& operator=(const PreparedWrite&) = delete;
    // Binds the values from the first placeholder on and runs the statement; throws DbError.
    void run(const QVariantList& values);
    // The id of the row the last INSERT added, and the rows the last run changed.
    qint64 last_id() const;
    int changes() const;
    // True while run() steps it (a row reader's callback may run statements itself).
    bool running() const { return running_; }

private:
    ::sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    bool running_ = false;
};

// Many records of one type through one prepared statement (imports, generated files): the same
// columns as insert(), without preparing the statement again for every record.
template <class R>
class BulkInsert {
public:
    explicit BulkInsert(Session& s) : insert_(s, sql()) {}
    qint64 add(R& rec) {
        values_.clear();
        for (const auto& f : R::table().fields)
            if (!f.column.primary_key) values_ << f.get(rec);
        insert_.run(values_);
        rec.id = insert_.last_id();
        return *rec.id;
    }

private:
    static QString sql() {
        const auto& t = R::table();
        QStringList cols, marks;
        for (const auto& f : t.fields) {
            if (f.column.primary_key) continue;
            cols << f.column.name;
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(t.name, cols.join(", "), marks.join(", "));
    }
    PreparedWrite insert_;
    QVariantList values_;
};

template <class R>
void update(Session& s, const R& rec) {
    const auto& t = R::table();
    if (!rec.id) throw DbError("update of a record without id in " + t.name.toStdString());
    QStringList sets;
    QVariantList values;
    for (const auto& f : t.fields) {
        if (f.column.primary_key) continue;
        sets << f.column.name + QStringLiteral(" = ?");
        values << f.get(rec);
    }
    values << qlonglong(*rec.id);
    s.write_cached(QStringLiteral("UPDATE \"%1\" SET %2 WHERE id = ?").arg(t.name, sets.join(", ")), values);
}

// Inserts a record without id, updates one with id.
template <class R>
void save(Session& s, R& rec) {
    if (rec.id) update(s, rec);
    else insert(s, rec);
}

void delete_cascading(Session& s, const db::TableSchema& table, const QString& where, const QVariantList& params);

template <class R>
void remove(Session& s, qint64 id) {
    delete_cascading(s, R::table().schema(), QStringLiteral("id = ?"), {id});
}

template <class R>
void remove_where(Session& s, const QString& where, const QVariantList& params) {
    delete_cascading(s, R::table().schema(), where, params);
}

// ---- schema

struct UpgradeColumn {
    const char* table;
    const char* column;
    const char* type;
    const char* default_sql;
};
// The in-place upgrade statements, in the order they run.
const std::vector<UpgradeColumn>& upgrade_columns();

// CREATE TABLE text of one table as this program creates it. Record ids are AUTOINCREMENT, so an id
// is never given again after a delete.
QString create_table_sql(const db::TableSchema& table);

// The mark of this program's files ("ORVA"), and the schema generation written with it.
inline constexpr qint64 APPLICATION_ID = 0x4F525641;
inline constexpr qint64 SCHEMA_VERSION = 1;

// Why the database file cannot be used; the text is a short sentence for the user naming the file.
class FileRefused : public DbError {
public:
    explicit FileRefused(const QString& text) : DbError(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
    // True for a file that can be read but not written.
    bool read_only = false;

private:
    QString text_;
};

// Creates `path` as a new empty file that only its owner may read and write, whatever the umask; false
// when it exists already or cannot be made. Every file that will hold a copy of the database (it holds
// the password hashes) starts so, before anything is written into it.
bool create_owner_only_file(const QString& path);
// Makes an existing file readable and writable by its owner alone.
bool restrict_to_owner(const QString& path);

// Creates the tables of a new file and upgrades an older one in place, then marks it. Throws
// FileRefused, before anything is written, for a file that is a folder, not a database, damaged,
// read-only, held by another program past the busy time-out, or another application's file.
void create_db_and_tables();

// Escapes a typed search text for use in "LIKE ? ESCAPE '\'": wraps it in % and escapes %, _ and \.
QString like_contains(const QString& text);
// True for a text holding a NUL character. SQLite's LIKE reads a pattern only up to its first NUL,
// so such a search would match everything; searches holding one find nothing and names holding one
// are refused.
bool holds_nul(const QString& text);

// A search that ignores case beyond ASCII: "(instr(orva_fold(a), ?) > 0 OR ...)" over `columns` (SQL
// named by the core), with the folded text once per column appended to `params`. Empty text: "1".
QString folded_contains(const QStringList& columns, const QString& text, QVariantList& params);

}  // namespace orva::database

namespace orva {
using database::get_session;
using database::Session;
}  // namespace orva
