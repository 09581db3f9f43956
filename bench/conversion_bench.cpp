// Converting a sales order into an invoice on a busy shop's file: 2,000 products with 20 batches each
// (40,000 purchase lines) and 20,000 stored invoices of ten lines drawing on them, warehouses and
// batches on. The conversion of a 50-line order, every line split over the batches earliest expiry
// first, is shown beside its floor: one transaction inserting the same invoice's rows with prepared
// statements plus one read of each product's batches.
#include "core/db/database.h"
#include "core/sales/convert_so_to_invoice.h"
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
constexpr int PRODUCTS = 2000;
constexpr int BATCHES = 20;
constexpr int INVOICES = 20000;
constexpr int INVOICE_LINES = 10;
constexpr int ORDER_LINES = 50;

struct Shop {
    qint64 company = 0;
    std::optional<User> owner;
    qint64 customer = 0;
    qint64 base_unit = 0;
    qint64 box_unit = 0;
    std::vector<qint64> products;
};
Shop g_shop;

void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    QRandomGenerator rng(17);
    Session s;
    InvoiceSettings settings;
    settings.next_invoice_number = INVOICES + 1;
    settings.warehouse_enabled = true;
    settings.batch_system_enabled = true;
    const bench::ShopSeed seed = bench::seed_shop(s, "Kerala", settings, {"Main", "North"}, true);
    const qint64 cid = seed.company;
    const std::vector<qint64>& units = seed.units;
    const std::vector<qint64>& warehouses = seed.warehouses;
    Customer customer;
    customer.name = "Retailer";
    customer.company_id = cid;
    database::insert(s, customer);
    Supplier sup;
    sup.name = "Maker";
    sup.company_id = cid;
    database::insert(s, sup);

    database::BulkInsert<Product> products(s);
    database::BulkInsert<ProductMultiUnit> further(s);
    database::BulkInsert<ProductBatch> batches(s);
    database::BulkInsert<PurchaseInvoice> purchases(s);
    database::BulkInsert<PurchaseInvoiceItem> bought(s);
    std::vector<qint64> ids;
    const QDateTime year_start(QDate(2026, 4, 1), QTime(9, 0));
    for (int i = 0; i < PRODUCTS; ++i) {
        Product p;
        p.name = QStringLiteral("Product %1").arg(i);
        p.code = QString::number(100000000 + i);
        p.base_unit_id = units[0];
        p.tax_percentage = 18;
        p.sale_rate = 118;
        p.opening_stock_qty = 50;
        p.company_id = cid;
        ids.push_back(products.add(p));
        bench::add_box_of_twelve(further, ids.back(), units[1]);
        // One purchase brings the product's twenty batches, each with its own expiry.
        PurchaseInvoice pi;
        pi.pi_number = QStringLiteral("PUR%1").arg(i + 1, 5, 10, QChar('0'));
        pi.supplier_id = *sup.id;
        pi.pi_date = year_start.addSecs(i * 600);
        pi.company_id = cid;
        purchases.add(pi);
        for (int b = 0; b < BATCHES; ++b) {
            ProductBatch batch;
            batch.product_id = ids.back();
            batch.batch_number = QStringLiteral("B%1").arg(b);
            batch.expiry_date = QDateTime(QDate(2027, 1, 1).addDays(int(rng.bounded(700))), QTime(0, 0));
            batch.stock_qty = 400;
            batch.company_id = cid;
            batches.add(batch);
            PurchaseInvoiceItem item;
            item.pi_id = *pi.id;
            item.product_id = ids.back();
            item.unit_id = units[0];
            item.quantity = 400;
            item.batch_number = batch.batch_number;
            item.warehouse_id = warehouses[size_t(b % 2)];
            bought.add(item);
        }
    }
    database::BulkInsert<Invoice> invoices(s);
    database::BulkInsert<InvoiceItem> sold(s);
    for (int i = 0; i < INVOICES; ++i) {
        Invoice inv;
        inv.invoice_number = QStringLiteral("INV%1").arg(i + 1, 4, 10, QChar('0'));
        inv.customer_id = *customer.id;
        inv.invoice_date = year_start.addSecs(i * 1200);
        inv.company_id = cid;
        invoices.add(inv);
        for (int l = 0; l < INVOICE_LINES; ++l) {
            InvoiceItem item;
            item.invoice_id = *inv.id;
            item.product_id = ids[rng.bounded(PRODUCTS)];
            item.unit_id = units[0];
            item.quantity = rng.bounded(1, 20);
            const int b = int(rng.bounded(BATCHES));
            item.batch_number = QStringLiteral("B%1").arg(b);
            item.warehouse_id = warehouses[size_t(b % 2)];
            sold.add(item);
        }
    }
    s.commit();
}

void open_shop() {
    const QString work = QDir::temp().filePath(QStringLiteral("orva_conversion_bench_work.ov"));
    QFile::remove(work);
    database::remove_side_files(work);
    QFile::copy(bench::generated_file(QStringLiteral("orva_conversion_bench"), GENERATOR_VERSION, generate), work);
    database::use_database_file(work);
    database::create_db_and_tables();
    Session s;
    g_shop.company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
    g_shop.owner = database::first<User>(s, "company_id = ?", {g_shop.company});
    g_shop.customer = s.scalar("SELECT min(id) FROM customer WHERE company_id = ?", {g_shop.company}).toLongLong();
    g_shop.base_unit = s.scalar("SELECT id FROM unit WHERE name = 'PCS' AND company_id = ?", {g_shop.company}).toLongLong();
    g_shop.box_unit = s.scalar("SELECT id FROM unit WHERE name = 'BOX' AND company_id = ?", {g_shop.company}).toLongLong();
    QSqlQuery q = s.exec("SELECT id FROM product WHERE company_id = ? ORDER BY id", {g_shop.company});
    while (q.next()) g_shop.products.push_back(q.value(0).toLongLong());
}

int g_round = 0;

// A stored order of 50 different products, every fifth line in boxes, each line larger than what a
// batch holds, so that every line draws on two batches or more. Written straight, outside the timed part.
qint64 new_order() {
    const int round = g_round++;
    Session s;
    SalesOrder so;
    so.so_number = QStringLiteral("SO%1").arg(round);
    so.customer_id = g_shop.customer;
    so.so_date = QDateTime(QDate(2027, 3, 1), QTime(10, 0));
    so.due_date = QDateTime(QDate(2027, 3, 15), QTime(0, 0));
    so.subtotal = 100.0 * ORDER_LINES;
    so.cgst = so.sgst = 9.0 * ORDER_LINES;
    so.tax = 18.0 * ORDER_LINES;
    so.total = 118.0 * ORDER_LINES;
    so.company_id = g_shop.company;
    database::insert(s, so);
    database::BulkInsert<SalesOrderItem> lines(s);
    for (int l = 0; l < ORDER_LINES; ++l) {
        SalesOrderItem item;
        item.so_id = *so.id;
        item.product_id = g_shop.products[size_t((round * 97 + l * 37) % PRODUCTS)];
        item.unit_id = l % 5 ? g_shop.base_unit : g_shop.box_unit;
        item.quantity = l % 5 ? 450 + l : 40;  // 40 boxes: 480 pieces
        item.rate = 118;
        item.taxable_amount = 100;
        item.tax_rate = 18;
        item.cgst_rate = item.sgst_rate = 9;
        item.cgst_amount = item.sgst_amount = 9;
        item.total = 118;
        lines.add(item);
    }
    s.commit();
    return *so.id;
}

ConversionResult g_last;

void convert_once(qint64 so_id) {
    g_last = sales::convert_so_to_invoice(so_id, g_shop.company, g_shop.owner);
    if (!g_last.ok) {
        std::fprintf(stderr, "conversion failed: %s\n", qPrintable(g_last.error));
        std::exit(1);
    }
}

// The floor: the rows the conversion wrote for the last order (header and split lines), inserted again
// through prepared statements in one transaction, plus one read of each product's batches. Returns
// the header's id, for take_back().
qint64 reference_once() {
    std::vector<InvoiceItem> rows;
    {
        Session s(Session::Access::Read);
        rows = database::select<InvoiceItem>(s, "invoice_id = ?", {g_last.invoice_id});
    }
    Session s;
    QSqlQuery header(s.connection());
    header.prepare("INSERT INTO invoice (invoice_number, customer_id, so_id, invoice_date, due_date, manual_discount, "
                   "previous_balance, additional_charges, paid_amount, subtotal, tax, cgst, sgst, igst, tax_type, "
                   "tcs_amount, total, status, company_id, created_at) "
                   "VALUES (?, ?, NULL, ?, ?, 0, 0, 0, 0, 5000, 900, 450, 450, 0, 'CGST_SGST', 0, 5900, 'Created', ?, ?)");
    header.addBindValue(QStringLiteral("REF-%1").arg(g_round++));
    header.addBindValue(g_shop.customer);
    header.addBindValue("2027-03-01 10:00:00.000000");
    header.addBindValue("2027-03-15 00:00:00.000000");
    header.addBindValue(g_shop.company);
    header.addBindValue("2027-03-01 10:00:00.000000");
    if (!header.exec()) std::fprintf(stderr, "%s\n", qPrintable(header.lastError().text()));
    const qint64 id = header.lastInsertId().toLongLong();
    QSqlQuery batches(s.connection());
    // "+company_id" keeps the lookup on the product's index, as the core's own batch reads do.
    batches.prepare("SELECT batch_number, expiry_date, stock_qty FROM productbatch WHERE product_id = ? AND +company_id = ?");
    QSqlQuery line(s.connection());
    line.prepare("INSERT INTO invoiceitem (invoice_id, product_id, unit_id, quantity, rate, discount_percent, "
                 "scheme_disc_pct, scheme_flat_amt, taxable_amount, tax_rate, cgst_rate, cgst_amount, sgst_rate, "
                 "sgst_amount, igst_rate, igst_amount, total, warehouse_id, batch_number, mrp) "
                 "VALUES (?, ?, ?, ?, 118, 0, 0, 0, ?, 18, 9, ?, 9, ?, 0, 0, ?, ?, ?, 0)");
    qint64 last_product = 0;
    for (const InvoiceItem& r : rows) {
        if (r.product_id != last_product) {
            batches.bindValue(0, r.product_id);
            batches.bindValue(1, g_shop.company);
            batches.exec();
            while (batches.next()) benchmark::DoNotOptimize(batches.value(2).toDouble());
            last_product = r.product_id;
        }
        line.bindValue(0, id);
        line.bindValue(1, r.product_id);
        line.bindValue(2, r.unit_id);
        line.bindValue(3, r.quantity);
        line.bindValue(4, r.taxable_amount);
        line.bindValue(5, r.cgst_amount);
        line.bindValue(6, r.sgst_amount);
        line.bindValue(7, r.total);
        line.bindValue(8, r.warehouse_id ? QVariant(*r.warehouse_id) : QVariant());
        line.bindValue(9, r.batch_number);
        line.exec();
    }
    s.commit();
    return id;
}

// Removes a reference's rows again (untimed), so that the copies never eat the stock later
// conversions draw on.
void take_back(qint64 invoice_id) {
    Session s;
    s.exec("DELETE FROM invoiceitem WHERE invoice_id = ?", {invoice_id});
    s.exec("DELETE FROM invoice WHERE id = ?", {invoice_id});
    s.commit();
}

void BM_Convert50LineOrderOverBatches(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 so = new_order();
        state.ResumeTiming();
        convert_once(so);
    }
}
BENCHMARK(BM_Convert50LineOrderOverBatches)->Unit(benchmark::kMillisecond);

void BM_ReferenceRowsAndBatchReads(benchmark::State& state) {
    for (auto _ : state) {
        const qint64 id = reference_once();
        state.PauseTiming();
        take_back(id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReferenceRowsAndBatchReads)->Unit(benchmark::kMillisecond);

// Mean of `runs` conversions, each of a fresh order written beforehand.
double convert_ms(int runs) {
    std::vector<qint64> orders;
    for (int i = 0; i < runs; ++i) orders.push_back(new_order());
    QElapsedTimer t;
    t.start();
    for (qint64 so : orders) convert_once(so);
    return t.nsecsElapsed() / 1e6 / runs;
}

double reference_ms(int runs) {
    qint64 ns = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const qint64 id = reference_once();
        ns += t.nsecsElapsed();
        take_back(id);
    }
    return ns / 1e6 / runs;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    open_shop();
    benchmark::RunSpecifiedBenchmarks();
    // Interleaved rounds, so both figures see the same state of the file and its cache.
    double conversion = 1e9, reference = 1e9;
    for (int round = 0; round < 5; ++round) {
        conversion = std::min(conversion, convert_ms(10));
        reference = std::min(reference, reference_ms(10));
    }
    std::printf("\nconvert 50-line order over 20 batches a product %.2f ms | prepared inserts of its rows + batch reads %.2f ms | x%.2f\n",
                conversion, reference, conversion / reference);
    return 0;
}
