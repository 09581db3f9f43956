// The GST returns (GSTR-1, GSTR-2, GSTR-3B, GSTR-9, GSTR-4) and the GST summaries (tax-wise and by
// HSN, rate, state, party and reverse charge) of one company over a period, computed by grouped
// queries, with their XLSX exports. Pages only paint what these functions return.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace orva::gst {

// Money text of the GST tables: "0.00" for zero (either sign), else two decimals with a comma
// every three digits ("-1,234.50"; -0.004 gives "-0.00").
QString fmt(double value);
// A card's money value: "₹" then fmt ("₹-1,234.50").
QString card_money(double value);

// One table cell: a text, an amount, a quantity (two decimals with separators) or a whole count.
struct Cell {
    enum class Kind { Text, Amount, Quantity, Count };
    Kind kind = Kind::Text;
    QString text;  // Text cells
    double value = 0.0;

    static Cell of_text(const QString& t) { return {Kind::Text, t, 0.0}; }
    static Cell amount(double v) { return {Kind::Amount, {}, v}; }
    static Cell quantity(double v) { return {Kind::Quantity, {}, v}; }
    static Cell count(qint64 n) { return {Kind::Count, {}, double(n)}; }
    bool is_number() const { return kind != Kind::Text; }
    // The text the table shows.
    QString shown() const;
};

struct Row {
    std::vector<Cell> cells;
    bool bold = false;  // the highlighted rows of the returns, the total rows of the summaries
};

// The five money heads every GST figure set carries.
struct Heads {
    double taxable = 0.0, cgst = 0.0, sgst = 0.0, igst = 0.0, tax = 0.0;
    Heads& operator+=(const Heads& o);
    Heads& operator-=(const Heads& o);
};

// Sums of the period, per kind of document, from the stored headers. Notes are split by the party
// they name: a customer's credit note lowers outward supplies, a customer's debit note raises them;
// a supplier's debit note lowers inward supplies, a supplier's credit note raises them.
struct PeriodSums {
    Heads invoices, purchases;
    Heads customer_credit, customer_debit, supplier_credit, supplier_debit;
    Heads taxed_expenses;  // expense vouchers with tax_amount > 0
    Heads all_expenses;    // every expense voucher, untaxed ones included

    Heads outward() const;  // invoices - customer credit + customer debit
    Heads inward() const;   // purchases - supplier debit + supplier credit + taxed expenses
};
// Throws database::DbError when the file cannot be read. The period holds every document dated
// from 00:00 of `from` up to (not including) 00:00 of the day after `to`.
PeriodSums period_sums(qint64 company_id, const QDate& from, const QDate& to);

// ---- the returns

enum class ReturnMode { Gstr1, Gstr2, Gstr3b, Gstr9, Gstr4 };
QString mode_text(ReturnMode m);  // "GSTR-1" ...
// The selector entries, in the order of ReturnMode.
const QStringList& return_mode_entries();

struct ReturnReport {
    ReturnMode mode = ReturnMode::Gstr1;
    QDate from, to;           // the period the figures were computed for
    QStringList headers;      // on-screen
    QStringList export_headers;
    std::vector<Row> rows;
    Heads strip;              // the five totals above the table
};

// The net of one head of the returns: outward less inward, each head clamped at 0 by itself; the
// total is the sum of the clamped heads.
Heads net_payable(const Heads& outward, const Heads& inward);

ReturnReport compute_return(qint64 company_id, ReturnMode mode, const QDate& from, const QDate& to);

// "GSTR-1_Report_26_12_2026.xlsx"
QString return_file_name(ReturnMode mode, const QDate& today);
// Writes the rows of the report; false with *error set when the workbook cannot be written.
bool export_return(const ReturnReport& report, const QString& path, const QDateTime& generated, QString* error);

// ---- the summaries

enum class SummaryMode {
    GstSummary, GstLiability, ItcSummary, OutputGst, InputGst, CgstSummary, SgstSummary, IgstSummary,
    Hsn, TaxRate, StateWise, PartyWise, ReverseCharge,
};
// The selector entries, in the order of SummaryMode; an entry's text is its mode.
const QStringList& summary_mode_entries();
QString mode_text(SummaryMode m);
QStringList summary_headers(SummaryMode m);

// The figures of the tax-wise summaries. Each page keeps its own net rule: these nets are not
// clamped, the outward heads are.
struct TaxFigures {
    double sales_taxable = 0, out_cgst = 0, out_sgst = 0, out_igst = 0, out_gst = 0;
    double pur_taxable = 0, itc_cgst = 0, itc_sgst = 0, itc_igst = 0, itc_total = 0;
    double exp_taxable = 0, exp_cgst = 0, exp_sgst = 0, exp_igst = 0;
    double inp_cgst = 0, inp_sgst = 0, inp_igst = 0, inp_gst = 0;
    double net_cgst = 0, net_sgst = 0, net_igst = 0, net_liability = 0;
};
TaxFigures tax_figures(const PeriodSums& sums);

struct Card {
    QString label;
    QString value;
    QString color;
};
// "#C62828" above 0, else "#2E7D32".
QString liability_color(double figure);

struct Summary {
    SummaryMode mode = SummaryMode::GstSummary;
    QDate from, to;
    QString period_text;  // "01-04-2026 to 26-12-2026"
    QStringList headers;
    std::vector<Card> cards;
    std::vector<Row> rows;
};

Summary compute_summary(qint64 company_id, SummaryMode mode, const QDate& from, const QDate& to);

// "GST_Summary_GST_Liability.xlsx"
QString summary_file_name(SummaryMode mode);
// Writes the summary from its row data: codes, names and numbers of documents as texts, amounts
// and quantities as numbers with "#,##0.00", counts as whole numbers.
bool export_summary(const Summary& summary, const QString& path, QString* error);

// The period as the tables and exports write it: "dd-MM-yyyy to dd-MM-yyyy".
QString period_text(const QDate& from, const QDate& to);
// A tax rate as the rate summary keys it: the shortest text that reads back as the double, with
// at least one decimal ("18.0", "2.5").
QString rate_text(double rate);

}  // namespace orva::gst
