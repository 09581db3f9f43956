// The customer form (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class CustomerFormView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CustomerFormView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Customer"), parent) {}
    void load_customer(std::optional<qint64> record_id, qint64 company_id) {
        adopt(company_id);
        note("load_customer", {arg(record_id), company_id});
    }
    void set_beat_route_enabled(bool enabled) { note("set_beat_route_enabled", {enabled}); }
signals:
    void save_success();
    void cancelled();
};

}  // namespace orva::views
