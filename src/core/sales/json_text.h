// The JSON text of the shared-invoice item list, written byte for byte in one fixed form that the
// buyer's side and older senders share: members in the order given, ", " and ": " as separators,
// every character outside printable ASCII as a \u escape, reals in their shortest exact form with
// ".0" on whole values and exponent form below 0.0001 and from 1e+16 on.
#pragma once
#include <QString>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace orva::sales::json {

class Value;
using Array = std::vector<Value>;
using Member = std::pair<QString, Value>;
using Object = std::vector<Member>;  // keeps the order the members were added in

class Value {
public:
    Value() : v_(nullptr) {}
    Value(std::nullptr_t) : v_(nullptr) {}
    Value(bool b) : v_(b) {}
    Value(double d) : v_(d) {}
    Value(qint64 i) : v_(i) {}
    Value(int i) : v_(qint64(i)) {}
    Value(const QString& s) : v_(s) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
    Value(Object o) : v_(std::make_shared<Object>(std::move(o))) {}

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(v_); }
    const Array* array() const;
    const Object* object() const;
    // The member's value, or null when the object has no such member (or this is no object).
    Value member(const QString& key) const;
    // Plain values: the real (a whole number counts too), text, bool; 0, "", false otherwise.
    double real() const;
    QString text() const;
    bool boolean() const;

private:
    friend QString write(const Value&);
    friend void write_to(QString&, const Value&);
    std::variant<std::nullptr_t, bool, double, qint64, QString, std::shared_ptr<Array>, std::shared_ptr<Object>> v_;
};

// The JSON text of the value, on one line.
QString write(const Value& value);
// A real in the shortest form that reads back to the same double: 18.0, 0.1, 1e-05, 1e+16, -0.0;
// Infinity, -Infinity and NaN for the values JSON has no number for.
QString real_text(double value);
// A JSON string literal with the quotes.
QString string_text(const QString& text);

}  // namespace orva::sales::json
