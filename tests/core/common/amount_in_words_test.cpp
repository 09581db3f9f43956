// The amount in words on the Indian scale, read from the stored double as it is.
#include "core/common/amount_in_words.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    double amount;
    const char* words;
};

TEST(AmountInWords, ReadsEveryScaleAndTheStoredFraction) {
    const Case cases[] = {
        {0, "Zero Rupees Only"},
        {0.5, "Zero Rupees and Fifty Paise Only"},
        {1, "One Rupees Only"},
        {110, "One Hundred Ten Rupees Only"},
        {500, "Five Hundred Rupees Only"},
        {101000, "One Lakh One Thousand Rupees Only"},
        {125450.75, "One Lakh Twenty Five Thousand Four Hundred Fifty Rupees and Seventy Five Paise Only"},
        {10000000, "One Crore Rupees Only"},
        {12345678.90,
         "One Crore Twenty Three Lakh Forty Five Thousand Six Hundred Seventy Eight Rupees and Ninety Paise Only"},
        // 1000.05 is stored as 1000.0499999..., whose hundredths round to 5.
        {1000.05, "One Thousand Rupees and Five Paise Only"},
        {12.15, "Twelve Rupees and Fifteen Paise Only"},
        // 2.675 is stored just below 2.675.
        {2.675, "Two Rupees and Sixty Seven Paise Only"},
        // The paise come to 100 and carry into the rupees.
        {99.999, "One Hundred Rupees Only"},
        {1179.9999999999998, "One Thousand One Hundred Eighty Rupees Only"},
        // The crore count is read by the below-thousand rule up to 1,999 crore.
        {1000.0 * 10000000, "Ten Hundred Crore Rupees Only"},
        {1999.0 * 10000000, "Nineteen Hundred Ninety Nine Crore Rupees Only"},
        // From 2,000 crore the count is read on the full scale again.
        {2000.0 * 10000000, "Two Thousand Crore Rupees Only"},
        {123456.0 * 10000000 + 7, "One Lakh Twenty Three Thousand Four Hundred Fifty Six Crore Seven Rupees Only"},
        {-5.50, "Minus Five Rupees and Fifty Paise Only"},
        {-1180, "Minus One Thousand One Hundred Eighty Rupees Only"},
        // A negative amount too small to show a paisa reads plain zero.
        {-0.001, "Zero Rupees Only"},
    };
    for (const Case& c : cases) EXPECT_EQ(orva::_amount_in_words(c.amount), QString::fromUtf8(c.words)) << c.amount;
}

}  // namespace
