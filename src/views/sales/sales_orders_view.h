// The sales order list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class SalesOrdersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SalesOrdersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Sales Orders"), parent) {}
    void load_orders(qint64 company_id) { adopt(company_id); note("load_orders", {company_id}); }
    void set_salesman_orders_enabled(bool enabled) { note("set_salesman_orders_enabled", {enabled}); }
signals:
    void add_so_clicked();
    void edit_so_clicked(qint64 so_id);
    void print_preview_clicked(qint64 so_id);
    void convert_to_invoice_clicked(qint64 so_id);
    void salesman_orders_clicked();
};

}  // namespace orva::views
