/*
 * Turns the lines of a trade document into the printed item table, the quantity totals per unit
 * and the bill-to band. read_lines fetches the items with their names, and print_lines makes
 * PrintLine values of them. columns_for then decides from those lines which optional columns
 * appear, and item_table hands that one decision to both the headings and the rows, which keeps
 * them in step. Only read_lines touches the database; the rest works on its arguments.
 */
#include "core/sales/trade_print.h"

#include "core/common/money.h"
#include "core/db/database.h"

#include <algorithm>

namespace orva::sales::trade_print {

namespace {

// Besides filling empty cells, this is compared with the stored customer type in bill_to_band, so
// changing it also changes which types are left out there.
const QString kDash = QStringLiteral("—");

QStringList scheme_cells(const LineMoney& m, SchemeCells style) {
    if (style == SchemeCells::Always) return {general_text(m.scheme_disc_pct, 6) + '%', print::amount(m.scheme_flat_amt)};
    // The 'g' format drops trailing zeros: 28 reads "28%" and 12.345678 reads "12.35%".
    return {m.scheme_disc_pct > 0 ? QString::number(m.scheme_disc_pct, 'g', 4) + '%' : kDash,
            m.scheme_flat_amt > 0 ? print::amount(m.scheme_flat_amt) : kDash};
}

// Both halves of an intra-state tax share one cell, parted by a line break tag, so the cell has to
// reach the page as HTML and must not be escaped again.
QString tax_cell(const LineMoney& m, bool intra) {
    if (intra)
        return QStringLiteral("CGST: %1% %2<br>SGST: %3% %4")
            .arg(fixed(m.cgst_rate, 1), print::amount(m.cgst_amount), fixed(m.sgst_rate, 1), print::amount(m.sgst_amount));
    return QStringLiteral("IGST: %1% %2").arg(fixed(m.igst_rate, 1), print::amount(m.igst_amount));
}

// The cells of the item row of line `index` (from 0), as HTML, in the table's column order.
QStringList line_cells(size_t index, const PrintLine& line, const Layout& layout, const Columns& c) {
    const LineMoney& m = line.money;
    QStringList cells{QString::number(index + 1), print::esc(line.product_name), print::quantity(m.qty),
                      print::esc(line.unit_name), print::amount(m.rate)};
    // The column exists as soon as one line has a discount, so the other lines need a dash to keep
    // their later cells in place.
    if (c.discount) cells << (m.disc_pct > 0 ? fixed(m.disc_pct, 2) + '%' : kDash);
    if (c.scheme) cells << scheme_cells(m, layout.scheme_cells);
    if (c.tax) cells << print::amount(m.taxable) << tax_cell(m, c.intra);
    cells << print::amount(m.total);
    return cells;
}

// Has to add its columns under the same conditions and in the same order as line_cells adds cells,
// or figures land under the wrong heading. With every option on, both give 11: five fixed ones,
// one for the discount, two for the scheme, two for the tax and the total.
QList<print::ItemColumn> item_columns(const Layout& w, const Columns& c) {
    const QString right = QStringLiteral("text-align:right; white-space:nowrap;");
    const QString centre = QStringLiteral("text-align:center; white-space:nowrap;");
    QList<print::ItemColumn> columns{{QStringLiteral("#"), 3, centre},
                                     {QStringLiteral("Item"), 0, QStringLiteral("font-weight:bold;")},
                                     {QStringLiteral("Qty"), w.qty, right},
                                     {QStringLiteral("Unit"), w.unit, QStringLiteral("text-align:left;")},
                                     {QStringLiteral("Rate"), w.rate, right}};
    if (c.discount) columns.push_back({QStringLiteral("Disc%"), w.discount, centre});
    if (c.scheme) {
        columns.push_back({QStringLiteral("Sch%"), w.scheme_pct, centre + QStringLiteral(" color:#003399;")});
        columns.push_back({QStringLiteral("Sch Flat"), w.scheme_flat, right + QStringLiteral(" color:#990033;")});
    }
    if (c.tax) {
        columns.push_back({QStringLiteral("Taxable"), w.taxable, right});
        // The heading follows the same flag as tax_cell, so it names the tax that the cells show.
        columns.push_back({c.intra ? w.intra_tax_header : QStringLiteral("IGST"), w.tax, w.tax_style});
    }
    columns.push_back({QStringLiteral("Total"), w.total, right + QStringLiteral(" font-weight:600;")});
    return columns;
}

// Adds the quantity to its unit's total, units in order of first use.
void add_unit_quantity(QList<std::pair<QString, double>>& units, const QString& unit, double qty) {
    // Units are matched by their exact printed name: lines of 2 Box, 4 PCS and 3 Box give Box 5,
    // then PCS 4. A linear search keeps the order of first use, which a hash would lose.
    auto it = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.first == unit; });
    if (it == units.end()) units.push_back({unit, qty});
    else it->second += qty;
}

}  // namespace

template <class Item>
void read_lines(database::Session& s, qint64 company_id, const QString& parent_column, qint64 parent_id,
                print::DocumentLines<Item>& into, const QString& gone_product, const QString& gone_unit) {
    // The column name becomes part of the SQL text, so it has to be a real column of the item's
    // table; only the id is bound.
    into.items = database::select<Item>(s, parent_column + QStringLiteral(" = ?"), {parent_id});
    std::vector<std::pair<qint64, qint64>> product_units;
    product_units.reserve(into.items.size());
    for (const Item& item : into.items) product_units.push_back({item.product_id, item.unit_id});
    auto names = print::line_names(s, product_units, company_id, gone_product, gone_unit);
    // print_lines reads both name lists at the item's own index, so they must stay parallel to the
    // items.
    into.product_names = std::move(names.products);
    into.unit_names = std::move(names.units);
}

// The template's body is visible only here, so each item type needs its instantiation below; a new
// document kind without one fails at link time.
template void read_lines(database::Session&, qint64, const QString&, qint64, print::DocumentLines<InvoiceItem>&,
                         const QString&, const QString&);
template void read_lines(database::Session&, qint64, const QString&, qint64, print::DocumentLines<SalesOrderItem>&,
                         const QString&, const QString&);
template void read_lines(database::Session&, qint64, const QString&, qint64, print::DocumentLines<CreditNoteItem>&,
                         const QString&, const QString&);
template void read_lines(database::Session&, qint64, const QString&, qint64, print::DocumentLines<PurchaseInvoiceItem>&,
                         const QString&, const QString&);
template void read_lines(database::Session&, qint64, const QString&, qint64, print::DocumentLines<PurchaseOrderItem>&,
                         const QString&, const QString&);

Columns columns_for(const std::vector<PrintLine>& lines, bool flat_shows_scheme, bool tax, bool intra) {
    Columns c{false, false, tax, intra};
    for (const PrintLine& l : lines) {
        c.discount = c.discount || l.money.disc_pct > 0;
        // When flat_shows_scheme is false, a line with only a flat amount, say 0 % and 50 flat,
        // does not bring up the scheme columns.
        c.scheme = c.scheme || l.money.scheme_disc_pct > 0 || (flat_shows_scheme && l.money.scheme_flat_amt > 0);
    }
    return c;
}

// Counts every line whether or not the scheme columns are shown, so summary_rows can still deduct
// flat amounts that the table leaves out.
double flat_sum(const std::vector<PrintLine>& lines) {
    double sum = 0;
    for (const PrintLine& l : lines) sum += l.money.scheme_flat_amt;
    return sum;
}

ItemTable item_table(const std::vector<PrintLine>& lines, const Layout& layout, const Columns& shown) {
    ItemTable table{item_columns(layout, shown), {}, {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        table.rows << line_cells(i, lines[i], layout, shown);
        // The totals are keyed by the raw unit name, while the cell in the row holds the escaped
        // one.
        add_unit_quantity(table.unit_quantities, lines[i].unit_name, lines[i].money.qty);
    }
    return table;
}

QString bill_to_band(const std::optional<Customer>& customer, const QStringList& customer_lines, const QString& right) {
    QString left = QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#555;\">Bill To:</div>");
    QStringList lines;
    if (customer) {
        left += QStringLiteral("<div style=\"font-size:14px; font-weight:bold;\">%1</div>").arg(print::esc(customer->name));
        const QString type = customer->customer_type.trimmed();
        // A dash, "None" and "0" in the stored type count as no type, so they are not printed.
        if (!type.isEmpty() && type != kDash && type != QLatin1String("None") && type != QLatin1String("0"))
            lines << QStringLiteral("Type: ") + print::esc(type);
        lines << customer_lines;
    } else {
        // Without a customer the given customer_lines are not used.
        left += QStringLiteral("<div style=\"font-size:14px; font-weight:bold;\">%1</div>").arg(kDash);
        lines << QStringLiteral("Type: Retail");
    }
    // A customer with neither type nor further lines gets no empty block below the name.
    if (!lines.isEmpty())
        left += QStringLiteral("<div style=\"font-size:11px; color:#444; line-height:1.3;\">%1</div>")
                    .arg(lines.join(QStringLiteral("<br>")));
    return print::party_band(left, right);
}

}  // namespace orva::sales::trade_print
