// The party balance report (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class PartyBalanceReportView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PartyBalanceReportView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Customer / Vendor Balance Report"), parent) {}
    QComboBox* party_type_combo = party_combo();
    void load_report(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_report", {arg(company_id)});
    }
};

}  // namespace orva::views
