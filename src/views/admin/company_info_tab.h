// The "Company Info" tab: the company's name, address, contacts, tax numbers, bank and logo.
#pragma once
#include "views/admin/settings_tab.h"

#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orva::views {

class CompanyInfoTab : public SettingsTab {
    Q_OBJECT
public:
    explicit CompanyInfoTab(QWidget* parent = nullptr);

    void load(std::optional<qint64> company_id = std::nullopt) override;
    void save();
    void upload_logo();
    void remove_logo();

    // The inputs by field name ("name", "tagline", ... "bank_ifsc"); the state is state_combo.
    std::map<QString, QLineEdit*> inputs;
    QComboBox* state_combo = nullptr;
    QLabel* logo_preview = nullptr;
    QPushButton* upload_logo_btn = nullptr;
    QPushButton* remove_logo_btn = nullptr;
    QPushButton* save_btn = nullptr;
    // The logo Save stores: a data URI, or empty for none.
    QString held_logo;

protected:
    void gate(bool can_edit, bool can_upload) override;

private:
    void show_logo();
    void select_state(const QString& name);
    bool logo_changed_ = false;
};

}  // namespace orva::views
