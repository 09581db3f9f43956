// Taking over a partner's products and schemes from the loopback document store: the stored records
// field by field, a second download that changes nothing twice, remote values that are refused, and an
// entry failing part-way that leaves the company as it was before that entry.
#include "core/cloud/firebase_service.h"
#include "core/db/database.h"
#include "core/partners/partner_download.h"
#include "core/sales/schemes.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using orva::testing::FakeFirestore;

namespace {

// The partner's code, under which the documents are seeded and then downloaded. It is not the id
// of the local company receiving them.
constexpr const char* PARTNER = "7654321";

// Joins the fake document store, playing the partner, with a temporary database holding the
// company that takes the data over. The helpers read the stored rows back, so the tests compare
// the tables and not just the returned counts.
class PartnerDownload : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        company = orva::testing::seed_company().company_id;
    }
    template <class R>
    std::vector<R> all(const QString& where = QStringLiteral("company_id = ?"), QVariantList params = {}) {
        Session s(Session::Access::Read);
        // Empty parameters stand for the company's id, which fits the default condition. A
        // condition of one's own therefore needs its parameters passed, even if the value is the
        // company itself.
        if (params.isEmpty()) params = {company};
        return database::select<R>(s, where, params);
    }
    // Reports a missing row as a failure and then returns a default record, so the test can go on
    // and show its other differences. The id of such a record is not set.
    template <class R>
    R one(const QString& where, const QVariantList& params) {
        Session s(Session::Access::Read);
        const auto rec = database::first<R>(s, where, params);
        EXPECT_TRUE(rec.has_value()) << where.toStdString();
        return rec.value_or(R{});
    }
    qint64 id_of(const QString& table, const QString& name) {
        Session s(Session::Access::Read);
        // A table name cannot be bound as a parameter, so it is put into the text in quotes, while
        // the company and name are bound.
        return s.scalar(QStringLiteral("SELECT id FROM \"%1\" WHERE company_id = ? AND name = ?").arg(table), {company, name})
            .toLongLong();
    }
    Product product(const QString& code) { return one<Product>("company_id = ? AND code = ?", {company, code}); }
    Scheme scheme(const QString& name) { return one<Scheme>("company_id = ? AND name = ?", {company, name}); }
    QList<qint64> links(qint64 scheme_id) {
        QList<qint64> out;
        for (const SchemeProduct& l : all<SchemeProduct>("scheme_id = ?", {scheme_id})) out << l.product_id;
        return out;
    }
    // Makes chosen inserts fail inside the database itself, after the download has begun writing
    // an entry. The condition is SQL over NEW. RAISE(ABORT) undoes just the failing statement, so
    // anything written earlier for the same entry goes only if the download rolls it back. The
    // trigger has a fixed name, so a test can call this once.
    void fail_inserts(const QString& table, const QString& when) {
        Session s;
        s.exec(QStringLiteral("CREATE TRIGGER fail BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                   .arg(table, when));
        // Committed so that the trigger is in force for the sessions the download opens.
        s.commit();
    }

    // Mixes entries the company already has, the unit BOX and the rate GST 18%, with new ones.
    // Only the new ones may be added and counted.
    void seed_catalogue() {
        fake.seed_partner_master("categories", PARTNER, "Beverages");
        fake.seed_partner_master("units", PARTNER, "BOX");
        fake.seed_partner_master("units", PARTNER, "Jar");
        fake.seed_partner_master("product_companies", PARTNER, "Tata");
        fake.seed_partner_master("tax_rates", PARTNER, "GST 18%", {{"percentage", 18.0}});
        fake.seed_partner_master("tax_rates", PARTNER, "Cess 40", {{"percentage", 40.0}});
        // The code has blanks around it and the mrp is an integer, to show that both are
        // normalised on the way in. Of the two further units, Crate is missing from the seeded
        // units and must be left out.
        fake.seed_partner_product(PARTNER, {{"name", "Green Tea"}, {"code", " T1 "}, {"category_name", "Beverages"},
                                            {"base_unit_name", "Jar"}, {"product_company_name", "Tata"},
                                            {"sale_rate", 118.0}, {"sale_rate_ex_gst", 100.0}, {"purchase_rate", 94.4},
                                            {"purchase_rate_ex_gst", 80.0}, {"mrp", qint64(130)}, {"hsn_code", "0902"},
                                            {"tax_percentage", 18.0},
                                            {"multi_units", QVariantList{QVariantMap{{"unit_name", "BOX"},
                                                                                     {"conversion_rate", 12.0},
                                                                                     {"sale_rate", 1416.0},
                                                                                     {"sale_rate_ex_gst", 1200.0}},
                                                                         QVariantMap{{"unit_name", "Crate"},
                                                                                     {"conversion_rate", 48.0}}}}});
        // This product names a category that is not among the partner's categories, and has a
        // blank HSN code and no further units. It meets an existing local product with the same
        // code.
        fake.seed_partner_product(PARTNER, {{"name", "Salt"}, {"code", "S1"}, {"category_name", "Unknown"},
                                            {"sale_rate", 21.0}, {"sale_rate_ex_gst", 20.0}, {"mrp", 25.0},
                                            {"hsn_code", ""}, {"tax_percentage", 5.0}});
    }

    orva::testing::TempDb db;
    qint64 company = 0;
};

TEST_F(PartnerDownload, ProductsAndMastersLandFieldByFieldAndASecondDownloadDuplicatesNothing) {
    const qint64 kitchen = *orva::testing::add_record<Category>([&](Category& c) {
                               c.name = "Kitchen";
                               c.company_id = company;
                           }).id;
    // The category, HSN code, stock and upload mark are set so the test can see that they survive.
    // The name is set to be replaced.
    const qint64 salt = orva::testing::add_product(company, [&](Product& p) {
        p.name = "Salt old";
        p.code = "S1";
        p.category_id = kitchen;
        p.hsn_code = "2501";
        p.opening_stock_qty = 50;
        p.orva_uploaded = true;
    });
    // Taken before the download, to compare with the stamp afterwards.
    const QDateTime salt_stamp = product("S1").updated_at;
    // A local further unit that the partner does not have. It is expected to be gone after the
    // download.
    orva::testing::add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
        m.product_id = salt;
        m.unit_id = id_of("unit", "BOX");
        m.conversion_rate = 10;
    });
    seed_catalogue();

    QList<int> positions;
    const auto r = partners::download_partner_products(PARTNER, company, orva::testing::owner_of(company), [&](int at, const QString&) { positions << at; });
    // Beverages is the one category added. The name Unknown, which only the product mentions, does
    // not create one.
    EXPECT_EQ(r.categories_added, 1);
    EXPECT_EQ(r.units_added, 1);  // Jar; BOX is there
    EXPECT_EQ(r.companies_added, 1);
    EXPECT_EQ(r.tax_rates_added, 1);  // Cess 40; GST 18% is there
    EXPECT_EQ(r.products_added, 1);
    EXPECT_EQ(r.products_updated, 1);
    EXPECT_EQ(r.multi_units_added, 1);  // the Crate unit is not the company's
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    // Progress is reported from 0 to 100, both ends included.
    EXPECT_EQ(positions.first(), 0);
    EXPECT_EQ(positions.last(), 100);

    const Product tea = product("T1");
    EXPECT_EQ(tea.name, "Green Tea");
    EXPECT_EQ(tea.category_id, id_of("category", "Beverages"));
    EXPECT_EQ(tea.base_unit_id, id_of("unit", "Jar"));
    EXPECT_EQ(tea.product_company_id, id_of("productcompany", "Tata"));
    EXPECT_EQ(tea.tax_rate_id, id_of("taxrate", "GST 18%"));
    EXPECT_DOUBLE_EQ(tea.sale_rate, 118.0);
    EXPECT_DOUBLE_EQ(tea.sale_rate_ex_gst, 100.0);
    EXPECT_DOUBLE_EQ(tea.purchase_rate, 94.4);
    EXPECT_DOUBLE_EQ(tea.purchase_rate_ex_gst, 80.0);
    // The store held the integer 130, and it arrives as a floating-point rate.
    EXPECT_DOUBLE_EQ(tea.mrp, 130.0);
    EXPECT_DOUBLE_EQ(tea.tax_percentage, 18.0);
    EXPECT_EQ(tea.hsn_code, "0902");
    // A new product starts without stock, without a warehouse and not yet marked as uploaded; none
    // of these come from the partner.
    EXPECT_DOUBLE_EQ(tea.opening_stock_qty, 0.0);
    EXPECT_FALSE(tea.warehouse_id.has_value());
    EXPECT_FALSE(tea.orva_uploaded);
    const auto tea_units = all<ProductMultiUnit>("product_id = ?", {*tea.id});
    // Two further units were offered and one is stored: BOX with 12 pieces. Its rates are the
    // partner's own, 1416 and 1200, here 12 times the base rates of 118 and 100.
    ASSERT_EQ(tea_units.size(), 1u);
    EXPECT_EQ(tea_units[0].unit_id, id_of("unit", "BOX"));
    EXPECT_DOUBLE_EQ(tea_units[0].conversion_rate, 12.0);
    EXPECT_DOUBLE_EQ(tea_units[0].sale_rate, 1416.0);
    EXPECT_DOUBLE_EQ(tea_units[0].sale_rate_ex_gst, 1200.0);
    EXPECT_EQ(tea_units[0].company_id, company);
    EXPECT_DOUBLE_EQ(one<TaxRate>("company_id = ? AND name = 'Cess 40'", {company}).percentage, 40.0);

    // The existing product takes the partner's name, rates and tax, keeps what the partner does not give.
    const Product s1 = product("S1");
    // The product was found by its code S1 and updated in place, so documents that name its id
    // stay valid.
    EXPECT_EQ(*s1.id, salt);
    EXPECT_EQ(s1.name, "Salt");
    EXPECT_DOUBLE_EQ(s1.sale_rate, 21.0);
    EXPECT_DOUBLE_EQ(s1.mrp, 25.0);
    EXPECT_DOUBLE_EQ(s1.tax_percentage, 5.0);
    // The partner gave just the percentage 5. The product is linked to the company's existing rate
    // of that percentage, and no new rate was counted above.
    EXPECT_EQ(s1.tax_rate_id, id_of("taxrate", "GST 5%"));
    // An unknown category and a blank HSN code leave the local values as they were.
    EXPECT_EQ(s1.category_id, kitchen);
    EXPECT_EQ(s1.hsn_code, "2501");
    EXPECT_DOUBLE_EQ(s1.opening_stock_qty, 50.0);
    EXPECT_TRUE(s1.orva_uploaded);
    // Taking over the partner's values does not touch the update time, and the upload mark above
    // stays set as well.
    EXPECT_EQ(s1.updated_at, salt_stamp);
    // The further units are replaced as a set: the partner lists none for Salt, so the local BOX
    // of 10 is gone.
    EXPECT_TRUE(all<ProductMultiUnit>("product_id = ?", {salt}).empty());

    // The summary has a line for each count above zero, with the new and updated products first.
    EXPECT_EQ(partners::product_summary(r).toStdString(),
              "✅  Download complete!\n\n  🆕 1 new product(s) added\n  🔄 1 product(s) updated\n"
              "  📐 1 multi-unit(s) imported\n  📁 1 categor(ies) added\n  📏 1 unit(s) added\n"
              "  🏢 1 product company(ies) added\n  💰 1 tax rate(s) added");

    // Sizes before the second run, to be compared after it.
    const size_t products = all<Product>().size(), categories = all<Category>().size(), units = all<Unit>().size();
    const auto again = partners::download_partner_products(PARTNER, company, orva::testing::owner_of(company));
    EXPECT_EQ(again.products_added, 0);
    // A product found by its code counts as updated even when the values are the same as before.
    EXPECT_EQ(again.products_updated, 2);
    EXPECT_EQ(again.categories_added + again.units_added + again.companies_added + again.tax_rates_added, 0);
    EXPECT_EQ(all<Product>().size(), products);
    EXPECT_EQ(all<Category>().size(), categories);
    EXPECT_EQ(all<Unit>().size(), units);
    // Because the set of further units is replaced each time, the BOX does not appear twice.
    EXPECT_EQ(all<ProductMultiUnit>("product_id = ?", {*tea.id}).size(), 1u);
}

TEST_F(PartnerDownload, AProductFailingPartWayLeavesItAsBeforeAndTheOthersAreStored) {
    const qint64 salt = orva::testing::add_product(company, [&](Product& p) {
        p.name = "Salt old";
        p.code = "S1";
        p.sale_rate = 10;
    });
    // The old further unit is what the failed update must give back, since a successful one would
    // have replaced it.
    orva::testing::add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
        m.product_id = salt;
        m.unit_id = id_of("unit", "BOX");
        m.conversion_rate = 10;
    });
    // The rate of 7 is what the trigger below reacts to. Salt exists already and Sugar is new, so
    // the failure hits an update as well as an insert.
    const QVariantList failing{QVariantMap{{"unit_name", "BOX"}, {"conversion_rate", 7.0}}};
    fake.seed_partner_product(PARTNER, {{"name", "Salt"}, {"code", "S1"}, {"sale_rate", 21.0}, {"multi_units", failing}});
    fake.seed_partner_product(PARTNER, {{"name", "Sugar"}, {"code", "S2"}, {"multi_units", failing}});
    fake.seed_partner_product(PARTNER, {{"name", "Tea"}, {"code", "T1"}, {"sale_rate", 50.0}});
    fail_inserts("productmultiunit", "NEW.conversion_rate = 7");

    const auto r = partners::download_partner_products(PARTNER, company, orva::testing::owner_of(company));
    // Tea comes after the two failures and is still stored: an error ends its own entry and not
    // the whole download.
    EXPECT_EQ(r.products_added, 1);
    EXPECT_EQ(r.products_updated, 0);
    ASSERT_EQ(r.errors.size(), 2);
    EXPECT_TRUE(r.errors[0].startsWith("Product 'Salt': ")) << r.errors[0].toStdString();
    EXPECT_TRUE(r.errors[1].startsWith("Product 'Sugar': ")) << r.errors[1].toStdString();

    const Product s1 = product("S1");
    EXPECT_EQ(s1.name, "Salt old");
    EXPECT_DOUBLE_EQ(s1.sale_rate, 10.0);
    const auto units = all<ProductMultiUnit>("product_id = ?", {salt});
    ASSERT_EQ(units.size(), 1u);
    // The old unit is back with its rate of 10, so its removal was undone together with the new
    // name and rate.
    EXPECT_DOUBLE_EQ(units[0].conversion_rate, 10.0);
    // Sugar must not remain as a product without its units; the product row goes with the failed
    // unit.
    EXPECT_TRUE(all<Product>("company_id = ? AND code = 'S2'", {company}).empty());
    EXPECT_DOUBLE_EQ(product("T1").sale_rate, 50.0);
}

TEST_F(PartnerDownload, RemoteValuesOutOfRangeAreRefusedEntryByEntry) {
    struct Case {
        const char* code;
        QVariantMap extra;
        const char* why;
    };
    // Each entry has one bad field, paired with part of the message expected for it. The name in
    // N3 has 201 characters, one more than is allowed.
    const std::vector<Case> cases = {
        {"N1", {{"sale_rate", -1.0}}, "sale_rate is not a rate"},
        {"N2", {{"tax_percentage", 150.0}}, "tax_percentage is not a number from 0 to 100"},
        {"N3", {{"name", QString(201, 'x')}}, "the name is longer than 200 characters"},
        {"N4", {{"multi_units", QVariantList{QVariantMap{{"unit_name", "BOX"}, {"conversion_rate", 0.0}}}}},
         "a further unit has no valid conversion rate"},
        {"N5", {{"multi_units", QVariantList{QVariantMap{{"unit_name", "BOX"}, {"sale_rate", "ten"}}}}},
         "a further unit has no valid rate"},
        {"N6", {{"name", ""}}, "the product has no name"},
    };
    for (const Case& c : cases) {
        QVariantMap fields{{"name", QStringLiteral("Item %1").arg(c.code)}, {"code", c.code}};
        // insert replaces a value already in the map, so N3 and N6 lose the default name set above
        // and keep the bad one.
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it) fields.insert(it.key(), it.value());
        fake.seed_partner_product(PARTNER, fields);
    }
    const auto r = partners::download_partner_products(PARTNER, company, orva::testing::owner_of(company));
    // With nothing stored the summary is empty as well, and the outcome is found in the errors
    // alone.
    EXPECT_FALSE(r.stored_anything());
    EXPECT_TRUE(partners::product_summary(r).isEmpty());
    // The loop below uses the same index for cases and errors, so it relies on one error per
    // product, in the order they were seeded.
    ASSERT_EQ(r.errors.size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(r.errors[qsizetype(i)].contains(QString::fromUtf8(cases[i].why))) << r.errors[qsizetype(i)].toStdString();
    // A refused value costs the whole product. It is not stored with the bad field left out or
    // corrected.
    EXPECT_TRUE(all<Product>().empty());
}

TEST_F(PartnerDownload, ASecondDownloadIntoTheCompanyWaitsForTheFirst) {
    seed_catalogue();
    bool refused = false;
    partners::download_partner_products(PARTNER, company, orva::testing::owner_of(company), [&](int at, const QString&) {
        // The callback runs many times; one fixed step inside the running download is chosen for
        // the second attempt.
        if (at != 5) return;
        try {
            // Products and schemes share one guard per company, so a scheme download is refused
            // while the product download runs. The exception is caught here, which lets the outer
            // download finish normally.
            partners::download_partner_schemes(PARTNER, company, orva::testing::owner_of(company));
        } catch (const partners::DownloadBusy&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused);
    // Once the first has ended, the next one runs.
    EXPECT_NO_THROW(partners::download_partner_schemes(PARTNER, company, orva::testing::owner_of(company)));
}

TEST_F(PartnerDownload, AFailedFetchWritesNothing) {
    seed_catalogue();
    // Fails the queries that read the partner's collections. This is an error of the whole
    // download and is thrown, unlike the faults of single entries, which are collected in errors.
    fake.fail(FakeFirestore::Failure::Http500, FakeFirestore::only("POST", ":runQuery"));
    const QString error = orva::testing::cloud_error([&] { partners::download_partner_products(PARTNER, company, orva::testing::owner_of(company)); });
    EXPECT_TRUE(error.startsWith("Firebase query error (500)")) << error.toStdString();
    // The categories are looked at too, as masters could otherwise have been stored before the
    // failure came up.
    EXPECT_TRUE(all<Category>().empty());
    EXPECT_TRUE(all<Product>().empty());
}

// Adds two local products, P1 and P2, for the product codes in the partner's schemes to match.
class SchemeDownload : public PartnerDownload {
protected:
    void SetUp() override {
        PartnerDownload::SetUp();
        p1 = orva::testing::add_product(company, [](Product& p) { p.code = "P1"; });
        p2 = orva::testing::add_product(company, [](Product& p) { p.code = "P2"; });
    }
    qint64 p1 = 0, p2 = 0;
};

TEST_F(SchemeDownload, SchemesLandInactiveWithTheirExpiryAndUnmatchedOnesAreSkipped) {
    const qint64 grocery = *orva::testing::add_record<Category>([&](Category& c) {
                               c.name = "Grocery";
                               c.company_id = company;
                           }).id;
    // A local scheme with the same name as one of the partner's but other terms: category,
    // discount, expiry and product all differ and are expected to change.
    const Scheme local = orva::testing::add_record<Scheme>([&](Scheme& s) {
        s.name = "Diwali Offer";
        s.company_id = company;
        s.category_id = grocery;
        s.discount_value = 5;
        s.expiry_date = QDate(2027, 1, 10);
    });
    orva::testing::add_record<SchemeProduct>([&](SchemeProduct& l) {
        l.scheme_id = *local.id;
        l.product_id = p1;
    });
    // The partner marks its scheme as active. That must not switch it on here, as the test expects
    // it to be stored inactive.
    fake.seed_partner_scheme(PARTNER, {{"name", "Diwali Offer"}, {"is_active", true}, {"discount_type", "percentage"},
                                       {"discount_value", 10.0}, {"min_invoice_value", 0.0}, {"product_codes", QVariantList{"P2"}},
                                       {"expiry_date", "2027-02-01"}});
    // Differs from the scheme above only in its capitals, so it has to be stored as a scheme of
    // its own. It also names a category the company does not have yet.
    fake.seed_partner_scheme(PARTNER, {{"name", "diwali offer"}, {"discount_type", "flat"}, {"discount_value", 50.0},
                                       {"category_name", "Festive"}, {"customer_type_name", "Retail"},
                                       {"min_invoice_value", qint64(1000)}});
    // One of the two codes is known here. That is enough to store the scheme, linked to just the
    // product that was found.
    fake.seed_partner_scheme(PARTNER, {{"name", "Festive Combo"}, {"discount_value", 3.0}, {"category_name", "Festive"},
                                       {"product_codes", QVariantList{"P1", "NOPE"}}});
    // None of these codes is known. Stored without its products, the scheme would look like one
    // that was never limited to any, so it is skipped with an error.
    fake.seed_partner_scheme(PARTNER, {{"name", "Bulk"}, {"discount_value", 2.0}, {"product_codes", QVariantList{"X1", "X2"}}});
    fake.seed_partner_scheme(PARTNER, {{"name", "Odd"}, {"discount_type", "bogus"}, {"discount_value", 2.0}});
    // A blank name is passed over without an error, which is why two errors are expected below and
    // not three.
    fake.seed_partner_scheme(PARTNER, {{"name", "   "}, {"discount_value", 2.0}});

    const auto r = partners::download_partner_schemes(PARTNER, company, orva::testing::owner_of(company));
    EXPECT_EQ(r.schemes_added, 2);
    EXPECT_EQ(r.schemes_updated, 1);
    // One link to P2 for Diwali Offer and one to P1 for Festive Combo; the third stored scheme has
    // no product codes.
    EXPECT_EQ(r.links_created, 2);
    EXPECT_EQ(r.stored_inactive, 3);
    ASSERT_EQ(r.errors.size(), 2) << r.errors.join('\n').toStdString();
    EXPECT_EQ(r.errors[0].toStdString(), "Scheme 'Bulk': none of its 2 product(s) is in this company — skipped.");
    EXPECT_TRUE(r.errors[1].startsWith("Scheme 'Odd': the discount type")) << r.errors[1].toStdString();

    const Scheme diwali = scheme("Diwali Offer");
    EXPECT_EQ(*diwali.id, *local.id);
    EXPECT_FALSE(diwali.is_active);
    // The partner gave no category, so the local one is cleared. This differs from products, which
    // keep their category in such a case: a scheme takes the partner's terms as a whole.
    EXPECT_FALSE(diwali.category_id.has_value());
    EXPECT_DOUBLE_EQ(diwali.discount_value, 10.0);
    EXPECT_EQ(diwali.expiry_date, QDate(2027, 2, 1));
    // The links are replaced and not added to, so P1 is no longer part of the offer.
    EXPECT_EQ(links(*diwali.id), QList<qint64>{p2});

    const Scheme lower = scheme("diwali offer");
    EXPECT_FALSE(lower.is_active);
    EXPECT_EQ(lower.discount_type, "flat");
    EXPECT_DOUBLE_EQ(lower.discount_value, 50.0);
    EXPECT_DOUBLE_EQ(lower.min_invoice_value, 1000.0);
    EXPECT_EQ(lower.category_id, id_of("category", "Festive"));
    EXPECT_EQ(lower.customer_type_id, id_of("customertype", "Retail"));
    // Without an expiry from the partner the date stays invalid, meaning none is set.
    EXPECT_FALSE(lower.expiry_date.isValid());
    EXPECT_TRUE(links(*lower.id).isEmpty());
    // Both schemes name Festive. The first creates it and the next finds it, so there is a single
    // category of that name.
    EXPECT_EQ(scheme("Festive Combo").category_id, lower.category_id);
    EXPECT_EQ(links(*scheme("Festive Combo").id), QList<qint64>{p1});
    EXPECT_EQ(all<Category>("company_id = ? AND name = 'Festive'", {company}).size(), 1u);
    EXPECT_TRUE(all<Scheme>("company_id = ? AND name IN ('Bulk', 'Odd')", {company}).empty());

    // The user activates a scheme; a second download with the same terms keeps it active and adds nothing.
    {
        Session s;
        s.exec("UPDATE scheme SET is_active = 1 WHERE id = ?", {*diwali.id});
        s.commit();
    }
    const size_t schemes = all<Scheme>().size();
    const auto again = partners::download_partner_schemes(PARTNER, company, orva::testing::owner_of(company));
    EXPECT_EQ(again.schemes_added, 0);
    // Schemes found by name count as updated even though their terms are the same as before.
    EXPECT_EQ(again.schemes_updated, 3);
    EXPECT_EQ(all<Scheme>().size(), schemes);
    // Only changed terms set a scheme back to inactive. Otherwise the user would have to activate
    // it again after each download.
    EXPECT_TRUE(scheme("Diwali Offer").is_active);
    EXPECT_EQ(links(*diwali.id), QList<qint64>{p2});
}

TEST_F(SchemeDownload, ASchemeFailingPartWayLeavesItAsBeforeAndCreatesNoCategory) {
    const Scheme local = orva::testing::add_record<Scheme>([&](Scheme& s) {
        s.name = "Summer";
        s.company_id = company;
        s.discount_value = 5;
    });
    orva::testing::add_record<SchemeProduct>([&](SchemeProduct& l) {
        l.scheme_id = *local.id;
        l.product_id = p1;
    });
    // Both schemes name a category that does not exist yet, so the first one creates it before it
    // fails on its product link.
    fake.seed_partner_scheme(PARTNER, {{"name", "Summer"}, {"discount_value", 9.0}, {"category_name", "Festive"},
                                       {"product_codes", QVariantList{"P2"}}});
    fake.seed_partner_scheme(PARTNER, {{"name", "Winter"}, {"discount_value", 4.0}, {"category_name", "Festive"},
                                       {"product_codes", QVariantList{"P1"}}});
    // Only a link to P2 fails, which hits Summer. Winter links to P1 and can be stored.
    fail_inserts("schemeproduct", QStringLiteral("NEW.product_id = %1").arg(p2));

    const auto r = partners::download_partner_schemes(PARTNER, company, orva::testing::owner_of(company));
    EXPECT_EQ(r.schemes_added, 1);
    EXPECT_EQ(r.schemes_updated, 0);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith("Scheme 'Summer': ")) << r.errors[0].toStdString();

    const Scheme summer = scheme("Summer");
    // The new discount had not yet been kept when the link failed: the old value, the active
    // state, the empty category and the old link are all back.
    EXPECT_DOUBLE_EQ(summer.discount_value, 5.0);
    EXPECT_TRUE(summer.is_active);
    EXPECT_FALSE(summer.category_id.has_value());
    EXPECT_EQ(links(*summer.id), QList<qint64>{p1});
    // The category the failed entry made went with it; the next entry made its own.
    const auto festive = all<Category>("company_id = ? AND name = 'Festive'", {company});
    ASSERT_EQ(festive.size(), 1u);
    // Winter must point at the category that is really there. An id remembered from the undone
    // entry would name a row that no longer exists.
    EXPECT_EQ(scheme("Winter").category_id, festive[0].id);
}

TEST_F(SchemeDownload, AnExpiredSchemeIsNotApplied) {
    // The clock is set to 10 March 2027, so one scheme below ended the day before and the other
    // ends on that very day.
    fix_clock(QDateTime(QDate(2027, 3, 10), QTime(11, 0)));
    fake.seed_partner_scheme(PARTNER, {{"name", "Old"}, {"discount_value", 5.0}, {"expiry_date", "2027-03-09"}});
    fake.seed_partner_scheme(PARTNER, {{"name", "Today"}, {"discount_value", 5.0}, {"expiry_date", "2027-03-10"}});
    partners::download_partner_schemes(PARTNER, company, orva::testing::owner_of(company));
    {
        Session s;
        // Downloaded schemes arrive inactive. Both are switched on here so that the expiry date is
        // the one thing that can keep a scheme from applying.
        s.exec("UPDATE scheme SET is_active = 1 WHERE company_id = ?", {company});
        s.commit();
    }
    const auto applied = sales::get_applicable_schemes(company, p1, std::nullopt, std::nullopt, 100.0);
    // The expiry date is the last valid day: the scheme ending today still applies at 11:00, and
    // yesterday's does not. The size is asserted because the next line reads the first element.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].name, "Today");
}

}  // namespace
