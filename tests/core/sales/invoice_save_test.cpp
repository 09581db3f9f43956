// Saving a sales invoice through the one core operation: what is stored, numbering, the stock check
// (also on edits), the refusals, the rights, and that a failure part-way leaves everything as it was.
#include "core/sales/invoice_save.h"

#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/sales/document_lookups.h"
#include "core/stock/batchsystem.h"
#include "support/batch_stock.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::sales;
using orva::testing::add_record;

namespace {

// Shared ground for the database tests: one company, an owner, a product counted in pieces and
// boxes, and a customer of the same state. A test builds a draft with the helpers, saves it as the
// owner and reads the stored rows back through a separate session.
class InvoiceSave : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // The fixed time is two days after the draft's invoice date, so a stored invoice shows
        // which part came from the draft (the day) and which from the clock (the time of day).
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(10, 30, 15)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        // The state decides the tax split. With it set, customer code 27 is taxed as CGST plus
        // SGST and code 29 as IGST.
        s.exec("UPDATE company SET state = 'Maharashtra' WHERE id = ?", {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        s.commit();
        box = *add_record<Unit>([&](Unit& u) { u.name = "BOX"; u.company_id = company; }).id;
        local = customer("Local Stores", "27");
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.name = "Soap";
            p.tax_percentage = 18;
            // Rates include the tax: 118 at 18 percent is 100.00 taxable plus 18.00 tax.
            p.sale_rate = 118;
            p.base_unit_id = pcs;
            // Enough stock that tests about other matters do not run into the stock check. The
            // stock tests lower it first.
            p.opening_stock_qty = 100;
        });
        // The product form stores further units without a company.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = soap;
            m.unit_id = box;
            // One box counts as twelve pieces, so 2 boxes take 24 from stock.
            m.conversion_rate = 12;
        });
    }
    // The fixed time is kept outside the fixture, so it is replaced by a null time here instead of
    // carrying over into later tests.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }

    // An owner_company of 0 stands for the fixture's company. Another id makes a customer that
    // this company must not be able to bill.
    qint64 customer(const QString& name, const QString& code, qint64 owner_company = 0) {
        return *add_record<Customer>([&](Customer& c) {
                    c.name = name;
                    c.state_code = code;
                    c.company_id = owner_company ? owner_company : company;
                }).id;
    }
    // The assignment is spliced in as SQL text because a column name cannot be a bound parameter.
    // Only this company's settings row changes.
    void set(const QString& assignment) {
        Session s;
        s.exec("UPDATE invoicesettings SET " + assignment + " WHERE company_id = ?", {company});
        s.commit();
    }
    // A purchase of the batch (what its available stock is read from) and its counter record.
    void stock_batch(qint64 product, const QString& batch, double qty) {
        // The quantity is in pieces, whatever unit the sale lines use later.
        orva::testing::add_purchased_batch(company, product, pcs, batch, qty);
    }
    // The batch must already exist, since the lookup result is dereferenced unchecked.
    double batch_counter(qint64 product, const QString& batch) {
        return batchsystem::get_batch_by_number(product, batch, company)->stock_qty;
    }
    // A unit of 0 means pieces. The texts are strings, in the order quantity, rate, discount
    // percent, scheme discount percent and scheme flat amount. No warehouse is set, so the save
    // picks one.
    LineDraft line(const QString& qty, const QString& rate = "118", qint64 unit = 0, const QString& batch = {},
                   const QString& disc = "0") {
        LineDraft l;
        l.product_id = soap;
        l.unit_id = unit ? unit : pcs;
        l.batch_number = batch;
        l.texts = {qty, rate, disc, "0", "0"};
        return l;
    }
    // Without an invoice_id the draft is a new invoice; a test sets the id to make it an edit. The
    // number is proposed when the draft is built, so a draft made before another save can hold a
    // number that is taken by the time it is saved. The first footer text is the manual discount
    // and the last the paid amount.
    InvoiceDraft draft(std::vector<LineDraft> lines) {
        InvoiceDraft d;
        d.company_id = company;
        d.customer_id = local;
        d.number = propose_invoice_number(company);
        d.invoice_date = QDate(2026, 12, 24);
        d.due_date = QDate(2027, 1, 24);
        d.footer = {"0", "0", "0", "0"};
        d.lines = std::move(lines);
        return d;
    }
    SaveOutcome save(const InvoiceDraft& d) { return save_invoice(d, owner); }
    // The next number to hand out, not the last one used: 1 before the first save, 2 after
    // INV0001.
    qint64 counter() {
        Session s;
        return s.scalar("SELECT next_invoice_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong();
    }
    std::vector<InvoiceItem> lines_of(qint64 id) {
        Session s;
        return database::select<InvoiceItem>(s, "invoice_id = ?", {id});
    }
    Invoice header(qint64 id) {
        Session s;
        return *database::get<Invoice>(s, id);
    }
    // There is no company filter, so a size check also counts entries written under another
    // company.
    std::vector<AuditLog> audit() {
        Session s;
        return database::select<AuditLog>(s, "module = 'Invoices'");
    }

    qint64 company = 0, pcs = 0, box = 0, local = 0, soap = 0;
    User owner;
};

}  // namespace

TEST_F(InvoiceSave, ANewInvoiceIsStoredWithItsLinesCounterBatchesAndAuditEntry) {
    stock_batch(soap, "B1", 60);
    const qint64 warehouse = *batchsystem::get_default_warehouse_id(company);
    // First line: 2 x 118 = 236.00, less 10 percent is 212.40, which holds 180.00 taxable and
    // 32.40 tax. Second line: 2 x 1416 = 2832.00, which holds 2400.00 taxable and 432.00 tax.
    InvoiceDraft d = draft({line("2", "118", 0, {}, "10"), line("2", "1416", box, "B1")});
    d.footer = {"5", "100", "20.5", "50"};
    ASSERT_EQ(d.number, "INV0001");
    const SaveOutcome out = save(d);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.invoice_number, "INV0001");

    const Invoice h = header(out.invoice_id);
    EXPECT_EQ(h.company_id, company);
    EXPECT_EQ(h.customer_id, local);
    EXPECT_EQ(h.invoice_date, QDateTime(QDate(2026, 12, 24), QTime(10, 30, 15)));
    EXPECT_EQ(h.due_date, QDateTime(QDate(2027, 1, 24), QTime(0, 0)));
    EXPECT_EQ(h.tax_type, "CGST_SGST");
    // 180.00 + 2 boxes at 1416 (2400.00): subtotal 2580, CGST = SGST 16.20 + 216.00.
    EXPECT_DOUBLE_EQ(h.subtotal, 2580.0);
    // Half of the whole tax: (32.40 + 432.00) / 2 = 232.20. The sums are compared with
    // EXPECT_DOUBLE_EQ, which tolerates the last-bit error of adding doubles.
    EXPECT_DOUBLE_EQ(h.cgst, 232.2);
    EXPECT_DOUBLE_EQ(h.sgst, 232.2);
    EXPECT_EQ(h.igst, 0.0);
    EXPECT_DOUBLE_EQ(h.tax, 464.4);
    // This comes to 3159.90. The paid amount of 50 is stored but does not lower the total.
    EXPECT_DOUBLE_EQ(h.total, 2580.0 - 5 + 464.4 + 100 + 20.5);
    EXPECT_EQ(h.manual_discount, 5.0);
    EXPECT_EQ(h.paid_amount, 50.0);
    EXPECT_EQ(h.status, "Created");

    const auto items = lines_of(out.invoice_id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].taxable_amount, 180.0);
    EXPECT_EQ(items[0].cgst_amount, 16.2);
    EXPECT_EQ(items[0].total, 212.4);
    EXPECT_EQ(items[0].discount_percent, 10.0);
    // Half of the product's 18 percent, as the tax is split in two equal parts.
    EXPECT_EQ(items[0].cgst_rate, 9.0);
    EXPECT_TRUE(items[0].batch_number.isEmpty());
    EXPECT_EQ(items[1].batch_number, "B1");
    EXPECT_EQ(items[1].unit_id, box);
    // The quantity stays in the line's own unit. The conversion to 24 pieces shows only in the
    // batch counter.
    EXPECT_EQ(items[1].quantity, 2.0);
    for (const auto& it : items) EXPECT_EQ(it.warehouse_id, warehouse);

    // Two boxes of twelve leave the batch counter, through the further unit kept without a company.
    EXPECT_EQ(batch_counter(soap, "B1"), 60.0 - 24.0);
    EXPECT_EQ(counter(), 2);
    const auto entries = audit();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, "Create");
    EXPECT_EQ(entries[0].username, "owner");
    EXPECT_EQ(entries[0].user_id, owner.id);
    EXPECT_EQ(entries[0].company_id, company);
    EXPECT_EQ(entries[0].details, QStringLiteral("Invoice 'INV0001' (Total: ₹3159.90) was created successfully."));
    // The next proposal follows from the counter that the save moved on.
    EXPECT_EQ(propose_invoice_number(company), "INV0002");
}

TEST_F(InvoiceSave, LinesGoToTheirWarehouseWhenWarehousesAreOnAndToTheDefaultOtherwise) {
    const qint64 main = *batchsystem::get_default_warehouse_id(company);
    const qint64 north = *add_record<Warehouse>([&](Warehouse& w) { w.name = "North"; w.company_id = company; }).id;
    // A second company with its own default warehouse, so that the foreign id is a real record and
    // not just an unknown number.
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    const qint64 theirs = *batchsystem::get_default_warehouse_id(other);
    struct Case {
        bool on;
        std::optional<qint64> chosen;
        qint64 stored;
    };
    // The third case is the telling one: with warehouses off, a valid choice is ignored and the
    // line goes to the default.
    const Case cases[] = {{true, north, north}, {true, std::nullopt, main}, {false, north, main}};
    // Another company's warehouse is no warehouse: the row is refused, whatever the setting.
    for (const bool on : {true, false}) {
        set(on ? "warehouse_enabled = 1" : "warehouse_enabled = 0");
        InvoiceDraft d = draft({line("1")});
        d.lines[0].warehouse_id = theirs;
        EXPECT_EQ(save(d).message, "Warehouse not found on row 1.");
    }
    for (const Case& c : cases) {
        set(c.on ? "warehouse_enabled = 1" : "warehouse_enabled = 0");
        // Built anew on each pass, so that it carries the number left free by the save before.
        InvoiceDraft d = draft({line("1")});
        d.lines[0].warehouse_id = c.chosen;
        const SaveOutcome out = save(d);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(lines_of(out.invoice_id)[0].warehouse_id, c.stored) << c.on << " " << c.chosen.value_or(0);
    }
}

TEST_F(InvoiceSave, ACustomerOfAnotherStateIsTaxedIgst) {
    const qint64 far = customer("Far Away", "29");
    InvoiceDraft d = draft({line("3", "105")});
    d.customer_id = far;
    {
        Session s;
        // The rate is changed in the product record only. The draft holds no tax rate, so the
        // expected 5 percent must come from the product at save time.
        s.exec("UPDATE product SET tax_percentage = 5 WHERE id = ?", {soap});
        s.commit();
    }
    d.lines[0].texts = {"3", "105", "0", "6.9", "10"};
    const SaveOutcome out = save(d);
    ASSERT_TRUE(out.ok);
    const Invoice h = header(out.invoice_id);
    EXPECT_EQ(h.tax_type, "IGST");
    // 3 x 105 = 315.00 holds 300.00 before tax. Less 6.9 percent is 279.30, less the flat 10 is
    // 269.30. Five percent of that is 13.465, stored as 13.46, and 269.30 + 13.46 gives the total
    // of 282.76.
    EXPECT_EQ(h.igst, 13.46);
    EXPECT_EQ(h.total, 282.76);
    EXPECT_EQ(lines_of(out.invoice_id)[0].scheme_disc_pct, 6.9);
    EXPECT_EQ(lines_of(out.invoice_id)[0].scheme_flat_amt, 10.0);
}

TEST_F(InvoiceSave, RefusalsWriteNothing) {
    // This customer exists and has the same state code. Only its company is wrong, which must be
    // refused just like a missing customer.
    const qint64 stranger = customer("Elsewhere", "27", orva::testing::seed_company("other", "Other Co").company_id);
    struct Case {
        const char* message;
        std::function<void(InvoiceDraft&)> spoil;
    };
    // Row numbers in the messages start at 1, so lines[1] is row 2. An unknown product id reads
    // the same as no product at all.
    const Case cases[] = {
        {"Customer is required.", [](InvoiceDraft& d) { d.customer_id.reset(); }},
        {"Customer is required.", [&](InvoiceDraft& d) { d.customer_id = stranger; }},
        {"At least one product item is required.", [](InvoiceDraft& d) { d.lines.clear(); }},
        {"Product not selected on row 2.", [](InvoiceDraft& d) { d.lines[1].product_id.reset(); }},
        {"Product not selected on row 2.", [](InvoiceDraft& d) { d.lines[1].product_id = 987654; }},
        {"Unit not selected on row 1.", [](InvoiceDraft& d) { d.lines[0].unit_id.reset(); }},
        {"Quantity must be greater than zero on row 2.", [](InvoiceDraft& d) { d.lines[1].texts.qty = "0"; }},
        {"Rate must be a number of 0 or more on row 1.", [](InvoiceDraft& d) { d.lines[0].texts.rate = "-1"; }},
        {"Totals inputs must be numeric.", [](InvoiceDraft& d) { d.footer.paid_amount = "lots"; }},
    };
    for (const Case& c : cases) {
        // Two valid lines, so each case fails only through its own change and a message can name
        // either row.
        InvoiceDraft d = draft({line("1"), line("1")});
        c.spoil(d);
        const SaveOutcome out = save(d);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.title, "Validation Error") << c.message;
        EXPECT_EQ(out.message, c.message);
    }
    {
        Session s;
        EXPECT_EQ(database::count<Invoice>(s), 0);
    }
    // A refused save uses up no number, so all the cases were proposed the same one.
    EXPECT_EQ(counter(), 1);
    EXPECT_TRUE(audit().empty());
}

TEST_F(InvoiceSave, RightsAreCheckedAtSave) {
    // This user may create but not edit, so the same person passes the first save and fails the
    // second.
    const User user = orva::testing::add_role_user(company, "clerk", {{"invoices", {"create"}}});
    SaveOutcome out = save_invoice(draft({line("1")}), user);
    ASSERT_TRUE(out.ok);
    InvoiceDraft edit = draft({line("2")});
    // Setting the id alone turns the draft into an edit and so changes which right is asked for.
    edit.invoice_id = out.invoice_id;
    out = save_invoice(edit, user);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.title, "Access Denied");
    EXPECT_EQ(out.message, "You do not have permission to edit invoices.");
    // No user at all is refused with its own message, apart from that of a missing right.
    EXPECT_EQ(save_invoice(draft({line("1")}), std::nullopt).message, "Please sign in again to make this change.");
    EXPECT_EQ(lines_of(edit.invoice_id.value())[0].quantity, 1.0);
}

TEST_F(InvoiceSave, NumbersAreUniqueWithinTheCompanyOnly) {
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    add_record<Invoice>([&](Invoice& i) { i.invoice_number = "INV0001"; i.company_id = other; });
    ASSERT_EQ(save(draft({line("1")})).invoice_number, "INV0001");  // another company's number is no clash
    // Numbers taken meanwhile by another path of this company: the counter moves on to a free one.
    add_record<Invoice>([&](Invoice& i) { i.invoice_number = "INV0002"; i.company_id = company; });
    add_record<Invoice>([&](Invoice& i) { i.invoice_number = "INV0003"; i.company_id = company; });
    InvoiceDraft d = draft({line("1")});
    // The proposal follows the counter and does not look for numbers already taken. The save does:
    // it passes over INV0002 and INV0003 and stores INV0004, which leaves the counter at 5.
    EXPECT_EQ(d.number, "INV0002");
    const SaveOutcome out = save(d);
    EXPECT_EQ(out.invoice_number, "INV0004");
    EXPECT_EQ(counter(), 5);
    // The file refuses a repeat within the company whatever path writes it.
    Session s;
    // The row is a copy of a stored one without its id, so a primary key clash cannot be what
    // raises the error.
    EXPECT_THROW(s.exec("INSERT INTO invoice (invoice_number, customer_id, invoice_date, due_date, manual_discount, "
                        "previous_balance, additional_charges, paid_amount, subtotal, tax, cgst, sgst, igst, tax_type, "
                        "tcs_amount, total, status, company_id, created_at) SELECT invoice_number, customer_id, "
                        "invoice_date, due_date, manual_discount, previous_balance, additional_charges, paid_amount, "
                        "subtotal, tax, cgst, sgst, igst, tax_type, tcs_amount, total, status, company_id, created_at "
                        "FROM invoice WHERE id = ?",
                        {out.invoice_id}),
                 database::DbError);
}

// check_stock works on plain values, so no database is needed. Stock is given per product and per
// product and batch. A batch line is held against its batch and a line without batch against the
// product, but batch quantities still count towards the product's sum: 3 of batch B and 8 without
// batch make 11 against 10, reported on the second line.
TEST(StockCheck, FirstShortLineInOrderWithSummedQuantities) {
    struct Case {
        const char* what;
        std::vector<StockNeed> needs;
        StockAvailable available;
        // Counts from 0, unlike the rows in the messages. It is empty when everything is covered.
        std::optional<size_t> row;
        StockShortfall::Kind kind;
        // Empty when the product has no stock at all. An empty batch, in contrast, still reports
        // the attempted quantity.
        std::optional<double> attempted;
    };
    const Case cases[] = {
        {"6 and 6 of a stock of 10", {{1, "", 6}, {1, "", 6}}, {{{1, 10.0}}, {}}, 0, StockShortfall::QuantityExceeds, 12.0},
        {"10 of 10", {{1, "", 10}}, {{{1, 10.0}}, {}}, std::nullopt, {}, {}},
        {"no stock at all", {{1, "", 1}}, {{{1, 0.0}}, {}}, 0, StockShortfall::StockExhausted, std::nullopt},
        {"two batch lines summed past the batch", {{1, "B", 4}, {1, "B", 4}}, {{{1, 100.0}}, {{{1, "B"}, 6.0}}}, 0,
         StockShortfall::BatchShort, 8.0},
        {"batch lines within the batch, the product line short", {{1, "B", 3}, {1, "", 8}},
         {{{1, 10.0}}, {{{1, "B"}, 6.0}}}, 1, StockShortfall::QuantityExceeds, 11.0},
        {"an empty batch", {{2, "X", 1}}, {{}, {{{2, "X"}, 0.0}}}, 0, StockShortfall::BatchShort, 1.0},
        {"two products each covered", {{1, "", 5}, {2, "", 5}}, {{{1, 5.0}, {2, 9.0}}, {}}, std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        const auto short_of = check_stock(c.needs, c.available);
        // Stops the test on a mismatch, so the expected row can be dereferenced further down.
        ASSERT_EQ(short_of.has_value(), c.row.has_value()) << c.what;
        if (!short_of) continue;
        EXPECT_EQ(short_of->row, *c.row) << c.what;
        EXPECT_EQ(short_of->kind, c.kind) << c.what;
        EXPECT_EQ(short_of->attempted, c.attempted) << c.what;
    }
}

TEST_F(InvoiceSave, StockRefusalsCarryTheAlertTexts) {
    {
        Session s;
        s.exec("UPDATE product SET opening_stock_qty = 10 WHERE id = ?", {soap});
        s.commit();
    }
    // Each line fits the stock of 10 alone. Only their sum of 12 is too much.
    SaveOutcome out = save(draft({line("6"), line("6")}));
    ASSERT_FALSE(out.ok);
    ASSERT_TRUE(out.stock);
    EXPECT_EQ(out.stock->product, "Soap");
    // Given in the base unit and again in the further unit: 10 / 12 = 0.83 boxes.
    EXPECT_EQ(out.stock->available, "10.00 PCS (0.83 BOX)");
    EXPECT_EQ(out.stock->attempted, QString("12.00 PCS (1.00 BOX)"));
    EXPECT_EQ(out.stock->message, "Negative stock billing is disabled. The billed quantity exceeds available stock.");

    stock_batch(soap, "B7", 5);
    // Again only the sum is short: 3 + 3 = 6 pieces against 5 in the batch.
    out = save(draft({line("3", "118", 0, "B7"), line("3", "118", 0, "B7")}));
    ASSERT_TRUE(out.stock);
    EXPECT_EQ(out.stock->product, "Soap (Batch: B7)");
    EXPECT_EQ(out.stock->attempted, QString("6.00 PCS (0.50 BOX)"));
    EXPECT_EQ(out.stock->message,
              "Negative stock billing is disabled. Available stock for batch 'B7' is zero or insufficient.");

    // Exactly what is left: 10 opening plus the 5 bought with the batch. It passes only if the
    // refused saves above took nothing.
    EXPECT_TRUE(save(draft({line("15")})).ok);
    // Stock is now 0, which gives the other message and no attempted quantity.
    out = save(draft({line("1")}));
    EXPECT_EQ(out.stock->message, "Negative stock billing is disabled. Available stock is zero or less.");
    EXPECT_EQ(out.stock->attempted, std::nullopt);

    set("allow_negative_stock_billing = 1");
    EXPECT_TRUE(save(draft({line("1")})).ok);
}

TEST_F(InvoiceSave, AnEditCountsItsOwnStoredLinesAsStock) {
    {
        Session s;
        s.exec("UPDATE product SET opening_stock_qty = 5 WHERE id = ?", {soap});
        s.commit();
    }
    stock_batch(soap, "B1", 24);
    // The invoice takes the whole batch and all stock without batch.
    SaveOutcome first = save(draft({line("5"), line("2", "1416", box, "B1")}));
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(batch_counter(soap, "B1"), 0.0);

    // Nothing is left in stock, so this passes only if the invoice's own stored lines are counted
    // as available. The draft was proposed INV0002, yet an edit keeps its stored number and leaves
    // the counter alone.
    InvoiceDraft same = draft({line("5"), line("2", "1416", box, "B1")});
    same.invoice_id = first.invoice_id;
    const SaveOutcome again = save(same);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.invoice_number, "INV0001");
    EXPECT_EQ(counter(), 2);
    // Given back and taken again: as if only the new lines had ever been saved.
    EXPECT_EQ(batch_counter(soap, "B1"), 0.0);

    InvoiceDraft more = same;
    more.lines[0].texts.qty = "6";
    // 6 + 24 = 30 pieces against 29. The batch itself is covered, so the line without batch is
    // reported.
    EXPECT_EQ(save(more).stock->message, "Negative stock billing is disabled. The billed quantity exceeds available stock.");
    more = same;
    more.lines.erase(more.lines.begin());
    // With the first line gone this is the batch line: 2.5 boxes are 30 pieces against 24.
    more.lines[0].texts.qty = "2.5";
    EXPECT_TRUE(save(more).stock->product.contains("Batch: B1"));

    InvoiceDraft fewer = same;
    fewer.lines[1].texts.qty = "1";
    ASSERT_TRUE(save(fewer).ok);
    EXPECT_EQ(batch_counter(soap, "B1"), 12.0);
    EXPECT_EQ(lines_of(first.invoice_id).size(), 2u);
    const auto entries = audit();
    // One creation and two edits that went through. The two refused edits left no entry.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].action, "Update");
    EXPECT_TRUE(entries[2].details.endsWith("was updated successfully."));

    InvoiceDraft gone = same;
    gone.invoice_id = 98765;
    const SaveOutcome missing = save(gone);
    EXPECT_EQ(missing.title, "Error");
    EXPECT_EQ(missing.message, "Invoice not found.");
}

TEST_F(InvoiceSave, AFailurePartWayLeavesTheStoredInvoiceAndCountersAsTheyWere) {
    stock_batch(soap, "B1", 50);
    // Leaves 40 in the batch and the counter at 2, the values that must still stand after each
    // failed save.
    const SaveOutcome first = save(draft({line("2"), line("10", "118", 0, "B1")}));
    ASSERT_TRUE(first.ok);
    const Invoice before = header(first.invoice_id);
    const auto lines_before = lines_of(first.invoice_id);

    // The first trigger stops a save among its line inserts, the second at the batch counter. The
    // edit would bring the batch to 50 - 20 = 30 and the new invoice to 40 - 20 = 20, both below
    // 35, while giving the old 10 back raises it to 50 and passes.
    const char* triggers[] = {
        "CREATE TRIGGER fail BEFORE INSERT ON invoiceitem WHEN NEW.quantity = 7 BEGIN SELECT RAISE(ABORT, 'disk full'); END",
        "CREATE TRIGGER fail BEFORE UPDATE OF stock_qty ON productbatch WHEN NEW.stock_qty < 35 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
    };
    for (const char* trigger : triggers) {
        {
            Session s;
            s.exec(trigger);
            s.commit();
        }
        // Stock covers all of this, so the save gets past its checks and fails only while writing.
        InvoiceDraft edit = draft({line("3"), line("7"), line("20", "118", 0, "B1")});
        edit.invoice_id = first.invoice_id;
        edit.footer.previous_balance = "99";
        ::testing::internal::CaptureStderr();
        const SaveOutcome out = save(edit);
        // A new invoice with the same quantities, to show that a failed creation also leaves no
        // header, number or audit entry behind.
        const SaveOutcome fresh = save(draft({line("7"), line("20", "118", 0, "B1")}));
        const std::string console = ::testing::internal::GetCapturedStderr();
        // The database's own text goes to the error output, where it can be looked up.
        EXPECT_NE(console.find("disk full"), std::string::npos);
        EXPECT_FALSE(out.ok) << trigger;
        EXPECT_EQ(out.title, "Error");
        EXPECT_FALSE(fresh.ok);

        const Invoice after = header(first.invoice_id);
        EXPECT_EQ(after.previous_balance, before.previous_balance);
        EXPECT_EQ(after.total, before.total);
        const auto lines_after = lines_of(first.invoice_id);
        ASSERT_EQ(lines_after.size(), lines_before.size());
        // Equal ids show that the stored lines are the original rows and not copies written again.
        for (size_t i = 0; i < lines_after.size(); ++i) EXPECT_EQ(lines_after[i].id, lines_before[i].id);
        EXPECT_EQ(batch_counter(soap, "B1"), 40.0);
        EXPECT_EQ(counter(), 2);
        EXPECT_EQ(audit().size(), 1u);
        Session s;
        EXPECT_EQ(database::count<Invoice>(s), 1);
        // Both triggers share one name, so this one has to go before the next pass can create its
        // own.
        s.exec("DROP TRIGGER fail");
        s.commit();
    }
}
