// Saving a purchase invoice on a busy shop's file: 10,000 products with 20,000 batches and 20,000
// stored purchase invoices of ten lines. The save of a new 50-line invoice with a batch on every line
// through the core operation is shown beside its floor: one transaction inserting the same header and
// lines and raising the same batch counters with plain prepared statements.
#include "core/db/database.h"
#include "core/purchases/purchase_save.h"
#include "generated_file.h"
#include "shop_seed.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace orva;

namespace {

constexpr int GENERATOR_VERSION = 1;
constexpr int PRODUCTS = 10000;
constexpr int PURCHASES = 20000;
constexpr int PURCHASE_LINES = 10;
constexpr int LINES_PER_BILL = 50;

struct Shop {
    qint64 company = 0;
    std::optional<User> owner;
    qint64 supplier = 0;
    qint64 base_unit = 0;
    qint64 box_unit = 0;
    std::vector<qint64> products;
};
Shop g_shop;

void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    QRandomGenerator rng(11);
    Session s;
    InvoiceSettings settings;
    settings.next_pi_number = PURCHASES + 1;
    const bench::ShopSeed seed = bench::seed_shop(s, "Kerala", settings, {"Main"});
    const qint64 cid = seed.company;
    const std::vector<qint64>& units = seed.units;
    const qint64 main_warehouse = seed.warehouses[0];
    Supplier sup;
    sup.name = "Maker";
    sup.state = "Kerala";
    sup.company_id = cid;
    database::insert(s, sup);
    database::BulkInsert<Product> products(s);
    database::BulkInsert<ProductMultiUnit> further(s);
    database::BulkInsert<ProductBatch> batches(s);
    std::vector<qint64> ids;
    const double taxes[] = {0, 5, 12, 18, 28};
    for (int i = 0; i < PRODUCTS; ++i) {
        Product p;
        p.name = QStringLiteral("Product %1").arg(i);
        p.code = QString::number(100000000 + i);
        p.base_unit_id = units[0];
        p.tax_percentage = taxes[i % 5];
        p.sale_rate = 10 + i % 90;
        p.mrp = p.sale_rate * 1.2;
        p.warehouse_id = main_warehouse;
        p.company_id = cid;
        ids.push_back(products.add(p));
        bench::add_box_of_twelve(further, ids.back(), units[1]);
        for (int b = 0; b < 2; ++b) {
            ProductBatch batch;
            batch.product_id = ids.back();
            batch.batch_number = QStringLiteral("B%1").arg(b);
            batch.stock_qty = 100;
            batch.company_id = cid;
            batches.add(batch);
        }
    }
    const QDateTime year_start(QDate(2026, 4, 1), QTime(9, 0));
    database::BulkInsert<PurchaseInvoice> purchases(s);
    database::BulkInsert<PurchaseInvoiceItem> items(s);
    for (int i = 0; i < PURCHASES; ++i) {
        PurchaseInvoice pi;
        pi.pi_number = QStringLiteral("PUR%1").arg(i + 1, 4, 10, QChar('0'));
        pi.supplier_id = *sup.id;
        pi.pi_date = year_start.addSecs(i * 1500);
        pi.company_id = cid;
        purchases.add(pi);
        for (int l = 0; l < PURCHASE_LINES; ++l) {
            PurchaseInvoiceItem item;
            item.pi_id = *pi.id;
            item.product_id = ids[rng.bounded(PRODUCTS)];
            item.unit_id = units[0];
            item.quantity = rng.bounded(10, 200);
            item.batch_number = QStringLiteral("B%1").arg(rng.bounded(2));
            item.warehouse_id = main_warehouse;
            items.add(item);
        }
    }
    s.commit();
}

void open_shop() {
    const QString work = QDir::temp().filePath(QStringLiteral("orva_purchase_bench_work.ov"));
    QFile::remove(work);
    database::remove_side_files(work);
    QFile::copy(bench::generated_file(QStringLiteral("orva_purchase_bench"), GENERATOR_VERSION, generate), work);
    database::use_database_file(work);
    database::create_db_and_tables();
    Session s;
    g_shop.company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
    g_shop.owner = database::first<User>(s, "company_id = ?", {g_shop.company});
    g_shop.supplier = s.scalar("SELECT min(id) FROM supplier WHERE company_id = ?", {g_shop.company}).toLongLong();
    g_shop.base_unit = s.scalar("SELECT id FROM unit WHERE name = 'PCS' AND company_id = ?", {g_shop.company}).toLongLong();
    g_shop.box_unit = s.scalar("SELECT id FROM unit WHERE name = 'BOX' AND company_id = ?", {g_shop.company}).toLongLong();
    QSqlQuery q = s.exec("SELECT id FROM product WHERE company_id = ? ORDER BY id", {g_shop.company});
    while (q.next()) g_shop.products.push_back(q.value(0).toLongLong());
}

// A new purchase of 50 different products, every fifth line in boxes, each line into a stored batch.
purchases::PurchaseDraft bill(int round) {
    purchases::PurchaseDraft d;
    d.company_id = g_shop.company;
    d.supplier_id = g_shop.supplier;
    d.number = purchases::proposed_invoice_number(g_shop.company);
    d.document_date = QDate(2027, 3, 1);
    d.due_date = QDate(2027, 3, 31);
    d.footer = {"0", "0", "0", "0", "0"};
    for (int l = 0; l < LINES_PER_BILL; ++l) {
        purchases::PurchaseLineDraft line;
        line.product_id = g_shop.products[size_t((round * 97 + l * 193) % PRODUCTS)];
        line.unit_id = l % 5 ? g_shop.base_unit : g_shop.box_unit;
        line.batch_number = QStringLiteral("B%1").arg(l % 2);
        line.texts = {QString::number(1 + l % 7), "118", "5", "0", "0"};
        line.mfg_date = QDate(2027, 1, 1);
        line.expiry_date = QDate(2029, 1, 1);
        line.mrp = "150";
        d.lines.push_back(line);
    }
    return d;
}

int g_round = 0;

double save_once() {
    const auto out = purchases::save_purchase_invoice(bill(g_round++), g_shop.owner);
    if (!out.ok) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(out.message));
        std::exit(1);
    }
    return out.total;
}

// The floor: header, 50 lines and 50 batch counter updates through prepared statements in one transaction.
void reference_once() {
    const purchases::PurchaseDraft d = bill(g_round++);
    Session s;
    QSqlQuery header(s.connection());
    header.prepare("INSERT INTO purchaseinvoice (pi_number, supplier_id, pi_date, due_date, manual_discount, "
                   "previous_balance, additional_charges, paid_amount, subtotal, tax, cgst, sgst, igst, tax_type, "
                   "tcs_amount, total, status, company_id, created_at) "
                   "VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'CGST_SGST', 0, 0, 'Created', ?, ?)");
    header.addBindValue(QStringLiteral("REF-%1").arg(g_round));
    header.addBindValue(*d.supplier_id);
    header.addBindValue("2027-03-01 10:00:00.000000");
    header.addBindValue("2027-03-31 00:00:00.000000");
    header.addBindValue(g_shop.company);
    header.addBindValue("2027-03-01 10:00:00.000000");
    if (!header.exec()) std::fprintf(stderr, "%s\n", qPrintable(header.lastError().text()));
    const qint64 id = header.lastInsertId().toLongLong();
    QSqlQuery line(s.connection());
    line.prepare("INSERT INTO purchaseinvoiceitem (pi_id, product_id, unit_id, quantity, rate, discount_percent, "
                 "scheme_disc_pct, scheme_flat_amt, taxable_amount, tax_rate, cgst_rate, cgst_amount, sgst_rate, "
                 "sgst_amount, igst_rate, igst_amount, total, warehouse_id, batch_number, mrp) "
                 "VALUES (?, ?, ?, ?, 118, 5, 0, 0, 100, 18, 9, 9, 9, 9, 0, 0, 118, 1, ?, 150)");
    QSqlQuery batch(s.connection());
    batch.prepare("UPDATE productbatch SET stock_qty = stock_qty + ?, purchase_rate = 118, mrp = 150, "
                  "mfg_date = '2027-01-01 00:00:00.000000', expiry_date = '2029-01-01 00:00:00.000000' "
                  "WHERE product_id = ? AND batch_number = ? AND company_id = ?");
    for (const auto& l : d.lines) {
        line.bindValue(0, id);
        line.bindValue(1, *l.product_id);
        line.bindValue(2, *l.unit_id);
        line.bindValue(3, l.texts.qty.toDouble());
        line.bindValue(4, l.batch_number);
        line.exec();
        batch.bindValue(0, l.texts.qty.toDouble());
        batch.bindValue(1, *l.product_id);
        batch.bindValue(2, l.batch_number);
        batch.bindValue(3, g_shop.company);
        batch.exec();
    }
    s.commit();
}

template <class F>
double mean_ms(F&& f, int runs) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) f();
    return t.nsecsElapsed() / 1e6 / runs;
}

void BM_SaveNew50LinePurchaseInvoice(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(save_once());
}
BENCHMARK(BM_SaveNew50LinePurchaseInvoice)->Unit(benchmark::kMillisecond);

void BM_Reference51RowsAnd50BatchUpdates(benchmark::State& state) {
    for (auto _ : state) reference_once();
}
BENCHMARK(BM_Reference51RowsAnd50BatchUpdates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    open_shop();
    benchmark::RunSpecifiedBenchmarks();
    // Interleaved rounds, so both figures see the same state of the file and its cache.
    double save_ms = 1e9, reference_ms = 1e9;
    for (int round = 0; round < 5; ++round) {
        save_ms = std::min(save_ms, mean_ms(save_once, 10));
        reference_ms = std::min(reference_ms, mean_ms(reference_once, 10));
    }
    std::printf("\nsave new 50-line purchase invoice with batches %.2f ms | 51 prepared inserts + 50 batch updates %.2f ms | x%.2f\n",
                save_ms, reference_ms, save_ms / reference_ms);
    return 0;
}
