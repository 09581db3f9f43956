// The customer type master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class CustomerTypesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CustomerTypesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Customer Types"), parent) {}
    void load_types(qint64 company_id) { adopt(company_id); note("load_types", {company_id}); }
};

}  // namespace orva::views
