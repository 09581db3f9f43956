// The balance sheet (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class BalanceSheetView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit BalanceSheetView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Balance Sheet"), parent) {}
    void load_report(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_report", {arg(company_id)});
    }
};

}  // namespace orva::views
