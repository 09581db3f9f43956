// The table of the list pages, worked from the keyboard as well as the mouse: Tab enters and leaves it
// (never cell by cell), the arrow keys pick a row, Enter presses the row's Edit button and Delete its
// Delete button, and in the Actions column (the last) Left and Right mark one of the row's buttons in
// turn, which Enter or Space presses. A data cell that holds a button of its own (a tick box, a copy
// button) marks it while it is current, and Enter or Space presses it there. Only an enabled button is
// ever pressed, so the rights and the questions of the buttons hold for the keys too. Letters go on to
// the workspace's single-key shortcuts.
#pragma once
#include <QAbstractButton>
#include <QPointer>
#include <QTableWidget>
#include <functional>

namespace orva::views {

class ListTable : public QTableWidget {
    Q_OBJECT
public:
    explicit ListTable(QWidget* parent = nullptr);

    // The buttons of a row's Actions cell, in the order shown; empty for a row without one.
    QList<QAbstractButton*> row_actions(int row) const;
    // The row's button whose object name begins with `prefix` ("edit", "delete"), or null.
    QAbstractButton* named_action(int row, const QString& prefix) const;
    // The button marked in the current row's Actions cell, or null.
    QAbstractButton* marked_action() const { return marked_; }

    // Called by the page after each fill: the row buttons leave the Tab order (the table hands the keys
    // to them), and a table that has the focus keeps a current row near the one it had.
    void rows_changed();

    // The object-name prefix of the row button Enter presses from the row's cells.
    QString enter_action = QStringLiteral("edit");

    // Set by a page whose Delete button removes a record without asking: the Delete key then calls this
    // with the row and its enabled Delete button instead of pressing it.
    std::function<void(int row, QAbstractButton* del)> delete_key;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool in_actions_column() const;
    QAbstractButton* cell_button(const QModelIndex& at) const;
    bool press_for_key(int key);
    bool step_mark(int direction);
    void sync_mark();
    void restore_current();
    void show_current_row();
    void mark(QAbstractButton* button);

    QPointer<QAbstractButton> marked_;
    int mark_at_ = 0;     // the marked button's place among the row's buttons, kept from row to row
    int last_row_ = -1;   // the current cell before a fill took it away
    int last_column_ = 0;
};

}  // namespace orva::views
