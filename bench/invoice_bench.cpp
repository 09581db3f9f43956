// Saving and opening a sales invoice on a working copy of the shared busy year: 10,000 products,
// 100,000 invoices with a million lines. The save of a new 50-line invoice through the core operation is shown beside its
// floor: one transaction inserting the same 51 rows with plain prepared statements plus one grouped
// query of the stock of the invoice's products.
#include "core/db/database.h"
#include "busy_year.h"
#include "core/stock/batchsystem.h"
#include "core/sales/document_lookups.h"
#include "core/sales/invoice_save.h"
#include "views/sales/invoice_form_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

using namespace orva;

namespace {

constexpr int LINES_PER_BILL = 50;

struct Shop {
    qint64 company = 0;
    std::optional<User> owner;  // filled at start: a User read before main would touch the clock too early
    qint64 customer = 0;
    qint64 base_unit = 0;
    qint64 box_unit = 0;
    std::vector<qint64> products;  // in stock, not kept in batches
    std::vector<qint64> boxed;     // of those, the ones also sold by the box
    qint64 stored_invoice = 0;
};
Shop g_shop;

// Every run works on a fresh copy of the busy year, so saves never reach the shared file. The bills
// draw on products the shop has plenty of.
void open_shop() {
    g_shop.company = bench::open_busy_year_copy(QStringLiteral("orva_invoice_bench"));
    const QHash<qint64, double> stock = batchsystem::get_all_products_stock(g_shop.company);
    Session s;
    g_shop.owner = database::first<User>(s, "username = ?", {bench::OWNER});
    g_shop.customer = s.scalar("SELECT min(id) + 1 FROM customer WHERE company_id = ?", {g_shop.company}).toLongLong();
    g_shop.base_unit = s.scalar("SELECT id FROM unit WHERE name = 'PCS' AND company_id = ?", {g_shop.company}).toLongLong();
    g_shop.box_unit = s.scalar("SELECT id FROM unit WHERE name = 'BOX' AND company_id = ?", {g_shop.company}).toLongLong();
    QSqlQuery q = s.exec("SELECT p.id, m.id IS NOT NULL FROM product p LEFT JOIN productmultiunit m ON m.product_id = p.id "
                         "AND m.unit_id = ? WHERE p.company_id = ? AND NOT EXISTS (SELECT 1 FROM productbatch b "
                         "WHERE b.product_id = p.id) ORDER BY p.id",
                         {g_shop.box_unit, g_shop.company});
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (stock.value(id) < 400) continue;
        g_shop.products.push_back(id);
        if (q.value(1).toBool()) g_shop.boxed.push_back(id);
    }
}

// A new bill of 50 different products, every fifth line in boxes.
sales::InvoiceDraft bill(int round) {
    sales::InvoiceDraft d;
    d.company_id = g_shop.company;
    d.customer_id = g_shop.customer;
    d.number = sales::propose_invoice_number(g_shop.company);
    d.invoice_date = QDate(2027, 3, 1);
    d.due_date = QDate(2027, 3, 31);
    d.footer = {"0", "0", "0", "0"};
    for (int l = 0; l < LINES_PER_BILL; ++l) {
        const std::vector<qint64>& from = l % 5 ? g_shop.products : g_shop.boxed;
        const qint64 product = from[size_t(round * 97 + l * 193) % from.size()];
        d.lines.push_back({product, l % 5 ? g_shop.base_unit : g_shop.box_unit, {}, std::nullopt,
                           {QString::number(1 + l % 7), "118", "5", "0", "0"}});
    }
    return d;
}

int g_round = 0;

double save_once() {
    const sales::SaveOutcome out = sales::save_invoice(bill(g_round++), g_shop.owner);
    if (!out.ok) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(out.message));
        std::exit(1);
    }
    return out.total;
}

// The floor: the same 51 rows through plain prepared statements in one transaction, and one grouped
// query of the stock of the bill's products over the three line tables.
void reference_once() {
    const sales::InvoiceDraft d = bill(g_round++);
    Session s;
    QSqlQuery header(s.connection());
    header.prepare("INSERT INTO invoice (invoice_number, customer_id, invoice_date, due_date, manual_discount, "
                   "previous_balance, additional_charges, paid_amount, subtotal, tax, cgst, sgst, igst, tax_type, "
                   "tcs_amount, total, status, company_id, created_at) "
                   "VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'CGST_SGST', 0, 0, 'Created', ?, ?)");
    header.addBindValue(QStringLiteral("REF-%1").arg(g_round));
    header.addBindValue(*d.customer_id);
    header.addBindValue("2027-03-01 10:00:00.000000");
    header.addBindValue("2027-03-31 00:00:00.000000");
    header.addBindValue(g_shop.company);
    header.addBindValue("2027-03-01 10:00:00.000000");
    if (!header.exec()) std::fprintf(stderr, "%s\n", qPrintable(header.lastError().text()));
    const qint64 id = header.lastInsertId().toLongLong();
    QSqlQuery line(s.connection());
    line.prepare("INSERT INTO invoiceitem (invoice_id, product_id, unit_id, quantity, rate, discount_percent, "
                 "scheme_disc_pct, scheme_flat_amt, taxable_amount, tax_rate, cgst_rate, cgst_amount, sgst_rate, "
                 "sgst_amount, igst_rate, igst_amount, total, warehouse_id, batch_number, mrp) "
                 "VALUES (?, ?, ?, ?, 118, 5, 0, 0, 100, 18, 9, 9, 9, 9, 0, 0, 118, NULL, NULL, 0)");
    QStringList marks;
    QVariantList ids;
    for (const auto& l : d.lines) {
        line.bindValue(0, id);
        line.bindValue(1, *l.product_id);
        line.bindValue(2, *l.unit_id);
        line.bindValue(3, l.texts.qty.toDouble());
        line.exec();
        marks << "?";
        ids << *l.product_id;
    }
    const QString in = marks.join(',');
    QVariantList params = ids;
    params << g_shop.company;
    params += ids;
    params << g_shop.company;
    params += ids;
    params << g_shop.company;
    QSqlQuery stock = s.exec(
        QStringLiteral("SELECT product_id, sum(q) FROM ("
                       " SELECT li.product_id, -li.quantity * coalesce(m.conversion_rate, 1) AS q FROM invoiceitem li"
                       " CROSS JOIN invoice h ON h.id = li.invoice_id LEFT JOIN productmultiunit m"
                       " ON m.product_id = li.product_id AND m.unit_id = li.unit_id"
                       " WHERE li.product_id IN (%1) AND h.company_id = ?"
                       " UNION ALL SELECT li.product_id, li.quantity * coalesce(m.conversion_rate, 1) FROM purchaseinvoiceitem li"
                       " CROSS JOIN purchaseinvoice h ON h.id = li.pi_id LEFT JOIN productmultiunit m"
                       " ON m.product_id = li.product_id AND m.unit_id = li.unit_id"
                       " WHERE li.product_id IN (%1) AND h.company_id = ?"
                       " UNION ALL SELECT id, opening_stock_qty FROM product WHERE id IN (%1) AND company_id = ?"
                       ") GROUP BY product_id")
            .arg(in),
        params);
    double sum = 0;
    while (stock.next()) sum += stock.value(1).toDouble();
    benchmark::DoNotOptimize(sum);
    s.commit();
}

template <class F>
double mean_ms(F&& f, int runs) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) f();
    return t.nsecsElapsed() / 1e6 / runs;
}

void BM_SaveNew50LineInvoice(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(save_once());
}
BENCHMARK(BM_SaveNew50LineInvoice)->Unit(benchmark::kMillisecond);

void BM_Reference51RowsAndGroupedStock(benchmark::State& state) {
    for (auto _ : state) reference_once();
}
BENCHMARK(BM_Reference51RowsAndGroupedStock)->Unit(benchmark::kMillisecond);

void BM_OpenFormOnStored50LineInvoice(benchmark::State& state) {
    views::InvoiceFormView form;
    for (auto _ : state) form.load_invoice(g_shop.stored_invoice, g_shop.company);
}
BENCHMARK(BM_OpenFormOnStored50LineInvoice)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    open_shop();
    {
        const sales::SaveOutcome stored = sales::save_invoice(bill(g_round++), g_shop.owner);
        g_shop.stored_invoice = stored.invoice_id;
    }
    benchmark::RunSpecifiedBenchmarks();

    // Interleaved rounds, so both figures see the same state of the file and its cache.
    double save_ms = 1e9, reference_ms = 1e9;
    for (int round = 0; round < 5; ++round) {
        save_ms = std::min(save_ms, mean_ms(save_once, 10));
        reference_ms = std::min(reference_ms, mean_ms(reference_once, 10));
    }
    views::InvoiceFormView form;
    const double open_ms = mean_ms([&] { form.load_invoice(g_shop.stored_invoice, g_shop.company); }, 5);
    std::printf("\nopen form on a stored 50-line invoice %.1f ms\n", open_ms);
    std::printf("save new 50-line invoice %.2f ms | 51 prepared inserts + grouped stock query %.2f ms | x%.2f\n", save_ms,
                reference_ms, save_ms / reference_ms);
    return 0;
}
