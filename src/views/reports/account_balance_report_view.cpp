/*
 * Computes each cash and bank account's figures for a chosen period and draws them in a table,
 * with a row of totals and a strip of four figures. A load reads the company and dates, fetches
 * the rows for all accounts, keeps them in rows_ with their period in computed_, and draws.
 * Changing the account type only filters and redraws the kept rows, so it costs no new read.
 * Drawing and export both go through visible(), which makes the workbook carry the same accounts
 * as the screen.
 */
#include "views/reports/account_balance_report_view.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>

namespace orva::views {

using namespace orva::reports;

AccountBalanceReportView::AccountBalanceReportView(QWidget* parent)
    : ReportFrame(QStringLiteral("Cash & Bank Account Balance Report"), QStringLiteral("account_balance"), {}, parent) {
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From:"), QDate(today.year(), 1, 1));
    to_date = add_date(QStringLiteral("To:"), today);
    type_combo = add_combo(QStringLiteral("Account Type:"));
    // The entries stand in the order of AccountFilter's values, because visible() casts the
    // combo's index straight to that type. Reordering one without the other would filter on the
    // wrong kind.
    type_combo->addItems({QStringLiteral("All"), QStringLiteral("Cash Only"), QStringLiteral("Bank Only")});
    filters()->addStretch(1);
    // Connected after the entries are added, so filling the combo does not set off a draw.
    connect(type_combo, &QComboBox::currentIndexChanged, this, [this] { draw(); });
    strip_ = add_strip({QStringLiteral("Total Opening:"), QStringLiteral("Total Receipts:"), QStringLiteral("Total Payments:"),
                        QStringLiteral("Total Closing:")});
    add_table({QStringLiteral("Account Name"), QStringLiteral("Type"), QStringLiteral("Opening"), QStringLiteral("Receipts (+)"),
               QStringLiteral("Payments (\u2212)"), QStringLiteral("Transfers In (+)"), QStringLiteral("Transfers Out (\u2212)"),
               QStringLiteral("Expenses (\u2212)"), QStringLiteral("Closing Balance")},
              0);
    status()->setText(QStringLiteral("Press Refresh to load report."));
}

void AccountBalanceReportView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    const Period p = period_of(from_date, to_date);
    const qint64 company = company_id;
    // The reading step captures copies of the company and the period instead of the view, so later
    // edits to the dates cannot change what is being read. The completion step stores the rows and
    // that same period together, which keeps the exported period true to the rows.
    compute<std::vector<AccountBalanceRow>>([company, p] { return account_balances(company, p); },
                                            [this, p](std::vector<AccountBalanceRow> rows) {
                                                rows_ = std::move(rows);
                                                computed_ = p;
                                                draw();
                                            });
}

std::vector<AccountBalanceRow> AccountBalanceReportView::visible() const {
    if (!rows_) return {};
    return filter_accounts(*rows_, AccountFilter(type_combo->currentIndex()));
}

void AccountBalanceReportView::draw() {
    // Before the first load there is nothing to draw, so changing the type leaves the status
    // prompt in place. A load that found no accounts still passes this test and draws an empty
    // table.
    if (!rows_) return;
    const auto rows = visible();
    QTableWidget* t = table();
    t->setRowCount(0);
    const QString green = QStringLiteral("#1b5e20"), red = QStringLiteral("#c62828"), orange = QStringLiteral("#e65100");
    // Movement columns take their colour only when there is a movement; a zero keeps the default
    // text colour.
    auto moving = [&](double v, const QString& color) { return amount_item(fmt_dash(v), v != 0.0 ? color : QString()); };
    for (const auto& r : rows) {
        const int row = t->rowCount();
        t->insertRow(row);
        t->setItem(row, 0, text_item(r.name, {}, true));
        t->setItem(row, 1, centred_item(r.type));
        t->setItem(row, 2, amount_item(fmt_dash(r.opening)));
        t->setItem(row, 3, moving(r.rcpt, green));
        t->setItem(row, 4, moving(r.pay, red));
        t->setItem(row, 5, moving(r.xf_in, green));
        t->setItem(row, 6, moving(r.xf_out, red));
        t->setItem(row, 7, moving(r.exp, orange));
        // A closing balance has three states: red below zero, grey at exactly zero and green above
        // it.
        t->setItem(row, 8, amount_item(fmt_dash(r.closing), r.closing < 0 ? red : r.closing == 0 ? QStringLiteral("#888888") : green, true));
        paint_row(t, row, r.type == QLatin1String("Cash") ? QStringLiteral("#FFF8E1") : QStringLiteral("#E3F2FD"));
    }
    // Summed over the filtered rows, so with "Cash Only" chosen the TOTAL row and the strip cover
    // cash accounts alone.
    const AccountBalanceRow total = account_totals(rows);
    if (!rows.empty()) {
        const int row = t->rowCount();
        t->insertRow(row);
        t->setItem(row, 0, text_item(QStringLiteral("TOTAL"), {}, true));
        t->setItem(row, 1, text_item({}));
        const double v[] = {total.opening, total.rcpt, total.pay, total.xf_in, total.xf_out, total.exp};
        // The array follows the column order from Opening on: i = 0 lands in column 2 and i = 5
        // (expenses) in column 7. Closing is set apart in column 8 because it alone turns red when
        // negative.
        for (int i = 0; i < 6; ++i) t->setItem(row, 2 + i, amount_item(fmt_dash(v[i]), {}, true));
        t->setItem(row, 8, amount_item(fmt_dash(total.closing), total.closing < 0 ? red : QString(), true));
        paint_row(t, row, QStringLiteral("#E8EAF6"));
    }
    // The strip is updated even when the filter leaves no rows, so it never keeps figures from the
    // previous choice.
    set_value(strip_[0], strip_money(total.opening));
    set_value(strip_[1], strip_money(total.rcpt));
    set_value(strip_[2], strip_money(total.pay));
    set_value(strip_[3], strip_money(total.closing), total.closing < 0 ? red : green, true);
    status()->setText(QStringLiteral("%1 account(s)   |   Period: %2 → %3")
                          .arg(rows.size())
                          .arg(day_text(from_date->date()), day_text(to_date->date())));
}

void AccountBalanceReportView::export_excel() {
    if (!rows_ || rows_->empty()) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the report first (click Refresh)."));
        return;
    }
    save_book(QStringLiteral("Save Account Balance Report"), dated_file_name(QStringLiteral("account_balance"), clock::today()),
              account_balance_sheets(visible(), computed_, clock::now_local()), QStringLiteral("Report saved to:"));
}

}  // namespace orva::views
