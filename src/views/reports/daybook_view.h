// The daybook (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class DaybookView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit DaybookView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Daybook"), parent) {}
    void set_company_id(qint64 company_id) { adopt(company_id); note("set_company_id", {company_id}); }
    void refresh() { note("refresh"); }
signals:
    void edit_requested(const QString& voucher_type, qint64 record_id);
    void print_requested(const QString& voucher_type, qint64 record_id);
};

}  // namespace orva::views
