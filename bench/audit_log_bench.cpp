// The audit log page on a million entries of one company (a year of a busy shop with several users):
// the first page of the whole year, and a search over it, each beside the same selection written by
// hand against SQLite directly. The generated file is kept in the temporary folder and reused.
#include "core/admin/audit_log.h"
#include "core/db/database.h"
#include "core/db/file_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>

using namespace orva;

namespace {

const QString BENCH_FILE = QDir::temp().filePath(QStringLiteral("orva_audit_log_bench_v1.ov"));
constexpr int ENTRIES = 1000000;
constexpr int OTHER_COMPANY = 100000;

void generate(const QString& path) {
    QFile::remove(path);
    database::remove_side_files(path);
    database::use_database_file(path);
    database::create_db_and_tables();
    std::mt19937 rng(20261226);
    const QStringList users = {"owner", "asha", "ravi", "meera", "counter1", "counter2", "store"};
    const QStringList modules = audit_log::MODULES().mid(1);
    const QStringList actions = audit_log::ACTIONS().mid(1);
    std::uniform_int_distribution<int> u(0, int(users.size()) - 1), m(0, int(modules.size()) - 1),
        a(0, int(actions.size()) - 1), n(1, 99999);
    Session s;
    for (const char* name : {"Bench Traders", "Other Traders"}) {
        Company c;
        c.name = QString::fromLatin1(name);
        database::insert(s, c);
    }
    database::BulkInsert<AuditLog> ins(s);
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < ENTRIES + OTHER_COMPANY; ++i) {
        AuditLog e;
        const bool mine = i < ENTRIES;
        // Entries arrive in time order, a little over 30 seconds apart.
        e.timestamp = start.addMSecs(qint64(i % ENTRIES) * 31536);
        e.username = users[u(rng)];
        e.module = modules[m(rng)];
        e.action = actions[a(rng)];
        e.details = QStringLiteral("%1 %2 No. INV%3").arg(e.action, e.module).arg(n(rng), 5, 10, QLatin1Char('0'));
        e.company_id = mine ? 1 : 2;
        ins.add(e);
    }
    s.commit();
}

void open_bench_file() {
    if (QFile::exists(BENCH_FILE)) {
        database::use_database_file(BENCH_FILE);
        Session s;
        if (database::count<AuditLog>(s) == ENTRIES + OTHER_COMPANY) return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    generate(BENCH_FILE);
    std::fprintf(stderr, "Generated %s in %.1f s\n", qPrintable(BENCH_FILE),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

audit_log::Filter year(const QString& search = {}) {
    audit_log::Filter f;
    f.company_id = 1;
    f.from = QDate(2026, 1, 1);
    f.to = QDate(2026, 12, 31);
    f.search = search;
    return f;
}

// The same selection as the page, written by hand: a count and the first page, through SQLite itself.
struct HandWritten {
    sqlite3* db = nullptr;
    HandWritten() { sqlite3_open_v2(QFile::encodeName(BENCH_FILE).constData(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~HandWritten() { sqlite3_close(db); }
    qint64 run(const char* search) {
        const char* where = search ? "company_id = ?1 AND timestamp >= ?2 AND timestamp < ?3 AND (username LIKE ?4 "
                                     "ESCAPE '\\' OR action LIKE ?4 ESCAPE '\\' OR details LIKE ?4 ESCAPE '\\')"
                                   : "company_id = ?1 AND timestamp >= ?2 AND timestamp < ?3";
        const std::string count = std::string("SELECT count(*) FROM audit_log WHERE ") + where;
        const std::string page = std::string("SELECT timestamp, username, module, action, details FROM audit_log WHERE ") +
                                 where + " ORDER BY timestamp DESC, id DESC LIMIT 100 OFFSET 0";
        const std::string pattern = search ? std::string("%") + search + "%" : std::string();
        qint64 total = 0, seen = 0;
        for (const std::string* sql : {&count, &page}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql->c_str(), -1, &st, nullptr);
            sqlite3_bind_int64(st, 1, 1);
            sqlite3_bind_text(st, 2, "2026-01-01 00:00:00.000000", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, "2027-01-01 00:00:00.000000", -1, SQLITE_STATIC);
            if (search) sqlite3_bind_text(st, 4, pattern.c_str(), -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (sql == &count) total = sqlite3_column_int64(st, 0);
                else {
                    for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    ++seen;
                }
            }
            sqlite3_finalize(st);
        }
        return total + seen;
    }
};

template <class F>
double median_ms(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_FirstPage(benchmark::State& state) {
    open_bench_file();
    for (auto _ : state) benchmark::DoNotOptimize(audit_log::fetch_page(year(), 0));
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
    open_bench_file();
    for (auto _ : state) benchmark::DoNotOptimize(audit_log::fetch_page(year(QStringLiteral("ravi")), 0));
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    open_bench_file();
    HandWritten reference;
    const int runs = 7;
    const double page = median_ms(runs, [] { benchmark::DoNotOptimize(audit_log::fetch_page(year(), 0)); });
    const double page_ref = median_ms(runs, [&] { benchmark::DoNotOptimize(reference.run(nullptr)); });
    const double search = median_ms(runs, [] { benchmark::DoNotOptimize(audit_log::fetch_page(year(QStringLiteral("ravi")), 0)); });
    const double search_ref = median_ms(runs, [&] { benchmark::DoNotOptimize(reference.run("ravi")); });
    std::printf("audit log first page %.1f ms | hand-written query %.1f ms | x%.2f\n", page, page_ref, page / page_ref);
    std::printf("audit log search %.1f ms | hand-written query %.1f ms | x%.2f\n", search, search_ref, search / search_ref);
    return 0;
}
