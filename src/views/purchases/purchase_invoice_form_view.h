// The purchase invoice form (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class PurchaseInvoiceFormView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PurchaseInvoiceFormView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Purchase Invoice"), parent) {}
    void load_invoice(std::optional<qint64> record_id, qint64 company_id) {
        adopt(company_id);
        note("load_invoice", {arg(record_id), company_id});
    }
    void _update_scheme_ui_visibility() { note("_update_scheme_ui_visibility"); }
signals:
    void save_success();
    void cancelled();
};

}  // namespace orva::views
