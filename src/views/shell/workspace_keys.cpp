// The workspace's single-key shortcuts: a letter opens its page through the gate, "?" or "/" shows
// or hides the shortcuts panel and Escape closes it, while keys typed into a field stay in the field.
#include "views/shell/workspace_view.h"

#include "views/shell/shortcuts_sidebar_view.h"
#include "views/shell/unsaved_changes.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <algorithm>

namespace orva::views {

namespace {

bool is_typing_field(const QWidget* focus) {
    return focus && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
                     qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QComboBox*>(focus) ||
                     qobject_cast<const QSpinBox*>(focus) || qobject_cast<const QDoubleSpinBox*>(focus));
}

}  // namespace

void WorkspaceView::keyPressEvent(QKeyEvent* event) {
    // Keys typed into a field belong to the field.
    if (is_typing_field(QApplication::focusWidget())) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape && shortcuts_sidebar->_expanded) {
        shortcuts_sidebar->collapse();
        return;
    }
    if (event->key() == Qt::Key_Slash || event->key() == Qt::Key_Question || event->text() == QLatin1String("/") ||
        event->text() == QLatin1String("?")) {
        shortcuts_sidebar->toggle();
        return;
    }
    if (!run_shortcut(event->text().toUpper())) QWidget::keyPressEvent(event);
}

bool WorkspaceView::run_shortcut(const QString& text) {
    const bool alphabetic = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    // A letter never throws away what was typed on a form (the focus may rest on a button or a check box).
    if (!alphabetic || unsaved_changes::has_unsaved_changes(inner_stack->currentWidget())) return false;
    for (const ShortcutRow& row : SHORTCUTS()) {
        if (row.section() || row.key != text) continue;
        if (row.toggle) shortcuts_sidebar->toggle();
        else on_menu_item_triggered(row.page);
        return true;
    }
    return false;
}

}  // namespace orva::views
