/*
 * Builds the printed sales order in two steps: read_sales_order_print gathers the records in one
 * read session, then sales_order_print_html turns them into HTML without touching the database.
 * The shared layout comes from print and trade_print; what is specific to an order, its detail
 * lines, its customer band and its column widths, is set here. Stored texts placed into markup in
 * this code go through esc first.
 */
#include "core/sales/sales_order_print.h"

#include "core/common/money.h"
#include "core/common/print_blocks.h"
#include "core/db/database.h"
#include "core/sales/trade_print.h"

namespace orva::sales {

using print::esc;

std::optional<SalesOrderPrintData> read_sales_order_print(qint64 so_id, qint64 company_id) {
    Session s(Session::Access::Read);
    auto data = trade_print::read_document(s, so_id, company_id, &SalesOrderPrintData::order);
    if (!data) return std::nullopt;
    // Runs only once the order is known to exist. A customer not found in this company leaves the
    // field empty and does not stop the print.
    data->customer = database::get_in_company<Customer>(s, data->order.customer_id, company_id);
    trade_print::read_lines(s, company_id, QStringLiteral("so_id"), so_id, *data);
    return data;
}

namespace {

bool has(const QString& s) { return !s.trimmed().isEmpty(); }

// Filled by position, so the values must stay in the order in which trade_print::Layout declares
// its fields.
const trade_print::Layout kItemTable{8, 8, 10, 7, 6, 8, 11, 13, 11, QStringLiteral("CGST/SGST"),
                                     QStringLiteral("font-size:11px; white-space:nowrap; line-height:1.6;"),
                                     trade_print::SchemeCells::DashWhenNone};

// Used twice, in the company band at the top and again under "SO Details:", so a line added here
// appears in both places. The third value asks for bold type. The values are still unescaped here.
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
        // Blank fields are skipped altogether, so the band shows no empty line or bare "Phone:"
        // label.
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
    const auto lines = trade_print::print_lines(d);
    // A flat amount alone brings no scheme columns: the taxable value already carries it.
    const auto shown = trade_print::columns_for(lines, false, true, so.tax_type == QLatin1String("CGST_SGST"));
    const auto table = trade_print::item_table(lines, kItemTable, shown);
    // Takes the same scheme decision as the table, so the summary and the columns agree on whether
    // schemes are shown.
    const auto summary = trade_print::summary_rows(so, shown.scheme, trade_print::flat_sum(lines), true);
    return print::page(print::company_band(d.company, QStringLiteral("SALES ORDER"), order_lines(so), 6) + bill_to_band(d) +
                       print::item_tables(table.columns, table.rows, SO_PRINT_PART_LINES, kPartBreak) +
                       print::unit_totals(table.unit_quantities) +
                       print::document_end(d, QStringLiteral("Sales Order Summary"), summary, so.total));
}

}  // namespace orva::sales
