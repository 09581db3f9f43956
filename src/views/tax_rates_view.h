// The tax rate master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class TaxRatesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit TaxRatesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Tax Master"), parent) {}
    void load_rates(qint64 company_id) { adopt(company_id); note("load_rates", {company_id}); }
signals:
    void rates_changed();
};

}  // namespace orva::views
