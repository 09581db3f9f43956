// Products from workbooks: the sample, matching by id and code, empty cells against zeros, further
// units, and a row written whole or not at all.
#include "core/data/product_import.h"

#include "support/import_fixture.h"
#include "support/records.h"
#include "support/temp_db.h"

using namespace orva;
using namespace orva::testing;

namespace {

// Each test puts a workbook in the test database's folder, reads it into records under the product
// layout, imports those for the seeded company and then queries what was stored. SetUp has to seed
// the company first, because its id goes into the import calls and into the filter of by_code. The
// read helper writes to one fixed file name, so a second call in a test replaces the sheet of the
// first. The lookups open a session of their own, so they show rows as the database holds them
// after the import.
class ProductImport : public DbTest {
protected:
    void SetUp() override { company = seed_company().company_id; }
    imports::Records read(const QStringList& headers, const std::vector<QVariantList>& rows) {
        const QString path = db.dir() + "/products.xlsx";
        // A failed write is reported with EXPECT because ASSERT returns without a value, which a
        // function returning records cannot do.
        EXPECT_TRUE(write_sheet(path, headers, rows));
        return *imports::read_records(path, imports::product_layout()).records;
    }
    std::optional<Product> by_code(const QString& code) {
        Session s;
        // Filtering by company matters in the test where two companies both own the code Z9.
        return database::first<Product>(s, "company_id = ? AND code = ?", {company, code});
    }
    std::vector<ProductMultiUnit> further(qint64 product) {
        Session s;
        return database::select<ProductMultiUnit>(s, "product_id = ?", {product});
    }
    qint64 company = 0;
};

}  // namespace

TEST_F(ProductImport, TheSampleImportsItsProducts) {
    const QString path = db.dir() + "/sample.xlsx";
    ASSERT_TRUE(imports::write_product_sample(path));
    const auto read = imports::read_records(path, imports::product_layout());
    // The example product and the three the invoice sample sells; the note row has no code.
    ASSERT_EQ(read.records->size(), 4u);
    // One flag per record, true where the record matches a stored product; none of the sample's
    // codes is stored yet.
    EXPECT_EQ(imports::preview_products(company, *read.records), (std::vector<bool>{false, false, false, false}));
    const auto r = imports::import_products(*read.records, company, orva::testing::owner_of(company));
    EXPECT_EQ(r.successes, 4);
    const auto p = by_code("PRD001");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Sample Product");
    EXPECT_DOUBLE_EQ(p->sale_rate, 118.0);
    EXPECT_DOUBLE_EQ(p->sale_rate_ex_gst, 100.0);
    // Compared exactly with the same division, about 80, since a tolerance would let a rounded
    // rate pass.
    EXPECT_EQ(p->purchase_rate_ex_gst, 94.4 / 1.18);  // unrounded
    EXPECT_DOUBLE_EQ(p->mrp, 150.0);
    EXPECT_EQ(p->hsn_code, "12345678");
    EXPECT_DOUBLE_EQ(p->tax_percentage, 18.0);
    Session s;
    // The masters are reached through the ids kept in the product, so the links are tested along
    // with the names.
    EXPECT_EQ(database::get<Category>(s, *p->category_id)->name, "General");
    EXPECT_EQ(database::get<Unit>(s, *p->base_unit_id)->name, "PCS");
    EXPECT_EQ(database::get<ProductCompany>(s, *p->product_company_id)->name, "Sample Company");
    const auto units = further(*p->id);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(database::get<Unit>(s, units[0].unit_id)->name, "BOX");
    EXPECT_DOUBLE_EQ(units[0].conversion_rate, 12.0);
    EXPECT_DOUBLE_EQ(units[0].sale_rate_ex_gst, 1200.0);
}

TEST_F(ProductImport, EmptyCellsKeepAndZerosSet) {
    struct Case {
        const char* column;
        // A member pointer lets one loop body check a different field for each column.
        double Product::*field;
    };
    const Case cases[] = {{"Tax Percentage", &Product::tax_percentage},
                          {"Sale Rate", &Product::sale_rate},
                          {"Purchase Rate", &Product::purchase_rate},
                          {"MRP", &Product::mrp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // All four fields start above zero, so a kept value can be told from a cleared one. Each
        // case has a product with a code of its own, and the check after the loop picks one of
        // them by that code.
        const qint64 id = add_product(company, [&](Product& p) {
            p.code = QStringLiteral("C-%1").arg(c.column);
            p.tax_percentage = 18;
            p.sale_rate = 118;
            p.purchase_rate = 59;
            p.mrp = 150;
        });
        const QString code = QStringLiteral("C-%1").arg(c.column);
        // An invalid QVariant stands for an empty cell. The row still counts as a success, since
        // its code finds the product.
        EXPECT_EQ(imports::import_products(read({"Name", "Code", c.column}, {{"Soap", code, QVariant()}}), company, orva::testing::owner_of(company)).successes, 1);
        EXPECT_NE((*by_code(code)).*c.field, 0.0);  // empty: kept
        EXPECT_EQ(imports::import_products(read({"Name", "Code", c.column}, {{"Soap", code, 0.0}}), company, orva::testing::owner_of(company)).successes, 1);
        const auto p = by_code(code);
        EXPECT_EQ((*p).*c.field, 0.0);  // zero: set
        // The same id shows that the stored product was updated and not joined by a second one.
        EXPECT_EQ(*p->id, id);
    }
    // The ex-GST rates follow the tax of the row, 0 % dividing by 1.
    const auto p = by_code("C-Tax Percentage");
    // This sheet had no sale rate column: the stored 118 is divided again by 1 + 0/100 and stays
    // 118.
    EXPECT_DOUBLE_EQ(p->sale_rate_ex_gst, 118.0);
}

TEST_F(ProductImport, MatchingAndFurtherUnits) {
    const qint64 first_id = add_product(company, [](Product& p) { p.code = "A1"; });
    const qint64 foreign = add_product(company + 50, [](Product& p) { p.code = "Z9"; });
    // The short headings "Tax" and "Alt Unit" must lead to the same fields as the longer ones used
    // in the other tests.
    const auto records = read({"ID", "Name", "Code", "Tax", "Alt Unit", "Conversion Rate", "Alt Sale Rate"},
                              {{double(first_id), "Renamed", "B2", 18.0, "BOX", 0.0, 118.0},
                               {QVariant(), "New", "N1", QVariant(), "BOX", 6.0, 60.0},
                               {QVariant(), "New", "N1", QVariant(), "CASE", 24.0, QVariant()},
                               {QVariant(), "New", "N1", QVariant(), "CASE", 12.0, 120.0},
                               {double(foreign), "Mine", "Z9"}});
    // The preview compares with stored products, not with earlier rows of the sheet, so the
    // repeated N1 rows are all shown as new. The last row's id belongs to another company and does
    // not match.
    EXPECT_EQ(imports::preview_products(company, records), (std::vector<bool>{true, false, false, false, false}));
    const auto r = imports::import_products(records, company, orva::testing::owner_of(company));
    // Successes count rows, not products: the three N1 rows make one product.
    EXPECT_EQ(r.successes, 5);
    Session s;
    const auto renamed = database::get<Product>(s, first_id);
    EXPECT_EQ(renamed->name, "Renamed");
    EXPECT_EQ(renamed->code, "A1");  // the code only matches
    const auto box = further(first_id);
    ASSERT_EQ(box.size(), 1u);
    // The conversion rate of 0 in the sheet is stored as 1.
    EXPECT_DOUBLE_EQ(box[0].conversion_rate, 1.0);
    EXPECT_DOUBLE_EQ(box[0].sale_rate_ex_gst, 100.0);
    const auto n1 = by_code("N1");
    const auto units = further(*n1->id);
    // BOX, CASE and CASE again give two units: the second CASE row updates the first, taking its
    // rate from 24 to 12.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_DOUBLE_EQ(units[1].conversion_rate, 12.0);
    EXPECT_DOUBLE_EQ(units[1].sale_rate, 120.0);
    EXPECT_EQ(database::get<Product>(s, foreign)->name, "Soap");
    // The code Z9 is free within this company, so the row creates a product here and leaves the
    // other company's alone.
    EXPECT_EQ(database::count<Product>(s, "company_id = ? AND code = 'Z9'", {company}), 1);
}

TEST_F(ProductImport, AFailedRowStoresNeitherItsProductNorItsMasters) {
    const auto records = read({"Name", "Code", "Category", "Alternate Unit", "Conversion Rate", "Sale Rate"},
                              {{"Oil", "OIL1", "Edible", "TIN", "twelve", 100.0},
                               {"Ghee", "GHE1", "Dairy", QVariant(), QVariant(), "1,000"}});
    const auto r = imports::import_products(records, company, orva::testing::owner_of(company));
    EXPECT_EQ(r.successes, 0);
    EXPECT_EQ(r.failures, 2);
    // One reason per failed row, in sheet order.
    ASSERT_EQ(r.reasons.size(), 2);
    EXPECT_TRUE(r.reasons[0].contains("Conversion Rate 'twelve' is not a number")) << r.reasons[0].toStdString();
    EXPECT_TRUE(r.reasons[1].contains("Sale Rate '1,000' is not a number"));
    EXPECT_FALSE(by_code("OIL1"));
    EXPECT_FALSE(by_code("GHE1"));
    Session s;
    // The categories are named in the very rows that fail, so a count of zero shows that masters
    // are undone with their product.
    EXPECT_EQ(database::count<Category>(s, "company_id = ? AND name IN ('Edible', 'Dairy')", {company}), 0);
    EXPECT_EQ(database::count<Unit>(s, "company_id = ? AND name = 'TIN'", {company}), 0);
}
