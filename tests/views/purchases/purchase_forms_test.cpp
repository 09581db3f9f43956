// The purchase invoice and purchase order forms driven at the keyboard over a real database: an
// invoice of two received batches from supplier to save, the refusals shown on the page, a stored
// invoice reopened and saved unchanged, an order that moves no stock, the keyboard walk and badges,
// and the workspace's routes with the conversion of an order.
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/purchases/purchase_save.h"
#include "core/stock/batchsystem.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "support/views/typing.h"
#include "views/purchases/pi_item_row_widget.h"
#include "views/purchases/po_item_row_widget.h"
#include "views/purchases/purchase_invoice_form_view.h"
#include "views/purchases/purchase_invoices_view.h"
#include "views/purchases/purchase_order_form_view.h"
#include "views/purchases/purchase_orders_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
#include "views/shell/workspace_view.h"
#include "views/widgets/mui_combo_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::add_record;
using orva::testing::retype;
using orva::testing::focused;
using orva::testing::pick;

namespace {

// Gives the text of the newest recorded dialog, for use as the failure message of a save check:
// when a save is refused, the test log then shows the form's own words. With nothing recorded it
// returns an empty string, because last() must not be called on an empty list.
std::string last_text(const dialogs::Recorder& rec) {
    return rec.texts().isEmpty() ? std::string() : rec.texts().last().toStdString();
}

// Holds the company, two suppliers and two products that the tests below share. SetUp runs anew
// before each test, so counters start at 1 and no batch exists until a test saves an invoice. The
// form pages start empty and are created by open(); the workspace tests leave them empty and use
// the workspace's own pages.
class PurchaseForms : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // The clock is fixed before anything else is made, because new documents and batch dates
        // take their default from it. Tests compare with 26 December 2026 at 11:05 exactly, so
        // changing this moment means changing those expectations too.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(11, 5)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        // The tax split depends on comparing the supplier's state with the company's. With Kerala
        // here, a supplier in Kerala gives CGST and SGST in halves, and one in another state gives
        // IGST as a single amount.
        s.exec("UPDATE company SET state = 'Kerala' WHERE id = ?", {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        main_wh = s.scalar("SELECT id FROM warehouse WHERE company_id = ? AND is_default = 1", {company}).toLongLong();
        s.commit();
        box = *add_record<Unit>([&](Unit& u) { u.name = "BOX"; u.company_id = company; }).id;
        maker = *add_record<Supplier>([&](Supplier& x) {
                     x.name = "Maker";
                     // The small letters and the blanks around the name are deliberate test data:
                     // the tests expect this supplier to count as being in the company's state, so
                     // the comparison has to ignore both. Tidying the text would lose that check.
                     x.state = " kerala ";
                     x.company_id = company;
                 }).id;
        far = *add_record<Supplier>([&](Supplier& x) {
                   x.name = "Far Traders";
                   x.state = "Karnataka";
                   x.company_id = company;
               }).id;
        // Rates include tax, which makes the numbers easy to follow: 118 at 18% is 100 taxable and
        // 18 tax. The MRP of 130 is what a new line proposes, and the stored invoice below uses
        // 135 so that the two can be told apart.
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.name = "Soap";
            p.tax_percentage = 18;
            p.purchase_rate = 118;
            p.sale_rate = 150;
            p.mrp = 130;
            p.base_unit_id = pcs;
        });
        // 52.5 at 5% is 50 taxable and 2.5 tax. Its half rate of 2.5% also gives the longer badge
        // text that the layout test measures. Oil has no second unit, unlike Soap.
        oil = orva::testing::add_product(company, [&](Product& p) {
            p.name = "Oil";
            p.code = "987654321";
            p.tax_percentage = 5;
            p.purchase_rate = 52.5;
            p.mrp = 70;
            p.base_unit_id = pcs;
        });
        // One BOX of Soap is 12 PCS. Choosing BOX therefore turns the rate of 118 into 1416, and
        // receiving 2 boxes adds 24 to the stock, which is counted in the base unit.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = soap;
            m.unit_id = box;
            m.conversion_rate = 12;
        });
    }
    void TearDown() override {
        // The pages are deleted here and not left to the fixture's destructor, so that they are
        // gone before the fixed time is taken away. The empty QDateTime keeps this test's date
        // from reaching the next one.
        pi.reset();
        po.reset();
        clock::set_fixed_now(QDateTime());
    }
    void exec(const QString& sql, const QVariantList& params = {}) {
        Session s;
        s.exec(sql, params);
        s.commit();
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        Session s(Session::Access::Read);
        return s.scalar(sql, params);
    }
    template <class W>
    W* open(std::unique_ptr<W>& page) {
        // The unique_ptr owns the page, and the returned plain pointer is good until the next
        // open() on the same member or TearDown. The user has to be set before a save, since the
        // audit entry carries the user's name. The page is shown as the active window because the
        // tests check keyboard focus, which an inactive window does not give.
        page = std::make_unique<W>();
        page->current_user = owner;
        page->resize(1700, 900);
        orva::testing::show_active(page.get());
        return page.get();
    }
    std::vector<PurchaseInvoice> invoices() {
        // Tests read the result by position: [0] is the invoice created first and [1] the one
        // created second. Invoices of other companies are filtered out, so the one planted for
        // another company does not shift these positions.
        Session s(Session::Access::Read);
        return database::select<PurchaseInvoice>(s, "company_id = ?", {company});
    }
    std::vector<PurchaseInvoiceItem> lines_of(qint64 id) {
        Session s(Session::Access::Read);
        return database::select<PurchaseInvoiceItem>(s, "pi_id = ?", {id});
    }
    std::optional<ProductBatch> batch(qint64 product, const QString& number) {
        return batchsystem::get_batch_by_number(product, number, company);
    }
    // An invoice of two boxes of Soap in batch B1 and five Oil without batch, saved through the core.
    qint64 stored_invoice() {
        // The number is proposed from the company's counter and the save moves the counter on, so
        // a first call stores PUR0001 and a second one PUR0002. A failed save is reported by
        // EXPECT, which does not stop the test, and the id is returned regardless.
        purchases::PurchaseDraft d;
        d.company_id = company;
        d.supplier_id = maker;
        d.number = purchases::proposed_invoice_number(company);
        d.document_date = QDate(2026, 12, 20);
        d.due_date = QDate(2027, 1, 5);
        // The order of these texts matters. When the invoice is reopened, the second one appears
        // as the previous balance of 12.5 and the fourth as the TCS of 10.
        d.footer = {"0", "12.5", "0", "10", "0"};
        purchases::PurchaseLineDraft a;
        a.product_id = soap;
        a.unit_id = box;
        a.batch_number = "B1";
        a.mfg_date = QDate(2026, 11, 1);
        a.expiry_date = QDate(2028, 10, 31);
        a.mrp = "135";
        // The texts are quantity, rate, discount percent, scheme percent and flat scheme amount,
        // in that order. All five differ, so two fields swapped on the way to the database or back
        // to the form would show up in the reopening test.
        a.texts = {"2", "1416", "5", "6.9", "10"};
        purchases::PurchaseLineDraft b;
        b.product_id = oil;
        b.unit_id = pcs;
        // Differs from the product's MRP of 70, so a reopened line showing 70 would reveal that
        // the form had read the product in place of the stored line.
        b.mrp = "72.5";
        b.texts = {"5", "52.5", "0", "0", "0"};
        d.lines = {a, b};
        const auto out = purchases::save_purchase_invoice(d, owner);
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        return out.invoice_id;
    }

    // Filled by SetUp; the zeros are mere starting values. The ids are kept so that tests can find
    // combo entries with findData and query the database without looking up names again.
    qint64 company = 0, pcs = 0, box = 0, main_wh = 0, maker = 0, far = 0, soap = 0, oil = 0;
    User owner;
    std::unique_ptr<PurchaseInvoiceFormView> pi;
    std::unique_ptr<PurchaseOrderFormView> po;
};

}  // namespace

TEST_F(PurchaseForms, AnInvoiceOfTwoBatchesTypedAtTheKeyboardIsStoredWithItsBatchesAndStock) {
    // The form reads the company's settings when a document is loaded, so this has to be committed
    // before load_invoice. Without it the warehouse field would not take part in the walk.
    exec("UPDATE invoicesettings SET warehouse_enabled = 1 WHERE company_id = ?", {company});
    const qint64 back = *add_record<Warehouse>([&](Warehouse& w) { w.name = "Back Room"; w.company_id = company; }).id;
    dialogs::Recorder rec;
    auto* form = open(pi);
    form->load_invoice(std::nullopt, company);
    EXPECT_EQ(form->title_label->text(), "Add Purchase Invoice");
    EXPECT_EQ(form->save_btn->text(), "Create Purchase Invoice");
    EXPECT_EQ(form->num_input->text(), "PUR0001");
    EXPECT_FALSE(form->num_input->isReadOnly());
    EXPECT_EQ(form->tcs_input->text(), "0");
    ASSERT_EQ(form->line_rows.size(), 1);
    for (QLabel* header : form->batch_headers) EXPECT_TRUE(header->isVisible());
    EXPECT_FALSE(form->stock_header->isVisible());
    // Focus arrives through the event loop after the load has returned, so the test waits for it.
    // The wait ends as soon as the condition holds; ten seconds is only the limit for a slow
    // machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->supplier_combo); }, 10000));

    pick(form->supplier_combo, "maker", form->num_input);
    EXPECT_EQ(form->supplier_combo->currentText(), "Maker");
    QTest::keyClick(form->num_input, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->row_at(0)->product_combo); }, 10000));

    // Two boxes of Soap into batch B1, to the back room.
    PIItemRowWidget* r = form->row_at(0);
    // Choosing the product fills in the rest of the line: the rate from its purchase rate, the MRP
    // from the product, and the badge from its 18% halved, as the supplier is in the company's
    // state.
    pick(r->product_combo, "soap", r->unit_combo);
    EXPECT_EQ(r->rate_input->text(), "118.00");
    EXPECT_EQ(r->mrp_input->text(), "130.00");
    EXPECT_EQ(r->gst_lbl->text(), "CGST 9% + SGST 9%");
    r->unit_combo->setFocus();
    // One step down goes from the base unit PCS to BOX, and the rate follows the conversion: 118 ×
    // 12 = 1416.
    QTest::keyClick(r->unit_combo, Qt::Key_Down);
    EXPECT_EQ(r->rate_input->text(), "1416.00");
    retype(r->qty_input, "2");
    r->disc_input->setFocus();
    QTest::keyClick(r->disc_input, Qt::Key_Tab);
    ASSERT_TRUE(focused(r->batch_input));
    // Typed with blanks on both sides, yet stored and later looked up as B1, so the number is
    // trimmed on its way to the database. Otherwise B1 and the same text with blanks would be two
    // batches.
    QTest::keyClicks(r->batch_input, " B1 ");
    r->mfg_input->setDate(QDate(2026, 11, 1));
    r->expiry_input->setDate(QDate(2028, 10, 31));
    r->warehouse_combo->setCurrentIndex(r->warehouse_combo->findData(qlonglong(back)));
    r->warehouse_combo->setFocus();
    // Tab out of the last field of the last row adds a row. The row exists as soon as the key has
    // been handled, so its count is checked at once, whereas the focus has to be waited for.
    QTest::keyClick(r->warehouse_combo, Qt::Key_Tab);
    ASSERT_EQ(form->line_rows.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->row_at(1)->product_combo); }, 10000));

    // Three Oil into batch B2 with its own MRP, to the default warehouse.
    r = form->row_at(1);
    pick(r->product_combo, "oil", r->qty_input);
    EXPECT_EQ(r->gst_lbl->text(), "CGST 2.5% + SGST 2.5%");
    retype(r->qty_input, "3");
    retype(r->batch_input, "B2");
    retype(r->mrp_input, "72.50");
    r->warehouse_combo->setFocus();
    QTest::keyClick(r->warehouse_combo, Qt::Key_Tab);
    ASSERT_EQ(form->line_rows.size(), 3);
    // Tab out of the empty last row removes it and lands on Manual Discount.
    form->row_at(2)->warehouse_combo->setFocus();
    QTest::keyClick(form->row_at(2)->warehouse_combo, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->line_rows.size() == 2 && focused(form->mdisc_input); }, 10000));
    retype(form->tcs_input, "10");

    // The expected money comes from the same core function and texts, with true for a supplier in
    // the company's state. Soap: 2 × 1416 = 2832, that is 2400 taxable and 432 tax. Oil: 3 × 52.5
    // = 157.5, that is 150 and 7.5. With TCS of 10 the total is 2999.50. The stored total is
    // compared with it exactly, without a tolerance.
    const sales::LineMoney first = sales::line_money({"2", "1416.00", "0", "0", "0"}, 18, true);
    const sales::LineMoney second = sales::line_money({"3", "52.5", "0", "0", "0"}, 5, true);
    const double total = first.taxable + second.taxable + first.tax + second.tax + 10;
    EXPECT_TRUE(form->subtotal_lbl->text().contains("   TCS: ₹10.00   Balance+Charges: ₹0.00"))
        << form->subtotal_lbl->text().toStdString();
    // The single argument fills both places marked %1: nothing has been paid yet, so what remains
    // equals the total.
    EXPECT_EQ(form->grand_total_lbl->text(), QStringLiteral("Total: ₹%1   Paid: ₹0.00   Remaining: ₹%1").arg(fmt2(total)));

    // The spy has to be connected before the click, because the save runs inside the click and the
    // signal has been sent by the time mouseClick returns.
    QSignalSpy saved(form, &PurchaseInvoiceFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1) << last_text(rec);

    const auto stored = invoices();
    ASSERT_EQ(stored.size(), 1u);
    const PurchaseInvoice& h = stored[0];
    EXPECT_EQ(h.pi_number, "PUR0001");
    EXPECT_EQ(h.supplier_id, maker);
    // The form offers a date without a time; the stored value also carries the time of day, here
    // that of the fixed clock.
    EXPECT_EQ(h.pi_date, QDateTime(QDate(2026, 12, 26), QTime(11, 5)));
    EXPECT_EQ(h.tax_type, "CGST_SGST");
    EXPECT_EQ(h.tcs_amount, 10.0);
    EXPECT_EQ(h.total, total);
    const auto items = lines_of(*h.id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].unit_id, box);
    EXPECT_EQ(items[0].batch_number, "B1");
    EXPECT_EQ(items[0].warehouse_id, back);
    EXPECT_EQ(items[0].mrp, 130.0);
    EXPECT_EQ(items[0].total, first.total);
    EXPECT_EQ(items[1].batch_number, "B2");
    EXPECT_EQ(items[1].warehouse_id, main_wh);
    EXPECT_EQ(items[1].mrp, 72.5);

    const auto b1 = batch(soap, "B1");
    ASSERT_TRUE(b1);
    // Stock is in pieces although the line was in boxes: 2 × 12 = 24. The batch's purchase rate
    // below remains the 1416 typed for a box.
    EXPECT_EQ(b1->stock_qty, 24.0);
    EXPECT_EQ(b1->mfg_date, QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    EXPECT_EQ(b1->expiry_date, QDateTime(QDate(2028, 10, 31), QTime(0, 0)));
    EXPECT_EQ(b1->purchase_rate, 1416.0);
    const auto b2 = batch(oil, "B2");
    ASSERT_TRUE(b2);
    EXPECT_EQ(b2->stock_qty, 3.0);
    EXPECT_EQ(b2->mrp, 72.5);
    EXPECT_EQ(batchsystem::get_product_stock(soap, company, back), 24.0);
    EXPECT_EQ(batchsystem::get_product_stock(soap, company, main_wh), 0.0);
    EXPECT_EQ(batchsystem::get_product_stock(oil, company, main_wh), 3.0);
    // Receiving goods also writes the line's warehouse on the product. The order test checks the
    // opposite, that an order leaves this column null.
    EXPECT_EQ(scalar("SELECT warehouse_id FROM product WHERE id = ?", {soap}).toLongLong(), back);
    EXPECT_EQ(scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong(), 2);
    Session s(Session::Access::Read);
    const auto entry = database::first<AuditLog>(s, "module = 'Purchase Invoices'");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->username, "owner");
    EXPECT_EQ(entry->details,
              QStringLiteral("Purchase Invoice 'PUR0001' (Total: ₹%1) was created successfully.").arg(fmt2(total)));
}

TEST_F(PurchaseForms, RefusalsAreShownOnThePageAndWriteNothing) {
    // Gives the refused saves something to damage: one invoice, 24 pieces in B1 and a counter at
    // 2. A new form then proposes PUR0002, so the duplicate case has to type PUR0001 by hand.
    const qint64 earlier = stored_invoice();  // holds PUR0001
    const auto lines_before = lines_of(earlier);
    struct Case {
        const char* what;
        std::function<void(PurchaseInvoiceFormView*)> type;
        const char* title;
        const char* text;
    };
    // The cases build on one another, so that each expected message belongs to the first check
    // that fails. The page without a supplier has no product either and must name the supplier,
    // which fixes the order of those two checks. Later cases choose a supplier and a product and
    // then spoil a single field.
    const Case cases[] = {
        {"no supplier", [](auto*) {}, "Validation Error", "Supplier is required."},
        {"no product", [&](auto* f) { f->supplier_combo->setCurrentIndex(f->supplier_combo->findData(qlonglong(maker))); },
         "Validation Error", "Product not selected on row 1."},
        {"a number the company already uses",
         [&](auto* f) {
             f->supplier_combo->setCurrentIndex(f->supplier_combo->findData(qlonglong(maker)));
             pick(f->row_at(0)->product_combo, "soap", f->row_at(0)->qty_input);
             retype(f->num_input, "PUR0001");
         },
         "Validation Error", "Number PUR0001 is already used by another document."},
        {"a quantity of zero",
         [&](auto* f) {
             f->supplier_combo->setCurrentIndex(f->supplier_combo->findData(qlonglong(maker)));
             pick(f->row_at(0)->product_combo, "soap", f->row_at(0)->qty_input);
             retype(f->row_at(0)->qty_input, "0");
         },
         "Validation Error", "Quantity must be greater than zero on row 1."},
        {"a footer amount that is not a number",
         [&](auto* f) {
             f->supplier_combo->setCurrentIndex(f->supplier_combo->findData(qlonglong(maker)));
             pick(f->row_at(0)->product_combo, "soap", f->row_at(0)->qty_input);
             retype(f->tcs_input, "abc");
         },
         "Validation Error", "Totals inputs must be numeric."},
    };
    auto* form = open(pi);
    for (const Case& c : cases) {
        // A new recorder for each case makes back() a dialog of this case; a save that was refused
        // silently would otherwise pass on the message of the case before.
        dialogs::Recorder rec;
        // The same page serves all cases, so loading a new invoice must clear what the last case
        // typed. If PUR0001 stayed in the number field, the zero quantity case could be refused
        // for its number.
        form->load_invoice(std::nullopt, company);
        c.type(form);
        QSignalSpy saved(form, &PurchaseInvoiceFormView::save_success);
        QTest::mouseClick(form->save_btn, Qt::LeftButton);
        EXPECT_EQ(saved.count(), 0) << c.what;
        ASSERT_FALSE(rec.shown.empty()) << c.what;
        EXPECT_EQ(rec.shown.back().title, c.title) << c.what;
        EXPECT_EQ(rec.shown.back().text, c.text) << c.what;
        // A refusal must leave no trace: still one invoice, the batch still at 24 and the counter
        // still at 2, so the refused document has used up no number.
        EXPECT_EQ(invoices().size(), 1u) << c.what;
        EXPECT_EQ(batch(soap, "B1")->stock_qty, 24.0) << c.what;
        EXPECT_EQ(scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong(), 2)
            << c.what;
    }
    EXPECT_EQ(lines_of(earlier).size(), lines_before.size());
}

TEST_F(PurchaseForms, AStoredInvoiceReopensAsStoredAndSavesUnchanged) {
    const qint64 id = stored_invoice();
    // A copy of the stored header, taken before the form touches it. The totals before and after
    // the save are compared exactly, so the texts shown in the fields must carry the stored
    // numbers without losing digits.
    const PurchaseInvoice before = invoices()[0];
    dialogs::Recorder rec;
    auto* form = open(pi);
    form->load_invoice(id, company);
    EXPECT_EQ(form->title_label->text(), "Edit Purchase Invoice");
    EXPECT_EQ(form->save_btn->text(), "Save Changes");
    EXPECT_EQ(form->num_input->text(), "PUR0001");
    EXPECT_EQ(form->date_input->date(), QDate(2026, 12, 20));
    EXPECT_EQ(form->due_input->date(), QDate(2027, 1, 5));
    EXPECT_EQ(form->supplier_combo->currentText(), "Maker");
    // The fields show stored numbers in two ways, and the expectations depend on it: amounts such
    // as the TCS and the quantity have at least one decimal, as in 10.0, while the flat scheme
    // amount and the MRP have two, as in 10.00.
    EXPECT_EQ(form->prev_input->text(), "12.5");
    EXPECT_EQ(form->tcs_input->text(), "10.0");
    ASSERT_EQ(form->line_rows.size(), 2);
    PIItemRowWidget* a = form->row_at(0);
    EXPECT_EQ(a->unit_combo->currentText(), "BOX");
    EXPECT_EQ(a->qty_input->text(), "2.0");
    EXPECT_EQ(a->rate_input->text(), "1416.0");
    EXPECT_EQ(a->disc_input->text(), "5.0");
    EXPECT_EQ(a->sch_disc_input->text(), "6.9");
    EXPECT_EQ(a->sch_flat_input->text(), "10.00");
    EXPECT_EQ(a->batch_input->text(), "B1");
    EXPECT_EQ(a->mfg_input->date(), QDate(2026, 11, 1));
    EXPECT_EQ(a->expiry_input->date(), QDate(2028, 10, 31));
    EXPECT_EQ(a->mrp_input->text(), "135.00");
    EXPECT_EQ(form->row_at(1)->mrp_input->text(), "72.50");
    // The label's parts are separated by three blanks, and section() takes the first one. Paid and
    // Remaining are left out of this comparison.
    EXPECT_EQ(form->grand_total_lbl->text().section("   ", 0, 0), "Total: ₹" + fmt2(before.total));

    QSignalSpy saved(form, &PurchaseInvoiceFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1) << last_text(rec);
    const PurchaseInvoice after = invoices()[0];
    EXPECT_EQ(after.pi_number, "PUR0001");
    EXPECT_EQ(after.total, before.total);
    EXPECT_EQ(after.tcs_amount, 10.0);
    EXPECT_EQ(batch(soap, "B1")->stock_qty, 24.0);  // the old lines' 24 taken back, the new ones' 24 received
    const auto items = lines_of(id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].scheme_disc_pct, 6.9);
    EXPECT_EQ(items[1].mrp, 72.5);
    // Saving an edit uses up no number: the counter stands at 2, where the first save had put it.
    EXPECT_EQ(scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong(), 2);

    // Another company's invoice opens nothing of it.
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    // The id exists but belongs to another company, while the form is asked for it under this one.
    // The page must come up without lines and without the foreign number, so the lookup has to
    // match the company as well as the id.
    const qint64 theirs = *add_record<PurchaseInvoice>([&](PurchaseInvoice& i) {
                               i.pi_number = "THEIRS-1";
                               i.supplier_id = maker;
                               i.company_id = other;
                           }).id;
    form->load_invoice(theirs, company);
    EXPECT_EQ(form->title_label->text(), "Edit Purchase Invoice");
    EXPECT_TRUE(form->line_rows.isEmpty());
    EXPECT_NE(form->num_input->text(), "THEIRS-1");

    // Another invoice's number typed over this one's is refused.
    const qint64 second = stored_invoice();
    form->load_invoice(second, company);
    EXPECT_EQ(form->num_input->text(), "PUR0002");
    retype(form->num_input, "PUR0001");
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    // This is the spy from the earlier save, still counting. The one signal is that first save's,
    // so staying at 1 means the refused save sent none.
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(last_text(rec), "Number PUR0001 is already used by another document.");
    EXPECT_EQ(invoices()[1].pi_number, "PUR0002");
}

TEST_F(PurchaseForms, AnEditWhoseSaveFailsPartWayLeavesTheInvoiceItsBatchesAndCounterAsTheyWere) {
    const qint64 id = stored_invoice();
    const PurchaseInvoice before = invoices()[0];
    const auto lines_before = lines_of(id);
    // Two places to break the save. The first trigger stops the Oil line, which is the second
    // line, so work on the invoice has already begun. The second stops the stock update above 30:
    // the edit makes 2 boxes into 3, or 36 pieces, while taking back the old 24 stays below the
    // limit and passes.
    const char* triggers[] = {
        "CREATE TRIGGER fail BEFORE INSERT ON purchaseinvoiceitem WHEN NEW.product_id = %1 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
        "CREATE TRIGGER fail BEFORE UPDATE OF stock_qty ON productbatch WHEN NEW.stock_qty > 30 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
    };
    auto* form = open(pi);
    for (const char* trigger : triggers) {
        // Puts the id of Oil into the first trigger. The second has no %1 and is used as it
        // stands.
        exec(QString::fromLatin1(trigger).arg(oil));
        dialogs::Recorder rec;
        // Loading again after the trigger is in place brings back the stored quantity and balance,
        // so the second round does not start from the 3 and the 99 typed in the first.
        form->load_invoice(id, company);
        ASSERT_EQ(form->line_rows.size(), 2);
        retype(form->row_at(0)->qty_input, "3");
        retype(form->prev_input, "99");
        QSignalSpy saved(form, &PurchaseInvoiceFormView::save_success);
        ::testing::internal::CaptureStderr();
        // Standard error is captured around the click and then dropped, so that messages from the
        // intended failure do not fill the test log. The refusal itself is checked through the
        // recorded dialog.
        QTest::mouseClick(form->save_btn, Qt::LeftButton);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved.count(), 0) << trigger;
        ASSERT_EQ(rec.shown.size(), 1u) << trigger;
        EXPECT_EQ(rec.shown[0].title, "Error") << trigger;
        EXPECT_EQ(rec.shown[0].text, "The purchase invoice could not be saved. Nothing was changed.") << trigger;

        const PurchaseInvoice after = invoices()[0];
        EXPECT_EQ(after.previous_balance, before.previous_balance) << trigger;
        EXPECT_EQ(after.total, before.total) << trigger;
        const auto lines_after = lines_of(id);
        ASSERT_EQ(lines_after.size(), lines_before.size()) << trigger;
        for (size_t i = 0; i < lines_after.size(); ++i) {
            // Comparing ids as well as quantities shows that these are the old rows themselves.
            // Lines deleted and written again with the same values would have new ids.
            EXPECT_EQ(lines_after[i].id, lines_before[i].id) << trigger;
            EXPECT_EQ(lines_after[i].quantity, lines_before[i].quantity) << trigger;
        }
        EXPECT_EQ(batch(soap, "B1")->stock_qty, 24.0) << trigger;
        EXPECT_EQ(scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong(), 2);
        // Both triggers have the same name, so this one must go before the next round can create
        // its own.
        exec("DROP TRIGGER fail");
    }
}

TEST_F(PurchaseForms, AnOrderIsNumberedAndStoredWithoutTouchingStockOrBatches) {
    dialogs::Recorder rec;
    auto* form = open(po);
    form->load_po(std::nullopt, company);
    EXPECT_EQ(form->title_label->text(), "Add Purchase Order");
    EXPECT_EQ(form->save_btn->text(), "Create Purchase Order");
    EXPECT_EQ(form->num_input->text(), "PO0001");
    // Unlike an invoice number, an order number cannot be typed. The field also refuses focus, so
    // the keyboard walk goes from the supplier to the due date without stopping at it.
    EXPECT_TRUE(form->num_input->isReadOnly());
    EXPECT_EQ(form->num_input->focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->supplier_combo); }, 10000));

    pick(form->supplier_combo, "far", form->due_input);
    QTest::keyClick(form->due_input, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->row_at(0)->product_combo); }, 10000));
    POItemRowWidget* r = form->row_at(0);
    pick(r->product_combo, "oil", r->qty_input);
    EXPECT_EQ(r->gst_lbl->text(), "IGST 5%");
    // A change of supplier must relabel lines that are already filled in. The test goes to the
    // Kerala supplier and back, so that the order is finally saved with IGST.
    form->supplier_combo->setCurrentIndex(form->supplier_combo->findData(qlonglong(maker)));
    EXPECT_EQ(r->gst_lbl->text(), "CGST 2.5% + SGST 2.5%");
    form->supplier_combo->setCurrentIndex(form->supplier_combo->findData(qlonglong(far)));
    retype(r->qty_input, "3");
    QTest::keyClick(r->disc_input, Qt::Key_Tab);  // warehouses off: Disc % hands over
    ASSERT_EQ(form->line_rows.size(), 2);
    // The second row is still empty, so Tab out of it removes it and goes on to the footer rather
    // than adding a third.
    QTest::keyClick(form->row_at(1)->disc_input, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->line_rows.size() == 1 && focused(form->mdisc_input); }, 10000));

    QSignalSpy saved(form, &PurchaseOrderFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1) << last_text(rec);
    std::optional<PurchaseOrder> order;
    {
        // The block closes this read session before the form loads the order again. The order
        // itself is declared outside, because its id is needed after the block.
        Session s(Session::Access::Read);
        order = database::first<PurchaseOrder>(s, "company_id = ?", {company});
        ASSERT_TRUE(order);
        EXPECT_EQ(order->po_number, "PO0001");
        EXPECT_EQ(order->tax_type, "IGST");
        const auto lines = database::select<PurchaseOrderItem>(s, "po_id = ?", {*order->id});
        ASSERT_EQ(lines.size(), 1u);
        // With false for a supplier in another state, the tax is one amount: 3 × 52.5 = 157.5
        // holds 7.5 of IGST, with no split into halves.
        EXPECT_EQ(lines[0].igst_amount, sales::line_money({"3", "52.5", "0", "0", "0"}, 5, false).igst_amount);
        // The warehouse field is switched off here, yet the line is stored with the default
        // warehouse and not with null.
        EXPECT_EQ(lines[0].warehouse_id, main_wh);
        // Counts batches in the whole database. No earlier step of this test creates one, so zero
        // means that saving the order made none.
        EXPECT_EQ(database::count<ProductBatch>(s), 0);
        EXPECT_TRUE(s.scalar("SELECT warehouse_id FROM product WHERE id = ?", {oil}).isNull());
        EXPECT_EQ(s.scalar("SELECT next_po_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong(), 2);
    }
    EXPECT_EQ(batchsystem::get_product_stock(oil, company), 0.0);

    // Reopened, the order's last line has the focus.
    form->load_po(*order->id, company);
    EXPECT_EQ(form->title_label->text(), "Edit Purchase Order");
    ASSERT_EQ(form->line_rows.size(), 1);
    EXPECT_EQ(form->row_at(0)->qty_input->text(), "3.0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->row_at(0)->product_combo); }, 10000));
}

TEST_F(PurchaseForms, TheRowsWalkByKeyboardAndFollowTheSuppliersState) {
    auto* form = open(pi);
    dialogs::Recorder rec;
    form->load_invoice(std::nullopt, company);
    form->supplier_combo->setCurrentIndex(form->supplier_combo->findData(qlonglong(maker)));
    pick(form->row_at(0)->product_combo, "soap", form->row_at(0)->qty_input);
    retype(form->row_at(0)->rate_input, "11.84");
    form->add_btn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->row_at(1)->product_combo); }, 10000));
    pick(form->row_at(1)->product_combo, "oil", form->row_at(1)->qty_input);

    // Up and Down in the numbers move between rows; in the batch dates they do nothing.
    form->row_at(1)->rate_input->setFocus();
    // The key keeps the column: Up from the rate of the second row reaches the rate of the first,
    // and Down returns to it.
    QTest::keyClick(form->row_at(1)->rate_input, Qt::Key_Up);
    EXPECT_TRUE(focused(form->row_at(0)->rate_input));
    QTest::keyClick(form->row_at(0)->rate_input, Qt::Key_Down);
    EXPECT_TRUE(focused(form->row_at(1)->rate_input));
    QDateEdit* mfg = form->row_at(1)->mfg_input;
    mfg->setFocus();
    QTest::keyClick(mfg, Qt::Key_Up);
    // A date field would normally step its date on Up. Here the date stays at the fixed clock's
    // day, which a new line starts with, and the focus stays in the field too, so the key neither
    // alters a batch date nor changes rows.
    EXPECT_EQ(mfg->date(), QDate(2026, 12, 26));
    EXPECT_TRUE(focused(mfg));

    // The split follows the supplier's state name; the paisa may move with it.
    EXPECT_EQ(form->row_at(0)->gst_lbl->text(), "CGST 9% + SGST 9%");
    EXPECT_TRUE(form->subtotal_lbl->text().contains("CGST: ₹"));
    form->supplier_combo->setCurrentIndex(form->supplier_combo->findData(qlonglong(far)));
    EXPECT_EQ(form->row_at(0)->gst_lbl->text(), "IGST 18%");
    EXPECT_EQ(form->row_at(1)->gst_lbl->text(), "IGST 5%");
    // The rate 11.84 is one where the split changes the rounding. It holds about 10.03 taxable.
    // IGST of 18% on that is 1.81, giving 11.84; two halves of 9% are 0.90 each, giving 11.83 for
    // the supplier in Kerala below. Most other rates would hide a form that failed to recalculate.
    EXPECT_EQ(form->row_at(0)->total_lbl->text(), "11.84");
    EXPECT_TRUE(form->subtotal_lbl->text().contains("IGST: ₹"));
    form->supplier_combo->setCurrentIndex(form->supplier_combo->findData(qlonglong(maker)));
    EXPECT_EQ(form->row_at(0)->total_lbl->text(), "11.83");

    // With the batch system off the batch inputs are hidden and Disc % hands over; without a prefix
    // row the number takes the prefix the order conversion also uses.
    exec("UPDATE invoicesettings SET batch_system_enabled = 0 WHERE company_id = ?", {company});
    exec("DELETE FROM prefixsettings WHERE company_id = ?", {company});
    form->load_invoice(std::nullopt, company);
    EXPECT_EQ(form->num_input->text(), "PUR0001");
    for (QLabel* header : form->batch_headers) EXPECT_FALSE(header->isVisible());
    EXPECT_FALSE(form->row_at(0)->batch_input->isVisible());
    pick(form->row_at(0)->product_combo, "soap", form->row_at(0)->qty_input);
    // With batches and warehouses both off, Disc % is the last field of the line, so Tab from it
    // takes over the task of adding a row.
    QTest::keyClick(form->row_at(0)->disc_input, Qt::Key_Tab);
    EXPECT_EQ(form->line_rows.size(), 2);

    // Apply Schemes asks for the supplier first.
    exec("UPDATE invoicesettings SET schemes_enabled = 1 WHERE company_id = ?", {company});
    form->load_invoice(std::nullopt, company);
    QTest::mouseClick(form->apply_schemes_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, "No Supplier");
    EXPECT_EQ(rec.shown.back().text, "Please select a supplier first.");
    form->supplier_combo->setCurrentIndex(form->supplier_combo->findData(qlonglong(maker)));
    pick(form->row_at(0)->product_combo, "soap", form->row_at(0)->qty_input);
    QTest::mouseClick(form->apply_schemes_btn, Qt::LeftButton);
    // With a supplier and a product chosen, the button gets past its first check. No scheme has
    // been set up in this test, so the answer is that none match.
    EXPECT_EQ(rec.shown.back().text, "No active schemes match the current products or invoice subtotal.");
}

TEST_F(PurchaseForms, TheWorkspaceOpensBothFormsAndConvertsAnOrderOnce) {
    WorkspaceView w;
    w.set_user(owner);
    w.resize(1700, 900);
    orva::testing::show_active(&w);
    dialogs::Recorder rec;

    // The list's signal is sent directly, which tests the workspace's routing without the list's
    // buttons. The form page that opens must already have the user's company and the user, as the
    // workspace sets both.
    emit w.purchase_invoices_view->add_invoice_clicked();
    ASSERT_EQ(w.current_index(), Page::PurchaseInvoiceForm);
    // The workspace owns this page and uses the same object again for later documents, so the
    // pointer is still good at the end of the test, where the converted invoice is opened in it.
    PurchaseInvoiceFormView* page = w.purchase_invoice_form_view;
    EXPECT_EQ(page->company_id, company);
    ASSERT_TRUE(page->current_user);
    QTest::mouseClick(page->cancel_btn, Qt::LeftButton);
    EXPECT_EQ(w.current_index(), Page::PurchaseInvoices);

    emit w.purchase_orders_view->add_po_clicked();
    ASSERT_EQ(w.current_index(), Page::PurchaseOrderForm);
    PurchaseOrderFormView* order_page = w.purchase_order_form_view;
    order_page->supplier_combo->setCurrentIndex(order_page->supplier_combo->findData(qlonglong(maker)));
    pick(order_page->row_at(0)->product_combo, "soap", order_page->row_at(0)->qty_input);
    retype(order_page->tcs_input, "50");
    QTest::mouseClick(order_page->save_btn, Qt::LeftButton);
    ASSERT_EQ(w.current_index(), Page::PurchaseOrders) << last_text(rec);
    // Runs one query in a read session of its own and returns the result by value. The session is
    // closed before the next signal makes the workspace write.
    auto read = [](auto fn) {
        Session s(Session::Access::Read);
        return fn(s);
    };
    const auto order = read([&](Session& s) { return database::first<PurchaseOrder>(s, "company_id = ?", {company}); });
    ASSERT_TRUE(order);
    EXPECT_EQ(order->tcs_amount, 50.0);

    // The conversion moves from the orders to the list of invoices and takes its number from the
    // invoice counter, hence PUR0001. TCS and total must carry over exactly; the 50 typed above is
    // there to show an amount that the conversion drops.
    emit w.purchase_orders_view->convert_to_pi_clicked(*order->id);
    EXPECT_EQ(w.current_index(), Page::PurchaseInvoices);
    EXPECT_EQ(last_text(rec), "Purchase Order converted to Purchase Invoice PUR0001 successfully.");
    const auto converted = read([&](Session& s) { return database::first<PurchaseInvoice>(s, "po_id = ?", {*order->id}); });
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->tcs_amount, 50.0);
    EXPECT_EQ(converted->total, order->total);

    // The converted order, opened and saved again, stays converted and is refused a second time.
    emit w.purchase_orders_view->edit_po_clicked(*order->id);
    ASSERT_EQ(w.current_index(), Page::PurchaseOrderForm);
    // An edit rewrites the order, and its status has to survive that. If saving set it back, the
    // order could be converted a second time and would yield two invoices.
    QTest::mouseClick(order_page->save_btn, Qt::LeftButton);
    ASSERT_EQ(w.current_index(), Page::PurchaseOrders) << last_text(rec);
    EXPECT_EQ(scalar("SELECT status FROM purchaseorder WHERE id = ?", {*order->id}).toString(), "Converted");
    emit w.purchase_orders_view->convert_to_pi_clicked(*order->id);
    EXPECT_EQ(rec.shown.back().title, "Conversion Failed");
    EXPECT_EQ(last_text(rec), "PO0001 has already been converted to an Invoice.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM purchaseinvoice WHERE company_id = ?", {company}).toInt(), 1);

    // The converted invoice opens in its form, keeping its order.
    emit w.purchase_invoices_view->edit_invoice_clicked(*converted->id);
    ASSERT_EQ(w.current_index(), Page::PurchaseInvoiceForm);
    // The form keeps the link to the order while the invoice is open, so that an edit of the
    // invoice does not have to lose where it came from.
    EXPECT_EQ(page->source_po_id, order->id);
    EXPECT_EQ(page->tcs_input->text(), "50.0");
}

namespace {

// The columns of a purchase line under their headers; the invoice's batch columns when it has them.
std::vector<std::pair<QString, QWidget*>> purchase_columns(DocumentLineRow* r) {
    std::vector<std::pair<QString, QWidget*>> out = {
        {"Product Name *", r->product_combo}, {"Unit *", r->unit_combo},       {"Qty *", r->qty_input},
        {"Rate *", r->rate_input},            {"Disc %", r->disc_input},       {"Warehouse", r->warehouse_combo},
        {"Sch %", r->sch_disc_input},         {"Sch Flat", r->sch_flat_input}, {"Tax", r->gst_lbl},
        {"Total", r->total_lbl}};
    // Order lines are another type, so the cast gives null and the batch columns are left out. The
    // list follows the type of the row and not the settings, so it also holds columns that the
    // current settings hide.
    if (auto* pi = qobject_cast<PIItemRowWidget*>(r)) {
        out.push_back({"Batch No", pi->batch_input});
        out.push_back({"Mfg Date", pi->mfg_input});
        out.push_back({"Expiry Date", pi->expiry_input});
        out.push_back({"MRP", pi->mrp_input});
    }
    return out;
}

// Searches by object name at any depth below the form. The name has to match the one the form
// gives its scroll area, or the result is null.
QScrollArea* line_grid(QWidget* form) { return form->findChild<QScrollArea*>("line_grid"); }

}  // namespace

TEST_F(PurchaseForms, AtTheDefaultWindowSizeEveryArrangementOfTheLinesFitsUnderItsHeaders) {
    WorkspaceView w;
    w.set_user(owner);
    orva::testing::show_at_the_default_size(&w);
    struct Arrangement {
        bool batches, warehouses, schemes;
    };
    for (const Arrangement a : {Arrangement{true, false, false}, Arrangement{true, true, false},
                                Arrangement{true, true, true}, Arrangement{false, true, true},
                                Arrangement{false, false, false}}) {
        // Written before the page is opened, since opening a new document is what makes the form
        // read its settings and arrange its columns.
        exec("UPDATE invoicesettings SET batch_system_enabled = ?, warehouse_enabled = ?, schemes_enabled = ? "
             "WHERE company_id = ?",
             {a.batches, a.warehouses, a.schemes, company});
        for (const bool invoice : {true, false}) {
            // Both forms share this base class with its rows and buttons, so the same checks run
            // on the invoice and on the order.
            PurchaseFormBase* form = nullptr;
            if (invoice) {
                w.show_add_purchase_invoice();
                form = w.purchase_invoice_form_view;
            } else {
                w.show_add_purchase_order();
                form = w.purchase_order_form_view;
            }
            const std::string where = std::string(invoice ? "invoice" : "order") + (a.batches ? " batches" : "") +
                                      (a.warehouses ? " warehouses" : "") + (a.schemes ? " schemes" : "");
            // Two lines with products, so that the tax badges show their longer texts.
            pick(form->line_rows[0]->product_combo, "soap", form->line_rows[0]->qty_input);
            form->add_btn->click();
            pick(form->line_rows[1]->product_combo, "oil", form->line_rows[1]->qty_input);
            // Lets the event loop run so that the layouts settle. Positions read straight after
            // adding a row could still be the old ones.
            QTest::qWait(50);
            // A maximum of 0 means that there is nothing to scroll sideways: the columns fit
            // within the visible width.
            EXPECT_EQ(line_grid(form)->horizontalScrollBar()->maximum(), 0) << where;
            for (DocumentLineRow* r : form->line_rows) {
                const QStringList off = orva::testing::off_their_headers(form, purchase_columns(r));
                EXPECT_TRUE(off.isEmpty()) << where << ": " << off.join('\n').toStdString();
            }
            // No supplier has been chosen in this test, and the badge still shows the split into
            // halves, so a missing supplier is treated like one in the company's state. This is
            // also the wider text, which makes it the harder case for the layout.
            EXPECT_EQ(form->line_rows[1]->gst_lbl->text(), "CGST 2.5% + SGST 2.5%");
            const QStringList cut = orva::testing::unreadable_texts(line_grid(form));
            EXPECT_TRUE(cut.isEmpty()) << where << ": " << cut.join('\n').toStdString();
        }
    }
}

TEST_F(PurchaseForms, AtTheDefaultWindowSizeTabWalksALineInReadingOrderThroughItsBatch) {
    exec("UPDATE invoicesettings SET warehouse_enabled = 1 WHERE company_id = ?", {company});
    WorkspaceView w;
    w.set_user(owner);
    orva::testing::show_at_the_default_size(&w);
    dialogs::Recorder rec;
    w.show_add_purchase_invoice();
    PurchaseInvoiceFormView* form = w.purchase_invoice_form_view;
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->supplier_combo); }, 10000));
    pick(form->supplier_combo, "maker", form->num_input);
    QTest::keyClick(form->num_input, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->row_at(0)->product_combo); }, 10000));
    PIItemRowWidget* r = form->row_at(0);
    pick(r->product_combo, "soap", r->unit_combo);

    // Each Tab goes to the next field to the right on the same line, or on to the line below.
    const QList<QWidget*> walk = {r->unit_combo,  r->qty_input, r->rate_input,   r->disc_input,     r->batch_input,
                                  r->mfg_input,   r->expiry_input, r->warehouse_combo};
    // Gives the field's top left corner in window coordinates. Fields may have different parents,
    // so their own positions could not be compared.
    const auto place = [&](QWidget* x) { return x->mapTo(&w, QPoint(0, 0)); };
    // Stops one short of the end, because each round checks the step to the next field. Leaving
    // the last one, the warehouse, adds a row and is tested after the loop.
    for (int i = 0; i + 1 < walk.size(); ++i) {
        QWidget* from = walk[i];
        if (from == r->qty_input) retype(r->qty_input, "3");
        if (from == r->batch_input) QTest::keyClicks(r->batch_input, "B7");
        // A date typed whole leaves the cursor in its last part, from which Tab goes on.
        if (from == r->mfg_input) QTest::keyClicks(QApplication::focusWidget(), "01-11-2026");
        if (from == r->expiry_input) QTest::keyClicks(QApplication::focusWidget(), "31-10-2028");
        // Keys go to whatever holds the focus, as at a real keyboard, and not to the field the
        // test expects. A date field in particular can pass its focus to an inner editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* to = walk[i + 1];
        ASSERT_TRUE(focused(to)) << "after field " << i;
        const QPoint a = place(from), b = place(to);
        // Accepts a step to the right at the same height or any step downwards. From Disc % to the
        // batch number the walk may go left, as long as it also goes down; a step up or back on
        // the same line fails.
        EXPECT_TRUE((b.y() == a.y() && b.x() > a.x()) || b.y() > a.y())
            << "field " << i + 1 << " at " << b.x() << "," << b.y() << " after " << a.x() << "," << a.y();
    }
    // The batch stands on a line of its own under the amounts.
    EXPECT_GT(place(r->batch_input).y(), place(r->qty_input).y());
    r->expiry_input->setDate(QDate(2028, 10, 31));
    // Out of the line's last field to the next line, and out of that empty one to the footer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->line_rows.size() == 2 && focused(form->row_at(1)->product_combo); }, 10000));
    // The added row must take the two-line arrangement as well, or its fields would not stand
    // under the same headers as those of the first row.
    EXPECT_TRUE(form->row_at(1)->two_lines());
    form->row_at(1)->warehouse_combo->setFocus();
    QTest::keyClick(form->row_at(1)->warehouse_combo, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->line_rows.size() == 1 && focused(form->mdisc_input); }, 10000));

    QSignalSpy saved(form, &PurchaseInvoiceFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1) << last_text(rec);
    const std::vector<PurchaseInvoice> stored = invoices();
    ASSERT_EQ(stored.size(), 1u);
    const std::vector<PurchaseInvoiceItem> lines = lines_of(*stored[0].id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].batch_number, "B7");
    EXPECT_EQ(lines[0].quantity, 3.0);
    // The MRP may be absent, and value_or turns that into 0, so a missing value fails the
    // comparison instead of breaking the test. It was not typed here, so 130 comes from the
    // product.
    EXPECT_EQ(lines[0].mrp.value_or(0), 130.0);
    const auto b7 = batch(soap, "B7");
    ASSERT_TRUE(b7);
    // The unit was left at PCS, so the 3 typed are 3 in stock, with no factor of 12 as for a box.
    EXPECT_EQ(b7->stock_qty, 3.0);
    EXPECT_EQ(b7->mfg_date.date(), QDate(2026, 11, 1));
    EXPECT_EQ(b7->expiry_date.date(), QDate(2028, 10, 31));
}
