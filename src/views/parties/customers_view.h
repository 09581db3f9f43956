// The customer list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class CustomersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CustomersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Customers"), parent) {}
    void load_customers(qint64 company_id) { adopt(company_id); note("load_customers", {company_id}); }
signals:
    void add_customer_clicked();
    void edit_customer_clicked(qint64 customer_id);
    void import_customers_clicked();
};

}  // namespace orva::views
