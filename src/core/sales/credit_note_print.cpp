/*
 * Turns a stored credit or debit note into one HTML page in two steps joined by a NotePrintData.
 * read_note_print fills it from the database: the note, its party's contact lines and, for a note
 * by products, the item lines. note_print_html then builds the page from that data without opening
 * a session. The note type picks the body, one boxed amount or item tables, and both bodies close
 * through note_end. The note's money figures are taken as stored.
 */
#include "core/sales/credit_note_print.h"

#include "core/sales/trade_print.h"

#include "core/common/money.h"
#include "core/common/print_blocks.h"
#include "core/db/database.h"

namespace orva::sales {

using print::esc;

namespace {

// The phone, e-mail and address of the note's party, a customer or a supplier of the company.
template <class Party>
void take_party(Session& s, qint64 company_id, NotePrintData& d) {
    // A party id that finds no record in this company leaves the three fields empty; the printed
    // name does not depend on it, as it is stored on the note itself.
    if (auto p = database::get_in_company<Party>(s, d.note.party_id, company_id)) {
        d.party_phone = p->phone;
        d.party_email = p->email;
        d.party_address = p->address;
    }
}

}  // namespace

std::optional<NotePrintData> read_note_print(qint64 cn_id, qint64 company_id) {
    Session s(Session::Access::Read);
    auto data = trade_print::read_document(s, cn_id, company_id, &NotePrintData::note);
    if (!data) return std::nullopt;
    if (data->note.party_type == QLatin1String("Customer")) take_party<Customer>(s, company_id, *data);
    else take_party<Supplier>(s, company_id, *data);
    if (data->note.note_type == QLatin1String("Products"))
        trade_print::read_lines(s, company_id, QStringLiteral("cn_id"), cn_id, *data);
    return data;
}

namespace {

const QString kDash = QStringLiteral("—");

// Text made only of spaces counts as missing, so it gives no empty row or bare label.
bool has(const QString& s) { return !s.trimmed().isEmpty(); }

// Half or whole percentages in general form: 2.5, 9, 12.
QString pct_text(double pct) { return QString::number(pct, 'g', 6); }

// Contact lines are optional, while the type and the name go in regardless. The two-argument arg()
// fills both markers in one pass, so a "%2" typed into a party name stays as typed.
QString party_block(const NotePrintData& d) {
    QStringList lines{QStringLiteral("Type: ") + esc(d.note.party_type)};
    if (has(d.party_address)) lines << esc(d.party_address);
    if (has(d.party_phone)) lines << QStringLiteral("Phone: ") + esc(d.party_phone);
    if (has(d.party_email)) lines << esc(d.party_email);
    return QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">Party:</div>"
                          "<div style=\"font-size:14px; font-weight:bold;\">%1</div>"
                          "<div style=\"font-size:11px; color:#444; line-height:1.3;\">%2</div>")
        .arg(esc(d.note.party_name), lines.join(QStringLiteral("<br>")));
}

// The cells go in as finished markup, so the caller has to escape stored text before it gets here,
// as party_block does.
QString boxed(const QString& cells) {
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border:1px solid #444; "
                          "border-collapse:collapse; margin-bottom:8px;\"><tr>%1</tr></table>")
        .arg(cells);
}

const trade_print::Layout kItemTable{8, 8, 10, 7, 6, 8, 11, 15, 11, QStringLiteral("CGST/SGST"),
                                     QStringLiteral("font-size:11px; white-space:nowrap;"),
                                     trade_print::SchemeCells::DashWhenNone};

// The summary band under the layout, the amount in words, the narration where there is one and the footer.
QString note_end(const NotePrintData& d, const QList<print::SummaryRow>& rows) {
    QString narration;
    if (has(d.note.narration))
        narration = QStringLiteral("<p style=\"font-size:12px; color:#222; margin-top:4px;\"><b>Narration:</b> %1</p>")
                        .arg(esc(d.note.narration));
    return print::document_end(d, QStringLiteral("Note Summary"), rows, d.note.net_amount, narration);
}

QString amount_layout(const NotePrintData& d) {
    const CreditNote& n = d.note;
    QString html = boxed(QStringLiteral("<td width=\"55%\" valign=\"top\" style=\"padding:8px 10px; border-right:1px solid #444;\">%1</td>"
                                        "<td width=\"45%\" valign=\"top\" style=\"padding:8px 10px;\">"
                                        "<div style=\"font-size:11px; font-weight:bold; color:#555;\">Particulars:</div>"
                                        "<div>%2</div></td>")
                             .arg(party_block(d), esc(has(n.particulars) ? n.particulars : kDash)));
    // For 1000.00 at 5% within the state, the rows are 1000.00, a tax label with both halves of
    // 25.00 next to 50.00, and a total of 1050.00.
    QList<print::SummaryRow> rows{{QStringLiteral("Base Amount (excl. GST):"), n.amount},
                                  {QStringLiteral("Tax (%1):").arg(note_tax_detail(n)), n.tax_amount}};
    if (n.tcs_amount > 0) rows.push_back({QStringLiteral("TCS:"), n.tcs_amount});
    // The total is the stored net_amount, which already includes TCS, not a sum of the rows above.
    rows.push_back({QStringLiteral("Grand Total:"), n.net_amount, true});
    return html + note_end(d, rows);
}

QString items_layout(const NotePrintData& d) {
    const CreditNote& n = d.note;
    const QString html = boxed(QStringLiteral("<td valign=\"top\" style=\"padding:8px 10px;\">%1</td>").arg(party_block(d)));
    const auto lines = trade_print::print_lines(d);
    const auto shown = trade_print::columns_for(lines, false, true, n.tax_type == QLatin1String("CGST_SGST"));
    // Sixty lines, for example, come out as three tables of 25, 25 and 10 rows, while the unit
    // totals are printed once after the last table.
    const auto table = trade_print::item_table(lines, kItemTable, shown);
    // Each further table starts a page under its own heading row.
    const QString tables = print::item_tables(
        table.columns, table.rows, NOTE_LINES_PER_PAGE,
        QStringLiteral("<div style=\"page-break-before: always; font-size:1px; height:10px;\">&nbsp;</div>"));

    QList<print::SummaryRow> rows{{QStringLiteral("Subtotal:"), n.amount}};
    rows += print::tax_rows(n.tax_type, n.cgst, n.sgst, n.igst);
    if (n.tcs_amount > 0) rows.push_back({QStringLiteral("TCS:"), n.tcs_amount});
    rows.push_back({QStringLiteral("Grand Total:"), n.net_amount, true});
    return html + tables + print::unit_totals(table.unit_quantities) + note_end(d, rows);
}

}  // namespace

QString note_accent_colour(const CreditNote& note) {
    return note.voucher_type == QLatin1String("Credit Note") ? QStringLiteral("#1565c0") : QStringLiteral("#b71c1c");
}

QString note_tax_detail(const CreditNote& n) {
    if (n.tax_percentage <= 0) return QStringLiteral("No GST");
    if (n.tax_type == QLatin1String("CGST_SGST")) {
        const QString half = pct_text(n.tax_percentage / 2.0);
        // Marker %1 stands twice and takes the same half both times; the amounts are separate,
        // because an odd paisa makes them differ, as with 0.07 and 0.08 for a tax of 0.15.
        return QStringLiteral("CGST %1%: %2 \u00a0 SGST %1%: %3").arg(half, print::amount(n.cgst), print::amount(n.sgst));
    }
    // Any tax type but CGST_SGST ends here and is shown as one IGST rate.
    return QStringLiteral("IGST %1%: %2").arg(pct_text(n.tax_percentage), print::amount(n.igst));
}

QString note_print_html(const NotePrintData& d) {
    const CreditNote& n = d.note;
    // Any note type other than "Products" takes the layout by amount; read_note_print uses the
    // same test to decide whether to read lines.
    const bool products = n.note_type == QLatin1String("Products");
    QList<print::TitleLine> lines{{QStringLiteral("Voucher #:"), n.cn_number, true},
                                  {QStringLiteral("Date:"), print::date_dmy(n.cn_date), false}};
    if (!products) lines.push_back({QStringLiteral("Type:"), n.note_type, false});
    const QString band = print::company_band(d.company, n.voucher_type.toUpper(), lines, 8, print::CompanyLines::Full,
                                             products ? QStringLiteral("#111") : note_accent_colour(n));
    return print::page(band + (products ? items_layout(d) : amount_layout(d)));
}

}  // namespace orva::sales
