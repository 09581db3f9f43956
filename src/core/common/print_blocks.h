// The HTML blocks every printed trade document is built from: one style sheet, the number and date
// formats, the company band, the item table, unit totals, the summary band with bank details and
// signature, the amount in words and the footer. Every stored text goes in escaped.
#pragma once
#include "core/db/models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace orva::database {
class Session;
}

namespace orva::print {

// Stored text made safe for the document: "<b>x</b>" prints as typed.
QString esc(const QString& text);
// "₹1180.00"; negative "₹-500.00".
QString amount(double value);
// "12.50"
QString quantity(double value);
// "05/03/2025"; empty for no date.
QString date_dmy(const QDateTime& when);
// "05-Mar-2025"; empty for no date.
QString date_d_mon_y(const QDateTime& when);

// A complete HTML page in the documents' shared style sheet around `content`.
QString page(const QString& content);
// A page holding one centred line in the given colour ("No invoice selected." and the like).
QString message_page(const QString& text, const QString& colour);

// A label and a value under the document title ("Invoice #:" and the number, in bold).
struct TitleLine {
    QString label;
    QString value;  // plain text, escaped here
    bool bold = false;
};
// The lines under the company's name. Full: address, tagline, phone and mobile, e-mail, GST and PAN.
// Brief: the tagline in italics, address, phone and "GSTIN:".
enum class CompanyLines { Full, Brief };
// The company and title band and the rule under it: logo, name and the company's lines on the left,
// the title and its lines on the right. No company record prints "My Company" alone. A title colour
// (a "#rrggbb" of the code, never input) paints the title in it.
QString company_band(const std::optional<Company>& company, const QString& title, const QList<TitleLine>& lines,
                     int rule_space_px, CompanyLines style = CompanyLines::Full, const QString& title_colour = {});
// A page holding one level-3 heading ("Purchase Invoice not found.").
QString heading_page(const QString& text);

// The bordered party band: the party on the left (55 %), the document's own details on the right.
QString party_band(const QString& left_html, const QString& right_html);

// One column of the item table.
struct ItemColumn {
    QString header;
    int width_pct = 0;   // 0: the column takes what the others leave
    QString cell_style;  // CSS of the body cells ("text-align:right; ...")
};
// The item table with its header row in the table head, so it repeats on every page the table runs
// on; `rows` hold each row's cell contents as HTML, one per column.
QString item_table(const QList<ItemColumn>& columns, const QList<QStringList>& rows);
// The item table cut into tables of `rows_per_table` rows, each after the first on a new page with
// the header row again.
QString item_tables(const QList<ItemColumn>& columns, const QList<QStringList>& rows, int rows_per_table);
// The same cut, with `between` (HTML that starts the new page) before each further table.
QString item_tables(const QList<ItemColumn>& columns, const QList<QStringList>& rows, int rows_per_table,
                    const QString& between);

// "Total Units:" and, per unit name in order of first use, the sum of the quantities in it.
QString unit_totals(const QList<std::pair<QString, double>>& unit_quantities);

struct SummaryRow {
    QString label;
    double value = 0;
    bool strong = false;  // 13 px bold with a line above: the grand total and the balance
};
// The summary band: bank details on the left (when shown and the company has a bank name or an
// account number), the summary table and the signature line on the right.
QString summary_band(const std::optional<Company>& company, bool show_bank, const QString& summary_title,
                     const QList<SummaryRow>& rows, bool show_signature);
// The balance row after the grand total: "Balance Due:" or "Change Due:" with the size of total − paid,
// none when it comes to zero.
void add_balance_row(QList<SummaryRow>& rows, double total, double paid);
// The tax rows of a summary: "CGST:" and "SGST:" for an intra-state document, else "IGST:", each only
// where it is above zero.
QList<SummaryRow> tax_rows(const QString& tax_type, double cgst, double sgst, double igst);

// "Amount in Words:" and the words of the total.
QString amount_line(double total);
// The footer line; an empty text prints "Thank you for your business!".
QString footer(const QString& text);

// The company's parts of a print: its record and its print settings, each empty when missing.
struct Letterhead {
    std::optional<Company> company;
    std::optional<InvoiceSettings> settings;
};
// Reads both into `into`, the print data that carries them.
void read_letterhead(database::Session& s, qint64 company_id, Letterhead& into);
// The end of a trade document: the summary band, the amount in words of `total`, `after_words` (HTML)
// and the footer. The settings switch the bank details and the signature line; without a settings
// row both print.
QString document_end(const Letterhead& letterhead, const QString& summary_title, const QList<SummaryRow>& rows,
                     double total, const QString& after_words = {});

// The product and unit names of a document's lines, given as (product id, unit id), read within the
// company, one per line, each name read once: a gone product prints `gone_product`, a gone unit `gone_unit`.
struct LineNames {
    std::vector<QString> products;
    std::vector<QString> units;
};
LineNames line_names(database::Session& s, const std::vector<std::pair<qint64, qint64>>& product_units, qint64 company_id,
                     const QString& gone_product = QStringLiteral("Unknown"), const QString& gone_unit = QStringLiteral("—"));

// A printed document's stored lines with their product and unit names, one per line, and the letterhead.
template <class Item>
struct DocumentLines : Letterhead {
    std::vector<Item> items;
    std::vector<QString> product_names;
    std::vector<QString> unit_names;
};

// The customer's address line: address, city and state joined by ", ", " - " and the pin code after the
// state (or at the end), then " (State Code: nn)".
QString customer_address(const Customer& customer);

}  // namespace orva::print
