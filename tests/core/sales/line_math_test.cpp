// The arithmetic of a sales line and of the document totals, against worked figures to the paisa.
#include "core/sales/line_math.h"

#include "core/common/money.h"

#include <gtest/gtest.h>

using namespace orva::sales;

namespace {

// One line as typed, with the figures it must give. The description goes into the failure message,
// since the loop reports the same source line for all cases.
struct LineCase {
    const char* what;
    // The texts are, in order, quantity, rate including tax, discount %, scheme discount % and
    // flat scheme amount.
    LineTexts texts;
    // A percentage, 18 for 18 %.
    double tax;
    bool intra;
    double taxable, cgst, sgst, igst, tax_sum, total;
};

}  // namespace

TEST(LineMath, LinesAgreeWithTheWorkedFigures) {
    // The first case step by step: 118 / 1.18 = 100 before tax, x 2 = 200, less 10 % = 180
    // taxable, 9 % twice = 16.20 each, total 212.40. In the third, 300 less 6.9 % is 279.30, and
    // 2.5 % of it, 6.9825, is rounded to 6.98 for each half before the halves are added.
    const LineCase cases[] = {
        {"118 at 18 % for 2, 10 % off, within the state", {"2", "118", "10", "0", "0"}, 18, true,
         180.00, 16.20, 16.20, 0, 32.40, 212.40},
        {"the same across states", {"2", "118", "10", "0", "0"}, 18, false, 180.00, 0, 0, 32.40, 32.40, 212.40},
        {"105 at 5 % for 3 with 6.9 % before the flat amount", {"3", "105", "0", "6.9", "0"}, 5, true,
         279.30, 6.98, 6.98, 0, 13.96, 293.26},
        // 269.3 x 2.5 / 100 is stored as 6.73249..., and 269.3 x 5 / 100 as 13.46499...
        {"and after 10 flat, within the state", {"3", "105", "0", "6.9", "10"}, 5, true,
         269.30, 6.73, 6.73, 0, 13.46, 282.76},
        {"and across states", {"3", "105", "0", "6.9", "10"}, 5, false, 269.30, 0, 0, 13.46, 13.46, 282.76},
        {"a product without tax", {"4", "25", "10", "0", "0"}, 0, true, 90.00, 0, 0, 0, 0, 90.00},
        {"a flat amount larger than the line", {"1", "118", "0", "0", "500"}, 18, true, 0, 0, 0, 0, 0, 0},
        {"a discount past 100 %", {"2", "118", "150", "0", "0"}, 18, true, 0, 0, 0, 0, 0, 0},
        {"a negative quantity", {"-2", "118", "0", "0", "0"}, 18, true, 0, 0, 0, 0, 0, 0},
        {"a text that is not a number zeroes the line", {"2", "11x8", "0", "0", "0"}, 18, true, 0, 0, 0, 0, 0, 0},
        {"a scheme text that is not a number too", {"2", "118", "0", "abc", "0"}, 18, false, 0, 0, 0, 0, 0, 0},
        {"empty texts count as 0", {" 2 ", "118", "", "", ""}, 18, true, 200.00, 18.00, 18.00, 0, 36.00, 236.00},
    };
    for (const LineCase& c : cases) {
        const LineMoney m = line_money(c.texts, c.tax, c.intra);
        // Exact comparison is meant here: a rounded figure must be the very double of the written
        // one. The tax is a sum of two rounded parts and may differ in the last bit, so it gets
        // the tolerant check.
        EXPECT_EQ(m.taxable, c.taxable) << c.what;
        EXPECT_EQ(m.cgst_amount, c.cgst) << c.what;
        EXPECT_EQ(m.sgst_amount, c.sgst) << c.what;
        EXPECT_EQ(m.igst_amount, c.igst) << c.what;
        EXPECT_DOUBLE_EQ(m.tax, c.tax_sum) << c.what;
        EXPECT_EQ(m.total, c.total) << c.what;
        // The rates are set even where the figures are zero: a line with an unreadable text still
        // reports its tax rate.
        EXPECT_EQ(m.tax_rate, c.tax) << c.what;
        EXPECT_EQ(m.cgst_rate, c.intra ? c.tax / 2 : 0.0) << c.what;
        EXPECT_EQ(m.igst_rate, c.intra ? 0.0 : c.tax) << c.what;
    }
    // A refused text zeroes every figure, the quantity too; a negative quantity stays as typed.
    EXPECT_EQ(line_money({"2", "x", "0", "0", "0"}, 18, true).qty, 0.0);
    EXPECT_EQ(line_money({"-2", "118", "0", "0", "0"}, 18, true).qty, -2.0);
}

TEST(LineMath, TheProvisionalTotalSkipsTheInnerRoundings) {
    // Here 269.30 x 1.05 = 282.765 is rounded once, to 282.77. line_money rounds the tax first and
    // gives 282.76 for the same texts, so the two may differ by a paisa.
    EXPECT_EQ(provisional_total({"3", "105", "0", "6.9", "10"}, 5), 282.77);
    EXPECT_EQ(provisional_total({"2", "118", "10", "0", "0"}, 18), 212.40);
    EXPECT_EQ(provisional_total({"1", "118", "0", "0", "500"}, 18), 0.0);
    // Blanks around a number are accepted elsewhere, but one inside it makes the text unreadable
    // and the total 0.
    EXPECT_EQ(provisional_total({"1", "1 18", "0", "0", "0"}, 18), 0.0);
}

TEST(LineMath, BadgesAndTheIntraStateRule) {
    EXPECT_EQ(gst_badge(true, 18, true), "CGST 9% + SGST 9%");
    EXPECT_EQ(gst_badge(true, 5, true), "CGST 2.5% + SGST 2.5%");
    EXPECT_EQ(gst_badge(true, 28, false), "IGST 28%");
    // No tax means no badge, not one reading 0 %.
    EXPECT_EQ(gst_badge(true, 0, true), "");
    EXPECT_EQ(gst_badge(false, 18, true), "");

    struct Case {
        std::optional<QString> party;
        const char* company_state;
        bool intra;
    };
    // Two known and different states are needed to make a sale inter-state. A missing or empty
    // party code, and an empty or unknown company state, all count as within the state.
    const Case cases[] = {
        {QString("27"), "Maharashtra", true}, {QString(" 27 "), "Maharashtra", true},
        {QString("27"), "Karnataka", false},  {QString(""), "Karnataka", true},
        {QString("27"), "", true},            {QString("27"), "Atlantis", true},
        {std::nullopt, "Karnataka", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_intra_state(c.party, c.company_state), c.intra) << c.party.value_or("none").toStdString() << " "
                                                                     << c.company_state;
}

TEST(LineMath, RefusedLineInputNamesTheRow) {
    // Leaving out the two scheme texts is allowed and not refused. Quantity must be above zero,
    // whereas rate and discounts may be 0. The text 1e10 reads as a number and so fails on the
    // upper limit, not as unreadable.
    const std::pair<LineTexts, const char*> cases[] = {
        {{"0", "10", "0"}, "Quantity must be greater than zero on row 3."},
        {{"-1", "10", "0"}, "Quantity must be greater than zero on row 3."},
        {{"two", "10", "0"}, "Quantity must be greater than zero on row 3."},
        {{"", "10", "0"}, "Quantity must be greater than zero on row 3."},
        {{"1", "-5", "0"}, "Rate must be a number of 0 or more on row 3."},
        {{"1", "ten", "0"}, "Rate must be a number of 0 or more on row 3."},
        {{"1", "10", "-1"}, "Discount must be a number of 0 or more on row 3."},
        {{"1", "10", "%"}, "Discount must be a number of 0 or more on row 3."},
        // A row shows zero figures for a discount above 100 %, but the save refuses it.
        {{"1", "10", "150"}, "Discount must be at most 100 on row 3."},
        {{"1e10", "10", "0"}, "Quantity must be at most 1,000,000,000 on row 3."},
        {{"1", "10", "0", "0", "-5"}, "Scheme Flat must be a number of 0 or more on row 3."},
    };
    for (const auto& [texts, message] : cases) EXPECT_EQ(refused_line_input(texts, 3), QString(message)) << message;
    // Limits that still pass: a fraction of a unit, a rate of 0 and a discount of exactly 100. No
    // value means nothing is refused.
    EXPECT_EQ(refused_line_input({"0.5", "0", "100"}, 1), std::nullopt);
}

TEST(DocumentTotals, TcsTotalsAndTheSummaryTexts) {
    // 1000 at 18 % within the state: subtotal 1000, tax 180, TCS 0.1 % of 1180.
    const std::vector<LineMoney> lines = {line_money({"1", "1180", "0", "0", "0"}, 18, true)};
    // The footer amounts are, in order, manual discount, previous balance, additional charges and
    // paid.
    const FooterAmounts none{};
    DocumentTotals t = document_totals(lines, none, true, 0.1);
    EXPECT_EQ(t.subtotal, 1000.0);
    EXPECT_EQ(t.tax, 180.0);
    // TCS and total are kept unrounded in the result, so they are rounded here before the
    // comparison.
    EXPECT_EQ(orva::round2(t.tcs_amount), 1.18);
    EXPECT_EQ(orva::round2(t.total), 1181.18);
    EXPECT_EQ(summary_line(t, none, true, true, 0.1),
              QStringLiteral("Subtotal: ₹1000.00   Discount: -₹0.00   CGST: ₹90.00  SGST: ₹90.00   TCS (0.1%): ₹1.18"
                             "   Balance+Charges: ₹0.00"));
    EXPECT_EQ(summary_line(t, none, true, true, 1.0).contains(QStringLiteral("TCS (1.0%)")), true);

    // Previous balance and charges carry neither tax nor TCS; paid does not lower the total.
    const FooterAmounts footer{0, 100, 25.5, 2000};
    t = document_totals(lines, footer, true, 0.1);
    // 1180 taxed + 1.18 TCS + 100 balance + 25.5 charges = 1306.68. Paying 2000 leaves 693.32 as
    // change.
    EXPECT_DOUBLE_EQ(t.total, 1180 + 1.18 + 125.5);
    EXPECT_EQ(total_line(t, footer), QStringLiteral("Total: ₹1306.68   Paid: ₹2000.00   Change: ₹693.32"));

    // A manual discount past subtotal and tax: the taxed part is 0, and so is TCS.
    const FooterAmounts big{5000, 40, 10, 0};
    // 1000 + 180 - 5000 would be negative. The taxed part stops at 0, which leaves the balance 40
    // and the charges 10.
    t = document_totals(lines, big, true, 0.1);
    EXPECT_EQ(t.tcs_amount, 0.0);
    EXPECT_EQ(t.total, 50.0);

    // Across states one IGST sum; TCS off leaves its part out.
    const std::vector<LineMoney> two = {line_money({"1", "118", "0", "0", "0"}, 18, false),
                                        line_money({"1", "105", "0", "0", "0"}, 5, false)};
    t = document_totals(two, none, false, 0.1);
    // 118 and 105 both hold 100 before tax, so the sum mixes two tax rates: 18 + 5.
    EXPECT_EQ(t.igst, 18.0 + 5.0);
    EXPECT_EQ(summary_line(t, none, false, false, 0.1),
              QStringLiteral("Subtotal: ₹200.00   Discount: -₹0.00   IGST: ₹23.00   Balance+Charges: ₹0.00"));

    // An empty document is the balance and the charges.
    t = document_totals({}, FooterAmounts{0, 40, 10, 0}, true, 1);
    EXPECT_EQ(t.total, 50.0);

    // Paying exactly the total counts as change of 0.00, not as a remainder.
    const std::pair<double, const char*> paid[] = {{500, "Change: ₹50.00"}, {400, "Remaining: ₹50.00"}, {450, "Change: ₹0.00"}};
    // Just the total is filled, because the tail of the line depends on it and on the paid amount
    // alone.
    DocumentTotals fixed_total;
    fixed_total.total = 450;
    for (auto [amount, tail] : paid)
        EXPECT_TRUE(total_line(fixed_total, FooterAmounts{0, 0, 0, amount}).endsWith(QString::fromUtf8(tail))) << tail;
}

TEST(DocumentTotals, FooterFieldsAreAllOrNothing) {
    EXPECT_EQ(footer_amounts({"", " 5 ", "0", "1.5"})->previous_balance, 5.0);
    // One unreadable field refuses the whole footer, while an empty field counts as 0 and blanks
    // around a number are ignored.
    EXPECT_EQ(footer_amounts({"", "5", "x", "0"}), std::nullopt);
}

TEST(DocumentNumbers, PrefixAndFourDigitCounter) {
    // The counter is padded to four digits but not cut: 12345 keeps its five.
    EXPECT_EQ(document_number("", 7), "0007");
    EXPECT_EQ(document_number("INV", 12345), "INV12345");
    EXPECT_EQ(document_number("INV", 1), "INV0001");
}

TEST(SchemeBaseValue, ExclusiveRatesAfterTheLineDiscountSkippingBadRows) {
    // 118 / 1.18 x 2 less 10 % = 180, and 50 without tax stays 50. The row with an unreadable
    // quantity adds nothing and does not spoil the sum.
    const std::vector<SchemeBase> lines = {
        {{"2", "118", "10", "5", "3"}, 18},  // scheme fields do not enter it
        {{"1", "50", "0"}, 0},
        {{"x", "50", "0"}, 0},
    };
    EXPECT_DOUBLE_EQ(raw_subtotal(lines), 180.0 + 50.0);
}
