// The e-invoice and e-way bill dialogs: the soft checks and their questions, the stored forms, the
// date check box, an invoice missing at load or deleted before the save, and the date field's clicks.
#include "core/sales/compliance_details.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"
#include "views/sales/einvoice_dialog.h"
#include "views/sales/eway_bill_dialog.h"
#include "views/shell/dialogs.h"
#include "views/widgets/clickable_date_edit.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;

namespace {

// Drives the two dialogs through their own widgets and then reads the invoice row back, so a test
// sees what was saved and not what the fields show. SetUp seeds one company with one invoice, and
// the tests share its id through the fixture. A Recorder collects the messages and answers the
// questions, so it has to be alive before a dialog that may speak is built or saved. Dialogs that
// are saved get the seeded owner as their user first.
class ComplianceDialogs : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        invoice = add_invoice(seeded.company_id, "INV-0042", add_customer(seeded.company_id, "Asha Stores"));
    }
    // The column name is pasted into the SQL because a placeholder can bind a value but not a
    // name, so pass plain column names. A NULL column gives a null QVariant, which is how the
    // tests recognise a cleared field.
    QVariant stored(const char* column) {
        Session s;
        return s.scalar(QString("SELECT %1 FROM invoice WHERE id = ?").arg(column), {invoice});
    }
    SeededCompany seeded;
    qint64 invoice = 0;
};

// Lets events run until the calendar of the field shows, for at most two seconds.
bool calendar_opens(ClickableDateEdit* edit) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (edit->calendarWidget()->isVisible()) return true;
    }
    return false;
}

}  // namespace

TEST_F(ComplianceDialogs, TheIrnIsAskedAboutUnlessItHasSixtyFourCharacters) {
    const struct {
        int length;
        bool asks;
    } cases[] = {{63, true}, {64, false}, {65, true}, {0, false}};
    for (const auto& c : cases) {
        for (bool yes : {false, true}) {
            // A length that raises no question saves at once, so with the answer No the result
            // check below would expect Rejected and get Accepted.
            if (!c.asks && !yes) continue;
            dialogs::Recorder rec;
            rec.answer_yes = yes;
            EInvoiceDialog d(invoice, seeded.company_id);
            d.user = seeded.owner;
            ASSERT_TRUE(d.loaded());
            // The two trailing spaces must not count: 64 letters make 66 typed characters and
            // still raise no question, and for length 0 the spaces alone are stored as NULL.
            d.first_input->setText(QString(c.length, 'a') + "  ");
            QTest::mouseClick(d.save_btn, Qt::LeftButton);
            EXPECT_EQ(rec.shown.size(), c.asks ? 1u : 0u) << c.length;
            if (c.asks) {
                EXPECT_EQ(rec.shown[0].text, QString("Standard e-Invoice IRN should be exactly 64 characters long "
                                                     "(entered %1 chars).\nDo you still want to save?")
                                                 .arg(c.length));
            }
            // QDialog starts with result 0, which is Rejected, so after No this shows that the
            // dialog was not accepted, not that it was closed.
            EXPECT_EQ(d.result(), yes ? QDialog::Accepted : QDialog::Rejected) << c.length;
            if (yes) {
                const QVariant irn = stored("einvoice_irn");
                if (c.length == 0) EXPECT_TRUE(irn.isNull());
                else EXPECT_EQ(irn.toString(), QString(c.length, 'a'));
            }
        }
    }
}

TEST_F(ComplianceDialogs, TheEwayBillNumberVehicleAndDate) {
    // The refused numbers come first because their check needs a row with no number yet; the
    // accepted one comes last and leaves the values read after the loop. The first has 12
    // characters but ends in a letter, the second has 11 digits.
    const struct {
        const char* number;
        bool asks;
    } cases[] = {{"12345678901X", true}, {"12345678901", true}, {"123456789012", false}};
    for (const auto& c : cases) {
        dialogs::Recorder rec;
        rec.answer_yes = false;
        EWayBillDialog d(invoice, seeded.company_id);
        d.user = seeded.owner;
        d.first_input->setText(c.number);
        d.second_input->setText("  ka 01 ab 1234  ");
        d.date_check->setChecked(true);
        d.date_edit->setDate(QDate(2025, 4, 9));
        QTest::mouseClick(d.save_btn, Qt::LeftButton);
        if (c.asks) {
            ASSERT_EQ(rec.shown.size(), 1u) << c.number;
            EXPECT_EQ(rec.shown[0].title, "Validation Warning");
            EXPECT_EQ(rec.shown[0].text, "Standard e-Way Bill should be exactly 12 digits.\nDo you still want to save?");
            EXPECT_FALSE(d.result() == QDialog::Accepted);  // No keeps the dialog open, nothing stored
            EXPECT_TRUE(stored("eway_bill_no").isNull());
        } else {
            EXPECT_TRUE(rec.shown.empty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
        }
    }
    EXPECT_EQ(stored("eway_bill_no").toString(), "123456789012");
    EXPECT_EQ(stored("eway_vehicle_no").toString(), "KA 01 AB 1234");
    EXPECT_EQ(stored("eway_bill_date").toString().left(19), "2025-04-09 12:00:00");

    // Reopened: the stored values and day; unchecking the date and saving clears it.
    EWayBillDialog again(invoice, seeded.company_id);
    again.user = seeded.owner;
    EXPECT_EQ(again.invoice_label->text(), "Invoice: INV-0042");
    EXPECT_EQ(again.customer_label->text(), "Customer: Asha Stores");
    EXPECT_EQ(again.second_input->text(), "KA 01 AB 1234");
    EXPECT_TRUE(again.date_check->isChecked());
    EXPECT_TRUE(again.date_edit->isEnabled());
    EXPECT_EQ(again.date_edit->date(), QDate(2025, 4, 9));
    again.date_check->setChecked(false);
    EXPECT_FALSE(again.date_edit->isEnabled());
    // The field keeps its day while disabled, so the NULL read after the save comes from the check
    // box and not from an emptied date.
    EXPECT_EQ(again.date_edit->date(), QDate(2025, 4, 9));
    again.save();
    EXPECT_TRUE(stored("eway_bill_date").isNull());
    EXPECT_EQ(stored("eway_bill_no").toString(), "123456789012");
}

TEST_F(ComplianceDialogs, AMissingInvoiceIsSaidAndNothingIsStored) {
    {
        dialogs::Recorder rec;
        // The invoice exists but belongs to the first company, so its id alone must not be enough
        // to load it. The message already comes from the constructor.
        EInvoiceDialog elsewhere(invoice, seed_company("other", "Other Traders").company_id);
        EXPECT_FALSE(elsewhere.loaded());
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Error");
        EXPECT_EQ(rec.shown[0].text, "Invoice not found.");
    }
    dialogs::Recorder rec;
    EInvoiceDialog d(invoice, seeded.company_id);
    d.user = seeded.owner;
    ASSERT_TRUE(d.loaded());
    // A full 64 characters keep the length question away, so the one message recorded below is
    // about the missing invoice.
    d.first_input->setText(QString(64, 'f'));
    {
        Session s;
        s.exec("DELETE FROM invoice WHERE id = ?", {invoice});
        s.commit();
    }
    d.save();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Invoice not found.");
    Session s;
    EXPECT_EQ(s.scalar("SELECT count(*) FROM invoice").toLongLong(), 0);
}

TEST_F(ComplianceDialogs, TheDateFieldOpensItsCalendarOnlyWhileEnabled) {
    EInvoiceDialog d(invoice, seeded.company_id);
    d.user = seeded.owner;
    d.show();
    EXPECT_FALSE(d.date_check->isChecked());
    EXPECT_FALSE(d.date_edit->isEnabled());
    QTest::mouseClick(d.date_edit, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_FALSE(d.date_edit->calendarWidget()->isVisible());
    QTest::mouseClick(d.date_check, Qt::LeftButton);
    EXPECT_TRUE(d.date_edit->isEnabled());
    EXPECT_TRUE(calendar_opens(d.date_edit));
    // The popup window is hidden and not the calendar inside it, because Qt keeps an explicitly
    // hidden child hidden when its parent shows again. Without this step the next check could pass
    // on the calendar left open.
    d.date_edit->calendarWidget()->window()->hide();
    QTest::mouseClick(d.date_edit, Qt::LeftButton);
    EXPECT_TRUE(calendar_opens(d.date_edit));
}
