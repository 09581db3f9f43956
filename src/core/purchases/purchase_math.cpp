/*
 * Works out the purchase footer on top of the sales line arithmetic. Typed texts become amounts,
 * the amounts and the line sums become totals, and the two text functions format those totals for
 * display.
 */
#include "core/purchases/purchase_math.h"

#include "core/common/money.h"

#include <algorithm>

namespace orva::purchases {

bool is_intra_state(const QString& supplier_state, const QString& company_state) {
    const QString a = supplier_state.trimmed().toLower(), b = company_state.trimmed().toLower();
    // A blank state cannot prove a difference, so it counts as within; otherwise " Kerala" and
    // "kerala" match.
    if (a.isEmpty() || b.isEmpty()) return true;
    return a == b;
}

std::optional<FooterAmounts> footer_amounts(const FooterTexts& t) {
    using sales::typed_number;
    const auto m = typed_number(t.manual_discount), p = typed_number(t.previous_balance),
               c = typed_number(t.additional_charges), tcs = typed_number(t.tcs_amount), paid = typed_number(t.paid_amount);
    if (!m || !p || !c || !tcs || !paid) return std::nullopt;
    return FooterAmounts{*m, *p, *c, *tcs, *paid};
}

// The sales function runs with an empty footer to get the line sums and tax; its total is then
// replaced. The floor covers only the goods part: subtotal 300, tax 54, discount 400, TCS 10 and
// charges 120 give 0 + 130 = 130.
sales::DocumentTotals document_totals(const std::vector<LineMoney>& lines, const FooterAmounts& footer) {
    sales::FooterAmounts none;
    sales::DocumentTotals t = sales::document_totals(lines, none, false, 0.0);
    t.tcs_amount = footer.tcs_amount;
    t.total = std::max(0.0, t.subtotal - footer.manual_discount + t.tax) + footer.tcs_amount +
              footer.previous_balance + footer.additional_charges;
    return t;
}

QString summary_line(const sales::DocumentTotals& t, const FooterAmounts& footer, bool intra_state) {
    const QString tax_part = intra_state ? QStringLiteral("CGST: ₹%1  SGST: ₹%2").arg(fmt2(t.cgst), fmt2(t.sgst))
                                         : QStringLiteral("IGST: ₹%1").arg(fmt2(t.igst));
    const QString tcs_part = footer.tcs_amount > 0.0 ? QStringLiteral("   TCS: ₹") + fmt2(footer.tcs_amount) : QString();
    return QStringLiteral("Subtotal: ₹") + fmt2(t.subtotal) + QStringLiteral("   Discount: -₹") +
           fmt2(footer.manual_discount) + QStringLiteral("   ") + tax_part + tcs_part +
           QStringLiteral("   Balance+Charges: ₹") + fmt2(footer.previous_balance + footer.additional_charges);
}

// Only the paid amount is passed on, since the total already holds the other footer amounts.
QString total_line(const sales::DocumentTotals& t, const FooterAmounts& footer) {
    sales::FooterAmounts f;
    f.paid_amount = footer.paid_amount;
    return sales::total_line(t, f);
}

}  // namespace orva::purchases
