/*
 * Turns loosely typed variant values into a finite double, a text or a 64-bit whole number, with
 * nullopt for a kind that does not fit. Each reader looks at the stored type id before it
 * converts, because QVariant's own conversions give 0 or an empty text on failure and would hide
 * the mismatch.
 */
#include "core/cloud/remote_values.h"

#include "core/common/money.h"

#include <QRegularExpression>
#include <cmath>

namespace orva::remote {

bool is_integer_type(int type) {
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

namespace {
// Bool is in neither list, so a stored true is refused instead of being read as 1.
bool is_number_type(int type) { return is_integer_type(type) || type == QMetaType::Double || type == QMetaType::Float; }
}  // namespace

std::optional<double> number(const QVariantMap& map, const QString& key, std::optional<double> fallback) {
    const auto it = map.constFind(key);
    if (it == map.constEnd()) return fallback;
    const QVariant& v = *it;
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (is_number_type(v.typeId())) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        if (parse_number(v.toString(), &d)) return d;
    }
    return std::nullopt;
}

std::optional<QString> text(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    if (it == map.constEnd() || !it->isValid() || it->isNull()) return QString();
    if (it->typeId() == QMetaType::QString) return it->toString();
    return std::nullopt;
}

std::optional<qint64> whole_number(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (is_integer_type(value.typeId())) return value.toLongLong();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The bound lies just below 2^53, where a double still holds each whole number exactly, so
        // the cast neither rounds nor overflows: 12.0 gives 12, while 12.5 is refused.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString: {
        // Eighteen digits always fit a qint64, so the conversion below cannot overflow.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,18}$"));
        const QString t = value.toString().trimmed();
        if (!digits.match(t).hasMatch()) return std::nullopt;
        return t.toLongLong();
    }
    default:
        return std::nullopt;
    }
}

}  // namespace orva::remote
