// The "Billing & Features" tab: default due days and the feature switches; its Save tells the
// workspace the three switches that change its menus and forms.
#pragma once
#include "views/admin/settings_tab.h"

#include <vector>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace orva::views {

class BillingFeaturesTab : public SettingsTab {
    Q_OBJECT
public:
    explicit BillingFeaturesTab(QWidget* parent = nullptr);
    void load(std::optional<qint64> company_id = std::nullopt) override;
    void save();

    QSpinBox* due_days = nullptr;
    // In the order of the tab: schemes, warehouses, beat route, last sale rate, negative stock, stock
    // column, batches.
    std::vector<QCheckBox*> switches;
    QPushButton* save_btn = nullptr;

signals:
    void schemes_changed(bool enabled);
    void warehouse_settings_changed(bool enabled);
    void beat_route_settings_changed(bool enabled);

protected:
    void gate(bool can_edit, bool can_upload) override;
};

}  // namespace orva::views
