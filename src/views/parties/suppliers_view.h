// The supplier list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class SuppliersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SuppliersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Suppliers"), parent) {}
    void load_suppliers(qint64 company_id) { adopt(company_id); note("load_suppliers", {company_id}); }
signals:
    void add_supplier_clicked();
    void edit_supplier_clicked(qint64 supplier_id);
    void import_suppliers_clicked();
};

}  // namespace orva::views
