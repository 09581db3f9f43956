/*
 * Shows the audit log a page at a time, narrowed by text, module, action and dates, and exports
 * the matching entries to Excel. Each load passes through show_page, which copies the filter and
 * offset into a job for the worker; the result returns to draw_page, which stores the total that
 * the paging buttons depend on. A changed filter starts again at offset 0. Construction loads
 * nothing: the owner calls set_user first and then load_logs, because load_logs checks the export
 * right of the current user.
 */
#include "views/admin/audit_log_view.h"
#include "views/widgets/form_parts.h"
#include "views/widgets/column_fit.h"

#include "core/access/user_permission.h"
#include "core/common/clock.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/clickable_date_edit.h"
#include "views/widgets/master_list_page.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orva::views {

// The controls are connected only after all of them exist and hold their starting values, so
// filling the combo boxes and dates starts no query. Both paging buttons stay off until draw_page
// knows a total.
AuditLogView::AuditLogView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(build_title_bar());
    layout->addLayout(build_filter_bar());
    build_table();
    layout->addWidget(table);
    layout->addLayout(build_pager());
    connect_controls();
    prev_btn->setEnabled(false);
    next_btn->setEnabled(false);
}

QLayout* AuditLogView::build_title_bar() {
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Audit Log"), this);
    title->setObjectName(QStringLiteral("title_label"));
    top->addWidget(title);
    top->addStretch();
    export_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.file-excel"), QColor(0x16, 0xa3, 0x4a)),
                                 QStringLiteral(" Export Excel"), this);
    export_btn->setObjectName(QStringLiteral("secondary_btn"));
    export_btn->setEnabled(false);
    top->addWidget(export_btn);
    return top;
}

// The search, module and action choices and the days, the last seven to today at first.
QLayout* AuditLogView::build_filter_bar() {
    auto* bar = new QHBoxLayout;
    search_input = new QLineEdit(this);
    search_input->setPlaceholderText(QStringLiteral("Search User / Action / Details..."));
    search_input->setFixedWidth(220);
    keep_placeholder_whole(search_input);
    bar->addWidget(search_input);
    module_combo = new QComboBox(this);
    module_combo->addItems(audit_log::MODULES());
    // 135 px, or what its longest module needs ("Product Companies"), so the choice reads whole.
    module_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    module_combo->setMinimumWidth(135);
    module_combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->addWidget(module_combo);
    action_combo = new QComboBox(this);
    action_combo->addItems(audit_log::ACTIONS());
    action_combo->setFixedWidth(130);
    bar->addWidget(action_combo);
    const QDate today = clock::today();
    bar->addWidget(new QLabel(QStringLiteral("From:"), this));
    from_date = new QDateEdit(today.addDays(-7), this);
    bound_dates(from_date);
    bar->addWidget(from_date);
    bar->addWidget(new QLabel(QStringLiteral("To:"), this));
    to_date = new QDateEdit(today, this);
    bound_dates(to_date);
    bar->addWidget(to_date);
    for (QDateEdit* d : {from_date, to_date}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
    }
    bar->addStretch();
    return bar;
}

void AuditLogView::build_table() {
    table = new QTableWidget(0, 5, this);
    fit_open_columns(table);  // widths the page gives below are the least its columns take
    table->setHorizontalHeaderLabels({"Timestamp", "User", "Module", "Action", "Details"});
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < 4; ++c) table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
}

QLayout* AuditLogView::build_pager() {
    auto* pager = new QHBoxLayout;
    // The worker is created before the busy label that is tied to it, and both set_user and
    // show_page rely on it being there.
    worker = new PageWorker(this);
    busy_label = busy_label_of(worker, this);
    pager->addWidget(busy_label);
    pager->addStretch();
    prev_btn = new QPushButton(QStringLiteral("‹ Previous"), this);
    page_label = new QLabel(this);
    next_btn = new QPushButton(QStringLiteral("Next ›"), this);
    prev_btn->setObjectName(QStringLiteral("secondary_btn"));
    next_btn->setObjectName(QStringLiteral("secondary_btn"));
    pager->addWidget(prev_btn);
    pager->addWidget(page_label);
    pager->addWidget(next_btn);
    return pager;
}

// Each keystroke restarts the single-shot timer, so three keys typed 100 ms apart cause one query,
// 300 ms after the last. The combo boxes and dates skip the wait and reload at once.
void AuditLogView::connect_controls() {
    search_timer = new QTimer(this);
    search_timer->setSingleShot(true);
    search_timer->setInterval(300);
    connect(search_timer, &QTimer::timeout, this, &AuditLogView::on_filter_changed);
    connect(search_input, &QLineEdit::textChanged, search_timer, qOverload<>(&QTimer::start));
    connect(module_combo, &QComboBox::currentIndexChanged, this, &AuditLogView::on_filter_changed);
    connect(action_combo, &QComboBox::currentIndexChanged, this, &AuditLogView::on_filter_changed);
    connect(from_date, &QDateEdit::dateChanged, this, &AuditLogView::on_filter_changed);
    connect(to_date, &QDateEdit::dateChanged, this, &AuditLogView::on_filter_changed);
    connect(export_btn, &QPushButton::clicked, this, &AuditLogView::export_to_excel);
    connect(prev_btn, &QPushButton::clicked, this, &AuditLogView::previous_page);
    connect(next_btn, &QPushButton::clicked, this, &AuditLogView::next_page);
}

// Reads the controls as they are at the moment of the call. The page query and the export share
// it, so both follow the same choices. Combo texts go to the core unchanged, including the first
// entry.
audit_log::Filter AuditLogView::filter() const {
    audit_log::Filter f;
    f.company_id = company_id_;
    f.from = from_date->date();
    f.to = to_date->date();
    f.module = module_combo->currentText();
    f.action = action_combo->currentText();
    f.search = search_input->text();
    return f;
}

// The worker is told of the old and the new user before current_user is overwritten; in the other
// order it would be given the new user twice.
void AuditLogView::set_user(const std::optional<orva::User>& user) {
    worker->follow_user(current_user, user);
    current_user = user;
}

// Without a company the last one is kept. The export right is looked up here and not in set_user,
// so a change of user shows on the button at the next call.
void AuditLogView::load_logs(std::optional<qint64> company_id) {
    if (company_id) company_id_ = *company_id;
    export_btn->setEnabled(UserPermission::can(current_user, QStringLiteral("audit_log"), QStringLiteral("export")));
    offset_ = 0;
    show_page();
}

void AuditLogView::on_filter_changed() {
    // A pending search timer is dropped because this load already reads the typed text; left
    // running, it would repeat the same query moments later.
    search_timer->stop();
    offset_ = 0;
    show_page();
}

void AuditLogView::next_page() {
    // Compares with the total of the last drawn page. With pages of 100 and 250 entries the offset
    // goes 0, 100, 200 and stops there, since 300 is past the end.
    if (offset_ + audit_log::PAGE_SIZE >= total_) return;
    offset_ += audit_log::PAGE_SIZE;
    show_page();
}

void AuditLogView::previous_page() {
    if (offset_ == 0) return;
    // The offset starts at 0 and moves by whole pages, so it stays a multiple of the page size,
    // which the page number in draw_page relies on. The lower bound keeps it from going negative.
    offset_ = std::max<qint64>(0, offset_ - audit_log::PAGE_SIZE);
    show_page();
}

// The filter and offset are taken before the job starts, so the job itself touches neither widgets
// nor members. A failed read shows the error and leaves the table and total as they were.
void AuditLogView::show_page() {
    const audit_log::Filter f = filter();
    const qint64 offset = offset_;
    worker->start<audit_log::Page>([f, offset] { return audit_log::fetch_page(f, offset); },
                                   [this](audit_log::Page page) { draw_page(page); },
                                   [this](const std::exception& e) { show_database_error(this, e); });
}

void AuditLogView::draw_page(const audit_log::Page& page) {
    total_ = page.total;
    // Going through zero rows discards the old items before the new ones are placed; the table
    // owns the items it is given.
    table->setRowCount(0);
    table->setRowCount(int(page.entries.size()));
    for (int r = 0; r < int(page.entries.size()); ++r) {
        const auto& e = page.entries[size_t(r)];
        const QStringList cells = {audit_log::table_time(e.timestamp), e.username.isEmpty() ? QStringLiteral("-") : e.username,
                                   e.module, e.action, e.details};
        for (int c = 0; c < cells.size(); ++c) table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Rounds up to whole pages: 250 entries at 100 a page give (250 + 99) / 100 = 3. An empty
    // result would give 0 and is raised to 1, so the label reads "Page 1 of 1". Offset 200 is then
    // page 200 / 100 + 1 = 3, where Next is disabled because 300 is not below 250.
    const qint64 pages = std::max<qint64>(1, (total_ + audit_log::PAGE_SIZE - 1) / audit_log::PAGE_SIZE);
    page_label->setText(QStringLiteral("Page %1 of %2  (%3 entries)").arg(offset_ / audit_log::PAGE_SIZE + 1).arg(pages).arg(total_));
    prev_btn->setEnabled(offset_ > 0);
    next_btn->setEnabled(offset_ + audit_log::PAGE_SIZE < total_);
}

// Exports by the filter alone, without the page offset, so the result is not tied to the page on
// screen. An empty path means no file was chosen.
void AuditLogView::export_to_excel() {
    const QString path = dialogs::save_file(this, QStringLiteral("Export Audit Logs"), QStringLiteral("OrvaSystem_AuditLogs.xlsx"),
                                            QStringLiteral("Excel Files (*.xlsx)"));
    if (path.isEmpty()) return;
    QString error;
    bool ok = false;
    // Two kinds of failure are kept apart: if run_guarded returns false the method ends with no
    // message of its own, while an export that returns false has its error text shown below. The
    // lambda writes to locals by reference, which works because the outcome is read right after
    // the call.
    if (!run_guarded(this, [&] { ok = audit_log::export_logs(filter(), path, &error); })) return;
    if (ok)
        dialogs::information(this, QStringLiteral("Export Successful"),
                             QStringLiteral("Audit logs exported successfully to:\n") + path);
    else
        dialogs::critical(this, QStringLiteral("Export Failed"), QStringLiteral("Could not save Excel file:\n") + error);
}

}  // namespace orva::views
