// The audit log page on the shared busy year, whose log holds what the year's saves and sign-ins wrote:
// the first page of the whole year, and a search over it, each beside a hand-written selection of the
// same entries and count through SQLite directly.
#include "busy_year.h"
#include "core/admin/audit_log.h"
#include "hand_scan.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

using namespace orva;

namespace {

qint64 g_company = 0;

audit_log::Filter year(const QString& search = {}) {
    audit_log::Filter f;
    f.company_id = g_company;
    f.from = bench::FIRST_DAY;
    f.to = bench::LAST_DAY;
    f.search = search;
    return f;
}

QVariantList year_bounds() {
    return {g_company, db::datetime_to_text(QDateTime(bench::FIRST_DAY, QTime(0, 0))),
            db::datetime_to_text(QDateTime(bench::LAST_DAY.addDays(1), QTime(0, 0)))};
}

struct HandEntry {
    std::string timestamp, username, module, action, details;
};

HandEntry entry_of(const bench::HandRow& r) {
    auto text = [&](int c) { return r.null(c) ? std::string() : std::string(r.text(c), size_t(r.bytes(c))); };
    return {text(0), text(1), text(2), text(3), text(4)};
}

const char* const NEWEST_FIRST =
    "SELECT timestamp, username, module, action, details FROM audit_log WHERE company_id = ? AND timestamp >= ? "
    "AND timestamp < ? ORDER BY timestamp DESC, id DESC";

// Without a search: the count through the company's time index, and the newest hundred read from its end.
size_t hand_first_page() {
    qint64 total = 0;
    bench::hand_scan("SELECT count(*) FROM audit_log WHERE company_id = ? AND timestamp >= ? AND timestamp < ?",
                     year_bounds(), [&](const bench::HandRow& r) { total = r.integer(0); });
    std::vector<HandEntry> page;
    const std::string sql = std::string(NEWEST_FIRST) + " LIMIT 100";
    bench::hand_scan(sql.c_str(), year_bounds(), [&](const bench::HandRow& r) { page.push_back(entry_of(r)); });
    return page.size() + size_t(total);
}

// With a search: the count and the newest hundred of the entries whose user, action or details
// contain the text in any ASCII case, through SQLite's LIKE, which ignores that case itself.
size_t hand_search(const char* needle) {
    const char* where = " AND (username LIKE ?4 ESCAPE '\\' OR action LIKE ?4 ESCAPE '\\' OR details LIKE ?4 ESCAPE '\\')";
    QVariantList params = year_bounds();
    params << QStringLiteral("%%1%").arg(QLatin1String(needle));
    qint64 total = 0;
    const std::string count =
        std::string("SELECT count(*) FROM audit_log WHERE company_id = ?1 AND timestamp >= ?2 AND timestamp < ?3") + where;
    bench::hand_scan(count.c_str(), params, [&](const bench::HandRow& r) { total = r.integer(0); });
    std::vector<HandEntry> page;
    const std::string sql = std::string("SELECT timestamp, username, module, action, details FROM audit_log WHERE company_id = ?1 "
                                        "AND timestamp >= ?2 AND timestamp < ?3") +
                            where + " ORDER BY timestamp DESC, id DESC LIMIT 100";
    bench::hand_scan(sql.c_str(), params, [&](const bench::HandRow& r) { page.push_back(entry_of(r)); });
    return page.size() + size_t(total);
}

size_t program_page(const QString& search) {
    const auto page = audit_log::fetch_page(year(search), 0);
    return page.entries.size() + size_t(page.total);
}

void BM_FirstPage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(program_page({}));
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(program_page(QStringLiteral("ravi")));
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_company = bench::open_busy_year();
    if (program_page({}) != hand_first_page() || program_page(QStringLiteral("ravi")) != hand_search("ravi")) {
        std::fprintf(stderr, "the page and the hand-written selection disagree\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();

    const int runs = 7;
    const double page = bench::median_ms([] { benchmark::DoNotOptimize(program_page({})); }, runs);
    const double page_ref = bench::median_ms([] { benchmark::DoNotOptimize(hand_first_page()); }, runs);
    const double search = bench::median_ms([] { benchmark::DoNotOptimize(program_page(QStringLiteral("ravi"))); }, runs);
    const double search_ref = bench::median_ms([] { benchmark::DoNotOptimize(hand_search("ravi")); }, runs);
    Session s;
    std::printf("\n%lld entries in the year\n",
                s.scalar("SELECT count(*) FROM audit_log WHERE company_id = ?", {g_company}).toLongLong());
    bench::line("audit log first page of the year", page, "hand-written count and newest hundred", page_ref);
    bench::line("audit log search of the year", search, "hand-written count and newest hundred matching it", search_ref);
    return 0;
}
