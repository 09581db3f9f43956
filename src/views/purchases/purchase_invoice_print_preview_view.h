// The purchase invoice preview page: the purchase invoice as printed, with print and PDF.
#pragma once
#include "views/purchases/purchase_print_preview.h"

namespace orva::views {

class PurchaseInvoicePrintPreviewView : public PurchasePrintPreview {
    Q_OBJECT
public:
    explicit PurchaseInvoicePrintPreviewView(QWidget* parent = nullptr) : PurchasePrintPreview(false, parent) {}
    void load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company_id = std::nullopt) {
        show_document(invoice_id, company_id);
    }
};

}  // namespace orva::views
