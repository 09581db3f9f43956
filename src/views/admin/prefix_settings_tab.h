// The "Prefixes & Sequences" tab: the text before each kind of document number and the four running
// counters.
#pragma once
#include "views/admin/settings_tab.h"

#include <vector>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace orva::views {

class PrefixSettingsTab : public SettingsTab {
    Q_OBJECT
public:
    explicit PrefixSettingsTab(QWidget* parent = nullptr);
    void load(std::optional<qint64> company_id = std::nullopt) override;
    void save();

    std::vector<QLineEdit*> prefixes;  // in the order of the tab
    QSpinBox* next_invoice = nullptr;
    QSpinBox* next_so = nullptr;
    QSpinBox* next_pi = nullptr;
    QSpinBox* next_po = nullptr;
    QPushButton* save_btn = nullptr;

protected:
    void gate(bool can_edit, bool can_upload) override;
};

}  // namespace orva::views
