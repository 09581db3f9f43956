#include "core/sales/credit_note_print.h"

#include "core/sales/trade_print.h"

#include "core/common/money.h"
#include "core/common/print_blocks.h"
#include "core/db/database.h"

#include <algorithm>

namespace orva::sales {

using print::esc;

std::optional<NotePrintData> read_note_print(qint64 cn_id, qint64 company_id) {
    Session s(Session::Access::Read);
    auto note = database::get_in_company<CreditNote>(s, cn_id, company_id);
    if (!note) return std::nullopt;
    NotePrintData data;
    data.note = *note;
    data.company = database::get<Company>(s, company_id);
    data.settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    if (note->party_type == QLatin1String("Customer")) {
        if (auto c = database::get_in_company<Customer>(s, note->party_id, company_id)) {
            data.party_phone = c->phone;
            data.party_email = c->email;
            data.party_address = c->address;
        }
    } else if (auto p = database::get_in_company<Supplier>(s, note->party_id, company_id)) {
        data.party_phone = p->phone;
        data.party_email = p->email;
        data.party_address = p->address;
    }
    if (note->note_type != QLatin1String("Products")) return data;
    data.items = database::select<CreditNoteItem>(s, QStringLiteral("cn_id = ?"), {cn_id}, QStringLiteral("id"));
    trade_print::read_line_names(s, company_id, data.items, data.product_names, data.unit_names);
    return data;
}

namespace {

const QString kDash = QStringLiteral("—");

bool has(const QString& s) { return !s.trimmed().isEmpty(); }

// Half or whole percentages in general form: 2.5, 9, 12.
QString pct_text(double pct) { return QString::number(pct, 'g', 6); }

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

QString boxed(const QString& cells) {
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border:1px solid #444; "
                          "border-collapse:collapse; margin-bottom:8px;\"><tr>%1</tr></table>")
        .arg(cells);
}

QString closing(const NotePrintData& d) {
    QString out = print::amount_line(d.note.net_amount);
    if (has(d.note.narration))
        out += QStringLiteral("<p style=\"font-size:12px; color:#222; margin-top:4px;\"><b>Narration:</b> %1</p>")
                   .arg(esc(d.note.narration));
    return out + print::footer(d.settings ? d.settings->invoice_footer : QString());
}

QString summary(const NotePrintData& d, const QList<print::SummaryRow>& rows) {
    const bool show_bank = !d.settings || d.settings->show_bank_details;
    const bool show_signature = !d.settings || d.settings->show_signature_line;
    return print::summary_band(d.company, show_bank, QStringLiteral("Note Summary"), rows, show_signature);
}

QString amount_layout(const NotePrintData& d) {
    const CreditNote& n = d.note;
    QString html = boxed(QStringLiteral("<td width=\"55%\" valign=\"top\" style=\"padding:8px 10px; border-right:1px solid #444;\">%1</td>"
                                        "<td width=\"45%\" valign=\"top\" style=\"padding:8px 10px;\">"
                                        "<div style=\"font-size:11px; font-weight:bold; color:#555;\">Particulars:</div>"
                                        "<div>%2</div></td>")
                             .arg(party_block(d), esc(has(n.particulars) ? n.particulars : kDash)));
    QList<print::SummaryRow> rows{{QStringLiteral("Base Amount (excl. GST):"), n.amount},
                                  {QStringLiteral("Tax (%1):").arg(note_tax_detail(n)), n.tax_amount}};
    if (n.tcs_amount > 0) rows.push_back({QStringLiteral("TCS:"), n.tcs_amount});
    rows.push_back({QStringLiteral("Grand Total:"), n.net_amount, true});
    return html + summary(d, rows);
}

QString items_layout(const NotePrintData& d) {
    const CreditNote& n = d.note;
    const bool intra = n.tax_type == QLatin1String("CGST_SGST");
    QString html = boxed(QStringLiteral("<td valign=\"top\" style=\"padding:8px 10px;\">%1</td>").arg(party_block(d)));

    const bool any_discount =
        std::any_of(d.items.begin(), d.items.end(), [](const CreditNoteItem& i) { return i.discount_percent > 0; });
    const QString right = QStringLiteral("text-align:right; white-space:nowrap;");
    const QString centre = QStringLiteral("text-align:center; white-space:nowrap;");
    QList<print::ItemColumn> columns{{QStringLiteral("#"), 3, centre},
                                     {QStringLiteral("Item"), 0, QStringLiteral("font-weight:bold;")},
                                     {QStringLiteral("Qty"), 8, right},
                                     {QStringLiteral("Unit"), 8, QStringLiteral("text-align:left;")},
                                     {QStringLiteral("Rate"), 10, right}};
    if (any_discount) columns.push_back({QStringLiteral("Disc%"), 7, centre});
    columns.push_back({QStringLiteral("Taxable"), 11, right});
    columns.push_back({intra ? QStringLiteral("CGST/SGST") : QStringLiteral("IGST"), 15,
                       QStringLiteral("font-size:11px; white-space:nowrap;")});
    columns.push_back({QStringLiteral("Total"), 11, right + QStringLiteral(" font-weight:600;")});

    QList<QStringList> rows;
    QList<std::pair<QString, double>> units;
    QStringList tables;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const CreditNoteItem& item = d.items[i];
        QStringList cells{QString::number(i + 1), esc(d.product_names[i]), print::quantity(item.quantity),
                          esc(d.unit_names[i]), print::amount(item.rate)};
        if (any_discount) cells << (item.discount_percent > 0 ? fixed(item.discount_percent, 2) + '%' : kDash);
        cells << print::amount(item.taxable_amount);
        if (intra)
            cells << QStringLiteral("CGST: %1% %2<br>SGST: %3% %4")
                         .arg(fixed(item.cgst_rate, 1), print::amount(item.cgst_amount), fixed(item.sgst_rate, 1),
                              print::amount(item.sgst_amount));
        else
            cells << QStringLiteral("IGST: %1% %2").arg(fixed(item.igst_rate, 1), print::amount(item.igst_amount));
        cells << print::amount(item.total);
        rows << cells;
        if (rows.size() == NOTE_LINES_PER_PAGE) {
            tables << print::item_table(columns, rows);
            rows.clear();
        }
        auto unit = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.first == d.unit_names[i]; });
        if (unit == units.end()) units.push_back({d.unit_names[i], item.quantity});
        else unit->second += item.quantity;
    }
    if (!rows.isEmpty() || tables.isEmpty()) tables << print::item_table(columns, rows);
    // Each further table starts a page under its own heading row.
    html += tables.join(QStringLiteral("<div style=\"page-break-before: always; font-size:1px; height:10px;\">&nbsp;</div>"));
    html += print::unit_totals(units);

    QList<print::SummaryRow> summary_rows{{QStringLiteral("Subtotal:"), n.amount}};
    if (intra) {
        if (n.cgst > 0) summary_rows.push_back({QStringLiteral("CGST:"), n.cgst});
        if (n.sgst > 0) summary_rows.push_back({QStringLiteral("SGST:"), n.sgst});
    } else if (n.igst > 0) {
        summary_rows.push_back({QStringLiteral("IGST:"), n.igst});
    }
    if (n.tcs_amount > 0) summary_rows.push_back({QStringLiteral("TCS:"), n.tcs_amount});
    summary_rows.push_back({QStringLiteral("Grand Total:"), n.net_amount, true});
    return html + summary(d, summary_rows);
}

}  // namespace

QString note_accent_colour(const CreditNote& note) {
    return note.voucher_type == QLatin1String("Credit Note") ? QStringLiteral("#1565c0") : QStringLiteral("#b71c1c");
}

QString note_tax_detail(const CreditNote& n) {
    if (n.tax_percentage <= 0) return QStringLiteral("No GST");
    if (n.tax_type == QLatin1String("CGST_SGST")) {
        const QString half = pct_text(n.tax_percentage / 2.0);
        return QStringLiteral("CGST %1%: %2 \u00a0 SGST %1%: %3").arg(half, print::amount(n.cgst), print::amount(n.sgst));
    }
    return QStringLiteral("IGST %1%: %2").arg(pct_text(n.tax_percentage), print::amount(n.igst));
}

QString note_print_html(const NotePrintData& d) {
    const CreditNote& n = d.note;
    const bool products = n.note_type == QLatin1String("Products");
    QList<print::TitleLine> lines{{QStringLiteral("Voucher #:"), n.cn_number, true},
                                  {QStringLiteral("Date:"), print::date_dmy(n.cn_date), false}};
    if (!products) lines.push_back({QStringLiteral("Type:"), n.note_type, false});
    const QString band = print::company_band(d.company, n.voucher_type.toUpper(), lines, 8, print::CompanyLines::Full,
                                             products ? QStringLiteral("#111") : note_accent_colour(n));
    return print::page(band + (products ? items_layout(d) : amount_layout(d)) + closing(d));
}

}  // namespace orva::sales
