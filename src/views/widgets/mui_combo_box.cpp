#include "views/widgets/mui_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTimer>

namespace orva::views {

const QString MUIComboBox::STOCK_TAIL = QStringLiteral(" | Stock:");

QString MUIComboBox::without_stock_tail(const QString& text) {
    const int at = text.indexOf(STOCK_TAIL);
    return at < 0 ? text : text.left(at);
}

void LazyListComboBox::changeEvent(QEvent* e) {
    // Before its first show the box works out its size afresh when it is shown, and its edit field's
    // place is set at every resize; nothing else of the change is the list's business until it is made.
    const bool restyled = e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange;
    if (restyled && !shown_once_ && sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow &&
        !findChild<QAbstractItemView*>()) {
        QWidget::changeEvent(e);
        if (lineEdit()) {
            QResizeEvent same(size(), size());
            QComboBox::resizeEvent(&same);
        }
        return;
    }
    QComboBox::changeEvent(e);
}

void LazyListComboBox::showEvent(QShowEvent* e) {
    shown_once_ = true;
    QComboBox::showEvent(e);
}

MUIComboBox::MUIComboBox(QWidget* parent) : LazyListComboBox(parent) {
    comp = new QCompleter(this);
    comp->setModel(model());
    comp->setCompletionMode(QCompleter::PopupCompletion);
    comp->setFilterMode(Qt::MatchContains);
    comp->setCaseSensitivity(Qt::CaseInsensitive);
    // Editable as setEditable(true) makes it, without the drop-down list it makes on the way (the box
    // lists through its completer), and with its own completer from the start rather than a default one
    // replaced at once.
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    edit->setCompleter(comp);
    setLineEdit(edit);
    setInsertPolicy(QComboBox::NoInsert);
    line_edit = lineEdit();
    setCompleter(comp);
    line_edit->installEventFilter(this);
    // The combo box would select the very row that was picked; a pick selects the first row of that
    // text instead, so equal texts always resolve alike.
    disconnect(comp, qOverload<const QModelIndex&>(&QCompleter::activated), this, nullptr);
    connect(comp, qOverload<const QString&>(&QCompleter::activated), this, &MUIComboBox::on_completion_picked);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        last_valid_index = index;
        clean_line_edit();
        QTimer::singleShot(0, this, &MUIComboBox::clean_line_edit);
    });
    // Only the box with the focus keeps its list open: keys typed at an open list go to its box.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !completion_list_shown() || now == this || now == line_edit || now == comp->popup()) return;
        comp->popup()->hide();
    });
}

QAbstractItemView* MUIComboBox::completion_list() {
    if (!list_ready_) {
        list_ready_ = true;
        // Rows are one line each; telling the list so keeps a 10,000-row pop-up quick to lay out.
        if (auto* list = qobject_cast<QListView*>(comp->popup())) list->setUniformItemSizes(true);
        comp->popup()->installEventFilter(this);
    }
    return comp->popup();
}

bool MUIComboBox::completion_list_shown() const { return list_ready_ && comp->popup()->isVisible(); }

void MUIComboBox::keyPressEvent(QKeyEvent* e) {
    completion_list();  // a key may complete, and the list it opens behaves as this box's
    LazyListComboBox::keyPressEvent(e);
}

void MUIComboBox::inputMethodEvent(QInputMethodEvent* e) {
    completion_list();
    LazyListComboBox::inputMethodEvent(e);
}

void MUIComboBox::setup_lazy_model(QAbstractItemModel* full_model) {
    _lazy_model = full_model;
    _model_loaded = false;
    _lazy_pending_id.reset();
}

QStandardItemModel* MUIComboBox::standby_model() {
    // Held by a keeper of its own: the box and the completer each delete a model they own when handed
    // another.
    if (!_standby) _standby = new QStandardItemModel(0, 1, new QObject(this));
    return _standby;
}

void MUIComboBox::set_pending_selection(std::optional<qint64> product_id, const QString& display_text) {
    _lazy_pending_id = product_id;
    if (!product_id || display_text.isEmpty()) return;
    QStandardItemModel* standby = standby_model();
    {
        QSignalBlocker block(this);
        standby->setRowCount(0);
        standby->appendRow(new QStandardItem(QString()));
        auto* item = new QStandardItem(display_text);
        item->setData(qlonglong(*product_id), Qt::UserRole);
        standby->appendRow(item);
        if (model() != standby) setModel(standby);
        setCurrentIndex(1);
    }
    comp->setModel(standby);
    clean_line_edit();
}

void MUIComboBox::start_over(QAbstractItemModel* full_model) {
    if (completion_list_shown()) comp->popup()->hide();
    QStandardItemModel* blank = standby_model();
    {
        QSignalBlocker block(this);
        blank->setRowCount(0);
        if (model() != blank) setModel(blank);
        setCurrentIndex(-1);
    }
    comp->setModel(blank);
    comp->setCompletionPrefix(QString());
    {
        QSignalBlocker block(line_edit);
        line_edit->clear();
    }
    last_valid_index = -1;
    setup_lazy_model(full_model);
}

void MUIComboBox::install_lazy_model() {
    if (_model_loaded || !_lazy_model) return;
    _model_loaded = true;
    {
        QSignalBlocker block(this);
        setModel(_lazy_model);
    }
    comp->setModel(_lazy_model);
    if (_lazy_pending_id) {
        const int row = findData(qlonglong(*_lazy_pending_id));
        if (row >= 0) {
            QSignalBlocker block(this);
            setCurrentIndex(row);
        }
    }
    clean_line_edit();
}

void MUIComboBox::show_all_completions() {
    if (!has_choices()) {
        if (completion_list_shown()) comp->popup()->hide();
        return;
    }
    completion_list();
    comp->setCompletionPrefix(QString());
    comp->complete();
}

bool MUIComboBox::has_choices() const {
    const QAbstractItemModel* m = comp->model();
    const int rows = m ? m->rowCount() : 0;
    const int column = comp->completionColumn();
    const auto blank = [&](int row) { return m->index(row, column).data().toString().trimmed().isEmpty(); };
    if (rows == 1) return !blank(0) && m->index(0, column).data(Qt::UserRole).isValid();
    for (int r = 0; r < rows; ++r)
        if (!blank(r)) return true;
    return false;
}

void MUIComboBox::clean_line_edit() {
    if (!line_edit) return;
    const QString text = line_edit->text();
    if (!text.contains(STOCK_TAIL)) return;
    QSignalBlocker block(line_edit);
    line_edit->setText(without_stock_tail(text));
}

void MUIComboBox::setEditText(const QString& text) { QComboBox::setEditText(without_stock_tail(text)); }

void MUIComboBox::showPopup() {
    install_lazy_model();
    if (completion_list_shown()) {
        comp->popup()->hide();
    } else {
        line_edit->setFocus();
        show_all_completions();
    }
}

void MUIComboBox::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    if (e->reason() == Qt::PopupFocusReason) return;  // back from our own completion list
    completion_list();
    install_lazy_model();
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) line_edit->setFocus();
    });
    // Only while the field still has the focus: a quick pass through it must not leave a list open.
    QTimer::singleShot(50, this, [this] {
        if (hasFocus()) show_all_completions();
    });
}

void MUIComboBox::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason) return;  // our completion list opened
    if (completion_list_shown()) comp->popup()->hide();
    resolve_typed_text();
}

bool MUIComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == line_edit && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod))
        completion_list();
    if (event->type() != QEvent::KeyPress) return QComboBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Down || key->modifiers() != Qt::NoModifier) return QComboBox::eventFilter(watched, event);
    // Lists open with a blank row that stands for "none"; one Down from it reaches the first entry.
    const auto first_entry_after = [](const QAbstractItemModel* m, int row, int column, const QModelIndex& root) {
        for (int r = row + 1; r < m->rowCount(root); ++r)
            if (!m->data(m->index(r, column, root), Qt::DisplayRole).toString().isEmpty()) return r;
        return -1;
    };
    QAbstractItemView* list = completion_list();
    if (watched == list) {
        const QModelIndex current = list->currentIndex();
        if (current.isValid() && !current.data(Qt::DisplayRole).toString().isEmpty()) return QComboBox::eventFilter(watched, event);
        const int row = first_entry_after(list->model(), current.isValid() ? current.row() : -1, 0, QModelIndex());
        if (row < 0) return QComboBox::eventFilter(watched, event);
        list->setCurrentIndex(list->model()->index(row, 0));
        return true;
    }
    if (watched == line_edit && !list->isVisible()) {
        const int current = currentIndex();
        if (current >= 0 && !itemText(current).isEmpty()) return QComboBox::eventFilter(watched, event);
        const int row = first_entry_after(model(), current, modelColumn(), rootModelIndex());
        if (row < 0) return QComboBox::eventFilter(watched, event);
        setCurrentIndex(row);
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void MUIComboBox::resolve_typed_text() {
    const QString typed = line_edit->text().trimmed();
    int found = -1;
    if (!typed.isEmpty()) {
        // One pass: an equal row wins at once; otherwise the first that begins with, then contains, the
        // text. Compared without case and without copying the rows' texts, as lists run to 10,000 rows.
        int begins = -1, contains = -1;
        const int n = count();
        const QAbstractItemModel* m = model();
        const QModelIndex root = rootModelIndex();
        const int column = modelColumn();
        for (int i = 0; i < n; ++i) {
            const QString text = m->data(m->index(i, column, root), Qt::DisplayRole).toString();
            const QStringView row = QStringView(text).trimmed();
            if (row.size() == typed.size() && row.compare(typed, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
            if (begins < 0 && row.startsWith(typed, Qt::CaseInsensitive)) begins = i;
            else if (contains < 0 && row.contains(typed, Qt::CaseInsensitive)) contains = i;
        }
        if (found < 0) found = begins >= 0 ? begins : contains;
    }
    if (found < 0 && last_valid_index >= 0 && last_valid_index < count()) found = last_valid_index;
    if (found >= 0) {
        setCurrentIndex(found);
        setEditText(itemText(found));
    } else {
        setCurrentIndex(-1);
        line_edit->clear();
    }
    clean_line_edit();
}

void MUIComboBox::on_completion_picked(const QString& text) {
    const int row = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0) {
        setCurrentIndex(row);
        setEditText(itemText(row));
    }
    clean_line_edit();
    // The edit field's own completion handling writes the full text after us.
    QTimer::singleShot(0, this, &MUIComboBox::clean_line_edit);
}

}  // namespace orva::views
