// The settings page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class SettingsView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SettingsView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Settings"), parent) {}
    void refresh(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("refresh", {arg(company_id)});
    }
signals:
    void schemes_changed(bool enabled);
    void warehouse_settings_changed(bool enabled);
    void beat_route_settings_changed(bool enabled);
};

}  // namespace orva::views
