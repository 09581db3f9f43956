// The voucher form at the keyboard: choosing a party lists its open invoices with the credit notice,
// auto-fill spreads the amount, Return saves and starts the next voucher, an edit of a fully settling
// voucher shows and keeps its link, and a payment to a customer shows no settlement table.
#include "core/accounts/settlement.h"
#include "support/stored_vouchers.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/accounts/payment_form_view.h"
#include "views/widgets/mui_combo_box.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;
namespace acc = orva::accounts;

namespace {

// Starts each test with a new receipt open for a company whose customer has two unpaid invoices:
// INV-1 for 1,000.00 and the later INV-2 for 800.00.
class VoucherForm : public DbTest {
public:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        cash = account_id(company, "Cash in Hand");
        customer = add_customer(company, "Asha Stores");
        // The dates are set so that INV-1 is plainly the older. The tests rely on it being listed
        // and filled first.
        older = add_invoice(company, "INV-1", customer, 1000.0,
                            [](Invoice& i) { i.invoice_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0)); });
        newer = add_invoice(company, "INV-2", customer, 800.0,
                            [](Invoice& i) { i.invoice_date = QDateTime(QDate(2025, 3, 4), QTime(9, 0)); });
        // Built only now, after the customer and invoices are stored, so that loading the form
        // finds them.
        form = std::make_unique<PaymentFormView>();
        form->current_user = seeded.owner;
        // Without a payment id the form starts a new voucher of the given type.
        form->load_payment(std::nullopt, acc::RECEIPT, company);
        show_active(form.get());
    }
    // findText gives -1 for a name that is not listed, which would clear the choice, so the
    // customer must be stored before the form loads.
    void choose_party() { form->party_combo->setCurrentIndex(form->party_combo->findText("Asha Stores")); }
    // item() is null for a cell that does not exist, so the row must be there. The columns read
    // here are 1 for the number, 2 for the date, 4 for what is due and 5 for what is applied.
    QString cell(int row, int col) const { return form->invoice_table->item(row, col)->text(); }
    bool ticked(int row) const { return form->invoice_table->item(row, 0)->checkState() == Qt::Checked; }
    // Takes all links without a filter, which works because the database holds only this test's
    // vouchers.
    std::vector<PaymentInvoiceLink> links() {
        Session s;
        return database::select<PaymentInvoiceLink>(s);
    }

    SeededCompany seeded;
    qint64 company = 0, cash = 0, customer = 0, older = 0, newer = 0;
    std::unique_ptr<PaymentFormView> form;
};

TEST_F(VoucherForm, AutoFillThenReturnSavesTheLinksAndStartsTheNextReceipt) {
    EXPECT_EQ(form->title_label->text(), "New Receipt");
    EXPECT_EQ(form->voucher_no_input->text(), "RCP00001");
    EXPECT_EQ(form->account_combo->currentText(), "Main Bank A/c (Bank)");  // banks list before cash
    choose_party();
    ASSERT_EQ(form->invoice_table->rowCount(), 2);
    EXPECT_EQ(cell(0, 1), "INV-1");
    EXPECT_EQ(cell(0, 2), "01-03-2025");
    EXPECT_EQ(cell(1, 4), "800.00");
    EXPECT_EQ(form->hint_label->text(), QStringLiteral("2 outstanding invoice(s) \u2014 Total due: \u20b91,800.00"));
    EXPECT_TRUE(form->credit_label->isHidden());

    // 1,500.00 covers INV-1 with 1,000.00, and the remaining 500.00 goes to INV-2, leaving 300.00
    // of its 800.00 open.
    retype(form->amount_input, "1500");
    form->auto_fill_btn->setFocus();
    QTest::keyClick(form->auto_fill_btn, Qt::Key_Return);  // fills only
    EXPECT_EQ(cell(0, 5), "1000.00");
    EXPECT_EQ(cell(1, 5), "500.00");
    EXPECT_TRUE(ticked(0) && ticked(1));
    // Return on the focused button must not also save the form, so no link may be stored yet.
    EXPECT_TRUE(links().empty());

    QSignalSpy saved(form.get(), &PaymentFormView::save_success);
    QTest::keyClick(form->amount_input, Qt::Key_Return);
    // Saving with Return keeps the form open for the next voucher and sends no save_success. The
    // save button, used further down, does send it.
    EXPECT_EQ(saved.count(), 0);
    const auto stored = links();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].invoice_number, "INV-1");
    EXPECT_DOUBLE_EQ(stored[1].amount_applied, 500.0);
    EXPECT_EQ(form->title_label->text(), "New Receipt");
    EXPECT_EQ(form->voucher_no_input->text(), "RCP00002");
    EXPECT_EQ(form->party_combo->currentIndex(), 0);

    // The next receipt sees what is left, and over-filling leaves credit with the notice.
    choose_party();
    // INV-1 is settled and drops out of the list, which leaves INV-2 with 300.00 due.
    ASSERT_EQ(form->invoice_table->rowCount(), 1);
    EXPECT_EQ(cell(0, 4), "300.00");
    // 500.00 against the 300.00 still due leaves 200.00, the amount named in the notice and stored
    // as credit after the save.
    retype(form->amount_input, "500");
    form->_auto_fill_invoices();
    EXPECT_EQ(form->credit_label->text(),
              QStringLiteral("\u26a0 Unallocated amount after filling: \u20b9200.00  (will be saved as credit for this party)"));
    form->save_btn->click();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_DOUBLE_EQ(acc::party_credit(acc::CUSTOMER, customer, company), 200.0);
}

TEST_F(VoucherForm, EditOfAFullySettlingVoucherShowsAndKeepsItsLink) {
    // This voucher pays INV-2 in full, so a new receipt would not list that invoice. The edit has
    // to count its own 800.00 as still due to show the row at all.
    const qint64 id = add_voucher(company, "RCP00001", acc::RECEIPT, acc::CUSTOMER, customer, 800.0, cash, {{newer, 800.0}});
    form->load_payment(id, acc::RECEIPT, company);
    EXPECT_EQ(form->title_label->text(), "Edit Payment/Receipt");
    EXPECT_EQ(form->save_btn->text(), "Save Changes");
    ASSERT_EQ(form->invoice_table->rowCount(), 2);
    EXPECT_EQ(cell(1, 1), "INV-2");
    EXPECT_EQ(cell(1, 4), "800.00");
    EXPECT_TRUE(ticked(1));
    EXPECT_EQ(cell(1, 5), "800.00");
    EXPECT_TRUE(form->credit_label->isHidden());  // its own amount is not credit

    // Only the narration changes, so the link and the voucher number must come through the save as
    // they were.
    retype(form->narration_input, "corrected");
    QSignalSpy saved(form.get(), &PaymentFormView::save_success);
    form->save_btn->click();
    ASSERT_EQ(saved.count(), 1);
    const auto stored = links();
    // One link, neither lost nor doubled by saving the voucher again.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].invoice_id, newer);
    EXPECT_EQ(acc::read_payment(id, company)->narration, "corrected");
    EXPECT_EQ(acc::read_payment(id, company)->voucher_number, "RCP00001");
}

// A customer paid a refund of 20.00 it had no credit for owes that in its balance; a receipt of the
// full 1,000.00 still fills and settles INV-1 in full.
TEST_F(VoucherForm, AutoFillAfterARefundSettlesTheFullAmount) {
    // The voucher has no links, so the whole 20.00 goes to the customer's balance and the credit
    // becomes -20.00.
    add_voucher(company, "PAY00001", acc::PAYMENT, acc::CUSTOMER, customer, 20.0, cash);
    ASSERT_DOUBLE_EQ(acc::party_credit(acc::CUSTOMER, customer, company), -20.0);
    choose_party();
    EXPECT_TRUE(form->credit_label->isHidden());
    retype(form->amount_input, "1000");
    form->_auto_fill_invoices();
    // The full 1,000.00 is applied, not 980.00: the negative credit is not taken off the amount.
    // Nothing is left for INV-2, so its row stays unticked.
    EXPECT_EQ(cell(0, 5), "1000.00");
    EXPECT_TRUE(ticked(0));
    EXPECT_FALSE(ticked(1));
    EXPECT_TRUE(form->credit_label->isHidden());
    QSignalSpy saved(form.get(), &PaymentFormView::save_success);
    form->save_btn->click();
    // Prints the form's own error line if the save was refused.
    ASSERT_EQ(saved.count(), 1) << form->error_label->text().toStdString();
    const auto stored = links();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].invoice_id, older);
    EXPECT_DOUBLE_EQ(stored[0].amount_applied, 1000.0);
}

TEST_F(VoucherForm, PaymentToACustomerShowsNoSettlementAndRefusalsStayInTheErrorLine) {
    // Changing the type on an open new voucher also changes its title and moves it to the other
    // number series, from RCP to PAY.
    form->voucher_type_combo->setCurrentText(acc::PAYMENT);
    EXPECT_EQ(form->title_label->text(), "New Payment");
    EXPECT_EQ(form->voucher_no_input->text(), "PAY00001");
    choose_party();
    EXPECT_TRUE(form->invoice_table->isHidden());
    // The table is emptied as well as hidden, so no invoice row is left behind it to be settled by
    // a payment.
    EXPECT_EQ(form->invoice_table->rowCount(), 0);

    retype(form->amount_input, "-5");
    form->save_btn->click();
    EXPECT_EQ(form->error_label->text(), "Amount cannot be negative.");
    EXPECT_FALSE(form->error_label->isHidden());
    retype(form->amount_input, "abc");
    form->save_btn->click();
    EXPECT_EQ(form->error_label->text(), "Invalid amount.");
    Session s;
    // Both refusals happened before anything was written, so there is no payment row at all.
    EXPECT_EQ(database::count<Payment>(s), 0);
}

}  // namespace
