// Stock figures on a busy shop's file: 10,000 products and a million document lines. The whole-company
// figure is shown beside one plain scan of the line tables it reads, which is the floor for reading them.
#include "core/stock/batchsystem.h"
#include "core/db/database.h"
#include "generated_file.h"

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

// Raise when the generated content changes, so a cached file of an older shape is not reused.
constexpr int GENERATOR_VERSION = 1;

constexpr int PRODUCTS = 10000;
constexpr int OTHER_PRODUCTS = 100;
constexpr int INVOICES = 100000;
constexpr int INVOICE_LINES = 8;
constexpr int PURCHASES = 9000;
constexpr int PURCHASE_LINES = 20;
constexpr int NOTES = 2000;
constexpr int NOTE_LINES = 10;
constexpr int FEFO_BATCHES = 200;

struct Shop {
    qint64 company = 1;
    qint64 fefo_product = 0;
    qint64 some_product = 0;
};
Shop g_shop;

template <class Item>
void fill_line(Item& item, qint64 product, qint64 unit, double qty, Id warehouse) {
    item.product_id = product;
    item.unit_id = unit;
    item.quantity = qty;
    item.rate = 10.0;
    item.warehouse_id = warehouse;
}

void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    QRandomGenerator rng(42);
    Session s;

    Company main_company, other_company;
    main_company.name = "Busy Traders";
    other_company.name = "Next Door";
    const qint64 company = database::insert(s, main_company);
    const qint64 other = database::insert(s, other_company);

    std::vector<qint64> units;
    for (const char* name : {"PCS", "BOX", "CASE"}) {
        Unit u;
        u.name = name;
        u.company_id = company;
        units.push_back(database::insert(s, u));
    }
    std::vector<qint64> warehouses;
    for (const char* name : {"Main", "North", "South"}) {
        Warehouse w;
        w.name = name;
        w.is_default = warehouses.empty();
        w.company_id = company;
        warehouses.push_back(database::insert(s, w));
    }

    database::BulkInsert<Product> products(s);
    database::BulkInsert<ProductMultiUnit> further(s);
    std::vector<qint64> ids, other_ids;
    for (int i = 0; i < PRODUCTS + OTHER_PRODUCTS; ++i) {
        const bool ours = i < PRODUCTS;
        Product p;
        p.name = QStringLiteral("Product %1").arg(i);
        p.code = QString::number(100000000 + i);
        p.base_unit_id = units[0];
        p.opening_stock_qty = rng.bounded(100);
        p.mrp = 50.0;
        p.sale_rate = 45.0;
        p.warehouse_id = warehouses[i % 3];
        p.company_id = ours ? company : other;
        const qint64 id = products.add(p);
        (ours ? ids : other_ids).push_back(id);
        ProductMultiUnit box;
        box.product_id = id;
        box.unit_id = units[1];
        box.conversion_rate = 12;
        box.company_id = p.company_id;
        further.add(box);
        ProductMultiUnit cs;  // saved by the product form without a company
        cs.product_id = id;
        cs.unit_id = units[2];
        cs.conversion_rate = 144;
        further.add(cs);
    }
    const qint64 fefo_product = ids[0];

    auto random_line = [&](const std::vector<qint64>& from) {
        struct L {
            qint64 product, unit;
            double qty;
            Id warehouse;
        };
        const quint32 u = rng.bounded(10);
        return L{from[rng.bounded(int(from.size()))], units[u < 7 ? 0 : u < 9 ? 1 : 2], double(rng.bounded(1, 20)),
                 Id(warehouses[rng.bounded(3)])};
    };
    const QDateTime year_start(QDate(2026, 4, 1), QTime(9, 0));

    database::BulkInsert<Invoice> invoices(s);
    database::BulkInsert<InvoiceItem> invoice_items(s);
    for (int i = 0; i < INVOICES; ++i) {
        const bool ours = i % 20 != 0;
        Invoice inv;
        inv.invoice_number = QStringLiteral("INV-%1").arg(i);
        inv.customer_id = 1 + rng.bounded(500);
        inv.invoice_date = year_start.addSecs(i * 300);
        inv.company_id = ours ? company : other;
        invoices.add(inv);
        for (int l = 0; l < INVOICE_LINES; ++l) {
            const auto line = random_line(ours ? ids : other_ids);
            InvoiceItem item;
            item.invoice_id = *inv.id;
            fill_line(item, line.product, line.unit, line.qty, line.warehouse);
            invoice_items.add(item);
        }
    }

    database::BulkInsert<PurchaseInvoice> purchases(s);
    database::BulkInsert<PurchaseInvoiceItem> purchase_items(s);
    database::BulkInsert<ProductBatch> batches(s);
    for (int i = 0; i < PURCHASES; ++i) {
        const bool ours = i % 20 != 0;
        PurchaseInvoice pi;
        pi.pi_number = QStringLiteral("PI-%1").arg(i);
        pi.supplier_id = 1 + rng.bounded(50);
        pi.pi_date = year_start.addSecs(i * 3000);
        pi.company_id = ours ? company : other;
        purchases.add(pi);
        for (int l = 0; l < PURCHASE_LINES; ++l) {
            const auto line = random_line(ours ? ids : other_ids);
            PurchaseInvoiceItem item;
            item.pi_id = *pi.id;
            fill_line(item, line.product, line.unit, line.qty * 5, line.warehouse);
            // The first purchases bring in the batches of the product the allocation benchmark draws from.
            const int batch_no = i * PURCHASE_LINES + l;
            if (ours && batch_no < FEFO_BATCHES * 2) {
                item.product_id = fefo_product;
                item.batch_number = QStringLiteral("B%1").arg(batch_no % FEFO_BATCHES, 3, 10, QChar('0'));
                if (batch_no < FEFO_BATCHES) {
                    ProductBatch b;
                    b.product_id = fefo_product;
                    b.batch_number = item.batch_number;
                    b.expiry_date = year_start.addDays(365 + rng.bounded(700));
                    b.stock_qty = item.quantity;
                    b.company_id = company;
                    batches.add(b);
                }
            }
            purchase_items.add(item);
        }
    }

    database::BulkInsert<CreditNote> notes(s);
    database::BulkInsert<CreditNoteItem> note_items(s);
    for (int i = 0; i < NOTES; ++i) {
        CreditNote cn;
        cn.cn_number = QStringLiteral("CN-%1").arg(i);
        cn.voucher_type = i % 3 == 0 ? QStringLiteral("Debit Note") : QStringLiteral("Credit Note");
        cn.note_type = QStringLiteral("By Products");
        cn.party_type = QStringLiteral("Customer");
        cn.party_name = QStringLiteral("Party");
        cn.company_id = company;
        notes.add(cn);
        for (int l = 0; l < NOTE_LINES; ++l) {
            const auto line = random_line(ids);
            CreditNoteItem item;
            item.cn_id = *cn.id;
            fill_line(item, line.product, line.unit, line.qty, line.warehouse);
            note_items.add(item);
        }
    }
    s.commit();
}

QString bench_file() { return bench::generated_file(QStringLiteral("orva_stock_bench"), GENERATOR_VERSION, generate); }

void open_shop() {
    database::use_database_file(bench_file());
    database::create_db_and_tables();
    Session s;
    g_shop.company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
    g_shop.fefo_product = s.scalar("SELECT min(id) FROM product WHERE company_id = ?", {g_shop.company}).toLongLong();
    g_shop.some_product = g_shop.fefo_product + PRODUCTS / 2;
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
    std::printf("\nget_all_products_stock %.1f ms | plain scan of the line tables %.1f ms\n",
                mean_ms([] { batchsystem::get_all_products_stock(g_shop.company); }, 5), mean_ms(plain_scan, 5));
    return 0;
}
