#include "core/common/money.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace orva {

QString fixed(double value, int decimals) {
    if (!std::isfinite(value)) return QStringLiteral("0.") + QString(decimals, '0');
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    // "-0.00" reads badly on a page; a rounded zero is plain zero.
    if (text.startsWith('-')) {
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
    return out == 0.0 ? 0.0 : out;
}

QString grouped(double value, int decimals) {
    QString text = fixed(value, decimals);
    bool negative = text.startsWith('-');
    if (negative) text.remove(0, 1);
    int dot = text.indexOf('.');
    QString whole = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot);
    QString out;
    for (int i = 0; i < whole.size(); ++i) {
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
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    if (i != t.size()) return false;
    const QByteArray latin = t.toLatin1();
    double v = 0.0;
    const char* begin = latin.constData() + (latin.startsWith('+') ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, latin.constData() + latin.size(), v);
    if (ec != std::errc() || end != latin.constData() + latin.size() || !std::isfinite(v)) return false;
    *out = v == 0.0 ? 0.0 : v;  // "-0" reads as 0
    return true;
}

}  // namespace orva
