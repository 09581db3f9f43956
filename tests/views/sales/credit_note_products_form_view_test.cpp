// The note-by-products page at the keyboard: rows of the invoice row without an owner, the live tax
// and net lines with TCS, the save handing back to the list, the warehouse box following the voucher
// type, Tab out of an empty row, and an edit reopening the stored lines without offering batches.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/sales/credit_notes.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/catalog/select_batch_dialog.h"
#include "views/sales/credit_note_products_form_view.h"
#include "views/sales/invoice_item_row_widget.h"
#include "views/shell/dialogs.h"
#include "views/widgets/mui_combo_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::add_record;
using orva::testing::retype;
using orva::testing::focused;
using orva::testing::pick;
using orva::testing::type_and_leave;

namespace {

// Drives one credit and debit note form by key presses and clicks, then checks both what its
// widgets show and what the database holds. SetUp places the company in Maharashtra and adds a
// customer of state code 27 and a supplier of state code 29, so the party a test chooses decides
// how the tax is split. A test changes the settings first, then calls load_note, and works on the
// rows after that. Stored results are read back through notes() and lines_of(), which open their
// own sessions and so see committed data.
class NoteByProducts : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // The clock is fixed before anything is seeded or built, so records and form share one
        // date; the null QDateTime in TearDown releases it again.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(9, 15)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        s.exec("UPDATE company SET state = 'Maharashtra' WHERE id = ?", {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        main_wh = s.scalar("SELECT id FROM warehouse WHERE company_id = ?", {company}).toLongLong();
        // The state must be committed here, because the helpers below are not handed this session
        // and add their records on their own.
        s.commit();
        local = *add_record<Customer>([&](Customer& c) {
                     c.name = "Local Stores";
                     c.state_code = "27";
                     c.company_id = company;
                 }).id;
        far = *add_record<Supplier>([&](Supplier& p) {
                   p.name = "Far Mills";
                   p.state_code = "29";
                   p.company_id = company;
               }).id;
        // The sale rate includes the tax: 118 at 18 % is 100.00 net plus 18.00 tax. The figures
        // expected in the tests rest on that.
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.name = "Soap";
            p.tax_percentage = 18;
            p.sale_rate = 118;
            p.base_unit_id = pcs;
            p.opening_stock_qty = 10;
        });
        form = std::make_unique<CreditNoteProductsFormView>();
        form->current_user = owner;
        form->resize(1600, 900);
        // Keyboard focus needs an active window, so the form is shown and activated before a test
        // types into it.
        orva::testing::show_active(form.get());
    }
    void TearDown() override {
        // The form is destroyed while the fixed clock and the base fixture's members still exist,
        // since those go only after this method.
        form.reset();
        clock::set_fixed_now(QDateTime());
    }
    // Commits in a session of its own, so that a form loaded afterwards reads the new settings.
    // Call it before load_note.
    void exec_sql(const QString& sql, const QVariantList& params = {}) {
        Session s;
        s.exec(sql, params);
        s.commit();
    }
    std::vector<CreditNote> notes() {
        Session s;
        return database::select<CreditNote>(s, "company_id = ?", {company}, "id");
    }
    std::vector<CreditNoteItem> lines_of(qint64 id) {
        Session s;
        return database::select<CreditNoteItem>(s, "cn_id = ?", {id}, "id");
    }
    InvoiceItemRowWidget* row(int i) { return form->row_at(i); }
    // Counts the batch pickers that open and closes each with its general stock entry.
    void count_pickers(dialogs::Recorder& rec) {
        // Other dialogs get the same Rejected answer but are not counted. The handler captures the
        // fixture, so the recorder has to be local to a test.
        rec.on_exec = [this](QDialog* d) {
            if (qobject_cast<SelectBatchDialog*>(d)) ++pickers;
            return int(QDialog::Rejected);
        };
    }
    // Pending events are handled first so that the dialog has finished closing; then the form is
    // made active, without which the next typed keys would find no focused field.
    void back_from_dialog() {
        QApplication::processEvents();
        QApplication::setActiveWindow(form.get());
    }

    qint64 company = 0, pcs = 0, main_wh = 0, local = 0, far = 0, soap = 0;
    int pickers = 0;
    User owner;
    std::unique_ptr<CreditNoteProductsFormView> form;
};

}  // namespace

TEST_F(NoteByProducts, TypedCustomerNoteWithTcsShowsAndStoresEveryFigure) {
    // Both TCS switches and the 1 % rate are stored before the form opens, so the new note starts
    // with them in force.
    exec_sql("UPDATE invoicesettings SET tcs_enabled = 1, tcs_cn_dn_enabled = 1, tcs_percentage = 1 WHERE company_id = ?",
             {company});
    dialogs::Recorder rec;
    count_pickers(rec);
    form->load_note(std::nullopt, "Credit Note", company);
    EXPECT_EQ(form->title_label->text(), "New Credit Note (Products)");
    EXPECT_EQ(form->save_btn->text(), "Save Credit Note");
    EXPECT_EQ(form->voucher_no_input->text(), "CN0001");
    ASSERT_EQ(form->line_rows.size(), 1);
    // isHidden asks about the widget's own flag, whereas isVisible would also turn false because
    // of a hidden parent.
    EXPECT_TRUE(row(0)->sch_disc_input->isHidden());
    EXPECT_FALSE(row(0)->batch_btn->isHidden());

    pick(form->party_combo, "Local", form->date_input);
    pick(row(0)->product_combo, "Soap", row(0)->unit_combo);
    // The product's own rate, and the batch picker offered once after the pick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pickers == 1; }, 10000));
    back_from_dialog();
    EXPECT_EQ(row(0)->rate_input->text(), "118.00");
    retype(row(0)->qty_input, "2");
    EXPECT_EQ(row(0)->total_lbl->text(), "236.00");
    // Two pieces make 236.00 with tax, which is 200.00 net and 36.00 tax, halved into CGST and
    // SGST for a customer in the home state. TCS is 1 % of the 236.00, so 2.36, and the net total
    // is 236.00 + 2.36 = 238.36.
    EXPECT_EQ(form->subtotal_lbl->text(),
              QStringLiteral("Subtotal: \u20b9200.00   CGST: \u20b918.00  SGST: \u20b918.00   TCS (1.0%): \u20b92.36"));
    EXPECT_EQ(form->grand_total_lbl->text(), QStringLiteral("Net Total: \u20b9238.36"));
    // A customer's TCS is always the computed one.
    EXPECT_EQ(form->tcs_input->text(), "2.36");
    // The typed 50 is replaced by the computed 2.36 on leaving the field. A supplier's note
    // behaves otherwise: the edit test below types 12 and finds it stored.
    retype(form->tcs_input, "50");
    EXPECT_EQ(form->tcs_input->text(), "2.36");
    retype(form->narration_input, "Returned damaged");

    QSignalSpy saved(form.get(), &CreditNoteProductsFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    // A refused save explains itself in a dialog, so the failure message quotes the last one; the
    // check for empty keeps back() off an empty list.
    ASSERT_EQ(saved.count(), 1) << (rec.shown.empty() ? "" : rec.shown.back().text.toStdString());
    const auto stored = notes();
    ASSERT_EQ(stored.size(), 1u);
    const CreditNote& n = stored[0];
    EXPECT_EQ(n.cn_number, "CN0001");
    EXPECT_EQ(n.note_type, "Products");
    EXPECT_EQ(n.party_name, "Local Stores");
    EXPECT_EQ(n.narration, "Returned damaged");
    EXPECT_DOUBLE_EQ(n.amount, 200.0);
    EXPECT_DOUBLE_EQ(n.cgst, 18.0);
    EXPECT_DOUBLE_EQ(n.sgst, 18.0);
    EXPECT_DOUBLE_EQ(n.tax_amount, 36.0);
    EXPECT_DOUBLE_EQ(n.tcs_amount, 2.36);
    EXPECT_DOUBLE_EQ(n.net_amount, 238.36);
    const auto items = lines_of(*n.id);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(items[0].total, 236.0);
    // No warehouse was chosen on the row, yet the stored line carries the company's own.
    EXPECT_EQ(items[0].warehouse_id, main_wh);
    Session s;
    EXPECT_EQ(s.scalar("SELECT username FROM audit_log WHERE module = 'Credit Notes'").toString(), owner.username);
}

TEST_F(NoteByProducts, WarehouseBoxFollowsTheVoucherType) {
    exec_sql("UPDATE invoicesettings SET warehouse_enabled = 1 WHERE company_id = ?", {company});
    form->load_note(std::nullopt, "Debit Note", company);
    EXPECT_EQ(form->title_label->text(), "New Debit Note (Products)");
    EXPECT_EQ(form->save_btn->text(), "Save Debit Note");
    EXPECT_EQ(form->voucher_no_input->text(), "DN0001");
    EXPECT_TRUE(form->warehouse_header->isVisible());
    // A second row shows that the switch of voucher type reaches the rows already present and not
    // just the first.
    form->add_item_row();
    ASSERT_EQ(form->line_rows.size(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(row(i)->warehouse_combo->isEnabled()) << i;
    // Changing the type of a new note proposes a number from the other series, DN0001 becoming
    // CN0001, and locks the warehouse boxes that a debit note leaves open.
    form->voucher_type_combo->setCurrentIndex(form->voucher_type_combo->findText("Credit Note"));
    EXPECT_EQ(form->voucher_no_input->text(), "CN0001");
    EXPECT_EQ(form->save_btn->text(), "Save Credit Note");
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(row(i)->warehouse_combo->isEnabled()) << i;
}

TEST_F(NoteByProducts, TabOutOfTheEmptyRowGoesToTheNarrationAndRefusalsAreBoxes) {
    form->load_note(std::nullopt, "Credit Note", company);
    dialogs::Recorder rec;
    pick(form->party_combo, "Local", form->date_input);
    // The discount is the field from which Tab leaves a row. As no product was picked, the row is
    // dropped instead of a new one being added.
    row(0)->disc_input->setFocus();
    QTest::keyClick(row(0)->disc_input, Qt::Key_Tab);
    // The focus arrives with a delay, hence the wait; the row count is read after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->narration_input); }, 10000));
    EXPECT_TRUE(form->line_rows.isEmpty());
    QSignalSpy saved(form.get(), &CreditNoteProductsFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    // Exactly one box also shows that removing the empty row raised no message of its own.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Validation");
    EXPECT_EQ(rec.shown[0].text, "At least one product is required.");

    // Adding a row gets past the first refusal and meets the next check, which names the row
    // counting from 1.
    QTest::mouseClick(form->add_btn, Qt::LeftButton);
    ASSERT_EQ(form->line_rows.size(), 1);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().text, "Product not selected on row 1.");
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(notes().empty());
}

TEST_F(NoteByProducts, EditReopensTheStoredLinesWithoutOfferingBatches) {
    credit_notes::ProductsNoteInput in;
    in.company_id = company;
    in.voucher_type = "Debit Note";
    in.party_type = "Supplier";
    in.party_id = far;
    in.party_name = "Far Mills";
    in.date = QDate(2026, 12, 20);
    in.tcs_text = "10";
    in.narration = "Short supply";
    // The strings start with quantity, rate and discount. Line one is 236.00 gross and 200.00 net;
    // line two is 105 less 5 %, so 99.75 gross and 84.53 net.
    in.lines = {{soap, pcs, std::nullopt, {"2", "118", "0", "", ""}}, {soap, pcs, std::nullopt, {"1", "105", "5", "", ""}}};
    const auto r = credit_notes::save_products_note(in, owner);
    ASSERT_TRUE(r.ok);

    dialogs::Recorder rec;
    count_pickers(rec);
    form->load_note(r.id, "Debit Note", company);
    // A picker opens some time after its product is set, so the test waits before it counts;
    // checked at once, zero would prove nothing.
    QTest::qWait(200);
    EXPECT_EQ(pickers, 0);
    EXPECT_EQ(form->title_label->text(), "Edit Debit Note (Products)");
    EXPECT_EQ(form->voucher_no_input->text(), "DN0001");
    EXPECT_EQ(form->party_type_combo->currentText(), "Supplier");
    EXPECT_EQ(form->party_combo->currentText(), "Far Mills");
    EXPECT_EQ(form->date_input->date(), QDate(2026, 12, 20));
    EXPECT_EQ(form->narration_input->text(), "Short supply");
    // Stored amounts return as numbers with a decimal, so the "10" given above reads "10.0".
    EXPECT_EQ(form->tcs_input->text(), "10.0");
    ASSERT_EQ(form->line_rows.size(), 2);
    EXPECT_EQ(row(0)->qty_input->text(), "2.0");
    EXPECT_EQ(row(1)->rate_input->text(), "105.0");
    EXPECT_EQ(row(1)->disc_input->text(), "5.0");
    // Inter-state supplier: IGST on 200.00 + 84.53.
    EXPECT_EQ(form->subtotal_lbl->text(), QStringLiteral("Subtotal: \u20b9284.53   IGST: \u20b951.22   TCS: \u20b910.00"));

    retype(form->tcs_input, "12");
    QSignalSpy saved(form.get(), &CreditNoteProductsFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    const auto stored = notes();
    // Still one note under its old number, and two lines below: the edit replaces what was stored
    // and does not add to it.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].cn_number, "DN0001");
    EXPECT_DOUBLE_EQ(stored[0].tcs_amount, 12.0);
    // The supplier's typed TCS enters the net amount unchanged: 284.53 + 51.22 + 12.00 = 347.75.
    EXPECT_DOUBLE_EQ(stored[0].net_amount, 284.53 + 51.22 + 12.0);
    EXPECT_EQ(lines_of(*stored[0].id).size(), 2u);
}
