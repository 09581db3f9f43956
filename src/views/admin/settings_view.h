// The settings page: a strip of seven tab buttons over the company's settings tabs, the hand-over of
// the company and the user to every tab, and the three feature switches passed on to the workspace.
#pragma once
#include "core/db/models.h"

#include <QWidget>
#include <optional>
#include <vector>

class QPushButton;
class QStackedLayout;

namespace orva::views {

class SettingsTab;
class CompanyInfoTab;
class BillingFeaturesTab;
class TaxComplianceTab;
class PrintLayoutTab;
class PrefixSettingsTab;
class OrvaConnectTab;
class DatabaseLocationTab;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(QWidget* parent = nullptr);

    qint64 company_id = 1;
    std::optional<orva::User> current_user;

    void refresh(std::optional<qint64> company_id = std::nullopt);
    void set_user(const std::optional<orva::User>& user);
    void switch_tab(int index);
    int active_tab() const { return active_; }

    std::vector<QPushButton*> tab_buttons;
    std::vector<SettingsTab*> tabs;
    CompanyInfoTab* company_tab = nullptr;
    BillingFeaturesTab* billing_tab = nullptr;
    TaxComplianceTab* tax_tab = nullptr;
    PrintLayoutTab* print_tab = nullptr;
    PrefixSettingsTab* prefix_tab = nullptr;
    OrvaConnectTab* cloud_tab = nullptr;
    DatabaseLocationTab* location_tab = nullptr;

signals:
    void schemes_changed(bool enabled);
    void warehouse_settings_changed(bool enabled);
    void beat_route_settings_changed(bool enabled);

protected:
    // Where the window is too narrow for the tab strip at its usual padding, its buttons take less.
    void resizeEvent(QResizeEvent* event) override;

private:
    int active_ = 0;
};

}  // namespace orva::views
