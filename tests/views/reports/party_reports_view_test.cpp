// The party balance, party ledger and profit and loss pages over a real database: Refresh draws
// what the core computes, the filters redraw without reading, the party-type switch forgets what
// was loaded, the rights follow the party type, and the exports are read back.
#include "core/catalog/workbook.h"
#include "core/common/money.h"
#include "core/reports/party_reports.h"
#include "core/reports/profit_loss.h"
#include "support/books_year.h"
#include "support/role_users.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/reports/party_balance_report_view.h"
#include "views/reports/party_ledger_view.h"
#include "views/reports/profit_loss_view.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;
using reports::Period;
using reports::PartyType;

namespace {

// Compares three report pages with the results of the reports functions for the same company,
// party type and Q2. Each loading test gives the page a user and the period, loads it, checks the
// cells, and then changes filters, party type or user to see what is kept and what is dropped. The
// export works from the loaded data, so before a load, or after a switch of party type, it answers
// with a message. The Recorder's list is not emptied here, so rec.shown.back() is the message of
// the latest action.
const Period Q2 = Period::days(QDate(2026, 4, 1), QDate(2026, 6, 30));

// C++ builds the DbTest base before the member y, so the books are made after the base part. Each
// test gets its own copy, which lets one of them delete a supplier without touching the others.
class PartyPages : public DbTest {
protected:
    BooksYear y;
    // This user exists in memory and is not inserted; the is_owner flag and the company are all it
    // carries. Users with limited rights come from add_role_user instead.
    User owner() {
        User u;
        u.is_owner = true;
        u.company_id = y.cid;
        return u;
    }
    // A table position without an item gives a null pointer, which is turned into an empty string
    // here, so a missing cell shows up as a failed comparison and not as a crash.
    static QString cell(QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); }
    static void set_period(QDateEdit* from, QDateEdit* to) {
        // The start of a Period is optional and has to be dereferenced, while its end is a plain
        // date. Q2 was made from two days, so the start is present.
        from->setDate(*Q2.from);
        to->setDate(Q2.to);
    }
};

TEST_F(PartyPages, BalanceReportDrawsFiltersSwitchesAndExports) {
    dialogs::Recorder rec;
    PartyBalanceReportView v;
    v.show();
    // The clock is not frozen in these tests, so the year is left out and the month and day alone
    // are checked.
    EXPECT_EQ(v.from_date->date().month(), 4);  // the financial year's first day
    EXPECT_EQ(v.from_date->date().day(), 1);
    EXPECT_EQ(v.status_label->text(), QStringLiteral("Press Refresh to load report."));
    v.set_user(owner());
    set_period(v.from_date, v.to_date);
    v.load_report(y.cid);
    const auto rows = reports::party_balances(y.cid, PartyType::Customer, Q2);
    ASSERT_EQ(v.table()->rowCount(), int(rows.size()));
    // The totals of the status line are worked out again from the core's rows. A closing of 500
    // adds 500 to outstanding, a closing of -200 adds 200 to credit, which is therefore kept
    // positive, and a closing of exactly 0 counts as settled.
    double outstanding = 0, credit = 0;
    int settled = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(cell(v.table(), int(i), 0), rows[i].name);
        EXPECT_EQ(cell(v.table(), int(i), 1), reports::fmt_dash(rows[i].opening));
        EXPECT_EQ(cell(v.table(), int(i), 6), reports::fmt_dash(rows[i].closing));
        EXPECT_EQ(cell(v.table(), int(i), 9), reports::party_status(rows[i], PartyType::Customer));
        if (rows[i].closing > 0) outstanding += rows[i].closing;
        else if (rows[i].closing < 0) credit -= rows[i].closing;
        else ++settled;
    }
    EXPECT_EQ(v.status_label->text(), QStringLiteral("%1 Customer(s)   |   Outstanding: %2   |   Credit Balance: %3   |   Settled: %4")
                                          .arg(rows.size())
                                          .arg(reports::strip_money(outstanding), reports::strip_money(credit))
                                          .arg(settled));

    // Typing a search and choosing "Show" redraw from memory.
    QTest::keyClicks(v.search_input, QStringLiteral("MER 1"));
    ASSERT_EQ(v.table()->rowCount(), 3);  // Customer 1, 10, 11
    v.show_combo->setCurrentIndex(1);
    for (int r = 0; r < v.table()->rowCount(); ++r) EXPECT_EQ(cell(v.table(), r, 9), QStringLiteral("Outstanding Receivable"));
    // Counted now because it places the TOTAL row of the workbook: row 0 is the header, rows 1 to
    // shown are the parties, and TOTAL follows on row shown + 1.
    const int shown = v.table()->rowCount();

    // The export writes the rows shown and the period they were computed for.
    v.from_date->setDate(QDate(2026, 1, 1));
    // The From day is changed after the load and without a Refresh, so the workbook must still
    // name 1 April as the start.
    rec.save_path = db.dir() + "/cb.xlsx";
    v.export_excel();
    EXPECT_TRUE(rec.save_suggested.startsWith(QStringLiteral("customer_balance_")));
    EXPECT_EQ(rec.shown.back().title, QStringLiteral("Exported"));
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    const auto* sh = book->sheet(QStringLiteral("Customer Balance"));
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->text(shown + 1, 0), QStringLiteral("TOTAL"));
    EXPECT_EQ(book->sheet(QStringLiteral("Report Info"))->text(2, 0), QStringLiteral("Period: 01-04-2026 — 30-06-2026"));

    // The switch to suppliers forgets the rows; the export then has nothing to write.
    v.party_type_combo->setCurrentIndex(1);
    EXPECT_EQ(v.title_lbl->text(), QStringLiteral("Vendor Balance Report"));
    EXPECT_EQ(v.table()->horizontalHeaderItem(2)->text(), QStringLiteral("Purchases (Cr)"));
    EXPECT_EQ(v.table()->rowCount(), 0);
    EXPECT_EQ(v.status_label->text(), QStringLiteral("Press Refresh to load report."));
    v.export_excel();
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Load the report first (click Refresh)."));
    QTest::mouseClick(v.refresh_button(), Qt::LeftButton);
    // The search for "MER 1" was typed for customers and matches no supplier, so the load succeeds
    // and shows none. The twelve characters compared end just after "Vendor(s)" and leave the
    // totals out.
    EXPECT_EQ(v.status_label->text().left(12), QStringLiteral("0 Vendor(s) "));  // the search and "Show" still hold
    // Clearing both filters brings all suppliers back without another Refresh, which shows that
    // the load had kept the rows the filters hid.
    v.search_input->clear();
    v.show_combo->setCurrentIndex(0);
    EXPECT_EQ(v.table()->rowCount(), int(y.suppliers.size()));
}

TEST_F(PartyPages, BalanceRightsFollowThePartyType) {
    PartyBalanceReportView customers, vendors;
    // The second page is switched to suppliers before any user is set, so set_user has to judge
    // the rights by the type already chosen.
    vendors.party_type_combo->setCurrentIndex(1);
    // Before sign-in the export stands as built.
    EXPECT_TRUE(vendors.export_btn->isEnabled());
    // The clerk holds no right on the vendor side, so the type switch is locked. Export is allowed
    // for customers, hence it stays open on the first page and is closed on the second.
    const User clerk = add_role_user(y.cid, QStringLiteral("clerk"), {{"customer_balance", {"view", "export"}}, {"vendor_balance", {}}});
    customers.set_user(clerk);
    vendors.set_user(clerk);
    EXPECT_FALSE(customers.party_type_combo->isEnabled());
    EXPECT_TRUE(customers.export_btn->isEnabled());
    EXPECT_FALSE(vendors.export_btn->isEnabled());
    // Being able to view both sides unlocks the switch. Export is granted for vendors alone, so
    // the button is off while customers are chosen and comes on with the switch, without another
    // call of set_user.
    const User both = add_role_user(y.cid, QStringLiteral("both"), {{"customer_balance", {"view"}}, {"vendor_balance", {"view", "export"}}});
    customers.set_user(both);
    EXPECT_TRUE(customers.party_type_combo->isEnabled());
    EXPECT_FALSE(customers.export_btn->isEnabled());
    customers.party_type_combo->setCurrentIndex(1);
    EXPECT_TRUE(customers.export_btn->isEnabled());
    // The page still stands on vendors, where the last user could export; signing out must close
    // both the export and the switch.
    customers.set_user(std::nullopt);
    EXPECT_FALSE(customers.export_btn->isEnabled());
    EXPECT_FALSE(customers.party_type_combo->isEnabled());
}

TEST_F(PartyPages, LedgerStatementOfTheChosenPartyAndItsExport) {
    dialogs::Recorder rec;
    PartyLedgerView v;
    // The test types into the combo's line edit, and key input needs a window that is shown and
    // active.
    show_active(&v);
    v.set_user(owner());
    v.set_company_id(y.cid);
    // The extra entry is the first one, which stands for no party and carries no id. That is why
    // Refresh answers "No Party" until a customer is chosen.
    ASSERT_EQ(v.party_combo->count(), int(y.customers.size()) + 1);
    QTest::mouseClick(v.refresh_button(), Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, QStringLiteral("No Party"));
    v.export_excel();
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Load the ledger first (click Refresh)."));

    set_period(v.from_date, v.to_date);
    type_into(v.party_combo, QStringLiteral("Customer 2"));
    QTest::keyClick(v.party_combo->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(v.party_combo->currentData().toLongLong(), *y.customers[2].id);
    QTest::mouseClick(v.refresh_button(), Qt::LeftButton);
    const auto st = reports::party_ledger(y.cid, PartyType::Customer, *y.customers[2].id, Q2);
    ASSERT_TRUE(st);
    QTableWidget* t = v.table();
    // The two extra rows are the opening balance at the top and the closing balance at the bottom,
    // so entry i is drawn on row i + 1.
    ASSERT_EQ(t->rowCount(), int(st->entries.size()) + 2);
    EXPECT_EQ(cell(t, 0, 1), QStringLiteral("Opening Balance"));
    EXPECT_EQ(cell(t, 0, 6), reports::fmt_dash(st->opening));
    // The balance column is a running sum of debits less credits. With an opening of 100, a debit
    // of 50 gives 150 and a credit of 30 then gives 120; the last value must also be the closing
    // balance.
    double balance = st->opening;
    for (size_t i = 0; i < st->entries.size(); ++i) {
        balance += st->entries[i].dr - st->entries[i].cr;
        EXPECT_EQ(cell(t, int(i) + 1, 2), st->entries[i].vno);
        EXPECT_EQ(cell(t, int(i) + 1, 6), reports::fmt_dash(balance));
    }
    const int last = t->rowCount() - 1;
    EXPECT_EQ(cell(t, last, 1), QStringLiteral("Closing Balance"));
    // The debit total of the closing row includes an opening balance on the debit side, so the
    // entries' debits alone would fall short of it.
    EXPECT_EQ(cell(t, last, 4), reports::fmt_dash(st->total_dr() + st->opening_dr()));
    EXPECT_EQ(cell(t, last, 6), reports::fmt_dash(balance));
    EXPECT_EQ(v.lbl_opening->text(), reports::strip_money(st->opening));
    EXPECT_EQ(v.lbl_closing->text(), reports::strip_money(balance));
    EXPECT_EQ(v.status_label->text(), QStringLiteral("Customer 2   |   %1 transaction(s)   |   Period: 01-04-2026 → 30-06-2026")
                                          .arg(st->entries.size()));

    rec.save_path = db.dir() + "/ledger.xlsx";
    v.export_excel();
    // The party's name goes into the file name with its space replaced by an underscore, while the
    // sheet heading keeps the name as it is.
    EXPECT_TRUE(rec.save_suggested.startsWith(QStringLiteral("customer_ledger_Customer_2_")));
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->sheet(QStringLiteral("Ledger"))->text(0, 0), QStringLiteral("Customer Ledger — Customer 2"));

    // Reopening keeps the chosen party; another company's list falls back and clears the statement.
    v.set_company_id(y.cid);
    // Setting the same company again fills the list anew, but the party is found again and its
    // statement stays. The other company's list does not have that party, so the page returns to
    // the entry without an id and empties the table.
    EXPECT_EQ(v.party_combo->currentData().toLongLong(), *y.customers[2].id);
    EXPECT_EQ(t->rowCount(), int(st->entries.size()) + 2);
    v.set_company_id(y.other_cid);
    EXPECT_FALSE(v.party_combo->currentData().isValid());
    EXPECT_EQ(t->rowCount(), 0);
    v.set_company_id(y.cid);

    // The supplier side: its own list, and a statement forgotten by the switch.
    v.party_combo->setCurrentIndex(3);
    QTest::mouseClick(v.refresh_button(), Qt::LeftButton);
    // A statement has to be loaded at this point, or the check after the switch, that it is gone,
    // would prove nothing.
    ASSERT_TRUE(v.statement());
    v.party_type_combo->setCurrentIndex(1);
    EXPECT_EQ(v.title_lbl->text(), QStringLiteral("Supplier Ledger"));
    EXPECT_FALSE(v.statement());
    EXPECT_EQ(v.lbl_closing->text(), reports::EM_DASH);
    EXPECT_EQ(v.party_combo->count(), int(y.suppliers.size()) + 1);
    EXPECT_EQ(v.party_combo->currentIndex(), 0);
    v.export_excel();
    EXPECT_EQ(rec.shown.back().title, QStringLiteral("No Data"));

    // A party deleted since the list was filled.
    v.party_combo->setCurrentIndex(1);
    {
        Session s;
        // The row is deleted behind the page's back, so the combo still offers an id that no
        // longer exists. The block closes the session before Refresh looks the party up.
        s.exec("DELETE FROM supplier WHERE id = ?", {v.party_combo->currentData()});
        s.commit();
    }
    QTest::mouseClick(v.refresh_button(), Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, QStringLiteral("Not Found"));
    EXPECT_FALSE(v.statement());
}

TEST_F(PartyPages, LedgerRightsFollowThePartyType) {
    PartyLedgerView v;
    const User clerk = add_role_user(y.cid, QStringLiteral("clerk"), {{"customer_ledger", {"view", "export"}}});
    v.set_user(clerk);
    EXPECT_FALSE(v.party_type_combo->isEnabled());
    EXPECT_TRUE(v.export_btn->isEnabled());
    // A disabled combo refuses the mouse and keyboard but can still be changed from code. This
    // lets the test reach the supplier side, for which the clerk has no right, and see the export
    // close.
    v.party_type_combo->setCurrentIndex(1);
    EXPECT_FALSE(v.export_btn->isEnabled());
}

TEST_F(PartyPages, ProfitLossCardsTableAndExport) {
    dialogs::Recorder rec;
    ProfitLossView v;
    v.show();
    EXPECT_EQ(v.lbl_profit->text(), QStringLiteral("₹0.00"));
    v.export_excel();
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Please Refresh first."));
    v.set_user(owner());
    set_period(v.from_date, v.to_date);
    v.load_report(y.cid);
    const auto pl = reports::profit_loss(y.cid, Q2);
    const auto rows = reports::pl_rows(pl);
    ASSERT_EQ(v.table()->rowCount(), int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(cell(v.table(), int(i), 0), rows[i].text);
        EXPECT_EQ(cell(v.table(), int(i), 1), rows[i].amount_text());
    }
    EXPECT_EQ(v.lbl_rev->text(), reports::strip_money(pl.net_sales()));
    EXPECT_EQ(v.lbl_cogs->text(), reports::strip_money(pl.net_purchases()));
    EXPECT_EQ(v.lbl_exp->text(), reports::strip_money(pl.total_expenses()));
    EXPECT_EQ(v.lbl_profit->text(), reports::strip_money(pl.net_profit()));
    // The colour depends on the profit, so both the card and the amount in the last table row are
    // compared with profit_color for the same figure.
    EXPECT_TRUE(v.lbl_profit->styleSheet().contains(reports::profit_color(pl.net_profit())));
    EXPECT_EQ(v.table()->item(int(rows.size()) - 1, 1)->foreground().color(), QColor(reports::profit_color(pl.net_profit())));

    rec.save_path = db.dir() + "/pl.xlsx";
    QTest::mouseClick(v.export_btn, Qt::LeftButton);
    EXPECT_EQ(rec.save_suggested, QStringLiteral("Profit_and_Loss_Statement.xlsx"));
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Saved successfully to:\n") + rec.save_path);
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    const auto* sh = book->sheet(QStringLiteral("Profit and Loss"));
    ASSERT_TRUE(sh);
    // The statement's figures are not rounded, while the workbook holds net sales to two decimals,
    // so the expected value is rounded before the comparison.
    EXPECT_DOUBLE_EQ(sh->value(4 + 3, 1).toDouble(), round2(pl.net_sales()));
    EXPECT_NEAR(sh->column_widths.at(0), 38, 1.0);

    // The owner could export a moment ago; a user who may just view must lose the button although
    // the report is still loaded.
    const User clerk = add_role_user(y.cid, QStringLiteral("clerk"), {{"profit_loss", {"view"}}});
    v.set_user(clerk);
    EXPECT_FALSE(v.export_btn->isEnabled());
}

}  // namespace
