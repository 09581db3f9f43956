#include "core/db/database.h"
#include "core/db/reading_thread.h"
#include "core/db/file_log.h"

#include "core/db/doc_kinds.h"
#include "core/common/numbering.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orva::database {
namespace {

std::mutex g_path_mutex;
QString g_db_file;
bool g_db_file_fixed = false;
std::atomic<int> g_generation{0};
std::atomic<quint64> g_conn_counter{0};

// Open transactions on every thread, and whether the file is being replaced (no new one may begin).
std::mutex g_gate_mutex;
int g_open_transactions = 0;
bool g_replacing = false;

// The calling thread's own connection. Closed and removed when the thread ends.
struct SqlHash {
    size_t operator()(const QString& sql) const noexcept { return qHash(sql); }
};

// Set once the program is letting the SQL driver go; closes_running counts the threads closing their
// connection at that moment, which the exit waits for.
std::atomic<bool> g_sql_unloaded{false};
std::atomic<int> g_closes_running{0};

// From here on a thread that ends leaves its connection to the exit; returns once the threads already
// closing theirs are done, so no close runs while the SQL module is torn down.
void stop_thread_closes() {
    g_sql_unloaded = true;
    while (g_closes_running.load() > 0) std::this_thread::yield();
}

struct ThreadConnection {
    QString name;
    int generation = -1;
    int depth = 0;  // open sessions on this connection
    // Statements prepared by Session::run_cached() within the outermost session now open; they go
    // when it ends, so none outlives its transaction or the connection.
    // Statements of run_cached(), kept for the connection's life. No query handed out outlives its
    // session, so between sessions the set may be emptied when it grows large.
    std::unordered_map<QString, std::unique_ptr<Statement>, SqlHash> statements;
    void end_of_session() {
        constexpr size_t KEPT = 256;
        if (statements.size() > KEPT) statements.clear();
    }
    // Statements prepared straight in SQLite (writes, and the row readers of for_each_row()). They
    // hold no Qt object and no lock between runs, so they stay for the connection's life.
    std::unordered_map<QString, std::unique_ptr<PreparedWrite>, SqlHash> writes;
    int writes_running = 0;

    void close() {
        statements.clear();
        writes.clear();
        if (name.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(name);
        name.clear();
    }
    // A thread that ends while the program exits must not reach into the SQL module, whose connection
    // registry may already be destroyed: what it holds is left to the process's end.
    ~ThreadConnection() {
        ++g_closes_running;
        if (g_sql_unloaded.load()) {
            for (auto& kept : statements) (void)kept.second.release();
            for (auto& kept : writes) (void)kept.second.release();
        } else {
            close();
        }
        --g_closes_running;
    }
};
thread_local ThreadConnection t_conn;

// The receiver of the rows of the for_each_row() running on this thread.
thread_local const std::function<void(const RowView&)>* t_row_sink = nullptr;

void each_step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!t_row_sink) return;
    try {
        (*t_row_sink)(RowView(argc, argv));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}
void each_final(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

// orva_fold(text): the text case-folded by Qt, beyond ASCII too (SQLite's lower() and LIKE fold ASCII only).
void fold_text(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

void register_functions(QSqlDatabase& db) {
    sqlite3* raw = sqlite_handle(db);
    if (!raw) return;
    sqlite3_create_function_v2(raw, "orva_each", -1, SQLITE_UTF8, nullptr, nullptr, each_step, each_final, nullptr);
    sqlite3_create_function_v2(raw, "orva_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fold_text, nullptr,
                               nullptr, nullptr);
}

// A new database file is created readable and writable by its owner only: it holds password hashes.
// SQLite gives its journal the same mode.
void create_owner_only(const QString& path) {
    if (path.isEmpty() || path == QLatin1String(":memory:") || QFileInfo::exists(path)) return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) f.close();
}

QSqlDatabase thread_connection() {
    const int gen = g_generation.load();
    if (t_conn.name.isEmpty() || t_conn.generation != gen) {
        t_conn.close();
        t_conn.name = QStringLiteral("orva_%1").arg(g_conn_counter.fetch_add(1));
        t_conn.generation = gen;
        t_conn.depth = 0;
        create_owner_only(DB_FILE());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), t_conn.name);
        db.setDatabaseName(DB_FILE());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) throw DbError("cannot open database " + DB_FILE().toStdString() + ": " +
                                      db.lastError().text().toStdString());
        register_functions(db);
        // Each commit folds its pages into the file at once (without waiting for readers), so that
        // the file alone is whole between saves even while it keeps a write-ahead log.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 1"));
        // The application's thread lets its statements go while the SQL driver is still loaded:
        // its connection outlives the application object, which unloads the driver.
        static bool post_routine = false;  // touched on the application's thread only
        if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() == app->thread() && !post_routine) {
            post_routine = true;
            qAddPostRoutine([] {
                post_routine = false;
                t_conn.close();
                stop_thread_closes();
            });
        }
    }
    return QSqlDatabase::database(t_conn.name, false);
}

std::optional<bool> g_packaged_override;
std::optional<QString> g_executable_dir_override;

QString executable_dir() {
    if (g_executable_dir_override) return *g_executable_dir_override;
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    if (exe.exists()) return QFileInfo(exe.canonicalFilePath()).absolutePath();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString per_user_folder() {
    const QByteArray local = qgetenv("LOCALAPPDATA");
    const QString base = local.isEmpty() ? QDir::homePath() : QString::fromLocal8Bit(local);
    const QString folder = QDir(base).filePath(QStringLiteral("OrvaSystem"));
    QDir().mkpath(folder);
    return folder;
}

QString default_db_path() {
    if (!is_packaged()) return QStringLiteral("database.ov");
    const QString target = QDir(per_user_folder()).filePath(QStringLiteral("database.ov"));
    if (!QFileInfo::exists(target)) {
        const QString starter = QDir(executable_dir()).filePath(QStringLiteral("database.ov"));
        if (QFileInfo::exists(starter)) {
            // Copy under a temporary name and rename, so an interrupted copy is never taken for the file.
            const QString temp = target + QStringLiteral(".part");
            QFile::remove(temp);
            if (QFile::copy(starter, temp)) {
                QFile copied(temp);
                const QFileInfo src(starter);
                if (copied.open(QIODevice::ReadWrite)) {
                    copied.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
                    copied.close();
                }
                QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                if (!QFile::rename(temp, target)) QFile::remove(temp);
            } else {
                QFile::remove(temp);
            }
        }
    }
    return QString(target).replace('\\', '/');
}

// Why a chosen path cannot be used, or empty text when its folder exists and the file can be read and
// written (or created).
QString cannot_open_reason(const QString& path) {
    const QFileInfo info(path);
    const QFileInfo dir(info.absolutePath());
    if (!dir.exists() || !dir.isDir())
        return QStringLiteral("its folder %1 does not exist (a removed drive, perhaps)").arg(info.absolutePath());
    if (info.exists()) {
        if (!info.isFile()) return QStringLiteral("it is a folder, not a file");
        if (!info.isReadable() || !info.isWritable()) return QStringLiteral("it cannot be read and written");
        return {};
    }
    if (!dir.isWritable()) return QStringLiteral("it does not exist and its folder cannot be written");
    return {};
}

// The chosen location as the location file names it, or the default.
QString configured_db_path() {
    if (auto custom = get_custom_db_path()) return QString(*custom).replace('\\', '/');
    return default_db_path();
}

QString g_set_aside;         // guarded by g_path_mutex
QString g_set_aside_reason;  // guarded by g_path_mutex

}  // namespace

bool looks_damaged(const QString& path);

namespace {
QString chosen_file_reason(const QString& path) {
    if (!get_custom_db_path()) return {};
    QString reason = cannot_open_reason(path);
    if (reason.isEmpty() && looks_damaged(path))
        reason = QStringLiteral("it is damaged or is not an Orva System database file");
    return reason;
}
}  // namespace

QString resolve_db_file() {
    const QString path = configured_db_path();
    const QString reason = chosen_file_reason(path);
    if (!reason.isEmpty()) {
        const QString fallback = default_db_path();
        std::fprintf(stdout, "Database file %s cannot be opened (%s); using the default location %s\n",
                     qPrintable(path), qPrintable(reason), qPrintable(fallback));
        std::fflush(stdout);
        return fallback;
    }
    return path;
}

QString set_aside_db_file() {
    DB_FILE();
    std::lock_guard lock(g_path_mutex);
    return g_set_aside;
}

QString set_aside_reason() {
    DB_FILE();
    std::lock_guard lock(g_path_mutex);
    return g_set_aside_reason;
}

void set_packaged_override(std::optional<bool> packaged) { g_packaged_override = packaged; }

void set_executable_dir_override(std::optional<QString> folder) { g_executable_dir_override = std::move(folder); }

bool is_packaged() {
    if (g_packaged_override) return *g_packaged_override;
    const QDir dir(executable_dir());
    if (dir.exists(QStringLiteral("CMakeCache.txt"))) return false;
    QDir up = dir;
    if (up.cdUp() && up.exists(QStringLiteral("CMakeCache.txt"))) return false;
    return true;
}

QString get_config_path() {
    if (!is_packaged()) return QStringLiteral("db_config.json");
    return QDir(per_user_folder()).filePath(QStringLiteral("db_config.json"));
}

std::optional<QString> get_custom_db_path() {
    QFile f(get_config_path());
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue v = doc.object().value(QStringLiteral("db_path"));
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

void set_custom_db_path(const QString& path) {
    QSaveFile f(get_config_path());
    QJsonObject obj{{QStringLiteral("db_path"), path}};
    QByteArray body = QJsonDocument(obj).toJson(QJsonDocument::Indented);
    // Qt indents by four spaces, as the location file is written.
    if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size() || !f.commit()) {
        std::fprintf(stdout, "Failed to write db config: %s\n", qPrintable(f.errorString()));
        std::fflush(stdout);
    }
}

QString get_db_path() {
    const QString configured = configured_db_path();
    std::lock_guard lock(g_path_mutex);
    // After a fall-back the chosen file is not the one in use.
    if (g_db_file_fixed && !g_set_aside.isEmpty() && g_set_aside == configured) return g_db_file;
    return configured;
}

QString DB_FILE() {
    std::lock_guard lock(g_path_mutex);
    if (!g_db_file_fixed) {
        const QString configured = configured_db_path();
        g_set_aside_reason = chosen_file_reason(configured);
        g_db_file = g_set_aside_reason.isEmpty() ? configured : resolve_db_file();
        g_set_aside = g_db_file != configured ? configured : QString();
        if (g_set_aside.isEmpty()) g_set_aside_reason.clear();
        g_db_file_fixed = true;
    }
    return g_db_file;
}

namespace {
// The thread lets go of the file it leaves at once (when no session of its own is open), so that a
// file left by every connection holds all its changes, its write-ahead log folded in.
void let_go_of_file() {
    if (t_conn.depth == 0) t_conn.close();
}
}  // namespace

void reset_database_file() {
    let_go_of_file();
    {
        std::lock_guard lock(g_path_mutex);
        g_db_file.clear();
        g_set_aside.clear();
        g_set_aside_reason.clear();
        g_db_file_fixed = false;
    }
    g_generation.fetch_add(1);
}

int file_generation() { return g_generation.load(); }

void use_database_file(const QString& path) {
    let_go_of_file();
    {
        std::lock_guard lock(g_path_mutex);
        g_db_file = path;
        g_set_aside.clear();
        g_set_aside_reason.clear();
        g_db_file_fixed = true;
    }
    g_generation.fetch_add(1);
}

// The file is folded whole before `replace` runs: a copy or a swap of the file then carries every
// committed change, and a refusal to fold (another program reading) runs nothing.
void with_connections_closed(const std::function<void()>& replace) {
    {
        std::lock_guard lock(g_gate_mutex);
        if (g_open_transactions > 0 || g_replacing) throw DbError("the database is in use");
        g_replacing = true;
    }
    struct Reopen {
        ~Reopen() {
            g_generation.fetch_add(1);
            std::lock_guard lock(g_gate_mutex);
            g_replacing = false;
        }
    } reopen;
    t_conn.close();
    g_generation.fetch_add(1);
    // What is replaced or copied as a file must hold every committed change itself.
    if (!fold_write_ahead_log(DB_FILE())) throw DbError("the database is in use by another program");
    replace();
}

bool fold_write_ahead_log(const QString& path) {
    if (path.isEmpty() || path == QLatin1String(":memory:") || !QFileInfo::exists(path + QStringLiteral("-wal")))
        return true;
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    int rc = SQLITE_CANTOPEN;
    if (opened) {
        sqlite3_busy_timeout(db, 5000);
        // TRUNCATE waits for readers and writers, copies every committed page into the file and
        // empties the log, or says it could not.
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK)
            std::fprintf(stderr, "Folding the write-ahead log of %s failed: %s\n", qPrintable(path), sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

void remove_side_files(const QString& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// ---- sessions

namespace {

// Writers of this process take their turns in the order they asked. SQLite's own wait polls, so a
// thread saving in a loop would take the lock again and again before a waiting thread's next look
// and starve it past the busy time-out. A place not reached within the busy time-out is left, and
// SQLite's own wait decides.
class WriterQueue {
public:
    void enter() {
        std::unique_lock lock(mutex_);
        const quint64 ticket = next_++;
        turn_.wait_for(lock, std::chrono::milliseconds(5000), [&] { return served_ >= ticket; });
    }
    void leave() {
        {
            std::lock_guard lock(mutex_);
            ++served_;
        }
        turn_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    quint64 next_ = 0;
    quint64 served_ = 0;
};
WriterQueue g_writers;

// How many ReadingThread marks the calling thread holds.
thread_local int t_reading_marks = 0;

}  // namespace

ReadingThread::ReadingThread() { ++t_reading_marks; }
ReadingThread::~ReadingThread() { --t_reading_marks; }

Session::Session(Access access) {
    if (access == Access::Write && t_reading_marks > 0)
        throw std::logic_error("a write session was asked for on a thread that only reads; reads on a worker use read sessions");
    begin(access);
}

// Runs a nested session's SAVEPOINT, RELEASE or ROLLBACK TO through the statements the outer session
// keeps prepared, as a long import opens one savepoint per record. False with *error set on failure.
bool run_savepoint_statement(const QString& sql, QString* error) {
    try {
        auto it = t_conn.statements.find(sql);
        if (it == t_conn.statements.end())
            it = t_conn.statements.emplace(sql, std::make_unique<Statement>(thread_connection(), sql)).first;
        it->second->run({}).finish();
        return true;
    } catch (const DbError& e) {
        if (error) *error = QString::fromStdString(e.reason());
        return false;
    }
}

Session::Session(Session&& other) noexcept
    : active_(other.active_), queued_(other.queued_), depth_(other.depth_) {
    other.active_ = false;
    other.queued_ = false;
}

void Session::leave_queue() {
    if (!queued_) return;
    queued_ = false;
    g_writers.leave();
}

Session::~Session() {
    if (!active_) return;
    try {
        rollback();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Rollback failed: %s\n", e.what());
    }
}

void Session::begin(Access access) {
    const bool outer = t_conn.depth == 0;
    if (outer) {
        std::lock_guard lock(g_gate_mutex);
        if (g_replacing) throw DbError("the database file is being replaced");
        ++g_open_transactions;
    }
    QSqlDatabase db;
    try {
        db = thread_connection();
    } catch (...) {
        if (outer) {
            std::lock_guard lock(g_gate_mutex);
            --g_open_transactions;
        }
        throw;
    }
    depth_ = t_conn.depth;
    if (depth_ == 0 && !outer) {
        std::lock_guard lock(g_gate_mutex);
        ++g_open_transactions;
    }
    if (depth_ == 0 && access == Access::Write) {
        g_writers.enter();
        queued_ = true;
    }
    // The write lock is taken at the start, within the busy time-out: a deferred transaction that
    // reads and then writes while another connection writes fails at once, without waiting.
    QString why;
    bool begun = false;
    if (depth_ > 0) {
        begun = run_savepoint_statement(QStringLiteral("SAVEPOINT sp%1").arg(depth_), &why);
    } else {
        QSqlQuery q(db);
        begun = q.exec(access == Access::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        if (!begun) why = q.lastError().text();
    }
    if (!begun) {
        leave_queue();
        if (depth_ == 0) {
            std::lock_guard lock(g_gate_mutex);
            --g_open_transactions;
        }
        throw DbError("cannot begin a transaction: " + why.toStdString());
    }
    ++t_conn.depth;
    active_ = true;
}

QSqlDatabase Session::connection() const { return thread_connection(); }

QSqlQuery Session::exec(const QString& sql, const QVariantList& params) {
    QSqlQuery q(thread_connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text().toStdString(), sql.toStdString());
    for (const QVariant& v : params) q.addBindValue(v);
    if (!q.exec()) throw DbError(q.lastError().text().toStdString(), sql.toStdString());
    return q;
}

QSqlQuery& Session::run_cached(const QString& sql, const QVariantList& params) {
    if (!active_) throw DbError("statement on a closed session", sql.toStdString());
    auto it = t_conn.statements.find(sql);
    if (it == t_conn.statements.end()) it = t_conn.statements.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    return it->second->run(params);
}

Statement::Statement(Session& s, const QString& sql) : Statement(s.connection(), sql) {}

Statement::Statement(const QSqlDatabase& connection, const QString& sql) : query_(connection), sql_(sql) {
    query_.setForwardOnly(true);
    if (!query_.prepare(sql)) throw DbError(query_.lastError().text().toStdString(), sql.toStdString());
}

QSqlQuery& Statement::run(const QVariantList& params) {
    query_.finish();
    for (int i = 0; i < params.size(); ++i) query_.bindValue(i, params[i]);
    if (!query_.exec()) throw DbError(query_.lastError().text().toStdString(), sql_.toStdString());
    return query_;
}

QVariant Statement::scalar(const QVariantList& params) {
    QSqlQuery& q = run(params);
    QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

namespace {

sqlite3* raw_handle(const QSqlDatabase& db) {
    sqlite3* raw = sqlite_handle(db);
    if (!raw) throw DbError("the connection is not SQLite");
    return raw;
}

}  // namespace

PreparedWrite::PreparedWrite(Session& s, const QString& sql) : PreparedWrite(s.connection(), sql) {}

PreparedWrite::PreparedWrite(const QSqlDatabase& connection, const QString& sql) : sql_(sql) {
    sqlite3* db = raw_handle(connection);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(why, sql.toStdString());
    }
}

PreparedWrite::~PreparedWrite() { sqlite3_finalize(stmt_); }

qint64 PreparedWrite::last_id() const { return sqlite3_last_insert_rowid(sqlite3_db_handle(stmt_)); }

int PreparedWrite::changes() const { return sqlite3_changes(sqlite3_db_handle(stmt_)); }

void PreparedWrite::run(const QVariantList& values) {
    struct Mark {
        bool& flag;
        explicit Mark(bool& f) : flag(f) { flag = true; }
        ~Mark() { flag = false; }
    } mark(running_);
    sqlite3_reset(stmt_);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: rc = sqlite3_bind_int64(stmt_, at, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(stmt_, at, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt_, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString t = v.toString();
                rc = sqlite3_bind_text16(stmt_, at, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) throw DbError(sqlite3_errmsg(sqlite3_db_handle(stmt_)), sql_.toStdString());
    }
    int rc = sqlite3_step(stmt_);
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt_);  // a row reader's one aggregate row
    if (rc != SQLITE_DONE) {
        const std::string why = sqlite3_errmsg(sqlite3_db_handle(stmt_));
        sqlite3_reset(stmt_);
        throw DbError(why, sql_.toStdString());
    }
    sqlite3_reset(stmt_);
}

namespace {

// Runs `sql` through the connection's kept statement, or through one of its own while the kept one is
// running (a row reader's callback running the same statement again); gives the rows it changed.
int run_kept(const QString& sql, const QVariantList& values) {
    constexpr size_t KEPT = 256;  // statements of many shapes (lists of ids) do not pile up
    auto it = t_conn.writes.find(sql);
    if (it == t_conn.writes.end()) {
        if (t_conn.writes.size() >= KEPT && t_conn.writes_running == 0) t_conn.writes.clear();
        it = t_conn.writes.emplace(sql, std::make_unique<PreparedWrite>(thread_connection(), sql)).first;
    }
    PreparedWrite* statement = it->second.get();
    std::unique_ptr<PreparedWrite> own;
    if (statement->running()) {
        own = std::make_unique<PreparedWrite>(thread_connection(), sql);
        statement = own.get();
    }
    struct Running {
        Running() { ++t_conn.writes_running; }
        ~Running() { --t_conn.writes_running; }
    } running;
    statement->run(values);
    return statement->changes();
}

}  // namespace

int Session::write_cached(const QString& sql, const QVariantList& values) {
    if (!active_) throw DbError("statement on a closed session", sql.toStdString());
    return run_kept(sql, values);
}

qint64 Session::last_insert_id() const { return sqlite3_last_insert_rowid(raw_handle(thread_connection())); }

QVariant Session::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery& q = run_cached(sql, params);
    QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

void Session::commit() {
    if (!active_) throw DbError("commit of a closed session");
    if (depth_ == 0) {
        t_conn.end_of_session();
        QSqlQuery q(thread_connection());
        if (!q.exec(QStringLiteral("COMMIT"))) throw DbError("commit failed: " + q.lastError().text().toStdString());
    } else {
        QString why;
        if (!run_savepoint_statement(QStringLiteral("RELEASE sp%1").arg(depth_), &why))
            throw DbError("commit failed: " + why.toStdString());
    }
    active_ = false;
    --t_conn.depth;
    if (depth_ == 0) {
        std::lock_guard lock(g_gate_mutex);
        --g_open_transactions;
    }
    leave_queue();
}

void Session::rollback() {
    if (!active_) return;
    if (depth_ == 0) t_conn.end_of_session();
    active_ = false;
    --t_conn.depth;
    if (depth_ == 0) {
        std::lock_guard lock(g_gate_mutex);
        --g_open_transactions;
    }
    if (depth_ == 0) {
        QSqlQuery q(thread_connection());
        const bool ok = q.exec(QStringLiteral("ROLLBACK"));
        leave_queue();
        if (!ok) throw DbError("rollback failed: " + q.lastError().text().toStdString());
    } else {
        run_savepoint_statement(QStringLiteral("ROLLBACK TO sp%1").arg(depth_), nullptr);
        run_savepoint_statement(QStringLiteral("RELEASE sp%1").arg(depth_), nullptr);
    }
}

Session get_session() { return Session(); }

sqlite3* sqlite_handle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool RowView::is_null(int column) const { return sqlite3_value_type(values_[column]) == SQLITE_NULL; }
qint64 RowView::integer(int column) const { return sqlite3_value_int64(values_[column]); }
double RowView::real(int column) const { return sqlite3_value_double(values_[column]); }
QString RowView::text(int column) const {
    if (is_null(column)) return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values_[column]));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(values_[column]));
}

std::string_view RowView::utf8(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values_[column]));
    if (!bytes) return {};
    return {bytes, size_t(sqlite3_value_bytes(values_[column]))};
}

void for_each_row(Session&, const QString& columns, const QString& rest, const QVariantList& params,
                  const std::function<void(const RowView&)>& row) {
    struct Sink {
        const std::function<void(const RowView&)>* previous;
        explicit Sink(const std::function<void(const RowView&)>* now) : previous(t_row_sink) { t_row_sink = now; }
        ~Sink() { t_row_sink = previous; }
    } sink(&row);
    run_kept(QStringLiteral("SELECT orva_each(%1) %2").arg(columns, rest), params);
}

void delete_cascading(Session& s, const db::TableSchema& table, const QString& where, const QVariantList& params) {
    for (const auto& [child, column] : table.cascades)
        s.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2 IN (SELECT id FROM \"%3\" WHERE %4)")
                   .arg(child, column, table.name, where),
               params);
    s.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(table.name, where), params);
}

// ---- schema

const std::vector<UpgradeColumn>& upgrade_columns() {
    static const std::vector<UpgradeColumn> cols = {
        {"invoicesettings", "show_gst_in_print", "BOOLEAN", "1"},
        {"invoicesettings", "tcs_enabled", "BOOLEAN", "0"},
        {"invoicesettings", "tcs_percentage", "REAL", "0.0"},
        {"invoicesettings", "einvoice_enabled", "BOOLEAN", "0"},
        {"invoicesettings", "eway_bill_enabled", "BOOLEAN", "0"},
        {"invoicesettings", "eway_bill_threshold", "REAL", "50000.0"},
        {"invoicesettings", "tcs_cn_dn_enabled", "BOOLEAN", "0"},
        {"invoice", "tcs_amount", "REAL", "0.0"},
        {"salesorder", "tcs_amount", "REAL", "0.0"},
        {"purchaseorder", "tcs_amount", "REAL", "0.0"},
        {"purchaseinvoice", "tcs_amount", "REAL", "0.0"},
        {"creditnote", "tcs_amount", "REAL", "0.0"},
        {"invoice", "created_at", "TIMESTAMP", "NULL"},
        {"salesorder", "created_at", "TIMESTAMP", "NULL"},
        {"purchaseorder", "created_at", "TIMESTAMP", "NULL"},
        {"purchaseinvoice", "created_at", "TIMESTAMP", "NULL"},
        {"payment", "created_at", "TIMESTAMP", "NULL"},
        {"creditnote", "created_at", "TIMESTAMP", "NULL"},
        {"fundtransfer", "created_at", "TIMESTAMP", "NULL"},
        {"expense", "created_at", "TIMESTAMP", "NULL"},
        {"invoice", "einvoice_irn", "TEXT", "NULL"},
        {"invoice", "einvoice_ack_no", "TEXT", "NULL"},
        {"invoice", "einvoice_ack_date", "TIMESTAMP", "NULL"},
        {"invoice", "eway_bill_no", "TEXT", "NULL"},
        {"invoice", "eway_bill_date", "TIMESTAMP", "NULL"},
        {"invoice", "eway_vehicle_no", "TEXT", "NULL"},
        {"invoicesettings", "warehouse_enabled", "BOOLEAN", "0"},
        {"invoicesettings", "enable_customer_last_sale_rate", "BOOLEAN", "0"},
        {"invoicesettings", "allow_negative_stock_billing", "BOOLEAN", "1"},
        {"invoicesettings", "show_stock_column", "BOOLEAN", "0"},
        {"product", "warehouse_id", "INTEGER", "NULL"},
        {"invoiceitem", "warehouse_id", "INTEGER", "NULL"},
        {"salesorderitem", "warehouse_id", "INTEGER", "NULL"},
        {"purchaseorderitem", "warehouse_id", "INTEGER", "NULL"},
        {"purchaseinvoiceitem", "warehouse_id", "INTEGER", "NULL"},
        {"creditnoteitem", "warehouse_id", "INTEGER", "NULL"},
        {"user", "role_id", "INTEGER", "NULL"},
        {"role", "can_download", "BOOLEAN", "0"},
        {"customer", "updated_at", "TIMESTAMP", "NULL"},
        {"product", "updated_at", "TIMESTAMP", "NULL"},
        {"product", "orva_uploaded", "BOOLEAN", "0"},
        {"role", "can_upload", "BOOLEAN", "0"},
        {"user", "is_salesman", "BOOLEAN", "0"},
        {"user", "firebase_uid", "TEXT", "NULL"},
        {"salesorder", "source", "TEXT", "'Manual'"},
        {"salesorder", "salesman_name", "TEXT", "NULL"},
        {"customer", "beat_id", "INTEGER", "NULL"},
        {"customer", "orva_uploaded", "BOOLEAN", "0"},
        {"invoicesettings", "beat_route_enabled", "BOOLEAN", "0"},
        {"user", "zone_id", "INTEGER", "NULL"},
        {"user", "area_id", "INTEGER", "NULL"},
        {"user", "beat_id", "INTEGER", "NULL"},
        {"user", "zone_ids", "TEXT", "NULL"},
        {"user", "area_ids", "TEXT", "NULL"},
        {"user", "beat_ids", "TEXT", "NULL"},
        {"scheme", "expiry_date", "TEXT", "NULL"},
        {"invoicesettings", "batch_system_enabled", "BOOLEAN", "1"},
        {"purchaseinvoiceitem", "batch_number", "TEXT", "NULL"},
        {"purchaseinvoiceitem", "mrp", "REAL", "0.0"},
        {"invoiceitem", "batch_number", "TEXT", "NULL"},
        {"invoiceitem", "mrp", "REAL", "0.0"},
        {"warehouse", "is_default", "BOOLEAN", "0"},
        {"invoice", "source", "TEXT", "'Manual'"},
        // The salesman app's document id of an order taken over from it, so it is taken only once.
        {"salesorder", "cloud_order_id", "TEXT", "NULL"},
        // The shared document a purchase invoice was imported from, so that it is imported only once.
        {"purchaseinvoice", "shared_doc_id", "TEXT", "NULL"},
    };
    return cols;
}

bool create_owner_only_file(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#else
    QFile f(path);
    if (f.exists() || !f.open(QIODevice::WriteOnly)) return false;
    f.close();
    return restrict_to_owner(path);
#endif
}

bool restrict_to_owner(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString create_table_sql(const db::TableSchema& table) {
    QStringList parts;
    for (const auto& c : table.columns) {
        if (c.primary_key && c.type == db::ColType::Integer) {
            parts << QStringLiteral("%1 INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT").arg(c.name);
            continue;
        }
        parts << QStringLiteral("%1 %2%3%4").arg(c.name, db::sql_type(c.type),
                                                 c.required || c.primary_key ? QStringLiteral(" NOT NULL") : QString(),
                                                 c.primary_key ? QStringLiteral(" PRIMARY KEY") : QString());
    }
    for (const auto& c : table.columns)
        if (c.unique && !c.index) parts << QStringLiteral("UNIQUE (%1)").arg(c.name);
    for (const auto& c : table.columns)
        if (!c.foreign_table.isEmpty())
            parts << QStringLiteral("FOREIGN KEY(%1) REFERENCES \"%2\" (id)").arg(c.name, c.foreign_table);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\n\t%2\n)").arg(table.name, parts.join(QStringLiteral(",\n\t")));
}

namespace {

// Indexes beyond the per-column ones: what lists filter and sort by, and what stock figures join on.
const std::vector<std::pair<QString, QString>>& access_indexes() {
    static const std::vector<std::pair<QString, QString>> idx = {
        {"invoice", "company_id, invoice_date"},
        {"invoice", "company_id, customer_id, invoice_date"},
        {"salesorder", "company_id, so_date"},
        {"purchaseorder", "company_id, po_date"},
        {"purchaseinvoice", "company_id, pi_date"},
        {"purchaseinvoice", "company_id, supplier_id, pi_date"},
        {"creditnote", "company_id, cn_date"},
        {"creditnote", "company_id, party_type, party_id, cn_date"},
        {"payment", "company_id, payment_date"},
        {"payment", "company_id, party_type, party_id, payment_date"},
        {"fundtransfer", "company_id, transfer_date"},
        {"expense", "company_id, expense_date"},
        {"invoiceitem", "invoice_id"},
        {"salesorderitem", "so_id"},
        {"salesorderitem", "product_id"},
        {"purchaseorderitem", "po_id"},
        {"purchaseorderitem", "product_id"},
        {"purchaseinvoiceitem", "pi_id"},
        {"creditnoteitem", "cn_id"},
        {"productmultiunit", "product_id, unit_id"},
        {"productbatch", "product_id, batch_number"},
        {"paymentinvoicelink", "payment_id"},
        {"paymentinvoicelink", "invoice_type, invoice_id"},
        {"audit_log", "company_id, timestamp"},
        {"salesorder", "company_id, cloud_order_id"},
        {"purchaseinvoice", "company_id, shared_doc_id"},
    };
    return idx;
}

// Stock figures read one product's lines at a time, joined to their headers. Each line table that
// moves stock gets an index leading with the product and then the line id (so one product's lines
// come in record order, as a pass over the whole table reads them) that holds every column those
// reads take, so they never leave the index for the table. It takes over from the plain product
// index, which older files lose.
void add_stock_read_indexes() {
    try {
        Session s;
        for (const doc_kinds::LineTable& t : doc_kinds::stock_line_tables()) {
            const auto& tables = all_tables();
            const auto schema = std::find_if(tables.begin(), tables.end(), [&](const db::TableSchema& x) { return x.name == t.lines; });
            if (schema == tables.end()) continue;
            QStringList cols{QStringLiteral("product_id"), QStringLiteral("id"), t.parent, QStringLiteral("unit_id"),
                             QStringLiteral("quantity")};
            for (const char* optional : {"batch_number", "warehouse_id"})
                if (std::any_of(schema->columns.begin(), schema->columns.end(),
                                [&](const db::Column& c) { return c.name == QLatin1String(optional); }))
                    cols << QString::fromLatin1(optional);
            s.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS sx_%1_product ON \"%1\" (%2)").arg(t.lines, cols.join(", ")));
            s.exec(QStringLiteral("DROP INDEX IF EXISTS ax_%1_product_id").arg(t.lines));
        }
        s.commit();
    } catch (const DbError& e) {
        std::fprintf(stderr, "Could not create stock indexes: %s\n", e.reason().c_str());
    }
}

// Document numbers are unique within a company. A file that already holds repeated numbers keeps
// them: the index is skipped there (the saves still refuse new repeats) and the console says so.
void add_unique_number_indexes() {
    for (const auto kind : {doc_kinds::Kind::SalesInvoice, doc_kinds::Kind::SalesOrder}) {
        const doc_kinds::DocKind& k = doc_kinds::of(kind);
        try {
            Session s;
            s.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_%1_%2_%3 ON \"%1\" (%2, %3)")
                       .arg(k.header, k.company, k.number));
            s.commit();
        } catch (const DbError&) {
            std::fprintf(stdout, "The file holds repeated numbers in %s within a company; their unique index is skipped.\n",
                         qPrintable(k.header));
            std::fflush(stdout);
        }
    }
}

// The counted series find their next number through an index over their numbers' digit tails; an
// index on expressions needs no column of its own, so older files get it whole at their next opening.
void add_number_tail_indexes() {
    try {
        Session s;
        for (const numbering::Series& series : numbering::counted_series()) s.exec(numbering::tail_index_sql(series));
        s.commit();
    } catch (const DbError& e) {
        std::fprintf(stderr, "Could not create number indexes: %s\n", e.reason().c_str());
    }
}

// Triggers keep one counter moving on every change to the tables the document forms pick from, so
// a form can keep what it read until the counter moves.
const char* const MASTER_TABLES[] = {"product", "productmultiunit", "unit", "customer", "supplier"};

void add_masters_version() {
    try {
        Session s;
        s.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS masters_version (n INTEGER NOT NULL)"));
        if (s.scalar(QStringLiteral("SELECT count(*) FROM masters_version")).toLongLong() == 0)
            s.exec(QStringLiteral("INSERT INTO masters_version (n) VALUES (0)"));
        for (const char* table : MASTER_TABLES)
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                s.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS mv_%1_%2 AFTER %3 ON \"%1\" "
                                      "BEGIN UPDATE masters_version SET n = n + 1; END")
                           .arg(QLatin1String(table), QString::fromLatin1(event).toLower(), QLatin1String(event)));
        s.commit();
    } catch (const DbError& e) {
        std::fprintf(stderr, "Could not create the masters counter: %s\n", e.reason().c_str());
    }
}

void repair_default_warehouses() {
    try {
        Session s;
        bool changed = false;
        QSqlQuery companies = s.exec(QStringLiteral("SELECT id FROM company ORDER BY id"));
        std::vector<qint64> ids;
        while (companies.next()) ids.push_back(companies.value(0).toLongLong());
        for (qint64 company : ids) {
            auto houses = select<Warehouse>(s, QStringLiteral("company_id = ?"), {company}, QStringLiteral("id ASC"));
            if (houses.empty()) {
                Warehouse w;
                w.name = QStringLiteral("Main Warehouse");
                w.is_default = true;
                w.is_active = true;
                w.company_id = company;
                insert(s, w);
                changed = true;
            } else if (std::none_of(houses.begin(), houses.end(), [](const Warehouse& w) { return w.is_default; })) {
                s.exec(QStringLiteral("UPDATE warehouse SET is_default = 1 WHERE id = ?"), {*houses.front().id});
                changed = true;
            }
        }
        if (changed) s.commit();
    } catch (const std::exception&) {
        // The repair is best effort; it runs again at the next start.
    }
}

}  // namespace

namespace {

// The result code of the driver behind a failed statement (SQLITE_BUSY, SQLITE_NOTADB, ...).
int sqlite_code(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// A connection of its own for looking at a file before anything is written to it.
class Probe {
public:
    explicit Probe(const QString& path) : name_(QStringLiteral("orva_probe_%1").arg(g_conn_counter.fetch_add(1))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        opened_ = db.open();
    }
    ~Probe() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool opened() const { return opened_; }
    // Runs the statement; on failure returns false and the driver's error.
    bool run(const QString& sql, QSqlError* error, QStringList* first_column = nullptr) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.exec(sql)) {
            *error = q.lastError();
            return false;
        }
        while (first_column && q.next()) *first_column << q.value(0).toString();
        return true;
    }

private:
    QString name_;
    bool opened_ = false;
};

bool has_sqlite_header(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Tables an older file of this program always has, from before its files were marked.
bool has_own_tables(const QStringList& tables) {
    for (const char* t : {"company", "user", "role", "invoicesettings", "product"})
        if (!tables.contains(QLatin1String(t))) return false;
    return true;
}

[[noreturn]] void refuse(const QString& text, bool read_only = false) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    FileRefused e(text);
    e.read_only = read_only;
    throw e;
}

// Looks at the file before the schema code writes anything into it.
void check_database_file(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) refuse(QStringLiteral("The database location %1 is a folder, not a file.").arg(path));
    if (info.exists() && !info.isReadable()) refuse(QStringLiteral("The database file %1 cannot be read.").arg(path));
    if (info.exists() && info.size() > 0 && !has_sqlite_header(path))
        refuse(QStringLiteral("The file %1 is not an Orva System database file.").arg(path));
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        refuse(QStringLiteral("The database file %1 is read-only: nothing can be saved. Make the file writable or "
                              "choose another location.")
                   .arg(path),
               true);
    if (!info.exists()) return;
    Probe probe(path);
    QSqlError error;
    QStringList tables;
    if (!probe.opened()) refuse(QStringLiteral("The database file %1 cannot be opened.").arg(path));
    if (!probe.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"), &error,
                   &tables)) {
        std::fprintf(stderr, "Reading the tables of %s failed: %s\n", qPrintable(path), qPrintable(error.text()));
        switch (sqlite_code(error)) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            refuse(QStringLiteral("The database file %1 is in use by another program and could not be opened in time. "
                                  "Close the other program and start again.")
                       .arg(path));
        case SQLITE_NOTADB: refuse(QStringLiteral("The file %1 is not an Orva System database file.").arg(path));
        default: refuse(QStringLiteral("The database file %1 is damaged and cannot be opened.").arg(path));
        }
    }
    QStringList id;
    if (!probe.run(QStringLiteral("PRAGMA application_id"), &error, &id))
        refuse(QStringLiteral("The database file %1 is damaged and cannot be opened.").arg(path));
    const qint64 app = id.isEmpty() ? 0 : id.front().toLongLong();
    const bool marked = app == APPLICATION_ID;
    if (!marked && (app != 0 || (!tables.isEmpty() && !has_own_tables(tables))))
        refuse(QStringLiteral("The file %1 belongs to another program. Orva System has not changed it; choose "
                              "another location for its database.")
                   .arg(path));
    // The write lock, taken and given back at once: a file held by another program is told now.
    if (!probe.run(QStringLiteral("BEGIN IMMEDIATE"), &error)) {
        std::fprintf(stderr, "Locking %s failed: %s\n", qPrintable(path), qPrintable(error.text()));
        if (sqlite_code(error) == SQLITE_READONLY)
            refuse(QStringLiteral("The database file %1 is read-only: nothing can be saved. Make the file writable or "
                                  "choose another location.")
                       .arg(path),
                   true);
        refuse(QStringLiteral("The database file %1 is in use by another program and could not be opened in time. "
                              "Close the other program and start again.")
                   .arg(path));
    }
    probe.run(QStringLiteral("ROLLBACK"), &error);
}

}  // namespace

bool looks_damaged(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0) return false;
    if (!has_sqlite_header(path)) return true;
    Probe probe(path);
    QSqlError error;
    if (!probe.opened()) return true;
    if (probe.run(QStringLiteral("SELECT count(*) FROM sqlite_master"), &error)) return false;
    const int code = sqlite_code(error);
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

namespace {

// Readers and one writer work side by side in a file with a write-ahead log: a report reading on a
// worker neither waits for a save nor holds one up. The mode is kept in the file, so a file made by an
// older build takes it at its first opening here; a file where the log cannot be kept (a file system
// without shared memory) keeps its rollback journal and works as before.
void use_write_ahead_log() {
    if (t_conn.depth > 0) return;  // the mode cannot change inside a transaction
    QSqlQuery q(thread_connection());
    QString mode;
    if (q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && q.next()) mode = q.value(0).toString();
    const QString error = q.lastError().text();
    q.finish();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        std::fprintf(stderr, "The database file %s keeps its rollback journal (%s)\n", qPrintable(DB_FILE()),
                     qPrintable(mode.isEmpty() ? error : mode));
}

}  // namespace

void create_db_and_tables() {
    check_database_file(DB_FILE());
    use_write_ahead_log();
    {
        Session s;
        for (const auto& t : all_tables()) {
            s.exec(create_table_sql(t));
            for (const auto& c : t.columns) {
                if (!c.index) continue;
                try {
                    s.exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS ix_%2_%3 ON \"%2\" (%3)")
                               .arg(c.unique ? QStringLiteral("UNIQUE ") : QString(), t.name, c.name));
                } catch (const DbError&) {
                    // An older table without the column gets it from the upgrade below, unindexed.
                }
            }
        }
        s.commit();
    }
    for (const auto& u : upgrade_columns()) {
        try {
            Session s;
            s.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2 %3 DEFAULT %4")
                       .arg(QLatin1String(u.table), QLatin1String(u.column), QLatin1String(u.type), QLatin1String(u.default_sql)));
            s.commit();
        } catch (const DbError&) {
            // Present already (or the table is missing): the next statement runs.
        }
    }
    try {
        Session s;
        for (const auto& [table, cols] : access_indexes()) {
            QString name = QStringLiteral("ax_%1_%2").arg(table, QString(cols).remove(' ').replace(',', '_'));
            s.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"%2\" (%3)").arg(name, table, cols));
        }
        s.commit();
    } catch (const DbError& e) {
        std::fprintf(stderr, "Could not create access indexes: %s\n", e.reason().c_str());
    }
    add_stock_read_indexes();
    add_unique_number_indexes();
    add_number_tail_indexes();
    add_masters_version();
    repair_default_warehouses();
    // The mark that tells this program's files from any other SQLite file.
    Session s;
    if (s.scalar(QStringLiteral("PRAGMA application_id")).toLongLong() != APPLICATION_ID ||
        s.scalar(QStringLiteral("PRAGMA user_version")).toLongLong() < SCHEMA_VERSION) {
        s.exec(QStringLiteral("PRAGMA application_id = %1").arg(APPLICATION_ID));
        s.exec(QStringLiteral("PRAGMA user_version = %1").arg(SCHEMA_VERSION));
    }
    s.commit();
}

qint64 masters_version(Session& s) {
    // A file made before the counter has none until its next opening: nothing can be kept for it.
    try {
        const QVariant n = s.scalar(QStringLiteral("SELECT n FROM masters_version LIMIT 1"));
        return n.isNull() ? -1 : n.toLongLong();
    } catch (const DbError&) {
        return -1;
    }
}

bool holds_nul(const QString& text) { return text.contains(QChar(u'\0')); }

QString like_contains(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == '\\' || c == '%' || c == '_') escaped += '\\';
        escaped += c;
    }
    return '%' + escaped + '%';
}

QString folded_contains(const QStringList& columns, const QString& text, QVariantList& params) {
    const QString folded = text.trimmed().toCaseFolded();
    if (folded.isEmpty() || columns.isEmpty()) return QStringLiteral("1");
    QStringList parts;
    for (const QString& col : columns) {
        parts << QStringLiteral("instr(orva_fold(%1), ?) > 0").arg(col);
        params << folded;
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace orva::database
