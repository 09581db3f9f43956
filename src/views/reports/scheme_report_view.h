// The scheme discount report (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class SchemeReportView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SchemeReportView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Scheme Discount Report"), parent) {}
    void load_report(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_report", {arg(company_id)});
    }
};

}  // namespace orva::views
