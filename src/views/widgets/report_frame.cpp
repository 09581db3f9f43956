/*
 * Builds the common shell of a report page and the helpers that fill it. The constructor puts a
 * title bar and a filter card into body_; add_strip(), add_table(), add_view() and add_status()
 * append to that same layout, so the order of the calls is the order on screen. Refresh runs the
 * page's load(), which can pass its work to worker_ through compute(). The cell helpers are static
 * and act on whichever table they are given; draw_statement() is put together from them.
 * save_book() and show_read_error() report a failure twice, in detail on the console and in a
 * dialog.
 */
#include "views/widgets/report_frame.h"
#include "views/widgets/column_fit.h"

#include "core/access/user_permission.h"
#include "views/shell/dialogs.h"
#include "views/widgets/clickable_date_edit.h"
#include "views/widgets/no_focus_delegate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <cstdio>

namespace orva::views {

ReportFrame::ReportFrame(const QString& title, const QString& module_key, Options options, QWidget* parent)
    : QWidget(parent), module_key_(module_key) {
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(16, 16, 16, 16);
    body_->setSpacing(10);

    title_bar_ = new QHBoxLayout;
    title_ = new QLabel(title);
    title_->setObjectName(QStringLiteral("page_title"));
    title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    title_bar_->addWidget(title_);
    // Beside the title, where showing and hiding it moves none of the controls.
    worker_ = new PageWorker(this);
    busy_ = busy_label_of(worker_, this);
    title_bar_->addWidget(busy_);
    title_bar_->addStretch(1);
    // The cursor is set on the page itself, so child widgets without a cursor of their own show it
    // too; unsetCursor() goes back to the parent's cursor instead of forcing an arrow.
    connect(worker_, &PageWorker::busy_changed, this, [this](bool busy) {
        if (busy) setCursor(Qt::BusyCursor);
        else unsetCursor();
    });
    refresh_btn_ = new QPushButton(QStringLiteral("⟳  Refresh"));
    refresh_btn_->setObjectName(options.primary_refresh ? QStringLiteral("primary_btn") : QStringLiteral("secondary_btn"));
    // load() is pure virtual here, so it is reached only through the click, once the derived page
    // exists. Calling it directly in this constructor would not reach the page's override.
    connect(refresh_btn_, &QPushButton::clicked, this, [this] { load(); });
    title_bar_->addWidget(refresh_btn_);
    // Without this option export_btn_ stays null, which is why apply_permissions() tests it and
    // why export_button() can return null.
    if (options.export_button) {
        export_btn_ = new QPushButton(QStringLiteral("Export Excel"));
        export_btn_->setObjectName(QStringLiteral("secondary_btn"));
        connect(export_btn_, &QPushButton::clicked, this, [this] { export_excel(); });
        title_bar_->addWidget(export_btn_);
    }
    body_->addLayout(title_bar_);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    filter_rows_ = new QVBoxLayout(card);
    filter_rows_->setContentsMargins(12, 8, 12, 8);
    // filters_ is the first line inside filter_rows_; add_filter_row() appends further lines to
    // the same card without changing what filters() returns.
    filters_ = new QHBoxLayout;
    filter_rows_->addLayout(filters_);
    body_->addWidget(card);
}

QHBoxLayout* ReportFrame::add_filter_row() {
    auto* row = new QHBoxLayout;
    filter_rows_->addLayout(row);
    return row;
}

void ReportFrame::set_user(const std::optional<User>& user) {
    // Another user (or none) is on the page now: what was asked for before is not shown.
    worker_->follow_user(current_user, user);
    current_user = user;
    // A virtual call made after current_user is stored, so a page's override already sees the new
    // user.
    apply_permissions();
}

void ReportFrame::apply_permissions() {
    if (export_btn_) export_btn_->setEnabled(UserPermission::can(current_user, module_key_, QStringLiteral("export")));
}

// The label and the field are created without a parent. Adding them to filters_, whose layout sits
// on the filter card, makes the card their owner, so the caller keeps the returned pointer but
// must not delete it.
QDateEdit* ReportFrame::add_date(const QString& label, const QDate& value) {
    filters_->addWidget(new QLabel(label));
    auto* edit = new ClickableDateEdit;
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edit->setDate(value);
    filters_->addWidget(edit);
    return edit;
}

QComboBox* ReportFrame::add_combo(const QString& label) {
    filters_->addWidget(new QLabel(label));
    auto* combo = new QComboBox;
    combo->setMinimumWidth(160);
    filters_->addWidget(combo);
    return combo;
}

// Each caption gets a value label that starts as a dash until the page fills it, normally with
// set_value(). The card owns the labels; the vector only points at them, with index i belonging to
// captions[i].
std::vector<QLabel*> ReportFrame::add_strip(const QStringList& captions) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 6, 12, 6);
    std::vector<QLabel*> values;
    for (const QString& c : captions) {
        auto* cap = new QLabel(c);
        cap->setStyleSheet(QStringLiteral("font-weight: bold;"));
        row->addWidget(cap);
        auto* value = new QLabel(reports::EM_DASH);
        row->addWidget(value);
        row->addSpacing(18);
        values.push_back(value);
    }
    row->addStretch(1);
    body_->addWidget(card);
    return values;
}

namespace {
// What every report table is, widget or view: read-only, one whole row selected, no row numbers.
void set_up_table(QTableView* t, int stretch_column) {
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->setShowGrid(true);
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it.
    t->setItemDelegate(new NoFocusDelegate(t));
    // A negative stretch_column means that no column is stretched.
    if (stretch_column >= 0) t->horizontalHeader()->setSectionResizeMode(stretch_column, QHeaderView::Stretch);
    // Sized by the rows in view only, whatever the size of the result.
    fit_open_columns(t);
}
}  // namespace

// When `own` is given, that same object is configured and returned. The table is not put into a
// layout here: add_table() does that for its one table, while a page calling make_table() itself
// must place the result.
QTableWidget* ReportFrame::make_table(const QStringList& columns, int stretch_column, QTableWidget* own) {
    QTableWidget* t = own ? own : new QTableWidget;
    t->setColumnCount(int(columns.size()));
    t->setHorizontalHeaderLabels(columns);
    set_up_table(t, stretch_column);
    return t;
}

void ReportFrame::add_table(const QStringList& columns, int stretch_column, QTableWidget* own) {
    table_ = make_table(columns, stretch_column, own);
    // The stretch factor 1 gives the spare height to the table, so strips and the status line keep
    // their natural height.
    body_->addWidget(table_, 1);
    add_status();
}

void ReportFrame::add_view(const QStringList& columns, int stretch_column) {
    view_ = new QTableView;
    // The model is a child of the view and is destroyed with it.
    model_ = new RowModel(view_);
    // Headers go in before set_up_table(), which may address a column by its index. set_headers()
    // also leaves the model with no rows, so the view starts empty until the page calls reset() on
    // it.
    model_->set_headers(columns);
    view_->setModel(model_);
    set_up_table(view_, stretch_column);
    // Rows keep one height: the view then lays out a hundred thousand rows without measuring each.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    body_->addWidget(view_, 1);
    add_status();
}

// add_table() and add_view() already call this. Each call appends a new label, and status() then
// returns the latest one.
void ReportFrame::add_status() {
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status_label"));
    body_->addWidget(status_);
}

reports::Period ReportFrame::period_of(const QDateEdit* from, const QDateEdit* to) {
    return reports::Period::days(from->date(), to->date());
}

bool ReportFrame::save_book(const QString& caption, const QString& proposed, const std::vector<reports::ReportSheet>& sheets,
                            const QString& success_text) {
    const QString path = dialogs::save_file(this, caption, proposed, QStringLiteral("Excel Files (*.xlsx)"));
    // An empty path means the dialog was cancelled, which is not an error and shows no message.
    if (path.isEmpty()) return false;
    QString error;
    if (!reports::write_book(path, sheets, &error)) {
        std::fprintf(stderr, "Export failed: %s\n", qPrintable(error));
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Failed to save Excel file:\n") + error);
        return false;
    }
    dialogs::information(this, QStringLiteral("Exported"), success_text + QLatin1Char('\n') + path);
    return true;
}

void ReportFrame::show_read_error(const std::exception& e) {
    std::fprintf(stderr, "Report read failed: %s\n", e.what());
    dialogs::critical(this, QStringLiteral("Database Error"), QStringLiteral("The report could not be read from the database."));
}

namespace {
// `align` carries the horizontal part only; vertical centring is added here. An empty colour
// leaves the foreground unset, so the table's own text colour applies. The item belongs to the
// caller until setItem() hands it to a table.
QTableWidgetItem* item(const QString& text, const QString& color, bool bold, Qt::Alignment align) {
    auto* it = new QTableWidgetItem(text);
    it->setTextAlignment(align | Qt::AlignVCenter);
    if (!color.isEmpty()) it->setForeground(QColor(color));
    if (bold) {
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
    }
    return it;
}
}  // namespace

QTableWidgetItem* ReportFrame::text_item(const QString& text, const QString& color, bool bold) {
    return item(text, color, bold, Qt::AlignLeft);
}
QTableWidgetItem* ReportFrame::amount_item(const QString& text, const QString& color, bool bold) {
    return item(text, color, bold, Qt::AlignRight);
}
QTableWidgetItem* ReportFrame::centred_item(const QString& text, const QString& color, bool bold) {
    return item(text, color, bold, Qt::AlignHCenter);
}

// Cells that were never set have no item, so an empty one is created to carry the background;
// otherwise the coloured band would have gaps. Call it after filling the row, since a later
// setItem() would replace the coloured item.
void ReportFrame::paint_row(QTableWidget* t, int row, const QString& background) {
    for (int c = 0; c < t->columnCount(); ++c) {
        if (!t->item(row, c)) t->setItem(row, c, new QTableWidgetItem);
        t->item(row, c)->setBackground(QColor(background));
    }
}

// Needs a table that already has columns 0 to 6, as only the rows are cleared here. Example:
// opening -200, then a debit of 500 and a credit of 100. The opening row shows 200 as credit, the
// running balance goes to 300 and then 200, and the closing row shows 500 debit, 300 credit and
// the returned balance 200.
double ReportFrame::draw_statement(QTableWidget* t, double opening, const std::vector<reports::LedgerMovement>& lines,
                                   const StatementLook& look) {
    const QString purple = QStringLiteral("#4a148c"), red = QStringLiteral("#c62828");
    using reports::fmt_dash;
    t->setRowCount(0);
    t->insertRow(0);
    t->setItem(0, 0, text_item({}));
    t->setItem(0, 1, text_item(QStringLiteral("Opening Balance"), purple, true));
    t->setItem(0, 2, text_item({}));
    t->setItem(0, 3, text_item(QStringLiteral("B/F"), purple, true));
    // The opening balance is counted into the side its sign points to, so that the column totals
    // satisfy dr - cr = balance on the closing row, apart from floating-point rounding.
    double dr = opening > 0 ? opening : 0.0, cr = opening < 0 ? -opening : 0.0;
    t->setItem(0, 4, amount_item(fmt_dash(dr), purple, true));
    t->setItem(0, 5, amount_item(fmt_dash(cr), purple, true));
    t->setItem(0, 6, amount_item(fmt_dash(opening), opening < 0 ? red : purple, true));
    paint_row(t, 0, QStringLiteral("#EDE7F6"));
    if (look.edge_height) t->setRowHeight(0, look.edge_height);
    double balance = opening;
    for (const auto& m : lines) {
        balance += m.dr - m.cr;
        dr += m.dr;
        cr += m.cr;
        const int row = t->rowCount();
        t->insertRow(row);
        // A movement without a valid date gets a blank cell.
        t->setItem(row, 0, text_item(m.date.isValid() ? m.date.toString(QStringLiteral("dd-MM-yyyy")) : QString()));
        // type_color is optional, and calling an empty std::function throws, so it is tested
        // first.
        t->setItem(row, 1, text_item(m.type, look.type_color ? look.type_color(m.type) : QString()));
        t->setItem(row, 2, text_item(m.vno));
        t->setItem(row, 3, text_item(m.part));
        t->setItem(row, 4, amount_item(fmt_dash(m.dr), m.dr != 0.0 ? QStringLiteral("#1b237e") : QString()));
        t->setItem(row, 5, amount_item(fmt_dash(m.cr), m.cr != 0.0 ? look.credit_color : QString()));
        t->setItem(row, 6, amount_item(fmt_dash(balance), balance < 0 ? red : QString()));
        if (look.line_height) t->setRowHeight(row, look.line_height);
    }
    const int row = t->rowCount();
    t->insertRow(row);
    // Columns 0, 2 and 3 are left without items here; paint_row() below creates them.
    t->setItem(row, 1, text_item(QStringLiteral("Closing Balance"), look.closing_color, true));
    t->setItem(row, 4, amount_item(fmt_dash(dr), {}, true));
    t->setItem(row, 5, amount_item(fmt_dash(cr), {}, true));
    t->setItem(row, 6, amount_item(fmt_dash(balance), balance < 0 ? red : look.closing_color, true));
    // A balance of exactly zero is treated like a positive one, here and in the text colour above.
    paint_row(t, row, balance < 0 ? QStringLiteral("#FFEBEE") : QStringLiteral("#E8F5E9"));
    if (look.edge_height) t->setRowHeight(row, look.edge_height);
    return balance;
}

// The style sheet is rebuilt from nothing on each call, so a colour or weight from an earlier
// value does not linger; with the default arguments the label returns to its plain look.
void ReportFrame::set_value(QLabel* label, const QString& text, const QString& color, bool bold) {
    label->setText(text);
    QString css;
    if (!color.isEmpty()) css += QStringLiteral("color: %1;").arg(color);
    if (bold) css += QStringLiteral("font-weight: bold;");
    label->setStyleSheet(css);
}

}  // namespace orva::views
