// Ids handed to core calls are read within the company: another company's record reads as missing,
// is refused, and nothing is written.
#include "core/access/profile.h"
#include "core/catalog/masters.h"
#include "core/catalog/products.h"
#include "core/db/database.h"
#include "core/stock/batchsystem.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace orva;
using orva::testing::add_record;
using orva::testing::DbTest;

namespace {

// Works for each master type that needs no more than a name and a company. TaxRate also has a
// percentage and is therefore added by hand in masters_of.
template <class R>
qint64 master_of(qint64 company, const QString& name) {
    return *add_record<R>([&](R& r) {
                r.name = name;
                r.company_id = company;
            }).id;
}

struct Masters {
    qint64 unit, box, category, maker, tax, house;
};
// Creates a full set of masters for one company. The tag goes into every name, so a name that
// shows up in the wrong company can be told apart.
Masters masters_of(qint64 company, const QString& tag) {
    Masters m;
    m.unit = master_of<Unit>(company, "U" + tag);
    m.box = master_of<Unit>(company, "BOX" + tag);
    m.category = master_of<Category>(company, "Cat " + tag);
    m.maker = master_of<ProductCompany>(company, "Maker " + tag);
    m.tax = *add_record<TaxRate>([&](TaxRate& t) {
                t.name = "GST " + tag;
                t.percentage = 5;
                t.company_id = company;
            }).id;
    m.house = master_of<Warehouse>(company, "House " + tag);
    return m;
}

// A product that save_product accepts as it stands, with all ids from one set of masters. The
// tests spoil one field at a time, so a refusal points to that field.
products::ProductInput input(const Masters& m) {
    products::ProductInput in;
    in.name = "Tea";
    in.code = "T1";
    in.base_unit_id = m.unit;
    in.category_id = m.category;
    in.product_company_id = m.maker;
    in.tax_rate_id = m.tax;
    in.tax_pct = 5;
    in.warehouse_id = Id(m.house);
    in.sale_rate_text = "105";
    in.multi_units.push_back({m.box, "10", "1000"});
    return in;
}

// Holds two companies with the same kinds of records. Tests act as company a and borrow ids from
// mb, which exist in the database and are foreign only by their company.
class CompanyScope : public DbTest {
protected:
    void SetUp() override {
        a = orva::testing::seed_company("a", "A Traders");
        b = orva::testing::seed_company("b", "B Traders");
        ma = masters_of(a.company_id, "A");
        mb = masters_of(b.company_id, "B");
    }
    qint64 products_count() {
        Session s;
        return database::count<Product>(s);
    }
    orva::testing::SeededCompany a, b;
    Masters ma, mb;
};

}  // namespace

TEST_F(CompanyScope, SaveProductRefusesEveryIdOfAnotherCompany) {
    struct Case {
        const char* name;
        std::function<void(products::ProductInput&)> take_foreign;
        const char* message;
    };
    // Each entry swaps one id for its counterpart in the other company. The messages differ, so a
    // refusal by the wrong check would be noticed.
    const std::vector<Case> cases = {
        {"base unit", [&](auto& in) { in.base_unit_id = mb.unit; }, "Base Unit was not found."},
        {"category", [&](auto& in) { in.category_id = mb.category; }, "Category was not found."},
        {"product company", [&](auto& in) { in.product_company_id = mb.maker; }, "Company was not found."},
        {"tax rate", [&](auto& in) { in.tax_rate_id = mb.tax; }, "Tax rate was not found."},
        {"warehouse", [&](auto& in) { in.warehouse_id = Id(mb.house); }, "Warehouse was not found."},
        {"further unit", [&](auto& in) { in.multi_units[0].unit_id = mb.box; }, "A unit of Multi Units was not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh input for each case keeps the foreign id of the one before from being refused
        // first.
        auto in = input(ma);
        c.take_foreign(in);
        const auto r = products::save_product(in, std::nullopt, a.company_id, a.owner);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(products_count(), 0);
    }
    // The untouched input is saved, which proves that the foreign ids caused the refusals above.
    EXPECT_TRUE(products::save_product(input(ma), std::nullopt, a.company_id, a.owner).ok);
}

// A product row naming another company's masters (an older file) shows none of their names.
TEST_F(CompanyScope, TheListAndTheStockTextsShowNoNameOfAnotherCompany) {
    // The row is added directly, since save_product would refuse these ids.
    const qint64 p = orva::testing::add_product(a.company_id, [&](Product& r) {
        r.base_unit_id = mb.unit;
        r.category_id = mb.category;
        r.product_company_id = mb.maker;
    });
    add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
        m.product_id = p;
        m.unit_id = mb.box;
        m.conversion_rate = 10;
        m.company_id = a.company_id;
    });
    const auto page = products::list_page(a.company_id, QString(), 1, 15);
    // The product itself is still listed; only the names of its foreign masters turn into a dash.
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].base_unit, "-");
    EXPECT_EQ(page.rows[0].category, "-");
    EXPECT_EQ(page.rows[0].company, "-");
    // With the further unit at a rate of 10, a stock of 20 would read as 2 boxes. The box belongs
    // to the other company, so it is left out and the text falls back to 20.00 PCS.
    EXPECT_EQ(batchsystem::format_stock_in_all_units(p, a.company_id, 20), "20.00 PCS");
    EXPECT_EQ(batchsystem::get_product_stock_in_largest_unit(p, a.company_id, 20), "20.00 PCS");
    EXPECT_EQ(batchsystem::get_all_products_stock_in_largest_unit(a.company_id, {{p, 20.0}}).value(p), "20.00 PCS");
    // Asked for by the other company, the product itself is missing.
    EXPECT_EQ(batchsystem::format_stock_in_all_units(p, b.company_id, 20), "20.00");
}

TEST_F(CompanyScope, WritesNamingAnotherCompanysRecordsChangeNothing) {
    const qint64 theirs = orva::testing::add_product(b.company_id);
    EXPECT_FALSE(batchsystem::create_or_update_batch(theirs, "B1", {}, {}, 10, 12, 5, a.company_id));
    {
        Session s;
        EXPECT_EQ(database::count<ProductBatch>(s), 0);
        // Makes the stored time equal to the null value passed to mark_uploaded below. A differing
        // time can then not be the reason for the count of 0, which leaves the company.
        s.exec("UPDATE product SET updated_at = NULL WHERE id = ?", {theirs});
        s.commit();
    }
    EXPECT_EQ(products::mark_uploaded({theirs}, {{theirs, QVariant()}}, a.company_id, a.owner), 0);
    // The user exists, but not in the company given, and the message is the one for a missing
    // user.
    const auto r = profile::save_profile(*b.owner.id, a.owner.company_id, "Intruder", "x@example.com", {}, {}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "User not found.");
    Session s;
    EXPECT_FALSE(database::get<Product>(s, theirs)->orva_uploaded);
    EXPECT_EQ(database::get<User>(s, *b.owner.id)->full_name, b.owner.full_name);
}

TEST_F(CompanyScope, TaxPercentagesOutsideZeroToHundredAreRefusedByTheCore) {
    // Two values lie just outside the range. NaN is the awkward one: it compares false with both
    // bounds, so a test for "below 0 or above 100" would let it through.
    const double bad[] = {-0.01, 100.01, std::numeric_limits<double>::infinity(), std::nan("")};
    for (double pct : bad) {
        SCOPED_TRACE(pct);
        EXPECT_EQ(masters::save_tax_rate(std::nullopt, a.company_id, "Odd", pct, a.owner).error, masters::TAX_PERCENTAGE_RANGE);
        // The percentage also reaches the core through a product, so that path must refuse the
        // same values with the same message.
        auto in = input(ma);
        in.tax_pct = pct;
        EXPECT_EQ(products::save_product(in, std::nullopt, a.company_id, a.owner).message, masters::TAX_PERCENTAGE_RANGE);
    }
    // Both ends of the range are valid, 100 here and 0 on the next line.
    EXPECT_TRUE(masters::save_tax_rate(std::nullopt, a.company_id, "Top", 100, a.owner).saved);
    EXPECT_TRUE(masters::save_tax_rate(std::nullopt, a.company_id, "Nil", 0, a.owner).saved);
    EXPECT_EQ(products_count(), 0);
}

// A NUL would cut a LIKE pattern short and match every row; names holding one are refused.
TEST_F(CompanyScope, ANulInASearchFindsNothingAndInANameIsRefused) {
    // A product whose name starts with T must exist, or the empty search result below would prove
    // nothing.
    ASSERT_TRUE(products::save_product(input(ma), std::nullopt, a.company_id, a.owner).ok);
    // The NUL is added as a QChar, because a plain C string would end at it and the "x" would be
    // lost.
    const QString nul = QStringLiteral("T") + QChar(u'\0') + QStringLiteral("x");
    EXPECT_EQ(products::list_page(a.company_id, nul, 1, 15).total, 0);
    EXPECT_TRUE(masters::list_names(masters::NameKind::Category, a.company_id, nul).empty());
    // The same call finds the category by an ordinary text, so the empty list above is due to the
    // NUL.
    EXPECT_FALSE(masters::list_names(masters::NameKind::Category, a.company_id, "Cat").empty());
    EXPECT_EQ(masters::save_name(masters::NameKind::Category, std::nullopt, a.company_id, nul, a.owner).error, masters::NAME_HAS_NUL);
    EXPECT_EQ(masters::save_tax_rate(std::nullopt, a.company_id, nul, 5, a.owner).error, masters::NAME_HAS_NUL);
    auto in = input(ma);
    // A code of its own keeps a clash with the stored product T1 from being the cause of the
    // refusal.
    in.code = "T2";
    in.name = nul;
    EXPECT_EQ(products::save_product(in, std::nullopt, a.company_id, a.owner).message, masters::NAME_HAS_NUL);
    EXPECT_EQ(products_count(), 1);
}
