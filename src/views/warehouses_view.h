// The warehouse master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class WarehousesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit WarehousesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Warehouses"), parent) {}
    void load_warehouses(qint64 company_id) { adopt(company_id); note("load_warehouses", {company_id}); }
signals:
    void warehouses_changed();
};

}  // namespace orva::views
