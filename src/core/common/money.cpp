/*
 * Formats, rounds and parses doubles through std::to_chars and std::from_chars, which ignore the
 * locale, so the decimal mark is a point everywhere. Display text is built in layers: fixed()
 * writes the digits, grouped() adds commas to them and the money functions put the rupee sign in
 * front. round_to() takes the same decimal route and reads the text back, so a rounded value
 * matches what is shown. Infinite and NaN values are spelled out by the formatters and refused by
 * the parser.
 */
#include "core/common/money.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace orva {

namespace {

// A figure an earlier version stored infinite or NaN shows as what it is, never as a zero.
QString not_finite(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

}  // namespace

QString fixed(double value, int decimals) {
    if (!std::isfinite(value)) return not_finite(value);
    // The largest double has 309 digits before the point; with sign and point, that leaves room
    // for 89 decimals.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    // "-0.00" reads badly on a page; a rounded zero is plain zero.
    if (text.startsWith('-')) {
        // At two decimals -0.004 becomes "-0.00" and loses its minus, while "-0.01" has a nonzero
        // digit and keeps it.
        bool all_zero = true;
        for (QChar c : text.mid(1))
            if (c != '0' && c != '.') { all_zero = false; break; }
        if (all_zero) text.remove(0, 1);
    }
    return text;
}

double round_to(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    double out = 0.0;
    std::from_chars(buf, res.ptr, out);
    // Negative zero compares equal to 0.0, so it leaves here as positive zero.
    return out == 0.0 ? 0.0 : out;
}

QString plain_decimal(double value) {
    if (!std::isfinite(value)) return not_finite(value);
    if (value == 0.0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // The shortest round-trip digits, then laid out fixed for exponents -4..15 and scientific otherwise.
    char buf[64];
    // With no precision given, to_chars writes the shortest digits that read back exactly: 1180
    // gives "1.18e+03", so digits "118" and exponent 3.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const size_t e_at = sci.find('e');
    const int exponent = std::stoi(sci.substr(e_at + 1));
    std::string mantissa = sci.substr(0, e_at);
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    std::string out;
    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            // 0.05 has digit "5" and exponent -2, so one zero goes between the point and the
            // digit.
            out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
        } else if (size_t(exponent) + 1 >= digits.size()) {
            // For 1180, four whole places less three digits leave one zero to append: "1180.0".
            out = digits + std::string(size_t(exponent) + 1 - digits.size(), '0') + ".0";
        } else {
            // The point falls inside the digits: "271" with exponent 1 becomes "27.1".
            out = digits.substr(0, size_t(exponent) + 1) + '.' + digits.substr(size_t(exponent) + 1);
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += '.' + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    }
    return QString::fromLatin1((negative ? "-" : "") + out);
}

QString general_text(double value, int significant) {
    if (!std::isfinite(value)) return not_finite(value);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString grouped(double value, int decimals) {
    QString text = fixed(value, decimals);
    bool negative = text.startsWith('-');
    // The minus must not count as a digit, or "-500" would be grouped as "-,500".
    if (negative) text.remove(0, 1);
    int dot = text.indexOf('.');
    QString whole = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot);
    QString out;
    for (int i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: in 1234567 before the 2
        // (six left) and the 5 (three left).
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    return (negative ? QStringLiteral("-") : QString()) + out + frac;
}

QString money_text(double value) { return QStringLiteral("₹") + grouped(value, 2); }

QString money_plain(double value) { return QStringLiteral("₹") + fixed(value, 2); }

bool parse_number(const QString& text, double* out) {
    const QString t = text.trimmed();
    const auto digit = [&](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (digit(i)) ++i, ++digits;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (digit(i)) ++i, ++digits;
    }
    // Refuses a lone sign or point, which the scan above lets through.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    if (i != t.size()) return false;
    // The scan has admitted only ASCII characters, so the conversion loses nothing.
    const QByteArray latin = t.toLatin1();
    double v = 0.0;
    // from_chars accepts a leading minus but not a plus, so the plus is skipped.
    const char* begin = latin.constData() + (latin.startsWith('+') ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, latin.constData() + latin.size(), v);
    // Well-formed text can still be out of range, such as "1e400"; *out is untouched then.
    if (ec != std::errc() || end != latin.constData() + latin.size() || !std::isfinite(v)) return false;
    *out = v == 0.0 ? 0.0 : v;  // "-0" reads as 0
    return true;
}

TaxHalves split_tax(double tax) {
    TaxHalves h;
    h.cgst = round2(tax / 2.0);
    // Taking the remainder keeps the sum exact to the paisa: a tax of 0.05 splits into 0.03 and
    // 0.02. Rounding again removes the binary residue of the subtraction.
    h.sgst = round2(tax - h.cgst);
    return h;
}

bool parse_decimal(const QString& text, double* out) {
    // Blank text is caught first because parse_number() would refuse it.
    if (text.trimmed().isEmpty()) {
        *out = 0;
        return true;
    }
    return parse_number(text, out);
}

}  // namespace orva
