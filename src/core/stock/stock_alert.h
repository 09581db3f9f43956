// The texts of the negative-stock alert for each operation that refuses to bill more than is in stock.
// The operation prepares the stock texts; these put them together the same way everywhere.
#pragma once
#include <QString>
#include <optional>

namespace orva::stock_alert {

struct Texts {
    QString product;
    QString available;
    std::optional<QString> attempted;
    QString message;
};

inline const QString DEFAULT_MESSAGE =
    QStringLiteral("Negative stock billing is disabled. Please verify inventory levels.");
inline const QString CONVERT_MESSAGE =
    QStringLiteral("Negative stock billing is disabled. Cannot convert Sales Order to Invoice.");

// Invoice save: a line sold from a batch whose stock is zero or short of the line.
Texts batch_insufficient(const QString& product_name, const QString& batch, const QString& available_text,
                         const QString& attempted_text);
// Invoice save: a line without batch while the product's stock is zero or less.
Texts stock_exhausted(const QString& product_name, const QString& available_text);
// Invoice save: a line without batch that asks for more than the product's stock.
Texts quantity_exceeds(const QString& product_name, const QString& available_text, const QString& attempted_text);
// Sales-order conversion refused for stock; the attempted text may be absent.
Texts order_conversion(const QString& product_name, const QString& available_text,
                       const std::optional<QString>& attempted_text);

// The line under the alert's title: the message, or the default one when there is none.
QString shown_message(const QString& message);

}  // namespace orva::stock_alert
