// The arithmetic of the purchase documents. A purchase line is worked out exactly as a sales line
// (GST-inclusive rate, discounts, schemes, half-rate badge); what differs is the within-state test,
// which compares state names, the typed TCS amount and the five footer fields.
#pragma once
#include "core/sales/line_math.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::purchases {

using sales::LineMoney;
using sales::LineTexts;

// Within the state unless both state names are given and differ (blanks and case ignored).
bool is_intra_state(const QString& supplier_state, const QString& company_state);

// The five amounts under the lines, as typed.
struct FooterTexts {
    QString manual_discount;
    QString previous_balance;
    QString additional_charges;
    QString tcs_amount;
    QString paid_amount;
};
struct FooterAmounts {
    double manual_discount = 0.0;
    double previous_balance = 0.0;
    double additional_charges = 0.0;
    double tcs_amount = 0.0;
    double paid_amount = 0.0;
};
// The amounts, or nullopt when any of the five is not a number.
std::optional<FooterAmounts> footer_amounts(const FooterTexts& texts);

// Sums of the lines' rounded figures; total = max(0, subtotal − discount + tax) + TCS + previous
// balance + charges, none of it rounded again.
sales::DocumentTotals document_totals(const std::vector<LineMoney>& lines, const FooterAmounts& footer);

// "Subtotal: ₹300.00   Discount: -₹0.00   CGST: ₹27.00  SGST: ₹27.00   TCS: ₹10.00   Balance+Charges: ₹120.00";
// the TCS part only when the amount is above 0.
QString summary_line(const sales::DocumentTotals& totals, const FooterAmounts& footer, bool intra_state);
// "Total: ₹980.50   Paid: ₹1000.00   Change: ₹19.50", or "Remaining:" while paid is short of the total.
QString total_line(const sales::DocumentTotals& totals, const FooterAmounts& footer);

}  // namespace orva::purchases
