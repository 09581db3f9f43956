// The arithmetic of the sales documents: one line from the texts typed into its row (GST-inclusive
// rate, discounts, schemes, tax split), the intra-state rule, the document totals with TCS and their
// two summary texts, the number proposal and the value that schemes are matched against.
#pragma once
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace orva::sales {

// The five number fields of a line row as typed.
struct LineTexts {
    QString qty{};
    QString rate{};
    QString disc{};
    QString scheme_pct{};
    QString scheme_flat{};
};

// The money of one line. Amounts are rounded to the paisa; the tax is the sum of the rounded parts.
struct LineMoney {
    double qty = 0.0;
    double rate = 0.0;
    double disc_pct = 0.0;
    double scheme_disc_pct = 0.0;
    double scheme_flat_amt = 0.0;
    double taxable = 0.0;
    double tax_rate = 0.0;
    double cgst_rate = 0.0;
    double cgst_amount = 0.0;
    double sgst_rate = 0.0;
    double sgst_amount = 0.0;
    double igst_rate = 0.0;
    double igst_amount = 0.0;
    double tax = 0.0;
    double total = 0.0;
};

// A typed number: trimmed, empty counts as 0; nullopt for anything that is not a number.
std::optional<double> typed_number(const QString& text);

// The five numbers of a line, already read.
struct LineNumbers {
    double qty = 0.0;
    double rate = 0.0;  // GST-inclusive
    double disc_pct = 0.0;
    double scheme_pct = 0.0;
    double scheme_flat = 0.0;
};

// The line from its numbers and the product's tax percentage (0 without a product).
LineMoney line_money(const LineNumbers& numbers, double tax_pct, bool intra_state);

// The line from its texts. When any of the five texts is not a number the line counts as all zeros.
LineMoney line_money(const LineTexts& texts, double tax_pct, bool intra_state);

// The row's total while typing: the line with tax, without the intermediate roundings; 0 when a text
// is not a number.
double provisional_total(const LineTexts& texts, double tax_pct);

// "CGST 9% + SGST 9%" or "IGST 18%"; empty without a product or with no tax.
QString gst_badge(bool has_product, double tax_pct, bool intra_state);

// Intra-state unless both state codes are known and differ; no party counts as intra-state.
bool is_intra_state(const std::optional<QString>& party_state_code, const QString& company_state_name);

// Why a line cannot be saved ("Quantity must be greater than zero on row 3.", a number out of bounds);
// nullopt when it can.
std::optional<QString> refused_line_input(const LineTexts& texts, int row_number);

// The four amounts under the lines, as typed.
struct FooterTexts {
    QString manual_discount;
    QString previous_balance;
    QString additional_charges;
    QString paid_amount;
};
struct FooterAmounts {
    double manual_discount = 0.0;
    double previous_balance = 0.0;
    double additional_charges = 0.0;
    double paid_amount = 0.0;
};
// The amounts, or nullopt when any of the four is not a number.
std::optional<FooterAmounts> footer_amounts(const FooterTexts& texts);

struct DocumentTotals {
    double subtotal = 0.0;
    double cgst = 0.0;
    double sgst = 0.0;
    double igst = 0.0;
    double tax = 0.0;
    double tcs_amount = 0.0;
    double total = 0.0;
};

// Sums of the rounded line values, TCS on the taxed part, then previous balance and charges; the
// sums, TCS and total are not rounded again. The paid amount does not enter the total.
DocumentTotals document_totals(const std::vector<LineMoney>& lines, const FooterAmounts& footer, bool tcs_enabled,
                               double tcs_percentage);

// Why a document whose lines can be stored still cannot: a footer amount or a date out of bounds, or
// totals past the bound of a document; nullopt when it can.
std::optional<QString> refused_document(const FooterAmounts& footer, const DocumentTotals& totals, const QDate& date,
                                        const QDate& due_date);

// "Subtotal: ₹180.00   Discount: -₹0.00   CGST: ₹16.20  SGST: ₹16.20   Balance+Charges: ₹0.00".
QString summary_line(const DocumentTotals& totals, const FooterAmounts& footer, bool intra_state, bool tcs_enabled,
                     double tcs_percentage);
// "Total: ₹212.40   Paid: ₹0.00   Remaining: ₹212.40" (or "Change:" when paid covers the total).
QString total_line(const DocumentTotals& totals, const FooterAmounts& footer);

// The prefix followed by the counter padded to four digits ("INV0007"; a longer counter whole).
QString document_number(const QString& prefix, qint64 counter);

// One line as schemes see it: quantity times the exclusive rate after the line discount.
struct SchemeBase {
    LineTexts texts;
    double tax_pct = 0.0;
};
// Writes the line's figures into a stored line of a kind without scheme fields (a note line).
template <class Item>
void store_line_tax(Item& item, const LineMoney& m) {
    item.quantity = m.qty;
    item.rate = m.rate;
    item.discount_percent = m.disc_pct;
    item.taxable_amount = m.taxable;
    item.tax_rate = m.tax_rate;
    item.cgst_rate = m.cgst_rate;
    item.cgst_amount = m.cgst_amount;
    item.sgst_rate = m.sgst_rate;
    item.sgst_amount = m.sgst_amount;
    item.igst_rate = m.igst_rate;
    item.igst_amount = m.igst_amount;
    item.total = m.total;
}

// Writes the line's figures into a stored line of any document kind.
template <class Item>
void store_line_money(Item& item, const LineMoney& m) {
    store_line_tax(item, m);
    item.scheme_disc_pct = m.scheme_disc_pct;
    item.scheme_flat_amt = m.scheme_flat_amt;
}

// The figures of a stored line, as store_line_money wrote them; a line without scheme columns (a
// note's) has no scheme figures.
template <class Item>
LineMoney stored_line_money(const Item& item) {
    LineMoney m;
    m.qty = item.quantity;
    m.rate = item.rate;
    m.disc_pct = item.discount_percent;
    if constexpr (requires { item.scheme_disc_pct; }) {
        m.scheme_disc_pct = item.scheme_disc_pct;
        m.scheme_flat_amt = item.scheme_flat_amt;
    }
    m.taxable = item.taxable_amount;
    m.tax_rate = item.tax_rate;
    m.cgst_rate = item.cgst_rate;
    m.cgst_amount = item.cgst_amount;
    m.sgst_rate = item.sgst_rate;
    m.sgst_amount = item.sgst_amount;
    m.igst_rate = item.igst_rate;
    m.igst_amount = item.igst_amount;
    m.tax = item.cgst_amount + item.sgst_amount + item.igst_amount;
    m.total = item.total;
    return m;
}

// The document value before schemes; lines whose quantity, rate or discount is not a number are left out.
double raw_subtotal(const std::vector<SchemeBase>& lines);

}  // namespace orva::sales
