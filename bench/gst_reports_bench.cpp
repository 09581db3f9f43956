// Every GST return and summary on a year of a busy shop (100,000 invoices with a million lines,
// 10,000 products under 400 HSN codes, purchases, notes of all four kinds and expenses), for one
// month and for the whole year, each beside a hand-written query of the same sums.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "core/reports/gst_reports.h"
#include "busy_year.h"
#include "hand_scan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>
#include <array>
#include <map>
#include <tuple>
#include <unordered_map>

using namespace orva;

namespace {

// Times each GST return and summary for a month and for a year, and prints every time beside that
// of a reference query written by hand. figures() pairs each mode with its reference, and both the
// benchmark run and the printed table in main walk that same list. The company id set here by main
// is read when a closure or period() runs, not when the list is built, so the database must be
// opened before anything is timed. References return a meaningless grand total, which gives the
// compiler a result it must keep.
qint64 g_company = 0;

// Both dates belong to the range. Statements compare with an exclusive upper bound instead, which
// period() makes from the last day.
struct Range {
    const char* name;
    QDate from, to;
};
// period_lines recognises the month by the address of this object, so it must be handed on by
// reference or pointer. A copy would give the same sums but take the whole-table path meant for
// the year.
const Range MONTH{"month", bench::MONTH_FIRST, bench::MONTH_LAST};
const Range YEAR{"year", bench::FIRST_DAY, bench::LAST_DAY};

// Builds the values for the company, start and end placeholders, in that order, repeated once for
// each dated part of a statement. A range ending on 31 March binds 1 April, to go with the "<" in
// the SQL.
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
    // Names and other text that is not a number convert to 0, as do NULLs, so only the reading of
    // each cell matters and the total has no meaning as money.
    double acc = 0;
    const int cols = q.record().count();
    while (q.next())
        for (int c = 0; c < cols; ++c) acc += q.value(c).toDouble();
    return acc;
}

// One arg() call fills both %1 marks, because QString replaces every occurrence of the lowest
// numbered marker.
const QString P = QStringLiteral("company_id = ? AND %1 >= ? AND %1 < ?");
QString in(const char* col) { return P.arg(QLatin1String(col)); }

// Reference for the modes that need only totals. Nothing is joined, so each statement is a filter
// and a sum over one table.
double ref_sums(const Range& r) {
    // The five tables' sums, each its own statement.
    double t = 0;
    t += read_all("SELECT sum(subtotal), sum(cgst), sum(sgst), sum(igst), sum(tax) FROM invoice WHERE " + in("invoice_date"), period(r, 1));
    t += read_all("SELECT sum(subtotal), sum(cgst), sum(sgst), sum(igst), sum(tax) FROM purchaseinvoice WHERE " + in("pi_date"), period(r, 1));
    // Grouping by party and voucher type gives each kind of note its own row, so sales and
    // purchase notes are not lumped together.
    t += read_all("SELECT party_type, voucher_type, sum(amount), sum(cgst), sum(sgst), sum(igst), sum(tax_amount) FROM creditnote "
                  "WHERE " + in("cn_date") + " GROUP BY party_type, voucher_type", period(r, 1));
    t += read_all("SELECT sum(amount), sum(cgst), sum(sgst), sum(igst), sum(tax_amount) FROM expense WHERE " + in("expense_date") +
                  " AND tax_amount > 0", period(r, 1));
    // Expenses are read a second time without the tax condition, since the totals of all expenses
    // cannot be had from the taxed ones alone.
    t += read_all("SELECT sum(amount), sum(cgst), sum(sgst), sum(igst) FROM expense WHERE " + in("expense_date"), period(r, 1));
    return t;
}

double ref_gstr1(const Range& r) {
    // The replace puts the alias before every condition, giving "i.company_id = ? AND
    // i.invoice_date >= ? AND i.invoice_date < ?". Without it company_id would be ambiguous, as
    // customer has that column too. The left join keeps an invoice whose customer row is not
    // found.
    return read_all("SELECT i.invoice_date, i.invoice_number, c.name, c.gstin, i.subtotal, i.cgst, i.sgst, i.igst, i.tax, i.total "
                    "FROM invoice i LEFT JOIN customer c ON c.id = i.customer_id AND c.company_id = i.company_id WHERE i." +
                        in("invoice_date").replace(" AND ", " AND i.") + " ORDER BY i.id",
                    period(r, 1)) +
           read_all("SELECT cn_date, cn_number, party_name, amount, cgst, sgst, igst, tax_amount, net_amount FROM creditnote WHERE " +
                        in("cn_date") + " AND party_type = 'Customer' ORDER BY id",
                    period(r, 1));
}

double ref_gstr2(const Range& r) {
    // Three row sets are read one after the other: purchases with their supplier, notes to
    // suppliers, and only those expenses that carry tax. Each has the same three placeholders, so
    // each gets its own period(r, 1).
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

// The lines of the period's headers, as a hand-written program reads them: a year by one pass over the
// line table in record order keeping the lines of the period's headers, a month from its headers
// through the parent index.
template <class F>
void period_lines(const Range& r, const char* header, const char* date, const char* lines, const char* parent, const char* cols,
                  F&& each) {
    const QVariantList p = period(r, 1);
    // Compares addresses, not dates. The second argument of each() is the index of the first
    // requested column, which differs between the two paths, so callbacks must count from it.
    if (&r == &MONTH) {
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 h JOIN %3 l ON l.%4 = h.id WHERE h.company_id = ? AND h.%5 >= ? AND h.%5 < ?")
                                   .arg(cols, header, lines, parent, date).toUtf8();
        bench::hand_scan(sql.constData(), p, [&](const bench::HandRow& l) { each(l, 0); });
        return;
    }
    // One byte per header id, 1 when the header lies in the period. This turns the join into an
    // array lookup while the line table is read in a single pass.
    std::vector<char> in;
    const QByteArray heads = QStringLiteral("SELECT id FROM %1 WHERE company_id = ? AND %2 >= ? AND %2 < ?").arg(header, date).toUtf8();
    bench::hand_scan(heads.constData(), p, [&](const bench::HandRow& h) {
        const qint64 id = h.integer(0);
        // Doubling keeps the number of resizes small: id 10 on an empty table gives 22 entries,
        // enough up to id 21. Earlier marks stay and the new entries are 0.
        if (id >= qint64(in.size())) in.resize(size_t(id + 1) * 2, 0);
        in[size_t(id)] = 1;
    });
    // The parent id is selected in front of the requested columns, which therefore start at index
    // 1 here. Lines of all companies are read, and the marks alone decide which count.
    const QByteArray sql = QStringLiteral("SELECT l.%1, %2 FROM %3 l").arg(parent, cols, lines).toUtf8();
    bench::hand_scan(sql.constData(), {}, [&](const bench::HandRow& l) {
        const qint64 id = l.integer(0);
        // An id past the end belongs to a header outside the period, so the bounds test is part of
        // the filter as well as a guard. A NULL parent reads as 0 through SQLite.
        if (id >= 0 && id < qint64(in.size()) && in[size_t(id)]) each(bench::HandRow{l.st}, 1);
    });
}

double ref_hsn(const Range& r) {
    // Products to their code's slot, further units to their rate, then the lines summed per slot.
    std::unordered_map<qint64, int> slot;
    std::map<std::string, int> code_slot;
    // Empty and NULL codes are both turned into 'N/A', so such products share one slot.
    bench::hand_scan("SELECT id, coalesce(nullif(hsn_code, ''), 'N/A') FROM product WHERE company_id = ?", {g_company},
                     [&](const bench::HandRow& p) {
                         // The size is taken before the insertion, so a new code gets the next
                         // free number and a known one keeps its own. Codes A, B, A give slots 0,
                         // 1, 0.
                         auto [it, added] = code_slot.emplace(p.text(1), int(code_slot.size()));
                         slot.emplace(p.integer(0), it->second);
                     });
    std::unordered_map<qint64, std::pair<qint64, double>> rate;  // product * 2^20 + unit -> (row, rate)
    bench::hand_scan("SELECT id, product_id, unit_id, conversion_rate FROM productmultiunit WHERE company_id = ? OR company_id IS NULL",
                     {g_company}, [&](const bench::HandRow& m) {
                         // Product 3 with unit 5 gives the key 3 * 1048576 + 5 = 3145733. Unit ids
                         // must stay below 1048576, or two pairs could share a key.
                         auto& e = rate[(m.integer(1) << 20) + m.integer(2)];
                         // When a product and unit have several rows, the one with the highest id
                         // wins whatever order the scan returns them in.
                         if (m.integer(0) >= e.first) e = {m.integer(0), m.real(3)};
                     });
    // The additional last slot collects lines whose product is not among the company's products,
    // so their amounts are not lost.
    std::vector<std::array<double, 5>> sums(code_slot.size() + 1, {0, 0, 0, 0, 0});
    // Expects product, unit, quantity and then the four amounts in consecutive columns from at,
    // which is the order of the column list passed to period_lines below.
    auto add = [&](const bench::HandRow& l, int at) {
        auto s = slot.find(l.integer(at));
        auto& g = sums[s == slot.end() ? code_slot.size() : size_t(s->second)];
        auto c = rate.find((l.integer(at) << 20) + l.integer(at + 1));
        // The quantity is converted before it is summed: 2 of a unit with rate 12 add 24. A unit
        // with no conversion row counts as 1.
        g[0] += l.real(at + 2) * (c == rate.end() ? 1.0 : c->second.second);
        for (int k = 0; k < 4; ++k) g[size_t(k + 1)] += l.real(at + 3 + k);
    };
    period_lines(r, "invoice", "invoice_date", "invoiceitem", "invoice_id",
                 "l.product_id, l.unit_id, l.quantity, l.taxable_amount, l.cgst_amount, l.sgst_amount, l.igst_amount",
                 [&](const bench::HandRow& l, int at) { add(l, at); });
    double acc = 0;
    for (const auto& g : sums)
        for (double v : g) acc += v;
    return acc;
}

// The floor of the HSN and rate summaries: one plain pass over the line columns they need.
double scan_floor() {
    double acc = 0;
    // There is no join, date test or grouping here, which is why the time can serve as a lower
    // mark for the real summaries.
    bench::hand_scan("SELECT invoice_id, product_id, unit_id, quantity, taxable_amount, cgst_amount, sgst_amount, igst_amount "
                     "FROM invoiceitem",
                     {}, [&](const bench::HandRow& l) { acc += l.real(4) + l.integer(0); });
    return acc;
}

double ref_rate(const Range& r) {
    double acc = 0;
    for (const auto& [header, date, lines, parent] :
         {std::tuple{"invoice", "invoice_date", "invoiceitem", "invoice_id"}, std::tuple{"purchaseinvoice", "pi_date", "purchaseinvoiceitem", "pi_id"}}) {
        // Declared inside the loop, so sales and purchases at the same rate stay in separate
        // groups. A rate seen for the first time starts with four zeros.
        std::map<double, std::array<double, 4>> groups;
        period_lines(r, header, date, lines, parent, "l.tax_rate, l.taxable_amount, l.cgst_amount, l.sgst_amount, l.igst_amount",
                     [&](const bench::HandRow& l, int at) {
                         auto& g = groups[l.real(at)];
                         for (int k = 0; k < 4; ++k) g[size_t(k)] += l.real(at + 1 + k);
                     });
        for (const auto& [rate, g] : groups) acc += rate + g[0] + g[1] + g[2] + g[3];
    }
    return acc;
}

double ref_state(const Range& r) {
    // The previous balance is taken off the total so that an amount carried over from earlier is
    // not counted again. The inner join leaves out invoices without a customer row.
    return read_all("SELECT c.state, count(*), sum(h.subtotal), sum(h.cgst), sum(h.sgst), sum(h.igst), sum(h.total - h.previous_balance) "
                    "FROM invoice h JOIN customer c ON c.id = h.customer_id "
                    "WHERE h.company_id = ? AND h.invoice_date >= ? AND h.invoice_date < ? GROUP BY c.state ORDER BY c.state",
                    period(r, 1));
}

double ref_party(const Range& r) {
    // UNION ALL keeps a customer and a supplier with the same name and GSTIN as two rows. The
    // ordering applies to the combined result and so names columns by position. Both halves have
    // their own three placeholders, hence period(r, 2).
    return read_all("SELECT c.name, c.gstin, sum(h.subtotal), sum(h.cgst), sum(h.sgst), sum(h.igst) FROM invoice h "
                    "JOIN customer c ON c.id = h.customer_id WHERE h.company_id = ? AND h.invoice_date >= ? AND h.invoice_date < ? "
                    "GROUP BY c.name, c.gstin UNION ALL SELECT c.name, c.gstin, sum(h.subtotal), sum(h.cgst), sum(h.sgst), sum(h.igst) "
                    "FROM purchaseinvoice h JOIN supplier c ON c.id = h.supplier_id "
                    "WHERE h.company_id = ? AND h.pi_date >= ? AND h.pi_date < ? GROUP BY c.name, c.gstin ORDER BY 1, 2",
                    period(r, 2));
}

double ref_rcm(const Range& r) {
    // Picks purchases that carry tax although the supplier has no GSTIN. The coalesce makes a NULL
    // number count like an empty one.
    return read_all("SELECT h.pi_number, h.pi_date, c.name, h.subtotal, h.cgst, h.sgst, h.igst FROM purchaseinvoice h "
                    "JOIN supplier c ON c.id = h.supplier_id WHERE h.company_id = ? AND h.pi_date >= ? AND h.pi_date < ? "
                    "AND coalesce(c.gstin, '') = '' AND h.cgst + h.sgst + h.igst > 0 ORDER BY h.id",
                    period(r, 1));
}

template <class F>
double median_ms(F&& f, int runs) {
    // This first call is not timed, so the cost of filling caches does not enter the figures.
    f();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Five runs give the third smallest time, and an even count gives the upper of the two middle
    // ones. At least one run is needed, as the index would otherwise point into an empty vector.
    return times[times.size() / 2];
}

// One row of the printed table. run discards its result itself, while ref returns its total and
// leaves that to the caller.
struct Figure {
    QString name;
    std::function<void(const Range&)> run;
    QString reference;
    std::function<double(const Range&)> ref;
};

std::vector<Figure> figures() {
    std::vector<Figure> out;
    // The references and the names below are matched to ReturnMode by position, so a change in the
    // order of the enum must be made in both arrays.
    const std::function<double(const Range&)> return_refs[] = {ref_gstr1, ref_gstr2, ref_sums, ref_sums, ref_sums};
    const char* return_ref_names[] = {"hand-written invoice and note rows", "hand-written purchase, note and expense rows",
                                      "hand-written sums", "hand-written sums", "hand-written sums"};
    // Returns come first and summaries after them, and the position in the list is the index
    // BM_GstMode receives. The closure copies m because it outlives the loop.
    for (int m = 0; m < 5; ++m)
        out.push_back({gst::mode_text(gst::ReturnMode(m)),
                       [m](const Range& r) { benchmark::DoNotOptimize(gst::compute_return(g_company, gst::ReturnMode(m), r.from, r.to)); },
                       QString::fromLatin1(return_ref_names[m]), return_refs[m]});
    for (int m = 0; m < gst::summary_mode_entries().size(); ++m) {
        const auto mode = gst::SummaryMode(m);
        // Modes without a case of their own in the switch keep the plain sums as their reference.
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
    // Built once on the first call and shared by the later ones, since the function is entered
    // again for every pair of arguments.
    static const auto all = figures();
    const Figure& f = all[size_t(state.range(0))];
    const Range& r = state.range(1) ? YEAR : MONTH;
    for (auto _ : state) f.run(r);
    state.SetLabel(f.name.toStdString() + (state.range(1) ? " year" : " month"));
}
// The range includes both ends, so there are 18 indices, each with month and year: 36 benchmarks.
// Five are returns, which leaves 13 for summaries. The bound is fixed and the lookup unchecked, so
// it must change together with the list.
BENCHMARK(BM_GstMode)->ArgsProduct({benchmark::CreateDenseRange(0, 17, 1), {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Needs the application object above, and must come before the benchmarks because every query
    // binds this id.
    g_company = bench::open_busy_year();
    benchmark::RunSpecifiedBenchmarks();

    const int runs = 5;
    std::printf("\n");
    for (const Figure& f : figures())
        for (const Range* r : {&MONTH, &YEAR}) {
            // The pointers lead to the two global ranges themselves, so the address test in
            // period_lines still works for the references.
            const double ms = median_ms([&] { f.run(*r); }, runs);
            const double ref_ms = median_ms([&] { benchmark::DoNotOptimize(f.ref(*r)); }, runs);
            // The factor is the program's time over the reference's: 30 ms against 20 ms prints
            // x1.50, so below 1 the program is faster.
            std::printf("%s %s %.2f ms | %s %.2f ms | x%.2f\n", qPrintable(f.name), r->name, ms, qPrintable(f.reference),
                        ref_ms, ms / ref_ms);
        }
    // Measured apart from the table because it belongs to no mode and takes no range. The HSN
    // summary is timed again right after it, so that the two are compared under like conditions.
    const double floor_ms = median_ms([] { benchmark::DoNotOptimize(scan_floor()); }, runs);
    const double hsn_ms = median_ms([] { benchmark::DoNotOptimize(gst::compute_summary(g_company, gst::SummaryMode::Hsn, YEAR.from, YEAR.to)); }, runs);
    std::printf("HSN Summary year %.2f ms | plain scan of the line columns it needs %.2f ms | x%.2f\n", hsn_ms, floor_ms, hsn_ms / floor_ms);
    return 0;
}
