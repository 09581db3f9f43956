// The product list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class ProductsView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ProductsView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Products"), parent) {}
    void load_products(qint64 company_id) { adopt(company_id); note("load_products", {company_id}); }
signals:
    void add_product_clicked();
    void edit_product_clicked(qint64 product_id);
    void import_clicked();
};

}  // namespace orva::views
