/*
 * Shows a company's assets beside its liabilities and equity as of one day, with a coloured line
 * telling whether the two sides balance. A load computes the sheet for the chosen date and hands
 * it to show_sheet, which stores it with that date and then fills both tables and the status line
 * from the stored copy. Export works from the same stored pair, so it needs an earlier load and
 * ignores a date edited since.
 */
#include "views/reports/balance_sheet_view.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {

using namespace orva::reports;

BalanceSheetView::BalanceSheetView(QWidget* parent)
    : ReportFrame(QStringLiteral("Balance Sheet"), QStringLiteral("balance_sheet"), {}, parent) {
    as_of_date = add_date(QStringLiteral("As of Date (To):"), clock::today());
    filters()->addStretch(1);
    auto* pair = new QHBoxLayout;
    // Wraps a table in a captioned frame and adds it to the shared row. The amount column is
    // pinned at 150 pixels, so it keeps its width when the window is resized.
    auto card = [&](const QString& caption, QTableWidget* t) {
        auto* c = new QFrame;
        c->setObjectName(QStringLiteral("card"));
        auto* v = new QVBoxLayout(c);
        auto* l = new QLabel(caption);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        v->addWidget(l);
        v->addWidget(t);
        t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
        t->setColumnWidth(1, 150);
        pair->addWidget(c);
    };
    assets_table = make_table({QStringLiteral("Asset Particulars"), QStringLiteral("Amount (₹)")}, 0);
    liabilities_table = make_table({QStringLiteral("Liabilities & Equity Particulars"), QStringLiteral("Amount (₹)")}, 0);
    card(QStringLiteral("ASSETS"), assets_table);
    card(QStringLiteral("LIABILITIES & EQUITY"), liabilities_table);
    body()->addLayout(pair, 1);
    // show_sheet writes its verdict to the status line, so the line has to exist before the first
    // load completes.
    add_status();
}

void BalanceSheetView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    const QDate as_of = as_of_date->date();
    const qint64 company = company_id;
    // The date travels by value through both steps, so the sheet is labelled with the day it was
    // computed for even if the date field changes in between.
    compute<BalanceSheet>([company, as_of] { return balance_sheet(company, as_of); },
                          [this, as_of](BalanceSheet sheet) { show_sheet(std::move(sheet), as_of); });
}

void BalanceSheetView::show_sheet(BalanceSheet sheet, const QDate& as_of) {
    // The parameter is emptied by the move, so everything below reads *sheet_ instead.
    sheet_ = std::move(sheet);
    computed_ = as_of;
    auto fill = [](QTableWidget* t, const std::vector<SheetLine>& lines) {
        t->setRowCount(0);
        for (const SheetLine& l : lines) {
            const int row = t->rowCount();
            t->insertRow(row);
            // Any line that is not a plain item is bold. Headings and totals also get their own
            // background, the total's being the darker one.
            const bool bold = l.kind != SheetLine::Kind::Item;
            t->setItem(row, 0, text_item(l.text, {}, bold));
            t->setItem(row, 1, amount_item(fmt_zero(l.amount), {}, bold));
            if (l.kind == SheetLine::Kind::Heading) paint_row(t, row, QStringLiteral("#f8fafc"));
            if (l.kind == SheetLine::Kind::Total) paint_row(t, row, QStringLiteral("#e2e8f0"));
        }
    };
    fill(assets_table, asset_lines(*sheet_));
    fill(liabilities_table, liability_lines(*sheet_));
    // balance_status returns the text and sets the flag in one call, so it must run before the
    // style is chosen: green when balanced, red otherwise.
    bool balanced = false;
    status()->setText(balance_status(*sheet_, &balanced));
    status()->setStyleSheet(balanced ? QStringLiteral("color: #166534; background: #f0fdf4; padding: 6px;")
                                     : QStringLiteral("color: #991b1b; background: #fef2f2; padding: 6px;"));
}

void BalanceSheetView::export_excel() {
    // Without a loaded sheet there is nothing to write, and the user is told so before any file
    // dialog opens.
    if (!sheet_) {
        dialogs::information(this, QStringLiteral("No Data"), QStringLiteral("Please Refresh first."));
        return;
    }
    const QString path = dialogs::save_file(this, QStringLiteral("Save Excel"), QStringLiteral("Balance_Sheet.xlsx"),
                                            QStringLiteral("Excel Files (*.xlsx)"));
    // An empty path means the dialog was cancelled, which ends the export without a message.
    if (path.isEmpty()) return;
    QString error;
    // A failed write reports the error text and stops, so the success message appears only once
    // write_book has returned true.
    if (!write_book(path, {balance_sheet_sheet(*sheet_, computed_)}, &error)) {
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Failed to save Excel file:\n") + error);
        return;
    }
    dialogs::information(this, QStringLiteral("Exported"), QStringLiteral("Saved successfully to:\n") + path);
}

}  // namespace orva::views
