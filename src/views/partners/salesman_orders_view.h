// The salesman app orders page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class SalesmanOrdersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SalesmanOrdersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Salesman App Orders (Orva Force)"), parent) {}
    void load_firebase_orders(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_firebase_orders", {arg(company_id)});
    }
signals:
    void cancelled();
    void orders_imported();
};

}  // namespace orva::views
