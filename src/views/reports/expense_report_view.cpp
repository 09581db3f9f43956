/*
 * Lets the user pick a period, a category and an account, computes the matching expense rows and
 * draws them with a total row, four figures and a status line. The filter widgets are read when a
 * load starts and copies go into the computation; when it succeeds, the rows are stored together
 * with the period and filter they came from. The workbook export uses those stored values, so
 * changing a filter afterwards does not alter what is exported. Switching to another company
 * through set_company_id() drops the stored rows and refills both lists.
 */
#include "views/reports/expense_report_view.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <cstdio>

namespace orva::views {

using namespace orva::reports;

namespace {
const QString START_STATUS = QStringLiteral("Set filters and press Refresh.");
const QString WINE = QStringLiteral("#880e4f");
const QString ORANGE = QStringLiteral("#e65100");
}  // namespace

// The two "All" entries carry no item data, which load_report() reads as no restriction. The
// default period starts on 1 January of the current year: on 14 August it covers 1 January to 14
// August.
ExpenseReportView::ExpenseReportView(QWidget* parent)
    : ReportFrame(QStringLiteral("Expense Report"), QStringLiteral("expense_report"), {}, parent) {
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From:"), QDate(today.year(), 1, 1));
    to_date = add_date(QStringLiteral("To:"), today);
    category_combo = add_combo(QStringLiteral("Category:"));
    account_combo = add_combo(QStringLiteral("Account:"));
    filters()->addStretch(1);
    strip_ = add_strip({QStringLiteral("Expenses:"), QStringLiteral("Base Amount:"), QStringLiteral("Total Tax:"),
                        QStringLiteral("Net Total:")});
    add_table({QStringLiteral("Date"), QStringLiteral("Voucher No."), QStringLiteral("Category"), QStringLiteral("Description"),
               QStringLiteral("Account"), QStringLiteral("Amount ₹"), QStringLiteral("Tax ₹"), QStringLiteral("Net Amount ₹")},
              3);
    status()->setText(START_STATUS);
    category_combo->addItem(QStringLiteral("All Categories"));
    account_combo->addItem(QStringLiteral("All Accounts"));
}

void ExpenseReportView::fill_lists() {
    // Clearing and refilling moves the current index; the blockers keep connected slots from
    // seeing a half-filled list.
    const QSignalBlocker b1(category_combo), b2(account_combo);
    category_combo->clear();
    account_combo->clear();
    category_combo->addItem(QStringLiteral("All Categories"));
    account_combo->addItem(QStringLiteral("All Accounts"));
    try {
        // The id travels as item data beside the visible text. If a read throws, the entries added
        // so far stay, and both lists still have their "All" entry.
        for (const auto& c : expense_head_choices(company_id)) category_combo->addItem(c.text, QVariant(qlonglong(c.id)));
        for (const auto& c : account_choices(company_id)) account_combo->addItem(c.text, QVariant(qlonglong(c.id)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the expense filters: %s\n", e.what());
    }
}

void ExpenseReportView::clear() {
    // An unset rows_ means nothing is loaded, unlike an empty vector, which is a finished load
    // without expenses.
    rows_.reset();
    table()->setRowCount(0);
    for (QLabel* l : strip_) set_value(l, EM_DASH);
    status()->setText(START_STATUS);
}

void ExpenseReportView::set_company_id(qint64 cid) {
    if (cid != company_id) {
        discard();  // the rows of the company before are not shown
        company_id = cid;
        clear();
    }
    fill_lists();
}

void ExpenseReportView::load_report(std::optional<qint64> cid) {
    // The refill puts both combos back on "All", so a load with a company given is not narrowed by
    // category or account. It has to come before the filter is read below.
    if (cid) {
        company_id = *cid;
        fill_lists();
    }
    const Period p = period_of(from_date, to_date);
    ExpenseFilter f;
    if (category_combo->currentData().isValid()) f.head_id = category_combo->currentData().toLongLong();
    if (account_combo->currentData().isValid()) f.account_id = account_combo->currentData().toLongLong();
    f.head_text = category_combo->currentText();
    f.account_text = account_combo->currentText();
    const qint64 company = company_id;
    // The work captures only values, so it reads neither widgets nor members. The stored rows,
    // period and filter change only in the success callback, so a failed read leaves the earlier
    // ones in place.
    compute<std::vector<ExpenseRow>>(
        [company, p, f] { return expense_report(company, p, f); },
        [this, p, f](std::vector<ExpenseRow> rows) {
            rows_ = std::move(rows);
            computed_ = p;
            computed_filter_ = f;
            draw();
        },
        [this](const std::exception& e) {
            std::fprintf(stderr, "Expense report read failed: %s\n", e.what());
            dialogs::critical(this, QStringLiteral("Database Error"), QString::fromUtf8(e.what()));
        });
}

// Needs rows_ to be set, since it is dereferenced without a check; load_report() stores the rows
// just before calling.
void ExpenseReportView::draw() {
    QTableWidget* t = table();
    t->setRowCount(0);
    double amount = 0, tax = 0, net = 0;
    for (const auto& r : *rows_) {
        const int row = t->rowCount();
        t->insertRow(row);
        t->setItem(row, 0, text_item(r.date.isValid() ? r.date.toString(QStringLiteral("dd-MM-yyyy")) : QString()));
        t->setItem(row, 1, text_item(r.voucher));
        t->setItem(row, 2, text_item(r.head));
        t->setItem(row, 3, text_item(r.description));
        t->setItem(row, 4, text_item(r.account));
        t->setItem(row, 5, amount_item(fmt_dash(r.amount)));
        t->setItem(row, 6, amount_item(fmt_dash(r.tax), r.tax != 0.0 ? ORANGE : QString()));
        t->setItem(row, 7, amount_item(fmt_dash(r.net), WINE, true));
        paint_row(t, row, row % 2 == 0 ? QStringLiteral("#FFFFFF") : QStringLiteral("#F5F5F5"));
        // Net is summed from the rows' own net values, not derived from the other two sums.
        // Amounts of 1000 and 500 with taxes of 180 and 0 total 1500 and 180, and only the first
        // tax cell is orange.
        amount += r.amount;
        tax += r.tax;
        net += r.net;
    }
    if (!rows_->empty()) {
        const int row = t->rowCount();
        t->insertRow(row);
        t->setItem(row, 0, text_item(QStringLiteral("TOTAL"), {}, true));
        t->setItem(row, 5, amount_item(fmt_dash(amount), {}, true));
        t->setItem(row, 6, amount_item(fmt_dash(tax), ORANGE, true));
        t->setItem(row, 7, amount_item(fmt_dash(net), WINE, true));
        paint_row(t, row, QStringLiteral("#E8EAF6"));
    }
    set_value(strip_[0], QString::number(rows_->size()));
    set_value(strip_[1], strip_money(amount));
    set_value(strip_[2], strip_money(tax));
    set_value(strip_[3], strip_money(net), net > 0 ? WINE : QStringLiteral("#333"), net > 0);
    // The last four values go in through one arg() call, which replaces them in a single pass, so
    // a category name containing "%5" is shown as it is.
    status()->setText(QStringLiteral("%1 expense(s)   |   Period: %2 → %3   |   Category: %4   |   Account: %5")
                          .arg(rows_->size())
                          .arg(day_text(from_date->date()), day_text(to_date->date()), computed_filter_.head_text,
                               computed_filter_.account_text));
}

void ExpenseReportView::export_excel() {
    if (!rows_ || rows_->empty()) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the report first (click Refresh)."));
        return;
    }
    save_book(QStringLiteral("Save Expense Report"), dated_file_name(QStringLiteral("expense_report"), clock::today()),
              {expense_sheet(*rows_, computed_, computed_filter_, clock::now_local())}, QStringLiteral("Report saved to:"));
}

}  // namespace orva::views
