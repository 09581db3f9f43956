// The dashboard's figures on the shared busy year, beside a hand-written read of the rows they need.
#include "core/reports/dashboard.h"
#include "core/db/database.h"
#include "busy_year.h"
#include "hand_scan.h"
#include <tuple>
#include <unordered_map>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>

using namespace orva;

namespace {

// Times dashboard::compute for one company, first as a registered benchmark and then in main as a
// median of five runs printed beside the median of ref_dashboard. The date handed to compute is
// fixed, so runs on different days ask for the same figures. Both timings use the company id that
// open_bench_file returns.
const QDate TODAY(2026, 12, 15);

// The rows the dashboard's figures need, read by hand: every header table of the company once (sales
// by day, balances, receivables, payables, accounts), and each stock line table once in record order
// against the company's headers, summed per product in memory.
double ref_dashboard(qint64 cid) {
    // Gathers ids, amounts and quantities into one number that means nothing as a figure;
    // returning it lets the caller keep the reads from being optimised away.
    double acc = 0;
    // One callback serves all six queries, so each must select an integer key, a date and an
    // amount in that order.
    for (const char* sql : {"SELECT customer_id, invoice_date, total FROM invoice WHERE company_id = ?",
                            "SELECT supplier_id, pi_date, total FROM purchaseinvoice WHERE company_id = ?",
                            "SELECT party_id, cn_date, net_amount FROM creditnote WHERE company_id = ?",
                            "SELECT party_id, payment_date, amount FROM payment WHERE company_id = ?",
                            "SELECT to_account_id, transfer_date, amount FROM fundtransfer WHERE company_id = ?",
                            "SELECT paid_from_account_id, expense_date, net_amount FROM expense WHERE company_id = ?"})
        bench::hand_scan(sql, {cid}, [&](const bench::HandRow& r) { acc += r.real(2) + r.integer(0) + r.bytes(1); });
    std::unordered_map<qint64, double> stock;
    for (const auto& [header, lines, parent] : {std::tuple{"invoice", "invoiceitem", "invoice_id"},
                                                std::tuple{"purchaseinvoice", "purchaseinvoiceitem", "pi_id"},
                                                std::tuple{"creditnote", "creditnoteitem", "cn_id"}}) {
        // One flag per header id, started afresh for each pair because ids of different tables can
        // coincide.
        std::vector<char> in;
        const QByteArray heads = QStringLiteral("SELECT id FROM %1 WHERE company_id = ?").arg(header).toUtf8();
        bench::hand_scan(heads.constData(), {cid}, [&](const bench::HandRow& h) {
            // Doubling keeps resizes rare: id 10 on an empty vector gives 22 slots, enough for ids
            // up to 21.
            if (h.integer(0) >= qint64(in.size())) in.resize(size_t(h.integer(0) + 1) * 2, 0);
            in[size_t(h.integer(0))] = 1;
        });
        // The lines are read for all companies; the flags pick out this one's without a join.
        const QByteArray sql = QStringLiteral("SELECT %1, product_id, unit_id, quantity FROM %2").arg(parent, lines).toUtf8();
        bench::hand_scan(sql.constData(), {}, [&](const bench::HandRow& l) {
            // The bound is checked first, as another company's header id may lie past the end of
            // the flags.
            if (l.integer(0) < qint64(in.size()) && in[size_t(l.integer(0))]) stock[l.integer(1)] += l.real(3);
        });
    }
    for (const auto& [k, q] : stock) acc += q;
    return acc;
}

qint64 open_bench_file() { return bench::open_busy_year(); }

void BM_DashboardFigures(benchmark::State& state) {
    // Opened before the loop, so that the opening stays out of the timing.
    const qint64 cid = open_bench_file();
    for (auto _ : state) benchmark::DoNotOptimize(dashboard::compute(cid, TODAY));
}
BENCHMARK(BM_DashboardFigures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Opened here too, since a benchmark filter on the command line can skip the function above.
    const qint64 cid = open_bench_file();
    const double ms = bench::median_ms([&] { benchmark::DoNotOptimize(dashboard::compute(cid, TODAY)); }, 5);
    const double ref = bench::median_ms([&] { benchmark::DoNotOptimize(ref_dashboard(cid)); }, 5);
    std::printf("\n");
    bench::line("dashboard figures", ms, "hand-written pass over the rows they need", ref);
    return 0;
}
