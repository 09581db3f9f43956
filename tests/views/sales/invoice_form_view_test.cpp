// The sales invoice form driven at the keyboard over a real database: a new invoice from customer to
// save, an edit that changes nothing, an edit whose save fails part-way, a stock refusal, another
// company's invoice, the row walk and reorder, and the routes of the workspace.
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/data/product_import.h"
#include "core/db/database.h"
#include "core/sales/document_lookups.h"
#include "core/sales/invoice_save.h"
#include "core/stock/batchsystem.h"
#include "support/batch_stock.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "support/views/typing.h"
#include "views/catalog/select_batch_dialog.h"
#include "views/catalog/stock_warning_dialog.h"
#include "views/sales/invoice_form_view.h"
#include "views/sales/invoice_item_row_widget.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
#include "views/shell/workspace_view.h"
#include "views/sales/invoices_view.h"
#include "views/widgets/mui_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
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

// Drives the sales invoice form like a user at the keyboard and compares the widgets, the stored
// invoice, the stock of batch B1 and the invoice number counter. SetUp seeds a company, a retail
// customer in its own state and one product sold by piece or by box of 12. Settings and stock are
// changed before load_invoice, which fills the form from them, and a dialogs::Recorder answers the
// dialogs that a step opens. Two tests with a workspace of their own first destroy the fixture's
// form or replace it by the workspace's; reads for comparison go through fresh sessions.
class InvoiceForm : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // Both parts are used: the date is proposed for a new invoice, and the time 09:15 is
        // stored with it.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(9, 15)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        // The customer's code 27 belongs to this state, which is why 18 % appears as CGST 9 % plus
        // SGST 9 %.
        s.exec("UPDATE company SET state = 'Maharashtra' WHERE id = ?", {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        // The type does two jobs: it appears in brackets after the customer's name, and it is what
        // the scheme in the first test is tied to.
        retail = s.scalar("SELECT id FROM customertype WHERE company_id = ? AND name = 'Retail'", {company}).toLongLong();
        s.commit();
        box = *add_record<Unit>([&](Unit& u) { u.name = "BOX"; u.company_id = company; }).id;
        local = *add_record<Customer>([&](Customer& c) {
                     c.name = "Local Stores";
                     c.state_code = "27";
                     c.customer_type_id = retail;
                     c.company_id = company;
                 }).id;
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.name = "Soap";
            p.tax_percentage = 18;
            p.sale_rate = 118;
            p.mrp = 130;
            p.base_unit_id = pcs;
            p.opening_stock_qty = 100;
        });
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {  // kept without a company, as the product form does
            m.product_id = soap;
            m.unit_id = box;
            // A box holds 12 pieces, so its rate of 1416 equals 12 times 118. Stock is kept in
            // pieces: two boxes take 24.
            m.conversion_rate = 12;
            m.sale_rate = 1416;
        });
        // Together with the opening stock of 100 this leaves room for the ordinary saves; tests
        // about shortage lower both sources.
        stock_batch("B1", 60);
        form = std::make_unique<InvoiceFormView>();
        form->current_user = owner;
        form->resize(1600, 900);
        orva::testing::show_active(form.get());
    }
    void TearDown() override {
        // Tests that use the workspace have already emptied the pointer; a second reset does
        // nothing.
        form.reset();
        clock::set_fixed_now(QDateTime());
    }
    // The batch enters by a purchase, so its quantity stands both in productbatch and in
    // purchaseinvoiceitem. A test that changes the stock has to keep the two in step.
    void stock_batch(const QString& batch, double qty) {
        orva::testing::add_purchased_batch(company, soap, pcs, batch, qty);
    }
    void exec_sql(const QString& sql, const QVariantList& params = {}) {
        Session s;
        s.exec(sql, params);
        s.commit();
    }
    // The stock in pieces. The result is dereferenced at once, so B1 must exist in this company.
    double batch_counter() { return batchsystem::get_batch_by_number(soap, "B1", company)->stock_qty; }
    // The number the next invoice will take: 1 in a new company, 2 after the first save.
    qint64 counter() {
        Session s;
        return s.scalar("SELECT next_invoice_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong();
    }
    std::vector<Invoice> invoices() {
        Session s;
        return database::select<Invoice>(s, "company_id = ?", {company});
    }
    std::vector<InvoiceItem> lines_of(qint64 id) {
        Session s;
        return database::select<InvoiceItem>(s, "invoice_id = ?", {id});
    }
    InvoiceItemRowWidget* row(int i) { return form->row_at(i); }
    // The offscreen platform does not hand activation back to the page when a dialog closes.
    void back_from_dialog() {
        QApplication::processEvents();
        QApplication::setActiveWindow(form.get());
    }
    // Answers the batch picker with the given row of its table (0 is the general stock).
    void pick_batch_row(dialogs::Recorder& rec, int table_row, int* picks) {
        // This replaces the earlier handler, so a test calls it again before a pick that should
        // choose another row.
        rec.on_exec = [table_row, picks](QDialog* d) {
            if (auto* picker = qobject_cast<SelectBatchDialog*>(d)) {
                // The handler stands in for the running of the dialog, so it has to show the
                // picker itself, select and click, and then return the result that the click left.
                picker->show();
                picker->table->selectRow(table_row);
                QTest::mouseClick(picker->select_btn, Qt::LeftButton);
                ++*picks;
                picker->hide();
                return picker->result();
            }
            return int(QDialog::Rejected);
        };
    }
    // A new invoice to Local Stores of 20 December, without lines and footer amounts.
    sales::InvoiceDraft new_draft() {
        sales::InvoiceDraft d;
        d.company_id = company;
        d.customer_id = local;
        d.number = sales::propose_invoice_number(company);
        d.invoice_date = QDate(2026, 12, 20);
        d.due_date = QDate(2026, 12, 30);
        // Amounts are passed as text, as the form's fields hold them. The second one is the
        // previous balance.
        d.footer = {"0", "0", "0", "0"};
        return d;
    }
    // A stored invoice saved through the core: 5 pieces without batch and two boxes of batch B1.
    qint64 stored_invoice() {
        sales::InvoiceDraft d = new_draft();
        d.footer = {"0", "12.5", "0", "0"};
        // The strings are quantity, rate, discount %, scheme % and flat scheme amount. The edit
        // test looks for the second line's 5, 6.9 and 10 in the matching boxes.
        d.lines = {{soap, pcs, {}, std::nullopt, {"5", "118", "0", "0", "0"}},
                   {soap, box, "B1", std::nullopt, {"2", "1416", "5", "6.9", "10"}}};
        const auto out = sales::save_invoice(d, owner);
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        return out.invoice_id;
    }

    qint64 company = 0, pcs = 0, box = 0, retail = 0, local = 0, soap = 0;
    User owner;
    std::unique_ptr<InvoiceFormView> form;
};

}  // namespace

TEST_F(InvoiceForm, ANewInvoiceTypedAtTheKeyboardIsStoredAsTheArithmeticSays) {
    exec_sql("UPDATE invoicesettings SET schemes_enabled = 1 WHERE company_id = ?", {company});
    // The scheme is tied to the retail type, which is the type of Local Stores, so it applies to
    // this invoice.
    add_record<Scheme>([&](Scheme& s) {
        s.name = "Winter";
        s.discount_value = 10;
        s.customer_type_id = retail;
        s.company_id = company;
    });
    dialogs::Recorder rec;
    int picks = 0;
    form->load_invoice(std::nullopt, company);

    // A new invoice: one empty row, the proposed number, today, zeros, and the focus on the customer.
    EXPECT_EQ(form->title_label->text(), "Add Invoice");
    EXPECT_EQ(form->save_btn->text(), "Create Invoice");
    ASSERT_EQ(form->line_rows.size(), 1);
    EXPECT_EQ(form->num_input->text(), "INV0001");
    EXPECT_EQ(form->date_input->date(), QDate(2026, 12, 26));
    EXPECT_EQ(form->due_input->date(), QDate(2026, 12, 26));
    EXPECT_EQ(form->paid_input->text(), "0");
    EXPECT_TRUE(form->apply_schemes_btn->isVisible());
    // The focus is set with a delay after loading, so it is waited for before the first key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->customer_combo); }, 10000));

    pick(form->customer_combo, "local", form->due_input);
    EXPECT_EQ(form->customer_combo->currentText(), "Local Stores (retail)");
    QTest::keyClick(form->due_input, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(row(0)->product_combo); }, 10000));

    // First row: Soap from batch B1, two boxes.
    pick_batch_row(rec, 1, &picks);
    // The batch picker opens after the product has been chosen, so the handler for it has to be in
    // place before this pick. Table row 1 is B1, since row 0 is the general stock.
    pick(row(0)->product_combo, "soap", row(0)->unit_combo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picks == 1; }, 10000));
    back_from_dialog();
    EXPECT_EQ(row(0)->batch_btn->text(), "Batch: B1");
    EXPECT_EQ(row(0)->selected_batch_number, "B1");
    EXPECT_EQ(row(0)->rate_input->text(), "118.00");
    EXPECT_EQ(row(0)->gst_lbl->text(), "CGST 9% + SGST 9%");
    row(0)->unit_combo->setFocus();
    // One step down in the unit list goes from PCS to BOX, and the rate changes to the box's own
    // sale rate.
    QTest::keyClick(row(0)->unit_combo, Qt::Key_Down);
    EXPECT_EQ(row(0)->unit_combo->currentText(), "BOX");
    EXPECT_EQ(row(0)->rate_input->text(), "1416.00");
    EXPECT_EQ(row(0)->selected_batch_number, "B1");  // a unit change keeps the batch
    retype(row(0)->qty_input, "2");
    // Tab out of the discount of a filled last row appends a row and moves the focus to its
    // product.
    QTest::keyClick(row(0)->disc_input, Qt::Key_Tab);
    ASSERT_EQ(form->line_rows.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(row(1)->product_combo); }, 10000));

    // Second row: Soap from general stock, three pieces with 10 % off.
    pick_batch_row(rec, 0, &picks);
    pick(row(1)->product_combo, "soap", row(1)->qty_input);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picks == 2; }, 10000));
    back_from_dialog();
    EXPECT_EQ(row(1)->batch_btn->text(), "General Stock");
    // General stock is stored as an empty batch number, not as the text on the button.
    EXPECT_TRUE(row(1)->selected_batch_number.isEmpty());
    retype(row(1)->qty_input, "3");
    retype(row(1)->disc_input, "10");
    QTest::keyClick(row(1)->disc_input, Qt::Key_Tab);
    ASSERT_EQ(form->line_rows.size(), 3);
    // Tab out of an empty row removes it and lands on Manual Discount.
    QTest::keyClick(row(2)->disc_input, Qt::Key_Tab);
    EXPECT_EQ(form->line_rows.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->mdisc_input); }, 10000));

    // The scheme's 10 % goes into the scheme field of both rows. The second row's own discount of
    // 10 % is a separate field and stays beside it.
    QTest::mouseClick(form->apply_schemes_btn, Qt::LeftButton);
    EXPECT_EQ(row(0)->sch_disc_input->text(), "10");
    EXPECT_EQ(row(1)->sch_disc_input->text(), "10");
    EXPECT_EQ(row(0)->sch_flat_input->text(), "0");
    EXPECT_TRUE(row(0)->sch_disc_input->toolTip().startsWith("Applied Schemes:"));

    QTest::keyClick(form->mdisc_input, Qt::Key_Tab);
    retype(form->prev_input, "50");

    // The expected money comes from the same core function, given the very texts in the fields;
    // that is why the doubles below can be compared exactly.
    const sales::LineMoney first = sales::line_money({"2", "1416.00", "0", "10", "0"}, 18, true);
    const sales::LineMoney second = sales::line_money({"3", "118.00", "10", "10", "0"}, 18, true);
    const double total = first.taxable + second.taxable + first.tax + second.tax + 50;
    // The marker %1 occurs twice and arg fills both: with nothing paid, the remainder is the whole
    // total, including the previous balance of 50.
    EXPECT_EQ(form->grand_total_lbl->text(), QStringLiteral("Total: ₹%1   Paid: ₹0.00   Remaining: ₹%1").arg(fmt2(total)));

    QSignalSpy saved(form.get(), &InvoiceFormView::save_success);
    // The save is started with Return on the focused button, so the whole entry works without the
    // mouse.
    form->save_btn->setFocus();
    QTest::keyClick(form->save_btn, Qt::Key_Return);
    ASSERT_EQ(saved.count(), 1) << (rec.texts().isEmpty() ? std::string() : rec.texts().last().toStdString());

    const auto stored = invoices();
    ASSERT_EQ(stored.size(), 1u);
    const Invoice& h = stored[0];
    EXPECT_EQ(h.invoice_number, "INV0001");
    EXPECT_EQ(h.customer_id, local);
    // The form holds a date alone; the stored value takes its time from the clock.
    EXPECT_EQ(h.invoice_date, QDateTime(QDate(2026, 12, 26), QTime(9, 15)));
    EXPECT_EQ(h.subtotal, first.taxable + second.taxable);
    EXPECT_EQ(h.cgst, first.cgst_amount + second.cgst_amount);
    EXPECT_EQ(h.previous_balance, 50.0);
    EXPECT_EQ(h.total, total);
    const auto items = lines_of(*h.id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].unit_id, box);
    EXPECT_EQ(items[0].batch_number, "B1");
    EXPECT_EQ(items[0].scheme_disc_pct, 10.0);
    EXPECT_EQ(items[0].taxable_amount, first.taxable);
    EXPECT_EQ(items[0].total, first.total);
    EXPECT_TRUE(items[1].batch_number.isEmpty());
    EXPECT_EQ(items[1].discount_percent, 10.0);
    EXPECT_EQ(items[1].total, second.total);
    // Two boxes are 24 pieces out of 60. The three pieces from general stock leave the batch as it
    // is.
    EXPECT_EQ(batch_counter(), 60.0 - 24.0);
    EXPECT_EQ(counter(), 2);
    Session s;
    const auto entry = database::first<AuditLog>(s, "module = 'Invoices'");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->action, "Create");
    EXPECT_EQ(entry->username, "owner");
    // The entry must quote the same rounded total as the form's footer.
    EXPECT_EQ(entry->details, QStringLiteral("Invoice 'INV0001' (Total: ₹%1) was created successfully.").arg(fmt2(total)));
}

TEST_F(InvoiceForm, AfterTheBatchPickerTheRowGoesOnAtItsQuantityAndNoListOpensByItself) {
    dialogs::Recorder rec;
    int picks = 0;
    form->load_invoice(std::nullopt, company);
    pick(form->customer_combo, "local", form->due_input);
    pick_batch_row(rec, 1, &picks);
    // The product picked from its list with the keyboard; the focus is still in the product field.
    MUIComboBox* product = row(0)->product_combo;
    // This types without leaving the field, so the list of matches stays open for the keys that
    // follow.
    orva::testing::type_into(product, "soap");
    QAbstractItemView* list = product->comp->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    // While it is open the popup list takes the keys, so Down and Return are sent to it and not to
    // the combo box.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    back_from_dialog();  // nor from a closing list
    ASSERT_TRUE(QTest::qWaitFor([&] { return picks == 1; }, 10000));
    back_from_dialog();
    // A list that opened again would do so a little after the picker closes, so time is given for
    // it before the check.
    QTest::qWait(150);
    EXPECT_EQ(row(0)->selected_batch_number, "B1");
    EXPECT_TRUE(focused(row(0)->qty_input));
    EXPECT_FALSE(list->isVisible()) << "the product list opened again";
    // The next typing goes to the quantity.
    QTest::keyClicks(QApplication::focusWidget(), "200");
    // The digits replace the quantity of 1 that a row starts with; had that text not been
    // selected, they would have joined it.
    EXPECT_EQ(row(0)->qty_input->text(), "200");
    EXPECT_EQ(row(0)->product_combo->currentText(), "Soap (123456789) - MRP: ₹130");
}

TEST_F(InvoiceForm, AnEditThatChangesNothingSavesWithTheStoredValuesShownAsStored) {
    // The stored batch line takes every box the batch had.
    exec_sql("UPDATE productbatch SET stock_qty = 24");
    // Both records of the batch are cut to 24 pieces, just the two boxes of the stored invoice.
    // Saving the edit then works only if the invoice's own 24 pieces count as available again.
    exec_sql("UPDATE purchaseinvoiceitem SET quantity = 24");
    // With this option on, a reopened line could be given the customer's last rate; the stored
    // 1416 has to stay.
    exec_sql("UPDATE invoicesettings SET enable_customer_last_sale_rate = 1 WHERE company_id = ?", {company});
    const qint64 id = stored_invoice();
    ASSERT_EQ(batch_counter(), 0.0);
    dialogs::Recorder rec;
    int picks = 0;
    // If a picker did open, it would put the line on general stock and raise the count, so the
    // fault would show twice.
    pick_batch_row(rec, 0, &picks);

    form->load_invoice(id, company);
    EXPECT_EQ(form->title_label->text(), "Edit Invoice");
    EXPECT_EQ(form->save_btn->text(), "Save Changes");
    EXPECT_EQ(form->num_input->text(), "INV0001");
    EXPECT_EQ(form->date_input->date(), QDate(2026, 12, 20));
    EXPECT_EQ(form->prev_input->text(), "12.5");
    EXPECT_EQ(form->paid_input->text(), "0.0");
    ASSERT_EQ(form->line_rows.size(), 2);
    EXPECT_EQ(row(0)->qty_input->text(), "5.0");
    EXPECT_EQ(row(1)->unit_combo->currentText(), "BOX");
    EXPECT_EQ(row(1)->rate_input->text(), "1416.0");
    EXPECT_EQ(row(1)->disc_input->text(), "5.0");
    EXPECT_EQ(row(1)->batch_btn->text(), "Batch: B1");
    EXPECT_EQ(row(1)->sch_disc_input->text(), "6.9");
    EXPECT_EQ(row(1)->sch_flat_input->text(), "10.00");
    EXPECT_EQ(row(1)->product_combo->currentText(), "Soap (123456789) - MRP: ₹130");
    QTest::qWait(100);
    EXPECT_EQ(picks, 0);  // stored lines offer no batch picker

    QSignalSpy saved(form.get(), &InvoiceFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1) << (rec.texts().isEmpty() ? std::string() : rec.texts().last().toStdString());
    // The edit gives back 24 pieces and takes 24, so the batch ends where it was, at zero.
    EXPECT_EQ(batch_counter(), 0.0);
    // An edit keeps its number and uses up none; the counter moved once, when the invoice was
    // first saved.
    EXPECT_EQ(counter(), 2);
    const auto items = lines_of(id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].scheme_disc_pct, 6.9);
    EXPECT_EQ(items[1].rate, 1416.0);
    Session s;
    // A save without changes is still recorded as one update.
    EXPECT_EQ(database::count<AuditLog>(s, "module = 'Invoices' AND action = 'Update'"), 1);
}

TEST_F(InvoiceForm, AnEditWhoseSaveFailsPartWayLeavesTheInvoiceAndCountersAsTheyWere) {
    const qint64 id = stored_invoice();
    const Invoice before = invoices()[0];
    const auto lines_before = lines_of(id);
    const double counter_before = batch_counter();
    // The two triggers stop the save at different depths. The first refuses a new line with
    // quantity 3. The second refuses the batch stock: 60 less three boxes is 24, which is below
    // 30, while the 36 already there and the 60 after giving back pass.
    const char* triggers[] = {
        "CREATE TRIGGER fail BEFORE INSERT ON invoiceitem WHEN NEW.quantity = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END",
        "CREATE TRIGGER fail BEFORE UPDATE OF stock_qty ON productbatch WHEN NEW.stock_qty < 30 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
    };
    for (const char* trigger : triggers) {
        exec_sql(trigger);
        dialogs::Recorder rec;
        // Loading again throws away what was typed in the round before, so the second round starts
        // from the stored invoice too.
        form->load_invoice(id, company);
        ASSERT_EQ(form->line_rows.size(), 2);
        retype(row(0)->qty_input, "3");
        retype(row(1)->qty_input, "3");
        retype(form->prev_input, "99");
        QSignalSpy saved(form.get(), &InvoiceFormView::save_success);
        ::testing::internal::CaptureStderr();
        // What the failing save writes to stderr is captured around the click and dropped, so that
        // the test log stays readable.
        QTest::mouseClick(form->save_btn, Qt::LeftButton);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved.count(), 0) << trigger;
        ASSERT_EQ(rec.shown.size(), 1u) << trigger;
        EXPECT_EQ(rec.shown[0].title, "Error");

        const Invoice after = invoices()[0];
        EXPECT_EQ(after.previous_balance, before.previous_balance);
        EXPECT_EQ(after.total, before.total);
        const auto lines_after = lines_of(id);
        ASSERT_EQ(lines_after.size(), lines_before.size());
        for (size_t i = 0; i < lines_after.size(); ++i) {
            // Comparing the ids as well tells untouched lines from lines that were deleted and
            // written again with equal quantities.
            EXPECT_EQ(lines_after[i].id, lines_before[i].id);
            EXPECT_EQ(lines_after[i].quantity, lines_before[i].quantity);
        }
        EXPECT_EQ(batch_counter(), counter_before);
        EXPECT_EQ(counter(), 2);
        // Both triggers bear the same name, so the first must be gone before the second can be
        // created; it would also block later writes.
        exec_sql("DROP TRIGGER fail");
    }
}

TEST_F(InvoiceForm, AStockRefusalShowsTheWarningAndSavesNothing) {
    // This statement and the next two leave 10 pieces available: the opening stock is 10, the
    // purchase is emptied and batches are switched off.
    exec_sql("UPDATE product SET opening_stock_qty = 10 WHERE id = ?", {soap});
    exec_sql("UPDATE purchaseinvoiceitem SET quantity = 0");
    exec_sql("UPDATE invoicesettings SET batch_system_enabled = 0 WHERE company_id = ?", {company});
    form->load_invoice(std::nullopt, company);
    dialogs::Recorder rec;
    // The dialog's texts are copied while it is open, because its labels may not outlive the
    // handler.
    struct Seen {
        QString title, product, available, attempted, message;
    } seen;
    rec.on_exec = [&](QDialog* d) {
        if (auto* w = qobject_cast<StockWarningDialog*>(d)) {
            seen = {w->windowTitle(), w->product_label->text(), w->available_label->text(),
                    w->attempted_label ? w->attempted_label->text() : QString(), w->message_label->text()};
        }
        return int(QDialog::Accepted);
    };
    pick(form->customer_combo, "local", form->due_input);
    pick(row(0)->product_combo, "soap", row(0)->qty_input);
    // Six pieces pass alone, but the two rows ask for 12 together and 10 are there, so the check
    // has to add up the rows of one product. In boxes that is 10 / 12 = 0.83 and 12 / 12 = 1.00.
    retype(row(0)->qty_input, "6");
    QTest::keyClick(row(0)->disc_input, Qt::Key_Tab);
    pick(row(1)->product_combo, "soap", row(1)->qty_input);
    retype(row(1)->qty_input, "6");
    QSignalSpy saved(form.get(), &InvoiceFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(seen.title, "Stock Validation Alert");
    EXPECT_TRUE(seen.product.contains("Soap")) << seen.product.toStdString();
    EXPECT_TRUE(seen.available.contains("10.00 PCS (0.83 BOX)")) << seen.available.toStdString();
    EXPECT_TRUE(seen.attempted.contains("12.00 PCS (1.00 BOX)")) << seen.attempted.toStdString();
    EXPECT_EQ(seen.message, "Negative stock billing is disabled. The billed quantity exceeds available stock.");
    EXPECT_TRUE(invoices().empty());
    // A refused save uses up no number.
    EXPECT_EQ(counter(), 1);

    // Six and four make exactly the 10 available, which is allowed. The same form can be saved
    // after the refusal without loading it again.
    retype(row(1)->qty_input, "4");
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(InvoiceForm, AnotherCompanysInvoiceOpensNothing) {
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    const qint64 theirs = *add_record<Invoice>([&](Invoice& i) {
                               i.invoice_number = "THEIRS-1";
                               i.company_id = other;
                               // Customer and product are this company's own, so the invoice's
                               // company is the one thing that can keep it from opening.
                               i.customer_id = local;
                           }).id;
    add_record<InvoiceItem>([&](InvoiceItem& l) {
        l.invoice_id = theirs;
        l.product_id = soap;
        l.unit_id = pcs;
    });
    dialogs::Recorder rec;
    // The form takes the title of an edit but fills in nothing. Without a customer the save then
    // stops at its first check, before it could write over the other company's invoice.
    form->load_invoice(theirs, company);
    EXPECT_EQ(form->title_label->text(), "Edit Invoice");
    EXPECT_TRUE(form->line_rows.isEmpty());
    EXPECT_NE(form->num_input->text(), "THEIRS-1");
    EXPECT_EQ(form->customer_combo->currentIndex(), 0);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Customer is required.");
    Session s;
    EXPECT_EQ(database::get<Invoice>(s, theirs)->company_id, other);
}

TEST_F(InvoiceForm, UpAndDownWalkTheRowsAndTheGripReordersThem) {
    exec_sql("UPDATE invoicesettings SET batch_system_enabled = 0 WHERE company_id = ?", {company});
    form->load_invoice(std::nullopt, company);
    form->add_item_row();
    form->add_item_row();
    retype(row(0)->qty_input, "1");
    retype(row(1)->qty_input, "2");
    retype(row(2)->qty_input, "3");
    // The rows get their positions when pending layout events are handled, and the drag below is
    // worked out from those positions.
    QApplication::processEvents();
    DocumentLineRow* first = form->line_rows[0];
    DocumentLineRow* second = form->line_rows[1];
    DocumentLineRow* third = form->line_rows[2];

    row(0)->rate_input->setFocus();
    // Up and Down keep the column: from a rate they go to the rate of the next row. At either end
    // the focus stays, and Down on the last row adds none.
    QTest::keyClick(row(0)->rate_input, Qt::Key_Up);  // nothing above the first row
    EXPECT_TRUE(focused(row(0)->rate_input));
    QTest::keyClick(row(0)->rate_input, Qt::Key_Down);
    EXPECT_TRUE(focused(row(1)->rate_input));
    QTest::keyClick(row(1)->rate_input, Qt::Key_Down);
    QTest::keyClick(row(2)->rate_input, Qt::Key_Down);  // nor below the last
    EXPECT_TRUE(focused(row(2)->rate_input));
    EXPECT_EQ(form->line_rows.size(), 3);

    // A press and release without movement keeps the order.
    QTest::mousePress(first->drag_handle, Qt::LeftButton);
    // The pressed row is remembered until the button is released, then forgotten, even if nothing
    // moved.
    EXPECT_EQ(form->_drag_row, first);
    QTest::mouseRelease(first->drag_handle, Qt::LeftButton);
    EXPECT_EQ(form->line_rows, (QList<DocumentLineRow*>{first, second, third}));
    EXPECT_EQ(form->_drag_row, nullptr);

    // Dragged below the second row's middle, the first row lands after it.
    QTest::mousePress(first->drag_handle, Qt::LeftButton);
    // The middle of a row is the border. Two pixels below it count as past the second row, so the
    // target is index 1, the place the first row will have afterwards.
    const QPoint below_second = second->mapToGlobal(QPoint(5, second->height() / 2 + 2));
    // The drag step is called directly with a global position, which spares the test imitated
    // mouse movement.
    form->_update_row_drag(below_second);
    EXPECT_EQ(form->_drag_target_index, 1);
    QTest::mouseRelease(first->drag_handle, Qt::LeftButton);
    EXPECT_EQ(form->line_rows, (QList<DocumentLineRow*>{second, first, third}));
    // The list is reordered at once, but the widgets move when the layout runs; their heights on
    // screen are compared after that.
    QApplication::processEvents();
    EXPECT_LT(second->y(), first->y());
    EXPECT_LT(first->y(), third->y());
}

TEST_F(InvoiceForm, TheWorkspaceOpensTheFormForNewAndStoredInvoicesAndReturnsToTheList) {
    exec_sql("UPDATE invoicesettings SET batch_system_enabled = 0 WHERE company_id = ?", {company});
    // The workspace brings its own invoice form, so the fixture's is removed and cannot compete
    // for activation and focus.
    form.reset();
    WorkspaceView w;
    w.set_user(owner);
    w.resize(1600, 900);
    orva::testing::show_active(&w);
    dialogs::Recorder rec;
    QTest::keyClick(&w, Qt::Key_N);
    ASSERT_EQ(w.current_index(), Page::InvoiceForm);
    InvoiceFormView* page = w.invoice_form_view;
    EXPECT_EQ(page->title_label->text(), "Add Invoice");
    // The workspace has to hand its company and user on to the page; the form was not given them
    // by this test.
    EXPECT_EQ(page->company_id, company);
    ASSERT_TRUE(page->current_user);
    EXPECT_EQ(page->current_user->username, "owner");

    pick(page->customer_combo, "local", page->due_input);
    auto* line = page->row_at(0);
    pick(line->product_combo, "soap", line->qty_input);
    retype(line->qty_input, "4");
    QTest::mouseClick(page->save_btn, Qt::LeftButton);
    // The successful save leads back to the list. If it was refused, the last dialog text says
    // why.
    ASSERT_EQ(w.current_index(), Page::Invoices) << (rec.texts().isEmpty() ? std::string() : rec.texts().last().toStdString());
    const auto stored = invoices();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(lines_of(*stored[0].id)[0].quantity, 4.0);

    // The list's signal is emitted directly, which tests the route from it to the form. The form
    // is the same object as before, now loaded with the stored invoice.
    emit w.invoices_view->edit_invoice_clicked(*stored[0].id);
    ASSERT_EQ(w.current_index(), Page::InvoiceForm);
    EXPECT_EQ(page->title_label->text(), "Edit Invoice");
    ASSERT_EQ(page->line_rows.size(), 1);
    EXPECT_EQ(page->row_at(0)->qty_input->text(), "4.0");
    QTest::mouseClick(page->cancel_btn, Qt::LeftButton);
    EXPECT_EQ(w.current_index(), Page::Invoices);
    Session s;
    EXPECT_EQ(database::first<AuditLog>(s, "module = 'Invoices'")->username, "owner");
}

TEST_F(InvoiceForm, NothingIsCrampedUnderTheProgramsStyle) {
    // The style is applied before loading, so the rows are made and measured under it.
    orva::testing::apply_program_style(form.get());
    form->load_invoice(stored_invoice(), company);
    QTest::qWait(100);  // the layouts settle under the new style
    const QStringList cramped = orva::testing::cramped_widgets(form.get());
    EXPECT_TRUE(cramped.isEmpty()) << cramped.join('\n').toStdString();
}

TEST_F(InvoiceForm, AProductImportedOrChangedShowsInThePickerAtTheNextOpening) {
    // The list is read through the form's pointer at the call, so the function reports what the
    // latest load put there.
    auto names = [&] {
        QStringList out;
        for (const Product& p : *form->products_list) out << p.name;
        return out;
    };
    form->load_invoice(std::nullopt, company);
    EXPECT_EQ(names(), QStringList{"Soap"});
    // Imported from the sample workbook between two openings.
    const QString path = db.dir() + "/sample.xlsx";
    ASSERT_TRUE(imports::write_product_sample(path));
    // The sample workbook holds four products, and the import must take them all before the names
    // are compared.
    ASSERT_EQ(imports::import_products(*imports::read_records(path, imports::product_layout()).records, company, orva::testing::owner_of(company)).successes, 4);
    form->load_invoice(std::nullopt, company);
    const QStringList sample_names = {"Sample Product", "Cotton Cloth", "Steel Bottle", "Tea Pack"};
    EXPECT_EQ(names(), QStringList{"Soap"} + sample_names);
    // Renamed and given a further unit by a plain write, as a partner download writes them.
    exec_sql("UPDATE product SET name = 'Bath Soap' WHERE id = ?", {soap});
    // The rename went straight to the table, so the form can learn of it only by noticing the
    // change at this load.
    form->load_invoice(std::nullopt, company);
    EXPECT_EQ(names(), QStringList{"Bath Soap"} + sample_names);
    const qint64 sample = *std::find_if(form->products_list->begin(), form->products_list->end(),
                                        [](const Product& p) { return p.name == "Sample Product"; })->id;
    add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
        m.product_id = sample;
        m.unit_id = box;
        m.conversion_rate = 6;
    });
    form->load_invoice(std::nullopt, company);
    ASSERT_TRUE(form->_mu_cache.contains(sample));
    // The unit added last stands at the end of the product's list; its rate of 6 shows that the
    // cached units were read anew.
    EXPECT_EQ(form->_mu_cache.value(sample).back().first.conversion_rate, 6);
    // A customer added shows in the party box; one without a type by its name alone.
    add_record<Customer>([&](Customer& c) {
        c.name = "New Mart";
        c.customer_type = "";
        c.company_id = company;
    });
    form->load_invoice(std::nullopt, company);
    const int new_mart = form->customer_combo->findText("New Mart", Qt::MatchContains);
    ASSERT_GE(new_mart, 0);
    // The search above accepts a part of the text and would also find "New Mart ()", so the whole
    // text is compared here.
    EXPECT_EQ(form->customer_combo->itemText(new_mart), "New Mart") << "a customer without a type has no empty brackets";
}

namespace {

// The part of `w` the window shows: its rectangle cut by every widget it lies in, in window coordinates.
QRect shown_part(const QWidget* w) {
    // Starts from the widget's full rectangle and cuts it by one ancestor after another, up to the
    // window itself. A row half below its scroll area comes out half as high, and one wholly
    // outside comes out empty.
    QRect shown(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        shown &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return shown;
}

}  // namespace

TEST_F(InvoiceForm, EveryStoredLineCanBeBroughtIntoFullViewAtTheDefaultWindowSize) {
    sales::InvoiceDraft d = new_draft();
    // The quantities 1 to 12 add up to 78 pieces, within the opening stock of 100, so the save is
    // not refused.
    for (int i = 1; i <= 12; ++i) d.lines.push_back({soap, pcs, {}, std::nullopt, {QString::number(i), "118", "0", "0", "0"}});
    const auto saved = sales::save_invoice(d, owner);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    form.reset();
    WorkspaceView w;
    orva::testing::apply_program_style(&w);
    w.set_user(owner);
    w.resize(1200, 750);
    orva::testing::show_active(&w);
    w.show_edit_invoice(saved.invoice_id);
    InvoiceFormView* page = w.invoice_form_view;
    ASSERT_EQ(page->line_rows.size(), 12);
    QTest::qWait(50);
    // More lines than fit: the lines take all the height down to the totals, leaving no gap.
    const QWidget* dock = page->findChild<QWidget*>("bottom_dock");
    ASSERT_TRUE(dock);
    // The lines' area may end at most 30 pixels above the totals; a larger distance would be
    // height left unused.
    EXPECT_GE(shown_part(page->rows_scroll).bottom(), shown_part(dock).top() - 30);
    for (int i = 0; i < page->line_rows.size(); ++i) {
        auto* row = page->row_at(i);
        // Walking the quantities with Down, as the user does, brings each line into view.
        if (i == 0) {
            row->qty_input->setFocus();
        } else {
            QTest::keyClick(page->row_at(i - 1)->qty_input, Qt::Key_Down);
            // The scrolling follows the change of focus, so it gets a moment before the row is
            // measured.
            QTest::qWait(80);
        }
        ASSERT_TRUE(page->row_at(i)->qty_input->hasFocus()) << i;
        // The visible part equals the whole rectangle only when nothing of the row is cut off.
        EXPECT_EQ(shown_part(row), QRect(row->mapTo(&w, QPoint(0, 0)), row->size())) << "line " << i + 1;
    }
    // Opened again from the last line, it opens at its first.
    w.show_edit_invoice(saved.invoice_id);
    QTest::qWait(50);
    const QWidget* first = page->row_at(0);
    // The walk left the list scrolled to its end, so this fails if loading keeps the old scroll
    // position.
    EXPECT_EQ(shown_part(first), QRect(first->mapTo(&w, QPoint(0, 0)), first->size()));
}

TEST_F(InvoiceForm, APickerOfARowKeptFromAnEarlierDocumentListsAProductImportedSince) {
    form->load_invoice(stored_invoice(), company);
    ASSERT_EQ(form->line_rows.size(), 2);
    const QString path = db.dir() + "/sample.xlsx";
    ASSERT_TRUE(imports::write_product_sample(path));
    ASSERT_EQ(imports::import_products(*imports::read_records(path, imports::product_layout()).records, company, orva::testing::owner_of(company)).successes, 4);
    // A new invoice: its one row is a row of the stored invoice, started over.
    form->load_invoice(std::nullopt, company);
    ASSERT_EQ(form->line_rows.size(), 1);
    MUIComboBox* picker = row(0)->product_combo;
    // The reused row must carry nothing over: no product, the starting quantity of 1 and no batch.
    EXPECT_TRUE(picker->currentText().isEmpty());
    EXPECT_EQ(row(0)->qty_input->text(), "1");
    EXPECT_EQ(row(0)->batch_btn->text(), "Select Batch");
    picker->setFocus();
    // The picker fills its list after it gets the focus, so the search in it has to wait until the
    // list is loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->model_loaded(); }, 10000));
    EXPECT_GE(picker->findText("Tea Pack", Qt::MatchContains), 0);
    EXPECT_GE(picker->findText("Soap", Qt::MatchContains), 0);
    pick(picker, "tea pack", row(0)->qty_input);
    EXPECT_TRUE(row(0)->selected_product && row(0)->selected_product->name == "Tea Pack");
}

namespace {

// How much of a push button's width its text may take under its style.
int text_room(const QPushButton* b) {
    // The style is asked because its frame and padding take part of the button's width; the plain
    // width would promise the text too much.
    QStyleOptionButton opt;
    opt.initFrom(b);
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
}

}  // namespace

TEST_F(InvoiceForm, AtTheDefaultWindowSizeEveryArrangementOfTheLinesFitsAndShowsItsTextsWhole) {
    // A product at 5 % gives the longer tax text "CGST 2.5% + SGST 2.5%", the harder one to fit
    // into its column.
    const qint64 oil = orva::testing::add_product(company, [&](Product& p) {
        p.name = "Oil";
        p.tax_percentage = 5;
        p.sale_rate = 105;
        p.base_unit_id = pcs;
        p.opening_stock_qty = 100;
    });
    stock_batch("B2323-0001", 20);
    stock_batch("LOT-2026-11-000123", 20);
    sales::InvoiceDraft d = new_draft();
    // The three lines cover a short batch number, a long one and none at all.
    d.lines = {{soap, pcs, "B2323-0001", std::nullopt, {"1", "118", "0", "0", "0"}},
               {soap, pcs, "LOT-2026-11-000123", std::nullopt, {"1", "118", "0", "0", "0"}},
               {oil, pcs, {}, std::nullopt, {"1", "105", "0", "0", "0"}}};
    const auto saved = sales::save_invoice(d, owner);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    form.reset();
    WorkspaceView w;
    w.set_user(owner);
    orva::testing::show_at_the_default_size(&w);
    struct Arrangement {
        bool batches, stock, warehouses, schemes;
    };
    // The five cases add columns step by step. The stock column is tried with batches off,
    // together with warehouses and schemes, and the batch column in the other four.
    for (const Arrangement a : {Arrangement{true, false, false, false}, Arrangement{true, false, true, false},
                                Arrangement{true, false, false, true}, Arrangement{true, false, true, true},
                                Arrangement{false, true, true, true}}) {
        exec_sql("UPDATE invoicesettings SET batch_system_enabled = ?, show_stock_column = ?, warehouse_enabled = ?, "
                 "schemes_enabled = ? WHERE company_id = ?",
                 {a.batches, a.stock, a.warehouses, a.schemes, company});
        // Names the arrangement in failure messages, since the same checks run for each of them.
        const std::string where = std::string(a.batches ? "batches" : "") + (a.stock ? " stock" : "") +
                                  (a.warehouses ? " warehouses" : "") + (a.schemes ? " schemes" : "");
        w.show_edit_invoice(saved.invoice_id);
        InvoiceFormView* page = w.invoice_form_view;
        ASSERT_EQ(page->line_rows.size(), 3);
        QTest::qWait(50);
        // A scroll bar whose maximum is 0 has nothing to scroll, so the columns fit the width.
        EXPECT_EQ(page->findChild<QScrollArea*>("line_grid")->horizontalScrollBar()->maximum(), 0) << where;
        for (int i = 0; i < 3; ++i) {
            InvoiceItemRowWidget* r = page->row_at(i);
            const QStringList off = orva::testing::off_their_headers(
                page, {{"Product Name *", r->product_combo}, {"Batch No", r->batch_btn}, {"Available Stock", r->stock_lbl},
                       {"Unit *", r->unit_combo}, {"Qty *", r->qty_input}, {"Rate *", r->rate_input},
                       {"Disc %", r->disc_input}, {"Warehouse", r->warehouse_combo}, {"Sch %", r->sch_disc_input},
                       {"Sch Flat", r->sch_flat_input}, {"Tax", r->gst_lbl}, {"Total", r->total_lbl}});
            EXPECT_TRUE(off.isEmpty()) << where << ": " << off.join('\n').toStdString();
        }
        EXPECT_EQ(page->row_at(0)->gst_lbl->text(), "CGST 9% + SGST 9%");
        EXPECT_EQ(page->row_at(2)->gst_lbl->text(), "CGST 2.5% + SGST 2.5%");
        const QStringList cut = orva::testing::unreadable_texts(page->findChild<QScrollArea*>("line_grid"));
        EXPECT_TRUE(cut.isEmpty()) << where << ": " << cut.join('\n').toStdString();
        // The checks that follow read the batch buttons, which have no part in an arrangement
        // without batches.
        if (!a.batches) continue;
        // A stored batch shows whole where it fits, else as much as fits with the whole text as its tooltip.
        for (const QString& number : {QStringLiteral("B2323-0001"), QStringLiteral("LOT-2026-11-000123")}) {
            const QPushButton* b = page->row_at(number == "B2323-0001" ? 0 : 1)->batch_btn;
            const QString whole = "Batch: " + number;
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), text_room(b)) << b->text().toStdString();
            if (b->text() == whole) continue;
            EXPECT_TRUE(b->text().endsWith(QChar(0x2026))) << b->text().toStdString();
            // With the ellipsis taken off, the rest must be the beginning of the full text:
            // "Batch: LOT-20…" would pass, a text cut in the middle would not.
            EXPECT_TRUE(whole.startsWith(b->text().chopped(1))) << b->text().toStdString();
            EXPECT_EQ(b->toolTip(), whole);
        }
        // The long number must really be shortened here; if it fitted whole, the checks of the
        // ellipsis and the tooltip would be skipped unnoticed.
        EXPECT_NE(page->row_at(1)->batch_btn->text(), "Batch: LOT-2026-11-000123");
    }
}
