// The purchase order preview page: the purchase order as printed, with print and PDF.
#pragma once
#include "views/purchases/purchase_print_preview.h"

namespace orva::views {

class PurchaseOrderPrintPreviewView : public PurchasePrintPreview {
    Q_OBJECT
public:
    explicit PurchaseOrderPrintPreviewView(QWidget* parent = nullptr) : PurchasePrintPreview(true, parent) {}
    void load_po(std::optional<qint64> po_id, std::optional<qint64> company_id = std::nullopt) {
        show_document(po_id, company_id);
    }
};

}  // namespace orva::views
