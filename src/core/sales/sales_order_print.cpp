#include "core/sales/sales_order_print.h"

#include "core/common/money.h"
#include "core/common/print_blocks.h"
#include "core/db/database.h"

#include <algorithm>
#include <map>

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
    std::map<qint64, QString> products, units;
    for (const SalesOrderItem& item : data.items) {
        if (!products.count(item.product_id)) {
            auto p = database::get_in_company<Product>(s, item.product_id, company_id);
            products[item.product_id] = p ? p->name : QStringLiteral("Unknown");
        }
        if (!units.count(item.unit_id)) {
            auto u = database::get_in_company<Unit>(s, item.unit_id, company_id);
            units[item.unit_id] = u ? u->name : QStringLiteral("—");
        }
        data.product_names.push_back(products[item.product_id]);
        data.unit_names.push_back(units[item.unit_id]);
    }
    return data;
}

namespace {

const QString kDash = QStringLiteral("—");

bool has(const QString& s) { return !s.trimmed().isEmpty(); }

QList<print::TitleLine> order_lines(const SalesOrder& so) {
    return {{QStringLiteral("SO #:"), so.so_number, true},
            {QStringLiteral("SO Date:"), print::date_dmy(so.so_date), false},
            {QStringLiteral("Due Date:"), print::date_dmy(so.due_date), false},
            {QStringLiteral("Status:"), so.status, false}};
}

QString bill_to_band(const SalesOrderPrintData& d) {
    QString left = QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">Bill To:</div>");
    QStringList lines;
    if (d.customer) {
        const Customer& c = *d.customer;
        left += QStringLiteral("<div style=\"font-size:14px; font-weight:bold;\">%1</div>").arg(esc(c.name));
        const QString type = c.customer_type.trimmed();
        if (!type.isEmpty() && type != kDash && type != QLatin1String("None") && type != QLatin1String("0"))
            lines << QStringLiteral("Type: ") + esc(type);
        // The order names the address field alone: no city, state, pin code or GSTIN.
        if (has(c.address)) lines << esc(c.address.trimmed());
        if (has(c.phone)) lines << QStringLiteral("Phone: ") + esc(c.phone);
        if (has(c.email)) lines << esc(c.email);
    } else {
        left += QStringLiteral("<div style=\"font-size:14px; font-weight:bold;\">%1</div>").arg(kDash);
        lines << QStringLiteral("Type: Retail");
    }
    if (!lines.isEmpty())
        left += QStringLiteral("<div style=\"font-size:11px; color:#444; line-height:1.3;\">%1</div>")
                    .arg(lines.join(QStringLiteral("<br>")));
    QStringList details;
    for (const print::TitleLine& l : order_lines(d.order))
        details << esc(l.label) + ' ' + (l.bold ? QStringLiteral("<b>%1</b>").arg(esc(l.value)) : esc(l.value));
    const QString right = QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">SO Details:</div>"
                                         "<div style=\"font-size:11px; color:#444;\">%1</div>")
                              .arg(details.join(QStringLiteral("<br>")));
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border:1px solid #444; "
                          "border-collapse:collapse; margin-bottom:6px;\"><tr>"
                          "<td width=\"55%\" valign=\"top\" style=\"padding:8px 10px; border-right:1px solid #444;\">%1</td>"
                          "<td width=\"45%\" valign=\"top\" style=\"padding:8px 10px;\">%2</td></tr></table>")
        .arg(left, right);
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

    QString tables;
    QList<QStringList> part;
    QList<std::pair<QString, double>> units;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const SalesOrderItem& item = d.items[i];
        if (i > 0 && i % SO_PRINT_PART_LINES == 0) {
            tables += print::item_table(columns, part) + kPartBreak;
            part.clear();
        }
        QStringList cells{QString::number(i + 1), esc(d.product_names[i]), print::quantity(item.quantity),
                          esc(d.unit_names[i]), print::amount(item.rate)};
        if (any_discount) cells << (item.discount_percent > 0 ? fixed(item.discount_percent, 2) + '%' : kDash);
        if (any_scheme) {
            cells << (item.scheme_disc_pct > 0 ? QString::number(item.scheme_disc_pct, 'g', 4) + '%' : kDash);
            cells << (item.scheme_flat_amt > 0 ? print::amount(item.scheme_flat_amt) : kDash);
        }
        cells << print::amount(item.taxable_amount);
        if (intra)
            cells << QStringLiteral("CGST: %1% %2<br>SGST: %3% %4")
                         .arg(fixed(item.cgst_rate, 1), print::amount(item.cgst_amount), fixed(item.sgst_rate, 1),
                              print::amount(item.sgst_amount));
        else
            cells << QStringLiteral("IGST: %1% %2").arg(fixed(item.igst_rate, 1), print::amount(item.igst_amount));
        cells << print::amount(item.total);
        part << cells;
        auto unit = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.first == d.unit_names[i]; });
        if (unit == units.end()) units.push_back({d.unit_names[i], item.quantity});
        else unit->second += item.quantity;
    }
    tables += print::item_table(columns, part);

    QList<print::SummaryRow> summary{{QStringLiteral("Subtotal:"), so.subtotal}};
    if (so.manual_discount > 0) summary.push_back({QStringLiteral("Manual Discount:"), -so.manual_discount});
    if (any_scheme && flat_sum > 0) summary.push_back({QStringLiteral("Scheme Flat Disc:"), -flat_sum});
    if (intra) {
        if (so.cgst > 0) summary.push_back({QStringLiteral("CGST:"), so.cgst});
        if (so.sgst > 0) summary.push_back({QStringLiteral("SGST:"), so.sgst});
    } else if (so.igst > 0) {
        summary.push_back({QStringLiteral("IGST:"), so.igst});
    }
    const double other = so.previous_balance + so.additional_charges;
    if (other > 0) summary.push_back({QStringLiteral("Other Charges:"), other});
    if (so.tcs_amount > 0) summary.push_back({QStringLiteral("TCS:"), so.tcs_amount});
    if (so.paid_amount != 0) summary.push_back({QStringLiteral("Paid:"), so.paid_amount});
    summary.push_back({QStringLiteral("Grand Total:"), so.total, true});
    print::add_balance_row(summary, so.total, so.paid_amount);

    return print::page(print::company_band(d.company, QStringLiteral("SALES ORDER"), order_lines(so), 6) +
                       bill_to_band(d) + tables + print::unit_totals(units) +
                       print::summary_band(d.company, show_bank, QStringLiteral("Sales Order Summary"), summary,
                                           show_signature) +
                       print::amount_line(so.total) + print::footer(footer_text));
}

}  // namespace orva::sales
