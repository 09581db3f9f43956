// Turning a sales order into an invoice and a purchase order into a purchase invoice.
// Until the document subsystems land both answer with a failure and change nothing.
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

ConversionResult convert_so_to_invoice(qint64 so_id, qint64 company_id);
ConversionResult convert_po_to_pi(qint64 po_id, qint64 company_id);

}  // namespace orva
