/*
 * Computes the GST returns and GST summaries of a company for a period and writes either of them
 * to a workbook. The figures come by two routes: period_sums gathers everything by kind in one
 * statement for the figure-only reports, while the others run their own queries over documents or
 * lines. Both routes end in rows of typed cells, which the screen and the export read alike, so
 * headers and cells must agree in number and order. Customer credit notes and supplier debit notes
 * lower their side; customer debit notes and supplier credit notes raise it.
 */
#include "core/reports/gst_reports.h"

#include "core/reports/report_frame.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/stock/batchsystem.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <limits>
#include <optional>
#include <unordered_map>

namespace orva::gst {
namespace {

using database::Session;
using doc_kinds::Kind;

// These two texts are compared with the stored party_type of the notes, and they also appear as
// the Type column of the party-wise summary.
const QString CUSTOMER = QStringLiteral("Customer");
const QString SUPPLIER = QStringLiteral("Supplier");

const doc_kinds::DocKind& kind(Kind k) { return doc_kinds::of(k); }
// The voucher types are taken from the table of document kinds, so the texts bound in the queries
// match what that table defines.
QString credit_type() { return kind(Kind::CreditNoteAmount).voucher_type; }
QString debit_type() { return kind(Kind::DebitNoteAmount).voucher_type; }

// The half-open period as bound values ("col >= start AND col < end").
struct Bounds {
    QVariant start, end;
};
Bounds bounds(const QDate& from, const QDate& to) {
    const auto p = reports::Period::days(from, to);
    return {p.start(), p.end()};
}

// "WHERE company = ? AND date >= ? AND date < ?" of one kind, over the alias given.
QString in_period(const doc_kinds::DocKind& k, const QString& alias = {}) {
    // The returned text does not contain the word WHERE; callers write it themselves. It holds
    // three placeholders, which must be bound as company, start and end.
    const QString p = alias.isEmpty() ? QString() : alias + '.';
    return QStringLiteral("%1%2 = ? AND %1%3 >= ? AND %1%3 < ?").arg(p, k.company, k.date);
}

// Expects five neighbouring columns in the order taxable, CGST, SGST, IGST, tax. A select that
// feeds it must keep that order.
Heads heads_of(const QSqlQuery& q, int first) {
    return {q.value(first).toDouble(), q.value(first + 1).toDouble(), q.value(first + 2).toDouble(),
            q.value(first + 3).toDouble(), q.value(first + 4).toDouble()};
}

// dd-MM-yyyy of a stored date-time text.
QString day_of(const QString& stored) {
    // "2024-03-05 10:20:00" becomes "05-03-2024" by moving the pieces of text, without parsing a
    // date. Anything shorter than ten characters, an empty text included, is returned unchanged.
    if (stored.size() < 10) return stored;
    return stored.mid(8, 2) + '-' + stored.mid(5, 2) + '-' + stored.left(4);
}

QString or_na(const QString& s, const QString& fallback = QStringLiteral("N/A")) {
    return s.isEmpty() ? fallback : s;
}

// Gives six cells, one label and five amounts, matching the headers of the GSTR-3B, GSTR-9 and
// GSTR-4 tables.
Row heads_row(const QString& label, const Heads& h, bool bold = false) {
    return {{Cell::of_text(label), Cell::amount(h.taxable), Cell::amount(h.cgst), Cell::amount(h.sgst),
             Cell::amount(h.igst), Cell::amount(h.tax)},
            bold};
}

// Relies on the layout of document_row: four texts in cells 0 to 3, then taxable, CGST, SGST, IGST
// and tax in 4 to 8. The total amount in cell 9 does not enter the strip. The row functions pass
// 1.0 because the notes' amounts already carry their sign.
void add_signed(Heads& strip, const Row& row, double sign) {
    strip.taxable += sign * row.cells[4].value;
    strip.cgst += sign * row.cells[5].value;
    strip.sgst += sign * row.cells[6].value;
    strip.igst += sign * row.cells[7].value;
    strip.tax += sign * row.cells[8].value;
}

// A row of one document: its four texts, with room for the six amounts that follow them, so that a
// year of rows holds no spare cells.
Row document_row(std::initializer_list<Cell> texts) {
    // Reserving before the insert gives one allocation of ten cells; letting the vector grow by
    // itself could leave unused capacity in each row.
    Row row;
    row.cells.reserve(texts.size() + 6);
    row.cells.insert(row.cells.end(), texts);
    return row;
}

// Rows of the notes of one party and type, negated where they lower the side's figures.
void note_rows(Session& s, qint64 cid, const Bounds& b, const QString& party_type, const QString& voucher_type,
               const QString& prefix, double sign, ReturnReport& r) {
    // The table and its columns are looked up once, under the credit note kind, for both voucher
    // types; the bound type then picks the notes. With sign -1 a note of 1000 taxable and 90 CGST
    // enters the table and the strip as -1000 and -90.
    const auto& k = kind(Kind::CreditNoteAmount);
    QSqlQuery q = s.exec(QStringLiteral("SELECT cn_date, cn_number, party_name, amount, cgst, sgst, igst, tax_amount, "
                                        "net_amount FROM \"%1\" WHERE %2 AND party_type = ? AND voucher_type = ? ORDER BY id")
                             .arg(k.header, in_period(k)),
                         {cid, b.start, b.end, party_type, voucher_type});
    reports::SharedTexts shared;
    while (q.next()) {
        Row row = document_row({Cell::of_text(shared(day_of(q.value(0).toString()))), Cell::of_text(prefix + q.value(1).toString()),
                                Cell::of_text(shared(or_na(q.value(2).toString()))), Cell::of_text(QStringLiteral("N/A"))});
        // 0.0 - x rather than -x would turn a zero into +0; the table shows either sign of zero as 0.00.
        for (int i = 3; i <= 8; ++i) row.cells.push_back(Cell::amount(sign * q.value(i).toDouble()));
        add_signed(r.strip, row, 1.0);
        r.rows.push_back(std::move(row));
    }
}

// Rows of sales or purchase invoices with their party looked up within the company.
void invoice_rows(Session& s, qint64 cid, const Bounds& b, Kind which, const QString& missing, ReturnReport& r) {
    // The join is a left one, so an invoice whose party is not found in the company still counts
    // in the return. Taking previous_balance off the total leaves the document's own amount,
    // without a balance carried in from earlier.
    const auto& k = kind(which);
    QSqlQuery q = s.exec(QStringLiteral("SELECT h.%1, h.%2, p.id IS NOT NULL, p.name, p.gstin, h.subtotal, h.cgst, h.sgst, "
                                        "h.igst, h.tax, h.total - h.previous_balance FROM \"%3\" h "
                                        "LEFT JOIN \"%4\" p ON p.id = h.%5 AND p.company_id = h.%6 WHERE %7 ORDER BY h.id")
                             .arg(k.date, k.number, k.header, k.party_table, k.party, k.company, in_period(k, "h")),
                         {cid, b.start, b.end});
    reports::SharedTexts shared;
    while (q.next()) {
        // Tells a missing party from one with an empty name: the first shows `missing` and "N/A",
        // the second keeps its empty name, with "N/A" standing in for an empty GSTIN only.
        const bool exists = q.value(2).toBool();
        Row row = document_row({Cell::of_text(shared(day_of(q.value(0).toString()))), Cell::of_text(q.value(1).toString()),
                                Cell::of_text(exists ? shared(q.value(3).toString()) : missing),
                                Cell::of_text(exists ? shared(or_na(q.value(4).toString())) : QStringLiteral("N/A"))});
        // Columns 5 to 10 fill cells 4 to 9: taxable, the three taxes, their total and the
        // document total. add_signed depends on this order.
        for (int i = 5; i <= 10; ++i) row.cells.push_back(Cell::amount(q.value(i).toDouble()));
        add_signed(r.strip, row, 1.0);
        r.rows.push_back(std::move(row));
    }
}

// Only expenses that carry tax are listed, since the GSTR-2 total counts input tax. inward() uses
// the same choice through taxed_expenses, so the two agree on which expenses belong.
void expense_rows(Session& s, qint64 cid, const Bounds& b, ReturnReport& r) {
    const auto& k = kind(Kind::Expense);
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1, %2, description, expense_category_name, amount, cgst, sgst, igst, "
                                        "tax_amount, net_amount FROM \"%3\" WHERE %4 AND tax_amount > 0 ORDER BY id")
                             .arg(k.date, k.number, k.header, in_period(k)),
                         {cid, b.start, b.end});
    reports::SharedTexts shared;
    while (q.next()) {
        // The description names the expense; the category name stands in when there is none.
        const QString what = q.value(2).toString().isEmpty() ? q.value(3).toString() : q.value(2).toString();
        Row row = document_row({Cell::of_text(shared(day_of(q.value(0).toString()))), Cell::of_text(q.value(1).toString()),
                                Cell::of_text(shared(QStringLiteral("Exp: ") + what)), Cell::of_text(QStringLiteral("N/A"))});
        for (int i = 4; i <= 9; ++i) row.cells.push_back(Cell::amount(q.value(i).toDouble()));
        add_signed(r.strip, row, 1.0);
        r.rows.push_back(std::move(row));
    }
}

}  // namespace

QString fmt(double value) { return reports::fmt_zero(value); }

QString card_money(double value) { return QStringLiteral("₹") + fmt(value); }

// A count is cut to a whole number and a quantity shows two decimals, while the cell itself keeps
// the unrounded double for sums and export.
QString Cell::shown() const {
    switch (kind) {
    case Kind::Text: return text;
    case Kind::Amount: return fmt(value);
    case Kind::Quantity: return grouped(value, 2);
    case Kind::Count: return QString::number(qint64(value));
    }
    return text;
}

Heads& Heads::operator+=(const Heads& o) {
    taxable += o.taxable;
    cgst += o.cgst;
    sgst += o.sgst;
    igst += o.igst;
    tax += o.tax;
    return *this;
}

Heads& Heads::operator-=(const Heads& o) {
    taxable -= o.taxable;
    cgst -= o.cgst;
    sgst -= o.sgst;
    igst -= o.igst;
    tax -= o.tax;
    return *this;
}

// With invoices of 1000, customer credit notes of 200 and customer debit notes of 50, the outward
// figure is 850. It falls below zero when the credit notes outweigh the rest, and what to do about
// that is left to the callers.
Heads PeriodSums::outward() const {
    Heads h = invoices;
    h -= customer_credit;
    h += customer_debit;
    return h;
}

// The signs mirror outward(): a debit note to a supplier lowers the purchases and a credit note
// raises them. Only expenses with tax are added, whereas tax_figures works with all expenses.
Heads PeriodSums::inward() const {
    Heads h = purchases;
    h -= supplier_debit;
    h += supplier_credit;
    h += taxed_expenses;
    return h;
}

// total() gives 0.0 over no rows where sum() would give null, so the ungrouped parts yield a
// usable row even in an empty period. The grouped notes yield no row for an absent combination,
// and that slot keeps its initial value.
PeriodSums period_sums(qint64 cid, const QDate& from, const QDate& to) {
    const Bounds b = bounds(from, to);
    const auto& inv = kind(Kind::SalesInvoice);
    const auto& pur = kind(Kind::PurchaseInvoice);
    const auto& note = kind(Kind::CreditNoteAmount);
    const auto& exp = kind(Kind::Expense);
    const QString heads = QStringLiteral("total(subtotal), total(cgst), total(sgst), total(igst), total(tax)");
    // Notes and expenses name the same five figures differently, with amount and tax_amount in
    // place of subtotal and tax. Both lists must keep the order heads_of reads.
    const QString note_heads = QStringLiteral("total(amount), total(cgst), total(sgst), total(igst), total(tax_amount)");
    // One statement, one row per kind: 0 invoices, 1 purchases, 2..5 notes by party and type,
    // 6 taxed expenses, 7 every expense.
    const QString sql =
        QStringLiteral("SELECT 0, %1 FROM \"%2\" WHERE %3 "
                       "UNION ALL SELECT 1, %1 FROM \"%4\" WHERE %5 "
                       "UNION ALL SELECT CASE WHEN party_type = ? THEN 2 ELSE 4 END + CASE WHEN voucher_type = ? THEN 0 ELSE 1 END "
                       "  AS k, %6 FROM \"%7\" WHERE %8 AND party_type IN (?, ?) AND voucher_type IN (?, ?) GROUP BY k "
                       "UNION ALL SELECT 6, %6 FROM \"%9\" WHERE %10 AND tax_amount > 0 "
                       "UNION ALL SELECT 7, %6 FROM \"%9\" WHERE %10")
            .arg(heads, inv.header, in_period(inv), pur.header, in_period(pur), note_heads, note.header, in_period(note))
            .arg(exp.header, in_period(exp));
    Session s(Session::Access::Read);
    // The values follow the question marks from left to right. The two CASE values come before the
    // notes' period because they stand in the select list, ahead of its WHERE; the two IN lists
    // come after it.
    QSqlQuery q = s.exec(sql, {cid, b.start, b.end, cid, b.start, b.end, CUSTOMER, credit_type(), cid, b.start, b.end,
                               CUSTOMER, SUPPLIER, credit_type(), debit_type(), cid, b.start, b.end, cid, b.start, b.end});
    PeriodSums out;
    // Indexed by the first column of each row, so the order is fixed by the SQL. A customer debit
    // note gives 2 + 1 = 3 and a supplier credit note 4 + 0 = 4. The IN lists keep other parties
    // and types out of these groups.
    Heads* slot[] = {&out.invoices,        &out.purchases,       &out.customer_credit, &out.customer_debit,
                     &out.supplier_credit, &out.supplier_debit,  &out.taxed_expenses,  &out.all_expenses};
    while (q.next()) *slot[q.value(0).toInt()] = heads_of(q, 1);
    return out;
}

// ---- the returns

QString mode_text(ReturnMode m) {
    // Looked up by the numeric value of the mode, so the names must stay in the order of the enum.
    static const QStringList names = {"GSTR-1", "GSTR-2", "GSTR-3B", "GSTR-9", "GSTR-4"};
    return names.at(int(m));
}

// Listed in the same order as the short names above, so an entry's position is also the value of
// its mode.
const QStringList& return_mode_entries() {
    static const QStringList entries = {
        QStringLiteral("GSTR-1 (Sales & Outward Supplies)"), QStringLiteral("GSTR-2 (Purchases & Inward Supplies / ITC)"),
        QStringLiteral("GSTR-3B (Summary Return / Net Liability)"), QStringLiteral("GSTR-9 (Annual Summary Return)"),
        QStringLiteral("GSTR-4 (Composition Quarterly Return)")};
    return entries;
}

// Each tax is floored at zero by itself, so a surplus of one does not pay for another. With CGST
// 100 against 150 and SGST 100 against 40, the result is 0 and 60, and the tax is 60 rather than
// the plain difference of 10. That is why the tax is added up from the floored parts.
Heads net_payable(const Heads& o, const Heads& i) {
    Heads n;
    n.taxable = std::max(0.0, o.taxable - i.taxable);
    n.cgst = std::max(0.0, o.cgst - i.cgst);
    n.sgst = std::max(0.0, o.sgst - i.sgst);
    n.igst = std::max(0.0, o.igst - i.igst);
    n.tax = n.cgst + n.sgst + n.igst;
    return n;
}

// GSTR-1 and GSTR-2 list documents in ten columns and add the strip up row by row. The other three
// show a few labelled rows of six columns made from period_sums. Each branch must set both header
// lists, as the screen and the workbook mark the currency differently.
ReturnReport compute_return(qint64 cid, ReturnMode mode, const QDate& from, const QDate& to) {
    ReturnReport r;
    r.mode = mode;
    r.from = from;
    r.to = to;
    const QString rupee = QStringLiteral(" ₹");
    const QStringList money = {"Taxable Value", "CGST", "SGST", "IGST", "Total Tax"};
    // Only the money headers in `tail` get the rupee sign; those in `lead` stay as written.
    auto on_screen = [&](const QStringList& lead, const QStringList& tail) {
        QStringList out = lead;
        for (const QString& m : tail) out << m + rupee;
        return out;
    };
    auto in_sheet = [&](const QStringList& lead, const QStringList& tail) {
        QStringList out = lead;
        for (const QString& m : tail) out << m + QStringLiteral(" (₹)");
        return out;
    };
    // The sixth money column exists only for document rows. With the four lead headers it makes
    // the ten columns that the row functions fill.
    const QStringList doc_money = money + QStringList{"Total Amount"};
    const Bounds b = bounds(from, to);

    if (mode == ReturnMode::Gstr1 || mode == ReturnMode::Gstr2) {
        const QString second = mode == ReturnMode::Gstr1 ? QStringLiteral("Invoice / CN No.") : QStringLiteral("Voucher / DN / Exp No.");
        const QStringList lead = {"Date", second, "Party Name", "GSTIN"};
        r.headers = on_screen(lead, doc_money);
        r.export_headers = in_sheet(lead, doc_money);
        Session s(Session::Access::Read);
        // The sign given to each kind of note repeats the signs in outward() and inward(), so the
        // listed rows and the summed returns treat a note alike. The order of the calls is the
        // order of the blocks in the table; within a block rows follow their id.
        if (mode == ReturnMode::Gstr1) {
            invoice_rows(s, cid, b, Kind::SalesInvoice, QStringLiteral("Walk-in"), r);
            note_rows(s, cid, b, CUSTOMER, credit_type(), QStringLiteral("CN-"), -1.0, r);
            note_rows(s, cid, b, CUSTOMER, debit_type(), QStringLiteral("DN-"), 1.0, r);
        } else {
            invoice_rows(s, cid, b, Kind::PurchaseInvoice, QStringLiteral("N/A"), r);
            note_rows(s, cid, b, SUPPLIER, debit_type(), QStringLiteral("DN-"), -1.0, r);
            note_rows(s, cid, b, SUPPLIER, credit_type(), QStringLiteral("CN-"), 1.0, r);
            expense_rows(s, cid, b, r);
        }
        return r;
    }

    // Shared by the three summary returns, whose titles on screen differ while the workbook keeps
    // one title for the first column.
    r.export_headers = in_sheet({"GST Return Segment"}, money);
    const PeriodSums sums = period_sums(cid, from, to);
    // This return uses the outward turnover alone; purchases and input tax play no part in it.
    if (mode == ReturnMode::Gstr4) {
        r.headers = on_screen({"Composition Return Segment", "Taxable Turnover"}, {"CGST", "SGST", "IGST", "Total Tax"});
        Heads t;
        // Notes can push the turnover below zero, and the floor keeps the tax from turning
        // negative. A turnover of 200000 gives 1000 CGST and 1000 SGST, so 2000 in all, which is 1
        // percent. IGST is not assigned.
        t.taxable = std::max(0.0, sums.outward().taxable);
        t.cgst = t.taxable * 0.005;
        t.sgst = t.taxable * 0.005;
        t.tax = t.cgst + t.sgst;
        // The whole turnover goes into the first rate row and the other two rate rows show zeros,
        // so the bold total repeats the first row.
        r.rows = {heads_row(QStringLiteral("Rate 1% (Retailers / Manufacturers)"), t),
                  heads_row(QStringLiteral("Rate 5% (Restaurant Services)"), {}),
                  heads_row(QStringLiteral("Rate 6% (Other Composition Services)"), {}),
                  heads_row(QStringLiteral("Total Composition Tax Payable"), t, true)};
        r.strip = t;
        return r;
    }
    const Heads o = sums.outward(), i = sums.inward(), n = net_payable(o, i);
    // GSTR-3B and GSTR-9 present the same three sets of figures under different labels; GSTR-9
    // shows the net figure twice.
    if (mode == ReturnMode::Gstr3b) {
        r.headers = on_screen({"GST Return Segment (Summary)"}, money);
        r.rows = {heads_row(QStringLiteral("1. Outward Taxable Supplies (GSTR-1)"), o),
                  heads_row(QStringLiteral("2. Eligible Inward ITC (GSTR-2)"), i),
                  heads_row(QStringLiteral("3. Net GST Payable (Outward - Inward)"), n, true)};
    } else {
        r.headers = on_screen({"GST Annual Return (Summary)"}, money);
        r.rows = {heads_row(QStringLiteral("4. Outward Taxable Supplies made during the year"), o),
                  heads_row(QStringLiteral("6. Details of ITC availed as declared in returns"), i),
                  heads_row(QStringLiteral("9. Details of tax paid as declared in returns"), n, true),
                  heads_row(QStringLiteral("10. Demand and Refunds (Net Annual Liability)"), n, true)};
    }
    // The strip holds the net payable figures, not the sum of the rows, since the rows already
    // contain the net itself.
    r.strip = n;
    return r;
}

// For example "GSTR-3B_Report_05_03_2024.xlsx". The date is the one passed in, not the period of
// the report.
QString return_file_name(ReturnMode mode, const QDate& today) {
    return mode_text(mode) + QStringLiteral("_Report_") + today.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral(".xlsx");
}

namespace {

// The shortest decimal text of a double ("1234.5", "0.1").
QString shortest(double v) {
    // to_chars without a precision writes the fewest digits that read back to the same double,
    // which fits well within 64 bytes. It writes no terminating zero, so the length is taken from
    // the returned pointer.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

}  // namespace

// Lays the sheet out as three heading lines in rows 0 to 2, an empty row 3, the headers in row 4
// and the data from row 5. Widths and sums are worked out in a pass over the report beforehand,
// because the data rows are not drawn until the book is written.
bool export_return(const ReturnReport& r, const QString& path, const QDateTime& generated, QString* error) {
    using workbook::Style;
    const QString mode = mode_text(r.mode);
    const QString font = QStringLiteral("Segoe UI"), border = QStringLiteral("cbd5e1");
    reports::ReportSheet sh(mode);
    sh.text(0, 0, QStringLiteral("Orva System - GST ") + mode + QStringLiteral(" Report"),
            {.bold = true, .font_size = 16, .font_color = "1c3a6b", .font_name = font});
    sh.row_height(0, 25);
    const Style note{.font_size = 10, .italic = true, .font_name = font};
    sh.text(1, 0, QStringLiteral("Period: ") + reports::day_text(r.from) + QStringLiteral(" to ") + reports::day_text(r.to), note);
    sh.text(2, 0, QStringLiteral("Generated on: ") + generated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), note);
    // Text goes left and numbers right with two decimals, so `number` decides both alignment and
    // format. The total row passes a fill; the data rows leave it empty.
    auto cell_style = [&](bool bold, bool number, const QString& fill = {}) {
        return Style{.bold = bold, .font_size = 11, .fill_color = fill, .right = number, .left = !number, .font_name = font,
                     .border = true, .border_color = border, .number_format = number ? QStringLiteral("#,##0.00") : QString()};
    };

    // Holds the longest text seen in each column, in characters. The number of export headers
    // fixes the number of columns measured and summed.
    std::vector<int> widths(size_t(r.export_headers.size()), 0);
    // A cell beyond the last header is skipped, which keeps a longer row from writing outside the
    // vector.
    auto measure = [&](int col, const QString& text) {
        if (col < int(widths.size())) widths[size_t(col)] = std::max(widths[size_t(col)], int(text.size()));
    };
    for (int c = 0; c < r.export_headers.size(); ++c) {
        sh.text(4, c, r.export_headers[c],
                {.bold = true, .font_size = 11, .font_color = "FFFFFF", .fill_color = "1c3a6b", .center = c < 2, .left = c >= 2,
                 .font_name = font, .border = true, .border_color = border});
        measure(c, r.export_headers[c]);
    }
    sh.row_height(4, 24);
    // Added up for each column in every mode, but written only for the two returns that list
    // documents.
    std::vector<double> sums(widths.size(), 0.0);
    for (const Row& data : r.rows) {
        for (int c = 0; c < int(data.cells.size()); ++c) {
            const Cell& cell = data.cells[size_t(c)];
            if (cell.is_number()) {
                // Numbers are measured by their shortest text: 1234.5 counts as 6 characters
                // although the sheet shows 1,234.50. The spare width added at the end covers that
                // difference. A zero does not widen its column.
                if (cell.value != 0.0) measure(c, shortest(cell.value));
                if (c < int(sums.size())) sums[size_t(c)] += cell.value;
            } else if (!cell.text.isEmpty()) {
                measure(c, cell.text);
            }
        }
    }
    // The rows are drawn from the report as the book is written, not copied into the sheet first.
    sh.rows(5, int(r.rows.size()), [&r, &cell_style](int i, int row, reports::ReportSheet& out) {
        // This function runs while write_book works, and it holds the report and cell_style by
        // reference. Both must therefore outlive that call, which they do because the book is
        // written before export_return ends.
        const Row& data = r.rows[size_t(i)];
        for (int c = 0; c < int(data.cells.size()); ++c) {
            const Cell& cell = data.cells[size_t(c)];
            if (cell.is_number()) out.number(row, c, cell.value, cell_style(data.bold, true));
            else out.text(row, c, cell.text, cell_style(data.bold, false));
        }
        out.row_height(row, 20);
    });
    // The first row after the block of data, computed from the row count because none of those
    // rows has been drawn yet.
    int row = 5 + int(r.rows.size());
    // A column total makes sense only where the rows are separate documents. The other returns
    // have outward, inward and net rows, and adding those would count amounts twice.
    if (r.mode == ReturnMode::Gstr1 || r.mode == ReturnMode::Gstr2) {
        // The total row holds the column sums as values.
        const QString fill = QStringLiteral("f8fafc");
        sh.text(row, 0, QStringLiteral("Total"), cell_style(true, false, fill));
        // Columns 1 to 3 hold texts and have no sum, but they get styled blanks so that the border
        // and fill run across the whole row.
        for (int c = 1; c < 4; ++c) sh.blank(row, c, cell_style(false, false, fill));
        for (int c = 4; c < int(sums.size()); ++c) {
            sh.number(row, c, sums[size_t(c)], cell_style(true, true, fill));
            if (sums[size_t(c)] != 0.0) measure(c, shortest(sums[size_t(c)]));
        }
        sh.row_height(row, 22);
    }
    std::vector<double> cols;
    // Three characters of padding with a floor of 12: a longest text of 8 gives 11 and is raised
    // to 12, while one of 20 gives 23.
    for (int w : widths) cols.push_back(std::max(12, w + 3));
    sh.column_widths(cols);
    return reports::write_book(path, std::move(sh), error);
}

// ---- the summaries

const QStringList& summary_mode_entries() {
    // The position is the value of the mode, which mode_text relies on. The first eight entries
    // are the figure-only summaries, and compute_summary separates them from the rest by comparing
    // with Hsn, so a new mode must go on the proper side of it.
    static const QStringList entries = {
        "GST Summary",   "GST Liability",    "ITC Summary",       "Output GST Summary",
        "Input GST Summary", "CGST Summary", "SGST Summary",      "IGST Summary",
        "HSN Summary",   "Tax Rate Summary", "State-wise Sales",  "Party-wise GST Summary",
        "Reverse Charge (RCM) Report"};
    return entries;
}

QString mode_text(SummaryMode m) { return summary_mode_entries().at(int(m)); }

// The number and order of headers must match what tax_wise or the group functions put into a row.
// The sheet export also takes its merged width and its column widths from this list.
QStringList summary_headers(SummaryMode m) {
    switch (m) {
    case SummaryMode::GstSummary:
        return {"Period", "Taxable (Sales)", "Output GST", "Taxable (Purchases)", "Input GST (ITC)", "Net GST Liability"};
    case SummaryMode::GstLiability:
        return {"Period", "Out.CGST", "Out.SGST", "Out.IGST", "ITC CGST", "ITC SGST", "ITC IGST", "Net CGST", "Net SGST",
                "Net IGST", "Net Liability"};
    case SummaryMode::ItcSummary: return {"Period", "Purchase Taxable", "ITC CGST", "ITC SGST", "ITC IGST", "Total ITC"};
    case SummaryMode::OutputGst:
        return {"Period", "Sales Taxable", "Output CGST", "Output SGST", "Output IGST", "Total Output GST"};
    case SummaryMode::InputGst:
        return {"Period", "Purchase Taxable", "Expense Taxable", "Input CGST", "Input SGST", "Input IGST", "Total Input GST"};
    case SummaryMode::CgstSummary:
        return {"Period", "Output CGST (Sales)", "Input CGST (Purchases)", "Input CGST (Expenses)", "Net CGST"};
    case SummaryMode::SgstSummary:
        return {"Period", "Output SGST (Sales)", "Input SGST (Purchases)", "Input SGST (Expenses)", "Net SGST"};
    case SummaryMode::IgstSummary:
        return {"Period", "Output IGST (Sales)", "Input IGST (Purchases)", "Input IGST (Expenses)", "Net IGST"};
    case SummaryMode::Hsn:
        return {"HSN Code", "Description", "Total Qty", "Taxable Value", "CGST", "SGST", "IGST", "Total GST"};
    case SummaryMode::TaxRate: return {"Tax Rate & Type", "Taxable Value", "CGST", "SGST", "IGST", "Total GST"};
    case SummaryMode::StateWise:
        return {"State", "Invoice Count", "Taxable Value", "CGST", "SGST", "IGST", "Total Sales"};
    case SummaryMode::PartyWise:
        return {"Party Name", "GSTIN", "Type", "Taxable Value", "CGST", "SGST", "IGST", "Total GST"};
    case SummaryMode::ReverseCharge:
        return {"Invoice No", "Date", "Supplier", "Supplier GSTIN", "Taxable Value", "CGST", "SGST", "IGST", "Total GST"};
    }
    return {};
}

// Turns the raw sums into the figures shown by the first eight summaries. Input tax is purchases
// adjusted by supplier notes plus all expenses, and the net is output minus input with its sign
// kept, unlike net_payable, which stops at zero.
TaxFigures tax_figures(const PeriodSums& s) {
    TaxFigures f;
    f.sales_taxable = s.invoices.taxable - s.customer_credit.taxable + s.customer_debit.taxable;
    // Each output tax is floored at zero: 90 on invoices less 120 on credit notes gives 0, not
    // -30. The taxable figure above and the purchase-side figures below have no floor and can go
    // negative.
    f.out_cgst = std::max(0.0, s.invoices.cgst + s.customer_debit.cgst - s.customer_credit.cgst);
    f.out_sgst = std::max(0.0, s.invoices.sgst + s.customer_debit.sgst - s.customer_credit.sgst);
    f.out_igst = std::max(0.0, s.invoices.igst + s.customer_debit.igst - s.customer_credit.igst);
    f.out_gst = f.out_cgst + f.out_sgst + f.out_igst;
    f.pur_taxable = s.purchases.taxable - s.supplier_debit.taxable + s.supplier_credit.taxable;
    f.itc_cgst = s.purchases.cgst - s.supplier_debit.cgst + s.supplier_credit.cgst;
    f.itc_sgst = s.purchases.sgst - s.supplier_debit.sgst + s.supplier_credit.sgst;
    f.itc_igst = s.purchases.igst - s.supplier_debit.igst + s.supplier_credit.igst;
    f.itc_total = f.itc_cgst + f.itc_sgst + f.itc_igst;
    f.exp_taxable = s.all_expenses.taxable;
    f.exp_cgst = s.all_expenses.cgst;
    f.exp_sgst = s.all_expenses.sgst;
    f.exp_igst = s.all_expenses.igst;
    // Purchases and expenses stay apart in the itc and exp fields because some summaries show them
    // separately; the inp fields are their sums and are what the net is taken from.
    f.inp_cgst = f.itc_cgst + f.exp_cgst;
    f.inp_sgst = f.itc_sgst + f.exp_sgst;
    f.inp_igst = f.itc_igst + f.exp_igst;
    f.inp_gst = f.inp_cgst + f.inp_sgst + f.inp_igst;
    // With output CGST 180, purchase CGST 100 and expense CGST 20, the net is 60. A negative net
    // means that input exceeds output.
    f.net_cgst = f.out_cgst - f.inp_cgst;
    f.net_sgst = f.out_sgst - f.inp_sgst;
    f.net_igst = f.out_igst - f.inp_igst;
    f.net_liability = f.out_gst - f.inp_gst;
    return f;
}

// Zero takes the second colour together with negative figures; only an amount still owed takes the
// first.
QString liability_color(double figure) { return figure > 0 ? QStringLiteral("#C62828") : QStringLiteral("#2E7D32"); }

QString period_text(const QDate& from, const QDate& to) {
    return reports::day_text(from) + QStringLiteral(" to ") + reports::day_text(to);
}

// 18 shows as "18.0" and 0.25 stays "0.25". tax_rate uses this text as a grouping key, so changing
// the format also changes which rates fall together and how they sort.
QString rate_text(double rate) {
    QString t = shortest(rate);
    if (!t.contains('.') && !t.contains('e')) t += QStringLiteral(".0");
    return t;
}

namespace {

Card money_card(const QString& label, double v, const QString& color) { return {label, card_money(v), color}; }
Card liability_card(const QString& label, double v) { return money_card(label, v, liability_color(v)); }
Card count_card(const QString& label, qint64 n, const QString& color) { return {label, QString::number(n), color}; }

// A group's five money sums: taxable, CGST, SGST, IGST and their tax (the three parts added).
struct GroupSums {
    double taxable = 0, cgst = 0, sgst = 0, igst = 0;
    // The tax is added up from the three parts each time, so a group's total agrees with its own
    // columns whatever the stored tax column says.
    double gst() const { return cgst + sgst + igst; }
    void add(const GroupSums& o) {
        taxable += o.taxable;
        cgst += o.cgst;
        sgst += o.sgst;
        igst += o.igst;
    }
    // Reads four columns, not five; the tax is left to gst().
    static GroupSums of(const QSqlQuery& q, int first) {
        return {q.value(first).toDouble(), q.value(first + 1).toDouble(), q.value(first + 2).toDouble(),
                q.value(first + 3).toDouble()};
    }
    void append(std::vector<Cell>& cells) const {
        for (double v : {taxable, cgst, sgst, igst, gst()}) cells.push_back(Cell::amount(v));
    }
};

// empties("Total", 2) gives three cells, so `blanks` is the number of lead columns less one.
std::vector<Cell> empties(const QString& first, int blanks) {
    std::vector<Cell> out{Cell::of_text(first)};
    for (int i = 0; i < blanks; ++i) out.push_back(Cell::of_text(QString()));
    return out;
}

// A group's row: its lead cells and its five sums, which are counted into `tot`.
void add_group_row(Summary& out, std::vector<Cell> lead, const GroupSums& g, GroupSums& tot) {
    // Takes over the lead cells and appends the sums after them, so the width of the lead decides
    // the column in which the money starts.
    Row r{std::move(lead)};
    g.append(r.cells);
    tot.add(g);
    out.rows.push_back(std::move(r));
}

// After the groups, when there is any: the bold total row, "Total", `blanks` empty cells and the sums.
void add_total_row(Summary& out, int blanks, const GroupSums& tot) {
    // Relies on `rows` holding nothing but group rows at this point. An empty report stays empty
    // and gets no row of zeros.
    if (out.rows.empty()) return;
    Row t{empties(QStringLiteral("Total"), blanks), true};
    tot.append(t.cells);
    out.rows.push_back(std::move(t));
}

// One row per result row: its lead cells, then its five money figures from column `sums_at`; then the
// total row. Returns the sums.
GroupSums add_groups(QSqlQuery& q, int sums_at, int blanks, const std::function<std::vector<Cell>(const QSqlQuery&)>& lead,
                     Summary& out) {
    GroupSums tot;
    while (q.next()) add_group_row(out, lead(q), GroupSums::of(q, sums_at), tot);
    add_total_row(out, blanks, tot);
    return tot;
}

// Each of these modes gives a single bold row, the period followed by its figures, and a set of
// cards. The values passed to `row` must stand in the order of summary_headers for the same mode.
void tax_wise(Summary& out, const TaxFigures& f) {
    auto row = [&](std::initializer_list<double> values) {
        Row r{{Cell::of_text(out.period_text)}, true};
        for (double v : values) r.cells.push_back(Cell::amount(v));
        out.rows.push_back(std::move(r));
    };
    auto& c = out.cards;
    switch (out.mode) {
    case SummaryMode::GstSummary:
        c = {money_card("Output GST", f.out_gst, "#1565C0"), money_card("Input GST (ITC)", f.inp_gst, "#2E7D32"),
             liability_card("Net GST Liability", f.net_liability)};
        row({f.sales_taxable, f.out_gst, f.pur_taxable, f.inp_gst, f.net_liability});
        break;
    // The columns titled ITC show the inp figures here, so expenses are included and each net
    // column equals output minus ITC within the row.
    case SummaryMode::GstLiability:
        c = {liability_card("Net CGST", f.net_cgst), liability_card("Net SGST", f.net_sgst),
             liability_card("Net IGST", f.net_igst), liability_card("Total Net Liability", f.net_liability)};
        row({f.out_cgst, f.out_sgst, f.out_igst, f.inp_cgst, f.inp_sgst, f.inp_igst, f.net_cgst, f.net_sgst, f.net_igst,
             f.net_liability});
        break;
    // Purchases only: expense tax is left out of this summary, while InputGst below adds it in.
    case SummaryMode::ItcSummary:
        c = {money_card("Purchase Taxable", f.pur_taxable, "#333"), money_card("ITC CGST", f.itc_cgst, "#1565C0"),
             money_card("ITC SGST", f.itc_sgst, "#4A148C"), money_card("ITC IGST", f.itc_igst, "#E65100"),
             money_card("Total ITC", f.itc_total, "#2E7D32")};
        row({f.pur_taxable, f.itc_cgst, f.itc_sgst, f.itc_igst, f.itc_total});
        break;
    case SummaryMode::OutputGst:
        c = {money_card("Sales Taxable", f.sales_taxable, "#333"), money_card("CGST Collected", f.out_cgst, "#1565C0"),
             money_card("SGST Collected", f.out_sgst, "#4A148C"), money_card("IGST Collected", f.out_igst, "#E65100"),
             money_card("Total Output GST", f.out_gst, "#B71C1C")};
        row({f.sales_taxable, f.out_cgst, f.out_sgst, f.out_igst, f.out_gst});
        break;
    case SummaryMode::InputGst:
        c = {money_card("Purchase Taxable", f.pur_taxable, "#333"), money_card("Expense Taxable", f.exp_taxable, "#555"),
             money_card("CGST Paid", f.inp_cgst, "#1565C0"), money_card("SGST Paid", f.inp_sgst, "#4A148C"),
             money_card("IGST Paid", f.inp_igst, "#E65100"), money_card("Total Input GST", f.inp_gst, "#2E7D32")};
        row({f.pur_taxable, f.exp_taxable, f.inp_cgst, f.inp_sgst, f.inp_igst, f.inp_gst});
        break;
    // Purchases and expenses have a column each, so the row reads as a subtraction: output less
    // both inputs gives the net. The SGST and IGST cases follow the same pattern.
    case SummaryMode::CgstSummary:
        c = {money_card("Output CGST", f.out_cgst, "#B71C1C"), money_card("Input CGST (Purchases)", f.itc_cgst, "#1565C0"),
             money_card("Input CGST (Expenses)", f.exp_cgst, "#4A148C"), liability_card("Net CGST Liability", f.net_cgst)};
        row({f.out_cgst, f.itc_cgst, f.exp_cgst, f.net_cgst});
        break;
    case SummaryMode::SgstSummary:
        c = {money_card("Output SGST", f.out_sgst, "#B71C1C"), money_card("Input SGST (Purchases)", f.itc_sgst, "#1565C0"),
             money_card("Input SGST (Expenses)", f.exp_sgst, "#4A148C"), liability_card("Net SGST Liability", f.net_sgst)};
        row({f.out_sgst, f.itc_sgst, f.exp_sgst, f.net_sgst});
        break;
    case SummaryMode::IgstSummary:
        c = {money_card("Output IGST", f.out_igst, "#B71C1C"), money_card("Input IGST (Purchases)", f.itc_igst, "#1565C0"),
             money_card("Input IGST (Expenses)", f.exp_igst, "#E65100"), liability_card("Net IGST Liability", f.net_igst)};
        row({f.out_igst, f.itc_igst, f.exp_igst, f.net_igst});
        break;
    default: break;
    }
}

// Hands `row` each line of the company's documents of kind `k` dated in the period: column 0 is the
// line's header, then `columns` over the line alias "l". A period holding a large share of the
// documents reads the line table once in record order and keeps the lines of its headers; a short
// one goes from its headers to their lines through the parent index.
void lines_in_period(Session& s, const doc_kinds::DocKind& k, qint64 cid, const Bounds& b, const QString& columns,
                     const std::function<void(const database::RowView&)>& row) {
    // The header ids are collected before any line is read, because their number decides which of
    // the two ways is taken. The lines arrive in a different order in each way, so a callback must
    // not depend on it.
    std::vector<qint64> heads;
    database::for_each_row(s, QStringLiteral("h.id"), QStringLiteral("FROM \"%1\" h WHERE %2").arg(k.header, in_period(k, "h")),
                           {cid, b.start, b.end}, [&](const database::RowView& r) { heads.push_back(r.integer(0)); });
    // Also needed for the scan below, as minmax_element over an empty list would give nothing to
    // dereference.
    if (heads.empty()) return;
    const QString cols = QStringLiteral("l.%1, %2").arg(k.parent, columns);
    // The highest id stands in for the number of stored documents, those of other companies
    // included. It is cheap to find and needs only to be roughly right, since it affects speed and
    // not the result.
    const qint64 stored = s.scalar(QStringLiteral("SELECT max(id) FROM \"%1\"").arg(k.header)).toLongLong();
    // Below about a sixth, the headers lead. With a highest id of 1000, 150 headers give 900 and
    // go through the index, while 200 give 1200 and read the whole line table.
    if (qint64(heads.size()) * 6 < stored) {
        // In SQLite a CROSS JOIN keeps the tables in the written order, so the headers are the
        // outer loop and each one looks up its lines.
        database::for_each_row(s, cols,
                               QStringLiteral("FROM \"%1\" h CROSS JOIN \"%2\" l ON l.%3 = h.id WHERE %4")
                                   .arg(k.header, k.lines, k.parent, in_period(k, "h")),
                               {cid, b.start, b.end}, row);
        return;
    }
    const auto [lo, hi] = std::minmax_element(heads.begin(), heads.end());
    const qint64 base = *lo;
    // One flag for each id between the lowest and the highest: ids 500 to 900 take 401 bytes. Each
    // line is then tested by a subtraction and one lookup rather than by a search.
    std::vector<char> wanted(size_t(*hi - base + 1), 0);
    for (qint64 id : heads) wanted[size_t(id - base)] = 1;
    // NOT INDEXED keeps SQLite from using an index here, so the table is read in record order. No
    // company condition is needed, because the flags come from headers already filtered by
    // company.
    database::for_each_row(s, cols, QStringLiteral("FROM \"%1\" l NOT INDEXED").arg(k.lines), {}, [&](const database::RowView& r) {
        const qint64 at = r.integer(0) - base;
        // Lines of headers outside the range fall below 0 or past the end and must be ruled out
        // before the flag is read; those inside it but not wanted have flag 0.
        if (at >= 0 && at < qint64(wanted.size()) && wanted[size_t(at)]) row(r);
    });
}

// Rows of the groups in the order of their names' UTF-8 bytes, as SQLite orders texts; then the
// bold total row.
struct NamedGroup {
    QByteArray key;
    std::vector<Cell> lead;
    GroupSums sums;
};
GroupSums add_sorted_groups(std::vector<NamedGroup> groups, int blanks, Summary& out) {
    // The keys are QByteArrays, so they compare byte by byte and no locale rules apply.
    std::sort(groups.begin(), groups.end(), [](const NamedGroup& a, const NamedGroup& b) { return a.key < b.key; });
    GroupSums tot;
    for (NamedGroup& g : groups) add_group_row(out, std::move(g.lead), g.sums, tot);
    add_total_row(out, blanks, tot);
    return tot;
}

// Sums the sales lines by HSN code in memory. Products are loaded first so that a line finds its
// group through its product id without a join for each line.
void hsn(Session& s, qint64 cid, const Bounds& b, Summary& out) {
    const auto& k = kind(Kind::SalesInvoice);
    // The group of a line is its product's HSN code, or "N/A" for a product without one or not of
    // the company; each product's group is found once, not per line.
    struct Group {
        QString code;
        // Starts at the largest value, so the first line that reaches the group replaces it.
        qint64 first_line = std::numeric_limits<qint64>::max();
        std::optional<QString> first_product{};  // the product of the earliest stored line; none: unknown
        double qty = 0;
        GroupSums sums{};
        bool used = false;
    };
    // Index 0 is reserved for "N/A", and lines without a known product are sent there by that
    // number, so this entry must stay first.
    std::vector<Group> groups{Group{QStringLiteral("N/A")}};
    std::unordered_map<QString, int> group_of_code{{QStringLiteral("N/A"), 0}};
    struct Known {
        int group;
        QString name;
    };
    std::unordered_map<qint64, Known> products;
    database::for_each_row(s, QStringLiteral("id, hsn_code, name"), QStringLiteral("FROM product WHERE company_id = ?"), {cid},
                           [&](const database::RowView& r) {
                               QString code = r.text(1);
                               if (code.isEmpty()) code = QStringLiteral("N/A");
                               // emplace adds the code only when it is new and gives it the next
                               // index. With "N/A" at 0, the first code met becomes 1, and a
                               // second product with the same code gets 1 again.
                               auto [it, added] = group_of_code.emplace(code, int(groups.size()));
                               if (added) groups.push_back(Group{code});
                               products.emplace(r.integer(0), Known{it->second, r.text(2)});
                           });
    // Base units of a line: the product's last further-unit row for the line's unit, of the company or
    // without one, else 1 (the rule the stock figures use).
    const auto rates = batchsystem::company_unit_rates(s, cid);
    lines_in_period(s, k, cid, b,
                    QStringLiteral("l.id, l.product_id, l.unit_id, l.quantity, l.taxable_amount, l.cgst_amount, "
                                   "l.sgst_amount, l.igst_amount"),
                    [&](const database::RowView& r) {
                        // Column 0 is the line's header, so the columns asked for below start at
                        // 1: line id, product, unit, quantity, then the four amounts.
                        const qint64 line = r.integer(1);
                        const Known* p = nullptr;
                        if (!r.is_null(2)) {
                            auto it = products.find(r.integer(2));
                            if (it != products.end()) p = &it->second;
                        }
                        Group& g = groups[size_t(p ? p->group : 0)];
                        g.used = true;
                        // The description is the product name on the line with the lowest id. It
                        // is compared explicitly because lines_in_period may deliver the lines in
                        // another order.
                        if (line < g.first_line) {
                            g.first_line = line;
                            g.first_product = p ? std::optional<QString>(p->name) : std::nullopt;
                        }
                        if (!r.is_null(4)) {
                            double rate = 1.0;
                            // A quantity of 3 in a unit worth 12 base units adds 36. A line
                            // without a product or a unit, or without a stored rate, counts at 1.
                            if (!r.is_null(2) && !r.is_null(3)) rate = rates.value({r.integer(2), r.integer(3)}, 1.0);
                            g.qty += r.real(4) * rate;
                        }
                        g.sums.taxable += r.real(5);
                        g.sums.cgst += r.real(6);
                        g.sums.sgst += r.real(7);
                        g.sums.igst += r.real(8);
                    });
    std::vector<NamedGroup> named;
    for (Group& g : groups) {
        // Groups are created for all products of the company, so those without a line in the
        // period must be left out.
        if (!g.used) continue;
        named.push_back({g.code.toUtf8(),
                         {Cell::of_text(g.code), Cell::of_text(g.first_product ? *g.first_product : QStringLiteral("Unknown Product")),
                          Cell::quantity(g.qty)},
                         g.sums});
    }
    // Taken before the groups are moved away, and before the total row could be counted as one.
    const qint64 count = qint64(named.size());
    // The two blanks cover the description and the quantity; quantities are not totalled, as
    // different goods do not add up.
    const GroupSums tot = add_sorted_groups(std::move(named), 2, out);
    out.cards = {count_card("Total HSN Types", count, "#1565C0"), money_card("Total Taxable Value", tot.taxable, "#333"),
                 money_card("Total GST Value", tot.gst(), "#2E7D32")};
}

void tax_rate(Session& s, qint64 cid, const Bounds& b, Summary& out) {
    // Lines are summed per stored rate (no rate first, then by value), and the rates are then gathered
    // under the text each one shows as.
    std::map<QString, GroupSums> groups;  // keys compared by UTF-16 unit, which is code point order here
    // Sales and purchases are summed in separate passes with a suffix each, so the same rate gives
    // one row per side.
    for (const auto& [which, side] : {std::pair{Kind::SalesInvoice, QStringLiteral("% (Sales)")},
                                      std::pair{Kind::PurchaseInvoice, QStringLiteral("% (Purchases)")}}) {
        struct Rate {
            bool stored;
            double value;
            GroupSums sums;
        };
        std::vector<Rate> rates;
        lines_in_period(s, kind(which), cid, b,
                        QStringLiteral("l.tax_rate, l.taxable_amount, l.cgst_amount, l.sgst_amount, l.igst_amount"),
                        [&](const database::RowView& r) {
                            // A line without a rate is kept apart from a stored 0 while summing.
                            // Both show as "0.0", so they meet again in the map below.
                            const bool stored = !r.is_null(1);
                            const double value = stored ? r.real(1) : 0.0;
                            // A plain search through the rates met so far; it stays short as long
                            // as the lines use only a few different rates.
                            auto it = std::find_if(rates.begin(), rates.end(),
                                                   [&](const Rate& x) { return x.stored == stored && x.value == value; });
                            if (it == rates.end()) it = rates.insert(rates.end(), Rate{stored, value, {}});
                            it->sums.taxable += r.real(2);
                            it->sums.cgst += r.real(3);
                            it->sums.sgst += r.real(4);
                            it->sums.igst += r.real(5);
                        });
        // Fixes the order in which the sums are added. Floating-point sums can depend on that
        // order, and the order of the lines is not fixed.
        std::sort(rates.begin(), rates.end(),
                  [](const Rate& x, const Rate& y) { return x.stored != y.stored ? !x.stored : x.value < y.value; });
        // A sales rate of 18 lands under "18.0% (Sales)". The keys sort as text, so "12.0%" comes
        // before "5.0%".
        for (const Rate& r : rates) groups[rate_text(r.value) + side].add(r.sums);
    }
    GroupSums tot;
    for (const auto& [key, g] : groups) add_group_row(out, {Cell::of_text(key)}, g, tot);
    add_total_row(out, 0, tot);
    out.cards = {count_card("Active Rates", qint64(groups.size()), "#1565C0"),
                 money_card("Total Taxable Value", tot.taxable, "#333"), money_card("Total GST Value", tot.gst(), "#2E7D32")};
}

// Groups by the customer's state, with an empty one shown as "Unspecified State". The join drops
// invoices without a customer of the company, so the totals can be lower than those of GSTR-1,
// which keeps them.
void state_wise(Session& s, qint64 cid, const Bounds& b, Summary& out) {
    const auto& k = kind(Kind::SalesInvoice);
    // The period's invoices lead and find their customer by key: left to itself the planner starts
    // from the customers and seeks each one's invoices, reading the invoice table out of order.
    QSqlQuery q = s.exec(QStringLiteral("SELECT coalesce(nullif(c.state, ''), 'Unspecified State') AS g, count(*), total(h.subtotal), "
                                        "total(h.cgst), total(h.sgst), total(h.igst), total(h.total - h.previous_balance) "
                                        "FROM \"%1\" h CROSS JOIN \"%2\" c ON c.id = h.%3 AND c.company_id = h.%4 WHERE %5 "
                                        "GROUP BY g ORDER BY g")
                             .arg(k.header, k.party_table, k.party, k.company, in_period(k, "h")),
                         {cid, b.start, b.end});
    GroupSums tot;
    qint64 count = 0;
    double total = 0;
    while (q.next()) {
        const GroupSums g = GroupSums::of(q, 2);
        Row r{{Cell::of_text(q.value(0).toString()), Cell::count(q.value(1).toLongLong())}};
        // The last column is the invoiced total less the previous balance, not the GST, which is
        // why this function builds its rows itself instead of using add_groups.
        for (double v : {g.taxable, g.cgst, g.sgst, g.igst, q.value(6).toDouble()}) r.cells.push_back(Cell::amount(v));
        tot.add(g);
        count += q.value(1).toLongLong();
        total += q.value(6).toDouble();
        out.rows.push_back(std::move(r));
    }
    // Counted before the total row is added, so the card shows the number of states alone.
    const qint64 groups = qint64(out.rows.size());
    if (groups) {
        Row t{{Cell::of_text(QStringLiteral("Total")), Cell::count(count)}, true};
        for (double v : {tot.taxable, tot.cgst, tot.sgst, tot.igst, total}) t.cells.push_back(Cell::amount(v));
        out.rows.push_back(std::move(t));
    }
    out.cards = {count_card("Active States", groups, "#1565C0"), money_card("Total Taxable Value", tot.taxable, "#333"),
                 money_card("Total Sales Invoiced", total, "#2E7D32")};
}

// A party is grouped by its name and GSTIN, not by its id, so two records equal in both merge into
// one row. Customers and suppliers are summed separately, and a business that is both gets two
// rows.
void party_wise(Session& s, qint64 cid, const Bounds& b, Summary& out) {
    const auto& inv = kind(Kind::SalesInvoice);
    const auto& pur = kind(Kind::PurchaseInvoice);
    const QString sums = QStringLiteral("total(h.subtotal), total(h.cgst), total(h.sgst), total(h.igst)");
    // Each side has five placeholders: the text for a missing GSTIN, the type, then company, start
    // and end. The first two stand in the select list and must be bound first.
    auto side = [&](const doc_kinds::DocKind& k) {
        return QStringLiteral("SELECT p.name AS n, coalesce(nullif(p.gstin, ''), ?) AS g, ? AS t, %1 FROM \"%2\" h "
                              "JOIN \"%3\" p ON p.id = h.%4 AND p.company_id = h.%5 WHERE %6 GROUP BY n, g")
            .arg(sums, k.header, k.party_table, k.party, k.company, in_period(k, "h"));
    };
    // The order applies to the whole union and goes by column number: name, GSTIN, type. A missing
    // GSTIN reads "N/A" for customers and "Unregistered" for suppliers, and it sorts under that
    // text.
    QSqlQuery q = s.exec(side(inv) + QStringLiteral(" UNION ALL ") + side(pur) + QStringLiteral(" ORDER BY 1, 2, 3"),
                         {QStringLiteral("N/A"), CUSTOMER, cid, b.start, b.end, QStringLiteral("Unregistered"), SUPPLIER, cid,
                          b.start, b.end});
    const GroupSums tot = add_groups(q, 3, 2, [](const QSqlQuery& r) {
        return std::vector<Cell>{Cell::of_text(r.value(0).toString()), Cell::of_text(r.value(1).toString()),
                                 Cell::of_text(r.value(2).toString())};
    }, out);
    // One row less than the table holds, because add_groups has put the total row at the end;
    // without any group there is no such row.
    const qint64 groups = out.rows.empty() ? 0 : qint64(out.rows.size()) - 1;
    out.cards = {count_card("Active Parties", groups, "#1565C0"), money_card("Total Taxable Value", tot.taxable, "#333"),
                 money_card("Total GST Value", tot.gst(), "#2E7D32")};
}

// Lists purchase invoices whose supplier has no GSTIN but which carry tax. An invoice whose
// supplier is not found in the company is left out, as nothing can be said about its registration.
void reverse_charge(Session& s, qint64 cid, const Bounds& b, Summary& out) {
    const auto& k = kind(Kind::PurchaseInvoice);
    QSqlQuery q = s.exec(QStringLiteral("SELECT h.%1, h.%2, p.name, h.subtotal, h.cgst, h.sgst, h.igst FROM \"%3\" h "
                                        "JOIN \"%4\" p ON p.id = h.%5 AND p.company_id = h.%6 WHERE %7 "
                                        "AND coalesce(p.gstin, '') = '' AND h.cgst + h.sgst + h.igst > 0 ORDER BY h.id")
                             .arg(k.number, k.date, k.header, k.party_table, k.party, k.company, in_period(k, "h")),
                         {cid, b.start, b.end});
    // The sums start at column 3, after number, date and name. The lead has four cells because the
    // fixed "Unregistered" is added in code, hence three blanks in the total row.
    const GroupSums tot = add_groups(q, 3, 3, [](const QSqlQuery& r) {
        return std::vector<Cell>{Cell::of_text(r.value(0).toString()), Cell::of_text(day_of(r.value(1).toString())),
                                 Cell::of_text(r.value(2).toString()), Cell::of_text(QStringLiteral("Unregistered"))};
    }, out);
    const qint64 rows = out.rows.empty() ? 0 : qint64(out.rows.size()) - 1;
    out.cards = {count_card("RCM Transactions", rows, "#C62828"), money_card("RCM Taxable Value", tot.taxable, "#333"),
                 money_card("Total RCM GST Liability", tot.gst(), "#C62828")};
}

}  // namespace

// The period text and the headers are set before the branch because tax_wise copies the period
// text into its row.
Summary compute_summary(qint64 cid, SummaryMode mode, const QDate& from, const QDate& to) {
    Summary out;
    out.mode = mode;
    out.from = from;
    out.to = to;
    out.period_text = period_text(from, to);
    out.headers = summary_headers(mode);
    // The modes before Hsn need only the sums by kind, and period_sums opens its own session for
    // them. The remaining modes share the single session opened below.
    if (int(mode) < int(SummaryMode::Hsn)) {
        tax_wise(out, tax_figures(period_sums(cid, from, to)));
        return out;
    }
    const Bounds b = bounds(from, to);
    Session s(Session::Access::Read);
    switch (mode) {
    case SummaryMode::Hsn: hsn(s, cid, b, out); break;
    case SummaryMode::TaxRate: tax_rate(s, cid, b, out); break;
    case SummaryMode::StateWise: state_wise(s, cid, b, out); break;
    case SummaryMode::PartyWise: party_wise(s, cid, b, out); break;
    case SummaryMode::ReverseCharge: reverse_charge(s, cid, b, out); break;
    default: break;
    }
    return out;
}

// Spaces become underscores and other characters stay, as in "GST_Summary_State-wise_Sales.xlsx".
// The period is not part of the name.
QString summary_file_name(SummaryMode mode) {
    return QStringLiteral("GST_Summary_") + QString(mode_text(mode)).replace(' ', '_') + QStringLiteral(".xlsx");
}

// Puts the title and the period in merged rows 0 and 1, leaves row 2 empty, writes the headers in
// row 3 and the data from row 4. The total row needs no special care here, since compute_summary
// has already added it as a bold row.
bool export_summary(const Summary& sm, const QString& path, QString* error) {
    using workbook::Style;
    const QString font = QStringLiteral("Segoe UI"), border = QStringLiteral("BBBBBB");
    // Excel allows at most 31 characters in a sheet name.
    reports::ReportSheet sh(mode_text(sm.mode).left(31));
    // The index of the last column to merge; the floor keeps it from becoming -1 when there are no
    // headers.
    const int last = std::max(0, int(sm.headers.size()) - 1);
    sh.merge(0, 0, last, QStringLiteral("GST Summaries — ") + mode_text(sm.mode), {.bold = true, .font_size = 14, .font_name = font});
    sh.merge(1, 0, last, sm.period_text, {.font_size = 10, .font_color = "555555", .italic = true, .font_name = font});
    for (int c = 0; c < sm.headers.size(); ++c)
        sh.text(3, c, sm.headers[c], {.bold = true, .font_size = 11, .font_color = "FFFFFF", .fill_color = "1565C0", .center = true,
                                      .font_name = font, .border = true, .border_color = border});
    int row = 4;
    for (const Row& data : sm.rows) {
        for (int c = 0; c < int(data.cells.size()); ++c) {
            const Cell& cell = data.cells[size_t(c)];
            Style st{.bold = data.bold, .font_size = 10, .font_name = font, .border = true, .border_color = border};
            if (cell.kind == Cell::Kind::Text) {
                st.center = true;
                sh.text(row, c, cell.text, st);
            } else if (cell.kind == Cell::Kind::Count) {
                // Counts get a format without decimals, so a count of 12 does not appear as 12.00.
                st.right = true;
                st.number_format = QStringLiteral("0");
                sh.number(row, c, cell.value, st);
            } else {
                // The sheet holds the amount the table shows.
                st.right = true;
                st.number_format = QStringLiteral("#,##0.00");
                // Rounding the value, and not just its format, means that a formula over the sheet
                // adds the figures as they are displayed. Quantities take this branch as well.
                sh.number(row, c, round2(cell.value), st);
            }
        }
        ++row;
    }
    // Widths are fixed here and not measured: 32 for the first column, which holds the period or
    // the group name, and 22 for the others.
    std::vector<double> widths{32};
    for (int c = 1; c < sm.headers.size(); ++c) widths.push_back(22);
    sh.column_widths(widths);
    return reports::write_book(path, std::move(sh), error);
}

}  // namespace orva::gst
