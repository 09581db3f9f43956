/*
 * Checks the money helpers on three jobs: rounding a double to two decimals, turning doubles into
 * text, and reading typed text back into a double. The tests walk pairs of input and expected
 * result and compare them exactly, because a result that is merely close would still show a wrong
 * digit.
 */
#include "core/common/money.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace orva;

TEST(Money, RoundsTheStoredDoubleTiesToEven) {
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12
    // and 0.38. 2.675 is stored slightly below its decimal text and gives 2.67, while 0.135 is
    // stored slightly above and gives 0.14.
    const std::pair<double, double> cases[] = {
        {0.125, 0.12}, {0.375, 0.38}, {2.675, 2.67}, {1.005, 1.0},   {6.7325, 6.73},
        {13.465, 13.46}, {-0.125, -0.12}, {0.135, 0.14}, {100.0, 100.0}, {-0.001, 0.0}, {0.075, 0.07},
    };
    for (auto [in, out] : cases) EXPECT_EQ(round2(in), out) << in;
}

TEST(Money, Texts) {
    EXPECT_EQ(fmt2(1180.0), "1180.00");
    EXPECT_EQ(fmt2(0.125), "0.12");
    EXPECT_EQ(fmt2(-0.001), "0.00");
    EXPECT_EQ(money_text(1234567.5), QStringLiteral("₹1,234,567.50"));
    EXPECT_EQ(money_text(-500), QStringLiteral("₹-500.00"));
    EXPECT_EQ(money_text(999.999), QStringLiteral("₹1,000.00"));
    EXPECT_EQ(money_text(0), QStringLiteral("₹0.00"));
    EXPECT_EQ(money_plain(1180), QStringLiteral("₹1180.00"));
}

TEST(Money, StoredNumbersGoBackIntoFieldsAsShortAsTheyRead) {
    const std::pair<double, const char*> plain[] = {
        {0.0, "0.0"}, {2.0, "2.0"}, {0.1, "0.1"}, {1.0, "1.0"}, {1250.5, "1250.5"}, {-3.0, "-3.0"},
        {0.0001, "0.0001"}, {1e-05, "1e-05"}, {123456789012345.0, "123456789012345.0"}, {1e16, "1e+16"},
        {6.9, "6.9"}, {0.30000000000000004, "0.30000000000000004"},
    };
    for (auto [in, out] : plain) EXPECT_EQ(plain_decimal(in), out) << out;
    const std::pair<double, const char*> general[] = {
        {9.0, "9"}, {2.5, "2.5"}, {28.000000000000004, "28"}, {27.1, "27.1"}, {6.9, "6.9"},
        {12.3456789, "12.3457"}, {0.0, "0"}, {-0.0, "0"}, {1234567.0, "1.23457e+06"},
    };
    // Six significant digits are kept, so 28.000000000000004 becomes 28 and 1234567 needs an
    // exponent.
    for (auto [in, out] : general) EXPECT_EQ(general_text(in), out) << out;
}

// Ordinary decimal notation only: a comma is never a thousands separator nor a decimal point, so
// "1,5" can never be read as 15.
TEST(Money, ParsesTypedNumbers) {
    const std::pair<const char*, double> good[] = {
        {"1e3", 1000},  {"+2.50", 2.5}, {"-0", 0},    {"12.", 12},   {".5", 0.5},
        {" 7 ", 7},     {"-3.25", -3.25}, {"2E-2", 0.02}, {"0042", 42},
    };
    for (const auto& [text, expected] : good) {
        double v = -1;
        EXPECT_TRUE(parse_number(text, &v)) << text;
        EXPECT_EQ(v, expected) << text;
        // -0.0 equals 0.0 in EXPECT_EQ, so only the sign bit shows that "-0" came back as plain
        // zero.
        EXPECT_FALSE(std::signbit(v) && expected == 0) << text;
    }
    // 1e999 is well formed but too large for a double.
    const char* bad[] = {"1,5", "1 000", "inf", "nan", "", "  ", ".", "+", "1e", "1e+", "--1", "1.2.3",
                         "12abc", "abc", "0x10", "1e999", "१२", "١٢", "１２"};
    for (const char* text : bad) {
        double v = 99;
        EXPECT_FALSE(parse_number(QString::fromUtf8(text), &v)) << text;
        EXPECT_EQ(v, 99) << text;  // left as it was
    }
}
