// What the trade document prints share beyond the common print blocks: the lines as printed, the item
// table's columns and rows, the bill-to band and the summary rows of the sales documents. The kinds
// differ as data: their column widths and texts, and how their scheme figures read.
#pragma once
#include "core/common/print_blocks.h"
#include "core/db/database.h"
#include "core/db/models.h"
#include "core/sales/line_math.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace orva::sales::trade_print {

// One line as printed: its product and unit names and its figures as stored.
struct PrintLine {
    QString product_name;
    QString unit_name;
    LineMoney money;
};

// Reads the company's document `id` into the `header` member of a new print data, with the letterhead;
// nullopt when the company holds no such document.
template <class Data, class Header>
std::optional<Data> read_document(database::Session& s, qint64 id, qint64 company_id, Header Data::*header) {
    auto stored = database::get_in_company<Header>(s, id, company_id);
    if (!stored) return std::nullopt;
    Data data;
    data.*header = std::move(*stored);
    print::read_letterhead(s, company_id, data);
    return data;
}

// Reads the lines whose `parent_column` holds `parent_id`, in stored order, and their product and
// unit names within the company (`gone_product` and `gone_unit` where those are gone).
template <class Item>
void read_lines(database::Session& s, qint64 company_id, const QString& parent_column, qint64 parent_id,
                print::DocumentLines<Item>& into, const QString& gone_product = QStringLiteral("Unknown"),
                const QString& gone_unit = QStringLiteral("—"));

// The document's lines as printed, in stored order.
template <class Item>
std::vector<PrintLine> print_lines(const print::DocumentLines<Item>& d) {
    std::vector<PrintLine> out;
    out.reserve(d.items.size());
    for (size_t i = 0; i < d.items.size(); ++i)
        out.push_back({d.product_names[i], d.unit_names[i], stored_line_money(d.items[i])});
    return out;
}

// How a line's scheme cells read: "—" where it has none and the percentage to 4 significant digits,
// or both figures always, the percentage to 6.
enum class SchemeCells { DashWhenNone, Always };

// What sets one kind's item table apart: the columns' widths in per cent of the page, the heading of
// the intra-state tax column, the style of the tax cells and the scheme cells.
struct Layout {
    int qty, unit, rate, discount, scheme_pct, scheme_flat, taxable, tax, total;
    QString intra_tax_header;
    QString tax_style;
    SchemeCells scheme_cells;
};

// Which of the optional columns the item table carries.
struct Columns {
    bool discount = false;
    bool scheme = false;
    bool tax = true;
    bool intra = true;
};
// The columns the lines call for: the discount where a line has one, the scheme where a line has a
// scheme percentage or, where `flat_shows_scheme`, a flat scheme amount.
Columns columns_for(const std::vector<PrintLine>& lines, bool flat_shows_scheme, bool tax, bool intra);
// The sum of the lines' flat scheme amounts.
double flat_sum(const std::vector<PrintLine>& lines);

// The item table's columns, its rows (each row's cells as HTML) and the quantity in each unit, the
// units in order of first use.
struct ItemTable {
    QList<print::ItemColumn> columns;
    QList<QStringList> rows;
    QList<std::pair<QString, double>> unit_quantities;
};
ItemTable item_table(const std::vector<PrintLine>& lines, const Layout& layout, const Columns& shown);

// The summary rows of a sales document's header: subtotal, discounts, tax parts (when shown), charges,
// TCS, paid, grand total and the balance.
template <class Header>
QList<print::SummaryRow> summary_rows(const Header& h, bool scheme_flat_row, double flat_sum, bool tax_rows) {
    QList<print::SummaryRow> rows{{QStringLiteral("Subtotal:"), h.subtotal}};
    if (h.manual_discount > 0) rows.push_back({QStringLiteral("Manual Discount:"), -h.manual_discount});
    if (scheme_flat_row && flat_sum > 0) rows.push_back({QStringLiteral("Scheme Flat Disc:"), -flat_sum});
    if (tax_rows) rows += print::tax_rows(h.tax_type, h.cgst, h.sgst, h.igst);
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
QString bill_to_band(const std::optional<Customer>& customer, const QStringList& customer_lines, const QString& right);

}  // namespace orva::sales::trade_print
