// The GST returns page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class GstReportView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit GstReportView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("GST Report"), parent) {}
    void set_company_id(qint64 company_id) { adopt(company_id); note("set_company_id", {company_id}); }
};

}  // namespace orva::views
