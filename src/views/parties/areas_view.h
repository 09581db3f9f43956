// The area master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class AreasView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AreasView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Areas"), parent) {}
    void load_areas(qint64 company_id) { adopt(company_id); note("load_areas", {company_id}); }
};

}  // namespace orva::views
