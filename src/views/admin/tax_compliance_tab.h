// The "Tax & Compliance" tab: TCS on invoices and notes, e-invoicing (only for a company whose last
// financial year's invoices reached the turnover limit) and the e-way bill threshold.
#pragma once
#include "views/admin/settings_tab.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace orva::views {

class TaxComplianceTab : public SettingsTab {
    Q_OBJECT
public:
    explicit TaxComplianceTab(QWidget* parent = nullptr);
    void load(std::optional<qint64> company_id = std::nullopt) override;
    void save();

    QCheckBox* tcs_check = nullptr;
    QDoubleSpinBox* tcs_rate = nullptr;
    QCheckBox* tcs_notes_check = nullptr;
    QLabel* last_year_label = nullptr;
    QLabel* current_year_label = nullptr;
    QCheckBox* einvoice_check = nullptr;
    QLabel* einvoice_status = nullptr;
    QCheckBox* eway_check = nullptr;
    QDoubleSpinBox* eway_threshold = nullptr;
    QPushButton* save_btn = nullptr;

protected:
    void gate(bool can_edit, bool can_upload) override;

private:
    bool eligible_ = false;
};

}  // namespace orva::views
