// Saving a sales order through the one core operation: what is stored (no stock, no batch, the
// default warehouse), numbering within the company, refusals, rights, converted orders staying
// converted, orders taken over from the salesman app, and that a failure part-way leaves nothing.
#include "core/sales/sales_order_save.h"

#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/stock/batchsystem.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::sales;
using orva::testing::add_record;

namespace {

// Builds drafts as the order form would and saves them as the company's owner. The small readers
// each open their own session, so they see what save_sales_order committed and not what it meant
// to write.
class SalesOrderSave : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // The day differs from the order date used in draft, which shows that a save takes the
        // time of day from the clock but the date from the draft.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(10, 30, 15)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        // Maharashtra goes with state code 27, so the local customer is taxed with CGST and SGST.
        // A customer with code 29 gets IGST.
        s.exec("UPDATE company SET state = 'Maharashtra' WHERE id = ?", {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        s.commit();
        local = customer("Local Stores", "27");
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.tax_percentage = 18;
            p.base_unit_id = pcs;
            p.opening_stock_qty = 1;  // an order is no sale: it may ask for more than there is
        });
    }
    // The fixed time is shared by the whole program; an empty QDateTime lifts it, so that it does
    // not reach later tests.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }

    // An owner_company of 0 means the fixture's own company.
    qint64 customer(const QString& name, const QString& code, qint64 owner_company = 0) {
        return *add_record<Customer>([&](Customer& c) {
                    c.name = name;
                    c.state_code = code;
                    c.company_id = owner_company ? owner_company : company;
                }).id;
    }
    // Changes settings for this company's rows. Table and assignment are pasted into the SQL as
    // they are, so pass literals.
    void set(const QString& table, const QString& assignment) {
        Session s;
        s.exec("UPDATE " + table + " SET " + assignment + " WHERE company_id = ?", {company});
        s.commit();
    }
    // The rate includes tax: 118 at the soap's 18 % is 100 before tax. The figures are passed as
    // typed texts, and the two scheme fields are 0.
    SalesOrderLineDraft line(const QString& qty, const QString& rate = "118", const QString& disc = "0") {
        SalesOrderLineDraft l;
        l.product_id = soap;
        l.unit_id = pcs;
        l.texts = {qty, rate, disc, "0", "0"};
        return l;
    }
    SalesOrderDraft draft(std::vector<SalesOrderLineDraft> lines) {
        SalesOrderDraft d;
        d.company_id = company;
        d.customer_id = local;
        // A proposal reserves nothing: the counter moves when an order is saved, and two drafts
        // made in a row carry the same number.
        d.number = propose_sales_order_number(company);
        d.so_date = QDate(2026, 12, 24);
        d.due_date = QDate(2027, 1, 8);
        d.footer = {"0", "0", "0", "0"};
        d.lines = std::move(lines);
        return d;
    }
    SalesOrderOutcome save(const SalesOrderDraft& d) { return save_sales_order(d, owner); }
    // Reads the stored counter, that is, the number the next order will try first.
    qint64 counter() {
        Session s;
        return s.scalar("SELECT next_so_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong();
    }
    // The order must exist, since the result is read without a check.
    SalesOrder header(qint64 id) {
        Session s;
        return *database::get<SalesOrder>(s, id);
    }
    std::vector<SalesOrderItem> lines_of(qint64 id) {
        Session s;
        return database::select<SalesOrderItem>(s, "so_id = ?", {id});
    }
    std::vector<AuditLog> audit() {
        Session s;
        return database::select<AuditLog>(s, "module = 'Sales Orders'");
    }
    // Counts the orders of all companies, not just of the fixture's.
    qint64 stored_orders() {
        Session s;
        return database::count<SalesOrder>(s);
    }

    qint64 company = 0, pcs = 0, local = 0, soap = 0;
    User owner;
};

}  // namespace

TEST_F(SalesOrderSave, ANewOrderIsStoredWithItsLinesCounterAndAuditEntryAndTouchesNoStock) {
    set("invoicesettings", "tcs_enabled = 1, tcs_percentage = 1.0");
    const qint64 warehouse = *batchsystem::get_default_warehouse_id(company);
    // 5 x 100 less 10 % gives 450 taxable, and 472 / 1.18 gives 400.
    SalesOrderDraft d = draft({line("5", "118", "10"), line("1", "472")});
    d.footer = {"5", "100", "20.5", "50"};
    ASSERT_EQ(d.number, "SO0001");
    const SalesOrderOutcome out = save(d);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.so_number, "SO0001");

    const SalesOrder h = header(out.so_id);
    EXPECT_EQ(h.company_id, company);
    EXPECT_EQ(h.customer_id, local);
    // The draft holds a plain date. The order date gets the clock's time added to it, while the
    // due date is stored at midnight.
    EXPECT_EQ(h.so_date, QDateTime(QDate(2026, 12, 24), QTime(10, 30, 15)));
    EXPECT_EQ(h.due_date, QDateTime(QDate(2027, 1, 8), QTime(0, 0)));
    EXPECT_EQ(h.tax_type, "CGST_SGST");
    // 450.00 + 400.00 taxable, 81.00 + 72.00 tax; TCS 1 % of (850 - 5 + 153) = 9.98, not rounded.
    EXPECT_DOUBLE_EQ(h.subtotal, 850.0);
    // Half of the tax of 153: 40.50 from the first line and 36.00 from the second.
    EXPECT_DOUBLE_EQ(h.cgst, 76.5);
    EXPECT_DOUBLE_EQ(h.tax, 153.0);
    EXPECT_DOUBLE_EQ(h.tcs_amount, 9.98);
    // 998 is 850 - 5 + 153. TCS is taken on that sum, before previous balance and charges are
    // added.
    EXPECT_DOUBLE_EQ(h.total, 998.0 + 9.98 + 100 + 20.5);
    // The paid amount is stored beside the total and does not lower it.
    EXPECT_EQ(h.paid_amount, 50.0);
    EXPECT_EQ(h.status, "Created");
    EXPECT_EQ(h.source, "Manual");
    EXPECT_TRUE(h.salesman_name.isEmpty());

    const auto items = lines_of(out.so_id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].quantity, 5.0);
    EXPECT_EQ(items[0].discount_percent, 10.0);
    EXPECT_EQ(items[0].taxable_amount, 450.0);
    EXPECT_EQ(items[0].total, 531.0);
    EXPECT_EQ(items[1].rate, 472.0);
    // The draft names no warehouse, so the lines get the company's default one.
    for (const auto& it : items) EXPECT_EQ(it.warehouse_id, warehouse);

    EXPECT_EQ(counter(), 2);
    // Six pieces were ordered with one in stock, and the stock is still 1.
    EXPECT_EQ(batchsystem::get_product_stock(soap, company), 1.0);
    const auto entries = audit();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, "Create");
    EXPECT_EQ(entries[0].username, "owner");
    EXPECT_EQ(entries[0].company_id, company);
    // 998 + 9.98 + 100 + 20.5 = 1128.48.
    EXPECT_EQ(entries[0].details, QStringLiteral("Sales Order 'SO0001' (Total: ₹1128.48) was created successfully."));
    EXPECT_EQ(propose_sales_order_number(company), "SO0002");
}

TEST_F(SalesOrderSave, RefusalsWriteNothing) {
    // A real customer with a valid state code, but of another company: it must be refused in the
    // same words as no customer at all.
    const qint64 stranger = customer("Elsewhere", "27", orva::testing::seed_company("other", "Other Co").company_id);
    struct Case {
        const char* message;
        // Makes one change to a sound draft, so the message can be traced to that change.
        std::function<void(SalesOrderDraft&)> spoil;
    };
    // Rows are named counting from 1, so lines[1] is row 2. Where a line carries as_given, its
    // figures are checked in place of the texts, which is why an empty LineMoney fails on the
    // quantity.
    const Case cases[] = {
        {"Customer is required.", [](SalesOrderDraft& d) { d.customer_id.reset(); }},
        {"Customer is required.", [&](SalesOrderDraft& d) { d.customer_id = stranger; }},
        {"At least one product item is required.", [](SalesOrderDraft& d) { d.lines.clear(); }},
        {"Product not selected on row 2.", [](SalesOrderDraft& d) { d.lines[1].product_id.reset(); }},
        {"Unit not selected on row 1.", [](SalesOrderDraft& d) { d.lines[0].unit_id.reset(); }},
        {"Quantity must be greater than zero on row 2.", [](SalesOrderDraft& d) { d.lines[1].texts.qty = "0"; }},
        {"Quantity must be greater than zero on row 1.", [](SalesOrderDraft& d) { d.lines[0].texts.qty = "-2"; }},
        {"Quantity must be greater than zero on row 1.", [](SalesOrderDraft& d) { d.lines[0].texts.qty = "two"; }},
        {"Rate must be a number of 0 or more on row 1.", [](SalesOrderDraft& d) { d.lines[0].texts.rate = "-1"; }},
        {"Quantity must be greater than zero on row 2.",
         [](SalesOrderDraft& d) { d.lines[1].as_given = LineMoney{}; }},  // a figure of 0 taken as it stands
        {"Totals inputs must be numeric.", [](SalesOrderDraft& d) { d.footer.manual_discount = "lots"; }},
    };
    for (const Case& c : cases) {
        // A new two-line draft per case, so that one spoiled field does not carry over to the next
        // case.
        SalesOrderDraft d = draft({line("1"), line("1")});
        c.spoil(d);
        const SalesOrderOutcome out = save(d);
        EXPECT_FALSE(out.ok) << c.message;
        EXPECT_EQ(out.title, "Validation Error") << c.message;
        EXPECT_EQ(out.message, c.message);
    }
    // Checked once after all cases: a refused save must not use up a number or leave an audit
    // entry either.
    EXPECT_EQ(stored_orders(), 0);
    EXPECT_EQ(counter(), 1);
    EXPECT_TRUE(audit().empty());
}

TEST_F(SalesOrderSave, RightsAreCheckedAtSave) {
    // This user may view and create orders but not edit them.
    const User clerk = orva::testing::add_role_user(company, "clerk", {{"sales_orders", {"view", "create"}}});
    SalesOrderOutcome out = save_sales_order(draft({line("1")}), clerk);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(audit().back().username, "clerk");
    SalesOrderDraft edit = draft({line("2")});
    // Setting so_id turns the save into an edit, and so asks for the right to edit instead of the
    // right to create.
    edit.so_id = out.so_id;
    const SalesOrderOutcome denied = save_sales_order(edit, clerk);
    EXPECT_EQ(denied.title, "Access Denied");
    EXPECT_EQ(denied.message, "You do not have permission to edit sales orders.");
    // Without a user the save is refused before any question of rights, and the message asks for a
    // new sign-in.
    EXPECT_EQ(save_sales_order(draft({line("1")}), std::nullopt).message, "Please sign in again to make this change.");
    // The denied edit asked for 2; the stored line still has 1.
    EXPECT_EQ(lines_of(out.so_id)[0].quantity, 1.0);
}

TEST_F(SalesOrderSave, NumbersAreUniqueWithinTheCompanyOnly) {
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    add_record<SalesOrder>([&](SalesOrder& o) { o.so_number = "SO0001"; o.company_id = other; });
    ASSERT_EQ(save(draft({line("1")})).so_number, "SO0001");  // another company's number is no clash
    // Numbers taken meanwhile by another path of this company: the counter moves on to a free one.
    add_record<SalesOrder>([&](SalesOrder& o) { o.so_number = "SO0002"; o.company_id = company; });
    add_record<SalesOrder>([&](SalesOrder& o) { o.so_number = "SO0003"; o.company_id = company; });
    SalesOrderDraft d = draft({line("1")});
    // The proposal shows the counter's number without looking whether it is taken. The clash is
    // settled when the order is saved.
    EXPECT_EQ(d.number, "SO0002");
    // SO0002 and SO0003 are taken, so the save goes on to SO0004 and leaves the counter at 5.
    EXPECT_EQ(save(d).so_number, "SO0004");
    EXPECT_EQ(counter(), 5);
    d = draft({line("1")});
    d.number = "SO0003";  // typed over the proposal
    // A number the user typed is never swapped for another one in silence: a clash is refused with
    // a message. An untouched proposal simply moves on.
    d.number_typed = true;
    EXPECT_EQ(save(d).message, "Number SO0003 is already used by another document.");

    // Without settings rows: no prefix, counter 1 that never advances, and still a free number each time.
    {
        Session s;
        s.exec("DELETE FROM invoicesettings WHERE company_id = ?", {company});
        s.exec("DELETE FROM prefixsettings WHERE company_id = ?", {company});
        s.commit();
    }
    EXPECT_EQ(propose_sales_order_number(company), "0001");
    EXPECT_EQ(save(draft({line("1")})).so_number, "0001");
    // With no settings row to advance, the proposal is 0001 again, and the search for a free
    // number is what leads to 0002.
    EXPECT_EQ(save(draft({line("1")})).so_number, "0002");

    // The file refuses a repeat within the company whatever path writes it.
    Session s;
    // This insert goes round save_sales_order and repeats the number 0001 stored above, so the
    // database itself must refuse it.
    EXPECT_THROW(s.exec("INSERT INTO salesorder (so_number, customer_id, so_date, due_date, manual_discount, "
                        "previous_balance, additional_charges, paid_amount, subtotal, tax, cgst, sgst, igst, tax_type, "
                        "tcs_amount, total, status, company_id, source, created_at) VALUES ('0001', 1, '', '', 0, 0, 0, "
                        "0, 0, 0, 0, 0, 0, 'CGST_SGST', 0, 0, 'Created', ?, 'Manual', '')",
                        {company}),
                 database::DbError);
}

TEST_F(SalesOrderSave, AnEditReplacesTheLinesKeepsTheOriginAndAConvertedOrderStaysConverted) {
    // State code 29 is not the company's state, so changing to this customer must change the kind
    // of tax as well.
    const qint64 far = customer("Far Away", "29");
    const SalesOrderOutcome first = save(draft({line("1"), line("2")}));
    ASSERT_TRUE(first.ok);
    {
        Session s;
        // Written directly, to give the order a status, source and salesman that a save from the
        // form would not set.
        s.exec("UPDATE salesorder SET status = 'Converted', source = 'Orva Force', salesman_name = 'Ravi' WHERE id = ?",
               {first.so_id});
        s.commit();
    }
    SalesOrderDraft edit = draft({line("3", "105")});
    edit.so_id = first.so_id;
    // draft proposed the next free number, so the order's own number is put back as an edit form
    // would show it.
    edit.number = "SO0001";
    edit.customer_id = far;
    const SalesOrderOutcome again = save(edit);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.so_number, "SO0001");
    const SalesOrder h = header(first.so_id);
    // Status, source and salesman survive the edit, although the draft carries none of the three
    // values.
    EXPECT_EQ(h.status, "Converted");
    EXPECT_EQ(h.source, "Orva Force");
    EXPECT_EQ(h.salesman_name, "Ravi");
    EXPECT_EQ(h.tax_type, "IGST");
    EXPECT_EQ(h.customer_id, far);
    const auto items = lines_of(first.so_id);
    // The two old lines are gone and one new line stands in their place; an edit does not merge
    // lines.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].quantity, 3.0);
    // 105 / 1.18 x 3 = 266.949, rounded to 266.95. Rounding the unit price to 88.98 first would
    // give 266.94, so it is rounded after multiplying.
    EXPECT_EQ(items[0].igst_amount, 48.05);  // 266.95 taxable at 18 %
    // The edit keeps its number and uses up none.
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(audit().back().action, "Update");
    EXPECT_EQ(audit().back().details, QStringLiteral("Sales Order 'SO0001' (Total: ₹315.00) was updated successfully."));

    // An order not yet converted takes the status the form passes.
    const SalesOrderOutcome second = save(draft({line("1")}));
    SalesOrderDraft plain = draft({line("1")});
    plain.so_id = second.so_id;
    // An edit without a number keeps the stored one, here SO0002.
    plain.number.clear();
    ASSERT_TRUE(save(plain).ok);
    EXPECT_EQ(header(second.so_id).status, "Created");
    EXPECT_EQ(header(second.so_id).so_number, "SO0002");

    SalesOrderDraft gone = edit;
    // No order has this id. The save must report that and not create a new order instead.
    gone.so_id = 98765;
    const SalesOrderOutcome missing = save(gone);
    EXPECT_EQ(missing.title, "Error");
    EXPECT_EQ(missing.message, "Sales Order not found.");
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    gone.so_id = first.so_id;
    gone.company_id = other;  // an order of another company is no order
    gone.customer_id = customer("Theirs", "27", other);
    // Customer, product, unit and user all belong to the other company. The order itself is the
    // single thing that does not, so it alone can be the reason for the refusal.
    gone.lines[0].product_id = orva::testing::add_product(other);
    gone.lines[0].unit_id = *orva::testing::add_record<Unit>([&](Unit& u) {
                                 u.name = "PCS";
                                 u.company_id = other;
                             }).id;
    EXPECT_EQ(save_sales_order(gone, orva::testing::owner_of(other)).message, "Sales Order not found.");
}

TEST_F(SalesOrderSave, AnOrderTakenOverFromTheSalesmanAppIsStoredAsItStands) {
    set("prefixsettings", "sales_order_prefix = 'SO'");
    // Built by hand and not with draft: the number stays empty, and the save has to give one out.
    SalesOrderDraft d;
    d.company_id = company;
    d.customer_id = local;
    TakenOverOrder t;
    t.salesman_name = "Ravi";
    // The due date keeps the time of day, 11:05, whereas a due date from the form is stored at
    // midnight.
    t.so_date = QDateTime(QDate(2026, 12, 20), QTime(11, 5));
    t.due_date = t.so_date.addDays(15);
    // The figures are chosen so that working them out again would show: 100.004 has a third
    // decimal, and 100.004 + 18 is not 118.01.
    t.totals.subtotal = 100.004;
    t.totals.igst = 18.0;
    t.totals.tax = 18.0;
    t.totals.total = 118.01;
    // The customer is in the company's own state, where the form would give CGST and SGST. The tax
    // type sent with the order must win.
    t.tax_type = "IGST";
    d.taken_over = t;
    SalesOrderLineDraft l;
    l.product_id = soap;
    l.unit_id = pcs;
    LineMoney m;
    m.qty = 2;
    m.rate = 59.0;
    m.taxable = 100.004;  // not rounded: the app's figures stay as they were sent
    m.igst_rate = 18;
    m.igst_amount = 18.0;
    m.total = 118.01;
    // Finished figures take the place of the typed texts, which stay empty for this line.
    l.as_given = m;
    d.lines = {l};
    const SalesOrderOutcome out = save(d);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.so_number, "SO0001");
    const SalesOrder h = header(out.so_id);
    EXPECT_EQ(h.source, "Orva Force");
    EXPECT_EQ(h.salesman_name, "Ravi");
    EXPECT_EQ(h.so_date, t.so_date);
    EXPECT_EQ(h.due_date, QDateTime(QDate(2027, 1, 4), QTime(11, 5)));
    EXPECT_EQ(h.subtotal, 100.004);
    EXPECT_EQ(h.total, 118.01);
    EXPECT_EQ(h.tax_type, "IGST");
    const auto items = lines_of(out.so_id);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].taxable_amount, 100.004);
    EXPECT_EQ(items[0].quantity, 2.0);
    // Unlike a line from the form, a line taken over gets no default warehouse.
    EXPECT_FALSE(items[0].warehouse_id.has_value());
    EXPECT_EQ(counter(), 2);

    // Without a prefix row the app's orders keep the "SO" series.
    {
        Session s;
        s.exec("DELETE FROM prefixsettings WHERE company_id = ?", {company});
        s.commit();
    }
    // The same draft can be saved twice because its number is empty. A manual order without a
    // prefix row gets a bare number such as 0001.
    EXPECT_EQ(save(d).so_number, "SO0002");
}

TEST_F(SalesOrderSave, AFailurePartWayLeavesEverythingAsItWas) {
    const SalesOrderOutcome first = save(draft({line("2"), line("4")}));
    ASSERT_TRUE(first.ok);
    {
        Session s;
        // Makes the database refuse a line with quantity 7, which stands for a fault in the middle
        // of a save after the earlier steps have gone through.
        s.exec("CREATE TRIGGER fail BEFORE INSERT ON salesorderitem WHEN NEW.quantity = 7 "
               "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        s.commit();
    }
    // The bad line comes second, so the first new line has already been written when the failure
    // strikes.
    SalesOrderDraft edit = draft({line("1"), line("7")});
    edit.so_id = first.so_id;
    const SalesOrderOutcome out = save(edit);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.title, "Error");
    EXPECT_EQ(out.message, "The sales order could not be saved. Nothing was changed.");
    const auto items = lines_of(first.so_id);
    // Both old lines are back, which shows that their removal and the new line were undone
    // together.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].quantity, 4.0);
    // The same fault in a new order: its header, number and audit entry must vanish too, so the
    // counts below are still those of the first save.
    EXPECT_FALSE(save(draft({line("7")})).ok);
    EXPECT_EQ(stored_orders(), 1);
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(audit().size(), 1u);
}
