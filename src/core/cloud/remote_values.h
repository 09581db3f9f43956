// Reading values that arrive from another company or from the salesman app: a value of the wrong
// kind is refused, never read as 0 or as an empty text, so the import that reads it can say so.
#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace orva::remote {

// Whether a value of this type is a whole number (of any width).
bool is_integer_type(int type);

// The member as a finite number: a number, or a text that reads wholly as one in plain decimal
// notation. An absent member gives `fallback` (nullopt: absent is refused too); a null, a yes/no,
// a list, a map or any other text gives nullopt.
std::optional<double> number(const QVariantMap& map, const QString& key, std::optional<double> fallback = 0.0);

// The member as text, surrounding blanks kept: absent or null gives "", a number or anything else
// that is no text gives nullopt.
std::optional<QString> text(const QVariantMap& map, const QString& key);

// A whole number: an integer, a double with no fraction, or a text of digits with an optional sign.
std::optional<qint64> whole_number(const QVariant& value);

}  // namespace orva::remote
