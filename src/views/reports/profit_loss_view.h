// The profit and loss report (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class ProfitLossView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ProfitLossView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Profit & Loss"), parent) {}
    void load_report(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_report", {arg(company_id)});
    }
};

}  // namespace orva::views
