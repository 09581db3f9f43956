// What the document forms' pickers read: only the columns they show, read once per company and kept
// until a master changes, and never another company's records.
#include "core/sales/document_lookups.h"

#include "core/db/database.h"
#include "core/purchases/purchase_lookups.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using orva::testing::add_record;

namespace {

// Seeds two companies, so a list that leaks across them would show. The records also fill columns
// the pickers do not show, such as hsn_code, email and gstin: had these been left empty, the tests
// could not tell a column that was not read from one that held nothing.
class PickerLookups : public orva::testing::DbTest {
protected:
    void SetUp() override {
        company = orva::testing::seed_company().company_id;
        other = orva::testing::seed_company(QStringLiteral("other"), QStringLiteral("Other Co")).company_id;
        soap = orva::testing::add_product(company, [](Product& p) {
            p.name = "Soap";
            p.code = "S1";
            p.hsn_code = "3401";
            p.sale_rate = 118;
            p.purchase_rate = 90;
            p.mrp = 130;
            p.tax_percentage = 18;
            // A non-zero quantity, so that reading back 0 proves the column was left out.
            p.opening_stock_qty = 40;
        });
        orva::testing::add_product(other, [](Product& p) { p.name = "Not Ours"; });
        add_record<Customer>([&](Customer& c) {
            c.name = "Local Stores";
            c.state = "Maharashtra";
            c.state_code = "27";
            c.customer_type = "Wholesale";
            c.email = "local@example.com";
            c.phone = "9876543210";
            c.company_id = company;
        });
        add_record<Supplier>([&](Supplier& x) {
            x.name = "Maker";
            x.state = "Kerala";
            x.gstin = "32ABCDE1234F1Z5";
            x.company_id = company;
        });
    }
    qint64 company = 0, other = 0, soap = 0;
};

}  // namespace

TEST_F(PickerLookups, RecordsHoldWhatThePickersShowAndNothingElse) {
    const sales::DocumentLookups read = sales::load_document_lookups(company);
    ASSERT_EQ(read.products->size(), 1u);
    const Product& p = read.products->front();
    EXPECT_EQ(p.id, soap);
    EXPECT_EQ(p.name, "Soap");
    EXPECT_EQ(p.code, "S1");
    EXPECT_EQ(p.sale_rate, 118);
    EXPECT_EQ(p.purchase_rate, 90);
    EXPECT_EQ(p.mrp, 130);
    EXPECT_EQ(p.tax_percentage, 18);
    // The column is 3401 in the database. Empty here means the query did not fetch it, so such a
    // record must not be saved back or used for a tax code.
    EXPECT_TRUE(p.hsn_code.isEmpty());
    EXPECT_EQ(p.opening_stock_qty, 0);
    ASSERT_EQ(read.customers->size(), 1u);
    const Customer& c = read.customers->front();
    EXPECT_EQ(c.name, "Local Stores");
    EXPECT_EQ(c.state_code, "27");
    EXPECT_EQ(c.customer_type, "Wholesale");
    EXPECT_TRUE(c.email.isEmpty());
    EXPECT_TRUE(c.phone.isEmpty());
    EXPECT_TRUE(read.suppliers->empty());  // a sales form reads no suppliers

    const purchases::PurchaseLookups purchase = purchases::load_purchase_lookups(company);
    ASSERT_EQ(purchase.suppliers->size(), 1u);
    EXPECT_EQ(purchase.suppliers->front().name, "Maker");
    EXPECT_EQ(purchase.suppliers->front().state, "Kerala");
    EXPECT_TRUE(purchase.suppliers->front().gstin.isEmpty());
    // The purchase forms get the shared lists through common, where the customers stay empty
    // although the company has one.
    EXPECT_TRUE(purchase.common.customers->empty());
}

TEST_F(PickerLookups, TheListsAreReadOnceAndReadAgainWhenAMasterChanges) {
    const auto first = sales::load_document_lookups(company);
    const auto again = sales::load_document_lookups(company);
    // Comparing the pointers, not the contents, proves the second call gave back the same list
    // without building another.
    EXPECT_EQ(first.products.get(), again.products.get());
    EXPECT_EQ(first.customers.get(), again.customers.get());
    EXPECT_EQ(first.masters_stamp, again.masters_stamp);

    orva::testing::add_product(company, [](Product& p) { p.name = "Oil"; });
    const auto changed = sales::load_document_lookups(company);
    // The stamp is how a form can tell that its lists are out of date.
    EXPECT_NE(changed.masters_stamp, first.masters_stamp);
    ASSERT_EQ(changed.products->size(), 2u);
    // Oil comes after Soap, so the new product is at the end and the list is not sorted by name.
    EXPECT_EQ(changed.products->back().name, "Oil");
    EXPECT_EQ(first.products->size(), 1u);  // what a form holds stays as it was read

    // The first company's lists are already held at this point, so this also shows that they are
    // kept per company.
    const auto theirs = sales::load_document_lookups(other);
    ASSERT_EQ(theirs.products->size(), 1u);
    EXPECT_EQ(theirs.products->front().name, "Not Ours");
}
