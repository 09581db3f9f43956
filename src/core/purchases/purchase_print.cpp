/*
 * Prints purchase invoices and purchase orders through one data record and one page builder. A
 * reader loads the header, supplier, letterhead and lines within the company; the page builder
 * then works from that record alone, without a session. The record's order flag selects titles,
 * labels and the right-hand details. Amounts are the stored ones, except for the discount, flat
 * discount and other charges rows, which are derived for display.
 */
#include "core/purchases/purchase_print.h"

#include "core/common/money.h"
#include "core/db/database.h"

#include <algorithm>

namespace orva::purchases {

using print::esc;

namespace {

constexpr int kLinesPerTable = 25;

const sales::trade_print::Layout kItemTable{8, 8, 10, 7, 6, 8, 11, 13, 11, QStringLiteral("CGST/SGST"),
                                            QStringLiteral("font-size:11px; line-height:1.6; white-space:nowrap;"),
                                            sales::trade_print::SchemeCells::Always};

// Text made only of blanks counts as absent, so it leaves no empty line or stray comma in the
// supplier's address.
bool has(const QString& s) { return !s.trimmed().isEmpty(); }

// Month before day, as these documents print their dates: 03/07/2025 is the seventh of March.
QString date_mdy(const QDateTime& when) {
    // An invalid date prints as nothing, leaving its label standing alone.
    return when.isValid() ? when.date().toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// Works for both header types because these members have the same names in each. Number and date
// are named differently, so the readers set them themselves.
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

// The lines in stored order with their product and unit names.
template <class Item>
void take_lines(Session& s, PurchasePrintData& d, const QString& parent_column, qint64 parent_id, qint64 company_id) {
    print::DocumentLines<Item> stored;
    sales::trade_print::read_lines(s, company_id, parent_column, parent_id, stored, QStringLiteral("Unknown Product"),
                                   QStringLiteral("PCS"));
    d.lines = sales::trade_print::print_lines(stored);
}

// A supplier that is not found in the company leaves the field empty, and the document still
// prints, with "Unknown Supplier" as the name.
void take_parties(Session& s, PurchasePrintData& d, qint64 supplier_id, qint64 company_id) {
    d.supplier = database::get_in_company<Supplier>(s, supplier_id, company_id);
    print::read_letterhead(s, company_id, d);
}

// An exact match: any other stored tax type, an empty one included, is laid out as not within the
// state.
bool intra_state(const PurchasePrintData& d) { return d.tax_type == QLatin1String("CGST_SGST"); }

// The left side shows the supplier, the right side the order's own details or, on an invoice,
// those of the order it came from. An invoice without such an order gets an empty right side.
QString party_band(const PurchasePrintData& d) {
    QString left = QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">%1</div>")
                       .arg(d.order ? QStringLiteral("Order From:") : QStringLiteral("Invoice From:"));
    left += QStringLiteral("<div style=\"font-size:14px; font-weight:bold; color:#111;\">%1</div>")
                .arg(esc(d.supplier ? d.supplier->name : QStringLiteral("Unknown Supplier")));
    if (d.supplier) {
        const Supplier& s = *d.supplier;
        QStringList address, lines;
        // Each part is escaped on its own before joining, so the separators added here, the line
        // breaks above all, remain markup.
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
        // All eight values go into a single arg() call, which fills the places in one pass. With
        // chained calls, a "%3" inside a number or status would be taken for a place and replaced.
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
    // Read within the company as well; if the order is not found, the invoice prints without the
    // order details.
    if (pi->po_id) d.source_order = database::get_in_company<PurchaseOrder>(s, *pi->po_id, company_id);
    take_lines<PurchaseInvoiceItem>(s, d, QStringLiteral("pi_id"), invoice_id, company_id);
    return d;
}

std::optional<PurchasePrintData> read_purchase_order_print(qint64 po_id, qint64 company_id) {
    Session s(Session::Access::Read);
    const auto po = database::get_in_company<PurchaseOrder>(s, po_id, company_id);
    if (!po) return std::nullopt;
    PurchasePrintData d;
    // The page builder and the party band branch on this flag; the invoice reader leaves it at its
    // default.
    d.order = true;
    d.number = po->po_number;
    d.date = po->po_date;
    take_header(d, *po);
    take_parties(s, d, po->supplier_id, company_id);
    take_lines<PurchaseOrderItem>(s, d, QStringLiteral("po_id"), po_id, company_id);
    return d;
}

// Builds the rows from subtotal to balance in the order printed. The grand total is the stored
// one, not a sum of the rows, so a change to how totals are calculated must be matched here or the
// rows will no longer add up to it.
QList<print::SummaryRow> purchase_summary_rows(const PurchasePrintData& d) {
    const QList<print::SummaryRow> taxes = print::tax_rows(d.tax_type, d.cgst, d.sgst, d.igst);
    double tax = 0;
    // Summed from the tax rows that will be shown, so the discount limit below rests on the same
    // figures the reader sees.
    for (const auto& t : taxes) tax += t.value;
    const double flat = sales::trade_print::flat_sum(d.lines);

    QList<print::SummaryRow> rows{{QStringLiteral("Subtotal:"), d.subtotal}};
    if (d.manual_discount > 0) {
        // The total is max(0, subtotal − discount + tax) + the rest: a discount beyond subtotal and
        // tax is not taken, and the row shows only what was.
        const double taken = round2(std::min(d.manual_discount, std::max(0.0, d.subtotal + tax)));
        // The explicit 0.0 avoids a negative zero, which could print with a minus sign.
        rows.push_back({QStringLiteral("Manual Discount:"), taken > 0 ? -taken : 0.0});
    }
    // Each line's flat amount already lowered its taxable value, so the subtotal holds it: a note, not a deduction.
    if (round2(flat) > 0) rows.push_back({QStringLiteral("Scheme Flat Disc (in Subtotal):"), round2(flat)});
    rows += taxes;
    const double other = round2(d.previous_balance + d.additional_charges);
    // Tested against zero rather than above it, so a negative sum still gets its row; a balance of
    // -50 and charges of 50 cancel out and give none.
    if (other != 0) rows.push_back({QStringLiteral("Other Charges:"), other});
    if (d.tcs_amount != 0) rows.push_back({QStringLiteral("TCS:"), d.tcs_amount});
    rows.push_back({QStringLiteral("Grand Total:"), d.total, true});
    if (d.paid_amount != 0) rows.push_back({QStringLiteral("Paid:"), d.paid_amount});
    print::add_balance_row(rows, d.total, d.paid_amount);
    return rows;
}

// For callers whose read returned nullopt: a page with only a heading, worded by the kind of
// document asked for.
QString purchase_not_found_html(bool order) {
    return print::heading_page(order ? QStringLiteral("Purchase Order not found.") : QStringLiteral("Purchase Invoice not found."));
}

QString purchase_print_html(const PurchasePrintData& d) {
    const QString band = print::company_band(
        d.company, d.order ? QStringLiteral("PURCHASE ORDER") : QStringLiteral("PURCHASE INVOICE"),
        {{d.order ? QStringLiteral("PO #:") : QStringLiteral("Invoice #:"), d.number, true},
         {QStringLiteral("Date:"), date_mdy(d.date), false},
         {QStringLiteral("Due Date:"), date_mdy(d.due_date), false}},
        6, print::CompanyLines::Brief);
    // The columns are chosen from the lines and the tax split before the table is built, because
    // the table's column list and its rows must agree.
    const auto shown = sales::trade_print::columns_for(d.lines, true, true, intra_state(d));
    const auto table = sales::trade_print::item_table(d.lines, kItemTable, shown);
    // The table result is used twice: its rows are split over tables of at most 25 lines, while
    // the unit totals cover the whole document and follow once after the last of them.
    return print::page(band + party_band(d) + print::item_tables(table.columns, table.rows, kLinesPerTable) +
                       print::unit_totals(table.unit_quantities) +
                       print::document_end(d, d.order ? QStringLiteral("Purchase Order Summary") : QStringLiteral("Purchase Invoice Summary"),
                                           purchase_summary_rows(d), d.total));
}

}  // namespace orva::purchases
