/*
 * Holds JSON values in a variant and writes them as text in one fixed form. write starts an empty
 * string and write_to appends to it, calling itself for nested values and leaving reals to
 * real_text and strings, member names included, to string_text. The read accessors do not fail on
 * another type but return null, zero, an empty text or false. Arrays and objects sit behind shared
 * pointers, so copies of a value share their contents.
 */
#include "core/sales/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orva::sales::json {

// The pointer is borrowed: it is good only while some Value sharing the array lives.
const Array* Value::array() const {
    const auto* p = std::get_if<std::shared_ptr<Array>>(&v_);
    return p ? p->get() : nullptr;
}

const Object* Value::object() const {
    const auto* p = std::get_if<std::shared_ptr<Object>>(&v_);
    return p ? p->get() : nullptr;
}

// The first match wins when a name occurs twice. A null result does not tell a missing member from
// one stored as null.
Value Value::member(const QString& key) const {
    if (const Object* o = object())
        for (const Member& m : *o)
            if (m.first == key) return m.second;
    return {};
}

// A whole number beyond 2^53 may be rounded by the conversion.
double Value::real() const {
    if (const auto* d = std::get_if<double>(&v_)) return *d;
    if (const auto* i = std::get_if<qint64>(&v_)) return double(*i);
    return 0.0;
}

QString Value::text() const {
    const auto* s = std::get_if<QString>(&v_);
    return s ? *s : QString();
}

bool Value::boolean() const {
    const auto* b = std::get_if<bool>(&v_);
    return b && *b;
}

QString real_text(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest digits that read back to the value, and their decimal exponent.
    char buf[64];
    // 1234.5 comes out as "1.2345e+03", which the steps below split into digits 12345 and exponent
    // 3. The longest such text for a double has 24 characters, so the buffer cannot run short.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const size_t e_pos = sci.find('e');
    std::string mantissa = sci.substr(0, e_pos);
    const int exp = std::atoi(sci.c_str() + e_pos + 1);
    std::string sign;
    // The sign is taken from the text and not from a comparison with zero, so -0.0 keeps it.
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    std::string out;
    // 0.0001 has exponent -4 and stays plain, 0.00001 becomes 1e-05, and 1e16 becomes 1e+16.
    if (exp < -4 || exp >= 16) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += '.' + digits.substr(1);
        const int a = std::abs(exp);
        out += exp < 0 ? "e-" : "e+";
        if (a < 10) out += '0';
        out += std::to_string(a);
    } else if (exp < 0) {
        // 0.0012 has digits 12 and exponent -3: two zeros go in after the point.
        out = "0." + std::string(size_t(-exp - 1), '0') + digits;
    } else {
        // The number of digits before the point. 1200 has digits 12 and whole 4, so two zeros and
        // ".0" are added; 1234.5 is cut after its fourth digit.
        const size_t whole = size_t(exp) + 1;
        if (digits.size() <= whole) {
            out = digits + std::string(whole - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, whole) + '.' + digits.substr(whole);
        }
    }
    return QString::fromLatin1((sign + out).c_str());
}

QString string_text(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Each case continues the loop, so a character with a short escape does not reach the
        // range test below and is not written twice.
        switch (u) {
        case '"': out += QLatin1String("\\\""); continue;
        case '\\': out += QLatin1String("\\\\"); continue;
        case '\n': out += QLatin1String("\\n"); continue;
        case '\r': out += QLatin1String("\\r"); continue;
        case '\t': out += QLatin1String("\\t"); continue;
        case '\b': out += QLatin1String("\\b"); continue;
        case '\f': out += QLatin1String("\\f"); continue;
        default: break;
        }
        if (u >= 0x20 && u < 0x7f) {
            out += c;
        } else {
            // Code units one by one: a character beyond the basic plane comes out as its surrogate pair.
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        }
    }
    out += QLatin1Char('"');
    return out;
}

// The recursion goes as deep as the value is nested. The last branch takes whatever type is not
// named before it, at present the object alone.
void write_to(QString& out, const Value& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += QLatin1String("null");
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? QLatin1String("true") : QLatin1String("false");
            } else if constexpr (std::is_same_v<T, double>) {
                out += real_text(v);
            } else if constexpr (std::is_same_v<T, qint64>) {
                out += QString::number(v);
            } else if constexpr (std::is_same_v<T, QString>) {
                out += string_text(v);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<Array>>) {
                out += QLatin1Char('[');
                for (size_t i = 0; i < v->size(); ++i) {
                    if (i) out += QLatin1String(", ");
                    write_to(out, (*v)[i]);
                }
                out += QLatin1Char(']');
            } else {
                out += QLatin1Char('{');
                for (size_t i = 0; i < v->size(); ++i) {
                    if (i) out += QLatin1String(", ");
                    out += string_text((*v)[i].first);
                    out += QLatin1String(": ");
                    write_to(out, (*v)[i].second);
                }
                out += QLatin1Char('}');
            }
        },
        value.v_);
}

QString write(const Value& value) {
    QString out;
    write_to(out, value);
    return out;
}

}  // namespace orva::sales::json
