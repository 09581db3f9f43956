// The audit log page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class AuditLogView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AuditLogView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Audit Log"), parent) {}
    void load_logs(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_logs", {arg(company_id)});
    }
};

}  // namespace orva::views
