// The unit master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class UnitsView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit UnitsView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Units"), parent) {}
    void load_units(qint64 company_id) { adopt(company_id); note("load_units", {company_id}); }
signals:
    void units_changed();
};

}  // namespace orva::views
