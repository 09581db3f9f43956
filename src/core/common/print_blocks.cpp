/*
 * Builds the HTML of printed trade documents as string fragments that a caller joins in print
 * order and wraps once with page(). The band and table functions keep no state between calls: each
 * takes its data as arguments and returns finished markup. Plain text is escaped where it enters a
 * fragment, while arguments that are already HTML, such as item cells, party details and the text
 * after the words, go in untouched. The database is read in two places, read_letterhead() and
 * line_names(), whose results are then handed to the drawing functions. document_end() closes a
 * document by chaining the summary band, the amount in words and the footer.
 */
#include "core/common/print_blocks.h"

#include "core/common/amount_in_words.h"
#include "core/common/money.h"
#include "core/db/database.h"

#include <QByteArray>
#include <QImage>
#include <map>
#include <algorithm>

namespace orva::print {

QString esc(const QString& text) { return text.toHtmlEscaped(); }

QString amount(double value) { return money_plain(value); }

QString quantity(double value) { return fixed(value, 2); }

QString date_dmy(const QDateTime& when) {
    return when.isValid() ? when.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString date_d_mon_y(const QDateTime& when) {
    // Qt 6 formats with the C locale: English month names whatever the system language.
    return when.isValid() ? when.date().toString(QStringLiteral("dd-MMM-yyyy")) : QString();
}

namespace {
// Rules shared by every page. Sizes, borders and colours that differ between blocks are written
// inline in the blocks themselves, so changing a value here does not reach them.
const char* const kStyle =
    "* { margin: 0; padding: 0; }"
    "body { font-family: Arial, Helvetica, sans-serif; font-size: 12px; color: #111; line-height: 1.4;"
    " padding: 8px 10px; }"
    "table { border-collapse: collapse; }"
    ".num { white-space: nowrap; }";

// Text made only of spaces counts as missing, so a blank stored field leaves no label, separator
// or empty line behind.
bool has(const QString& s) { return !s.trimmed().isEmpty(); }

// The size a logo is drawn at: its own, reduced to fit 48 x 44 px with its proportions kept; invalid
// when the data address holds no image.
QSize logo_box(const QString& data_uri) {
    // The comma parts the header of the data address from its payload. Only a header ending in
    // ";base64" is accepted, because the payload is decoded as base64 and nothing else.
    const int comma = data_uri.indexOf(',');
    if (comma < 0 || !data_uri.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) return {};
    const QImage image = QImage::fromData(QByteArray::fromBase64(data_uri.mid(comma + 1).toLatin1()));
    if (image.isNull()) return {};
    const QSize size = image.size();
    // Scaling keeps the tighter of the two limits: 480 x 220 becomes 48 x 22. A very flat image
    // such as 4800 x 10 would round to a height of 0, which still counts as a valid size, so each
    // side is raised to at least 1.
    return size.width() <= 48 && size.height() <= 44 ? size : size.scaled(48, 44, Qt::KeepAspectRatio).expandedTo({1, 1});
}

// The parts come back trimmed and already escaped, with blank ones left out. Callers join them as
// they are; escaping them again would print the entities.
QStringList address_parts(const Company& c) {
    QStringList address;
    for (const QString& part : {c.address, c.city, c.state, c.pin_code})
        if (has(part)) address << esc(part.trimmed());
    return address;
}

// Each line before the tax numbers brings its own line break, so a missing field takes its break
// away with it. GST and PAN share the last line.
QString full_company_lines(const Company& c) {
    QString text;
    const QStringList address = address_parts(c);
    if (!address.isEmpty()) text += address.join(QStringLiteral(", ")) + QStringLiteral("<br>");
    if (has(c.tagline)) text += esc(c.tagline) + QStringLiteral("<br>");
    QStringList contact;
    if (has(c.phone)) contact << QStringLiteral("Phone: ") + esc(c.phone);
    if (has(c.mobile)) contact << QStringLiteral("Mobile: ") + esc(c.mobile);
    if (!contact.isEmpty()) text += contact.join(QStringLiteral("&nbsp;&nbsp;")) + QStringLiteral("<br>");
    if (has(c.email)) text += QStringLiteral("Email: ") + esc(c.email) + QStringLiteral("<br>");
    if (has(c.gstin)) text += QStringLiteral("<b>GST: ") + esc(c.gstin) + QStringLiteral("</b>");
    if (has(c.pan)) {
        // The bar is a separator between two numbers, so it appears only when a GST number stands
        // before the PAN.
        if (has(c.gstin)) text += QStringLiteral("&nbsp;&nbsp;|&nbsp;&nbsp;");
        text += QStringLiteral("PAN: ") + esc(c.pan);
    }
    return text;
}

// Lines are collected first and joined afterwards, so no break is left at the end whichever fields
// are blank. Mobile, e-mail and PAN are not part of this form.
QString brief_company_lines(const Company& c) {
    QStringList lines;
    if (has(c.tagline)) lines << QStringLiteral("<i>") + esc(c.tagline) + QStringLiteral("</i>");
    if (const QStringList address = address_parts(c); !address.isEmpty()) lines << address.join(QStringLiteral(", "));
    if (has(c.phone)) lines << QStringLiteral("Phone: ") + esc(c.phone);
    if (has(c.gstin)) lines << QStringLiteral("<b>GSTIN:</b> ") + esc(c.gstin);
    return lines.join(QStringLiteral("<br>"));
}
}  // namespace

// The content is joined on rather than filled in through arg(), so a percent sign followed by a
// digit in a finished document is not taken for a placeholder.
QString page(const QString& content) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>") + QLatin1String(kStyle) +
           QStringLiteral("</style></head><body>") + content + QStringLiteral("</body></html>");
}

QString message_page(const QString& text, const QString& colour) {
    // Both values go in through one arg() call, which replaces them in a single pass: a "%1"
    // inside the message prints as typed instead of being filled in.
    return page(QStringLiteral("<p align=\"center\" style=\"color:%1; text-align:center;\">%2</p>").arg(colour, esc(text)));
}

QString heading_page(const QString& text) { return page(QStringLiteral("<h3>%1</h3>").arg(esc(text))); }

// Both sides are inserted as HTML, so the caller escapes any stored text in them beforehand.
QString party_band(const QString& left_html, const QString& right_html) {
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border:1px solid #444; "
                          "border-collapse:collapse; margin-bottom:6px;\"><tr>"
                          "<td width=\"55%\" valign=\"top\" style=\"padding:8px 10px; border-right:1px solid #444;\">%1</td>"
                          "<td width=\"45%\" valign=\"top\" style=\"padding:8px 10px;\">%2</td></tr></table>")
        .arg(left_html, right_html);
}

// The left side is built from the inside out: the name, then the company's lines, then, if a logo
// can be drawn, a table that sets the picture beside them. The right side stacks the title and its
// lines, and the last table puts the two sides next to each other above the rule.
QString company_band(const std::optional<Company>& company, const QString& title, const QList<TitleLine>& lines,
                     int rule_space_px, CompanyLines style, const QString& title_colour) {
    QString left;
    const QString logo = company ? company->logo_base64.trimmed() : QString();
    // Only an embedded image is drawn; an address of any other kind would make the document fetch a file.
    const bool show_logo = logo.startsWith(QStringLiteral("data:image/"), Qt::CaseInsensitive);
    QString name = company ? company->name : QString();
    if (!company) name = QStringLiteral("My Company");
    QString info = QStringLiteral("<div style=\"font-size:18px; font-weight:800;\">%1</div>").arg(esc(name));
    if (company) {
        const Company& c = *company;
        const QString text = style == CompanyLines::Brief ? brief_company_lines(c) : full_company_lines(c);
        if (!text.isEmpty())
            info += QStringLiteral("<div style=\"font-size:12px; color:#444; line-height:1.3;\">%1</div>").arg(text);
    }
    // An unreadable picture gives an invalid size here, the same as no logo at all, and the text
    // then takes the whole left side without an empty picture cell.
    const QSize logo_size = show_logo ? logo_box(logo) : QSize();
    if (logo_size.isValid())
        left = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\"><tr>"
                              "<td width=\"52\" valign=\"middle\" style=\"padding-right:10px;\">"
                              "<img src=\"%1\" width=\"%3\" height=\"%4\"></td>"
                              "<td valign=\"top\">%2</td></tr></table>")
                   .arg(esc(logo), info)
                   .arg(logo_size.width())
                   .arg(logo_size.height());
    else
        left = info;

    // The fragment carries its own leading space and closing semicolon because it is appended to
    // the end of the title's style list; with no colour it adds nothing and the title keeps the
    // page's text colour.
    const QString colour = title_colour.isEmpty() ? QString() : QStringLiteral(" color:%1;").arg(esc(title_colour));
    QString right = QStringLiteral("<div style=\"font-size:30px; font-weight:900; letter-spacing:2px; line-height:1;%2\">%1</div>")
                        .arg(esc(title), colour);
    QStringList title_lines;
    for (const TitleLine& l : lines) {
        const QString value = l.bold ? QStringLiteral("<b>%1</b>").arg(esc(l.value)) : esc(l.value);
        title_lines << QStringLiteral("<span style=\"color:#555;\">%1</span> %2").arg(esc(l.label), value);
    }
    right += QStringLiteral("<div style=\"font-size:12px;\">%1</div>").arg(title_lines.join(QStringLiteral("<br>")));

    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td valign=\"top\">%1</td>"
                          "<td valign=\"top\" align=\"right\" style=\"text-align:right; white-space:nowrap;\">%2</td>"
                          "</tr></table>"
                          "<hr style=\"height:1px; border-width:0; background-color:#444; color:#444;\">"
                          "<div style=\"height:%3px; font-size:1px;\">&nbsp;</div>")
        .arg(left, right)
        .arg(rule_space_px);
}

namespace {
// Declared ahead because the table functions that follow call it before its definition further
// down.
QString one_item_table(const QList<ItemColumn>& columns, const QList<QStringList>& rows, qsizetype from, qsizetype to,
                       int top_space_px);
}

QString item_table(const QList<ItemColumn>& columns, const QList<QStringList>& rows) {
    return one_item_table(columns, rows, 0, rows.size(), 0);
}

namespace {
QString cut_item_tables(const QList<ItemColumn>& columns, const QList<QStringList>& rows, int rows_per_table,
                        const QString& between, int top_space_px) {
    // At least one row per table: the loop below advances by this value and would never end with
    // zero.
    const qsizetype per = std::max(1, rows_per_table);
    // The first table is made even when there are no rows, so an empty document still shows its
    // header row. With 25 rows and 10 per table the ranges are 0-10, 10-20 and 20-25, the end of
    // each being excluded.
    QString out = one_item_table(columns, rows, 0, std::min(per, rows.size()), 0);
    for (qsizetype from = per; from < rows.size(); from += per)
        out += between + one_item_table(columns, rows, from, std::min(from + per, rows.size()), top_space_px);
    return out;
}
}  // namespace

QString item_tables(const QList<ItemColumn>& columns, const QList<QStringList>& rows, int rows_per_table) {
    // The break is an element of its own with a little height, and the table after it starts 10 px
    // lower.
    return cut_item_tables(columns, rows, rows_per_table,
                           QStringLiteral("<div style=\"page-break-before:always; height:1px; font-size:1px;\">&nbsp;</div>"), 10);
}

QString item_tables(const QList<ItemColumn>& columns, const QList<QStringList>& rows, int rows_per_table,
                    const QString& between) {
    // The caller's HTML decides what stands at the top of the new page, so no extra space is added
    // above the table.
    return cut_item_tables(columns, rows, rows_per_table, between, 0);
}

namespace {
// Draws rows `from` up to but not including `to`, with the header row in front. Headers are
// escaped here, but cells are inserted as HTML, so whoever fills `rows` must have escaped stored
// text.
QString one_item_table(const QList<ItemColumn>& columns, const QList<QStringList>& rows, qsizetype from, qsizetype to,
                       int top_space_px) {
    int fixed_total = 0;
    for (const ItemColumn& c : columns) fixed_total += c.width_pct;
    QString head;
    for (const ItemColumn& c : columns) {
        // Widths of 5, 0, 15 and 20 give the open column 100 - 40 = 60 %. Leave at most one column
        // at 0, since each such column would get the whole remainder, and keep the fixed ones
        // below 100 together.
        const int width = c.width_pct ? c.width_pct : 100 - fixed_total;
        head += QStringLiteral("<th width=\"%1%\" style=\"border:1px solid #444; background-color:#f5f5f5; font-size:12px; padding:3px 4px;\">%2</th>")
                    .arg(width)
                    .arg(esc(c.header));
    }
    QString body;
    for (qsizetype r = from; r < to; ++r) {
        const QStringList& row = rows[r];
        body += QStringLiteral("<tr>");
        // The columns set the number of cells: a row that is too short is filled up with empty
        // cells, so the borders stay complete, and surplus entries are not drawn.
        for (int i = 0; i < columns.size(); ++i)
            body += QStringLiteral("<td style=\"border:1px solid #444; font-size:12px; padding:3px 4px; %1\">%2</td>")
                        .arg(columns[i].cell_style, i < row.size() ? row[i] : QString());
        body += QStringLiteral("</tr>");
    }
    const QString top = top_space_px > 0 ? QStringLiteral(" margin-top:%1px;").arg(top_space_px) : QString();
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\" "
                          "style=\"border:1px solid #444; border-collapse:collapse; margin-bottom:6px;%3\">"
                          "<thead><tr>%1</tr></thead><tbody>%2</tbody></table>")
        .arg(head, body, top);
}
}  // namespace

// Pairs are printed in the order given and nothing is added up here, so the caller must already
// have merged the quantities of each unit; a unit given twice would be listed twice.
QString unit_totals(const QList<std::pair<QString, double>>& unit_quantities) {
    QStringList parts;
    for (const auto& [unit, qty] : unit_quantities) parts << esc(unit) + QStringLiteral(": ") + quantity(qty);
    return QStringLiteral("<p style=\"font-size:12px; color:#333; margin-bottom:10px;\"><b>Total Units:</b>&nbsp;%1</p>")
        .arg(parts.join(QStringLiteral("&nbsp; ")));
}

QString summary_band(const std::optional<Company>& company, bool show_bank, const QString& summary_title,
                     const QList<SummaryRow>& rows, bool show_signature) {
    QString bank;
    // A bank name or an account number opens the block; an IFSC alone does not. When the block is
    // left out its cell stays empty but keeps its width, so the summary remains on the right.
    if (show_bank && company && (has(company->bank_name) || has(company->bank_account))) {
        QString lines;
        const std::pair<const char*, QString> entries[] = {
            {"Bank", company->bank_name}, {"Acc. No", company->bank_account}, {"IFSC", company->bank_ifsc}};
        for (const auto& [label, value] : entries)
            if (has(value))
                lines += QStringLiteral("<tr><td width=\"90\" style=\"color:#555;\">%1</td><td>%2</td></tr>")
                             .arg(QLatin1String(label), esc(value));
        bank = QStringLiteral("<div style=\"font-size:12px; font-weight:bold;\">Bank Details</div>"
                              "<table cellspacing=\"0\" cellpadding=\"1\">%1</table>")
                   .arg(lines);
    }
    QString summary = QStringLiteral("<tr><td colspan=\"2\" style=\"font-weight:bold; border-bottom:1px solid #444; padding:3px 6px;\">%1</td></tr>")
                          .arg(esc(summary_title));
    for (const SummaryRow& r : rows) {
        // The style is used by both cells of the row, which keeps the line above a strong row
        // unbroken from label to value.
        const QString style = r.strong ? QStringLiteral("font-size:13px; font-weight:bold; border-top:1px solid #444;")
                                       : QStringLiteral("font-size:12px;");
        summary += QStringLiteral("<tr><td width=\"65%\" style=\"%1 padding:2px 6px;\">%2</td>"
                                  "<td width=\"35%\" align=\"right\" class=\"num\" style=\"%1 padding:2px 6px; text-align:right; white-space:nowrap;\">%3</td></tr>")
                       .arg(style, esc(r.label), amount(r.value));
    }
    // The border goes round the whole table only: an outer one-cell table holds the rows.
    QString right = QStringLiteral("<table width=\"90%\" align=\"right\" cellspacing=\"0\" cellpadding=\"0\" border=\"1\" "
                                   "style=\"border:1px solid #444; border-collapse:collapse;\"><tr><td style=\"border:1px solid #444;\">"
                                   "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">%1</table>"
                                   "</td></tr></table>")
                        .arg(summary);
    if (show_signature)
        right += QStringLiteral("<table align=\"right\" cellspacing=\"0\" style=\"margin-top:20px;\"><tr>"
                                "<td width=\"130\" align=\"center\" style=\"border-top:1px solid #555; font-size:10px; color:#333; text-align:center; padding-top:2px;\">"
                                "Authorised Signatory</td></tr></table>");
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td width=\"52%\" valign=\"top\" style=\"padding-right:12px;\">%1</td>"
                          "<td width=\"48%\" valign=\"top\">%2</td></tr></table>")
        .arg(bank, right);
}

// Call it after the grand total row has been added, as it appends to the end. A total of 1180 with
// 1000 paid adds "Balance Due:" 180; with 1200 paid it adds "Change Due:" 20.
void add_balance_row(QList<SummaryRow>& rows, double total, double paid) {
    // Rounded to the paisa, so a difference left by floating-point addition never shows as ₹0.00.
    const double balance = round2(total - paid);
    if (balance > 0) rows.push_back({QStringLiteral("Balance Due:"), balance, true});
    else if (balance < 0) rows.push_back({QStringLiteral("Change Due:"), -balance, true});
}

QList<SummaryRow> tax_rows(const QString& tax_type, double cgst, double sgst, double igst) {
    QList<SummaryRow> rows;
    // The type alone picks the branch: with "CGST_SGST" an IGST amount is ignored, and with any
    // other value, an empty one included, the CGST and SGST amounts are.
    if (tax_type == QLatin1String("CGST_SGST")) {
        if (cgst > 0) rows.push_back({QStringLiteral("CGST:"), cgst});
        if (sgst > 0) rows.push_back({QStringLiteral("SGST:"), sgst});
    } else if (igst > 0) {
        rows.push_back({QStringLiteral("IGST:"), igst});
    }
    return rows;
}

QString amount_line(double total) {
    return QStringLiteral("<p style=\"font-size:12px; color:#222; margin-top:8px;\"><b>Amount in Words:</b> %1</p>")
        .arg(esc(_amount_in_words(total)));
}

QString footer(const QString& text) {
    // A text of spaces only also brings up the default line.
    const QString shown = has(text) ? text : QStringLiteral("Thank you for your business!");
    return QStringLiteral("<div style=\"margin-top:14px; border-top:1px solid #ddd; padding-top:5px;\">"
                          "<p align=\"center\" style=\"text-align:center; font-size:10px; color:#777;\">%1</p></div>")
        .arg(esc(shown));
}

// The company is looked up by its own id, the settings by the company they belong to.
// DocumentLines derives from Letterhead, so print data of that type can be passed in directly.
void read_letterhead(database::Session& s, qint64 company_id, Letterhead& into) {
    into.company = database::get<Company>(s, company_id);
    into.settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
}

// The words come from `total`, not from the rows, so pass the same figure that the grand total row
// shows.
QString document_end(const Letterhead& letterhead, const QString& summary_title, const QList<SummaryRow>& rows,
                     double total, const QString& after_words) {
    const auto& settings = letterhead.settings;
    const bool show_bank = !settings || settings->show_bank_details;
    const bool show_signature = !settings || settings->show_signature_line;
    return summary_band(letterhead.company, show_bank, summary_title, rows, show_signature) + amount_line(total) +
           after_words + footer(settings ? settings->invoice_footer : QString());
}

// Returns plain text, unlike address_parts(), so it still has to be escaped before it goes into a
// document.
QString customer_address(const Customer& c) {
    QStringList parts;
    for (const QString& part : {c.address, c.city, c.state})
        if (has(part)) parts << part.trimmed();
    QString text = parts.join(QStringLiteral(", "));
    // The dash only separates: a city and a pin code give "Pune - 411001", a pin code alone gives
    // "411001".
    if (has(c.pin_code)) text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + c.pin_code.trimmed();
    if (has(c.state_code)) text += QStringLiteral(" (State Code: ") + c.state_code.trimmed() + ')';
    // With nothing but a state code the text would begin with the space before the bracket;
    // trimming removes it.
    return text.trimmed();
}

LineNames line_names(database::Session& s, const std::vector<std::pair<qint64, qint64>>& product_units, qint64 company_id,
                     const QString& gone_product, const QString& gone_unit) {
    LineNames out;
    std::map<qint64, QString> products, units;
    for (const auto& [product_id, unit_id] : product_units) {
        if (!products.count(product_id)) {
            auto p = database::get_in_company<Product>(s, product_id, company_id);
            products[product_id] = p ? p->name : gone_product;
        }
        if (!units.count(unit_id)) {
            auto u = database::get_in_company<Unit>(s, unit_id, company_id);
            units[unit_id] = u ? u->name : gone_unit;
        }
        // One entry is added to each list for every pair, repeats included, so index i in both
        // lists belongs to line i of the document.
        out.products.push_back(products[product_id]);
        out.units.push_back(units[unit_id]);
    }
    return out;
}

}  // namespace orva::print
