// A record that fails leaves nothing behind: not its own writes, and not the masters (customer type,
// category, product company, unit) made for it on the way; a later record that names the same new
// master makes it again. Each import kind, and the three samples imported in turn.
#include "core/data/invoice_import.h"
#include "core/data/party_import.h"
#include "core/data/product_import.h"

#include "support/import_fixture.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::testing;

namespace {

// Runs the imports on small workbooks written to disk, then reads the database to see what a
// failed row left there. Rows pass through a real file and its reader before an import function
// gets them, and the counts are taken once the import has returned. Everything hangs on one seeded
// company, whose id the imports write under and the counts filter by. The last test chains the
// three kinds, since an invoice can be stored only when its customer and product exist.
class FailedRows : public DbTest {
protected:
    void SetUp() override { company = seed_company().company_id; }
    // The same file name serves each call, so a new sheet takes the place of the last one. The
    // checks are EXPECT because gtest's ASSERT can stand only in a function that returns void.
    imports::Records read(const imports::Layout& layout, const QStringList& headers, const std::vector<QVariantList>& rows) {
        const QString path = db.dir() + "/rows.xlsx";
        EXPECT_TRUE(write_sheet(path, headers, rows));
        const auto r = imports::read_records(path, layout);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return *r.records;
    }
    template <class M>
    int named(const QString& name) {
        Session s;
        return int(database::select<M>(s, "name = ? AND company_id = ?", {name, company}).size());
    }
    qint64 company = 0;
};

}  // namespace

TEST_F(FailedRows, NoMasterOfAFailedRowStays) {
    // One import kind with the two counts to take after it. The functions are called in the loop
    // below, so what a case adds to the database is added when its turn comes, and its counts must
    // follow its run.
    struct Case {
        const char* kind;
        std::function<imports::RunResult()> run;
        std::function<int()> masters;  // the new masters the failed row named, counted
        std::function<int()> records;  // the records the failed row would have written
    };
    const Case cases[] = {
        {"customer",
         [&] {
             // "1,000" is a text cell, and a balance with a comma in it is not read as a number.
             // The type "Stockist" is new to the company, so it is what a failed row could leave
             // behind.
             return imports::import_customers(
                 read(imports::customer_layout(), {"Name", "Customer Type", "Opening Balance"}, {{"Asha", "Stockist", "1,000"}}),
                 company, orva::testing::owner_of(company));
         },
         [&] { return named<CustomerType>("Stockist"); },
         [&] { return named<Customer>("Asha"); }},
        {"supplier",
         [&] {
             return imports::import_suppliers(
                 read(imports::supplier_layout(), {"Name", "Opening Balance"}, {{"Mehta", "abc"}}), company, orva::testing::owner_of(company));
         },
         [] { return 0; },
         [&] { return named<Supplier>("Mehta"); }},
        {"product",
         [&] {
             // The row names four new masters and fails on its sale rate "abc".
             return imports::import_products(read(imports::product_layout(),
                                                  {"Name", "Code", "Category", "Base Unit", "Company", "Alt Unit", "Sale Rate"},
                                                  {{"Soap", "S1", "Bath", "BAR", "Clean Co", "CRATE", "abc"}}),
                                             company, orva::testing::owner_of(company));
         },
         [&] {
             // Counts cannot be negative, so a sum of 0 proves that all four masters are gone.
             return named<Category>("Bath") + named<orva::Unit>("BAR") + named<ProductCompany>("Clean Co") +
                    named<orva::Unit>("CRATE");
         },
         [&] { return named<Product>("Soap"); }},
        {"invoice",
         [&] {
             // The party and the product must exist beforehand, or the row would be refused for
             // them and not for its quantity "two".
             add_record<Customer>([&](Customer& c) {
                 c.name = "Ravi";
                 c.company_id = company;
             });
             // A product that keeps no units takes the line's unit, made for it.
             add_product(company, [](Product& p) {
                 p.name = "Loose Rice";
                 p.code = "R1";
             });
             // The invoice import returns its counts inside a larger outcome; taking the result
             // out of it gives the type the other cases return.
             return imports::import_invoices(read(imports::invoice_layout(), {"Invoice No.", "Party Name", "Item Code", "Unit", "Qty"},
                                                  {{"7", "Ravi", "R1", "KGS", "two"}}),
                                             company, orva::testing::owner_of(company))
                 .result;
         },
         [&] { return named<orva::Unit>("KGS"); },
         [&] {
             Session s;
             // The whole table can be counted, since no other case here makes an invoice.
             return int(database::count<Invoice>(s));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto r = c.run();
        EXPECT_EQ(r.successes, 0);
        EXPECT_EQ(r.failures, 1) << r.reasons.join("\n").toStdString();
        EXPECT_EQ(c.masters(), 0) << r.reasons.join("\n").toStdString();
        EXPECT_EQ(c.records(), 0);
    }
}

TEST_F(FailedRows, ALaterRowMakesTheMasterAgain) {
    // The first row fails after naming a new type; the second names it too and is stored with it.
    const auto r = imports::import_customers(read(imports::customer_layout(), {"Name", "Customer Type", "Opening Balance"},
                                                  {{"Asha", "Stockist", "1,000"}, {"Bela", "Stockist", 50.0}}),
                                             company, orva::testing::owner_of(company));
    // "1,000" refuses the first row, while the number cell 50.0 lets the second through.
    EXPECT_EQ(r.successes, 1);
    EXPECT_EQ(r.failures, 1);
    Session s;
    const auto types = database::select<CustomerType>(s, "name = 'Stockist' AND company_id = ?", {company});
    // Exactly one: none would mean that the second row used a type already undone, and two that
    // the failed row's type had stayed.
    ASSERT_EQ(types.size(), 1u);
    const auto bela = database::first<Customer>(s, "name = 'Bela'");
    ASSERT_TRUE(bela);
    // The link is checked as well as the name. An importer that remembered the id of the undone
    // type would store a customer pointing at the wrong record.
    EXPECT_EQ(bela->customer_type_id, types[0].id);

    // Products: the master made by a stored row stays for a failing row after it.
    const auto p = imports::import_products(read(imports::product_layout(), {"Name", "Code", "Category", "Sale Rate"},
                                                 {{"Soap", "S1", "Bath", 10.0}, {"Gel", "G1", "Bath", "ten"}, {"Oil", "O1", "Hair", "x"}}),
                                            company, orva::testing::owner_of(company));
    EXPECT_EQ(p.successes, 1);
    // The row for "Gel" fails on "ten" after finding the category made with "Soap". Undoing that
    // row must neither remove the category nor leave a second one.
    EXPECT_EQ(named<Category>("Bath"), 1);
    // Named by the failing row "Oil" alone, so it goes with that row.
    EXPECT_EQ(named<Category>("Hair"), 0);
}

TEST_F(FailedRows, TheSamplesInTurnLandEveryRow) {
    {
        // Within the sample parties' state, as the invoice sample's figures assume.
        Session s;
        auto c = database::get<Company>(s, company);
        c->state = "Delhi";
        database::update(s, *c);
        // Committed before the imports, which are given no session and so cannot see a change
        // still pending in this one.
        s.commit();
    }
    const QString path = db.dir() + "/sample.xlsx";
    ASSERT_TRUE(imports::write_customer_sample(path));
    auto read = imports::read_records(path, imports::customer_layout());
    // Customers and products go in before the invoices, because an invoice naming an unknown
    // customer or product is refused.
    const auto c = imports::import_customers(*read.records, company, orva::testing::owner_of(company));
    EXPECT_EQ(c.failures, 0) << c.reasons.join("\n").toStdString();
    // Compared with the number of records read, so a row added to the sample later is covered too.
    EXPECT_EQ(c.successes, int(read.records->size()));
    ASSERT_TRUE(imports::write_product_sample(path));
    read = imports::read_records(path, imports::product_layout());
    const auto p = imports::import_products(*read.records, company, orva::testing::owner_of(company));
    EXPECT_EQ(p.failures, 0) << p.reasons.join("\n").toStdString();
    EXPECT_EQ(p.successes, int(read.records->size()));
    ASSERT_TRUE(imports::write_invoice_sample(path));
    read = imports::read_records(path, imports::invoice_layout());
    ASSERT_EQ(read.records->size(), 3u);
    // Previewed before the import: once stored, the same numbers would count as updates and not as
    // creates.
    const auto pv = imports::preview_invoices(company, *read.records);
    EXPECT_EQ(pv.skips, 0);
    // Three rows make two invoices, because rows sharing a number are lines of one invoice.
    EXPECT_EQ(pv.creates, 2);
    const auto i = imports::import_invoices(*read.records, company, orva::testing::owner_of(company));
    EXPECT_EQ(i.result.successes, 2) << i.result.reasons.join("\n").toStdString();
    EXPECT_EQ(i.result.failures, 0);
    Session s;
    // One line for each sheet row, so grouping the rows has lost none of them.
    EXPECT_EQ(database::count<InvoiceItem>(s), 3);
    // The figures the invoice sample is known by.
    const auto inv = database::first<Invoice>(s, "invoice_number = '95'");
    ASSERT_TRUE(inv);
    EXPECT_NEAR(inv->subtotal, 410.26, 1e-9);
    EXPECT_NEAR(inv->total, 528.38, 1e-9);
}
