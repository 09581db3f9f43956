/*
 * Fills one table with the daybook's entries and a strip with its sums, and lets each row be
 * edited, printed or deleted. A changed filter leads to refresh(), which freezes the controls into
 * a query, reads rows and summary through compute() and hands both to show_window(). Scrolling
 * near the end makes fetch_more() append the next step of the same query. Table row i always shows
 * rows_[i], and button_rows_ lists the rows holding button widgets, so each must change together
 * with the table. Deleting ends in another refresh().
 */
#include "views/reports/daybook_view.h"

#include "core/access/user_permission.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/list_table.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace orva::views {

using namespace orva::reports;
namespace db_ = orva::reports::daybook;

namespace {
// Shown in a single spanned row when a read returns nothing.
const QString EMPTY_TEXT = QStringLiteral("No transactions found for the selected period.");
}

// Builds the controls and gives them their starting values before any signal is connected, so the
// set-up itself starts no read.
DaybookView::DaybookView(QWidget* parent)
    : ReportFrame(QStringLiteral("Daybook"), QStringLiteral("daybook"), {false, false}, parent) {
    auto* show = new QLabel(QStringLiteral("Show:"));
    mode_combo = new QComboBox;
    // The order matters: query() casts the index straight to db_::Mode, and mode_changed() takes
    // index 2 to be the date range.
    mode_combo->addItems({QStringLiteral("Last 24 Hours"), QStringLiteral("Last 100 Transactions"), QStringLiteral("Date Range")});
    mode_combo->setCurrentIndex(2);
    // Each insert goes just before the bar's last item. With 5 items the label lands at 4 and, the
    // count now being 6, the combo at 5, so the last item stays last.
    title_bar()->insertWidget(title_bar()->count() - 1, show);
    title_bar()->insertWidget(title_bar()->count() - 1, mode_combo);

    search_edit = new QLineEdit;
    search_edit->setPlaceholderText(QStringLiteral("🔍 Search by voucher number, party name, amount or type..."));
    filters()->addWidget(search_edit, 1);
    type_combo = new QComboBox;
    // Index 0 means no type filter; query() turns it into an empty type instead of passing this
    // text on.
    type_combo->addItem(QStringLiteral("All Types"));
    type_combo->addItems(db_::kind_texts());
    filters()->addWidget(type_combo);
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From:"), today.addDays(-30));
    to_date = add_date(QStringLiteral("To:"), today);
    // The labels add_date made sit just before their fields.
    from_label_ = qobject_cast<QLabel*>(filters()->itemAt(filters()->indexOf(from_date) - 1)->widget());
    to_label_ = qobject_cast<QLabel*>(filters()->itemAt(filters()->indexOf(to_date) - 1)->widget());

    // The table must be a ListTable, since set_user() and show_window() cast it to one without a
    // check.
    add_table({QStringLiteral("Date & Time"), QStringLiteral("Type"), QStringLiteral("Voucher No."), QStringLiteral("Party"),
               QStringLiteral("Narration"), QStringLiteral("Amount (₹)"), QStringLiteral("Mode"), QStringLiteral("Actions")},
              -1, new ListTable);
    QTableWidget* t = table();
    // The button the keyboard marks in the current row.
    t->setStyleSheet(QStringLiteral("QPushButton[marked=\"true\"] { background: #d6e4f7; border: 1px solid #0057b8; }"));
    t->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    t->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    // A 0 marks the Party and Narration columns, which stretch over the remaining width and so get
    // no fixed one.
    const int widths[] = {130, 130, 120, 0, 0, 110, 100, 95};
    for (int c = 0; c < 8; ++c)
        if (widths[c]) t->setColumnWidth(c, widths[c]);
    t->verticalHeader()->setDefaultSectionSize(32);
    status()->hide();

    // The money flows on one line and the document sums under them: on one line they do not fit the window.
    auto* strip = new QHBoxLayout;
    auto* documents = new QHBoxLayout;
    // Adds a bold label and a 16 pixel gap to the given line and returns the label for later
    // updates. An empty colour keeps the default text colour.
    auto label = [&](QHBoxLayout* line, const QString& text, const QString& color) {
        auto* l = new QLabel(text);
        l->setStyleSheet(QStringLiteral("font-weight: bold;") + (color.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(color)));
        line->addWidget(l);
        line->addSpacing(16);
        return l;
    };
    count_label = label(strip, QStringLiteral("Transactions: 0"), {});
    inflow_label = label(strip, QStringLiteral("Inflow: ₹0.00"), QStringLiteral("#004400"));
    outflow_label = label(strip, QStringLiteral("Outflow: ₹0.00"), QStringLiteral("#800000"));
    sales_label = label(documents, QStringLiteral("Sales (documents): ₹0.00"), QStringLiteral("#004400"));
    purchases_label = label(documents, QStringLiteral("Purchases (documents): ₹0.00"), QStringLiteral("#800000"));
    documents->addStretch(1);
    // The stretch goes in before the period label, which pushes that label to the right end of the
    // line.
    strip->addStretch(1);
    period_label = label(strip, QString(), {});
    body()->addLayout(strip);
    body()->addLayout(documents);

    // Each keystroke restarts the 250 ms wait, so four letters typed 100 ms apart cause one read,
    // 250 ms after the last.
    search_timer.setSingleShot(true);
    search_timer.setInterval(250);
    connect(&search_timer, &QTimer::timeout, this, &DaybookView::refresh);
    connect(search_edit, &QLineEdit::textChanged, this, [this] { search_timer.start(); });
    connect(type_combo, &QComboBox::currentIndexChanged, this, &DaybookView::refresh);
    connect(from_date, &QDateEdit::dateChanged, this, &DaybookView::refresh);
    connect(to_date, &QDateEdit::dateChanged, this, &DaybookView::refresh);
    connect(mode_combo, &QComboBox::currentIndexChanged, this, &DaybookView::mode_changed);
    // Coming within two steps of the end reads more rows while more_ is set. Every scroll also
    // brings rows into view that may still lack buttons.
    connect(t->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (more_ && v >= table()->verticalScrollBar()->maximum() - 2) fetch_more();
        make_visible_buttons();
    });
}

void DaybookView::set_company_id(qint64 cid) {
    company_id = cid;
    refresh();
}

// Rights only affect the buttons, so the rows are not read again. The old buttons have to go
// first, because make_visible_buttons() skips any row that already has some.
void DaybookView::set_user(const std::optional<User>& user) {
    current_user = user;
    // Buttons take the rights when they are next made.
    for (int r : button_rows_) table()->removeCellWidget(r, 7);
    button_rows_.clear();
    make_visible_buttons();
    static_cast<ListTable*>(table())->rows_changed();
}

// The date fields and their labels show only for the date range; the other modes still fill the
// query's period from the hidden fields.
void DaybookView::mode_changed() {
    const bool range = mode_combo->currentIndex() == 2;
    for (QWidget* w : {static_cast<QWidget*>(from_label_), static_cast<QWidget*>(from_date), static_cast<QWidget*>(to_label_),
                       static_cast<QWidget*>(to_date)})
        if (w) w->setVisible(range);
    refresh();
}

// Takes a snapshot of the controls. The current time is part of it, so later steps of the same
// list are measured from the same moment.
db_::Query DaybookView::query() const {
    db_::Query q;
    q.mode = db_::Mode(mode_combo->currentIndex());
    q.now = clock::now_local();
    q.period = Period::days(from_date->date(), to_date->date());
    q.type = type_combo->currentIndex() > 0 ? type_combo->currentText() : QString();
    q.search = search_edit->text();
    return q;
}

void DaybookView::refresh() {
    // A read starting now already includes the typed search text, so a pending timer would only
    // repeat it.
    search_timer.stop();
    const db_::Query q = query();
    const qint64 company = company_id;
    struct Window {
        std::vector<db_::Row> rows;
        db_::Summary sum;
    };
    // The read works on copies of company and query, so changing a filter meanwhile cannot mix two
    // selections in one result.
    compute<Window>(
        [company, q] {
            Window w;
            w.rows = db_::rows(company, q, 0, PAGE_ROWS);
            // The last hundred are summed from the rows in hand. Other modes may match more than
            // the PAGE_ROWS read here, so their sums need a separate query.
            w.sum = q.mode == db_::Mode::Last100 ? db_::summary_of(w.rows) : db_::summary(company, q);
            return w;
        },
        [this, q](Window w) { show_window(q, w.rows, w.sum); });
}

// Replaces the whole list and keeps the query, so that fetch_more() continues the list on show and
// not whatever the controls say by then.
void DaybookView::show_window(const db_::Query& q, const std::vector<db_::Row>& rows, const db_::Summary& sum) {
    last_query_ = q;
    rows_.clear();
    button_rows_.clear();
    QTableWidget* t = table();
    // An earlier empty result leaves a span over all eight columns of row 0, which would hide the
    // cells of a real first row.
    t->clearSpans();
    // Dropping the rows also deletes their cell widgets, which is why button_rows_ could simply be
    // cleared.
    t->setRowCount(0);
    // A full step suggests more rows: 200 sets the flag, 137 does not. If exactly 200 exist, the
    // next read returns none and clears it.
    more_ = q.mode != db_::Mode::Last100 && int(rows.size()) == PAGE_ROWS;
    append(rows);
    // The placeholder exists only in the table. rows_ stays empty, so it gets no buttons, and
    // more_ is false, so nothing is appended after it.
    if (rows_.empty()) {
        t->setRowCount(1);
        t->setSpan(0, 0, 1, 8);
        auto* it = centred_item(EMPTY_TEXT, QStringLiteral("#888"));
        t->setItem(0, 0, it);
    }
    count_label->setText(QStringLiteral("Transactions: %1").arg(sum.count));
    inflow_label->setText(QStringLiteral("Inflow: ") + strip_money(sum.inflow));
    outflow_label->setText(QStringLiteral("Outflow: ") + strip_money(sum.outflow));
    sales_label->setText(QStringLiteral("Sales (documents): ") + strip_money(sum.sales_documents));
    purchases_label->setText(QStringLiteral("Purchases (documents): ") + strip_money(sum.purchase_documents));
    period_label->setText(db_::period_text(q, sum));
    make_visible_buttons();
    static_cast<ListTable*>(t)->rows_changed();
}

void DaybookView::fetch_more() {
    // A refresh on its way replaces the rows anyway; one step at a time otherwise.
    if (worker()->busy()) return;
    const qint64 company = company_id;
    const db_::Query q = last_query_;
    // The rows already held give the offset: after two full steps the next read starts at 400.
    const int offset = int(rows_.size());
    compute<std::vector<db_::Row>>(
        [company, q, offset] { return db_::rows(company, q, offset, PAGE_ROWS); },
        [this](std::vector<db_::Row> rows) {
            more_ = int(rows.size()) == PAGE_ROWS;
            append(rows);
        },
        [this](const std::exception& e) {
            // Stops further scrolling from repeating the failed read; the next successful
            // refresh() decides the flag anew.
            more_ = false;
            show_read_error(e);
        });
}

// Adds rows below the existing ones and to rows_ in the same order, which keeps table row and
// index equal.
void DaybookView::append(const std::vector<db_::Row>& rows) {
    QTableWidget* t = table();
    int row = t->rowCount();
    t->setRowCount(row + int(rows.size()));
    for (const db_::Row& r : rows) {
        const QString colour = db_::colour_of(r.type);
        t->setItem(row, 0, text_item(r.dt.isValid() ? r.dt.toString(QStringLiteral("dd-MM-yyyy  HH:mm")) : QString()));
        t->setItem(row, 1, text_item(r.type, colour, true));
        t->setItem(row, 2, text_item(r.voucher));
        t->setItem(row, 3, text_item(r.party));
        t->setItem(row, 4, text_item(r.narr));
        t->setItem(row, 5, amount_item(grouped(r.amount, 2), colour, true));
        t->setItem(row, 6, text_item(r.mode));
        rows_.push_back(r);
        ++row;
    }
    make_visible_buttons();
}

// A taller window uncovers rows without any scrolling, so their buttons are made here.
void DaybookView::resizeEvent(QResizeEvent* e) {
    ReportFrame::resizeEvent(e);
    make_visible_buttons();
}

// Buttons are made only for rows that come into view: a window of thousands of rows costs no
// widgets until it is scrolled through.
void DaybookView::make_visible_buttons() {
    QTableWidget* t = table();
    if (rows_.empty()) return;
    int first = t->rowAt(0);
    int last = t->rowAt(t->viewport()->height() - 1);
    if (first < 0) first = 0;
    // No row lies at the bottom edge when the list ends above it. With 12 rows in a tall window,
    // first is 0 and last becomes 11; the 40 caps longer lists.
    if (last < 0) last = std::min(int(rows_.size()) - 1, first + 40);
    drop_far_buttons(first, last);
    for (int row = first; row <= last && row < int(rows_.size()); ++row) {
        if (t->cellWidget(row, 7)) continue;
        button_rows_.push_back(row);
        const db_::Row& r = rows_[size_t(row)];
        const QString module = db_::module_of(r.type);
        auto may = [&](const char* action) {
            return UserPermission::can(current_user, module, QString::fromLatin1(action));
        };
        // Edit and delete need the right both on this page and on the entry's own module; print
        // asks only the latter.
        const bool edit = UserPermission::can(current_user, module_key(), QStringLiteral("edit")) && may("edit");
        const bool del = UserPermission::can(current_user, module_key(), QStringLiteral("delete")) && may("delete");
        const bool print = may("print");
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(2, 0, 2, 0);
        h->setSpacing(4);
        auto button = [&](const char* name, const char* icon, const char* colour, const QString& tip, bool enabled) {
            auto* b = new QPushButton;
            b->setObjectName(QString::fromLatin1(name));
            b->setFocusPolicy(Qt::NoFocus);  // the table hands the keys to its row buttons
            QIcon ic = fa_icon(QString::fromLatin1(icon), QColor(QString::fromLatin1(colour)));
            // A grey pixmap for the disabled state shows a missing right in the icon itself.
            ic.addPixmap(fa_icon(QString::fromLatin1(icon), QColor(0xa0, 0xa8, 0xb8)).pixmap(16, 16), QIcon::Disabled);
            b->setIcon(ic);
            b->setFixedSize(22, 22);
            b->setToolTip(tip);
            b->setEnabled(enabled);
            b->setFlat(true);
            h->addWidget(b);
            return b;
        };
        // Copied because r refers into rows_, which may move its elements when more rows are
        // appended.
        const QString type = r.type;
        const qint64 id = r.id;
        connect(button("edit_btn", "fa5s.edit", "#0057b8", QStringLiteral("Edit"), edit), &QPushButton::clicked, this,
                [this, type, id] { emit edit_requested(type, id); });
        connect(button("print_btn", "fa5s.print", "#1a6e38", QStringLiteral("Print Preview"), print), &QPushButton::clicked, this,
                [this, type, id] { emit print_requested(type, id); });
        // The row number stays valid for the button's lifetime: rows are only added at the end,
        // and a new list removes the old buttons.
        connect(button("delete_btn", "fa5s.trash-alt", "#b91c1c", QStringLiteral("Delete"), del), &QPushButton::clicked, this,
                [this, row] { delete_row(row); });
        // The table takes ownership of the box and its buttons.
        t->setCellWidget(row, 7, box);
    }
}

// Rows scrolled well out of view give their buttons back: a year scrolled through keeps the buttons
// of about a screenful, not of every row it passed.
void DaybookView::drop_far_buttons(int first, int last) {
    constexpr int MARGIN = 40;
    // The test also removes the widgets of each row it drops, keeping list and table in step. With
    // rows 100 to 120 in view, buttons from 60 to 160 stay.
    std::erase_if(button_rows_, [&](int row) {
        if (row >= first - MARGIN && row <= last + MARGIN) return false;
        table()->removeCellWidget(row, 7);
        return true;
    });
}

// Null while the row has no buttons, either not yet made or already given back.
QWidget* DaybookView::actions_of(int row) const { return table()->cellWidget(row, 7); }

void DaybookView::delete_row(int row) {
    // Also turns away the placeholder row, as rows_ is empty then.
    if (row < 0 || row >= int(rows_.size())) return;
    // A copy, so the entry confirmed is the entry deleted even if rows_ is refilled while a dialog
    // is open.
    const db_::Row r = rows_[size_t(row)];
    const QString module = db_::module_of(r.type);
    // Checked again here because this method can be called without going through the button's
    // enabled state.
    if (!UserPermission::can(current_user, module_key(), QStringLiteral("delete")) ||
        !UserPermission::can(current_user, module, QStringLiteral("delete")))
        return;
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"),
                           QStringLiteral("Delete %1 '%2'?\nThis action cannot be undone.").arg(r.type, r.voucher)))
        return;
    try {
        // The first call may answer with a question instead of deleting. Only a yes repeats it
        // with the final argument true; a no keeps the first result, whose message, if it has one,
        // is still shown.
        db_::DeleteResult res = db_::delete_record(r.type, r.id, company_id, current_user);
        if (!res.question.isEmpty() && dialogs::question(this, QStringLiteral("Confirm Delete"), res.question))
            res = db_::delete_record(r.type, r.id, company_id, current_user, true);
        if (!res.deleted && !res.message.isEmpty()) dialogs::warning(this, QStringLiteral("Delete"), res.message);
    } catch (const std::exception& e) {
        // The detail goes to stderr, while the user gets a general message.
        std::fprintf(stderr, "Delete failed: %s\n", e.what());
        dialogs::critical(this, QStringLiteral("Database Error"), QStringLiteral("The record could not be deleted."));
    }
    // Runs after a failure or a declined second question too, so the table shows what is actually
    // stored.
    refresh();
}

}  // namespace orva::views
