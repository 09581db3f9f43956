/*
 * Lays out the scrolling column that a settings tab fills from its own constructor, and carries
 * the steps the tabs share around it. Setting a user stores it and then derives the edit and
 * upload rights, which the derived class applies to its inputs through gate(). Database work runs
 * inside a wrapper that turns an exception into a false result.
 */
#include "views/admin/settings_tab.h"
#include "views/shell/captions.h"

#include "core/access/user_permission.h"
#include "core/common/india_states.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>

namespace orva::views {

QLabel* _section_title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: #000080; border-bottom: 1px solid #aca899;"
                                        " padding-bottom: 2px; margin-top: 8px;"));
    return label;
}

QLabel* _form_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("form_label"));
    return label;
}

QStringList state_list() {
    QStringList list{QStringLiteral("— Select State —")};
    list += india_states::display_items();
    return list;
}

SettingsTab::SettingsTab(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    // Set before a derived constructor's body runs, so column() can be used there.
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(8);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
}

void SettingsTab::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    apply_permissions();
}

void SettingsTab::apply_permissions() {
    if (!current_user) return;
    const bool edit = UserPermission::can(current_user, QStringLiteral("settings"), QStringLiteral("edit"));
    const bool upload = UserPermission::can(current_user, QStringLiteral("settings"), QStringLiteral("upload"));
    // gate() is pure virtual in this class, so this path must not be reached from its constructor.
    gate(edit, upload);
}

QPushButton* SettingsTab::add_save_button(const QString& caption) {
    // The stretch takes the spare height and pushes the button to the bottom, so a tab adds its
    // groups before calling this.
    column_->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* button = new QPushButton(views::caption(caption), this);
    button->setObjectName(QStringLiteral("primary_btn"));
    row->addWidget(button);
    column_->addLayout(row);
    return button;
}

// On false the step stopped partway and may have filled some of its results, so callers return
// before using them.
bool SettingsTab::guarded(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Settings: %s\n", e.what());
        return false;
    }
}

}  // namespace orva::views
