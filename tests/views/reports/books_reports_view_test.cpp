// The money report pages over a real database: Refresh draws what the core computes, the export
// rule follows the user, exports write the period they were computed for, the ledger's proposed file
// name is safe, the daybook's strip, rights and delete.
#include "core/catalog/workbook.h"
#include "core/reports/books.h"
#include "support/books_year.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/reports/account_balance_report_view.h"
#include "views/reports/balance_sheet_view.h"
#include "views/reports/cash_bank_ledger_view.h"
#include "views/reports/daybook_view.h"
#include "views/reports/expense_report_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/list_table.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;

namespace {

// The report tests build a page directly, give it a company or a user, load it, and compare its
// widgets with what the reports functions return for the same company and period, so expected
// amounts are computed and not typed in. Where messages matter, a dialogs::Recorder is created
// before the page: it collects each dialog in shown, supplies save_path to the file prompt and
// answers questions through answer_yes. The daybook tests work on rows of the same records, and
// since row buttons exist only near the view, they scroll to a row before using its buttons.
class BooksPages : public DbTest {
protected:
    // Built after the DbTest base and anew for each test, because gtest creates one fixture object
    // per test. The tests take their company ids and accounts from it.
    BooksYear y;
    // Built in memory and not stored. Only is_owner is set and no role is given, so the rights a
    // page grants this user rest on ownership alone.
    User owner() {
        User u;
        u.is_owner = true;
        u.company_id = y.cid;
        return u;
    }
    // A cell without an item reads as an empty string, so a missing cell fails a comparison with
    // real text instead of dereferencing null.
    static QString cell(QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); }
    // The tests pass these same two dates to the reports functions when they work out the expected
    // rows, so the dates must be changed in both places together.
    static void set_period(QDateEdit* from, QDateEdit* to) {
        from->setDate(QDate(2026, 4, 1));
        to->setDate(QDate(2026, 6, 30));
    }
};

TEST_F(BooksPages, AccountBalancesDrawAndExportTheComputedPeriod) {
    dialogs::Recorder rec;
    AccountBalanceReportView v;
    v.show();
    v.set_user(owner());
    EXPECT_TRUE(v.export_button()->isEnabled());
    // The button follows the user's right and not the loaded state, so it is enabled here with no
    // report loaded. The refusal therefore has to come from export_excel itself.
    v.export_excel();
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Load the report first (click Refresh)."));

    set_period(v.from_date, v.to_date);
    v.load_report(y.cid);
    const auto rows = reports::account_balances(y.cid, reports::Period::days(QDate(2026, 4, 1), QDate(2026, 6, 30)));
    // The table has one row more than there are accounts: with the 3 accounts named in the status
    // text it has 4 rows.
    ASSERT_EQ(v.table()->rowCount(), int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(cell(v.table(), int(i), 8), reports::fmt_dash(rows[i].closing));
    EXPECT_EQ(v.status()->text(), QStringLiteral("3 account(s)   |   Period: 01-04-2026 → 30-06-2026"));

    // "Cash Only" redraws from memory.
    v.type_combo->setCurrentIndex(1);
    // One cash account plus the extra row at the end gives 2.
    EXPECT_EQ(v.table()->rowCount(), 2);
    EXPECT_EQ(cell(v.table(), 0, 1), QStringLiteral("Cash"));

    // Dates changed after Refresh do not change what the export says it covers.
    v.from_date->setDate(QDate(2026, 1, 1));
    rec.save_path = db.dir() + "/ab.xlsx";
    v.export_excel();
    EXPECT_TRUE(rec.save_suggested.startsWith(QStringLiteral("account_balance_")));
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    // The from date on the page is already 1 January at this point, so finding 01-04-2026 in the
    // file proves that the export used the period of the last load.
    EXPECT_EQ(book->sheet(QStringLiteral("Report Info"))->text(2, 0), QStringLiteral("Period: 01-04-2026 — 30-06-2026"));
    // The "Cash Only" choice is still in force, so the first account in the file is the one the
    // filtered table shows.
    EXPECT_EQ(book->sheet(QStringLiteral("Account Balance"))->text(1, 1), QStringLiteral("Cash"));
    EXPECT_EQ(rec.shown.back().title, QStringLiteral("Exported"));

    // Signed out, nobody may export.
    v.set_user(std::nullopt);
    EXPECT_FALSE(v.export_button()->isEnabled());
    // This role holds "view" on the report and nothing else, which shows that the right to view
    // does not bring the right to export.
    const User clerk = add_role_user(y.cid, QStringLiteral("clerk"), {{"account_balance", {"view"}}});
    v.set_user(clerk);
    EXPECT_FALSE(v.export_button()->isEnabled());
}

TEST_F(BooksPages, LedgerProposesASafeNameAndClearsForAnotherCompany) {
    dialogs::Recorder rec;
    CashBankLedgerView v;
    v.show();
    v.set_company_id(y.cid);
    // Three accounts, as the account balance test counts them, plus one entry that is no account.
    // With that entry current, load_report answers with a message.
    ASSERT_EQ(v.account_combo->count(), 4);
    v.load_report();
    EXPECT_EQ(rec.shown.back().title, QStringLiteral("No Account"));

    // The account is found by the id kept as item data, so the order of the list does not matter.
    // This account is called "Main Bank A/c", and the slash in its name is what the file name
    // check below needs.
    v.account_combo->setCurrentIndex(v.account_combo->findData(QVariant(qlonglong(*y.accounts[1].id))));
    set_period(v.from_date, v.to_date);
    QTest::mouseClick(v.refresh_button(), Qt::LeftButton);
    const auto l = reports::cash_bank_ledger(y.cid, *y.accounts[1].id, reports::Period::days(QDate(2026, 4, 1), QDate(2026, 6, 30)));
    // Two rows beyond the movements; the last one carries the closing balance in column 6.
    ASSERT_EQ(v.table()->rowCount(), int(l->movements.size()) + 2);
    EXPECT_EQ(cell(v.table(), v.table()->rowCount() - 1, 6), reports::fmt_dash(l->closing()));

    rec.save_path = db.dir() + "/l.xlsx";
    v.export_excel();
    // A slash left in the name would be read as a folder separator. Spaces become underscores and
    // the slash a dash, so "Main Bank A/c" turns into "Main_Bank_A-c".
    EXPECT_FALSE(rec.save_suggested.contains(QLatin1Char('/')));
    EXPECT_TRUE(rec.save_suggested.startsWith(QStringLiteral("cashbank_ledger_Main_Bank_A-c_")));
    ASSERT_TRUE(workbook::read_workbook(rec.save_path));

    // Changing the company must drop the loaded ledger as well as the visible rows. Otherwise the
    // export below would write the first company's movements while the page stands on another.
    v.set_company_id(y.other_cid);
    EXPECT_EQ(v.table()->rowCount(), 0);
    EXPECT_EQ(v.status()->text(), QStringLiteral("Select an account and press Refresh."));
    v.export_excel();
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Load the ledger first (click Refresh)."));
}

TEST_F(BooksPages, ExpenseReportTotalsAndFilters) {
    dialogs::Recorder rec;
    ExpenseReportView v;
    v.show();
    v.set_company_id(y.cid);
    set_period(v.from_date, v.to_date);
    // Index 0 is "All", so index 1 is the first real account. The expected filter below takes its
    // id from this same entry, which keeps both sides on one account.
    v.account_combo->setCurrentIndex(1);
    v.load_report();
    reports::ExpenseFilter f;
    f.account_id = v.account_combo->currentData().toLongLong();
    const auto rows = reports::expense_report(y.cid, reports::Period::days(QDate(2026, 4, 1), QDate(2026, 6, 30)), f);
    ASSERT_FALSE(rows.empty());
    // The net is added up here from the computed rows, so the TOTAL row is checked against an
    // independent sum. That row comes right after the last expense, at index rows.size().
    double net = 0;
    for (const auto& r : rows) net += r.net;
    ASSERT_EQ(v.table()->rowCount(), int(rows.size()) + 1);
    EXPECT_EQ(cell(v.table(), int(rows.size()), 0), QStringLiteral("TOTAL"));
    EXPECT_EQ(cell(v.table(), int(rows.size()), 7), reports::fmt_dash(net));
    // Only the start is compared, because the status text may go on after the period.
    EXPECT_TRUE(v.status()->text().startsWith(QStringLiteral("%1 expense(s)   |   Period: 01-04-2026 → 30-06-2026").arg(rows.size())));

    // Reopening puts the lists back on "All" but an export still names the filter it was computed with.
    v.set_company_id(y.cid);
    EXPECT_EQ(v.account_combo->currentIndex(), 0);
    rec.save_path = db.dir() + "/e.xlsx";
    v.export_excel();
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->sheet(QStringLiteral("Expense Report"))->text(1, 0).contains(QStringLiteral("Account: Main Bank A/c (Bank)")));
}

TEST_F(BooksPages, BalanceSheetShowsBalanced) {
    dialogs::Recorder rec;
    BalanceSheetView v;
    v.show();
    // Nothing has been loaded yet, so the export has to refuse with a message and not write an
    // empty sheet.
    v.export_excel();
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Please Refresh first."));
    v.as_of_date->setDate(QDate(2026, 12, 31));
    v.load_report(y.cid);
    EXPECT_EQ(v.assets_table->rowCount(), 5);
    EXPECT_EQ(v.liabilities_table->rowCount(), 7);  // no difference row
    EXPECT_EQ(v.status()->text(), QStringLiteral("✓  Balance Sheet is balanced."));
    // Rows 4 and 6 are the last rows of tables with 5 and 7 rows. The amounts are compared as
    // displayed text, so both sides must agree to the last digit shown.
    EXPECT_EQ(cell(v.assets_table, 4, 1), cell(v.liabilities_table, 6, 1));
}

TEST_F(BooksPages, DaybookStripRightsAndDelete) {
    dialogs::Recorder rec;
    DaybookView v;
    v.resize(1200, 700);
    v.show();
    // No company has been set yet, so these are the texts the page starts with.
    EXPECT_EQ(v.count_label->text(), QStringLiteral("Transactions: 0"));
    EXPECT_EQ(v.inflow_label->text(), QStringLiteral("Inflow: ₹0.00"));
    // The role covers the daybook and payments but says nothing of invoices. A row's buttons need
    // the right on both the daybook and the row's own kind, so receipts can be edited and sales
    // invoices cannot.
    const User clerk = add_role_user(y.cid, QStringLiteral("clerk"),
                                     {{"daybook", {"view", "edit", "delete"}}, {"payments", {"view", "edit", "print", "delete"}}});
    v.set_user(clerk);
    v.mode_combo->setCurrentIndex(1);  // Last 100 Transactions
    // isVisible() is also false for a widget whose window is not shown, so this check means
    // something only because v.show() came first.
    EXPECT_FALSE(v.from_date->isVisible());
    v.set_company_id(y.cid);
    // The year holds at least 100 transactions, so the list is filled to its limit.
    ASSERT_EQ(v.shown_rows().size(), 100u);
    EXPECT_TRUE(v.period_label->text().startsWith(QStringLiteral("Last 100 transactions  (")));

    // Rights: the daybook's and the kind's own.
    int receipt_row = -1, invoice_row = -1;
    // The < 0 tests keep the first row of each kind. If a kind is absent its index stays -1, and
    // the asserts below stop the test before -1 is used as a row.
    for (int r = 0; r < int(v.shown_rows().size()); ++r) {
        if (v.shown_rows()[size_t(r)].type == "Receipt" && receipt_row < 0) receipt_row = r;
        if (v.shown_rows()[size_t(r)].type == "Sales Invoice" && invoice_row < 0) invoice_row = r;
    }
    ASSERT_GE(receipt_row, 0);
    ASSERT_GE(invoice_row, 0);
    // Buttons are made only for rows near the view, and only once events are processed, so both
    // steps must come before actions_of().
    v.table()->scrollToItem(v.table()->item(invoice_row, 0));
    QApplication::processEvents();
    ASSERT_TRUE(v.actions_of(invoice_row));
    auto buttons = v.actions_of(invoice_row)->findChildren<QPushButton*>();
    // The buttons stand in the order edit, print, delete, so index 0 is edit and index 2 is delete
    // throughout these tests.
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_FALSE(buttons[0]->isEnabled());  // no right on invoices
    EXPECT_FALSE(buttons[2]->isEnabled());
    v.table()->scrollToItem(v.table()->item(receipt_row, 0));
    QApplication::processEvents();
    // Fetched again, because the earlier pointers belong to the invoice row's buttons, which may
    // be gone after scrolling.
    buttons = v.actions_of(receipt_row)->findChildren<QPushButton*>();
    EXPECT_TRUE(buttons[0]->isEnabled());
    QSignalSpy edits(&v, &DaybookView::edit_requested);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toString(), QStringLiteral("Receipt"));
    // Copied now, because the delete below makes the page read its list again and the row index
    // may then point at another transaction.
    const qint64 id = v.shown_rows()[size_t(receipt_row)].id;
    EXPECT_EQ(edits[0][1].toLongLong(), id);

    // The recorder answers the confirmation with its default, which is yes, so this one click goes
    // through to the database.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    {
        // Closed before the next reads: they run on a worker, on a connection of their own.
        Session s;
        EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM payment WHERE id = ?", {id}).toInt(), 0);
        // The newest delete entry must carry the name of the user handed to the page, which shows
        // that the deletion is logged under the person signed in.
        EXPECT_EQ(s.scalar("SELECT username FROM audit_log WHERE action = 'Delete' ORDER BY id DESC LIMIT 1").toString(),
                  QStringLiteral("clerk"));
    }

    // The search is typed and applied after the pause, in SQL.
    QTest::keyClicks(v.search_edit, QStringLiteral("EXP1"));
    EXPECT_TRUE(v.search_timer.isActive());
    // Called directly, so the test does not have to wait for the typing pause to run out.
    v.refresh();
    for (const auto& r : v.shown_rows()) EXPECT_TRUE(r.voucher.startsWith(QStringLiteral("EXP1"))) << r.voucher.toStdString();
    v.search_edit->setText(QStringLiteral("no such thing"));
    v.refresh();
    // An empty result is not an empty table: the message takes the first cell of row 0.
    EXPECT_EQ(cell(v.table(), 0, 0), QStringLiteral("No transactions found for the selected period."));
}

// The rows are worked by keys alone: Enter edits, End marks the first button the user may press and
// Enter presses it, Delete asks before it deletes; a button the user may not press is never pressed.
TEST_F(BooksPages, DaybookRowsAreWorkedFromTheKeyboard) {
    dialogs::Recorder rec;
    DaybookView v;
    v.resize(1200, 700);
    v.set_user(add_role_user(y.cid, QStringLiteral("clerk"),
                             {{"daybook", {"view", "edit", "delete"}}, {"payments", {"view", "edit", "print", "delete"}}}));
    v.mode_combo->setCurrentIndex(1);  // Last 100 Transactions
    v.set_company_id(y.cid);
    // A widget receives the keyboard focus only in an active window, so the page is shown this way
    // before the table is focused.
    show_active(&v);
    // table() is cast because marked_action() is needed below.
    auto* table = qobject_cast<ListTable*>(v.table());
    ASSERT_TRUE(table);
    // Gives the first row of a kind, or -1 if none is listed; the asserts below keep -1 from being
    // used as a row.
    auto first_of = [&](const char* type) {
        for (int r = 0; r < int(v.shown_rows().size()); ++r)
            if (v.shown_rows()[size_t(r)].type == QLatin1String(type)) return r;
        return -1;
    };
    const int invoice = first_of("Sales Invoice"), receipt = first_of("Receipt");
    ASSERT_GE(invoice, 0);
    ASSERT_GE(receipt, 0);
    QSignalSpy edits(&v, &DaybookView::edit_requested);
    QSignalSpy prints(&v, &DaybookView::print_requested);
    table->setFocus(Qt::TabFocusReason);
    // Left, read again and come back to, the table shows the row it had.
    table->setCurrentCell(2, 0);
    v.search_edit->setFocus();
    v.refresh();
    // A read while the focus is elsewhere leaves no current cell, so when the focus comes back,
    // row 2 can be selected only from what the table remembered.
    ASSERT_FALSE(table->currentIndex().isValid());
    table->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(2, {}));

    // No right on invoices, all three buttons disabled: no key presses any of them, none is marked.
    table->setCurrentCell(invoice, 0);
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Delete);
    QTest::keyClick(table, Qt::Key_End);
    EXPECT_EQ(table->marked_action(), nullptr);
    QTest::keyClick(table, Qt::Key_Space);
    QTest::keyClick(table, Qt::Key_Return);
    // One sum covers both signals. The empty dialog list adds that Delete did not even ask, so the
    // right is tested before the question.
    EXPECT_EQ(edits.count() + prints.count(), 0);
    EXPECT_TRUE(rec.shown.empty());

    // A receipt, scrolled to by the keys, gets its buttons: Enter edits, End and Right mark Print
    // Preview, which Space presses.
    QTest::keyClick(table, Qt::Key_Home);
    table->setCurrentCell(receipt, 0);
    const qint64 id = v.shown_rows()[size_t(receipt)].id;
    // With no button marked, Enter means edit.
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toString(), QStringLiteral("Receipt"));
    EXPECT_EQ(edits[0][1].toLongLong(), id);
    // End marks edit, the first enabled button, and Right moves the mark on to print.
    QTest::keyClick(table, Qt::Key_End);
    QTest::keyClick(table, Qt::Key_Right);
    ASSERT_TRUE(table->marked_action());
    EXPECT_EQ(table->marked_action()->objectName(), QStringLiteral("print_btn"));
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_EQ(prints.count(), 1);
    EXPECT_EQ(prints[0][1].toLongLong(), id);
    rec.answer_yes = false;
    QTest::keyClick(table, Qt::Key_Delete);
    // This is the first dialog of the whole test, so neither editing nor printing has shown one.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Delete Receipt '"))) << rec.shown[0].text.toStdString();
    auto payments = [&] {
        // A new read-only session for each call sees the current state and is closed on return, so
        // no connection stays open while the page reads again.
        Session s(Session::Access::Read);
        return s.scalar("SELECT COUNT(*) FROM payment WHERE id = ?", {id}).toInt();
    };
    // The question was answered with No, so the payment must still be there for the second Delete.
    EXPECT_EQ(payments(), 1);
    rec.answer_yes = true;
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(payments(), 0);
    // The list is read again with the focus kept on a row.
    EXPECT_TRUE(wait_until([&] { return table->currentIndex().isValid(); }));
}

// Scrolled through, the daybook keeps the buttons of the rows near the view only; a row scrolled back
// into view gets working buttons again.
TEST_F(BooksPages, DaybookKeepsTheButtonsOfTheRowsNearTheViewOnly) {
    DaybookView v;
    // At this height only some of the 100 rows fit, which the test needs in order to have rows far
    // from the view.
    v.resize(1200, 500);
    v.show();
    v.set_user(owner());
    v.mode_combo->setCurrentIndex(1);  // Last 100 Transactions
    v.set_company_id(y.cid);
    ASSERT_EQ(v.shown_rows().size(), 100u);
    // Buttons are added and dropped while events are processed, so a check right after
    // scrollToItem alone would look too early.
    auto scroll_to = [&](int row) {
        v.table()->scrollToItem(v.table()->item(row, 0));
        QApplication::processEvents();
    };
    scroll_to(0);
    ASSERT_TRUE(v.actions_of(0));
    scroll_to(99);
    ASSERT_TRUE(v.actions_of(99));
    // With the view at the last row, the first row's buttons must have been given up.
    EXPECT_FALSE(v.actions_of(0));
    int with_buttons = 0;
    for (int r = 0; r < 100; ++r) with_buttons += v.actions_of(r) ? 1 : 0;
    // The limit is loose on purpose: how many rows keep buttons depends on row height and window
    // size.
    EXPECT_LT(with_buttons, 100);
    scroll_to(0);
    ASSERT_TRUE(v.actions_of(0));
    QSignalSpy edits(&v, &DaybookView::edit_requested);
    // Row 0 has new buttons by now, so the click proves that they were connected again and to the
    // right transaction.
    QTest::mouseClick(v.actions_of(0)->findChildren<QPushButton*>()[0], Qt::LeftButton);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][1].toLongLong(), v.shown_rows()[0].id);
}

}  // namespace

namespace {
// Has no BooksYear, so the daybook holds only what the test adds: one purchase and one sale from
// the same batch.
class DaybookDelete : public DbTest {};
}  // namespace

// The daybook's delete of a purchase whose batch was partly sold: refused while negative stock
// billing is off, asked about while it is on, deleted only on Yes.
TEST_F(DaybookDelete, APurchaseWhoseBatchWasSoldIsRefusedOrAsked) {
    const SeededCompany seeded = seed_company();
    const qint64 c = seeded.company_id;
    // The unit's name appears in the expected message as "4.00 EA".
    const qint64 pcs = *add_record<Unit>([&](Unit& u) {
                            u.name = "EA";
                            u.company_id = c;
                        }).id;
    // No name is set here; the message below expects "Soap", the name add_product gives.
    const qint64 product = add_product(c, [&](Product& p) { p.base_unit_id = pcs; });
    const qint64 pi = *add_record<PurchaseInvoice>([&](PurchaseInvoice& p) {
                           p.pi_number = "PUR0001";
                           p.supplier_id = *add_record<Supplier>([&](Supplier& x) {
                                                 x.name = "Maker";
                                                 x.company_id = c;
                                             }).id;
                           p.company_id = c;
                           p.total = 100;
                           p.pi_date = p.created_at = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
                       }).id;
    // 10 pieces come in as batch B1. The invoice line below repeats the batch number and takes 4,
    // which ties the sale to this purchase: without the 10, the batch would stand at 0 - 4 = -4.
    add_record<PurchaseInvoiceItem>([&](PurchaseInvoiceItem& l) {
        l.pi_id = pi;
        l.product_id = product;
        l.unit_id = pcs;
        l.quantity = 10;
        l.batch_number = "B1";
    });
    const qint64 inv = *add_record<Invoice>([&](Invoice& i) {
                            i.invoice_number = "INV0001";
                            i.customer_id = *add_record<Customer>([&](Customer& x) {
                                                  x.name = "Asha";
                                                  x.company_id = c;
                                              }).id;
                            i.company_id = c;
                            i.invoice_date = i.created_at = QDateTime(QDate(2026, 12, 21), QTime(10, 0));
                        }).id;
    add_record<InvoiceItem>([&](InvoiceItem& l) {
        l.invoice_id = inv;
        l.product_id = product;
        l.unit_id = pcs;
        l.quantity = 4;
        l.batch_number = "B1";
    });

    DaybookView v;
    v.resize(1200, 700);
    v.show();
    v.set_user(seeded.owner);
    v.mode_combo->setCurrentIndex(1);  // Last 100 Transactions
    v.set_company_id(c);
    // The row is looked up on each call, because the list may have changed since the last attempt.
    // The lambda returns nothing, as ASSERT_GE requires, and a failed assert leaves the lambda but
    // not the test.
    auto delete_purchase = [&] {
        int row = -1;
        for (int r = 0; r < int(v.shown_rows().size()); ++r)
            if (v.shown_rows()[size_t(r)].type == "Purchase Invoice") row = r;
        ASSERT_GE(row, 0);
        v.table()->scrollToItem(v.table()->item(row, 0));
        QApplication::processEvents();
        QTest::mouseClick(v.actions_of(row)->findChildren<QPushButton*>()[2], Qt::LeftButton);
    };
    auto purchases = [&] {
        Session s;
        return s.scalar("SELECT COUNT(*) FROM purchaseinvoice WHERE company_id = ?", {c}).toInt();
    };
    // Both outcomes start with this sentence. 4.00 is the quantity left uncovered once the
    // purchase is gone.
    const QString sold = "Batch B1 of Soap: 4.00 EA sold beyond what would remain.";
    {
        dialogs::Recorder rec;
        delete_purchase();
        // Two dialogs in order: the ordinary delete question, which the recorder answers with yes,
        // then the warning about the batch.
        ASSERT_EQ(rec.shown.size(), 2u);
        EXPECT_EQ(rec.shown[1].kind, dialogs::Kind::Warning);
        EXPECT_EQ(rec.shown[1].text,
                  sold + "\nNegative stock billing is not allowed, so the purchase invoice cannot be deleted.");
        EXPECT_EQ(purchases(), 1);
    }
    {
        Session s;
        // The page stays open and is not told of the change, so the next delete has to look the
        // setting up at that moment.
        s.exec("UPDATE invoicesettings SET allow_negative_stock_billing = 1 WHERE company_id = ?", {c});
        s.commit();
    }
    // No comes first, because it leaves the purchase in place for the Yes round to delete.
    for (bool yes : {false, true}) {
        dialogs::Recorder rec;
        // The answer is chosen for each dialog as it appears: yes to the ordinary question, and
        // the loop's value to the one starting with "Batch". A fixed No would stop at the first
        // question and never reach the second.
        rec.on_show = [&](const dialogs::Shown& shown) { rec.answer_yes = !shown.text.startsWith("Batch") || yes; };
        delete_purchase();
        ASSERT_EQ(rec.shown.size(), 2u);
        EXPECT_EQ(rec.shown[1].kind, dialogs::Kind::Question);
        EXPECT_EQ(rec.shown[1].text, sold + "\nDelete the purchase invoice anyway and leave the batch below zero?");
        EXPECT_EQ(purchases(), yes ? 0 : 1);
    }
}
