// The GST summaries page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class GstSummaryView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit GstSummaryView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("GST Summaries"), parent) {}
    void set_company_id(qint64 company_id) { adopt(company_id); note("set_company_id", {company_id}); }
    void load_report(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_report", {arg(company_id)});
    }
};

}  // namespace orva::views
