// The stock position and the scheme discount report on two years of a busy shop (10,000 products,
// 200,000 invoices with a million lines, purchases and notes both ways): the stock position as of the
// first year's last day and as of the last day, product by product, by warehouse and per batch, each
// beside one plain grouped SELECT of the same lines and beside a plain scan of the line tables; the
// scheme report of a year beside a hand-written SQL over the same lines.
#include "core/db/database.h"
#include "core/reports/scheme_report.h"
#include "core/reports/stock_position.h"
#include "generated_file.h"
#include "timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace orva;
using namespace orva::reports;

namespace {

using bench::line;
using bench::median_ms;

// Raise when the generated content changes, so a cached file of an older shape is not reused.
constexpr int GENERATOR_VERSION = 1;
constexpr int PRODUCTS = 10000, CUSTOMERS = 2000;
constexpr int INVOICES = 200000, LINES = 5, PURCHASES = 20000, PURCHASE_LINES = 10, NOTES = 4000, NOTE_LINES = 3;
const QDate FIRST_DAY(2025, 4, 1);
const QDate FIRST_YEAR_END(2026, 3, 31);
const QDate LAST_DAY(2027, 3, 31);

qint64 g_company = 0;
qint64 g_warehouse = 0;
volatile double g_sink = 0;

QDateTime moment(std::mt19937& rng) {
    std::uniform_int_distribution<int> day(0, int(FIRST_DAY.daysTo(LAST_DAY))), secs(9 * 3600, 21 * 3600);
    return QDateTime(FIRST_DAY.addDays(day(rng)), QTime(0, 0).addSecs(secs(rng)));
}

void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    std::mt19937 rng(20270331);
    std::uniform_int_distribution<int> product(0, PRODUCTS - 1), customer(1, CUSTOMERS), unit_pick(0, 9), wh_pick(0, 2),
        scheme_pick(0, 9), qty(1, 12), batch(0, 39);
    Session s;
    Company company, neighbour;
    company.name = QStringLiteral("Busy Traders");
    neighbour.name = QStringLiteral("Next Door");
    const qint64 cid = database::insert(s, company);
    const qint64 other = database::insert(s, neighbour);
    InvoiceSettings settings;
    settings.company_id = cid;
    settings.warehouse_enabled = true;
    database::insert(s, settings);
    std::vector<qint64> units, warehouses, categories;
    for (const char* name : {"PCS", "BOX", "CASE"}) {
        Unit u;
        u.name = QString::fromLatin1(name);
        u.company_id = cid;
        units.push_back(database::insert(s, u));
    }
    for (const char* name : {"Main", "North", "South"}) {
        Warehouse w;
        w.name = QString::fromLatin1(name);
        w.company_id = cid;
        warehouses.push_back(database::insert(s, w));
    }
    for (int i = 0; i < 40; ++i) {
        Category c;
        c.name = QStringLiteral("Category %1").arg(i);
        c.company_id = cid;
        categories.push_back(database::insert(s, c));
    }
    std::vector<qint64> ids;
    {
        database::BulkInsert<Customer> cust(s);
        for (int i = 0; i < CUSTOMERS; ++i) {
            Customer c;
            c.name = QStringLiteral("Customer %1").arg(i);
            c.company_id = cid;
            cust.add(c);
        }
        database::BulkInsert<Product> prod(s);
        database::BulkInsert<ProductMultiUnit> further(s);
        for (int i = 0; i < PRODUCTS; ++i) {
            Product p;
            p.name = QStringLiteral("Product %1").arg(i, 5, 10, QChar('0'));
            p.code = QString::number(100000000 + i);
            p.base_unit_id = units[0];
            p.category_id = categories[size_t(i % 40)];
            p.warehouse_id = warehouses[size_t(i % 3)];
            p.opening_stock_qty = 200 + i % 50;
            p.company_id = cid;
            const qint64 id = prod.add(p);
            ids.push_back(id);
            ProductMultiUnit boxes;
            boxes.product_id = id;
            boxes.unit_id = units[1];
            boxes.conversion_rate = 12;
            boxes.company_id = cid;
            further.add(boxes);
            if (i % 4 == 0) {
                ProductMultiUnit cases;  // saved without a company, as older forms did
                cases.product_id = id;
                cases.unit_id = units[2];
                cases.conversion_rate = 144;
                further.add(cases);
            }
        }
    }
    auto unit = [&] {
        const int u = unit_pick(rng);
        return units[size_t(u < 8 ? 0 : u < 9 ? 1 : 2)];
    };
    {
        database::BulkInsert<Invoice> head(s);
        database::BulkInsert<InvoiceItem> line(s);
        for (int i = 0; i < INVOICES; ++i) {
            Invoice inv;
            inv.invoice_number = QStringLiteral("INV-%1").arg(i + 1);
            inv.customer_id = customer(rng);
            inv.invoice_date = moment(rng);
            inv.company_id = i % 25 == 0 ? other : cid;
            const qint64 id = head.add(inv);
            for (int l = 0; l < LINES; ++l) {
                InvoiceItem it;
                it.invoice_id = id;
                it.product_id = ids[size_t(product(rng))];
                it.unit_id = unit();
                it.quantity = qty(rng);
                it.rate = 50;
                it.warehouse_id = warehouses[size_t(wh_pick(rng))];
                const int sch = scheme_pick(rng);
                if (sch == 0) it.scheme_disc_pct = 5;
                if (sch == 1) it.scheme_flat_amt = 10;
                it.taxable_amount = it.quantity * 40 * (1 - it.scheme_disc_pct / 100) - it.scheme_flat_amt;
                it.total = it.taxable_amount * 1.18;
                if (l == 0) it.batch_number = QStringLiteral("B%1").arg(batch(rng), 2, 10, QChar('0'));
                line.add(it);
            }
        }
        database::BulkInsert<PurchaseInvoice> phead(s);
        database::BulkInsert<PurchaseInvoiceItem> pline(s);
        database::BulkInsert<ProductBatch> batches(s);
        for (int i = 0; i < PURCHASES; ++i) {
            PurchaseInvoice pi;
            pi.pi_number = QStringLiteral("PUR-%1").arg(i + 1);
            pi.supplier_id = 1;
            pi.pi_date = moment(rng);
            pi.company_id = cid;
            const qint64 id = phead.add(pi);
            for (int l = 0; l < PURCHASE_LINES; ++l) {
                PurchaseInvoiceItem it;
                it.pi_id = id;
                it.product_id = ids[size_t(product(rng))];
                it.unit_id = unit();
                it.quantity = qty(rng) * 4;
                it.warehouse_id = warehouses[size_t(wh_pick(rng))];
                if (l < 3) it.batch_number = QStringLiteral("B%1").arg(batch(rng), 2, 10, QChar('0'));
                pline.add(it);
                if (i < 500 && l == 0) {
                    ProductBatch b;
                    b.product_id = it.product_id;
                    b.batch_number = it.batch_number;
                    b.expiry_date = QDateTime(LAST_DAY.addDays(400), QTime(0, 0));
                    b.company_id = cid;
                    batches.add(b);
                }
            }
        }
        database::BulkInsert<CreditNote> nh(s);
        database::BulkInsert<CreditNoteItem> nl(s);
        for (int i = 0; i < NOTES; ++i) {
            CreditNote n;
            n.cn_number = QStringLiteral("N-%1").arg(i + 1);
            n.voucher_type = i % 3 ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
            n.note_type = i % 5 ? QStringLiteral("Products") : QStringLiteral("Amount");
            n.party_type = i % 3 ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            n.party_id = 1;
            n.party_name = QStringLiteral("party");
            n.cn_date = moment(rng);
            n.company_id = cid;
            const qint64 id = nh.add(n);
            if (n.note_type != QLatin1String("Products")) continue;
            for (int l = 0; l < NOTE_LINES; ++l) {
                CreditNoteItem it;
                it.cn_id = id;
                it.product_id = ids[size_t(product(rng))];
                it.unit_id = units[0];
                it.quantity = qty(rng);
                it.warehouse_id = warehouses[size_t(wh_pick(rng))];
                nl.add(it);
            }
        }
    }
    s.commit();
}

// ---- references

// One plain grouped SELECT per line table of the lines the report counts: dated up to the day, of the
// company, per product and unit (and warehouse or batch when the report narrows or splits by them).
void ref_grouped(const QDate& as_of, bool in_warehouse, bool batches) {
    Session s(Session::Access::Read);
    const QString end = Period::up_to(as_of).end();
    struct T {
        const char *header, *lines, *parent, *date;
        bool batched;
    } tables[] = {{"purchaseinvoice", "purchaseinvoiceitem", "pi_id", "pi_date", true},
                  {"invoice", "invoiceitem", "invoice_id", "invoice_date", true},
                  {"creditnote", "creditnoteitem", "cn_id", "cn_date", false}};
    double sum = 0;
    for (const T& t : tables) {
        if (batches && !t.batched) continue;
        QVariantList params{g_company, end};
        QString extra, group = QStringLiteral("li.product_id, li.unit_id");
        if (in_warehouse) {
            extra = QStringLiteral(" AND li.warehouse_id = ?");
            params << g_warehouse;
        }
        if (batches) group += QStringLiteral(", li.batch_number");
        QSqlQuery q = s.exec(QStringLiteral("SELECT %5, SUM(li.quantity) FROM %1 h JOIN %2 li ON li.%3 = h.id "
                                            "WHERE h.company_id = ? AND h.%4 < ?%6 GROUP BY %5")
                                 .arg(QLatin1String(t.header), QLatin1String(t.lines), QLatin1String(t.parent),
                                      QLatin1String(t.date), group, extra),
                             params);
        while (q.next()) sum += q.value(batches ? 3 : 2).toDouble();
    }
    QSqlQuery p = s.exec(QStringLiteral("SELECT id, name, code, opening_stock_qty FROM product WHERE company_id = ? ORDER BY name"),
                         {g_company});
    while (p.next()) sum += p.value(3).toDouble();
    g_sink = sum;
}

// A plain scan of every line of the tables the report reads: the columns it needs, through the same
// row reader, without headers, dates or units.
void ref_scan() {
    Session s(Session::Access::Read);
    double total = 0.0;
    for (const char* table : {"invoiceitem", "purchaseinvoiceitem", "creditnoteitem"})
        database::for_each_row(s, QStringLiteral("product_id, unit_id, quantity"), QStringLiteral("FROM %1").arg(QLatin1String(table)),
                               {}, [&](const database::RowView& r) { total += r.real(2) + double(r.integer(0) - r.integer(1)); });
    g_sink = total;
}

// The bare floor: SQLite adding up one column of each line table by itself.
void ref_sum() {
    Session s(Session::Access::Read);
    double total = 0.0;
    for (const char* table : {"invoiceitem", "purchaseinvoiceitem", "creditnoteitem"})
        total += s.scalar(QStringLiteral("SELECT SUM(quantity) FROM %1").arg(QLatin1String(table))).toDouble();
    g_sink = total;
}

void ref_scheme(const Period& year) {
    Session s(Session::Access::Read);
    QSqlQuery q = s.exec(QStringLiteral("SELECT h.invoice_number, h.invoice_date, c.name, p.name, li.quantity, u.name, li.rate, "
                                        "li.scheme_disc_pct, li.scheme_flat_amt, li.taxable_amount, li.total "
                                        "FROM invoice h JOIN invoiceitem li ON li.invoice_id = h.id "
                                        "LEFT JOIN customer c ON c.id = h.customer_id LEFT JOIN product p ON p.id = li.product_id "
                                        "LEFT JOIN unit u ON u.id = li.unit_id "
                                        "WHERE h.company_id = ? AND h.invoice_date >= ? AND h.invoice_date < ? "
                                        "AND (li.scheme_disc_pct > 0 OR li.scheme_flat_amt > 0) "
                                        "ORDER BY h.invoice_date DESC, h.invoice_number DESC"),
                         {g_company, year.start(), year.end()});
    double sum = 0;
    while (q.next()) {
        g_sink = q.value(0).toString().size() + q.value(2).toString().size() + q.value(3).toString().size();
        sum += q.value(9).toDouble() + q.value(10).toDouble();
    }
    g_sink = sum;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString path = bench::generated_file(QStringLiteral("orva_stock_scheme_reports_bench"), GENERATOR_VERSION, generate);
    database::use_database_file(path);
    database::create_db_and_tables();
    {
        Session s;
        g_company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
        g_warehouse = s.scalar("SELECT id FROM warehouse WHERE company_id = ? ORDER BY id LIMIT 1", {g_company}).toLongLong();
    }
    const int runs = 5;
    auto position = [](const QDate& day, bool in_warehouse, bool batches) {
        StockQuery q;
        q.as_of = day;
        if (in_warehouse) q.warehouse_id = g_warehouse;
        q.batches = batches;
        return [q] { g_sink = double(stock_position(g_company, q).size()); };
    };
    const Period year = Period::days(FIRST_DAY.addYears(1), LAST_DAY);

    const double first = median_ms(position(FIRST_YEAR_END, false, false), runs);
    const double first_ref = median_ms([] { ref_grouped(FIRST_YEAR_END, false, false); }, runs);
    const double last = median_ms(position(LAST_DAY, false, false), runs);
    const double last_ref = median_ms([] { ref_grouped(LAST_DAY, false, false); }, runs);
    const double scan = median_ms(ref_scan, runs);
    const double sum = median_ms(ref_sum, runs);
    const double wh = median_ms(position(LAST_DAY, true, false), runs);
    const double wh_ref = median_ms([] { ref_grouped(LAST_DAY, true, false); }, runs);
    const double batch = median_ms(position(LAST_DAY, false, true), runs);
    const double batch_ref = median_ms([] { ref_grouped(LAST_DAY, false, true); }, runs);
    const double scheme = median_ms([&] { g_sink = double(scheme_rows(g_company, year).size()); }, runs);
    const double scheme_ref = median_ms([&] { ref_scheme(year); }, runs);

    std::printf("\n");
    line("stock position of 10,000 products, first year's last day", first, "plain grouped SELECT of the same lines", first_ref);
    line("stock position of 10,000 products, last day", last, "plain grouped SELECT of the same lines", last_ref);
    line("stock position of 10,000 products, last day", last, "SQLite's own SUM over the line tables", sum);
    line("stock position of 10,000 products, last day", last, "plain scan of the lines' product, unit and quantity", scan);
    line("stock position in one warehouse, last day", wh, "plain grouped SELECT of the same lines", wh_ref);
    line("stock position by batch, last day", batch, "plain grouped SELECT of the same lines", batch_ref);
    line("scheme discount report, second year", scheme, "hand-written SQL over the same lines", scheme_ref);
    return 0;
}
