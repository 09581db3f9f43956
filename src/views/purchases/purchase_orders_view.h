// The purchase order list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class PurchaseOrdersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PurchaseOrdersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Purchase Orders"), parent) {}
    void load_orders(qint64 company_id) { adopt(company_id); note("load_orders", {company_id}); }
signals:
    void add_po_clicked();
    void edit_po_clicked(qint64 po_id);
    void print_preview_clicked(qint64 po_id);
    void convert_to_pi_clicked(qint64 po_id);
};

}  // namespace orva::views
