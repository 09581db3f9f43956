#include "core/common/amount_in_words.h"

#include <QStringList>
#include <cmath>
#include <cstdint>

namespace orva {
namespace {

const char* const kUnits[] = {"",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
                              "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
                              "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Below a thousand, and also the crore counts up to 1,999: the hundreds digit may run to 19
// ("Ten Hundred", "Nineteen Hundred Ninety Nine").
QString _below_thousand(std::uint64_t n) {
    if (n == 0) return {};
    if (n < 20) return QString::fromLatin1(kUnits[n]);
    if (n < 100) {
        QString words = QString::fromLatin1(kTens[n / 10]);
        if (n % 10) words += ' ' + QString::fromLatin1(kUnits[n % 10]);
        return words;
    }
    QString words = QString::fromLatin1(kUnits[n / 100]) + QStringLiteral(" Hundred");
    if (n % 100) words += ' ' + _below_thousand(n % 100);
    return words;
}

QString _convert(std::uint64_t n) {
    if (n == 0) return QStringLiteral("Zero");
    const std::uint64_t crores = n / 10000000, lakhs = n % 10000000 / 100000, thousands = n % 100000 / 1000,
                        rest = n % 1000;
    QStringList parts;
    if (crores) parts << (crores >= 2000 ? _convert(crores) : _below_thousand(crores)) + QStringLiteral(" Crore");
    if (lakhs) parts << _below_thousand(lakhs) + QStringLiteral(" Lakh");
    if (thousands) parts << _below_thousand(thousands) + QStringLiteral(" Thousand");
    if (rest) parts << _below_thousand(rest);
    return parts.join(' ');
}

}  // namespace

QString _amount_in_words(double amount) {
    // Nothing a document can hold reaches these bounds; a broken figure reads as zero rather than
    // overflowing the whole-number arithmetic.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e18) amount = 0.0;
    const bool negative = amount < 0;
    const double size = std::fabs(amount);
    const double whole = std::trunc(size);
    std::uint64_t rupees = std::uint64_t(whole);
    // nearbyint rounds ties to even in the default rounding mode.
    std::uint64_t paise = std::uint64_t(std::nearbyint((size - whole) * 100.0));
    if (paise >= 100) {
        rupees += 1;
        paise = 0;
    }
    QString words = _convert(rupees) + QStringLiteral(" Rupees");
    if (paise) words += QStringLiteral(" and ") + _convert(paise) + QStringLiteral(" Paise");
    words += QStringLiteral(" Only");
    if (negative && (rupees || paise)) words.prepend(QStringLiteral("Minus "));
    return words;
}

}  // namespace orva
