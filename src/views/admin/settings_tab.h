// What every tab of the settings page shares: its company and user, a scrolling column of groups,
// the heading and label helpers, and the rule that gates its inputs by the user's settings rights.
#pragma once
#include "core/db/models.h"

#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
#include <QLabel>
class QPushButton;
class QVBoxLayout;

namespace orva::views {

// A group heading: bold navy text over a thin rule.
QLabel* _section_title(const QString& text, QWidget* parent = nullptr);
// A label styled by the shared style sheet as a form label.
QLabel* _form_label(const QString& text, QWidget* parent = nullptr);
// "— Select State —" and the 38 "18 - Assam" entries.
QStringList state_list();

class SettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTab(QWidget* parent = nullptr);

    qint64 company_id = 1;
    std::optional<orva::User> current_user;

    virtual void load(std::optional<qint64> company_id = std::nullopt) = 0;
    void set_user(const std::optional<orva::User>& user);
    // Without a user nothing changes; otherwise the inputs follow the user's settings rights.
    void apply_permissions();

protected:
    // Enables the tab's inputs by the two rights.
    virtual void gate(bool can_edit, bool can_upload) = 0;
    void adopt(std::optional<qint64> id) {
        if (id) company_id = *id;
    }
    // The column the tab's groups go into.
    QVBoxLayout* column() const { return column_; }
    // A Save button at the bottom right.
    QPushButton* add_save_button(const QString& caption);
    // The database step of a load or save; a failure goes to standard error and stops the step.
    static bool guarded(const std::function<void()>& step);

private:
    QVBoxLayout* column_ = nullptr;
};

}  // namespace orva::views
