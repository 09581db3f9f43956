/*
 * Builds a list page from a Setup: its constructor lays out title row, search box and table, and
 * load() fills the rows through the page's own fetch_rows(). Row buttons carry a record id into
 * open_dialog() or delete_record(), and a successful change leads to after_change(), which reloads
 * and then announces. The company, the search text and the current user are the state each load
 * reads, so rights are applied again as rows are rebuilt. The free functions serve the dialogs:
 * they lay them out, guard the database steps and grow a fixed-size dialog while its error line
 * shows.
 */
#include "views/widgets/master_list_page.h"
#include "views/widgets/column_fit.h"

#include "core/access/user_permission.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/no_focus_delegate.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace orva::views {
namespace {

const QColor DELETE_COLOR(0xb9, 0x1c, 0x1c);
const QColor DISABLED_COLOR(0xa0, 0xa8, 0xb8);
constexpr int ICON_SIZE = 12;

// The glyph in its colour, and in the muted grey while the button is disabled.
QIcon row_icon(const QString& name, const QColor& color) {
    QIcon icon;
    const QSize size(ICON_SIZE, ICON_SIZE);
    icon.addPixmap(fa_icon(name, color).pixmap(size), QIcon::Normal);
    // Given its own pixmap, the disabled state shows this exact grey instead of one Qt derives
    // from the normal glyph.
    icon.addPixmap(fa_icon(name, DISABLED_COLOR).pixmap(size), QIcon::Disabled);
    return icon;
}

// Enter on a focused row button presses it, as Space does.
class EnterPresses : public QObject {
public:
    using QObject::QObject;
    // Returning true ends the key press here. False passes the event on, so Space still reaches
    // the button's own handling, and click() does nothing on a disabled button.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
        button->click();
        return true;
    }
};

}  // namespace

// The exception text goes to stderr only; the user's sentence is fixed and carries no database
// detail.
void show_database_error(QWidget* parent, const std::exception& e) {
    std::fprintf(stderr, "Error in master page: %s\n", e.what());
    dialogs::critical(parent, QStringLiteral("Database Error"),
                      QStringLiteral("The change could not be read or saved. Please try again."));
}

// Catches what derives from std::exception; anything else thrown passes through to the caller.
// What the step did before it threw is not undone here, so a step that writes several things has
// to keep them together itself.
bool run_guarded(QWidget* parent, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        show_database_error(parent, e);
        return false;
    }
}

QLabel* form_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("form_label"));
    return label;
}

namespace {
// Name of the dynamic property in which dialog_layout() leaves the size that fit_fixed_dialog()
// returns to.
const char* kBaseSize = "orva_base_size";

// A fixed-size dialog keeps its size until its content needs more (an error line that shows): then
// it grows by what the content needs, and goes back once the line hides.
void fit_fixed_dialog(QWidget* dialog) {
    // A window not set up by dialog_layout() has no such property, which reads as an invalid size,
    // and is left as it is.
    const QSize base = dialog->property(kBaseSize).toSize();
    QLayout* layout = dialog->layout();
    if (!base.isValid() || !layout) return;
    int needed = layout->totalMinimumSize().height();
    // A wrapped label needs more height the narrower it is, so the need is also measured at the
    // dialog's fixed width; the plain minimum alone could cut off a long message.
    if (layout->hasHeightForWidth()) needed = std::max(needed, layout->totalHeightForWidth(base.width()));
    // Measured from the base, not from the present size, which is what lets the dialog shrink
    // again. With a base of 400 x 300, a need of 330 gives 400 x 330, and a need of 280 afterwards
    // gives 400 x 300.
    dialog->setFixedSize(base.width(), std::max(base.height(), needed));
}
}  // namespace

// Call it once, on a dialog that has no layout yet: the new layout installs itself on the dialog,
// and Qt refuses a second one.
QVBoxLayout* dialog_layout(QDialog* dialog, QSize fixed_size) {
    dialog->setFixedSize(fixed_size);
    dialog->setProperty(kBaseSize, fixed_size);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(8);
    return layout;
}

// The error line and the buttons are appended to the layout, so the fields must be added before
// this call to stand above them.
DialogFoot add_dialog_foot(QDialog* dialog, QVBoxLayout* layout, QSize button_size) {
    DialogFoot foot;
    foot.error_label = new QLabel(dialog);
    foot.error_label->setObjectName(QStringLiteral("error_label"));
    foot.error_label->setWordWrap(true);
    foot.error_label->hide();
    layout->addWidget(foot.error_label);
    auto* row = new QHBoxLayout;
    row->addStretch();
    foot.cancel_btn = new QPushButton(QStringLiteral("Cancel"), dialog);
    foot.cancel_btn->setObjectName(QStringLiteral("secondary_btn"));
    foot.save_btn = new QPushButton(QStringLiteral("Save"), dialog);
    foot.save_btn->setObjectName(QStringLiteral("primary_btn"));
    for (QPushButton* b : {foot.cancel_btn, foot.save_btn}) {
        // The default argument is an invalid size, which leaves the buttons at their natural size.
        if (button_size.isValid()) b->setFixedSize(button_size);
        row->addWidget(b);
    }
    // Enter saves: a page's dialog is filled and confirmed from the keyboard.
    foot.cancel_btn->setAutoDefault(false);
    // As Cancel is not an auto-default button, it does not take over as default when it gets the
    // focus.
    foot.save_btn->setDefault(true);
    layout->addLayout(row);
    QObject::connect(foot.cancel_btn, &QPushButton::clicked, dialog, &QDialog::reject);
    return foot;
}

// Empty text hides the line and lets the dialog go back to its base size. The label must already
// sit inside the dialog, as window() is how the dialog is found.
void show_error(QLabel* error_label, const QString& text) {
    error_label->setText(text);
    error_label->setVisible(!text.isEmpty());
    fit_fixed_dialog(error_label->window());
}

// There are two ways to fail: an exception is reported by run_guarded() in a message of its own,
// while a refusal comes back in the outcome and goes to the error line. Both leave the dialog open
// with what was typed.
void save_and_close(QDialog* dialog, QLabel* error_label, const std::function<masters::SaveOutcome()>& save) {
    masters::SaveOutcome outcome;
    if (!run_guarded(dialog, [&] { outcome = save(); })) return;
    if (outcome.saved)
        dialog->accept();
    else
        show_error(error_label, outcome.error);
}

MasterListPage::Setup MasterListPage::setup_of(const QString& module_key, const QString& title, const QString& add_text,
                                             const QString& placeholder, std::vector<Column> columns) {
    Setup setup;
    setup.module_key = module_key;
    setup.title = title;
    setup.add_text = add_text;
    setup.placeholder = placeholder;
    setup.columns = std::move(columns);
    return setup;
}

// The parameter is moved into setup_ before the body runs, so the body reads setup_ only. No rows
// are loaded here: fetch_rows() is pure virtual and the derived page does not exist yet.
MasterListPage::MasterListPage(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* title_row = new QHBoxLayout;
    title_row_ = title_row;
    title_label = new QLabel(setup_.title, this);
    title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; background: transparent;"));
    title_row->addWidget(title_label);
    title_row->addStretch();
    add_btn = new QPushButton(setup_.add_text, this);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    add_btn->setStyleSheet(QStringLiteral("padding: 4px 10px; font-size: 12px;"));
    title_row->addWidget(add_btn);
    layout->addLayout(title_row);

    auto* search_frame = new QFrame(this);
    search_frame->setStyleSheet(QStringLiteral("QFrame { background: transparent; border: none; }"));
    auto* search_row = new QHBoxLayout(search_frame);
    search_row->setContentsMargins(0, 0, 0, 0);
    search_input = new QLineEdit(search_frame);
    search_input->setPlaceholderText(setup_.placeholder);
    search_input->setFixedWidth(250);
    search_row->addWidget(search_input, 0, Qt::AlignLeft);
    search_row->addStretch();
    layout->addWidget(search_frame);

    // One more than the data columns: with four of them the table has five, and Actions is column
    // 4. It must stay the last, because ListTable looks for the row buttons there.
    const int columns = int(setup_.columns.size()) + 1;
    table = new ListTable(this);
    table->setColumnCount(columns);
    QStringList headers;
    for (const auto& c : setup_.columns) headers << c.title;
    headers << QStringLiteral("Actions");
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(32);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    // ListTable already selects by rows, so what this flag changes in effect is the limit to one
    // selected row.
    if (setup_.whole_row_selection) {
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // The policy has to be set before the first load, since rows_changed() reads it to decide who
    // owns the buttons' focus. The filter exists under the same condition as chain_row_buttons()
    // is called, so it is not null there.
    if (!setup_.table_takes_focus) {
        table->setFocusPolicy(Qt::NoFocus);
        enter_presses_ = new EnterPresses(this);
    }
    // When left unset, the Delete key clicks the row's button directly and the question comes from
    // delete_record().
    if (!setup_.delete_asks) table->delete_key = [this](int row, QAbstractButton* del) { ask_then_delete(row, del); };
    table->setItemDelegate(new NoFocusDelegate(table));
    QHeaderView* header = table->horizontalHeader();
    for (int i = 0; i < int(setup_.columns.size()); ++i) {
        header->setSectionResizeMode(i, setup_.columns[size_t(i)].mode);
        if (setup_.columns[size_t(i)].width > 0) table->setColumnWidth(i, setup_.columns[size_t(i)].width);
    }
    header->setSectionResizeMode(columns - 1, setup_.actions_mode);
    table->setColumnWidth(columns - 1, setup_.actions_width);
    fit_open_columns(table);
    layout->addWidget(table);

    connect(add_btn, &QPushButton::clicked, this, [this] { open_dialog(std::nullopt); });
    // The signal also fires for text set from code, so that reloads the list too.
    connect(search_input, &QLineEdit::textChanged, this, [this] { load(company_); });
    // No user yet: the first load (made by each page's constructor) leaves every button disabled.
    apply_add_permission();
}

void MasterListPage::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    apply_add_permission();
}

void MasterListPage::apply_add_permission() {
    add_btn->setEnabled(UserPermission::can(current_user, setup_.module_key, QStringLiteral("create")));
}

// Without a company the page keeps the one it has. The add right is applied again because
// current_user is public and can be assigned without set_user().
void MasterListPage::load(std::optional<qint64> company_id) {
    if (company_id) company_ = *company_id;
    apply_add_permission();
    const QString search = search_input->text().trimmed();
    // The old rows go before the fetch, so a failed one leaves an empty table rather than rows of
    // another search or company.
    table->setRowCount(0);
    std::vector<Row> rows;
    if (!run_guarded(this, [&] { rows = fetch_rows(company_, search); })) return;
    table->setRowCount(int(rows.size()));
    const int actions = int(setup_.columns.size());
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row& row = rows[size_t(r)];
        // Bounded on both sides: with four columns, a row of three cells leaves the fourth blank,
        // and a row of six loses its last two.
        for (int c = 0; c < actions && c < row.cells.size(); ++c) {
            auto* item = new QTableWidgetItem(row.cells[c]);
            item->setTextAlignment(setup_.columns[size_t(c)].align);
            // Each data cell carries the record id, so it can be read from whichever cell is at
            // hand.
            item->setData(Qt::UserRole, qlonglong(row.id));
            table->setItem(r, c, item);
        }
        table->setCellWidget(r, actions, actions_cell(row.id));
    }
    // Comes after the cell widgets are in place, as it walks the buttons of every row and may
    // restore the current cell that emptying the table took away.
    table->rows_changed();
    if (!setup_.table_takes_focus) chain_row_buttons();
}

// The rows' buttons follow the search box in the Tab order, row by row, when the table itself takes no
// focus; Enter presses the focused one, as Space does.
void MasterListPage::chain_row_buttons() {
    // Each button is linked after the one before it, giving for two rows: search box, edit 0,
    // delete 0, edit 1, delete 1. The buttons are new after each load, so the chain is built anew.
    QWidget* previous = search_input;
    for (int r = 0; r < table->rowCount(); ++r)
        for (QAbstractButton* b : table->row_actions(r)) {
            // Tab reaches the button, while a mouse click leaves the focus where it was.
            b->setFocusPolicy(Qt::TabFocus);
            b->installEventFilter(enter_presses_);
            setTabOrder(previous, b);
            previous = b;
        }
}

// The record is named by its first column, or by an empty name if that cell has no item. A yes
// clicks the button, so key and mouse share one path to delete_record().
void MasterListPage::ask_then_delete(int row, QAbstractButton* del) {
    const QTableWidgetItem* item = table->item(row, 0);
    const QString name = item ? item->text() : QString();
    if (dialogs::question(this, QStringLiteral("Confirm Delete"), QStringLiteral("Delete '%1'?").arg(name))) del->click();
}

// The buttons hold the record id, not the row number. The cell is made without a parent; the table
// takes ownership of it in setCellWidget().
QWidget* MasterListPage::actions_cell(qint64 id) {
    auto* cell = new QWidget;
    cell->setAttribute(Qt::WA_TranslucentBackground);
    cell->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(setup_.button_margins);
    row->setSpacing(setup_.button_spacing);
    row->setAlignment(Qt::AlignCenter);

    auto make = [&](const char* object_name, const QString& glyph, const QColor& color, const QString& tip,
                    const char* action) {
        auto* b = new QToolButton(cell);
        // ListTable finds the buttons for Enter and Delete by the start of this name, and
        // edit_button() and delete_button() by the whole of it, so a rename must reach those too.
        b->setObjectName(QString::fromLatin1(object_name));
        b->setIcon(row_icon(glyph, color));
        b->setIconSize(QSize(ICON_SIZE, ICON_SIZE));
        b->setFixedSize(setup_.button_size, setup_.button_size);
        b->setToolTip(tip);
        b->setCursor(Qt::PointingHandCursor);
        // Marked by the keyboard in the current row, or holding the focus where the buttons take it.
        b->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 0px; }"
                                        "QToolButton[marked=\"true\"], QToolButton:focus"
                                        " { background: #d6e4f7; border: 1px solid #0057b8; }"));
        // The right is read once, when the cell is built; a button already shown keeps its state
        // until the next load.
        b->setEnabled(UserPermission::can(current_user, setup_.module_key, QString::fromLatin1(action)));
        row->addWidget(b);
        return b;
    };
    // Creation order is the order on screen, and also the order in which Left and Right and the
    // Tab chain go through the buttons.
    QToolButton* edit = make("edit_btn", QStringLiteral("fa5s.edit"), setup_.edit_color, setup_.edit_tip, "edit");
    QToolButton* del = make("delete_btn", QStringLiteral("fa5s.trash-alt"), DELETE_COLOR, setup_.delete_tip, "delete");
    connect(edit, &QToolButton::clicked, this, [this, id] { open_dialog(id); });
    connect(del, &QToolButton::clicked, this, [this, id] {
        bool changed = false;
        // Reloads only if the step neither threw nor returned false, so a refused or cancelled
        // delete leaves the list untouched.
        if (run_guarded(this, [&] { changed = delete_record(id); }) && changed) after_change();
    });
    return cell;
}

// A row out of range has no cell widget and gives null.
QToolButton* MasterListPage::edit_button(int row) const {
    QWidget* cell = table->cellWidget(row, table->columnCount() - 1);
    return cell ? cell->findChild<QToolButton*>(QStringLiteral("edit_btn")) : nullptr;
}

QToolButton* MasterListPage::delete_button(int row) const {
    QWidget* cell = table->cellWidget(row, table->columnCount() - 1);
    return cell ? cell->findChild<QToolButton*>(QStringLiteral("delete_btn")) : nullptr;
}

void MasterListPage::open_dialog(std::optional<qint64> id) {
    // The page is the dialog's parent, yet the dialog is destroyed on return; otherwise each one
    // opened would live as long as the page.
    std::unique_ptr<QDialog> dialog(make_dialog(id));
    if (dialogs::exec(dialog.get()) == QDialog::Accepted) after_change();
}

// The reload comes first, so whoever hears the announcement finds the list already read again. It
// is sent even if that reload failed, since the record itself has changed.
void MasterListPage::after_change() {
    load();
    announce_change();
}

}  // namespace orva::views
