// Turning a sales order into an invoice: the split rule, the split of a line over its batches (also
// as a property over random orders and batch sets), and the conversion over a real database: the
// copy, numbering, stock refusals, rights, scope, converted orders, and nothing left by a failure.
#include "core/sales/convert_so_to_invoice.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/sales/sales_order_save.h"
#include "core/stock/batchsystem.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace orva;
using namespace orva::sales;
using orva::testing::add_record;

// Each expected row puts the leftover of rounding on the last share: three thirds of 100 give
// 33.33 twice and then 33.34, so the parts still sum to 100. The total is rounded first, which is
// why a single share of 12.345 gives 12.35.
TEST(SplitAmount, PartsAddUpToTheRoundedTotal) {
    struct Case {
        double total;
        std::vector<double> shares;
        std::vector<double> parts;
    };
    const Case cases[] = {
        {100.0, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {33.33, 33.33, 33.34}},
        {10.0, {0.25, 0.75}, {2.5, 7.5}},
        {0.05, {0.5, 0.5}, {0.03, 0.02}},  // 0.025 is stored a little above, so it rounds up
        {12.345, {1.0}, {12.35}},
        {0.0, {0.6, 0.4}, {0.0, 0.0}},
    };
    // The comparison is exact, with no tolerance: a part that carried floating-point residue, such
    // as 33.339999, would fail here.
    for (const Case& c : cases) EXPECT_EQ(split_amount(c.total, c.shares), c.parts) << c.total;
}

// The line is 2 units of 12, so 24 base units. Draws of 18 and 6 make shares of 0.75 and 0.25, and
// the quantity and every amount checked follow them: 2400 becomes 1800 and 600, 2832 becomes 2124
// and 708.
TEST(SplitLine, AFurtherUnitOfTwelveDrawnEighteenAndSix) {
    LineMoney line;
    line.qty = 2;
    line.rate = 1416;
    line.taxable = 2400.0;
    line.scheme_flat_amt = 10.0;
    line.cgst_rate = line.sgst_rate = 9;
    line.cgst_amount = line.sgst_amount = 216.0;
    line.tax = 432.0;
    line.total = 2832.0;
    // The draws are in base units, and 12.0 is the factor that turns them back into the line's own
    // unit. The second draw has no warehouse, which is a valid state and not an error.
    const auto parts = split_line(line, 12.0, {{"B1", 3, 18.0}, {"B2", std::nullopt, 6.0}});
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].batch_number, "B1");
    EXPECT_EQ(parts[0].warehouse_id, 3);
    // 18 base units / 12 = 1.5 of the line's unit, while base_qty below keeps the 18 as drawn.
    EXPECT_EQ(parts[0].money.qty, 1.5);
    EXPECT_EQ(parts[1].money.qty, 0.5);
    EXPECT_EQ(parts[0].base_qty, 18.0);
    EXPECT_EQ(parts[0].money.taxable, 1800.0);
    EXPECT_EQ(parts[1].money.taxable, 600.0);
    EXPECT_EQ(parts[0].money.scheme_flat_amt, 7.5);
    EXPECT_EQ(parts[1].money.cgst_amount, 54.0);
    EXPECT_EQ(parts[0].money.total, 2124.0);
    EXPECT_EQ(parts[1].money.total, 708.0);
    EXPECT_EQ(parts[1].money.rate, 1416.0);  // rates are copied
    EXPECT_EQ(parts[1].money.cgst_rate, 9.0);
}

namespace {

// Fixture for the conversion over a real database: one company with PCS and BOX units, a customer,
// a product without stock and the default warehouse. The helpers commit what they write, so the
// conversion under test finds it when it opens its own session.
class Conversion : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // Freezes the current time so results do not depend on the day of the run. The batch
        // expiries used in these tests all fall after this moment.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(10, 30, 15)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        // The PCS unit comes with the seeded company. This id and box must be set before product()
        // runs, since product() stores both.
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        s.commit();
        box = *add_record<Unit>([&](Unit& u) { u.name = "BOX"; u.company_id = company; }).id;
        shop = *add_record<Customer>([&](Customer& c) { c.name = "Local Stores"; c.company_id = company; }).id;
        // Soap starts with no stock, so a test that converts it must allow negative billing or
        // bring stock in itself.
        soap = product("Soap", 0);
        // Dereferenced unchecked: the seeded company has to have a default warehouse by now.
        warehouse = *batchsystem::get_default_warehouse_id(company);
    }
    // A null date and time replaces the fixed moment, so it does not carry over into tests run
    // later in the same process.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }

    // Adds a product counted in PCS with BOX as a further unit of 12. At 18% tax a rate of 118
    // holds 100 taxable, and 1416 for a box holds 1200; the expected amounts in the tests rest on
    // these figures.
    qint64 product(const QString& name, double opening) {
        const qint64 id = orva::testing::add_product(company, [&](Product& p) {
            p.name = name;
            p.code = name;
            p.tax_percentage = 18;
            p.base_unit_id = pcs;
            p.opening_stock_qty = opening;
        });
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = id;
            m.unit_id = box;
            m.conversion_rate = 12;
        });
        return id;
    }
    // The assignment is pasted into the SQL as it stands, so pass only literal column assignments.
    // It updates an existing settings row: once a test has deleted that row, a call here changes
    // nothing.
    void set(const QString& assignment) {
        Session s;
        s.exec("UPDATE invoicesettings SET " + assignment + " WHERE company_id = ?", {company});
        s.commit();
    }
    // Leaves allow_negative_stock_billing alone, so stock is still checked unless the test
    // switches that on as well.
    void batches_and_warehouses() { set("warehouse_enabled = 1, batch_system_enabled = 1"); }
    // A purchase of the batch into the warehouse, with the batch's counter and expiry.
    void purchase(qint64 product_id, const QString& batch, double qty, const QDate& expiry,
                  std::optional<qint64> into = std::nullopt) {
        {
            // The inner scope commits and closes this session before the batch call below does its
            // own work on the database.
            Session s;
            const qint64 supplier = *add_record<Supplier>([&](Supplier& x) { x.name = "Maker"; x.company_id = company; }).id;
            PurchaseInvoice pi;
            pi.pi_number = "P-" + batch + QString::number(qty);
            pi.supplier_id = supplier;
            pi.company_id = company;
            database::insert(s, pi);
            PurchaseInvoiceItem li;
            li.pi_id = *pi.id;
            li.product_id = product_id;
            // Bought in the base unit, so the purchase line's quantity and the batch counter set
            // below are the same number.
            li.unit_id = pcs;
            li.quantity = qty;
            li.batch_number = batch;
            // Left empty when the caller names no warehouse; the batch then counts as bought under
            // none, and invoice lines drawn from it carry none either.
            li.warehouse_id = into;
            database::insert(s, li);
            s.commit();
        }
        // The batch's counter is kept apart from the purchase line, so both are written with the
        // same qty. A failed ASSERT leaves only this helper, not the calling test, though the test
        // is still marked failed.
        ASSERT_TRUE(batchsystem::create_or_update_batch(product_id, batch, {}, QDateTime(expiry, QTime(0, 0)), 0, 0, qty,
                                                        company));
    }
    double counter_of(qint64 product_id, const QString& batch) {
        // The batch must exist, as the result is dereferenced without a check.
        return batchsystem::get_batch_by_number(product_id, batch, company)->stock_qty;
    }
    // Quantities and rates are texts, as typed in the form. A unit of 0 stands for PCS, and the
    // default rate of 118 gives a taxable 100 per piece.
    SalesOrderLineDraft line(qint64 product_id, const QString& qty, qint64 unit = 0, const QString& rate = "118") {
        SalesOrderLineDraft l;
        l.product_id = product_id;
        l.unit_id = unit ? unit : pcs;
        l.texts = {qty, rate, "0", "0", "0"};
        return l;
    }
    // Saves through the real order code, so the stored amounts are the ones it computed and not
    // figures made up by the test.
    qint64 order(std::vector<SalesOrderLineDraft> lines, const sales::FooterTexts& footer = {"0", "0", "0", "0"}) {
        SalesOrderDraft d;
        d.company_id = company;
        d.customer_id = shop;
        d.so_date = QDate(2026, 12, 20);
        d.due_date = QDate(2027, 1, 4);
        d.footer = footer;
        d.lines = std::move(lines);
        const SalesOrderOutcome out = save_sales_order(d, owner);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a failed save the test goes on with whatever id came back.
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        return out.so_id;
    }
    ConversionResult convert(qint64 so_id) { return convert_so_to_invoice(so_id, company, owner); }
    std::vector<InvoiceItem> invoice_lines(qint64 invoice_id) {
        Session s;
        // Id order is the order of insertion, and the tests index into the result relying on it.
        return database::select<InvoiceItem>(s, "invoice_id = ?", {invoice_id}, "id ASC");
    }
    QString status_of(qint64 so_id) {
        Session s;
        return database::get<SalesOrder>(s, so_id)->status;
    }
    // Counts over all companies, so an invoice written to the wrong company would show up too.
    qint64 invoices() {
        Session s;
        return database::count<Invoice>(s);
    }
    qint64 invoice_counter() {
        Session s;
        return s.scalar("SELECT next_invoice_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong();
    }

    qint64 company = 0, pcs = 0, box = 0, shop = 0, soap = 0, warehouse = 0;
    User owner;
};

}  // namespace

// Two lines, a full footer and TCS make the stored order rich enough for the copy to be checked
// field by field. Negative billing is on because Soap has no stock.
TEST_F(Conversion, CopiesTheOrderAsStoredWithItsTcsAndMarksItConverted) {
    set("tcs_enabled = 1, tcs_percentage = 1.0, allow_negative_stock_billing = 1");
    const qint64 so = order({line(soap, "3"), line(soap, "1", box, "1416")}, {"10", "50", "20", "100"});
    SalesOrder stored;
    {
        Session s;
        stored = *database::get<SalesOrder>(s, so);
    }
    // Guards the comparison further down: with TCS at zero on both sides, a conversion that
    // dropped it would still pass.
    ASSERT_GT(stored.tcs_amount, 0.0);
    const ConversionResult r = convert(so);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.invoice_number, "INV0001");
    Invoice inv;
    {
        Session s;
        inv = *database::get<Invoice>(s, r.invoice_id);
    }
    EXPECT_EQ(inv.so_id, so);
    EXPECT_EQ(inv.company_id, company);
    // The invoice takes the order's date, 20 December, and not the frozen current day of 26
    // December.
    EXPECT_EQ(inv.invoice_date, stored.so_date);
    EXPECT_EQ(inv.due_date, stored.due_date);
    EXPECT_EQ(inv.tcs_amount, stored.tcs_amount);
    EXPECT_EQ(inv.total, stored.total);
    EXPECT_EQ(inv.subtotal, stored.subtotal);
    EXPECT_EQ(inv.paid_amount, 100.0);
    EXPECT_EQ(inv.status, "Created");
    const auto items = invoice_lines(r.invoice_id);
    ASSERT_EQ(items.size(), 2u);  // warehouses and batches off: one to one
    EXPECT_EQ(items[1].unit_id, box);
    EXPECT_EQ(items[1].total, 1416.0);
    // Even with warehouses switched off, the line is booked to the company's default warehouse and
    // not left empty.
    EXPECT_EQ(items[0].warehouse_id, warehouse);
    EXPECT_TRUE(items[0].batch_number.isEmpty());
    EXPECT_EQ(status_of(so), "Converted");
    EXPECT_EQ(invoice_counter(), 2);
    Session s;
    // The filter on the module leaves out entries logged elsewhere, so exactly one entry must come
    // from the conversion.
    const auto audit = database::select<AuditLog>(s, "module = 'Invoices'");
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].username, "owner");
    EXPECT_EQ(audit[0].details, QStringLiteral("Invoice 'INV0001' (Total: ₹%1) was created from Sales Order 'SO0001'.")
                                    .arg(fmt2(stored.total)));
}

// The converted status has to survive a later edit. If saving reset it to "Created", the same
// order could be invoiced twice.
TEST_F(Conversion, AConvertedOrderStaysConvertedAndIsNeverASecondInvoice) {
    set("allow_negative_stock_billing = 1");
    const qint64 so = order({line(soap, "2")});
    ASSERT_TRUE(convert(so).ok);
    EXPECT_EQ(convert(so).error, "SO0001 has already been converted to an Invoice.");
    // Edited and saved again from the form: still converted.
    SalesOrderDraft edit;
    // Setting so_id makes this an edit of the stored order and not a new one.
    edit.so_id = so;
    edit.company_id = company;
    edit.customer_id = shop;
    edit.footer = {"0", "0", "0", "0"};
    edit.lines = {line(soap, "5")};
    ASSERT_TRUE(save_sales_order(edit, owner).ok);
    EXPECT_EQ(status_of(so), "Converted");
    EXPECT_FALSE(convert(so).ok);
    EXPECT_EQ(invoices(), 1);
}

// Each refusal must leave no invoice, no used number and no changed status. Negative billing is
// on, so missing stock cannot be the cause of a refusal.
TEST_F(Conversion, RefusalsChangeNothing) {
    set("allow_negative_stock_billing = 1");
    const qint64 so = order({line(soap, "2")});
    // Inserted directly as a record, with no lines, to reach the check for an empty order.
    const qint64 empty = *add_record<SalesOrder>([&](SalesOrder& o) {
                              o.so_number = "SO-E";
                              o.customer_id = shop;
                              o.company_id = company;
                          }).id;
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    const qint64 theirs = *add_record<SalesOrder>([&](SalesOrder& o) {
                               o.so_number = "SO-T";
                               o.company_id = other;
                           }).id;
    // The other company's order gets a line, so its refusal cannot come from being empty; only the
    // company differs.
    add_record<SalesOrderItem>([&](SalesOrderItem& l) {
        l.so_id = theirs;
        l.product_id = soap;
        l.unit_id = pcs;
    });
    // An older order, or a unit whose factor is 0, can hold a line of nothing.
    const qint64 zero_unit = *add_record<Unit>([&](Unit& u) { u.name = "NIL"; u.company_id = company; }).id;
    add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
        m.product_id = soap;
        m.unit_id = zero_unit;
        m.conversion_rate = 0;
    });
    const qint64 nothing = order({line(soap, "1"), line(soap, "1")});
    {
        Session s;
        // The order is saved with valid lines and then altered in the database. Only the newest
        // line gets the zero unit, so the error must name row 2; 1 × 0 leaves nothing to invoice.
        s.exec("UPDATE salesorderitem SET unit_id = ? WHERE id = (SELECT MAX(id) FROM salesorderitem WHERE so_id = ?)",
               {zero_unit, nothing});
        s.commit();
    }
    const qint64 negative = order({line(soap, "1")});
    {
        Session s;
        s.exec("UPDATE salesorderitem SET quantity = -3 WHERE so_id = ?", {negative});
        s.commit();
    }
    // The clerk may view and edit orders, which must not be enough to convert them.
    const User clerk = orva::testing::add_role_user(company, "clerk", {{"sales_orders", {"view", "edit"}}});
    struct Case {
        qint64 so_id;
        std::optional<User> user;
        QString error;
    };
    // An order of another company gets the same words as one that does not exist, so the reply
    // does not reveal it. The last two cases use an order the owner could convert, leaving the
    // user as the only reason to refuse.
    const Case cases[] = {
        {98765, owner, "Sales Order #98765 not found."},
        {theirs, owner, QStringLiteral("Sales Order #%1 not found.").arg(theirs)},
        {empty, owner, "Sales Order has no line items — cannot convert."},
        {nothing, owner, "Quantity must be greater than zero on row 2."},
        {negative, owner, "Quantity must be greater than zero on row 1."},
        {so, clerk, "You do not have permission to convert sales orders."},
        {so, std::nullopt, "Please sign in again to make this change."},
    };
    for (const Case& c : cases) {
        const ConversionResult r = convert_so_to_invoice(c.so_id, company, c.user);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        // error_type is set for stock refusals, which carry figures for the dialog; these refusals
        // must leave it empty.
        EXPECT_TRUE(r.error_type.isEmpty());
    }
    EXPECT_EQ(invoices(), 0);
    // Still 1: a refused conversion does not use up an invoice number.
    EXPECT_EQ(invoice_counter(), 1);
    EXPECT_EQ(status_of(so), "Created");
    EXPECT_TRUE(can_convert_so(owner));
    EXPECT_FALSE(can_convert_so(clerk));
}

// Each line of 6 fits into the stock of 10, but together they need 12. The check must therefore
// add up lines of the same product before it compares.
TEST_F(Conversion, StockRefusalsCarryTheDialogFigures) {
    const qint64 tea = product("Tea", 10);
    const qint64 so = order({line(tea, "6"), line(tea, "6")});
    ConversionResult r = convert(so);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error_type, "stock_error");
    EXPECT_EQ(r.product_name, "Tea");
    // The further unit is shown beside the base one: 10 / 12 = 0.83 BOX.
    EXPECT_EQ(r.available_stock, "10.00 PCS (0.83 BOX)");
    EXPECT_EQ(r.attempted_qty, QString("12.00 PCS (1.00 BOX)"));
    EXPECT_EQ(r.error, "Cannot convert to Invoice: Product 'Tea' has insufficient stock "
                       "(Available: 10.00 PCS (0.83 BOX), Attempted: 12.00 PCS (1.00 BOX)).");

    // Tea is covered this time; Soap, with no stock at all, is the first product short.
    r = convert(order({line(tea, "1"), line(soap, "1")}));
    EXPECT_EQ(r.product_name, "Soap");
    // With nothing available there is no attempted quantity to report, and the message takes its
    // other form.
    EXPECT_EQ(r.attempted_qty, std::nullopt);
    EXPECT_EQ(r.error, "Cannot convert to Invoice: Product 'Soap' has no available stock (Current: 0.00 PCS (0.00 BOX)).");

    // Without a settings row the defaults hold: stock is still checked.
    {
        Session s;
        s.exec("DELETE FROM invoicesettings WHERE company_id = ?", {company});
        s.commit();
    }
    EXPECT_EQ(convert(so).error_type, "stock_error");
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(status_of(so), "Created");
}

// The order needs 24 + 6 = 30 base units and the two batches hold 28, so 2 must come from the
// opening stock. The second line has to see what the first already drew, or LATE would be sold
// twice.
TEST_F(Conversion, SplitsLinesOverBatchesEarliestExpiryFirstInTheConversionsOwnTransaction) {
    batches_and_warehouses();
    const qint64 north = *add_record<Warehouse>([&](Warehouse& w) { w.name = "North"; w.company_id = company; }).id;
    // LATE is bought first but expires last, so drawing in order of purchase would fail the test.
    purchase(soap, "LATE", 10, QDate(2027, 9, 1));
    purchase(soap, "EARLY", 18, QDate(2027, 3, 1), north);
    {
        Session s;
        s.exec("UPDATE product SET opening_stock_qty = 100 WHERE id = ?", {soap});
        s.commit();
    }
    // 2 boxes (24 base units) take EARLY's 18 and 6 of LATE; the next line of the same product takes
    // LATE's last 4 and 2 from stock never bought on a purchase invoice. LATE came in under no
    // warehouse and is sold from there; the rest without a warehouse goes to the default one.
    const qint64 so = order({line(soap, "2", box, "1416"), line(soap, "6")});
    const ConversionResult r = convert(so);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto items = invoice_lines(r.invoice_id);
    ASSERT_EQ(items.size(), 4u);
    struct Want {
        const char* batch;
        std::optional<qint64> warehouse;
        double qty;
        double taxable;
    };
    // Quantities are in each order line's own unit: 18 / 12 = 1.5 and 6 / 12 = 0.5 boxes, then 4
    // and 2 pieces.
    const Want want[] = {{"EARLY", north, 1.5, 1800.0}, {"LATE", std::nullopt, 0.5, 600.0},
                         {"LATE", std::nullopt, 4.0, 400.0}, {"", warehouse, 2.0, 200.0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].batch_number, want[i].batch) << i;
        EXPECT_EQ(items[i].warehouse_id, want[i].warehouse) << i;
        EXPECT_DOUBLE_EQ(items[i].quantity, want[i].qty) << i;
        EXPECT_EQ(items[i].taxable_amount, want[i].taxable) << i;
        EXPECT_EQ(items[i].rate, i < 2 ? 1416.0 : 118.0);
    }
    // 18 - 18 = 0 here, and 10 - 6 - 4 = 0 for LATE below, so draws from both lines reached the
    // counters.
    EXPECT_EQ(counter_of(soap, "EARLY"), 0.0);
    EXPECT_EQ(counter_of(soap, "LATE"), 0.0);
}

// INV0001 belongs to another company and does not block this one. INV0002 is taken here, so the
// second conversion skips to INV0003 and the counter moves past it to 4.
TEST_F(Conversion, NumbersAreUniqueWithinTheCompanyAndASettingsRowIsNotNeededToCopy) {
    set("allow_negative_stock_billing = 1");
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    add_record<Invoice>([&](Invoice& i) { i.invoice_number = "INV0001"; i.company_id = other; });
    add_record<Invoice>([&](Invoice& i) { i.invoice_number = "INV0002"; i.company_id = company; });
    EXPECT_EQ(convert(order({line(soap, "1")})).invoice_number, "INV0001");
    EXPECT_EQ(convert(order({line(soap, "1")})).invoice_number, "INV0003");
    EXPECT_EQ(invoice_counter(), 4);

    // No rows: prefix "INV", counter 1 that does not advance, and still a free number each time.
    {
        Session s;
        s.exec("DELETE FROM invoicesettings WHERE company_id = ?", {company});
        s.exec("DELETE FROM prefixsettings WHERE company_id = ?", {company});
        // Deleting the settings row also drops the leave to bill negative stock, so real stock is
        // needed: the next order takes 2 + 12 = 14 pieces.
        s.exec("UPDATE product SET opening_stock_qty = 50 WHERE id = ?", {soap});
        s.commit();
    }
    const ConversionResult r = convert(order({line(soap, "2"), line(soap, "1", box)}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Counting starts again at 1, and INV0001 to INV0003 are taken in this company, so 4 is the
    // first free number.
    EXPECT_EQ(r.invoice_number, "INV0004");
    EXPECT_EQ(invoice_lines(r.invoice_id).size(), 2u);
}

// The failure must come after something has been written, or there would be nothing to roll back.
// B1's 30 cover both lines, so each stays one invoice line.
TEST_F(Conversion, AFailurePartWayLeavesTheOrderBatchesAndCountersAsTheyWere) {
    batches_and_warehouses();
    purchase(soap, "B1", 30, QDate(2027, 3, 1));
    const qint64 so = order({line(soap, "4"), line(soap, "7")});
    {
        Session s;
        // The trigger lets the first line of 4 through and aborts on the second, whose quantity of
        // 7 is unsplit.
        s.exec("CREATE TRIGGER fail BEFORE INSERT ON invoiceitem WHEN NEW.quantity = 7 "
               "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        s.commit();
    }
    const ConversionResult r = convert(so);
    EXPECT_FALSE(r.ok);
    // The message is a general one: the database's own text, "disk full", does not reach the user.
    EXPECT_EQ(r.error, "The sales order could not be converted. Nothing was changed.");
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(counter_of(soap, "B1"), 30.0);
    EXPECT_EQ(invoice_counter(), 1);
    EXPECT_EQ(status_of(so), "Created");
}

// Over random orders and batch sets: the invoice's money adds up to the order's to the paisa, and
// its quantities and the batch counters follow the allocated base quantities.
TEST_F(Conversion, RandomOrdersSplitWithoutLosingAPaisaOrAUnit) {
    batches_and_warehouses();
    set("allow_negative_stock_billing = 1");
    // A fixed seed repeats the same orders on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 rng(20261226);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const qint64 dozen = *add_record<Unit>([&](Unit& u) { u.name = "DOZ"; u.company_id = company; }).id;
    for (int round = 0; round < 12; ++round) {
        std::vector<qint64> products;
        // The test's own account of what each batch should hold: purchases add to it, invoice
        // lines take from it, and it is compared with the stored counters at the end of the round.
        QHash<QPair<qint64, QString>, double> counters;
        for (int p = 0; p < 3; ++p) {
            // About half the products have no opening stock; the others mix batch stock with stock
            // that belongs to no batch.
            const qint64 id = product(QStringLiteral("P%1-%2").arg(round).arg(p), pick(0, 1) * pick(1, 20));
            add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
                m.product_id = id;
                m.unit_id = dozen;
                m.conversion_rate = 1.0 / 3;  // a factor that no binary fraction holds
            });
            for (int b = pick(0, 5); b > 0; --b) {
                const QString batch = QStringLiteral("B%1").arg(b);
                // Quarters are exact in binary, so rounding noise comes from the ordered
                // quantities and factors and not from the purchases.
                const double qty = pick(1, 40) / 4.0;
                purchase(id, batch, qty, QDate(2027, 1, 1).addDays(pick(0, 300)));
                counters[{id, batch}] += qty;
            }
            products.push_back(id);
        }
        std::vector<SalesOrderLineDraft> lines;
        // Up to six lines over three products, so lines often share a product and compete for the
        // same batches.
        for (int n = pick(1, 6); n > 0; --n) {
            const qint64 unit = std::vector<qint64>{pcs, box, dozen}[pick(0, 2)];
            // Sevenths have no exact binary form; 17 significant digits carry the double through
            // its text without loss.
            lines.push_back(line(products[pick(0, 2)], QString::number(pick(1, 700) / 7.0, 'g', 17), unit,
                                 QString::number(pick(1, 99999) / 100.0, 'f', 2)));
            lines.back().texts.disc = QString::number(pick(0, 30) / 3.0, 'g', 17);
        }
        const qint64 so = order(lines);
        std::vector<SalesOrderItem> order_lines;
        {
            Session s;
            // Read back as stored, since the invoice has to match the order's saved, already
            // rounded amounts.
            order_lines = database::select<SalesOrderItem>(s, "so_id = ?", {so}, "id ASC");
        }
        const ConversionResult r = convert(so);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const auto items = invoice_lines(r.invoice_id);

        // Must agree with the conversion rates set up above: 12 for BOX, 1/3 for DOZ and 1 for the
        // base unit.
        auto factor = [&](qint64 unit) { return unit == box ? 12.0 : unit == dozen ? 1.0 / 3 : 1.0; };
        double order_money[4] = {}, invoice_money[4] = {};
        QHash<qint64, double> ordered_base, invoiced_base;
        for (const SalesOrderItem& l : order_lines) {
            const double m[] = {l.taxable_amount, l.cgst_amount + l.sgst_amount, l.total, l.scheme_flat_amt};
            for (int k = 0; k < 4; ++k) order_money[k] += m[k];
            ordered_base[l.product_id] += l.quantity * factor(l.unit_id);
        }
        for (const InvoiceItem& l : items) {
            const double m[] = {l.taxable_amount, l.cgst_amount + l.sgst_amount, l.total, l.scheme_flat_amt};
            for (int k = 0; k < 4; ++k) invoice_money[k] += m[k];
            invoiced_base[l.product_id] += l.quantity * factor(l.unit_id);
            // Lines without a batch draw on no counter, so they are left out of the account.
            if (!l.batch_number.isEmpty()) counters[{l.product_id, l.batch_number}] -= l.quantity * factor(l.unit_id);
        }
        // Rounding both sums removes only the noise of adding doubles; a real difference of 0.01
        // would still show.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(round2(invoice_money[k]), round2(order_money[k])) << round << " " << k;
        // Quantities get a small tolerance because they pass through the factor of 1/3. A product
        // not on the order reads as 0 on both sides.
        for (qint64 p : products) EXPECT_NEAR(invoiced_base.value(p), ordered_base.value(p), 1e-9) << round;
        for (auto it = counters.begin(); it != counters.end(); ++it) {
            EXPECT_NEAR(counter_of(it.key().first, it.key().second), it.value(), 1e-9) << round;
            // FEFO never draws a batch past what its purchases brought in.
            EXPECT_GT(it.value(), -1e-9) << round;
        }
    }
}
