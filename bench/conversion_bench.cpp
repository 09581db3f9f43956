// Converting a sales order into an invoice on a working copy of the shared busy year, with warehouses
// and batches on: 600 products kept in ten batches each, restocked by one purchase, among a million
// sales lines drawing on them. The conversion of a 50-line order, every line asking half as much again
// as the product's fullest batch so that it splits over the batches earliest expiry first, is shown
// beside its floor: one transaction inserting the same invoice's rows with prepared statements plus
// one read of each product's batches. Each conversion is taken back untimed, so the stock stays.
#include "core/db/database.h"
#include "core/sales/convert_so_to_invoice.h"
#include "busy_year.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

using namespace orva;

namespace {

constexpr int ORDER_LINES = 50;

// A product kept in batches, and the quantity in base units an order line asks of it: half as much
// again as its fullest batch holds, so that the line draws on two batches or more.
struct Batched {
    qint64 id;
    double line_qty;
};

struct Shop {
    qint64 company = 0;
    std::optional<User> owner;
    qint64 customer = 0;
    qint64 base_unit = 0;
    qint64 box_unit = 0;
    std::vector<Batched> products;
    std::vector<Batched> boxed;  // of those, the ones also sold by the box
};
Shop g_shop;

// The shop takes in a purchase of 400 of every batch before the orders come, saved as the purchase
// form would leave it: its lines under each batch and product's warehouse, each batch's counter raised.
void restock(Session& s) {
    PurchaseInvoice pi;
    pi.pi_number = QStringLiteral("PUR-RESTOCK");
    pi.supplier_id = s.scalar("SELECT min(id) FROM supplier WHERE company_id = ?", {g_shop.company}).toLongLong();
    pi.pi_date = pi.created_at = QDateTime(QDate(2027, 2, 1), QTime(10, 0));
    pi.company_id = g_shop.company;
    database::insert(s, pi);
    database::BulkInsert<PurchaseInvoiceItem> bought(s);
    QSqlQuery q = s.exec("SELECT b.product_id, b.batch_number, p.warehouse_id FROM productbatch b JOIN product p ON p.id = b.product_id "
                         "WHERE b.company_id = ? ORDER BY b.id",
                         {g_shop.company});
    while (q.next()) {
        PurchaseInvoiceItem item;
        item.pi_id = *pi.id;
        item.product_id = q.value(0).toLongLong();
        item.unit_id = g_shop.base_unit;
        item.quantity = 400;
        item.batch_number = q.value(1).toString();
        if (!q.value(2).isNull()) item.warehouse_id = q.value(2).toLongLong();
        bought.add(item);
    }
    s.exec("UPDATE productbatch SET stock_qty = stock_qty + 400 WHERE company_id = ?", {g_shop.company});
}

// What each batch holds after the year's lines, per product: the fullest batch sets the line's quantity.
void read_batched(Session& s) {
    QSqlQuery q = s.exec(
        "SELECT product_id, max(held), EXISTS (SELECT 1 FROM productmultiunit m WHERE m.product_id = t.product_id AND m.unit_id = ?) "
        "FROM (SELECT product_id, batch_number, sum(q) AS held FROM ("
        " SELECT li.product_id, li.batch_number, li.quantity * coalesce(m.conversion_rate, 1) AS q FROM purchaseinvoiceitem li"
        " LEFT JOIN productmultiunit m ON m.product_id = li.product_id AND m.unit_id = li.unit_id WHERE li.batch_number <> ''"
        " UNION ALL SELECT li.product_id, li.batch_number, -li.quantity * coalesce(m.conversion_rate, 1) FROM invoiceitem li"
        " LEFT JOIN productmultiunit m ON m.product_id = li.product_id AND m.unit_id = li.unit_id WHERE li.batch_number <> ''"
        ") GROUP BY product_id, batch_number) t GROUP BY product_id ORDER BY product_id",
        {g_shop.box_unit});
    while (q.next()) {
        const Batched b{q.value(0).toLongLong(), std::ceil(q.value(1).toDouble() * 1.5)};
        g_shop.products.push_back(b);
        if (q.value(2).toBool()) g_shop.boxed.push_back(b);
    }
}

// Every run works on a fresh copy of the busy year, so saves never reach the shared file; in it the
// shop works with warehouses and batches on.
void open_shop() {
    g_shop.company = bench::open_busy_year_copy(QStringLiteral("orva_conversion_bench"));
    Session s;
    g_shop.owner = database::first<User>(s, "username = ?", {bench::OWNER});
    g_shop.customer = s.scalar("SELECT min(id) + 1 FROM customer WHERE company_id = ?", {g_shop.company}).toLongLong();
    g_shop.base_unit = s.scalar("SELECT id FROM unit WHERE name = 'PCS' AND company_id = ?", {g_shop.company}).toLongLong();
    g_shop.box_unit = s.scalar("SELECT id FROM unit WHERE name = 'BOX' AND company_id = ?", {g_shop.company}).toLongLong();
    s.exec("UPDATE invoicesettings SET warehouse_enabled = 1, batch_system_enabled = 1 WHERE company_id = ?", {g_shop.company});
    restock(s);
    read_batched(s);
    s.commit();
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
        const std::vector<Batched>& from = l % 5 ? g_shop.products : g_shop.boxed;
        const Batched& p = from[size_t(round * 97 + l * 37) % from.size()];
        item.product_id = p.id;
        item.unit_id = l % 5 ? g_shop.base_unit : g_shop.box_unit;
        item.quantity = l % 5 ? p.line_qty : std::ceil(p.line_qty / 12);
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
std::vector<InvoiceItem> g_last_rows;  // the rows the last conversion wrote

void convert_once(qint64 so_id) {
    g_last = sales::convert_so_to_invoice(so_id, g_shop.company, g_shop.owner);
    if (!g_last.ok) {
        std::fprintf(stderr, "conversion failed: %s\n", qPrintable(g_last.error));
        std::exit(1);
    }
}

// What a hand-written conversion reads before it splits: the order's products' stock per batch and
// warehouse from their purchase and sales lines in one grouped query, through the lines' product index.
double read_buckets(Session& s, const std::vector<InvoiceItem>& rows) {
    QStringList marks;
    QVariantList ids;
    for (const InvoiceItem& r : rows) {
        if (!ids.isEmpty() && ids.back().toLongLong() == r.product_id) continue;
        marks << "?";
        ids << r.product_id;
    }
    const QString in = marks.join(',');
    QVariantList params = ids;
    params << g_shop.company;
    params += ids;
    params << g_shop.company;
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT product_id, batch_number, warehouse_id, sum(q) FROM ("
                       " SELECT li.product_id, li.batch_number, li.warehouse_id, li.quantity * coalesce(m.conversion_rate, 1) AS q"
                       " FROM purchaseinvoiceitem li CROSS JOIN purchaseinvoice h ON h.id = li.pi_id LEFT JOIN productmultiunit m"
                       " ON m.product_id = li.product_id AND m.unit_id = li.unit_id WHERE li.product_id IN (%1) AND h.company_id = ?"
                       " UNION ALL SELECT li.product_id, li.batch_number, li.warehouse_id, -li.quantity * coalesce(m.conversion_rate, 1)"
                       " FROM invoiceitem li CROSS JOIN invoice h ON h.id = li.invoice_id LEFT JOIN productmultiunit m"
                       " ON m.product_id = li.product_id AND m.unit_id = li.unit_id WHERE li.product_id IN (%1) AND h.company_id = ?"
                       ") GROUP BY product_id, batch_number, warehouse_id")
            .arg(in),
        params);
    double sum = 0;
    while (q.next()) sum += q.value(3).toDouble();
    return sum;
}

// The counters of the batches the rows draw on, lowered (`sign` -1) or given back (+1).
void move_counters(Session& s, const std::vector<InvoiceItem>& rows, double sign) {
    QSqlQuery batch(s.connection());
    batch.prepare("UPDATE productbatch SET stock_qty = stock_qty + ? WHERE product_id = ? AND batch_number = ? AND company_id = ?");
    for (const InvoiceItem& r : rows) {
        if (r.batch_number.isEmpty()) continue;
        batch.bindValue(0, sign * r.quantity * (r.unit_id == g_shop.box_unit ? 12 : 1));
        batch.bindValue(1, r.product_id);
        batch.bindValue(2, r.batch_number);
        batch.bindValue(3, g_shop.company);
        batch.exec();
    }
}

// Takes a conversion back again (untimed): its rows kept for the reference, its batches' counters
// given back and its invoice removed, so that later orders find the same stock.
void give_back(qint64 invoice_id) {
    Session s;
    g_last_rows = database::select<InvoiceItem>(s, "invoice_id = ?", {invoice_id});
    move_counters(s, g_last_rows, 1);
    s.exec("DELETE FROM invoiceitem WHERE invoice_id = ?", {invoice_id});
    s.exec("DELETE FROM invoice WHERE id = ?", {invoice_id});
    s.commit();
}

// The reference: the stock the split needs read in one grouped query, the rows the conversion wrote for
// the last order (header and split lines) inserted again through prepared statements in one
// transaction with one read of each product's batches, and the batches' counters lowered. Returns the
// header's id, for take_back().
qint64 reference_once() {
    const std::vector<InvoiceItem>& rows = g_last_rows;
    Session s;
    benchmark::DoNotOptimize(read_buckets(s, rows));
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
    move_counters(s, rows, -1);
    s.commit();
    return id;
}

// Removes a reference's rows again (untimed), so that the copies never eat the stock later
// conversions draw on.
void take_back(qint64 invoice_id) {
    Session s;
    move_counters(s, g_last_rows, 1);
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
        state.PauseTiming();
        give_back(g_last.invoice_id);
        state.ResumeTiming();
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
    std::vector<qint64> invoices;
    QElapsedTimer t;
    t.start();
    for (qint64 so : orders) {
        convert_once(so);
        invoices.push_back(g_last.invoice_id);
    }
    const double ms = t.nsecsElapsed() / 1e6 / runs;
    for (qint64 id : invoices) give_back(id);
    return ms;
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
    convert_once(new_order());
    give_back(g_last.invoice_id);
    benchmark::RunSpecifiedBenchmarks();
    // Interleaved rounds, so both figures see the same state of the file and its cache.
    double conversion = 1e9, reference = 1e9;
    for (int round = 0; round < 5; ++round) {
        conversion = std::min(conversion, convert_ms(10));
        reference = std::min(reference, reference_ms(10));
    }
    std::printf("\nconvert 50-line order over 10 batches a product %.2f ms | grouped stock query, prepared inserts of its rows, batch reads and counters %.2f ms | x%.2f\n",
                conversion, reference, conversion / reference);
    return 0;
}
