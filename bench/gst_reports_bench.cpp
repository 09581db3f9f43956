// Every GST return and summary on a year of a busy shop (100,000 invoices with a million lines,
// 10,000 products under 400 HSN codes, purchases, notes of all four kinds and expenses), for one
// month and for the whole year, each beside a hand-written query of the same sums.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "core/reports/gst_reports.h"
#include "generated_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace orva;

namespace {

constexpr int GENERATOR_VERSION = 1;
constexpr int CUSTOMERS = 2000;
constexpr int SUPPLIERS = 300;
constexpr int PRODUCTS = 10000;
constexpr int INVOICES = 100000;
constexpr int LINES_PER_INVOICE = 10;
constexpr int PURCHASES = 10000;
constexpr int LINES_PER_PURCHASE = 5;
constexpr int NOTES = 2000;
constexpr int EXPENSES = 5000;
const double RATES[] = {0, 5, 12, 18, 28};
const char* const STATES[] = {"Maharashtra", "Karnataka", "Gujarat", "Tamil Nadu", "Delhi", "Kerala", "Goa", ""};

qint64 g_company = 0;

QDateTime moment(std::mt19937& rng) {
    std::uniform_int_distribution<int> day(0, 364), secs(0, 86399);
    return QDateTime(QDate(2026, 4, 1).addDays(day(rng)), QTime(0, 0).addSecs(secs(rng)));
}

void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    auth::register_user("bench", "b@x.in", "pw", "Bench", QString(), "Bench Traders");
    Session s;
    const qint64 cid = *database::first<User>(s, "username = 'bench'")->company_id;
    const qint64 pcs = database::first<Unit>(s, "company_id = ? AND name = 'PCS'", {cid})->id.value();
    const qint64 box = database::first<Unit>(s, "company_id = ? AND name = 'BOX'", {cid})->id.value();
    std::mt19937 rng(20260401);
    std::uniform_real_distribution<double> money(50.0, 5000.0), qty(1.0, 20.0);
    std::uniform_int_distribution<int> pick(0, 1 << 30);

    std::vector<qint64> customers, suppliers, products;
    {
        database::BulkInsert<Customer> ins(s);
        for (int i = 0; i < CUSTOMERS; ++i) {
            Customer c;
            c.name = QStringLiteral("Customer %1").arg(i);
            c.state = QString::fromLatin1(STATES[i % 8]);
            if (i % 3) c.gstin = QStringLiteral("27AAAC%1Z5").arg(i, 6, 10, QChar('0'));
            c.company_id = cid;
            customers.push_back(ins.add(c));
        }
    }
    {
        database::BulkInsert<Supplier> ins(s);
        for (int i = 0; i < SUPPLIERS; ++i) {
            Supplier c;
            c.name = QStringLiteral("Supplier %1").arg(i);
            if (i % 4) c.gstin = QStringLiteral("29BBBS%1Z1").arg(i, 6, 10, QChar('0'));
            c.company_id = cid;
            suppliers.push_back(ins.add(c));
        }
    }
    {
        database::BulkInsert<Product> ins(s);
        database::BulkInsert<ProductMultiUnit> conv(s);
        for (int i = 0; i < PRODUCTS; ++i) {
            Product p;
            p.name = QStringLiteral("Product %1").arg(i);
            p.code = QStringLiteral("%1").arg(100000000 + i);
            if (i % 50) p.hsn_code = QStringLiteral("%1").arg(i % 400 * 17 % 10000, 4, 10, QChar('0'));
            p.base_unit_id = pcs;
            p.company_id = cid;
            const qint64 id = ins.add(p);
            products.push_back(id);
            if (i % 5 == 0) {
                ProductMultiUnit m;
                m.product_id = id;
                m.unit_id = box;
                m.conversion_rate = 12;
                conv.add(m);
            }
        }
    }
    // Lines of one document with their tax split; the header gets the sums.
    auto make_lines = [&](auto& head, auto& lines, auto proto, auto parent, qint64 id, int count, bool inter) {
        double sub = 0, c = 0, g = 0;
        for (int l = 0; l < count; ++l) {
            auto it = proto;
            it.*parent = id;
            it.product_id = products[size_t(pick(rng)) % products.size()];
            it.unit_id = pick(rng) % 4 ? pcs : box;
            it.quantity = qty(rng);
            it.tax_rate = RATES[pick(rng) % 5];
            it.taxable_amount = money(rng);
            const double tax = it.taxable_amount * it.tax_rate / 100;
            it.cgst_amount = it.sgst_amount = inter ? 0 : tax / 2;
            it.igst_amount = inter ? tax : 0;
            it.total = it.taxable_amount + tax;
            sub += it.taxable_amount;
            c += it.cgst_amount;
            g += it.igst_amount;
            lines.add(it);
        }
        head.subtotal = sub;
        head.cgst = head.sgst = c;
        head.igst = g;
        head.tax = 2 * c + g;
        head.total = sub + head.tax + head.previous_balance;
    };
    {
        database::BulkInsert<Invoice> heads(s);
        database::BulkInsert<InvoiceItem> lines(s);
        for (int i = 0; i < INVOICES; ++i) {
            Invoice inv;
            inv.invoice_number = QStringLiteral("INV-%1").arg(i + 1);
            inv.customer_id = customers[size_t(pick(rng)) % customers.size()];
            inv.invoice_date = moment(rng);
            inv.previous_balance = i % 10 == 0 ? 250.0 : 0.0;
            inv.company_id = cid;
            // the header's sums are known only after its lines: the header is added first and updated
            const qint64 id = heads.add(inv);
            Invoice sums = inv;
            make_lines(sums, lines, InvoiceItem{}, &InvoiceItem::invoice_id, id, LINES_PER_INVOICE, i % 7 == 0);
            s.exec("UPDATE invoice SET subtotal = ?, cgst = ?, sgst = ?, igst = ?, tax = ?, total = ? WHERE id = ?",
                   {sums.subtotal, sums.cgst, sums.sgst, sums.igst, sums.tax, sums.total, id});
        }
    }
    {
        database::BulkInsert<PurchaseInvoice> heads(s);
        database::BulkInsert<PurchaseInvoiceItem> lines(s);
        for (int i = 0; i < PURCHASES; ++i) {
            PurchaseInvoice pi;
            pi.pi_number = QStringLiteral("PUR-%1").arg(i + 1);
            pi.supplier_id = suppliers[size_t(pick(rng)) % suppliers.size()];
            pi.pi_date = moment(rng);
            pi.company_id = cid;
            const qint64 id = heads.add(pi);
            PurchaseInvoice sums = pi;
            make_lines(sums, lines, PurchaseInvoiceItem{}, &PurchaseInvoiceItem::pi_id, id, LINES_PER_PURCHASE, i % 5 == 0);
            s.exec("UPDATE purchaseinvoice SET subtotal = ?, cgst = ?, sgst = ?, igst = ?, tax = ?, total = ? WHERE id = ?",
                   {sums.subtotal, sums.cgst, sums.sgst, sums.igst, sums.tax, sums.total, id});
        }
    }
    {
        database::BulkInsert<CreditNote> ins(s);
        for (int i = 0; i < NOTES; ++i) {
            CreditNote n;
            n.cn_number = QStringLiteral("CN%1").arg(i + 1, 4, 10, QChar('0'));
            n.voucher_type = i % 2 ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
            n.note_type = QStringLiteral("Amount");
            n.party_type = i % 3 ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            n.party_id = i % 3 ? customers[size_t(i) % customers.size()] : suppliers[size_t(i) % suppliers.size()];
            n.party_name = QStringLiteral("party");
            n.cn_date = moment(rng);
            n.amount = money(rng) / 10;
            n.cgst = n.sgst = n.amount * 0.09;
            n.tax_amount = 2 * n.cgst;
            n.net_amount = n.amount + n.tax_amount;
            n.company_id = cid;
            ins.add(n);
        }
    }
    {
        database::BulkInsert<Expense> ins(s);
        for (int i = 0; i < EXPENSES; ++i) {
            Expense e;
            e.voucher_number = QStringLiteral("EXP-%1").arg(i + 1);
            e.expense_date = moment(rng);
            e.expense_category_name = QStringLiteral("Rent");
            e.amount = money(rng);
            if (i % 2) {
                e.cgst = e.sgst = e.amount * 0.09;
                e.tax_amount = 2 * e.cgst;
            }
            e.net_amount = e.amount + e.tax_amount;
            e.company_id = cid;
            ins.add(e);
        }
    }
    s.commit();
}

struct Range {
    const char* name;
    QDate from, to;
};
const Range MONTH{"month", {2026, 11, 1}, {2026, 11, 30}};
const Range YEAR{"year", {2026, 4, 1}, {2027, 3, 31}};

QVariantList period(const Range& r, int times) {
    QVariantList out;
    for (int i = 0; i < times; ++i)
        out << g_company << db::date_to_text(r.from) << db::date_to_text(r.to.addDays(1));
    return out;
}

// Runs a statement and adds up every numeric column of every row, as a reader of the figures would.
double read_all(const QString& sql, const QVariantList& params) {
    Session s;
    QSqlQuery q = s.exec(sql, params);
    double acc = 0;
    const int cols = q.record().count();
    while (q.next())
        for (int c = 0; c < cols; ++c) acc += q.value(c).toDouble();
    return acc;
}

const QString P = QStringLiteral("company_id = ? AND %1 >= ? AND %1 < ?");
QString in(const char* col) { return P.arg(QLatin1String(col)); }

double ref_sums(const Range& r) {
    // The five tables' sums, each its own statement.
    double t = 0;
    t += read_all("SELECT sum(subtotal), sum(cgst), sum(sgst), sum(igst), sum(tax) FROM invoice WHERE " + in("invoice_date"), period(r, 1));
    t += read_all("SELECT sum(subtotal), sum(cgst), sum(sgst), sum(igst), sum(tax) FROM purchaseinvoice WHERE " + in("pi_date"), period(r, 1));
    t += read_all("SELECT party_type, voucher_type, sum(amount), sum(cgst), sum(sgst), sum(igst), sum(tax_amount) FROM creditnote "
                  "WHERE " + in("cn_date") + " GROUP BY party_type, voucher_type", period(r, 1));
    t += read_all("SELECT sum(amount), sum(cgst), sum(sgst), sum(igst), sum(tax_amount) FROM expense WHERE " + in("expense_date") +
                  " AND tax_amount > 0", period(r, 1));
    t += read_all("SELECT sum(amount), sum(cgst), sum(sgst), sum(igst) FROM expense WHERE " + in("expense_date"), period(r, 1));
    return t;
}

double ref_gstr1(const Range& r) {
    return read_all("SELECT i.invoice_date, i.invoice_number, c.name, c.gstin, i.subtotal, i.cgst, i.sgst, i.igst, i.tax, i.total "
                    "FROM invoice i LEFT JOIN customer c ON c.id = i.customer_id AND c.company_id = i.company_id WHERE i." +
                        in("invoice_date").replace(" AND ", " AND i.") + " ORDER BY i.id",
                    period(r, 1)) +
           read_all("SELECT cn_date, cn_number, party_name, amount, cgst, sgst, igst, tax_amount, net_amount FROM creditnote WHERE " +
                        in("cn_date") + " AND party_type = 'Customer' ORDER BY id",
                    period(r, 1));
}

double ref_gstr2(const Range& r) {
    return read_all("SELECT i.pi_date, i.pi_number, c.name, c.gstin, i.subtotal, i.cgst, i.sgst, i.igst, i.tax, i.total "
                    "FROM purchaseinvoice i LEFT JOIN supplier c ON c.id = i.supplier_id AND c.company_id = i.company_id WHERE i." +
                        in("pi_date").replace(" AND ", " AND i.") + " ORDER BY i.id",
                    period(r, 1)) +
           read_all("SELECT cn_date, cn_number, party_name, amount, cgst, sgst, igst, tax_amount, net_amount FROM creditnote WHERE " +
                        in("cn_date") + " AND party_type = 'Supplier' ORDER BY id",
                    period(r, 1)) +
           read_all("SELECT expense_date, voucher_number, description, amount, cgst, sgst, igst, tax_amount, net_amount FROM expense "
                    "WHERE " + in("expense_date") + " AND tax_amount > 0 ORDER BY id",
                    period(r, 1));
}

double ref_hsn(const Range& r) {
    return read_all("SELECT coalesce(p.hsn_code, 'N/A') AS g, sum(l.quantity * coalesce((SELECT m.conversion_rate FROM productmultiunit m "
                    "WHERE m.product_id = l.product_id AND m.unit_id = l.unit_id ORDER BY m.id DESC LIMIT 1), 1)), "
                    "sum(l.taxable_amount), sum(l.cgst_amount), sum(l.sgst_amount), sum(l.igst_amount) "
                    "FROM invoiceitem l JOIN invoice h ON h.id = l.invoice_id LEFT JOIN product p ON p.id = l.product_id "
                    "WHERE h.company_id = ? AND h.invoice_date >= ? AND h.invoice_date < ? GROUP BY g ORDER BY g",
                    period(r, 1));
}

double ref_rate(const Range& r) {
    return read_all("SELECT l.tax_rate, sum(l.taxable_amount), sum(l.cgst_amount), sum(l.sgst_amount), sum(l.igst_amount) "
                    "FROM invoiceitem l JOIN invoice h ON h.id = l.invoice_id "
                    "WHERE h.company_id = ? AND h.invoice_date >= ? AND h.invoice_date < ? GROUP BY l.tax_rate "
                    "UNION ALL SELECT l.tax_rate, sum(l.taxable_amount), sum(l.cgst_amount), sum(l.sgst_amount), sum(l.igst_amount) "
                    "FROM purchaseinvoiceitem l JOIN purchaseinvoice h ON h.id = l.pi_id "
                    "WHERE h.company_id = ? AND h.pi_date >= ? AND h.pi_date < ? GROUP BY l.tax_rate",
                    period(r, 2));
}

double ref_state(const Range& r) {
    return read_all("SELECT c.state, count(*), sum(h.subtotal), sum(h.cgst), sum(h.sgst), sum(h.igst), sum(h.total - h.previous_balance) "
                    "FROM invoice h JOIN customer c ON c.id = h.customer_id "
                    "WHERE h.company_id = ? AND h.invoice_date >= ? AND h.invoice_date < ? GROUP BY c.state ORDER BY c.state",
                    period(r, 1));
}

double ref_party(const Range& r) {
    return read_all("SELECT c.name, c.gstin, sum(h.subtotal), sum(h.cgst), sum(h.sgst), sum(h.igst) FROM invoice h "
                    "JOIN customer c ON c.id = h.customer_id WHERE h.company_id = ? AND h.invoice_date >= ? AND h.invoice_date < ? "
                    "GROUP BY c.name, c.gstin UNION ALL SELECT c.name, c.gstin, sum(h.subtotal), sum(h.cgst), sum(h.sgst), sum(h.igst) "
                    "FROM purchaseinvoice h JOIN supplier c ON c.id = h.supplier_id "
                    "WHERE h.company_id = ? AND h.pi_date >= ? AND h.pi_date < ? GROUP BY c.name, c.gstin ORDER BY 1, 2",
                    period(r, 2));
}

double ref_rcm(const Range& r) {
    return read_all("SELECT h.pi_number, h.pi_date, c.name, h.subtotal, h.cgst, h.sgst, h.igst FROM purchaseinvoice h "
                    "JOIN supplier c ON c.id = h.supplier_id WHERE h.company_id = ? AND h.pi_date >= ? AND h.pi_date < ? "
                    "AND coalesce(c.gstin, '') = '' AND h.cgst + h.sgst + h.igst > 0 ORDER BY h.id",
                    period(r, 1));
}

template <class F>
double median_ms(F&& f, int runs) {
    f();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Figure {
    QString name;
    std::function<void(const Range&)> run;
    QString reference;
    std::function<double(const Range&)> ref;
};

std::vector<Figure> figures() {
    std::vector<Figure> out;
    const std::function<double(const Range&)> return_refs[] = {ref_gstr1, ref_gstr2, ref_sums, ref_sums, ref_sums};
    const char* return_ref_names[] = {"hand-written invoice and note rows", "hand-written purchase, note and expense rows",
                                      "hand-written sums", "hand-written sums", "hand-written sums"};
    for (int m = 0; m < 5; ++m)
        out.push_back({gst::mode_text(gst::ReturnMode(m)),
                       [m](const Range& r) { benchmark::DoNotOptimize(gst::compute_return(g_company, gst::ReturnMode(m), r.from, r.to)); },
                       QString::fromLatin1(return_ref_names[m]), return_refs[m]});
    for (int m = 0; m < gst::summary_mode_entries().size(); ++m) {
        const auto mode = gst::SummaryMode(m);
        std::function<double(const Range&)> ref = ref_sums;
        QString ref_name = QStringLiteral("hand-written sums");
        switch (mode) {
        case gst::SummaryMode::Hsn: ref = ref_hsn, ref_name = QStringLiteral("hand-written HSN groups"); break;
        case gst::SummaryMode::TaxRate: ref = ref_rate, ref_name = QStringLiteral("hand-written rate groups"); break;
        case gst::SummaryMode::StateWise: ref = ref_state, ref_name = QStringLiteral("hand-written state groups"); break;
        case gst::SummaryMode::PartyWise: ref = ref_party, ref_name = QStringLiteral("hand-written party groups"); break;
        case gst::SummaryMode::ReverseCharge: ref = ref_rcm, ref_name = QStringLiteral("hand-written RCM rows"); break;
        default: break;
        }
        out.push_back({gst::mode_text(mode),
                       [mode](const Range& r) { benchmark::DoNotOptimize(gst::compute_summary(g_company, mode, r.from, r.to)); },
                       ref_name, ref});
    }
    return out;
}

void BM_GstMode(benchmark::State& state) {
    static const auto all = figures();
    const Figure& f = all[size_t(state.range(0))];
    const Range& r = state.range(1) ? YEAR : MONTH;
    for (auto _ : state) f.run(r);
    state.SetLabel(f.name.toStdString() + (state.range(1) ? " year" : " month"));
}
BENCHMARK(BM_GstMode)->ArgsProduct({benchmark::CreateDenseRange(0, 17, 1), {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString path = bench::generated_file(QStringLiteral("orva_gst_reports_bench"), GENERATOR_VERSION, generate);
    database::use_database_file(path);
    database::create_db_and_tables();
    {
        Session s;
        g_company = *database::first<User>(s, "username = 'bench'")->company_id;
    }
    benchmark::RunSpecifiedBenchmarks();

    const int runs = 5;
    std::printf("\n");
    for (const Figure& f : figures())
        for (const Range* r : {&MONTH, &YEAR}) {
            const double ms = median_ms([&] { f.run(*r); }, runs);
            const double ref_ms = median_ms([&] { benchmark::DoNotOptimize(f.ref(*r)); }, runs);
            std::printf("%s %s %.2f ms | %s %.2f ms | x%.2f\n", qPrintable(f.name), r->name, ms, qPrintable(f.reference),
                        ref_ms, ms / ref_ms);
        }
    return 0;
}
