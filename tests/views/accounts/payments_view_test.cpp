// The payments list over a real database: filters and the folded search after the pause in typing,
// the totals of the matches, the rights, and deletes that reopen what a voucher settled.
#include "core/accounts/settlement.h"
#include "support/stored_vouchers.h"
#include "support/temp_db.h"
#include "views/accounts/payments_view.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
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

// Drives the payments list page over a temporary database that holds one customer receipt and one
// supplier payment. SetUp stores the vouchers first and loads the page last, so each test starts
// from a filled, visible table. The tests then set filters or press buttons, read the voucher
// numbers back through numbers(), and compare them with the totals line, the open invoices or the
// emitted signals.
class PaymentList : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        const qint64 cash = account_id(company, "Cash in Hand");
        customer = add_customer(company, "Asha Stores");
        invoice = add_invoice(company, "INV-1", customer, 1000.0);
        receipt = add_voucher(company, "RCP00001", acc::RECEIPT, acc::CUSTOMER, customer, 1000.0, cash, {{invoice, 1000.0}});
        add_voucher(company, "PAY00001", acc::PAYMENT, acc::SUPPLIER, add_supplier(company, "Vora"), 2250.0, cash);
        Session s;
        // The name goes straight into the voucher row to give the search a capital letter outside
        // ASCII, and it is committed before the page loads so that the first read already finds
        // it.
        s.exec("UPDATE payment SET party_name = 'Ünal Traders' WHERE voucher_number = 'PAY00001'");
        s.commit();
        page = std::make_unique<PaymentsView>();
        page->set_user(seeded.owner);
        page->load_payments(company);
        page->show();
    }
    // Reads the voucher numbers in row order. data_col() turns a data column into a table column,
    // which is needed because column 0 of the table is not a data column and can be hidden.
    QStringList numbers() const {
        QStringList out;
        for (int r = 0; r < page->table->rowCount(); ++r) out << page->table->item(r, page->data_col(0))->text();
        return out;
    }
    SeededCompany seeded;
    qint64 company = 0, customer = 0, invoice = 0, receipt = 0;
    std::unique_ptr<PaymentsView> page;
};

TEST_F(PaymentList, FiltersSearchAndTotals) {
    EXPECT_EQ(numbers().size(), 2);
    // Net is receipts less payments: 1,000 - 2,250 = -1,250, with the minus sign after the
    // currency sign.
    EXPECT_EQ(page->totals_label->text(),
              QStringLiteral("Total Payments: \u20b92,250.00   |   Total Receipts: \u20b91,000.00   |   Net: \u20b9-1,250.00"));
    // Accepts either suffix, so the check does not depend on which voucher is listed first.
    EXPECT_EQ(page->table->item(0, page->data_col(3))->text().endsWith("(Customer)") ||
                  page->table->item(0, page->data_col(3))->text().endsWith("(Supplier)"),
              true);
    page->type_filter->setCurrentText(acc::RECEIPT);
    EXPECT_EQ(numbers(), QStringList{"RCP00001"});
    EXPECT_EQ(page->totals_label->text(),
              QStringLiteral("Total Payments: \u20b90.00   |   Total Receipts: \u20b91,000.00   |   Net: \u20b91,000.00"));
    page->type_filter->setCurrentIndex(0);

    // The search runs once typing pauses, and folds case beyond ASCII.
    page->search_input->setText(QStringLiteral("\u00fcNAL"));
    // Both rows are still listed right after the text is set. Only the wait below lets the pause
    // run out, and then the typed "üNAL" finds the stored "Ünal Traders".
    EXPECT_EQ(numbers().size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return numbers() == QStringList{"PAY00001"}; }, 30000)) << numbers().join(' ').toStdString();
    // The search text stays in place, so both conditions apply: PAY00001 belongs to a supplier,
    // and the customer filter leaves no row.
    page->party_filter->setCurrentText(acc::CUSTOMER);
    EXPECT_TRUE(numbers().isEmpty());
}

TEST_F(PaymentList, DeleteReopensTheInvoiceAndFollowsTheRights) {
    // The receipt of 1,000 settles the invoice of 1,000 in full, so nothing is open before the
    // delete.
    ASSERT_TRUE(acc::open_invoices(acc::CUSTOMER, customer, company).empty());
    // Narrowing the list to one row makes sure that row 0 is the receipt when its delete button is
    // pressed.
    page->search_input->setText("RCP");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->table->rowCount() == 1; }, 30000));
    // Must exist before the click, because it answers the confirmation and keeps its text.
    dialogs::Recorder answers;
    page->row_button(0, "delete_btn")->click();
    ASSERT_EQ(answers.texts(),
              QStringList{"Delete voucher 'RCP00001'? All linked invoice entries will also be removed."});
    EXPECT_EQ(acc::open_invoices(acc::CUSTOMER, customer, company).size(), 1u);
    {
        // Closed before the next page reads: its read runs on a worker and would wait for this
        // session's lock while the test waits for the read.
        Session s;
        EXPECT_EQ(database::count<PaymentInvoiceLink>(s), 0);
        EXPECT_EQ(database::count<AuditLog>(s, "action = 'Delete' AND module = 'Payments'"), 1);
    }

    // Before any sign-in nothing may be done.
    PaymentsView signed_out;
    signed_out.load_payments(company);
    EXPECT_FALSE(signed_out.payment_btn->isEnabled());
    EXPECT_FALSE(signed_out.receipt_btn->isEnabled());
    EXPECT_TRUE(signed_out.table->isColumnHidden(0));
}

TEST_F(PaymentList, ButtonsSendTheirSignals) {
    QSignalSpy add(page.get(), &PaymentsView::add_clicked);
    QSignalSpy edit(page.get(), &PaymentsView::edit_clicked);
    page->receipt_btn->click();
    page->payment_btn->click();
    ASSERT_EQ(add.count(), 2);
    // The signal carries the voucher type as its first argument, and the entries follow the order
    // of the two clicks.
    EXPECT_EQ(add[0][0].toString(), "Receipt");
    EXPECT_EQ(add[1][0].toString(), "Payment");
    page->row_button(0, "edit_btn")->click();
    ASSERT_EQ(edit.count(), 1);
}

}  // namespace
