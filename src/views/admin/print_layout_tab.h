// The "Print & Layout" tab: what the invoice print shows and its footer text.
#pragma once
#include "views/admin/settings_tab.h"

#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace orva::views {

class PrintLayoutTab : public SettingsTab {
    Q_OBJECT
public:
    explicit PrintLayoutTab(QWidget* parent = nullptr);
    void load(std::optional<qint64> company_id = std::nullopt) override;
    void save();

    // Bank details, signature line, GST breakdown.
    std::vector<QCheckBox*> switches;
    QPlainTextEdit* footer = nullptr;
    QPushButton* save_btn = nullptr;

protected:
    void gate(bool can_edit, bool can_upload) override;
};

}  // namespace orva::views
