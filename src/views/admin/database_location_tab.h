// The "Database Location" tab: which database file the program uses, a move of it to another folder
// (with a consistent copy of the current file, or a fresh file) and the way back to the default.
#pragma once
#include "views/admin/settings_tab.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orva::views {

class DatabaseLocationTab : public SettingsTab {
    Q_OBJECT
public:
    explicit DatabaseLocationTab(QWidget* parent = nullptr);
    void load(std::optional<qint64> company_id = std::nullopt) override;
    void refresh_path_display();
    void choose_new_location();
    void reset_to_default();

    QLineEdit* path_line = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* change_btn = nullptr;
    QPushButton* reset_btn = nullptr;

    // Restarts the program on the file just configured, so nothing is written to the old file after a
    // move. Tests replace it.
    static std::function<void()>& restart();

protected:
    void gate(bool can_edit, bool can_upload) override;

private:
    bool custom_ = false;
};

}  // namespace orva::views
