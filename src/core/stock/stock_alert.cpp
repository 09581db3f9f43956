/*
 * Builds the texts of a stock refusal from quantities the caller has already formatted; no stock
 * is read or compared here. The functions differ in the message and in whether an attempted
 * quantity is given.
 */
#include "core/stock/stock_alert.h"

namespace orva::stock_alert {

// Giving both values to one arg() call fills the places in a single pass, so a product name
// containing "%2" stays as it is.
Texts batch_insufficient(const QString& product_name, const QString& batch, const QString& available_text,
                         const QString& attempted_text) {
    return {QStringLiteral("%1 (Batch: %2)").arg(product_name, batch), available_text, attempted_text,
            QStringLiteral("Negative stock billing is disabled. Available stock for batch '%1' is zero or insufficient.")
                .arg(batch)};
}

Texts stock_exhausted(const QString& product_name, const QString& available_text) {
    // No attempted quantity is given: the stock is already used up, whatever the line asks for.
    return {product_name, available_text, std::nullopt,
            QStringLiteral("Negative stock billing is disabled. Available stock is zero or less.")};
}

Texts quantity_exceeds(const QString& product_name, const QString& available_text, const QString& attempted_text) {
    return {product_name, available_text, attempted_text,
            QStringLiteral("Negative stock billing is disabled. The billed quantity exceeds available stock.")};
}

Texts order_conversion(const QString& product_name, const QString& available_text,
                       const std::optional<QString>& attempted_text) {
    return {product_name, available_text, attempted_text, CONVERT_MESSAGE};
}

QString shown_message(const QString& message) { return message.isEmpty() ? DEFAULT_MESSAGE : message; }

}  // namespace orva::stock_alert
