// The voucher print documents saved as PDF and read back: the title, the figures, the allocation
// table, the tax rows and the amount in words; the messages for no record and another company's one.
#include "core/accounts/cash_banks.h"
#include "core/accounts/expenses.h"
#include "core/accounts/transfers.h"
#include "support/qt_print.h"
#include "support/stored_vouchers.h"
#include "support/temp_db.h"
#include "views/accounts/contra_print_preview_view.h"
#include "views/accounts/expense_print_preview_view.h"
#include "views/accounts/payment_print_preview_view.h"
#include "views/shell/dialogs.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;
namespace acc = orva::accounts;

namespace {

// Checks the printed vouchers by their text: pages load a stored voucher, save it as a PDF, and
// the pdftotext program writes the file's text to standard output for comparison. Runs of white
// space are folded to single blanks, so a phrase is found even where the layout breaks the line.
// VoucherPrint seeds the company and sends the files to a temporary directory. Where the PDF
// itself does not matter, the tests read the text of the page's browser instead. A page must be
// loaded before it is saved, and again after a setting has changed.
QString pdf_text(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

class VoucherPrint : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        cash = account_id(company, acc::CASH_IN_HAND);
    }
    // Saves what the page shows as a PDF and reads its text back.
    QString saved_text(VoucherPrintPreview& page, const QString& expected_name) {
        // Takes the place of the file dialog by handing back save_path, and also keeps the message
        // shown after the save.
        dialogs::Recorder rec;
        rec.save_path = dir.filePath(expected_name);
        page.save_as_pdf();
        // value(0) gives an empty string when no message came, so the check fails with a readable
        // difference instead of reading past the end of the list.
        EXPECT_EQ(rec.texts().value(0), QStringLiteral("Saved to:\n") + rec.save_path);
        return pdf_text(rec.save_path);
    }
    QTemporaryDir dir;
    SeededCompany seeded;
    qint64 company = 0, cash = 0;
};

TEST_F(VoucherPrint, ReceiptWithItsAllocationAndTheAmountInWords) {
    // The angle brackets would be taken for a tag if the name went into the document as markup, so
    // the test expects them back letter for letter.
    const qint64 customer = add_customer(company, "Asha <Stores>");
    const qint64 a = add_invoice(company, "INV-1", customer, 1000.0), b = add_invoice(company, "INV-2", customer, 500.0);
    // The receipt covers the first invoice in full and the second in part: 1,000 + 234.50 =
    // 1,234.50.
    const qint64 id = add_voucher(company, "RCP00001", acc::RECEIPT, acc::CUSTOMER, customer, 1234.5, cash, {{a, 1000.0}, {b, 234.5}});
    {
        Session s;
        // Sets the party name kept on the voucher row itself, and commits it before the page reads
        // the voucher.
        s.exec("UPDATE payment SET party_name = 'Asha <Stores>' WHERE id = ?", {id});
        s.commit();
    }
    PaymentPrintPreviewView page;
    page.load_payment(id, company);
    EXPECT_EQ(page.voucher_number, "RCP00001");
    const QString text = saved_text(page, "RCP00001.pdf");
    // Looks for the two allocated amounts as well as their sum, then for the sum in words, where
    // 1,234.50 splits into 1234 rupees and 50 paise.
    for (const char* part : {"RECEIPT VOUCHER", "Party", "Asha <Stores>", "Invoice Allocation Details", "Sales Invoice",
                             "INV-1", "1,000.00", "234.50", "1,234.50",
                             "One Thousand Two Hundred Thirty Four Rupees and Fifty Paise Only"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

    EXPECT_FALSE(text.contains("Authorised Signatory"));  // the settings leave it out
    {
        Session s;
        s.exec("UPDATE invoicesettings SET show_signature_line = 1 WHERE company_id = ?", {company});
        s.commit();
    }
    // The document is built during the load, so the changed setting shows only after loading the
    // same voucher again.
    page.load_payment(id, company);
    EXPECT_TRUE(page.browser->toPlainText().contains("Authorised Signatory"));

    // A payment without links has no allocation table.
    const qint64 pay = add_voucher(company, "PAY00001", acc::PAYMENT, acc::CUSTOMER, customer, 0, cash);
    page.load_payment(pay, company);
    // An amount of zero also covers the wording without a paise part.
    const QString plain = page.browser->toPlainText();
    EXPECT_TRUE(plain.contains("PAYMENT VOUCHER"));
    EXPECT_FALSE(plain.contains("Invoice Allocation Details"));
    EXPECT_TRUE(plain.contains("Zero Rupees Only"));
}

TEST_F(VoucherPrint, ContraAndExpenseVouchers) {
    acc::TransferInput t;
    t.company_id = company;
    t.from_account_id = cash;
    t.from_text = "Cash in Hand (Cash)";
    t.to_account_id = account_id(company, "Main Bank A/c");
    t.to_text = "Main Bank A/c (Bank)";
    // Day and month are both below 13, so the expected 03/06/2025 proves that the day is printed
    // first.
    t.date = QDate(2025, 6, 3);
    t.amount_text = "2500";
    const auto saved = acc::save_transfer(t, seeded.owner);
    ASSERT_TRUE(saved.ok);
    ContraPrintPreviewView contra;
    // Before a load the page holds a general word in place of a voucher number.
    EXPECT_EQ(contra.voucher_number, "transfer");
    contra.load_transfer(saved.id, company);
    const QString contra_text = saved_text(contra, "CTR0001.pdf");
    for (const char* part : {"CONTRA VOUCHER", "Cash in Hand (Cash)", "Main Bank A/c (Bank)", "03/06/2025", "2,500.00",
                             "Two Thousand Five Hundred Rupees Only"})
        EXPECT_TRUE(contra_text.contains(QString::fromUtf8(part))) << part << "\n" << contra_text.toStdString();

    const qint64 head = *acc::save_head({std::nullopt, company, "Rent", "Shop rent", ""}, seeded.owner).id;
    acc::ExpenseInput e;
    e.company_id = company;
    e.date = QDate(2025, 6, 4);
    e.head_id = head;
    e.head_text = QStringLiteral("Rent \u2013 Shop rent");
    e.account_id = cash;
    e.account_name = "Cash in Hand";
    // At 5% the tax on 1 is 0.05. The two halves print as 0.03 and 0.02, each under half the rate,
    // 2.5%, and the net is 1.05.
    e.amount_text = "1";
    e.rate = 5;
    const auto exp = acc::save_expense(e, seeded.owner);
    ASSERT_TRUE(exp.ok);
    ExpensePrintPreviewView expense;
    expense.load_expense(exp.id, company);
    const QString expense_text = saved_text(expense, "EXP0001.pdf");
    for (const char* part : {"EXPENSE VOUCHER", "Base Amount:", "CGST (2.5%): \u20b90.03", "SGST (2.5%): \u20b90.02",
                             "Net Amount: \u20b91.05", "One Rupees and Five Paise Only"})
        EXPECT_TRUE(expense_text.contains(QString::fromUtf8(part))) << part << "\n" << expense_text.toStdString();
}

TEST_F(VoucherPrint, NoRecordAndAnotherCompanysVoucher) {
    const qint64 other = seed_company("other", "Other Co").company_id;
    const qint64 theirs = add_voucher(other, "RCP00009", acc::RECEIPT, acc::CUSTOMER, add_customer(other, "Z"), 10, cash);
    PaymentPrintPreviewView page;
    // Having no id and having an id that cannot be found are separate cases, each with its own
    // message.
    page.load_payment(std::nullopt, company);
    EXPECT_EQ(page.browser->toPlainText().trimmed(), "No record selected.");
    // The voucher exists, but the load also asks for the company. A foreign id therefore reads
    // like a missing one, and the voucher number stays at its general word instead of RCP00009.
    page.load_payment(theirs, company);
    EXPECT_EQ(page.browser->toPlainText().trimmed(), "Record not found.");
    EXPECT_EQ(page.voucher_number, "voucher");
}

}  // namespace
