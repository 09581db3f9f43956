// What the sales invoice and sales order prints share beyond the common print blocks: the names of
// the lines' products and units, the cells of one item row, the bill-to band and the unit totals.
#pragma once
#include "core/common/money.h"
#include "core/common/print_blocks.h"
#include "core/db/database.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace orva::sales::trade_print {

// The names of the lines' products and units, read within the company: "Unknown" and "—" when gone.
template <class Item>
void read_line_names(Session& s, qint64 company_id, const std::vector<Item>& items, std::vector<QString>& product_names,
                     std::vector<QString>& unit_names) {
    std::map<qint64, QString> products, units;
    for (const Item& item : items) {
        if (!products.count(item.product_id)) {
            auto p = database::get_in_company<Product>(s, item.product_id, company_id);
            products[item.product_id] = p ? p->name : QStringLiteral("Unknown");
        }
        if (!units.count(item.unit_id)) {
            auto u = database::get_in_company<Unit>(s, item.unit_id, company_id);
            units[item.unit_id] = u ? u->name : QStringLiteral("—");
        }
        product_names.push_back(products[item.product_id]);
        unit_names.push_back(units[item.unit_id]);
    }
}

// Which of the optional columns the item table carries.
struct Columns {
    bool discount = false;
    bool scheme = false;
    bool tax = true;
    bool intra = true;
};

// The cells of the item row of line `index` (from 0), as HTML, in the table's column order.
template <class Item>
QStringList line_cells(size_t index, const Item& item, const QString& product, const QString& unit, const Columns& c) {
    const QString dash = QStringLiteral("—");
    QStringList cells{QString::number(index + 1), print::esc(product), print::quantity(item.quantity), print::esc(unit),
                      print::amount(item.rate)};
    if (c.discount) cells << (item.discount_percent > 0 ? fixed(item.discount_percent, 2) + '%' : dash);
    if (c.scheme) {
        cells << (item.scheme_disc_pct > 0 ? QString::number(item.scheme_disc_pct, 'g', 4) + '%' : dash);
        cells << (item.scheme_flat_amt > 0 ? print::amount(item.scheme_flat_amt) : dash);
    }
    if (c.tax) {
        cells << print::amount(item.taxable_amount);
        if (c.intra)
            cells << QStringLiteral("CGST: %1% %2<br>SGST: %3% %4")
                         .arg(fixed(item.cgst_rate, 1), print::amount(item.cgst_amount), fixed(item.sgst_rate, 1),
                              print::amount(item.sgst_amount));
        else
            cells << QStringLiteral("IGST: %1% %2").arg(fixed(item.igst_rate, 1), print::amount(item.igst_amount));
    }
    cells << print::amount(item.total);
    return cells;
}

// Adds the quantity to its unit's total, units in order of first use.
inline void add_unit_quantity(QList<std::pair<QString, double>>& units, const QString& unit, double qty) {
    auto it = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.first == unit; });
    if (it == units.end()) units.push_back({unit, qty});
    else it->second += qty;
}

// The summary rows of a document header: subtotal, discounts, tax parts (when shown), charges, TCS,
// paid, grand total and the balance.
template <class Header>
QList<print::SummaryRow> summary_rows(const Header& h, bool scheme_flat_row, double flat_sum, bool tax_rows) {
    QList<print::SummaryRow> rows{{QStringLiteral("Subtotal:"), h.subtotal}};
    if (h.manual_discount > 0) rows.push_back({QStringLiteral("Manual Discount:"), -h.manual_discount});
    if (scheme_flat_row && flat_sum > 0) rows.push_back({QStringLiteral("Scheme Flat Disc:"), -flat_sum});
    if (tax_rows) {
        if (h.tax_type == QLatin1String("CGST_SGST")) {
            if (h.cgst > 0) rows.push_back({QStringLiteral("CGST:"), h.cgst});
            if (h.sgst > 0) rows.push_back({QStringLiteral("SGST:"), h.sgst});
        } else if (h.igst > 0) {
            rows.push_back({QStringLiteral("IGST:"), h.igst});
        }
    }
    const double other = h.previous_balance + h.additional_charges;
    if (other > 0) rows.push_back({QStringLiteral("Other Charges:"), other});
    if (h.tcs_amount > 0) rows.push_back({QStringLiteral("TCS:"), h.tcs_amount});
    if (h.paid_amount != 0) rows.push_back({QStringLiteral("Paid:"), h.paid_amount});
    rows.push_back({QStringLiteral("Grand Total:"), h.total, true});
    print::add_balance_row(rows, h.total, h.paid_amount);
    return rows;
}

// The bill-to band: "Bill To:", the customer's name, its type where it has one and the given lines
// (HTML, already escaped) on the left; `right` on the right. No customer prints "—" and "Type: Retail".
inline QString bill_to_band(const std::optional<Customer>& customer, const QStringList& customer_lines,
                            const QString& right) {
    const QString dash = QStringLiteral("—");
    QString left = QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">Bill To:</div>");
    QStringList lines;
    if (customer) {
        left += QStringLiteral("<div style=\"font-size:14px; font-weight:bold;\">%1</div>").arg(print::esc(customer->name));
        const QString type = customer->customer_type.trimmed();
        if (!type.isEmpty() && type != dash && type != QLatin1String("None") && type != QLatin1String("0"))
            lines << QStringLiteral("Type: ") + print::esc(type);
        lines << customer_lines;
    } else {
        left += QStringLiteral("<div style=\"font-size:14px; font-weight:bold;\">%1</div>").arg(dash);
        lines << QStringLiteral("Type: Retail");
    }
    if (!lines.isEmpty())
        left += QStringLiteral("<div style=\"font-size:11px; color:#444; line-height:1.3;\">%1</div>")
                    .arg(lines.join(QStringLiteral("<br>")));
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border:1px solid #444; "
                          "border-collapse:collapse; margin-bottom:6px;\"><tr>"
                          "<td width=\"55%\" valign=\"top\" style=\"padding:8px 10px; border-right:1px solid #444;\">%1</td>"
                          "<td width=\"45%\" valign=\"top\" style=\"padding:8px 10px;\">%2</td></tr></table>")
        .arg(left, right);
}

}  // namespace orva::sales::trade_print
