// The zone master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class ZonesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ZonesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Zones"), parent) {}
    void load_zones(qint64 company_id) { adopt(company_id); note("load_zones", {company_id}); }
};

}  // namespace orva::views
