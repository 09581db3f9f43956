// Stock figures on the shared busy year: 10,000 products and over a million document lines. The
// whole-company figure is shown beside a hand-written pass over the same lines and beside SQLite summing
// one column of each line table, the floor for reading them.
#include "core/stock/batchsystem.h"
#include "core/db/database.h"
#include "busy_year.h"
#include "hand_scan.h"
#include <unordered_map>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace orva;

namespace {

constexpr int PRODUCTS = bench::PRODUCTS;

struct Shop {
    qint64 company = 1;
    qint64 fefo_product = 0;  // a product kept in batches
    qint64 some_product = 0;
};
Shop g_shop;

void open_shop() {
    g_shop.company = bench::open_busy_year();
    Session s;
    g_shop.fefo_product = s.scalar("SELECT min(product_id) FROM productbatch WHERE company_id = ?", {g_shop.company}).toLongLong();
    g_shop.some_product = s.scalar("SELECT min(id) FROM product WHERE company_id = ?", {g_shop.company}).toLongLong() + PRODUCTS / 2;
}

// The hand-written whole-company figure: the headers' directions by id, each line table read once in
// record order, quantities converted by the (product, unit) rates and summed per product.
double hand_written_stock() {
    std::unordered_map<qint64, double> rate;
    bench::hand_scan("SELECT product_id, unit_id, conversion_rate FROM productmultiunit WHERE company_id = ? OR company_id IS NULL ORDER BY id",
                     {g_shop.company}, [&](const bench::HandRow& r) { rate[(r.integer(0) << 20) + r.integer(1)] = r.real(2); });
    std::unordered_map<qint64, double> stock;
    bench::hand_scan("SELECT id, opening_stock_qty FROM product WHERE company_id = ?", {g_shop.company},
                     [&](const bench::HandRow& r) { stock[r.integer(0)] = r.real(1); });
    const struct {
        const char *header, *lines, *parent, *sign;
    } tables[] = {{"purchaseinvoice", "purchaseinvoiceitem", "pi_id", "1"},
                  {"invoice", "invoiceitem", "invoice_id", "-1"},
                  {"creditnote", "creditnoteitem", "cn_id", "CASE WHEN voucher_type = 'Credit Note' THEN 1 ELSE -1 END"}};
    for (const auto& t : tables) {
        std::vector<signed char> sign;
        const QByteArray heads = QStringLiteral("SELECT id, %1 FROM %2 WHERE company_id = ?").arg(t.sign, t.header).toUtf8();
        bench::hand_scan(heads.constData(), {g_shop.company}, [&](const bench::HandRow& h) {
            if (h.integer(0) >= qint64(sign.size())) sign.resize(size_t(h.integer(0) + 1) * 2, 0);
            sign[size_t(h.integer(0))] = static_cast<signed char>(h.integer(1));
        });
        const QByteArray sql = QStringLiteral("SELECT %1, product_id, unit_id, quantity FROM %2").arg(t.parent, t.lines).toUtf8();
        bench::hand_scan(sql.constData(), {}, [&](const bench::HandRow& l) {
            const qint64 h = l.integer(0);
            if (h >= qint64(sign.size()) || !sign[size_t(h)]) return;
            auto p = stock.find(l.integer(1));
            if (p == stock.end()) return;
            auto r = rate.find((l.integer(1) << 20) + l.integer(2));
            p->second += sign[size_t(h)] * l.real(3) * (r == rate.end() ? 1.0 : r->second);
        });
    }
    double acc = 0;
    for (const auto& [id, q] : stock) acc += q;
    return acc;
}

// The floor: one pass over each line table the whole-company figure reads.
double plain_scan() {
    Session s;
    double total = 0.0;
    for (const char* table : {"invoiceitem", "purchaseinvoiceitem", "creditnoteitem"})
        total += s.scalar(QStringLiteral("SELECT sum(quantity) FROM %1").arg(QLatin1String(table))).toDouble();
    return total;
}

template <class F>
double mean_ms(F&& f, int runs) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) f();
    return t.nsecsElapsed() / 1e6 / runs;
}

void BM_PlainScanOfLineTables(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(plain_scan());
}
BENCHMARK(BM_PlainScanOfLineTables)->Unit(benchmark::kMillisecond);

void BM_GetAllProductsStock(benchmark::State& state) {
    QElapsedTimer t;
    t.start();
    qint64 n = 0;
    for (auto _ : state) {
        auto stock = batchsystem::get_all_products_stock(g_shop.company);
        benchmark::DoNotOptimize(stock);
        if (stock.size() != PRODUCTS) state.SkipWithError("wrong number of products");
        ++n;
    }
    const double all_ms = t.nsecsElapsed() / 1e6 / double(std::max<qint64>(n, 1));
    const double scan_ms = mean_ms(plain_scan, 5);
    state.counters["all_ms"] = all_ms;
    state.counters["scan_ms"] = scan_ms;
    state.counters["x_scan"] = all_ms / scan_ms;
}
BENCHMARK(BM_GetAllProductsStock)->Unit(benchmark::kMillisecond);

void BM_GetProductStock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(batchsystem::get_product_stock(g_shop.some_product, g_shop.company));
}
BENCHMARK(BM_GetProductStock)->Unit(benchmark::kMicrosecond);

void BM_AllocateStockFefo200Batches(benchmark::State& state) {
    for (auto _ : state) {
        auto parts = batchsystem::allocate_stock_fefo(g_shop.fefo_product, g_shop.company, 5000.0);
        benchmark::DoNotOptimize(parts);
    }
}
BENCHMARK(BM_AllocateStockFefo200Batches)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    open_shop();
    benchmark::RunSpecifiedBenchmarks();
    const double all = bench::median_ms([] { batchsystem::get_all_products_stock(g_shop.company); }, 5);
    const double hand = bench::median_ms([] { benchmark::DoNotOptimize(hand_written_stock()); }, 5);
    const double floor = bench::median_ms([] { benchmark::DoNotOptimize(plain_scan()); }, 5);
    std::printf("\n");
    bench::line("stock of every product", all, "hand-written pass over each line table", hand);
    bench::line("stock of every product", all, "SQLite's own sum over the line tables (the floor)", floor);
    return 0;
}
