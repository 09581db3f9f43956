// The answer of an order conversion (sales order into invoice, purchase order into purchase
// invoice).
#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

namespace orva {

struct ConversionResult {
    bool ok = false;
    qint64 invoice_id = 0;
    QString invoice_number;
    QString error;
    // "stock_error" when negative stock billing is off and a product falls short; empty otherwise.
    QString error_type;
    QString product_name;
    QString available_stock;
    // Absent when the product has no stock at all.
    std::optional<QString> attempted_qty;
};

}  // namespace orva
