#include "core/purchases/purchase_print.h"

#include "core/common/money.h"
#include "core/db/database.h"

#include <algorithm>
#include <map>

namespace orva::purchases {

using print::esc;

namespace {

const QString kDash = QStringLiteral("—");
constexpr int kLinesPerTable = 25;

bool has(const QString& s) { return !s.trimmed().isEmpty(); }

// Month before day, as these documents print their dates: 03/07/2025 is the seventh of March.
QString date_mdy(const QDateTime& when) {
    return when.isValid() ? when.date().toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

template <class Header>
void take_header(PurchasePrintData& d, const Header& h) {
    d.due_date = h.due_date;
    d.status = h.status;
    d.tax_type = h.tax_type;
    d.subtotal = h.subtotal;
    d.cgst = h.cgst;
    d.sgst = h.sgst;
    d.igst = h.igst;
    d.manual_discount = h.manual_discount;
    d.previous_balance = h.previous_balance;
    d.additional_charges = h.additional_charges;
    d.tcs_amount = h.tcs_amount;
    d.paid_amount = h.paid_amount;
    d.total = h.total;
}

// The lines in stored order with their product and unit names, each name read once.
template <class Item>
void take_lines(Session& s, PurchasePrintData& d, const QString& parent_column, qint64 parent_id, qint64 company_id) {
    std::map<qint64, QString> products, units;
    for (const Item& item : database::select<Item>(s, parent_column + QStringLiteral(" = ?"), {parent_id})) {
        if (!products.count(item.product_id)) {
            const auto p = database::get_in_company<Product>(s, item.product_id, company_id);
            products[item.product_id] = p ? p->name : QStringLiteral("Unknown Product");
        }
        if (!units.count(item.unit_id)) {
            const auto u = database::get_in_company<Unit>(s, item.unit_id, company_id);
            units[item.unit_id] = u ? u->name : QStringLiteral("PCS");
        }
        PurchasePrintLine l;
        l.product_name = products[item.product_id];
        l.unit_name = units[item.unit_id];
        l.money = sales::stored_line_money(item);
        d.lines.push_back(l);
    }
}

void take_parties(Session& s, PurchasePrintData& d, qint64 supplier_id, qint64 company_id) {
    d.supplier = database::get_in_company<Supplier>(s, supplier_id, company_id);
    d.company = database::get<Company>(s, company_id);
    d.settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
}

bool intra_state(const PurchasePrintData& d) { return d.tax_type == QLatin1String("CGST_SGST"); }

QString party_band(const PurchasePrintData& d) {
    QString left = QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">%1</div>")
                       .arg(d.order ? QStringLiteral("Order From:") : QStringLiteral("Invoice From:"));
    left += QStringLiteral("<div style=\"font-size:14px; font-weight:bold; color:#111;\">%1</div>")
                .arg(esc(d.supplier ? d.supplier->name : QStringLiteral("Unknown Supplier")));
    if (d.supplier) {
        const Supplier& s = *d.supplier;
        QStringList address, lines;
        for (const QString& part : {s.address, s.city, s.state, s.pin_code})
            if (has(part)) address << esc(part.trimmed());
        if (!address.isEmpty()) lines << address.join(QStringLiteral(", "));
        if (has(s.phone)) lines << QStringLiteral("Phone: ") + esc(s.phone);
        if (has(s.email)) lines << esc(s.email);
        if (!lines.isEmpty())
            left += QStringLiteral("<div style=\"font-size:11px; color:#444; line-height:1.3;\">%1</div>")
                        .arg(lines.join(QStringLiteral("<br>")));
    }
    const QString grey = QStringLiteral("<span style=\"color:#555;\">%1</span>");
    QString right;
    if (d.order) {
        right = QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">PO Details:</div>"
                               "<div style=\"font-size:11px; color:#444; line-height:1.3;\">"
                               "%1 <b>%2</b><br>%3 %4<br>%5 %6<br>%7 %8</div>")
                    .arg(grey.arg(QStringLiteral("PO #:")), esc(d.number), grey.arg(QStringLiteral("PO Date:")),
                         esc(date_mdy(d.date)), grey.arg(QStringLiteral("Due Date:")), esc(date_mdy(d.due_date)),
                         grey.arg(QStringLiteral("Status:")), esc(d.status));
    } else if (d.source_order) {
        right = QStringLiteral("<div style=\"font-size:10px; font-weight:bold; color:#2e7d32;\">&#128196;&nbsp;Order Details:</div>"
                               "<div style=\"font-size:10px; color:#444; line-height:1.3;\">"
                               "%1&nbsp;<b style=\"color:#2e7d32;\">%2</b><br>%3&nbsp;%4</div>")
                    .arg(grey.arg(QStringLiteral("PO #:")), esc(d.source_order->po_number),
                         grey.arg(QStringLiteral("Order Date:")), esc(date_mdy(d.source_order->po_date)));
    }
    return print::party_band(left, right);
}

}  // namespace

std::optional<PurchasePrintData> read_purchase_invoice_print(qint64 invoice_id, qint64 company_id) {
    Session s(Session::Access::Read);
    const auto pi = database::get_in_company<PurchaseInvoice>(s, invoice_id, company_id);
    if (!pi) return std::nullopt;
    PurchasePrintData d;
    d.number = pi->pi_number;
    d.date = pi->pi_date;
    take_header(d, *pi);
    take_parties(s, d, pi->supplier_id, company_id);
    if (pi->po_id) d.source_order = database::get_in_company<PurchaseOrder>(s, *pi->po_id, company_id);
    take_lines<PurchaseInvoiceItem>(s, d, QStringLiteral("pi_id"), invoice_id, company_id);
    return d;
}

std::optional<PurchasePrintData> read_purchase_order_print(qint64 po_id, qint64 company_id) {
    Session s(Session::Access::Read);
    const auto po = database::get_in_company<PurchaseOrder>(s, po_id, company_id);
    if (!po) return std::nullopt;
    PurchasePrintData d;
    d.order = true;
    d.number = po->po_number;
    d.date = po->po_date;
    take_header(d, *po);
    take_parties(s, d, po->supplier_id, company_id);
    take_lines<PurchaseOrderItem>(s, d, QStringLiteral("po_id"), po_id, company_id);
    return d;
}

QList<print::SummaryRow> purchase_summary_rows(const PurchasePrintData& d) {
    QList<print::SummaryRow> taxes;
    if (intra_state(d)) {
        if (d.cgst > 0) taxes.push_back({QStringLiteral("CGST:"), d.cgst});
        if (d.sgst > 0) taxes.push_back({QStringLiteral("SGST:"), d.sgst});
    } else if (d.igst > 0) {
        taxes.push_back({QStringLiteral("IGST:"), d.igst});
    }
    double tax = 0;
    for (const auto& t : taxes) tax += t.value;
    double flat = 0;
    for (const PurchasePrintLine& l : d.lines) flat += l.money.scheme_flat_amt;

    QList<print::SummaryRow> rows{{QStringLiteral("Subtotal:"), d.subtotal}};
    if (d.manual_discount > 0) {
        // The total is max(0, subtotal − discount + tax) + the rest: a discount beyond subtotal and
        // tax is not taken, and the row shows only what was.
        const double taken = round2(std::min(d.manual_discount, std::max(0.0, d.subtotal + tax)));
        rows.push_back({QStringLiteral("Manual Discount:"), taken > 0 ? -taken : 0.0});
    }
    // Each line's flat amount already lowered its taxable value, so the subtotal holds it: a note, not a deduction.
    if (round2(flat) > 0) rows.push_back({QStringLiteral("Scheme Flat Disc (in Subtotal):"), round2(flat)});
    rows += taxes;
    const double other = round2(d.previous_balance + d.additional_charges);
    if (other != 0) rows.push_back({QStringLiteral("Other Charges:"), other});
    if (d.tcs_amount != 0) rows.push_back({QStringLiteral("TCS:"), d.tcs_amount});
    rows.push_back({QStringLiteral("Grand Total:"), d.total, true});
    if (d.paid_amount != 0) rows.push_back({QStringLiteral("Paid:"), d.paid_amount});
    print::add_balance_row(rows, d.total, d.paid_amount);
    return rows;
}

QString purchase_not_found_html(bool order) {
    return print::heading_page(order ? QStringLiteral("Purchase Order not found.") : QStringLiteral("Purchase Invoice not found."));
}

QString purchase_print_html(const PurchasePrintData& d) {
    const bool show_bank = !d.settings || d.settings->show_bank_details;
    const bool show_signature = !d.settings || d.settings->show_signature_line;
    const QString footer_text = d.settings ? d.settings->invoice_footer : QString();
    const bool intra = intra_state(d);

    const QString band = print::company_band(
        d.company, d.order ? QStringLiteral("PURCHASE ORDER") : QStringLiteral("PURCHASE INVOICE"),
        {{d.order ? QStringLiteral("PO #:") : QStringLiteral("Invoice #:"), d.number, true},
         {QStringLiteral("Date:"), date_mdy(d.date), false},
         {QStringLiteral("Due Date:"), date_mdy(d.due_date), false}},
        6, print::CompanyLines::Brief);

    bool any_discount = false, any_scheme = false;
    for (const PurchasePrintLine& l : d.lines) {
        any_discount = any_discount || l.money.disc_pct > 0;
        any_scheme = any_scheme || l.money.scheme_disc_pct > 0 || l.money.scheme_flat_amt > 0;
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
                       QStringLiteral("font-size:11px; line-height:1.6; white-space:nowrap;")});
    columns.push_back({QStringLiteral("Total"), 11, right + QStringLiteral(" font-weight:600;")});

    QList<QStringList> rows;
    QList<std::pair<QString, double>> units;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const QString& unit_name = d.lines[i].unit_name;
        const sales::LineMoney& l = d.lines[i].money;
        QStringList cells{QString::number(i + 1), esc(d.lines[i].product_name), print::quantity(l.qty), esc(unit_name),
                          print::amount(l.rate)};
        if (any_discount) cells << (l.disc_pct > 0 ? fixed(l.disc_pct, 2) + '%' : kDash);
        if (any_scheme) {
            cells << general_text(l.scheme_disc_pct, 6) + '%';
            cells << print::amount(l.scheme_flat_amt);
        }
        cells << print::amount(l.taxable);
        if (intra)
            cells << QStringLiteral("CGST: %1% %2<br>SGST: %3% %4")
                         .arg(fixed(l.cgst_rate, 1), print::amount(l.cgst_amount), fixed(l.sgst_rate, 1),
                              print::amount(l.sgst_amount));
        else
            cells << QStringLiteral("IGST: %1% %2").arg(fixed(l.igst_rate, 1), print::amount(l.igst_amount));
        cells << print::amount(l.total);
        rows << cells;
        auto unit = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.first == unit_name; });
        if (unit == units.end()) units.push_back({unit_name, l.qty});
        else unit->second += l.qty;
    }

    return print::page(band + party_band(d) + print::item_tables(columns, rows, kLinesPerTable) + print::unit_totals(units) +
                       print::summary_band(d.company, show_bank,
                                           d.order ? QStringLiteral("Purchase Order Summary") : QStringLiteral("Purchase Invoice Summary"),
                                           purchase_summary_rows(d), show_signature) +
                       print::amount_line(d.total) + print::footer(footer_text));
}

}  // namespace orva::purchases
