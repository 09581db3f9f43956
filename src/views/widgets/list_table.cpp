#include "views/widgets/list_table.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace orva::views {

namespace {

void repolish(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

ListTable::ListTable(QWidget* parent) : QTableWidget(parent) {
    // Tab would otherwise walk every cell of every row before it left the list.
    setTabKeyNavigation(false);
    // The row the keys act on shows whole, whichever of its cells is current (the check-box cell
    // cannot be selected, and no focus frame is drawn).
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

QList<QAbstractButton*> ListTable::row_actions(int row) const {
    QList<QAbstractButton*> out;
    QWidget* cell = row >= 0 && row < rowCount() && columnCount() > 0 ? cellWidget(row, columnCount() - 1) : nullptr;
    if (!cell) return out;
    if (QLayout* box = cell->layout()) {
        for (int i = 0; i < box->count(); ++i)
            if (auto* b = qobject_cast<QAbstractButton*>(box->itemAt(i)->widget())) out << b;
    } else {
        out = cell->findChildren<QAbstractButton*>();
    }
    return out;
}

QAbstractButton* ListTable::named_action(int row, const QString& prefix) const {
    const QList<QAbstractButton*> buttons = row_actions(row);
    const auto it = std::find_if(buttons.begin(), buttons.end(),
                                 [&](const QAbstractButton* b) { return b->objectName().startsWith(prefix); });
    return it == buttons.end() ? nullptr : *it;
}

bool ListTable::in_actions_column() const {
    const QModelIndex at = currentIndex();
    return at.isValid() && at.column() == columnCount() - 1;
}

// The first enabled button a data cell holds of its own (a tick box, a copy button), or null.
QAbstractButton* ListTable::cell_button(const QModelIndex& at) const {
    QWidget* cell = at.isValid() ? indexWidget(at) : nullptr;
    if (!cell) return nullptr;
    if (auto* b = qobject_cast<QAbstractButton*>(cell)) return b->isEnabled() ? b : nullptr;
    const QList<QAbstractButton*> inside = cell->findChildren<QAbstractButton*>();
    const auto it = std::find_if(inside.begin(), inside.end(), [](const QAbstractButton* b) { return b->isEnabled(); });
    return it == inside.end() ? nullptr : *it;
}

void ListTable::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const int key = event->key();
    if (plain && press_for_key(key)) {
        event->accept();
        return;
    }
    if (plain && in_actions_column() && (key == Qt::Key_Left || key == Qt::Key_Right) &&
        step_mark(key == Qt::Key_Left ? -1 : 1)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (plain && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()) {
        // The list keeps no type-ahead search of its own (the search box is for that): a letter is
        // one of the workspace's shortcuts, as it is wherever no field has the focus.
        event->ignore();
        return;
    }
    QTableWidget::keyPressEvent(event);
    show_current_row();
}

// An arrow that lands on a cell that cannot be selected (the tick-box cell) moves the current row but
// leaves the selection empty: the row the keys now act on is shown as picked all the same.
void ListTable::show_current_row() {
    const QModelIndex at = currentIndex();
    if (!at.isValid() || selectionModel()->isRowSelected(at.row(), at.parent())) return;
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Enter, Delete, and Space on a marked button: the row's button for the key, pressed when enabled.
// Returns whether the key was one of these (it is then the table's, pressed or not).
bool ListTable::press_for_key(int key) {
    const QModelIndex at = currentIndex();
    QAbstractButton* in_cell = in_actions_column() ? nullptr : cell_button(at);
    const bool space = key == Qt::Key_Space && (in_actions_column() || in_cell);
    if (!at.isValid() || !(is_enter(key) || key == Qt::Key_Delete || space)) return false;
    QAbstractButton* button = nullptr;
    if ((in_actions_column() || in_cell) && !(key == Qt::Key_Delete)) button = marked_;
    else if (is_enter(key)) button = named_action(at.row(), enter_action);
    else button = named_action(at.row(), QStringLiteral("delete"));
    if (!button || !button->isEnabled()) return true;
    if (key == Qt::Key_Delete && delete_key) delete_key(at.row(), button);
    else button->click();
    return true;
}

// Moves the mark to the next enabled button in `direction`; false when there is none that way (Left
// then goes back to the row's cells).
bool ListTable::step_mark(int direction) {
    const QList<QAbstractButton*> buttons = row_actions(currentIndex().row());
    const int from = marked_ ? int(buttons.indexOf(marked_.data())) : -1;
    if (from < 0) return false;
    for (int i = from + direction; i >= 0 && i < buttons.size(); i += direction) {
        if (!buttons[i]->isEnabled()) continue;
        mark_at_ = i;
        mark(buttons[i]);
        return true;
    }
    return direction > 0;  // nothing after the last button
}

// Marks the current row's button at the kept place (or the nearest enabled one) while the table has
// the focus and stands in the Actions column, or the button of the current data cell; otherwise
// nothing is marked.
void ListTable::sync_mark() {
    QAbstractButton* want = nullptr;
    if (hasFocus() && !in_actions_column()) want = cell_button(currentIndex());
    if (hasFocus() && in_actions_column()) {
        const QList<QAbstractButton*> buttons = row_actions(currentIndex().row());
        for (int d = 0; d < buttons.size() && !want; ++d)
            for (int at : {mark_at_ - d, mark_at_ + d})
                if (at >= 0 && at < buttons.size() && buttons[at]->isEnabled()) {
                    want = buttons[at];
                    break;
                }
    }
    mark(want);
}

void ListTable::mark(QAbstractButton* button) {
    if (marked_ == button) return;
    if (marked_) {
        marked_->setProperty("marked", false);
        repolish(marked_);
    }
    marked_ = button;
    if (!button) {
        QToolTip::hideText();
        return;
    }
    button->setProperty("marked", true);
    repolish(button);
    // A keyboard user sees no hover: the button says what it does where it stands.
    if (!button->toolTip().isEmpty())
        QToolTip::showText(button->mapToGlobal(QPoint(0, button->height() + 2)), button->toolTip(), button);
}

void ListTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    if (current.isValid()) {
        last_row_ = current.row();
        last_column_ = current.column();
    }
    const int actions = columnCount() - 1;
    // Coming into the Actions column from the cells starts at the first button; Up and Down keep the
    // place, and so does a reload that gives the current cell back.
    if (current.column() == actions && previous.isValid() && previous.column() != actions) mark_at_ = 0;
    sync_mark();
}

void ListTable::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    // The base makes the first cell current without selecting it: the current row would not show.
    // After a fill that emptied the table it makes none current at all: the kept row is taken again.
    const QModelIndex at = currentIndex();
    if (event->reason() != Qt::MouseFocusReason && at.isValid() && !selectionModel()->isSelected(at))
        setCurrentIndex(at);
    else if (event->reason() != Qt::MouseFocusReason && !at.isValid()) restore_current();
    sync_mark();
}

// Makes the row (and column) that was current before the last fill current again, within the rows
// there are now.
void ListTable::restore_current() {
    if (rowCount() == 0 || columnCount() == 0) return;
    int column = std::clamp(last_column_, 0, columnCount() - 1);
    while (column < columnCount() - 1 && isColumnHidden(column)) ++column;
    setCurrentCell(std::clamp(last_row_, 0, rowCount() - 1), column);
}

void ListTable::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    mark(nullptr);
}

void ListTable::rows_changed() {
    // A table that takes no focus leaves its buttons in the Tab order, as its page made them.
    if (focusPolicy() == Qt::NoFocus) return;
    for (int r = 0; r < rowCount(); ++r)
        for (QAbstractButton* b : row_actions(r)) b->setFocusPolicy(Qt::NoFocus);
    if (hasFocus() && !currentIndex().isValid()) restore_current();
    sync_mark();
}

}  // namespace orva::views
