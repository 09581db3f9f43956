/*
 * Reads a stored invoice with everything its print shows and turns it into a header and a body in
 * HTML. read_invoice_print collects the records in one session; invoice_print_html then works from
 * that data alone. The boxes special to sales invoices, for e-invoice, e-way bill and order
 * details, are built here, while the item table, summary and page frame come from trade_print and
 * print. Text from the records is escaped where it is put into the markup here.
 */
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
    // The member pointer tells the shared reader which member of InvoicePrintData takes the
    // header.
    auto data = trade_print::read_document(s, invoice_id, company_id, &InvoicePrintData::invoice);
    if (!data) return std::nullopt;
    const Invoice& inv = data->invoice;
    // Customer and sales order are looked up within the company; if either is not found the
    // invoice is still returned, with that member empty.
    data->customer = database::get_in_company<Customer>(s, inv.customer_id, company_id);
    if (inv.so_id) data->sales_order = database::get_in_company<SalesOrder>(s, *inv.so_id, company_id);
    trade_print::read_lines(s, company_id, QStringLiteral("invoice_id"), invoice_id, *data);
    return data;
}

namespace {

const QString kDash = QStringLiteral("—");

const trade_print::Layout kItemTable{7, 7, 9, 6, 5, 7, 9, 12, 10, QStringLiteral("CGST / SGST"),
                                     QStringLiteral("font-size:11px; white-space:nowrap;"),
                                     trade_print::SchemeCells::DashWhenNone};

// Only blank text becomes a dash; other text comes back untrimmed.
QString or_dash(const QString& text) { return text.trimmed().isEmpty() ? kDash : text; }
bool has(const QString& s) { return !s.trimmed().isEmpty(); }

// The e-invoice and e-way bill box; empty when neither part is switched on and filled.
QString einvoice_box(const Invoice& inv, const std::optional<InvoiceSettings>& settings) {
    // The switch alone is not enough: an IRN or an acknowledgement number must be there too. One
    // of them will do, and the other then prints as a dash.
    const bool einvoice = settings && settings->einvoice_enabled && (has(inv.einvoice_irn) || has(inv.einvoice_ack_no));
    const bool eway = settings && settings->eway_bill_enabled && (has(inv.eway_bill_no) || has(inv.eway_vehicle_no));
    // The empty text lets invoice_print_html join the box in without asking whether there is one.
    if (!einvoice && !eway) return {};
    const QString bar = QStringLiteral("&nbsp;&nbsp;|&nbsp;&nbsp;");
    QString rows;
    if (einvoice) {
        // The code holds the plain, unescaped text, because it is drawn as an image and not parsed
        // as markup.
        const QString qr = get_qrcode_base64(invoice_qr_text(inv));
        // The dashed line separates the two rows, so it is drawn only when an e-way bill row
        // follows.
        const QString dashed = eway ? QStringLiteral("border-bottom:1px dashed #ccc;") : QString();
        // All values go in by one arg() call, so a percent sign with a digit in a record's text is
        // left alone. When no QR image came back, its cell stays but is empty, which keeps the row
        // at two cells.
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
    // Spans both columns, since the e-invoice row above has a second cell for the QR image. The
    // bar goes in unescaped because it is markup itself.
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

// Each filled contact detail gets a line of its own, and blank ones leave no gap. Without a
// customer record the list stays empty, and the shared band is told so by the empty optional.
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
    // Stays empty for an invoice that has no sales order.
    QString right;
    if (d.sales_order)
        right = QStringLiteral("<div style=\"font-size:11px; color:#2e7d32; font-weight:bold;\">&#x1F4C4;&nbsp;Order Details:</div>"
                               "<div style=\"font-size:11px;\">SO #: <b style=\"color:#2e7d32;\">%1</b><br>Order Date: %2</div>")
                    .arg(esc(d.sales_order->so_number), esc(print::date_dmy(d.sales_order->so_date)));
    return trade_print::bill_to_band(d.customer, lines, right);
}

}  // namespace

// Three lines of plain text, with a dash for what is blank: an invoice with acknowledgement number
// 112 but no IRN starts "IRN: —", then "Ack No: 112".
QString invoice_qr_text(const Invoice& inv) {
    return QStringLiteral("IRN: %1\nAck No: %2\nAck Date: %3")
        .arg(or_dash(inv.einvoice_irn), or_dash(inv.einvoice_ack_no), or_dash(print::date_d_mon_y(inv.einvoice_ack_date)));
}

// The result is a complete data URI, which einvoice_box puts into the image's src as it is.
QString get_qrcode_base64(const QString& data_str) { return qr_png_data_uri(data_str); }

PrintDocuments invoice_print_html(const InvoicePrintData& d) {
    const Invoice& inv = d.invoice;
    // Without a settings row the bank, signature and tax parts print; the e-invoice box does not.
    const bool show_gst = !d.settings || d.settings->show_gst_in_print;

    PrintDocuments out;
    // The header page carries the company band, the e-invoice box if there is one, and the
    // customer band, in that order from the top.
    out.header_html = print::page(
        print::company_band(d.company, QStringLiteral("INVOICE"),
                            {{QStringLiteral("Invoice #:"), inv.invoice_number, true},
                             {QStringLiteral("Date:"), print::date_dmy(inv.invoice_date), false},
                             {QStringLiteral("Due Date:"), print::date_dmy(inv.due_date), false}},
                            8) +
        einvoice_box(inv, d.settings) + bill_to_band(d));

    // The lines are prepared once, and the column choice, the item table and the summary all work
    // from them, so they have to come first.
    const auto lines = trade_print::print_lines(d);
    // Only the exact text "CGST_SGST" passes true here; any other tax type, an empty one included,
    // passes false.
    const auto shown = trade_print::columns_for(lines, true, show_gst, inv.tax_type == QLatin1String("CGST_SGST"));
    const auto table = trade_print::item_table(lines, kItemTable, shown);
    // Takes the same scheme flag and tax switch as the table, so that columns and summary rows
    // follow one decision.
    const auto summary = trade_print::summary_rows(inv, shown.scheme, trade_print::flat_sum(lines), show_gst);
    // The total handed to the document end is the one stored on the invoice, not a sum formed from
    // the printed lines.
    out.body_html = print::page(print::item_table(table.columns, table.rows) + print::unit_totals(table.unit_quantities) +
                                print::document_end(d, QStringLiteral("Invoice Summary"), summary, inv.total));
    return out;
}

}  // namespace orva::sales
