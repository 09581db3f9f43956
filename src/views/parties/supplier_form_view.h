// The supplier form (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class SupplierFormView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SupplierFormView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Supplier"), parent) {}
    void load_supplier(std::optional<qint64> record_id, qint64 company_id) {
        adopt(company_id);
        note("load_supplier", {arg(record_id), company_id});
    }
signals:
    void save_success();
    void cancelled();
};

}  // namespace orva::views
