// Saving purchase invoices and orders through the one core operation: what is stored, the batches
// received, stock per warehouse, products' home warehouses, numbering, the refusals, the rights, and
// that a failure part-way leaves everything as it was.
#include "core/purchases/purchase_save.h"

#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/stock/batchsystem.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::purchases;
using orva::testing::add_record;

namespace {

// Drives the purchase save against a database seeded afresh for each test and reads back what was
// committed. SetUp stops the clock and stores a company, two warehouses, a supplier and two
// products, whose ids the tests reach through the fixture's members. line() and two_batches()
// build a draft as a purchase form would hold it; a test alters the draft or the settings rows,
// hands it to save_purchase_invoice or save_purchase_order, then compares the outcome and the
// tables. Settings have to change before two_batches() runs, because the draft takes its proposed
// number at that moment.
class PurchaseSave : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // The time of day matters as well as the date: a draft carries only dates, and the stored
        // pi_date is expected to join 20 December with this 10:30:15.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(10, 30, 15)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        s.exec("UPDATE company SET state = 'Kerala' WHERE id = ?", {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        main_wh = s.scalar("SELECT id FROM warehouse WHERE company_id = ? AND is_default = 1", {company}).toLongLong();
        s.commit();
        box = *add_record<Unit>([&](Unit& u) { u.name = "BOX"; u.company_id = company; }).id;
        back_wh = *add_record<Warehouse>([&](Warehouse& w) { w.name = "Back Room"; w.company_id = company; }).id;
        supplier = *add_record<Supplier>([&](Supplier& x) {
                        x.name = "Maker";
                        // Lower case with spaces around it, while the company's state is 'Kerala'.
                        // The invoice test expects CGST_SGST, so comparing the states has to
                        // ignore both differences.
                        x.state = " kerala ";
                        x.company_id = company;
                    }).id;
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.name = "Soap";
            p.tax_percentage = 18;
            p.sale_rate = 150;
            p.base_unit_id = pcs;
        });
        oil = orva::testing::add_product(company, [&](Product& p) {
            p.name = "Oil";
            p.code = "987654321";
            p.tax_percentage = 5;
            p.sale_rate = 60;
            p.base_unit_id = pcs;
        });
        // One box is 12 pieces, so soap bought by the box enters stock as the quantity times 12.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = soap;
            m.unit_id = box;
            m.conversion_rate = 12;
        });
    }
    // Replaces the fixed instant with a null date-time, so it does not carry over into later tests
    // of the same process.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }

    // Commits in a session of its own before returning, so the save called next works on the
    // changed rows.
    void exec(const QString& sql, const QVariantList& params = {}) {
        Session s;
        s.exec(sql, params);
        s.commit();
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        Session s;
        return s.scalar(sql, params);
    }
    // Gives -1 where no such batch exists, which keeps a missing batch apart from one whose stock
    // is 0.
    double batch_qty(qint64 product, const QString& number) {
        const auto b = batchsystem::get_batch_by_number(product, number, company);
        return b ? b->stock_qty : -1.0;
    }

    PurchaseLineDraft line(qint64 product, qint64 unit, const QString& qty, const QString& rate, const QString& batch = {}) {
        PurchaseLineDraft l;
        l.product_id = product;
        l.unit_id = unit;
        // Filled by position, quantity and rate first. The values are text, as typed, so the save
        // has to parse them and the refusal cases can put "abc" in a number field.
        l.texts = {qty, rate, "0", "0", "0"};
        l.batch_number = batch;
        l.mfg_date = QDate(2026, 11, 1);
        l.expiry_date = QDate(2028, 10, 31);
        l.mrp = "160";
        return l;
    }
    // Two batches: 2 boxes of soap into the back room, 5 bottles of oil where the row chose nothing.
    PurchaseDraft two_batches() {
        PurchaseDraft d;
        d.company_id = company;
        d.supplier_id = supplier;
        d.number = proposed_invoice_number(company);
        d.document_date = QDate(2026, 12, 20);
        d.due_date = QDate(2027, 1, 19);
        // The 10 is the TCS amount, which is added after goods and tax.
        d.footer = {"0", "0", "0", "10", "0"};
        auto first = line(soap, box, "2", "1416", "B1");
        // Only this row names a warehouse. The second leaves it unset to exercise the fallback to
        // the default one.
        first.warehouse_id = back_wh;
        // The spaces around B2 are deliberate: the stored line and the batch are both looked up as
        // plain "B2".
        d.lines = {first, line(oil, pcs, "5", "52.5", "  B2 ")};
        return d;
    }

    qint64 company = 0;
    User owner;
    qint64 pcs = 0, box = 0, main_wh = 0, back_wh = 0, supplier = 0, soap = 0, oil = 0;
};

TEST_F(PurchaseSave, InvoiceBringsInTwoBatchesStockAndTheCounter) {
    // Counter 7 with prefix PUR gives PUR0007, the counter being padded to four digits.
    exec("UPDATE invoicesettings SET warehouse_enabled = 1, next_pi_number = 7 WHERE company_id = ?", {company});
    exec("UPDATE prefixsettings SET purchase_prefix = 'PUR' WHERE company_id = ?", {company});
    const auto out = save_purchase_invoice(two_batches(), owner);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.invoice_number, "PUR0007");

    Session s;
    const auto pi = database::get<PurchaseInvoice>(s, out.invoice_id);
    ASSERT_TRUE(pi);
    // 2 × 1416 / 1.18 = 2400.00 (216 + 216 tax); 5 × 52.5 / 1.05 = 250.00 (6.25 + 6.25).
    EXPECT_DOUBLE_EQ(pi->subtotal, 2650.00);
    // Half the tax of both lines, 216 + 6.25. The other half is SGST, so the tax inside the total
    // below is 444.50.
    EXPECT_DOUBLE_EQ(pi->cgst, 222.25);
    EXPECT_DOUBLE_EQ(pi->igst, 0);
    EXPECT_DOUBLE_EQ(pi->tcs_amount, 10);
    EXPECT_DOUBLE_EQ(pi->total, 2650 + 444.5 + 10);
    EXPECT_EQ(pi->tax_type, "CGST_SGST");
    EXPECT_EQ(pi->pi_date, QDateTime(QDate(2026, 12, 20), QTime(10, 30, 15)));
    EXPECT_EQ(s.scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toInt(), 8);

    const auto lines = database::select<PurchaseInvoiceItem>(s, "pi_id = ?", {out.invoice_id});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].warehouse_id, back_wh);
    EXPECT_EQ(lines[1].warehouse_id, main_wh);
    EXPECT_EQ(lines[1].batch_number, "B2");
    EXPECT_DOUBLE_EQ(lines[1].mrp.value_or(-1), 160);

    // Stock counts in the base unit: 2 boxes × 12 = 24 pieces.
    EXPECT_DOUBLE_EQ(batch_qty(soap, "B1"), 24);
    EXPECT_DOUBLE_EQ(batch_qty(oil, "B2"), 5);
    const auto b1 = batchsystem::get_batch_by_number(soap, "B1", company);
    EXPECT_EQ(b1->expiry_date, QDateTime(QDate(2028, 10, 31), QTime(0, 0)));
    // The rate is kept as typed, per box and with tax included. Unlike the quantity, it is not
    // converted to pieces.
    EXPECT_DOUBLE_EQ(b1->purchase_rate, 1416);
    EXPECT_DOUBLE_EQ(b1->sale_rate, 150);  // the product's sale rate
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(soap, company, back_wh), 24);
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(soap, company, main_wh), 0);
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(oil, company, main_wh), 5);
    // Neither product had a home warehouse before. Each takes the warehouse its line was received
    // into.
    EXPECT_EQ(database::get<Product>(s, soap)->warehouse_id, back_wh);
    EXPECT_EQ(database::get<Product>(s, oil)->warehouse_id, main_wh);
    EXPECT_EQ(s.scalar("SELECT details || '|' || username FROM audit_log WHERE module = 'Purchase Invoices'").toString(),
              QString::fromUtf8("Purchase Invoice 'PUR0007' (Total: ₹3104.50) was created successfully.|owner"));
}

TEST_F(PurchaseSave, EditGivesBackAndTakesAgain) {
    const auto first = save_purchase_invoice(two_batches(), owner);
    ASSERT_TRUE(first.ok);
    PurchaseDraft edit = two_batches();
    edit.document_id = first.invoice_id;
    // Down from 5. Only giving back the old 5 before taking 3 ends at 3; adding on top would give
    // 8, and soap would show 48 instead of 24.
    edit.lines[1].texts.qty = "3";
    const auto again = save_purchase_invoice(edit, owner);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_DOUBLE_EQ(batch_qty(soap, "B1"), 24);
    EXPECT_DOUBLE_EQ(batch_qty(oil, "B2"), 3);
    // The edited invoice still has two lines, not the old pair plus a new one.
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoiceitem").toInt(), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoice").toInt(), 1);
    // The first save moved the counter to 2. The edit uses up no number, though its draft was
    // built with the next proposal.
    EXPECT_EQ(scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toInt(), 2);
}

TEST_F(PurchaseSave, FailurePartWayLeavesEverythingAsItWas) {
    const auto first = save_purchase_invoice(two_batches(), owner);
    ASSERT_TRUE(first.ok);
    const auto snapshot = [&] {
        // In SQLite one NULL operand makes the whole concatenation NULL, so this is useful only
        // once the first save has put rows in these tables. Line ids are included so that lines
        // deleted and inserted again under new ids would show.
        return scalar("SELECT (SELECT group_concat(batch_number || ':' || stock_qty) FROM productbatch) || '/' || "
                      "(SELECT group_concat(id || ':' || quantity) FROM purchaseinvoiceitem) || '/' || "
                      "(SELECT total FROM purchaseinvoice) || '/' || "
                      "(SELECT next_pi_number FROM invoicesettings WHERE company_id = ?) || '/' || "
                      "(SELECT count(*) FROM audit_log)",
                      {company})
            .toString();
    };
    const QString before = snapshot();
    // Two points of failure: inserting the soap line, whose quantity is 7 in boxes, and raising B2
    // from 5 to 31. RAISE(ABORT) undoes just the failing statement and leaves the transaction
    // open, so the earlier changes vanish only if the save rolls back.
    const char* triggers[] = {
        "CREATE TRIGGER fail BEFORE INSERT ON purchaseinvoiceitem WHEN NEW.quantity = 7 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
        "CREATE TRIGGER fail BEFORE UPDATE OF stock_qty ON productbatch WHEN NEW.stock_qty = 31 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
    };
    for (const char* trigger : triggers) {
        SCOPED_TRACE(trigger);
        exec(trigger);
        PurchaseDraft edit = two_batches();
        edit.document_id = first.invoice_id;
        edit.lines[0].texts.qty = "7";  // 84 pieces, of which 7 × 12 is not 31; the second trigger hits B2
        edit.lines[1].texts.qty = "31";
        const auto out = save_purchase_invoice(edit, owner);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(snapshot(), before);
        // Both triggers bear the same name, so the next CREATE would fail if this one stayed.
        exec("DROP TRIGGER fail");
    }
    // A new invoice failing on its last line leaves no header, no counter step and no batch.
    exec("CREATE TRIGGER fail BEFORE INSERT ON purchaseinvoiceitem WHEN NEW.batch_number = 'B9' "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    PurchaseDraft fresh = two_batches();
    fresh.number = proposed_invoice_number(company);
    // Placed last so that the two lines before it have been handled when the trigger fires.
    fresh.lines.push_back(line(oil, pcs, "1", "10", "B9"));
    EXPECT_FALSE(save_purchase_invoice(fresh, owner).ok);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(batchsystem::get_batch_by_number(oil, "B9", company));
}

TEST_F(PurchaseSave, NumbersAreUniqueWithinTheCompany) {
    const qint64 other = orva::testing::seed_company("other", "Other Traders").company_id;
    // Inserted directly, past the save, so the number is in use while the counter still points at
    // it.
    add_record<PurchaseInvoice>([&](PurchaseInvoice& p) {
        p.pi_number = "PUR0001";
        p.supplier_id = supplier;
        p.company_id = company;
    });
    add_record<PurchaseInvoice>([&](PurchaseInvoice& p) {
        p.pi_number = "OWN-5";
        p.supplier_id = supplier;
        p.company_id = other;
    });
    // The proposal moves on past an issued number; the counter follows it.
    PurchaseDraft d = two_batches();
    const auto a = save_purchase_invoice(d, owner);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.invoice_number, "PUR0002");
    // PUR0001 was skipped and PUR0002 used, which leaves 3 as the next counter.
    EXPECT_EQ(scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toInt(), 3);

    // A number typed over the proposal that the company already uses is refused, changing nothing.
    d.number = " PUR0001 ";
    // Marks the number as the user's own choice. A clash is then refused, where an untouched
    // proposal moves on to the next free number.
    d.number_typed = true;
    const auto b = save_purchase_invoice(d, owner);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.message, "Number PUR0001 is already used by another document.");
    EXPECT_EQ(scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toInt(), 3);

    // Another company's number is free here.
    d.number = "OWN-5";
    EXPECT_TRUE(save_purchase_invoice(d, owner).ok);

    // An edit may not take another invoice's number either.
    PurchaseDraft edit = two_batches();
    edit.document_id = a.invoice_id;
    edit.number = "OWN-5";
    // OWN-5 belongs to this company since the save just above, so the number that was free a
    // moment ago now clashes.
    EXPECT_EQ(save_purchase_invoice(edit, owner).message, "Number OWN-5 is already used by another document.");
    edit.number = "PUR0002";
    // Keeping its own number must work, so the check for duplicates has to leave out the invoice
    // being edited.
    EXPECT_TRUE(save_purchase_invoice(edit, owner).ok);

    // Without prefix and settings rows the proposal is "PUR" and the first counter.
    exec("DELETE FROM prefixsettings WHERE company_id = ?", {company});
    exec("DELETE FROM invoicesettings WHERE company_id = ?", {company});
    // PUR0001 is taken by now and is proposed all the same: the proposal here does not look at
    // issued numbers.
    EXPECT_EQ(proposed_invoice_number(company), "PUR0001");
    EXPECT_EQ(proposed_order_number(company), "0001");
}

TEST_F(PurchaseSave, Refusals) {
    const qint64 other = orva::testing::seed_company("other", "Other Traders").company_id;
    // A supplier or product of another company has a valid id, yet is answered like a missing one.
    const qint64 foreign_supplier = *add_record<Supplier>([&](Supplier& x) { x.name = "Far"; x.company_id = other; }).id;
    const qint64 foreign_product = orva::testing::add_product(other);
    // Each change spoils one thing in an otherwise valid draft, so the message can come from that
    // fault alone. Rows in messages count from 1: lines[1] is row 2.
    struct Case {
        const char* message;
        std::function<void(PurchaseDraft&)> change;
    } cases[] = {
        {"Supplier is required.", [](PurchaseDraft& d) { d.supplier_id.reset(); }},
        {"Supplier is required.", [&](PurchaseDraft& d) { d.supplier_id = foreign_supplier; }},
        {"At least one product item is required.", [](PurchaseDraft& d) { d.lines.clear(); }},
        {"Product not selected on row 2.", [](PurchaseDraft& d) { d.lines[1].product_id.reset(); }},
        {"Product not selected on row 1.", [&](PurchaseDraft& d) { d.lines[0].product_id = foreign_product; }},
        {"Unit not selected on row 2.", [](PurchaseDraft& d) { d.lines[1].unit_id.reset(); }},
        {"Quantity must be greater than zero on row 2.", [](PurchaseDraft& d) { d.lines[1].texts.qty = "0"; }},
        {"Quantity must be greater than zero on row 1.", [](PurchaseDraft& d) { d.lines[0].texts.qty = "abc"; }},
        {"Rate must be a number of 0 or more on row 1.", [](PurchaseDraft& d) { d.lines[0].texts.rate = "-1"; }},
        {"Totals inputs must be numeric.", [](PurchaseDraft& d) { d.footer.tcs_amount = "abc"; }},
        {"Purchase Invoice not found.", [&](PurchaseDraft& d) { d.document_id = 999; }},
    };
    for (const Case& c : cases) {
        PurchaseDraft d = two_batches();
        c.change(d);
        const auto out = save_purchase_invoice(d, owner);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.message, c.message);
    }
    // Counted once after all cases, so a single refusal that stored anything would fail here.
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoice").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM productbatch").toInt(), 0);
}

TEST_F(PurchaseSave, RightsOfTheActingUser) {
    // May view and create purchase invoices, but not edit them, and holds no right on purchase
    // orders.
    const User clerk = orva::testing::add_role_user(company, "clerk", {{"purchase_invoices", {"view", "create"}}});
    EXPECT_EQ(save_purchase_invoice(two_batches(), std::nullopt).title, "Access Denied");
    const auto made = save_purchase_invoice(two_batches(), clerk);
    ASSERT_TRUE(made.ok);
    EXPECT_EQ(scalar("SELECT username FROM audit_log WHERE module = 'Purchase Invoices'").toString(), "clerk");
    PurchaseDraft edit = two_batches();
    // Setting document_id turns the same draft into an edit, which needs a right of its own.
    edit.document_id = made.invoice_id;
    const auto refused = save_purchase_invoice(edit, clerk);
    EXPECT_EQ(refused.title, "Access Denied");
    EXPECT_EQ(refused.message, "You do not have permission to edit purchase invoices.");
    EXPECT_EQ(save_purchase_order(two_batches(), clerk).title, "Access Denied");
}

TEST_F(PurchaseSave, OrderMovesNoStockAndStaysConverted) {
    exec("UPDATE invoicesettings SET next_po_number = 3 WHERE company_id = ?", {company});
    exec("UPDATE prefixsettings SET purchase_order_prefix = 'PO' WHERE company_id = ?", {company});
    PurchaseDraft d = two_batches();
    // two_batches() proposes from the invoice series, so the order's own number has to replace it.
    d.number = proposed_order_number(company);
    // Karnataka against the company's Kerala makes the purchase interstate, hence IGST below.
    d.supplier_id = *add_record<Supplier>([&](Supplier& x) {
                         x.name = "Across";
                         x.state = "Karnataka";
                         x.company_id = company;
                     }).id;
    const auto out = save_purchase_order(d, owner);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // The outcome's invoice_number and invoice_id carry the order's number and id here.
    EXPECT_EQ(out.invoice_number, "PO0003");
    Session s;
    EXPECT_EQ(s.scalar("SELECT next_po_number FROM invoicesettings WHERE company_id = ?", {company}).toInt(), 4);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM productbatch").toInt(), 0);
    EXPECT_FALSE(database::get<Product>(s, soap)->warehouse_id);
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(soap, company), 0);
    const auto po = database::get<PurchaseOrder>(s, out.invoice_id);
    EXPECT_EQ(po->tax_type, "IGST");
    // IGST takes the full rate: 18% of 2400 is 432 and 5% of 250 is 12.50. The sum equals CGST
    // plus SGST of the invoice test, so the total is again 3104.50.
    EXPECT_DOUBLE_EQ(po->igst, 432 + 12.5);
    // The draft asked for the back room on this line, but the default warehouse is stored. This
    // test does not switch warehouse_enabled on, as the invoice test does.
    EXPECT_EQ(database::select<PurchaseOrderItem>(s, "po_id = ?", {out.invoice_id}).front().warehouse_id, main_wh);
    s.exec("UPDATE purchaseorder SET status = 'Converted' WHERE id = ?", {out.invoice_id});
    // Committed before the edit, which has to find the status already at Converted and leave it
    // alone.
    s.commit();

    PurchaseDraft edit = d;
    edit.document_id = out.invoice_id;
    ASSERT_TRUE(save_purchase_order(edit, owner).ok);
    EXPECT_EQ(scalar("SELECT status FROM purchaseorder").toString(), "Converted");
    EXPECT_EQ(scalar("SELECT details FROM audit_log WHERE module = 'Purchase Orders' AND action = 'Update'").toString(),
              QString::fromUtf8("Purchase Order 'PO0003' (Total: ₹3104.50) was updated successfully."));
}

}  // namespace
