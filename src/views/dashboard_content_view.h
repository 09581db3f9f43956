// The dashboard (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class DashboardContentView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit DashboardContentView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Dashboard"), parent) {}
    void refresh() { note("refresh"); }
signals:
    void invoice_preview_requested(qint64 invoice_id);
    void product_edit_requested(qint64 product_id);
    void navigate_requested(int index);
};

}  // namespace orva::views
