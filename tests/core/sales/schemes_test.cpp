// The scheme engine: which of the company's schemes match a line, how they compound, and their tooltip.
#include "core/sales/schemes.h"

#include "core/common/clock.h"
#include "core/db/database.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::sales;
using orva::testing::add_record;

namespace {

// Builds a scheme in memory without storing it, which is enough for the discount and tooltip
// tests: they work from name, type and value alone.
Scheme scheme(const QString& name, double value, const QString& type = QStringLiteral("percentage")) {
    Scheme s;
    s.name = name;
    s.discount_type = type;
    s.discount_value = value;
    return s;
}

class Schemes : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // Pins today to 26 December 2026, so the expiry dates used below keep their meaning on
        // whatever day the tests run.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(11, 0)));
        company = orva::testing::seed_company().company_id;
        other = orva::testing::seed_company("other", "Other Co").company_id;
    }
    // Hands the clock an invalid time, so that the pinned date is not left behind for tests that
    // run later in the same process.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }
    // Stores a scheme and one link row per product, then returns the scheme's id. `fill` runs
    // after the defaults and can override each of them. With no products given, no link rows exist
    // and the scheme is open to all products.
    qint64 add(qint64 owner, const std::function<void(Scheme&)>& fill, const std::vector<qint64>& products = {}) {
        const Scheme sc = add_record<Scheme>([&](Scheme& s) {
            s.name = QStringLiteral("S");
            s.discount_value = 5;
            s.company_id = owner;
            fill(s);
        });
        for (qint64 p : products) add_record<SchemeProduct>([&](SchemeProduct& l) {
            l.scheme_id = *sc.id;
            l.product_id = p;
        });
        return *sc.id;
    }
    // Keeps the order the engine returns, so the tests check order as well as membership. It asks
    // for `company` only, which makes a scheme of `other` show up as an extra id.
    QList<qint64> applicable(qint64 product, Id category, Id type, double total, bool ignore_type = false) {
        QList<qint64> ids;
        for (const Scheme& s : get_applicable_schemes(company, product, category, type, total, ignore_type)) ids << *s.id;
        return ids;
    }
    qint64 company = 0, other = 0;
};

}  // namespace

TEST_F(Schemes, EachRuleDropsASchemeAndTheRestComeInSchemeOrder) {
    const qint64 open = add(company, [](Scheme&) {});
    const qint64 for_other_products = add(company, [](Scheme&) {}, {900, 901});
    const qint64 for_this_product = add(company, [](Scheme&) {}, {7});
    const qint64 category = add(company, [](Scheme& s) { s.category_id = 3; });
    const qint64 type = add(company, [](Scheme& s) { s.customer_type_id = 2; });
    const qint64 minimum = add(company, [](Scheme& s) { s.min_invoice_value = 1000; });
    const qint64 today = add(company, [](Scheme& s) { s.expiry_date = QDate(2026, 12, 26); });
    const qint64 yesterday = add(company, [](Scheme& s) { s.expiry_date = QDate(2026, 12, 25); });
    add(company, [](Scheme& s) { s.is_active = false; });
    add(other, [](Scheme&) {});  // another company's scheme in the same file
    add(other, [](Scheme&) {}, {7});
    (void)for_other_products;
    (void)yesterday;

    // A total of exactly 1000 meets the minimum, and a scheme expiring today still applies on its
    // last day. The scheme linked to 900 and 901, the expired one, the inactive one and the two of
    // the other company drop out.
    EXPECT_EQ(applicable(7, 3, 2, 1000), (QList<qint64>{open, for_this_product, category, type, minimum, today}));
    // One paisa below the minimum, no category, no customer type.
    EXPECT_EQ(applicable(7, std::nullopt, std::nullopt, 999.99), (QList<qint64>{open, for_this_product, today}));
    // Product 8 has no link, and category 4, type 1 and total 0 each miss a limited scheme, so
    // only the unrestricted scheme and the one ending today remain.
    EXPECT_EQ(applicable(8, 4, 1, 0), (QList<qint64>{open, today}));
    // With the customer type ignored, a scheme limited to a type still applies.
    EXPECT_EQ(applicable(8, 4, 1, 0, true), (QList<qint64>{open, type, today}));
}

TEST_F(Schemes, TheSwitchIsTheCompanysOwnAndFailuresReadAsOff) {
    EXPECT_FALSE(schemes_enabled(company));
    {
        Session s;
        // Switches on one company only; the checks after it show that neither the other company
        // nor an id without settings inherits the value.
        s.exec("UPDATE invoicesettings SET schemes_enabled = 1 WHERE company_id = ?", {company});
        s.commit();
    }
    EXPECT_TRUE(schemes_enabled(company));
    EXPECT_FALSE(schemes_enabled(other));
    EXPECT_FALSE(schemes_enabled(4242));
    {
        Session s;
        // With the table gone the query itself fails, and the answer must still be false, although
        // the switch was on a moment ago.
        s.exec("DROP TABLE invoicesettings");
        s.commit();
    }
    EXPECT_FALSE(schemes_enabled(company));
}

TEST(SchemeDiscounts, PercentagesCompoundAndFlatAmountsAdd) {
    struct Case {
        std::vector<Scheme> schemes;
        double pct, flat;
        QStringList steps;
    };
    // Each percentage applies to what the previous one left: 10 then 20 takes 100 to 90 to 72, so
    // 28; three tens leave 72.9, so 27.1. Flat amounts add up, 10 + 5.5 = 15.5. Percentage steps
    // are listed before flat ones even when the flat scheme comes first, and an unknown type adds
    // neither discount nor step.
    const Case cases[] = {
        {{scheme("A", 10), scheme("B", 20)}, 28.0, 0, {"  A: -10.00%", "  B: -20.00%"}},
        {{scheme("A", 10), scheme("B", 10), scheme("C", 10)}, 27.1, 0, {"  A: -10.00%", "  B: -10.00%", "  C: -10.00%"}},
        {{scheme("F", 10, "flat"), scheme("G", 5.5, "flat")}, 0, 15.5,
         {QStringLiteral("  F: -₹10.00 flat"), QStringLiteral("  G: -₹5.50 flat")}},
        {{scheme("F", 3, "flat"), scheme("P", 100), scheme("X", 50, "bogus")}, 100, 3,
         {"  P: -100.00%", QStringLiteral("  F: -₹3.00 flat")}},
        {{}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const CompoundDiscount d = calculate_compound_discounts(c.schemes);
        // The comparison is exact, so a rounding residue from the multiplications would fail the
        // test.
        EXPECT_EQ(d.percentage, c.pct);
        EXPECT_EQ(d.flat, c.flat);
        EXPECT_EQ(d.steps, c.steps);
    }
}

TEST(SchemeDiscounts, Tooltips) {
    const std::vector<Scheme> ab = {scheme("A", 10), scheme("B", 20)};
    const auto d = calculate_compound_discounts(ab);
    // Scheme lines show two decimals, the effective percentage four. The flat total appears in the
    // mixed case below but not here, where no flat amount exists.
    EXPECT_EQ(build_scheme_tooltip(ab, d.percentage, d.flat),
              QStringLiteral("Applied Schemes:\n  • A: 10.00%\n  • B: 20.00%\n  Effective % (compound): 28.0000%"));
    const std::vector<Scheme> mixed = {scheme("P", 5), scheme("F", 12.5, "flat")};
    const auto m = calculate_compound_discounts(mixed);
    EXPECT_EQ(build_scheme_tooltip(mixed, m.percentage, m.flat),
              QStringLiteral("Applied Schemes:\n  • P: 5.00%\n  • F: ₹12.50 flat\n  Effective % (compound): 5.0000%\n"
                             "  Total flat: ₹12.50"));
    EXPECT_EQ(build_scheme_tooltip({}, 0, 0), "No schemes applied");
}
