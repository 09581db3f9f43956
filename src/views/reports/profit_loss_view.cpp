/*
 * Shows a period's profit and loss as four tinted figures above a two-column table, and saves the
 * same rows as a workbook. A load copies the company and the dates, has compute() work out the
 * statement and hands the result to show_statement(), which keeps the rows and their period in
 * rows_ and computed_. The export reads those two and not the widgets, so it has nothing to save
 * until a load has finished.
 */
#include "views/reports/profit_loss_view.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {

using namespace orva::reports;

ProfitLossView::ProfitLossView(QWidget* parent)
    : ReportFrame(QStringLiteral("Profit & Loss (P&L) Statement"), QStringLiteral("profit_loss"), {}, parent) {
    export_btn = export_button();
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From:"), financial_year_start(today));
    to_date = add_date(QStringLiteral("To:"), today);
    filters()->addStretch(1);

    auto* cards = new QHBoxLayout;
    lbl_rev = add_card(cards, QStringLiteral("Total Net Revenue"), QStringLiteral("#e3f2fd"));
    lbl_cogs = add_card(cards, QStringLiteral("Total Net Purchases"), QStringLiteral("#ffebee"));
    lbl_exp = add_card(cards, QStringLiteral("Operating Expenses"), QStringLiteral("#fff3e0"));
    lbl_profit = add_card(cards, QStringLiteral("Net Profit / (Loss)"), QStringLiteral("#e8f5e9"));
    body()->addLayout(cards);

    add_table({QStringLiteral("Particulars"), QStringLiteral("Amount (₹)")}, 0);
    QTableWidget* t = table();
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    t->setColumnWidth(1, 180);
}

// Adds a caption over a bold figure to the row and returns the figure's label, which
// show_statement() fills later; until then it shows zero.
QLabel* ProfitLossView::add_card(QHBoxLayout* row, const QString& caption, const QString& tint) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    // The object name keeps the tint on the card itself: a QLabel is also a QFrame, so a plain
    // QFrame rule would draw a rounded box behind both labels too.
    card->setStyleSheet(QStringLiteral("QFrame#card { background: %1; border-radius: 8px; }").arg(tint));
    auto* col = new QVBoxLayout(card);
    auto* cap = new QLabel(caption);
    cap->setStyleSheet(QStringLiteral("color: #475569; font-size: 12px;"));
    auto* value = new QLabel(strip_money(0.0));
    value->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    col->addWidget(cap);
    col->addWidget(value);
    row->addWidget(card);
    return value;
}

void ProfitLossView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    const Period p = period_of(from_date, to_date);
    // Copied to a local so that the work captures plain values and reads neither the view nor its
    // date fields while it runs.
    const qint64 company = company_id;
    compute<ProfitLoss>([company, p] { return profit_loss(company, p); },
                        [this, p](const ProfitLoss& pl) { show_statement(pl, p); });
}

void ProfitLossView::show_statement(const ProfitLoss& pl, const Period& p) {
    // Kept with the rows because the date fields can be changed after the load; the workbook must
    // name the period its figures belong to.
    computed_ = p;
    rows_ = pl_rows(pl);
    const QString card = QStringLiteral("font-size: 18px; font-weight: bold;");
    lbl_rev->setText(strip_money(pl.net_sales()));
    lbl_cogs->setText(strip_money(pl.net_purchases()));
    lbl_exp->setText(strip_money(pl.total_expenses()));
    lbl_profit->setText(strip_money(pl.net_profit()));
    // Setting a style sheet replaces the whole of the old one, so the font rules are given again
    // with the colour.
    lbl_profit->setStyleSheet(card + QStringLiteral("color: %1;").arg(profit_color(pl.net_profit())));

    QTableWidget* t = table();
    t->setRowCount(0);
    for (const PlRow& r : rows_) {
        const int row = t->rowCount();
        t->insertRow(row);
        const bool bold = r.style != PlRow::Style::Plain;
        // Compares addresses, which works because r is a reference into rows_; with a copy no row
        // would match and the last amount would lose its profit or loss colour.
        const bool last = &r == &rows_.back();
        t->setItem(row, 0, text_item(r.text, {}, bold));
        t->setItem(row, 1, amount_item(r.amount_text(), last ? profit_color(pl.net_profit()) : QString(), bold));
        if (r.style == PlRow::Style::Header) paint_row(t, row, QStringLiteral("#f8fafc"));
        else if (r.style == PlRow::Style::Total) paint_row(t, row, QStringLiteral("#f1f5f9"));
    }
}

void ProfitLossView::export_excel() {
    if (rows_.empty()) {
        dialogs::information(this, QStringLiteral("No Data"), QStringLiteral("Please Refresh first."));
        return;
    }
    save_book(QStringLiteral("Save Excel"), QStringLiteral("Profit_and_Loss_Statement.xlsx"), {profit_loss_sheet(rows_, computed_)},
              QStringLiteral("Saved successfully to:"));
}

}  // namespace orva::views
