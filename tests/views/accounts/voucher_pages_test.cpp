// The transfer and expense forms and their lists, the cash and bank master and the expense heads
// master, clicked through over a real database: saves, refusals in the error line, the figures shown,
// the delete guards and the list totals.
#include "core/accounts/cash_banks.h"
#include "core/accounts/expenses.h"
#include "core/accounts/transfers.h"
#include "support/stored_vouchers.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/accounts/cash_banks_view.h"
#include "views/accounts/expense_categories_view.h"
#include "views/accounts/expense_form_view.h"
#include "views/accounts/expenses_view.h"
#include "views/accounts/fund_transfer_form_view.h"
#include "views/accounts/fund_transfers_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/mui_combo_box.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;
namespace acc = orva::accounts;

namespace {

// Clicks through the transfer and expense forms, their lists, and the dialogs for accounts and
// expense heads, over a seeded company with a cash and a bank account. Each test enters data
// through a form or dialog, then loads a separate list or master page on the same database to see
// what was stored. Deletes are pressed in the lists, where a recorder catches the message shown.
// Pages get their user before they load, and a list is loaded again after a dialog has saved.
class VoucherPages : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        cash = account_id(company, acc::CASH_IN_HAND);
        bank = account_id(company, acc::MAIN_BANK);
    }
    // findText gives -1 for a text that is not in the box, and setCurrentIndex(-1) then clears the
    // choice. A misspelt entry therefore shows up later as a missing selection, not here.
    static void choose(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }
    SeededCompany seeded;
    qint64 company = 0, cash = 0, bank = 0;
};

TEST_F(VoucherPages, TransferFormSavesWithReturnAndWarnsOnTheSameAccount) {
    FundTransferFormView form;
    form.current_user = seeded.owner;
    // No id means a new transfer, so the form proposes the first number of the series.
    form.load_transfer(std::nullopt, company);
    show_active(&form);
    EXPECT_EQ(form.voucher_no_input->text(), "CTR0001");
    choose(form.from_combo, "Cash in Hand (Cash)");
    // The warning comes from the selection alone, before a save is tried, and it goes away as soon
    // as the two accounts differ.
    choose(form.to_combo, "Cash in Hand (Cash)");
    EXPECT_EQ(form.error_label->text(), "From and To accounts cannot be the same.");
    EXPECT_FALSE(form.error_label->isHidden());
    choose(form.to_combo, "Main Bank A/c (Bank)");
    EXPECT_TRUE(form.error_label->isHidden());
    retype(form.amount_input, "500");
    QSignalSpy saved(&form, &FundTransferFormView::save_success);
    // Return stores the transfer but does not emit save_success. The form stays open for the next
    // entry, which is why the number moves on and the accounts are cleared.
    QTest::keyClick(form.amount_input, Qt::Key_Return);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(form.voucher_no_input->text(), "CTR0002");  // a blank transfer follows
    EXPECT_EQ(form.from_combo->currentIndex(), 0);
    double cash_balance = 0, bank_balance = 0;
    // Sums the cash account into one figure and all the other accounts into the second. With no
    // opening balances, a transfer of 500 leaves -500 and +500, so the cash account may go below
    // zero.
    for (const auto& b : acc::account_balances(company)) (b.id == cash ? cash_balance : bank_balance) += b.balance;
    EXPECT_DOUBLE_EQ(cash_balance, -500.0);
    EXPECT_DOUBLE_EQ(bank_balance, 500.0);

    FundTransfersView list;
    list.set_user(seeded.owner);
    list.load_transfers(company);
    ASSERT_EQ(list.table->rowCount(), 1);
    EXPECT_EQ(list.table->item(0, list.data_col(2))->text(), "Cash in Hand (Cash)");
    EXPECT_EQ(list.totals_label->text(), QStringLiteral("1 record(s)   Total Transferred: \u20b9500.00"));
    dialogs::Recorder answers;
    // The row and the totals line both change within the click, so no wait or new load is needed
    // here.
    list.row_button(0, "delete_btn")->click();
    EXPECT_EQ(answers.texts(), QStringList{"Delete this fund transfer?"});
    EXPECT_EQ(list.table->rowCount(), 0);
    EXPECT_EQ(list.totals_label->text(), QStringLiteral("0 record(s)   Total Transferred: \u20b90.00"));
}

TEST_F(VoucherPages, ExpenseFormShowsHalvesThatAddUpAndListsTheVoucher) {
    acc::save_head({std::nullopt, company, "Rent", "Shop rent", ""}, seeded.owner);
    ExpenseFormView form;
    form.current_user = seeded.owner;
    form.load_expense(std::nullopt, company);
    show_active(&form);
    EXPECT_EQ(form.voucher_no_input->text(), "EXP0001");
    // One typed amount and rate with the three figures the form must show for them.
    struct Row {
        const char* amount;
        const char* rate;
        const char* cgst;
        const char* sgst;
        const char* net;
    };
    // The halves must add up to the rounded tax. For 1 at 5% the tax is 0.05 and shows as 0.03 and
    // 0.02; for 0.60 it is 0.03, shown as 0.01 and 0.02. For 2.5 each half is 0.0625, shown as
    // 0.06, and the net is 2.62. An amount typed with a comma does not count as a number, so all
    // the figures fall to zero.
    for (const Row& r : std::vector<Row>{{"1", "5", "0.03", "0.02", "1.05"}, {"0.60", "5", "0.01", "0.02", "0.63"},
                                         {"2.5", "5", "0.06", "0.06", "2.62"}, {"1,000", "18", "0.00", "0.00", "0.00"}}) {
        retype(form.amount_input, r.amount);
        form.gst_combo->setCurrentText(r.rate);
        EXPECT_EQ(form.cgst_output->text(), r.cgst) << r.amount;
        EXPECT_EQ(form.sgst_output->text(), r.sgst) << r.amount;
        EXPECT_EQ(form.net_output->text(), r.net) << r.amount;
    }
    // The amount still reads "1,000" from the last row and would be refused too, but the missing
    // category is reported first.
    form.save_btn->click();
    EXPECT_EQ(form.error_label->text(), "Expense category is required.");
    choose(form.head_combo, QStringLiteral("Rent \u2013 Shop rent"));
    choose(form.account_combo, "Cash in Hand");
    form.save_btn->click();
    EXPECT_EQ(form.error_label->text(), "Amount must be a valid number.");
    retype(form.amount_input, "1000");
    form.gst_combo->setCurrentText("18");
    QSignalSpy saved(&form, &ExpenseFormView::save_success);
    // Unlike the transfer form, Return here emits save_success once the voucher is stored.
    QTest::keyClick(form.amount_input, Qt::Key_Return);
    ASSERT_EQ(saved.count(), 1);

    ExpensesView list;
    list.set_user(seeded.owner);
    list.load_expenses(company);
    ASSERT_EQ(list.table->rowCount(), 1);
    // The list shows the amount with its tax: 1,000 plus 18% is 1,180.
    EXPECT_EQ(list.table->item(0, list.data_col(6))->text(), QStringLiteral("\u20b91,180.00"));
    EXPECT_EQ(list.totals_label->text(), QStringLiteral("1 record(s)   Total Expenses: \u20b91,180.00"));
    list.search_input->setText("nothing like it");
    // The wait keeps the event loop running until the rows are gone, so a search that starts late
    // can still finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.table->rowCount() == 0; }, 30000)) << list.table->rowCount();

    // Opened again: the stored figures come back.
    form.load_expense(acc::list_expenses(company, {}).rows[0].id, company);
    EXPECT_EQ(form.title_label->text(), "Edit Expense");
    // The amount is written from the stored number, so the typed "1000" comes back as "1000.0".
    EXPECT_EQ(form.amount_input->text(), "1000.0");
    EXPECT_EQ(form.gst_combo->currentText(), "18");
    EXPECT_EQ(form.net_output->text(), "1180.00");
}

TEST_F(VoucherPages, MastersRefuseBadBalancesAndKeepAccountsAndHeadsInUse) {
    CashBanksView accounts;
    accounts.set_user(seeded.owner);
    accounts.load_accounts(company);
    ASSERT_EQ(accounts.table->rowCount(), 2);
    // The details column tells two cases apart: the cash account shows a dash, and the bank
    // account without details says so in words.
    EXPECT_EQ(accounts.table->item(0, 3)->text(), "-");
    EXPECT_EQ(accounts.table->item(1, 3)->text(), "No details entered");
    EXPECT_EQ(accounts.table->item(0, 2)->text(), QStringLiteral("\u20b90.00"));
    {
        // The recorder lives in its own block, so its list holds just the message of this one
        // click.
        dialogs::Recorder answers;
        accounts.delete_button(0)->click();
        EXPECT_EQ(answers.texts(), QStringList{"The default account 'Cash in Hand' cannot be deleted."});
    }
    CashBankDialog dialog(std::nullopt, nullptr, company, seeded.owner);
    dialog.name_input->setText("Petty Cash");
    // Thousands separators are refused on input although the table shows amounts with them. A
    // negative opening balance such as -25 is accepted.
    dialog.opening_input->setText("1,000");
    dialog.save_btn->click();
    EXPECT_EQ(dialog.error_label->text(), "Invalid opening balance format.");
    dialog.opening_input->setText("-25");
    dialog.save_btn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const qint64 petty = account_id(company, "Petty Cash");
    // One voucher on the new account is enough to put it in use, and the refusal below counts that
    // record.
    add_voucher(company, "RCP00001", acc::RECEIPT, acc::CUSTOMER, add_customer(company, "A"), 5, petty);
    accounts.load_accounts(company);
    ASSERT_EQ(accounts.table->rowCount(), 3);
    {
        dialogs::Recorder answers;
        accounts.delete_button(2)->click();
        EXPECT_EQ(answers.texts().last(), "The account 'Petty Cash' is used by 1 record(s) and cannot be deleted.");
    }
    // The refused delete must leave the row in place.
    EXPECT_EQ(accounts.table->rowCount(), 3);

    ExpenseCategoriesView heads;
    heads.set_user(seeded.owner);
    heads.load_data(company);
    // The dialog is opened apart from the heads page, so the page learns of the new head only
    // through the load_data call that follows the save.
    ExpenseCategoryDialog head_dialog(std::nullopt, nullptr, company, seeded.owner);
    head_dialog.category_combo->setCurrentText("rent");
    head_dialog.name_input->setText("Shop rent");
    head_dialog.opening_input->setText("abc");
    head_dialog.save_btn->click();
    EXPECT_EQ(head_dialog.error_label->text(), "Invalid opening balance format.");
    head_dialog.opening_input->setText("1234567.5");
    head_dialog.save_btn->click();
    ASSERT_EQ(head_dialog.result(), QDialog::Accepted);
    heads.load_data(company);
    ASSERT_EQ(heads.table->rowCount(), 1);
    // The balance is grouped in threes, as 1,234,567.50, and not in the Indian way of
    // 12,34,567.50.
    EXPECT_EQ(heads.table->item(0, 2)->text(), "1,234,567.50");
    // The id is optional. Reading it is sound here because the table has just shown one stored
    // head.
    const qint64 head = *acc::list_heads(company)[0].id;
    ExpenseCategoryDialog reopened(head, nullptr, company, seeded.owner);
    EXPECT_EQ(reopened.category_combo->currentText(), "Rent");  // stored as typed, shown as its preset
    // Saved through the core function and not the form, since all the delete guard needs is one
    // expense that points to this head.
    acc::ExpenseInput e;
    e.company_id = company;
    e.date = QDate(2025, 5, 1);
    e.head_id = head;
    e.account_id = cash;
    e.amount_text = "10";
    ASSERT_TRUE(acc::save_expense(e, seeded.owner).ok);
    dialogs::Recorder answers;
    heads.delete_button(0)->click();
    EXPECT_EQ(answers.texts().last(), "The expense 'Shop rent' is used by 1 record(s) and cannot be deleted.");
    EXPECT_EQ(heads.table->rowCount(), 1);
}

}  // namespace
