#include "core/sales/invoice_print.h"

#include "core/common/money.h"
#include "core/common/print_blocks.h"
#include "core/common/qr_code.h"
#include "core/db/database.h"
#include "core/sales/trade_print.h"


namespace orva::sales {

using print::esc;

std::optional<InvoicePrintData> read_invoice_print(qint64 invoice_id, qint64 company_id) {
    Session s;
    auto invoice = database::get_in_company<Invoice>(s, invoice_id, company_id);
    if (!invoice) return std::nullopt;
    InvoicePrintData data;
    data.invoice = *invoice;
    data.items = database::select<InvoiceItem>(s, QStringLiteral("invoice_id = ?"), {invoice_id});
    data.customer = database::get_in_company<Customer>(s, invoice->customer_id, company_id);
    data.company = database::get<Company>(s, company_id);
    data.settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    if (invoice->so_id) data.sales_order = database::get_in_company<SalesOrder>(s, *invoice->so_id, company_id);
    trade_print::read_line_names(s, company_id, data.items, data.product_names, data.unit_names);
    return data;
}

namespace {

const QString kDash = QStringLiteral("—");

QString or_dash(const QString& text) { return text.trimmed().isEmpty() ? kDash : text; }
bool has(const QString& s) { return !s.trimmed().isEmpty(); }

// The e-invoice and e-way bill box; empty when neither part is switched on and filled.
QString einvoice_box(const Invoice& inv, const std::optional<InvoiceSettings>& settings) {
    const bool einvoice = settings && settings->einvoice_enabled && (has(inv.einvoice_irn) || has(inv.einvoice_ack_no));
    const bool eway = settings && settings->eway_bill_enabled && (has(inv.eway_bill_no) || has(inv.eway_vehicle_no));
    if (!einvoice && !eway) return {};
    const QString bar = QStringLiteral("&nbsp;&nbsp;|&nbsp;&nbsp;");
    QString rows;
    if (einvoice) {
        const QString qr = get_qrcode_base64(invoice_qr_text(inv));
        const QString dashed = eway ? QStringLiteral("border-bottom:1px dashed #ccc;") : QString();
        rows += QStringLiteral("<tr><td valign=\"middle\" style=\"padding:4px 6px; %1\">"
                               "<b style=\"color:#1e3a8a;\">e-Invoice Details:</b> "
                               "IRN: <span style=\"font-family:monospace; font-size:10px; font-weight:bold;\">%2</span><br>"
                               "Ack No: <b>%3</b>%4Ack Date: <b>%5</b></td>"
                               "<td width=\"62\" align=\"center\" valign=\"middle\" style=\"padding:3px; %1\">%6</td></tr>")
                    .arg(dashed, esc(or_dash(inv.einvoice_irn)), esc(or_dash(inv.einvoice_ack_no)), bar,
                         esc(or_dash(print::date_d_mon_y(inv.einvoice_ack_date))),
                         qr.isEmpty() ? QString()
                                      : QStringLiteral("<img src=\"%1\" width=\"55\" height=\"55\" "
                                                       "style=\"border:1px solid #ddd; background-color:#fff;\">")
                                            .arg(qr));
    }
    if (eway)
        rows += QStringLiteral("<tr><td colspan=\"2\" style=\"padding:4px 6px;\"><b style=\"color:#047857;\">e-Way Bill Details:</b> "
                               "E-way Bill No: <b>%1</b>%4Vehicle No: <b>%2</b>%4Date: <b>%3</b></td></tr>")
                    .arg(esc(or_dash(inv.eway_bill_no)), esc(or_dash(inv.eway_vehicle_no)),
                         esc(or_dash(print::date_d_mon_y(inv.eway_bill_date))), bar);
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" border=\"1\" "
                          "style=\"border:1px dashed #666; border-style:dashed; border-color:#666; background-color:#fafafa; "
                          "font-size:11px; line-height:1.3; margin-bottom:8px;\">%1</table>")
        .arg(rows);
}

QString bill_to_band(const InvoicePrintData& d) {
    QStringList lines;
    if (d.customer) {
        const Customer& c = *d.customer;
        const QString address = print::customer_address(c);
        if (!address.isEmpty()) lines << esc(address);
        if (has(c.phone)) lines << QStringLiteral("Phone: ") + esc(c.phone);
        if (has(c.email)) lines << QStringLiteral("Email: ") + esc(c.email);
        if (has(c.gstin)) lines << QStringLiteral("<b>GSTIN: ") + esc(c.gstin) + QStringLiteral("</b>");
    }
    QString right;
    if (d.sales_order)
        right = QStringLiteral("<div style=\"font-size:11px; color:#2e7d32; font-weight:bold;\">&#x1F4C4;&nbsp;Order Details:</div>"
                               "<div style=\"font-size:11px;\">SO #: <b style=\"color:#2e7d32;\">%1</b><br>Order Date: %2</div>")
                    .arg(esc(d.sales_order->so_number), esc(print::date_dmy(d.sales_order->so_date)));
    return trade_print::bill_to_band(d.customer, lines, right);
}

}  // namespace

QString invoice_qr_text(const Invoice& inv) {
    return QStringLiteral("IRN: %1\nAck No: %2\nAck Date: %3")
        .arg(or_dash(inv.einvoice_irn), or_dash(inv.einvoice_ack_no), or_dash(print::date_d_mon_y(inv.einvoice_ack_date)));
}

QString get_qrcode_base64(const QString& data_str) { return qr_png_data_uri(data_str); }

PrintDocuments invoice_print_html(const InvoicePrintData& d) {
    const Invoice& inv = d.invoice;
    // Without a settings row the bank, signature and tax parts print; the e-invoice box does not.
    const bool show_bank = !d.settings || d.settings->show_bank_details;
    const bool show_signature = !d.settings || d.settings->show_signature_line;
    const bool show_gst = !d.settings || d.settings->show_gst_in_print;
    const QString footer_text = d.settings ? d.settings->invoice_footer : QString();
    const bool intra = inv.tax_type == QLatin1String("CGST_SGST");

    PrintDocuments out;
    out.header_html = print::page(
        print::company_band(d.company, QStringLiteral("INVOICE"),
                            {{QStringLiteral("Invoice #:"), inv.invoice_number, true},
                             {QStringLiteral("Date:"), print::date_dmy(inv.invoice_date), false},
                             {QStringLiteral("Due Date:"), print::date_dmy(inv.due_date), false}},
                            8) +
        einvoice_box(inv, d.settings) + bill_to_band(d));

    bool any_discount = false, any_scheme = false;
    double flat_sum = 0;
    for (const InvoiceItem& item : d.items) {
        any_discount = any_discount || item.discount_percent > 0;
        any_scheme = any_scheme || item.scheme_disc_pct > 0 || item.scheme_flat_amt > 0;
        flat_sum += item.scheme_flat_amt;
    }
    const QString right = QStringLiteral("text-align:right; white-space:nowrap;");
    const QString centre = QStringLiteral("text-align:center; white-space:nowrap;");
    QList<print::ItemColumn> columns{{QStringLiteral("#"), 3, centre},
                                     {QStringLiteral("Item"), 0, QStringLiteral("font-weight:bold;")},
                                     {QStringLiteral("Qty"), 7, right},
                                     {QStringLiteral("Unit"), 7, QStringLiteral("text-align:left;")},
                                     {QStringLiteral("Rate"), 9, right}};
    if (any_discount) columns.push_back({QStringLiteral("Disc%"), 6, centre});
    if (any_scheme) {
        columns.push_back({QStringLiteral("Sch%"), 5, centre + QStringLiteral(" color:#003399;")});
        columns.push_back({QStringLiteral("Sch Flat"), 7, right + QStringLiteral(" color:#990033;")});
    }
    if (show_gst) {
        columns.push_back({QStringLiteral("Taxable"), 9, right});
        columns.push_back({intra ? QStringLiteral("CGST / SGST") : QStringLiteral("IGST"), 12,
                           QStringLiteral("font-size:11px; white-space:nowrap;")});
    }
    columns.push_back({QStringLiteral("Total"), 10, right + QStringLiteral(" font-weight:600;")});

    QList<QStringList> rows;
    QList<std::pair<QString, double>> units;
    const trade_print::Columns shown{any_discount, any_scheme, show_gst, intra};
    for (size_t i = 0; i < d.items.size(); ++i) {
        rows << trade_print::line_cells(i, d.items[i], d.product_names[i], d.unit_names[i], shown);
        trade_print::add_unit_quantity(units, d.unit_names[i], d.items[i].quantity);
    }

    const QList<print::SummaryRow> summary = trade_print::summary_rows(inv, any_scheme, flat_sum, show_gst);

    out.body_html = print::page(print::item_table(columns, rows) + print::unit_totals(units) +
                                print::summary_band(d.company, show_bank, QStringLiteral("Invoice Summary"), summary,
                                                    show_signature) +
                                print::amount_line(inv.total) + print::footer(footer_text));
    return out;
}

}  // namespace orva::sales
