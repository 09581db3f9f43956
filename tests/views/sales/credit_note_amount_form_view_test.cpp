// The note-by-amount page at the keyboard: the live breakdown, Return saving and starting the next note,
// Save handing back to the list, an edit reopening the stored figures, refusals in the error line.
#include "core/db/database.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/sales/credit_note_amount_form_view.h"
#include "views/widgets/mui_combo_box.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::retype;

namespace {

// Works the form as a user would and compares its live labels with the notes stored for the
// company. SetUp commits a company in Karnataka with a customer of state code 29 and a supplier of
// 27, which gives the tests both tax splits: CGST with SGST for the customer, IGST for the
// supplier. It then loads the form as a new credit note and shows it, and each test goes on from
// there.
class NoteByAmount : public orva::testing::DbTest {
public:
    void SetUp() override {
        seeded = orva::testing::seed_company();
        Session s;
        s.exec("UPDATE company SET state = 'Karnataka' WHERE id = ?", {seeded.company_id});
        Customer c;
        c.name = "Asha Stores";
        c.state_code = "29";
        c.company_id = seeded.company_id;
        database::insert(s, c);
        customer = *c.id;
        Supplier p;
        p.name = "Chetan Supplies";
        p.state_code = "27";
        p.company_id = seeded.company_id;
        database::insert(s, p);
        s.commit();
        form = std::make_unique<CreditNoteAmountFormView>();
        form->current_user = seeded.owner;
        form->load_note(std::nullopt, "Credit Note", seeded.company_id);
        orva::testing::show_active(form.get());
    }
    void choose(QComboBox* box, const QString& text) {
        box->setFocus();
        // findText takes the first entry that starts with the text and gives -1 when none does;
        // setCurrentIndex(-1) then clears the box without complaint, so a wrong text shows up only
        // in a later check.
        box->setCurrentIndex(box->findText(text, Qt::MatchStartsWith));
    }
    std::vector<CreditNote> notes() {
        Session s;
        return database::select<CreditNote>(s, "company_id = ?", {seeded.company_id});
    }

    orva::testing::SeededCompany seeded;
    qint64 customer = 0;
    std::unique_ptr<CreditNoteAmountFormView> form;
};

}  // namespace

TEST_F(NoteByAmount, ReturnSavesAndStartsTheNextNoteOfTheSameType) {
    EXPECT_EQ(form->voucher_no_input->text(), "CN0001");
    EXPECT_EQ(form->title_label->text(), "New Credit Note (Amount)");
    choose(form->party_combo, "Asha Stores");
    choose(form->gst_combo, "GST 5%");
    retype(form->amount_input, "3");
    // 5% of 3.00 is 0.15, and half of that is 0.075. The two parts must still add up to 0.15, so
    // they come out as 0.07 and 0.08; rounding both the same way would give 0.14 or 0.16.
    EXPECT_EQ(form->breakdown_label->text(), QStringLiteral("CGST 2.5%: \u20b90.07   +   SGST 2.5%: \u20b90.08"));
    EXPECT_EQ(form->net_label->text(), QStringLiteral("Net Amount:  \u20b93.15"));

    QSignalSpy saved(form.get(), &CreditNoteAmountFormView::save_success);
    QTest::keyClick(form->amount_input, Qt::Key_Return);
    // Return saves without the signal because the page stays for the next note; the Save button
    // does emit it, as the next test shows.
    EXPECT_EQ(saved.count(), 0);
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_DOUBLE_EQ(notes()[0].net_amount, 3.15);
    EXPECT_DOUBLE_EQ(notes()[0].sgst, 0.08);
    // A fresh note of the same type, the party type kept.
    EXPECT_EQ(form->voucher_no_input->text(), "CN0002");
    EXPECT_EQ(form->amount_input->text(), "0.00");
    EXPECT_EQ(form->party_type_combo->currentText(), "Customer");
    EXPECT_EQ(form->party_combo->currentIndex(), 0);
}

TEST_F(NoteByAmount, SaveButtonHandsBackAndAnEditReopensTheStoredNote) {
    choose(form->voucher_type_combo, "Debit Note");
    EXPECT_EQ(form->voucher_no_input->text(), "DN0001");
    choose(form->party_type_combo, "Supplier");
    choose(form->party_combo, "Chetan Supplies");
    choose(form->gst_combo, "GST 18%");
    retype(form->amount_input, "1000");
    retype(form->tcs_input, "25");
    // 1000 at 18% is 180 IGST, and the typed TCS of 25 is kept here, so the net becomes 1205.
    EXPECT_EQ(form->breakdown_label->text(), QStringLiteral("IGST 18%: \u20b9180.00   TCS: \u20b925.00"));
    retype(form->narration_input, "Rate difference");
    QSignalSpy saved(form.get(), &CreditNoteAmountFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    const auto stored = notes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].cn_number, "DN0001");
    EXPECT_EQ(stored[0].tax_type, "IGST");
    EXPECT_DOUBLE_EQ(stored[0].net_amount, 1205.0);

    form->load_note(stored[0].id, stored[0].voucher_type, seeded.company_id);
    EXPECT_EQ(form->title_label->text(), "Edit Debit Note (Amount)");
    EXPECT_EQ(form->voucher_no_input->text(), "DN0001");
    EXPECT_EQ(form->party_combo->currentText(), "Chetan Supplies");
    EXPECT_EQ(form->amount_input->text(), "1000.00");
    EXPECT_EQ(form->narration_input->text(), "Rate difference");
    EXPECT_EQ(form->net_label->text(), QStringLiteral("Net Amount:  \u20b91,205.00"));
    retype(form->amount_input, "500");
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    // The spy has lived through both saves, so 2 means one signal for each. The single note below
    // shows that the edit updated the stored row and added none.
    EXPECT_EQ(saved.count(), 2);
    EXPECT_EQ(notes().size(), 1u);
    EXPECT_DOUBLE_EQ(notes()[0].amount, 500.0);
}

TEST_F(NoteByAmount, RefusalsShowInTheErrorLine) {
    retype(form->amount_input, "abc");
    // No party is chosen either, so the message shows that the amount is checked before the party.
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    EXPECT_TRUE(form->error_label->isVisible());
    EXPECT_EQ(form->error_label->text(), "Invalid amount.");
    retype(form->amount_input, "10");
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    EXPECT_EQ(form->error_label->text(), "Please select a party.");
    // A new load hides the line again.
    form->load_note(std::nullopt, "Credit Note", seeded.company_id);
    EXPECT_FALSE(form->error_label->isVisible());
    EXPECT_TRUE(notes().empty());
}

TEST_F(NoteByAmount, CustomerTcsIsComputedAndReplacesWhatWasTyped) {
    Session s;
    // SetUp has already loaded the form, so the new settings have to take effect without another
    // load_note. An UPDATE adds no row, so the settings row must exist from the seeding.
    s.exec("UPDATE invoicesettings SET tcs_enabled = 1, tcs_cn_dn_enabled = 1, tcs_percentage = 0.1 WHERE company_id = ?",
           {seeded.company_id});
    s.commit();
    choose(form->party_combo, "Asha Stores");
    choose(form->gst_combo, "GST 5%");
    retype(form->amount_input, "1000");
    // The base includes the tax: 0.1% of 1000 + 50 is 1.05, where 1000 alone would give 1.00.
    EXPECT_EQ(form->tcs_input->text(), "1.05");
    EXPECT_TRUE(form->breakdown_label->text().endsWith(QStringLiteral("   TCS (0.1%): \u20b91.05")));
    EXPECT_EQ(form->net_label->text(), QStringLiteral("Net Amount:  \u20b91,051.05"));
    retype(form->tcs_input, "99");
    EXPECT_EQ(form->tcs_input->text(), "1.05");
}
