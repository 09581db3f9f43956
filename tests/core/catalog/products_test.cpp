// Product figures, the list's pages, the company boundary and what the cloud upload sends and marks.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/catalog/products.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using orva::testing::DbTest;

// number_text gives the shortest digits that read back as the same double, with at least one
// decimal. That is why 0.1 + 0.2 shows all its digits and is not rounded.
TEST(ProductFigures, NumberTextsRatesAndLabels) {
    EXPECT_EQ(products::number_text(120), "120.0");
    EXPECT_EQ(products::number_text(12.5), "12.5");
    EXPECT_EQ(products::number_text(0), "0.0");
    EXPECT_EQ(products::number_text(0.1 + 0.2), "0.30000000000000004");
    // The filled rate is rate times conversion, rounded to two decimals with trailing zeros
    // dropped: 10.5 x 12 = 126, 10.33 x 3 = 30.99. An empty or unreadable factor gives 0, and
    // "1,000" is unreadable because of its comma. 0.125 is a tie and goes to the even digit, 0.12.
    struct Fill {
        const char* rate;
        const char* conversion;
        const char* expected;
    };
    for (const Fill& f : {Fill{"10.5", "12", "126"}, Fill{"10.33", "3", "30.99"}, Fill{"10", "", "0"},
                          Fill{"abc", "12", "0"}, Fill{"0.125", "1", "0.12"}, Fill{"1,000", "2", "0"}})
        EXPECT_EQ(products::filled_rate_text(f.rate, f.conversion), f.expected) << f.rate << " x " << f.conversion;
    EXPECT_EQ(products::tax_rate_label("GST 18%", 18), "GST 18% (18%)");
    EXPECT_EQ(products::tax_rate_label("Cess", 0.25), "Cess (0.25%)");
    // Zero is written without a decimal and other rates with one; 0.25 is an exact tie and becomes
    // 0.2.
    EXPECT_EQ(products::gst_text(0), "0%");
    EXPECT_EQ(products::gst_text(18), "18.0%");
    EXPECT_EQ(products::gst_text(0.25), "0.2%");
    // The rate includes the tax: 118 / 1.18 = 100. A tax of 0 gives no hint, and a rate of 0 gives
    // one unless the third argument is true.
    EXPECT_EQ(products::ex_gst_hint("118", 18), "Excl. GST: ₹100.00");
    EXPECT_EQ(products::ex_gst_hint("118", 0), "");
    EXPECT_EQ(products::ex_gst_hint("0", 18), "Excl. GST: ₹0.00");
    EXPECT_EQ(products::ex_gst_hint("0", 18, true), "");
    // Repeated because a single code could meet the rules by chance. ASSERT ends the loop at the
    // first bad code.
    for (int i = 0; i < 200; ++i) {
        const QString code = products::new_product_code();
        ASSERT_EQ(code.size(), 9);
        ASSERT_NE(code[0], '0');
    }
}

namespace {

// The smallest input the saves here accept. 118 at 18% gives the round 100.00 without tax that the
// upload test expects.
products::ProductInput input(const QString& name, const QString& code, qint64 unit) {
    products::ProductInput in;
    in.name = name;
    in.code = code;
    in.base_unit_id = unit;
    in.sale_rate_text = "118";
    in.tax_pct = 18;
    return in;
}

// Dereferenced without a check, so the company must already have a unit; seed_company provides
// them.
qint64 first_unit(qint64 company_id) {
    Session s;
    return *database::first<Unit>(s, "company_id = ?", {company_id})->id;
}

}  // namespace

TEST_F(DbTest, AProductOfAnotherCompanyIsNotFound) {
    auto a = orva::testing::seed_company("a", "A Traders");
    auto b = orva::testing::seed_company("b", "B Traders");
    auto saved = products::save_product(input("Tea", "T1", first_unit(a.company_id)), std::nullopt, a.company_id, a.owner);
    ASSERT_TRUE(saved.ok);
    // Company b passes the id of a's product together with its own valid unit, so the refusal
    // comes from the product and not from the other fields.
    auto r = products::save_product(input("Stolen", "T1", first_unit(b.company_id)), saved.product_id, b.company_id,
                                    b.owner);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Product not found.");
    EXPECT_FALSE(products::stored_product(*saved.product_id, b.company_id));
    EXPECT_TRUE(products::delete_products({*saved.product_id}, b.company_id, b.owner).deleted == 0);
    Session s;
    // Read by id without a company filter, to show that neither the save nor the delete touched
    // the record.
    EXPECT_EQ(database::get<Product>(s, *saved.product_id)->name, "Tea");
}

TEST_F(DbTest, APageBeyondTheLastShowsTheLast) {
    auto c = orva::testing::seed_company();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(products::save_product(input(QString("P%1").arg(i), QString::number(i), first_unit(c.company_id)),
                                           std::nullopt, c.company_id, c.owner)
                        .ok);
    // Asks for page 9 with 2 rows a page. Five products make 3 pages, so the request is brought
    // down to page 3, which holds the fifth product alone.
    auto page = products::list_page(c.company_id, QString(), 9, 2);
    EXPECT_EQ(page.total, 5);
    EXPECT_EQ(page.total_pages, 3);
    EXPECT_EQ(page.page, 3);
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].name, "P4");
    // Quotes and SQL in the search text must be matched as plain text: nothing is found, and the
    // next line shows the table still has its 5 rows.
    EXPECT_EQ(products::list_page(c.company_id, "'; DROP TABLE product; --", 1, 15).total, 0);
    EXPECT_EQ(products::list_page(c.company_id, QString(), 1, 15).total, 5);
}

// A snapshot remembers a version of each product sent, and mark_uploaded marks just those products
// that still have that version.
TEST_F(DbTest, TheUploadSnapshotAndTheMarkThatSparesChangedProducts) {
    auto c = orva::testing::seed_company();
    {
        Session s;
        s.exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {c.company_id});
        s.commit();
    }
    qint64 box = 0;
    {
        Session s;
        // A unit other than the base unit, which is PCS, so the two can be told apart in the
        // snapshot.
        box = *database::first<Unit>(s, "company_id = ? AND name = 'BOX'", {c.company_id})->id;
    }
    // Time is fixed before each save because the saved time shows up as updated_at. The 250 ms
    // here appear as ".250000", while the whole second used for Salt has no fraction at all.
    clock::set_fixed_now(QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0, 250)));
    // The spaces round the code are there to be trimmed; the snapshot below has "T1".
    auto tea = input("Tea", " T1 ", first_unit(c.company_id));
    tea.hsn_code = "0902";
    tea.multi_units.push_back({box, "12", "1416"});
    const qint64 tea_id = *products::save_product(tea, std::nullopt, c.company_id, c.owner).product_id;
    clock::set_fixed_now(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
    const qint64 salt_id =
        *products::save_product(input("Salt", "S1", first_unit(c.company_id)), std::nullopt, c.company_id, c.owner)
             .product_id;

    auto snap = products::upload_snapshot(c.company_id);
    EXPECT_EQ(snap.company_code, "1234567");
    EXPECT_EQ(snap.units, QStringList({"PCS", "BDL", "CASE", "KG", "LTR", "BOX"}));
    ASSERT_EQ(snap.tax_rates.size(), 6);
    // The six seeded rates come in order of percentage, 0, 3, 5, 12, 18, 28, so index 4 is 18%.
    EXPECT_EQ(snap.tax_rates[4].toMap().value("name"), "GST 18%");
    ASSERT_EQ(snap.products.size(), 2);
    const QVariantMap m = snap.products[0].toMap();
    EXPECT_EQ(m.value("id").toLongLong(), tea_id);
    EXPECT_EQ(m.value("code"), "T1");
    EXPECT_EQ(m.value("base_unit_name"), "PCS");
    // A product without a category is sent with an empty name.
    EXPECT_EQ(m.value("category_name"), "");
    EXPECT_EQ(m.value("hsn_code"), "0902");
    EXPECT_DOUBLE_EQ(m.value("sale_rate_ex_gst").toDouble(), 100.0);
    EXPECT_EQ(m.value("updated_at"), "2026-05-01T08:00:00.250000");
    EXPECT_EQ(snap.products[1].toMap().value("updated_at"), "2026-05-01T08:00:00");
    const QVariantList units = m.value("multi_units").toList();
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units[0].toMap().value("unit_name"), "BOX");
    EXPECT_DOUBLE_EQ(units[0].toMap().value("conversion_rate").toDouble(), 12.0);

    // Salt is saved again while the upload runs: it stays marked for the next one.
    clock::set_fixed_now(QDateTime(QDate(2026, 5, 1), QTime(8, 5)));
    // Moves Salt from 8:00 to 8:05, so its version no longer matches the one in snap.
    ASSERT_TRUE(products::save_product(input("Salt", "S1", first_unit(c.company_id)), salt_id, c.company_id, c.owner).ok);
    clock::set_fixed_now(QDateTime());
    // Only Tea counts: Salt has changed since the snapshot, and 424242 was never in it.
    EXPECT_EQ(products::mark_uploaded({tea_id, salt_id, 424242}, snap.versions, snap.company_id, c.owner), 1);
    Session s;
    EXPECT_TRUE(database::get<Product>(s, tea_id)->orva_uploaded);
    EXPECT_FALSE(database::get<Product>(s, salt_id)->orva_uploaded);
    auto next = products::upload_snapshot(c.company_id);
    ASSERT_EQ(next.products.size(), 1);
    EXPECT_EQ(next.products[0].toMap().value("id").toLongLong(), salt_id);
    // The one-product snapshot sends it whatever its mark.
    EXPECT_EQ(products::upload_snapshot(c.company_id, tea_id).products.size(), 1);
}

// The name contains %1 and %2, which QString::arg would take for places to fill if the message
// were built by chained calls: the count could then land inside the name.
TEST_F(DbTest, AKeptProductIsNamedAsStoredEvenWithPercentSigns) {
    auto c = orva::testing::seed_company();
    const QString name = QStringLiteral("Cashback 5%2 pack %1");
    const auto saved = products::save_product(input(name, "C1", first_unit(c.company_id)), std::nullopt, c.company_id, c.owner);
    ASSERT_TRUE(saved.ok);
    {
        Session s;
        InvoiceItem line;
        // No invoice is stored here; the line alone is enough to keep the product from being
        // deleted.
        line.invoice_id = 1;
        line.product_id = *saved.product_id;
        database::insert(s, line);
        s.commit();
    }
    const auto r = products::delete_products({*saved.product_id}, c.company_id, c.owner);
    EXPECT_EQ(r.deleted, 0);
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_EQ(r.refused[0], "Product 'Cashback 5%2 pack %1' is used by 1 document line(s) and cannot be deleted.");
}
