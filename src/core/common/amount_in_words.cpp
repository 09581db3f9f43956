#include "core/common/amount_in_words.h"

#include <QStringList>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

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

// The words of a whole number given as its decimal digits, so that every finite amount reads in
// full, however many crores it holds.
QString _convert(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    if (digits.empty()) return QStringLiteral("Zero");
    auto group = [&](size_t from_end, size_t width) -> std::uint64_t {
        if (digits.size() <= from_end) return 0;
        const size_t end = digits.size() - from_end;
        const size_t begin = end > width ? end - width : 0;
        std::uint64_t n = 0;
        for (size_t i = begin; i < end; ++i) n = n * 10 + std::uint64_t(digits[i] - '0');
        return n;
    };
    const std::uint64_t rest = group(0, 3), thousands = group(3, 2), lakhs = group(5, 2);
    const std::string_view crores = digits.size() > 7 ? digits.substr(0, digits.size() - 7) : std::string_view();
    QStringList parts;
    if (!crores.empty()) {
        const bool small = crores.size() <= 4 && group(7, 4) < 2000;
        const std::uint64_t count = small ? group(7, 4) : 0;
        if (!small)
            parts << _convert(crores) + QStringLiteral(" Crore");
        else if (count)
            parts << _below_thousand(count) + QStringLiteral(" Crore");
    }
    if (lakhs) parts << _below_thousand(lakhs) + QStringLiteral(" Lakh");
    if (thousands) parts << _below_thousand(thousands) + QStringLiteral(" Thousand");
    if (rest) parts << _below_thousand(rest);
    if (parts.isEmpty()) return QStringLiteral("Zero");
    return parts.join(' ');
}

}  // namespace

QString _amount_in_words(double amount) {
    // A figure an earlier version stored broken is named for what it is, never read as zero.
    if (std::isnan(amount)) return QStringLiteral("Not a Number");
    if (std::isinf(amount)) return amount < 0 ? QStringLiteral("Minus Infinite Rupees Only") : QStringLiteral("Infinite Rupees Only");
    const bool negative = amount < 0;
    const double size = std::fabs(amount);
    const double whole = std::trunc(size);
    // The exact digits of the whole part: to_chars in fixed form prints a double's value exactly.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    std::string rupees(buf, res.ptr);
    // nearbyint rounds ties to even in the default rounding mode.
    std::uint64_t paise = std::uint64_t(std::nearbyint((size - whole) * 100.0));
    if (paise >= 100) {
        // Carry one rupee into the digits.
        paise = 0;
        size_t i = rupees.size();
        while (i > 0 && rupees[i - 1] == '9') rupees[--i] = '0';
        if (i == 0)
            rupees.insert(rupees.begin(), '1');
        else
            ++rupees[i - 1];
    }
    QString words = _convert(rupees) + QStringLiteral(" Rupees");
    if (paise) words += QStringLiteral(" and ") + _below_thousand(paise) + QStringLiteral(" Paise");
    words += QStringLiteral(" Only");
    const bool zero = paise == 0 && rupees.find_first_not_of('0') == std::string::npos;
    if (negative && !zero) words.prepend(QStringLiteral("Minus "));
    return words;
}

}  // namespace orva
