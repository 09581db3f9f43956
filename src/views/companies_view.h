// The product company master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class CompaniesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CompaniesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Product Companies"), parent) {}
    void load_companies(qint64 company_id) { adopt(company_id); note("load_companies", {company_id}); }
signals:
    void companies_changed();
};

}  // namespace orva::views
