/*
 * Builds a list page from a Setup and runs its cycle of reading, showing and acting on rows.
 * Search, paging, page size and deletes each end in load_rows, which gets a job from fetch_rows,
 * runs it on the worker and passes the result to show_rows to refill the table. current_page is
 * only a request until show_rows overwrites it with the page the result reports. Record ids travel
 * in the items' Qt::UserRole, where ticked_ids finds them again for a bulk delete.
 */
#include "views/widgets/paged_list_page.h"
#include "views/widgets/form_parts.h"
#include "views/widgets/column_fit.h"

#include "core/access/user_permission.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/no_focus_delegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orva::views {

// The cache has no lock and pixmaps belong to the interface thread, so call this only there.
// Entries stay for the life of the program.
QIcon state_icon(const QString& name, const QColor& color, int size) {
    // Every load draws the same few glyphs on every row: each is drawn once and then shared.
    static QHash<QString, QIcon> drawn;
    // White at size 12 gives a key ending in "|#ffffffff|12"; alpha and size are part of it, so
    // variants of one glyph never share a drawing.
    const QString key = QStringLiteral("%1|%2|%3").arg(name, color.name(QColor::HexArgb)).arg(size);
    if (auto it = drawn.constFind(key); it != drawn.constEnd()) return *it;
    QIcon icon;
    icon.addPixmap(fa_icon(name, color).pixmap(size, size), QIcon::Normal);
    // The disabled look is this grey whatever the colour asked for, so one cached icon serves both
    // enabled and disabled buttons.
    icon.addPixmap(fa_icon(name, QColor(0xa0, 0xa8, 0xb8)).pixmap(size, size), QIcon::Disabled);
    drawn.insert(key, icon);
    return icon;
}

// main_layout must exist before the build steps, which add to it in screen order. Nothing is read
// here: the page stays empty until load_rows is called.
PagedListPage::PagedListPage(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(12, 12, 12, 12);
    main_layout->setSpacing(10);
    build_top_bar();
    search_input = new QLineEdit(this);
    search_input->setFixedWidth(setup_.search_width);
    search_input->setPlaceholderText(setup_.search_placeholder);
    keep_placeholder_whole(search_input);
    main_layout->addWidget(search_input);
    build_table();
    if (setup_.totals_line) {
        totals_label = new QLabel(this);
        totals_label->setObjectName(QStringLiteral("totals_line"));
        main_layout->addWidget(totals_label);
    }
    build_paging();
    // Connected last, so that choosing the initial page size in build_paging does not start a
    // load.
    connect_controls();
}

// The title with its "Loading…" mark, then "Select All" and "Delete Selected"; pages add their buttons after.
void PagedListPage::build_top_bar() {
    top_bar = new QHBoxLayout;
    title_label = new QLabel(setup_.title, this);
    title_label->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    top_bar->addWidget(title_label);
    // Made before the label, which reads the worker's busy state and connects to its signal.
    worker = new PageWorker(this);
    busy_label = busy_label_of(worker, this);
    top_bar->addWidget(busy_label);
    top_bar->addStretch();
    select_all_check = new QCheckBox(QStringLiteral("Select All"), this);
    select_all_check->hide();
    delete_selected_btn = new QPushButton(QStringLiteral("Delete Selected"), this);
    delete_selected_btn->setIcon(fa_icon(QStringLiteral("fa5s.trash-alt"), Qt::white));
    delete_selected_btn->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #b91c1c; color: white; border: none; padding: 6px 12px; }"
                       "QPushButton:hover { background-color: #991b1b; }"));
    delete_selected_btn->hide();
    top_bar->addWidget(select_all_check);
    top_bar->addWidget(delete_selected_btn);
    main_layout->addLayout(top_bar);
}

void PagedListPage::build_table() {
    table = new ListTable(this);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(32);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    // The table does not take ownership of a delegate; having the table as parent is what gets it
    // deleted.
    table->setItemDelegate(new NoFocusDelegate(table));
    // One sheet for every row's buttons: a sheet per button costs more than the rest of a load.
    table->setStyleSheet(QStringLiteral("QWidget#row_actions { background: transparent; border: none; }"
                                        "QWidget#row_actions QToolButton { background: transparent; border: none; padding: 0px; }"
                                        "QWidget#row_actions QPushButton { padding: 0px; }"
                                        // The button the keyboard marks in the current row.
                                        "QWidget#row_actions QToolButton[marked=\"true\"], QWidget#row_actions QPushButton[marked=\"true\"]"
                                        " { background: #d6e4f7; border: 1px solid #0057b8; }"));
    lay_out_columns();
    fit_open_columns(table);
    main_layout->addWidget(table, 1);
}

// The check-box column (when there is one), the data columns and "Actions", each with its mode and width.
void PagedListPage::lay_out_columns() {
    // "Actions" is the last column, and the labels below must follow the same order as check_col,
    // data_col and actions_col. With a check column and three data columns there are five labels,
    // the first one empty.
    table->setColumnCount(actions_col() + 1);
    QStringList headers;
    if (setup_.check_column) headers << QString();
    for (const Column& c : setup_.columns) headers << c.title;
    headers << QStringLiteral("Actions");
    table->setHorizontalHeaderLabels(headers);
    QHeaderView* header = table->horizontalHeader();
    if (setup_.check_column) {
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        table->setColumnWidth(0, 30);
    }
    for (int i = 0; i < int(setup_.columns.size()); ++i) {
        const Column& c = setup_.columns[size_t(i)];
        header->setSectionResizeMode(data_col(i), c.mode);
        // A width of 0 leaves the column's current width alone.
        if (c.width > 0) table->setColumnWidth(data_col(i), c.width);
    }
    header->setSectionResizeMode(actions_col(), QHeaderView::Fixed);
    table->setColumnWidth(actions_col(), setup_.actions_width);
}

// Changes the layout only and does not refill cells, so show_rows calls it before it puts in the
// new rows.
void PagedListPage::set_columns(std::vector<Column> columns) {
    setup_.columns = std::move(columns);
    lay_out_columns();
}

void PagedListPage::build_paging() {
    auto* paging = new QHBoxLayout;
    auto nav = [this, paging](const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setFixedSize(30, 30);
        // The shared button padding leaves no room for the arrows in 30 px.
        b->setStyleSheet(QStringLiteral("padding: 0px;"));
        paging->addWidget(b);
        return b;
    };
    first_btn = nav(QStringLiteral("|<"));
    prev_btn = nav(QStringLiteral("<"));
    page_label = new QLabel(QStringLiteral("Page 1 of 1"), this);
    paging->addWidget(page_label);
    next_btn = nav(QStringLiteral(">"));
    last_btn = nav(QStringLiteral(">|"));
    paging->addStretch();
    paging->addWidget(new QLabel(QStringLiteral("Rows per page:"), this));
    rows_combo = new QComboBox(this);
    rows_combo->setFixedWidth(70);
    for (int n : list_query::rows_per_page_choices()) rows_combo->addItem(QString::number(n));
    // A box that is not editable can only select an entry it has, so rows_per_page must be one of
    // the choices to be shown here.
    rows_combo->setCurrentText(QString::number(rows_per_page));
    paging->addWidget(rows_combo);
    main_layout->addLayout(paging);
}

void PagedListPage::connect_controls() {
    // With a delay, each change of the text restarts the timer, so a burst of typing costs one
    // load: at 300 ms, keys at 0, 100 and 200 ms load once at 500 ms. Without one, every change
    // loads at once.
    if (setup_.search_delay_ms > 0) {
        search_timer_ = new QTimer(this);
        search_timer_->setSingleShot(true);
        search_timer_->setInterval(setup_.search_delay_ms);
        connect(search_timer_, &QTimer::timeout, this, &PagedListPage::on_search_changed);
        connect(search_input, &QLineEdit::textChanged, search_timer_, qOverload<>(&QTimer::start));
    } else {
        connect(search_input, &QLineEdit::textChanged, this, &PagedListPage::on_search_changed);
    }
    connect(rows_combo, &QComboBox::currentTextChanged, this, &PagedListPage::on_rows_per_page_changed);
    connect(first_btn, &QPushButton::clicked, this, &PagedListPage::page_first);
    connect(prev_btn, &QPushButton::clicked, this, &PagedListPage::page_prev);
    connect(next_btn, &QPushButton::clicked, this, &PagedListPage::page_next);
    connect(last_btn, &QPushButton::clicked, this, &PagedListPage::page_last);
    connect(select_all_check, &QCheckBox::stateChanged, this, &PagedListPage::toggle_select_all);
    connect(delete_selected_btn, &QPushButton::clicked, this, &PagedListPage::delete_selected);
    connect(table, &QTableWidget::itemChanged, this, &PagedListPage::on_item_changed);
}

// Without a user every action is refused, before the permission check is asked.
bool PagedListPage::can(const QString& action) const {
    return current_user && UserPermission::can(current_user, setup_.module_key, action);
}

// current_user is replaced only after the worker has compared the old user with the new. This does
// not load; the caller has to ask for the new user's rows.
void PagedListPage::set_user(const std::optional<User>& user) {
    // Another user (or none) is on the page now: a read asked for before is not shown.
    worker->follow_user(current_user, user);
    current_user = user;
    apply_permissions();
}

// Only takes controls away. Bringing them back is left to update_selection_ui, once a row is
// ticked.
void PagedListPage::apply_permissions() {
    if (!setup_.check_column) return;
    const bool may_delete = can(QStringLiteral("delete"));
    table->setColumnHidden(check_col(), !may_delete);
    if (!may_delete) {
        QSignalBlocker block(select_all_check);
        select_all_check->setChecked(false);
        select_all_check->hide();
        delete_selected_btn->hide();
    }
}

// The exception's text goes to the log only; the user gets a general message naming the kind of
// record.
void PagedListPage::database_failed(const char* what, const std::exception& e) {
    qWarning() << what << e.what();
    dialogs::critical(this, QStringLiteral("Database Error"),
                      QStringLiteral("The %1 could not be read or changed. Please try again.").arg(setup_.plural));
}

// Without a company the last one is kept, which is how search and paging reload.
void PagedListPage::load_rows(std::optional<qint64> company) {
    if (company) company_id = *company;
    RowsJob job;
    try {
        before_load();
        // This call runs on the interface thread and may read widgets; only the job it returns
        // runs on the worker. If it throws, no new read starts, so an earlier one still running
        // remains the latest and will be shown.
        job = fetch_rows(company_id, search_input->text().trimmed(), current_page, rows_per_page);
    } catch (const std::exception& e) {
        database_failed("Loading the list failed:", e);
        return;
    }
    worker->start<Rows>(std::move(job), [this](Rows page) { show_rows(std::move(page)); },
                        [this](const std::exception& e) { database_failed("Loading the list failed:", e); });
}

void PagedListPage::show_rows(Rows page) {
    // New columns go in first, because the fill below takes its column positions and alignments
    // from setup_.
    if (page.columns) set_columns(std::move(*page.columns));
    totals_text_ = page.totals;
    // The result decides the page: if page 5 was asked for and the window reports 4 of 4, the
    // label says so and the next and last buttons are disabled.
    current_page = page.window.page;
    total_pages = page.window.total_pages;
    page_label->setText(QStringLiteral("Page %1 of %2").arg(current_page).arg(total_pages));
    first_btn->setEnabled(current_page > 1);
    prev_btn->setEnabled(current_page > 1);
    next_btn->setEnabled(current_page < total_pages);
    last_btn->setEnabled(current_page < total_pages);
    {
        // The new rows start unticked, so the box is reset to match; blocked, as the change would
        // otherwise run toggle_select_all.
        QSignalBlocker block(select_all_check);
        select_all_check->setChecked(false);
    }
    {
        // Setting items emits itemChanged, and each tick item would make on_item_changed scan the
        // whole table. The view still follows, since only the table's own signals are blocked, not
        // its model's.
        QSignalBlocker block(table);
        table->clearContents();
        table->setRowCount(int(page.rows.size()));
        for (int r = 0; r < int(page.rows.size()); ++r) {
            const Row& row = page.rows[size_t(r)];
            if (setup_.check_column) {
                auto* tick = new QTableWidgetItem;
                tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                tick->setCheckState(Qt::Unchecked);
                tick->setData(Qt::UserRole, qlonglong(row.id));
                table->setItem(r, check_col(), tick);
            }
            // Stops at the shorter of the two: with five columns and three cells the last two
            // columns get no item, and surplus cells are ignored.
            for (int c = 0; c < int(setup_.columns.size()) && c < row.cells.size(); ++c) {
                auto* item = new QTableWidgetItem(row.cells[c]);
                item->setTextAlignment(setup_.columns[size_t(c)].align);
                item->setData(Qt::UserRole, qlonglong(row.id));
                table->setItem(r, data_col(c), item);
            }
            auto* cell = new QWidget(table);
            // The table's style sheet finds the buttons through this name; under another name they
            // would lose their flat look.
            cell->setObjectName(QStringLiteral("row_actions"));
            auto* box = new QHBoxLayout(cell);
            box->setContentsMargins(4, 3, 4, 3);
            box->setSpacing(4);
            box->setAlignment(Qt::AlignCenter);
            add_row_actions(box, row);
            table->setCellWidget(r, actions_col(), cell);
        }
    }
    table->rows_changed();
    if (totals_label) totals_label->setText(totals_text_);
    // No row is ticked now, so this hides the bulk controls left over from the previous rows.
    update_selection_ui();
    apply_permissions();
    after_load();
}

// The layout must already belong to the cell widget: the button becomes that widget's child, which
// lets row_button find it by object_name and ends its life with the cell.
QToolButton* PagedListPage::action_button(QHBoxLayout* cell, const QString& object_name, const QString& glyph,
                                          const QColor& color, const QString& tip, bool enabled) {
    auto* b = new QToolButton(cell->parentWidget());
    b->setObjectName(object_name);
    b->setFixedSize(22, 22);
    b->setIcon(state_icon(glyph, color, 12));
    b->setIconSize(QSize(12, 12));
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setEnabled(enabled);
    cell->addWidget(b);
    return b;
}

// Gives null when the row has no cell widget or its cell has no button of that name, so callers
// must check.
QToolButton* PagedListPage::row_button(int row, const QString& object_name) const {
    QWidget* cell = table->cellWidget(row, actions_col());
    return cell ? cell->findChild<QToolButton*>(object_name) : nullptr;
}

void PagedListPage::on_search_changed() {
    // The old page number means nothing in the new result, which may have fewer pages.
    current_page = 1;
    load_rows();
}

// Text that is not a positive number is ignored. The page goes back to 1 because page numbers
// shift with the size: page 3 starts at row 51 with 25 rows a page, but at row 201 with 100.
void PagedListPage::on_rows_per_page_changed(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n <= 0) return;
    rows_per_page = n;
    current_page = 1;
    load_rows();
}

void PagedListPage::page_first() {
    current_page = 1;
    load_rows();
}

void PagedListPage::page_prev() {
    if (current_page <= 1) return;
    --current_page;
    load_rows();
}

// The number moves at once, before the rows arrive: two quick calls on page 2 of 5 ask for 3 and
// then 4, and a read of 3 still unfinished is dropped. total_pages is the count from the last
// result shown.
void PagedListPage::page_next() {
    if (current_page >= total_pages) return;
    ++current_page;
    load_rows();
}

void PagedListPage::page_last() {
    current_page = total_pages;
    load_rows();
}

// Reads the table itself, so it covers just the page on screen, and ticks do not survive a reload.
QList<qint64> PagedListPage::ticked_ids() const {
    QList<qint64> out;
    if (!setup_.check_column) return out;
    for (int r = 0; r < table->rowCount(); ++r)
        if (auto* item = table->item(r, check_col()); item && item->checkState() == Qt::Checked)
            out << item->data(Qt::UserRole).toLongLong();
    return out;
}

void PagedListPage::toggle_select_all(int state) {
    if (!setup_.check_column) return;
    {
        // Blocked so the selection is counted once at the end: for 100 rows, a count per change
        // would scan the table 100 times.
        QSignalBlocker block(table);
        for (int r = 0; r < table->rowCount(); ++r)
            if (auto* item = table->item(r, check_col()))
                item->setCheckState(state == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    }
    table->viewport()->update();
    update_selection_ui();
}

// itemChanged also comes for data cells, which have no bearing on the ticks.
void PagedListPage::on_item_changed(QTableWidgetItem* item) {
    if (setup_.check_column && item && item->column() == check_col()) update_selection_ui();
}

// With nothing ticked "Select All" is hidden too, so it first appears after the user ticks one
// row, and unticking it hides it again.
void PagedListPage::update_selection_ui() {
    const int n = int(ticked_ids().size());
    if (!setup_.check_column || !can(QStringLiteral("delete")) || n == 0) {
        select_all_check->hide();
        delete_selected_btn->hide();
        return;
    }
    select_all_check->show();
    delete_selected_btn->setText(QStringLiteral("Delete Selected (%1)").arg(n));
    delete_selected_btn->show();
}

// Both callers ignore the returned value and reload either way, so a failure reaches the user only
// as an exception.
bool PagedListPage::delete_records(const QList<qint64>&) { return false; }

void PagedListPage::delete_selected() {
    // The button is hidden without the right; a call from elsewhere is refused the same way.
    if (!can(QStringLiteral("delete"))) return;
    // Taken before the question is asked, so the records deleted are those counted in it, even if
    // the table is refilled while it is open.
    const QList<qint64> ids = ticked_ids();
    if (ids.isEmpty()) {
        dialogs::information(this, QStringLiteral("Delete Selected"),
                             QStringLiteral("No %1 selected.").arg(setup_.plural));
        return;
    }
    // A bulk_question of the page's own gets only the count, as its %1; the standard text takes
    // the count and the singular name.
    const QString question =
        setup_.bulk_question.isEmpty()
            ? QStringLiteral("Are you sure you want to delete %1 selected %2(s)?\nThis cannot be undone.").arg(ids.size()).arg(setup_.singular)
            : setup_.bulk_question.arg(ids.size());
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"), question)) return;
    try {
        delete_records(ids);
    } catch (const std::exception& e) {
        database_failed("Deleting failed:", e);
    }
    // Also after a failure, as some records may be gone by then; the reload clears the ticks as
    // well.
    load_rows();
}

// Takes the id from the caller and not from the ticks, so it also works on pages without a check
// column. The question is shown as given.
void PagedListPage::delete_one(qint64 id, const QString& question) {
    if (!can(QStringLiteral("delete"))) return;
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"), question)) return;
    try {
        delete_records({id});
    } catch (const std::exception& e) {
        database_failed("Deleting failed:", e);
    }
    load_rows();
}

}  // namespace orva::views
