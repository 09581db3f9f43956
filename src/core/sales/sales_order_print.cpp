#include "core/sales/sales_order_print.h"

#include "core/common/money.h"
#include "core/common/print_blocks.h"
#include "core/db/database.h"
#include "core/sales/trade_print.h"


namespace orva::sales {

using print::esc;

std::optional<SalesOrderPrintData> read_sales_order_print(qint64 so_id, qint64 company_id) {
    Session s(Session::Access::Read);
    auto order = database::get_in_company<SalesOrder>(s, so_id, company_id);
    if (!order) return std::nullopt;
    SalesOrderPrintData data;
    data.order = *order;
    data.items = database::select<SalesOrderItem>(s, QStringLiteral("so_id = ?"), {so_id}, QStringLiteral("id ASC"));
    data.customer = database::get_in_company<Customer>(s, order->customer_id, company_id);
    data.company = database::get<Company>(s, company_id);
    data.settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    trade_print::read_line_names(s, company_id, data.items, data.product_names, data.unit_names);
    return data;
}

namespace {

bool has(const QString& s) { return !s.trimmed().isEmpty(); }

QList<print::TitleLine> order_lines(const SalesOrder& so) {
    return {{QStringLiteral("SO #:"), so.so_number, true},
            {QStringLiteral("SO Date:"), print::date_dmy(so.so_date), false},
            {QStringLiteral("Due Date:"), print::date_dmy(so.due_date), false},
            {QStringLiteral("Status:"), so.status, false}};
}

QString bill_to_band(const SalesOrderPrintData& d) {
    // The order names the address field alone: no city, state, pin code or GSTIN.
    QStringList lines;
    if (d.customer) {
        const Customer& c = *d.customer;
        if (has(c.address)) lines << esc(c.address.trimmed());
        if (has(c.phone)) lines << QStringLiteral("Phone: ") + esc(c.phone);
        if (has(c.email)) lines << esc(c.email);
    }
    QStringList details;
    for (const print::TitleLine& l : order_lines(d.order))
        details << esc(l.label) + ' ' + (l.bold ? QStringLiteral("<b>%1</b>").arg(esc(l.value)) : esc(l.value));
    return trade_print::bill_to_band(d.customer, lines,
                                     QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">SO Details:</div>"
                                                    "<div style=\"font-size:11px; color:#444;\">%1</div>")
                                         .arg(details.join(QStringLiteral("<br>"))));
}

// Ends a part of the item table: what follows starts on a new page, 10 px down.
const QString kPartBreak = QStringLiteral("<div style=\"page-break-before:always; height:1px; font-size:1px;\">&nbsp;</div>"
                                          "<div style=\"height:10px; font-size:1px;\">&nbsp;</div>");

}  // namespace

QString sales_order_print_html(const SalesOrderPrintData& d) {
    const SalesOrder& so = d.order;
    // Without a settings row the bank and signature parts print, as on the invoice.
    const bool show_bank = !d.settings || d.settings->show_bank_details;
    const bool show_signature = !d.settings || d.settings->show_signature_line;
    const QString footer_text = d.settings ? d.settings->invoice_footer : QString();
    const bool intra = so.tax_type == QLatin1String("CGST_SGST");

    bool any_discount = false, any_scheme = false;
    double flat_sum = 0;
    for (const SalesOrderItem& item : d.items) {
        any_discount = any_discount || item.discount_percent > 0;
        // A flat amount alone brings no scheme columns: the taxable value already carries it.
        any_scheme = any_scheme || item.scheme_disc_pct > 0;
        flat_sum += item.scheme_flat_amt;
    }
    const QString right = QStringLiteral("text-align:right; white-space:nowrap;");
    const QString centre = QStringLiteral("text-align:center; white-space:nowrap;");
    QList<print::ItemColumn> columns{{QStringLiteral("#"), 3, centre},
                                     {QStringLiteral("Item"), 0, QStringLiteral("font-weight:bold;")},
                                     {QStringLiteral("Qty"), 8, right},
                                     {QStringLiteral("Unit"), 8, QStringLiteral("text-align:left;")},
                                     {QStringLiteral("Rate"), 10, right}};
    if (any_discount) columns.push_back({QStringLiteral("Disc%"), 7, centre});
    if (any_scheme) {
        columns.push_back({QStringLiteral("Sch%"), 6, centre + QStringLiteral(" color:#003399;")});
        columns.push_back({QStringLiteral("Sch Flat"), 8, right + QStringLiteral(" color:#990033;")});
    }
    columns.push_back({QStringLiteral("Taxable"), 11, right});
    columns.push_back({intra ? QStringLiteral("CGST/SGST") : QStringLiteral("IGST"), 13,
                       QStringLiteral("font-size:11px; white-space:nowrap; line-height:1.6;")});
    columns.push_back({QStringLiteral("Total"), 11, right + QStringLiteral(" font-weight:600;")});

    const trade_print::Columns shown{any_discount, any_scheme, true, intra};
    QString tables;
    QList<QStringList> part;
    QList<std::pair<QString, double>> units;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const SalesOrderItem& item = d.items[i];
        if (i > 0 && i % SO_PRINT_PART_LINES == 0) {
            tables += print::item_table(columns, part) + kPartBreak;
            part.clear();
        }
        part << trade_print::line_cells(i, item, d.product_names[i], d.unit_names[i], shown);
        trade_print::add_unit_quantity(units, d.unit_names[i], item.quantity);
    }
    tables += print::item_table(columns, part);

    const QList<print::SummaryRow> summary = trade_print::summary_rows(so, any_scheme, flat_sum, true);

    return print::page(print::company_band(d.company, QStringLiteral("SALES ORDER"), order_lines(so), 6) +
                       bill_to_band(d) + tables + print::unit_totals(units) +
                       print::summary_band(d.company, show_bank, QStringLiteral("Sales Order Summary"), summary,
                                           show_signature) +
                       print::amount_line(so.total) + print::footer(footer_text));
}

}  // namespace orva::sales
