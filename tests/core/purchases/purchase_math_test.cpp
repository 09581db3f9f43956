// The purchase line and document arithmetic: the line money of the purchase rows, the badge, the
// state-name test, the totals with the typed TCS amount and the two totals texts.
#include "core/purchases/purchase_math.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::purchases;

namespace {

// Checks purchase arithmetic from typed text to printed totals, without a database. Rows of texts
// go through the line calculation that purchases share with sales, and line amounts then go with
// the footer amounts into the document totals. The two summary texts are built from those totals
// and the same footer, so the tests pass both on together.
struct LineCase {
    const char* what;
    LineTexts texts;
    double tax;
    bool intra;
    double taxable, cgst, sgst, igst, total;
};

TEST(PurchaseLine, MoneyOfTheRow) {
    const LineCase cases[] = {
        {"both discounts and a flat amount", {"2", "118", "10", "5", "3"}, 18, true, 168.00, 15.12, 15.12, 0, 198.24},
        {"the same across states", {"2", "118", "10", "5", "3"}, 18, false, 168.00, 0, 0, 30.24, 198.24},
        {"a paisa rounds differently per split", {"1", "11.84", "0", "0", "0"}, 18, true, 10.03, 0.90, 0.90, 0, 11.83},
        {"one IGST amount keeps the paisa", {"1", "11.84", "0", "0", "0"}, 18, false, 10.03, 0, 0, 1.81, 11.84},
        {"five per cent", {"3", "52.5", "0", "0", "0"}, 5, true, 150.00, 3.75, 3.75, 0, 157.50},
        {"a half paisa rounds to even", {"1", "5.25", "0", "0", "0"}, 5, true, 5.00, 0.12, 0.12, 0, 5.24},
        {"the tie across states", {"1", "5.25", "0", "0", "0"}, 5, false, 5.00, 0, 0, 0.25, 5.25},
        {"a flat amount above the line", {"3", "52.5", "0", "0", "200"}, 5, true, 0, 0, 0, 0, 0},
        {"a negative quantity", {"-2", "118", "0", "0", "0"}, 18, true, 0, 0, 0, 0, 0},
        {"text that is no number", {"abc", "118", "0", "0", "0"}, 18, true, 0, 0, 0, 0, 0},
        {"no tax divides nothing", {"2", "10.5", "", "", ""}, 0, true, 21.00, 0, 0, 0, 21.00},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LineMoney m = sales::line_money(c.texts, c.tax, c.intra);
        EXPECT_DOUBLE_EQ(m.taxable, c.taxable);
        EXPECT_DOUBLE_EQ(m.cgst_amount, c.cgst);
        EXPECT_DOUBLE_EQ(m.sgst_amount, c.sgst);
        EXPECT_DOUBLE_EQ(m.igst_amount, c.igst);
        EXPECT_DOUBLE_EQ(m.total, c.total);
    }
}

TEST(PurchaseLine, BadgeShowsTheHalfRate) {
    struct Case {
        double tax;
        bool intra;
        const char* badge;
    } cases[] = {
        {18, true, "CGST 9% + SGST 9%"}, {18, false, "IGST 18%"},     {5, true, "CGST 2.5% + SGST 2.5%"},
        {3, true, "CGST 1.5% + SGST 1.5%"}, {12, false, "IGST 12%"}, {0, true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sales::gst_badge(true, c.tax, c.intra), QString::fromUtf8(c.badge)) << c.tax;
    // A false first argument gives no badge, even at a rate of 18%.
    EXPECT_EQ(sales::gst_badge(false, 18, true), QString());
}

TEST(PurchaseDocument, WithinTheStateByStateNames) {
    EXPECT_TRUE(is_intra_state(" Kerala ", "kerala"));
    // A state left empty on either side counts as within the state, so the tax is then split into
    // CGST and SGST.
    EXPECT_TRUE(is_intra_state("", "Kerala"));
    EXPECT_TRUE(is_intra_state("Kerala", ""));
    EXPECT_FALSE(is_intra_state("Kerala", "Karnataka"));
}

TEST(PurchaseDocument, TotalsAndTheirTexts) {
    LineMoney line;
    line.taxable = 300;
    line.cgst_amount = 27;
    line.sgst_amount = 27;
    // A discount larger than the taxed lines floors them at 0; TCS, balance and charges still add.
    FooterAmounts footer{500, 100, 20, 10, 0};
    // 300 + 54 − 500 is floored at 0, then 100 + 20 + 10 gives 130. The tax stays at 54, and the
    // text below shows the discount as entered.
    auto t = document_totals({line}, footer);
    EXPECT_DOUBLE_EQ(t.tax, 54);
    EXPECT_DOUBLE_EQ(t.total, 130);
    EXPECT_EQ(summary_line(t, footer, true),
              QString::fromUtf8("Subtotal: ₹300.00   Discount: -₹500.00   CGST: ₹27.00  SGST: ₹27.00   TCS: ₹10.00"
                                "   Balance+Charges: ₹120.00"));

    footer = FooterAmounts{0, 0, 0, 0, 1000};
    LineMoney across;
    across.taxable = 830.93;
    across.igst_amount = 149.57;
    t = document_totals({across}, footer);
    // The TCS part is left out when its amount is 0, while the discount is printed even at 0.
    EXPECT_EQ(summary_line(t, footer, false),
              QString::fromUtf8("Subtotal: ₹830.93   Discount: -₹0.00   IGST: ₹149.57   Balance+Charges: ₹0.00"));
    // 830.93 + 149.57 = 980.50, so a payment of 1000 leaves 19.50 as change.
    EXPECT_EQ(total_line(t, footer), QString::fromUtf8("Total: ₹980.50   Paid: ₹1000.00   Change: ₹19.50"));
    footer.paid_amount = 0;
    EXPECT_EQ(total_line(t, footer), QString::fromUtf8("Total: ₹980.50   Paid: ₹0.00   Remaining: ₹980.50"));
    // With nothing to pay and nothing paid the text says "Change", so "Remaining" needs an amount
    // that is still open.
    EXPECT_EQ(total_line(document_totals({}, footer), footer), QString::fromUtf8("Total: ₹0.00   Paid: ₹0.00   Change: ₹0.00"));

    // Unlike a text in a line, which counts as 0 when it is no number, a bad footer text makes the
    // whole result empty. Blank texts are 0, and negative charges are accepted.
    EXPECT_FALSE(footer_amounts({"0", "abc", "0", "0", "0"}));
    EXPECT_DOUBLE_EQ(footer_amounts({"", " 5 ", "-20", "", ""})->additional_charges, -20);
}

}  // namespace
