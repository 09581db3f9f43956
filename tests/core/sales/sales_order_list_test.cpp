// What the order list reads and deletes: the company's orders only, searched by number or customer,
// and a delete that takes the lines with it, leaves a converted invoice standing, skips another
// company's order and writes an audit entry per order in the same transaction.
#include "core/sales/sales_order_list.h"

#include "core/db/database.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::sales;
using orva::testing::add_record;

namespace {

// Two companies share one database, so that reads and deletes can be checked for staying within
// the company they are asked for.
class SalesOrderList : public orva::testing::DbTest {
protected:
    void SetUp() override {
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        other = orva::testing::seed_company("other", "Other Co").company_id;
        // The percent sign in the name serves the search test: in an SQL LIKE pattern it would
        // stand for any text.
        asha = *add_record<Customer>([&](Customer& c) { c.name = "Asha 100%"; c.company_id = company; }).id;
    }
    // Stores an order with a single line, so a delete has a dependent row to take along. The
    // customer id goes in as given and needs no customer row.
    qint64 order(const QString& number, qint64 in_company, qint64 customer) {
        const qint64 id = *add_record<SalesOrder>([&](SalesOrder& o) {
                               o.so_number = number;
                               o.customer_id = customer;
                               o.company_id = in_company;
                               o.total = 118;
                           }).id;
        add_record<SalesOrderItem>([&](SalesOrderItem& l) {
            l.so_id = id;
            l.product_id = 1;
            l.unit_id = 1;
        });
        return id;
    }
    qint64 company = 0, other = 0, asha = 0;
    User owner;
};

}  // namespace

TEST_F(SalesOrderList, ReadsAndDeletesTheCompanysOrdersOnly) {
    const qint64 mine = order("SO0001", company, asha);
    // No customer has the id 999; the list must still show the order, with "Unknown" as the name.
    const qint64 second = order("SO0002", company, 999);
    // Same number and same customer as the first order. What sets it apart is the company, so a
    // filter on anything else would let it through.
    const qint64 theirs = order("SO0001", other, asha);
    // Stands for the invoice made from the first order; its link must not cause it to be deleted
    // with the order.
    const qint64 invoice = *add_record<Invoice>([&](Invoice& i) {
                                i.invoice_number = "INV0001";
                                i.so_id = mine;
                                i.company_id = company;
                            }).id;

    auto page = sales_order_list_page(company, QString(), 1, 15);
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.rows[0].id, second);  // newest first
    EXPECT_EQ(page.rows[0].customer, "Unknown");
    EXPECT_EQ(page.rows[1].source, "Manual");
    EXPECT_EQ(page.rows[1].salesman, "—");
    EXPECT_EQ(sales_order_list_page(company, "100%", 1, 15).rows.size(), 1u);  // the % is a letter
    EXPECT_EQ(sales_order_list_page(company, "0002", 1, 15).rows.size(), 1u);

    EXPECT_FALSE(load_stored_sales_order(theirs, company));
    // Asserted first, since the next line reads through the result.
    ASSERT_TRUE(load_stored_sales_order(mine, company));
    EXPECT_EQ(load_stored_sales_order(mine, company)->lines.size(), 1u);

    // Of the three ids one counts: another company's order and an unknown id are passed over
    // without stopping the delete.
    EXPECT_EQ(delete_sales_orders({mine, theirs, 98765}, company, owner), 1);
    // Opened after the delete, so the counts show what was really stored.
    Session s;
    EXPECT_EQ(database::count<SalesOrder>(s, "id = ?", {mine}), 0);
    EXPECT_EQ(database::count<SalesOrderItem>(s, "so_id = ?", {mine}), 0);
    EXPECT_EQ(database::count<SalesOrderItem>(s, "so_id = ?", {theirs}), 1);
    EXPECT_EQ(database::count<Invoice>(s, "id = ?", {invoice}), 1);
    const auto entries = database::select<AuditLog>(s, "module = 'Sales Orders'");
    // One deleted order, one entry: the two skipped ids must leave no trace in the audit log.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, "Delete");
    EXPECT_EQ(entries[0].username, "owner");
    EXPECT_EQ(entries[0].details, QStringLiteral("Sales Order 'SO0001' (Total: ₹118.00) was deleted."));
}
