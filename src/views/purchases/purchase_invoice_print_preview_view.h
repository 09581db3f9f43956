// The purchase invoice preview (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class PurchaseInvoicePrintPreviewView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PurchaseInvoicePrintPreviewView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Purchase Invoice Preview"), parent) {}
    void load_invoice(std::optional<qint64> record_id, qint64 company_id) {
        adopt(company_id);
        note("load_invoice", {arg(record_id), company_id});
    }
signals:
    void cancelled();
};

}  // namespace orva::views
