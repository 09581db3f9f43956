// MUIComboBox, the searchable selection field that every data-entry form of the program uses.
#pragma once
#include <QComboBox>
#include <QPointer>
#include <optional>

class QAbstractItemModel;
class QAbstractItemView;
class QCompleter;
class QLineEdit;
class QStandardItemModel;

namespace orva::views {

// A combo box that makes its drop-down list when the list is first opened or reached for. QComboBox
// makes the list at the box's first style or font change, when it is built into a styled page and
// when it is first polished, only to hand the change on to it; a form of many line rows would make a
// list for every box in them that no one opens. A list made later takes the box's style and font.
class LazyListComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LazyListComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool shown_once_ = false;
};

// An editable combo box that filters its rows by typed substring and, on leaving, resolves the typed
// text to an existing row or empties itself; typed text never becomes a row. Product rows may end in
// " | Stock: ..."; the list shows that tail, the edit field never keeps it. Document forms hand one
// shared model to all their line rows with setup_lazy_model; each row installs it at first use.
class MUIComboBox : public LazyListComboBox {
    Q_OBJECT
public:
    explicit MUIComboBox(QWidget* parent = nullptr);

    QLineEdit* line_edit = nullptr;
    QCompleter* comp = nullptr;
    int last_valid_index = -1;

    void setup_lazy_model(QAbstractItemModel* full_model);
    void set_pending_selection(std::optional<qint64> product_id, const QString& display_text);
    // Back to what a new box handed this lazy model shows: no entry, no text, nothing pending. A form
    // that keeps its line rows for the next document starts each row over with it.
    void start_over(QAbstractItemModel* full_model);
    // Opens the list of every entry, unless it holds nothing to choose (see has_choices).
    void show_all_completions();
    // Whether the list holds an entry to choose: not when every row is blank, nor when its one row
    // carries no data, the "none" entry a form puts first (blank, or "Select Supplier...").
    bool has_choices() const;
    void clean_line_edit();
    // Hides QComboBox::setEditText so every programmatic text loses its stock tail.
    void setEditText(const QString& text);
    void showPopup() override;

    // Whether the shared model has been installed.
    bool model_loaded() const { return _model_loaded; }
    std::optional<qint64> pending_id() const { return _lazy_pending_id; }

    // The text before the first " | Stock:".
    static QString without_stock_tail(const QString& text);
    static const QString STOCK_TAIL;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Down from the blank row goes to the first entry, on the closed box and in its list alike.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The completer's list, made at its first use with what this box needs of it.
    QAbstractItemView* completion_list();
    bool completion_list_shown() const;
    void install_lazy_model();
    void resolve_typed_text();
    void on_completion_picked(const QString& text);

    // The one-entry list a pending selection shows, made once and filled again for each selection.
    QStandardItemModel* standby_model();

    QPointer<QAbstractItemModel> _lazy_model;
    QStandardItemModel* _standby = nullptr;
    std::optional<qint64> _lazy_pending_id;
    bool _model_loaded = false;
    bool list_ready_ = false;
};

}  // namespace orva::views
