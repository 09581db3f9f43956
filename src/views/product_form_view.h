// The product form (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class ProductFormView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ProductFormView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Product"), parent) {}
    void load_lookups(qint64 company_id) { adopt(company_id); note("load_lookups", {company_id}); }
    void load_product(std::optional<qint64> record_id, qint64 company_id) {
        adopt(company_id);
        note("load_product", {arg(record_id), company_id});
    }
signals:
    void save_success();
    void cancelled();
};

}  // namespace orva::views
