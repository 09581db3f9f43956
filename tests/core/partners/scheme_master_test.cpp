// The scheme master's records: the save checks, the upload with its expiry field, a lost connection
// reported as a failure, and a round trip from one company to another through the document store.
#include "core/cloud/firebase_service.h"
#include "core/db/database.h"
#include "core/partners/partner_download.h"
#include "core/partners/scheme_master.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using orva::testing::FakeFirestore;

namespace {

// Runs the scheme calls from save to delete against a temporary database and a fake document
// store. The fixture seeds a seller, whose company code prefixes the document ids, and a buyer,
// who later downloads by that code. Schemes are saved into the seller's company, read into an
// upload plan, and sent from that plan as a separate step, so a test can change the connection
// between the two. The results are then checked in both places: the fields of the stored documents
// and the rows of the local tables.
class SchemeMaster : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        seller = orva::testing::seed_company("seller", "Seller Traders");
        buyer = orva::testing::seed_company("buyer", "Buyer Mart");
        Session s;
        // Uploaded documents are named after this code, as in "1234567_Diwali", and the buyer's
        // download asks for the same code. It is committed here so that later calls, which open
        // their own sessions, see it.
        s.exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {seller.company_id});
        s.commit();
        tea = orva::testing::add_product(seller.company_id, [](Product& p) { p.code = "T1"; });
        // The upload lists products by code and not by row id, so the buyer needs a T1 of its own
        // for the code to mean something there.
        orva::testing::add_product(buyer.company_id, [](Product& p) { p.code = "T1"; });
    }
    // Saves as the seller's owner. Left out, the expiry is a null date and the product list is
    // empty; the discount type stays at the default of SchemeInput.
    partners::SaveOutcome save(const QString& name, double value, const QDate& expiry = {}, QList<qint64> products = {}) {
        partners::SchemeInput in;
        in.name = name;
        in.discount_value = value;
        in.expiry_date = expiry;
        in.product_ids = products;
        return partners::save_scheme(seller.company_id, in, seller.owner);
    }
    orva::testing::TempDb db;
    orva::testing::SeededCompany seller, buyer;
    qint64 tea = 0;
};

TEST_F(SchemeMaster, SaveRefusesWhatTheDialogRefuses) {
    ASSERT_TRUE(save("Diwali", 5).error.isEmpty());
    struct Case {
        QString name;
        double value;
        QString type;
        QString error;
    };
    // Each row has a single fault. "  Diwali " clashes with the stored "Diwali" only once its
    // blanks are trimmed, and the last two rows show that a percentage and a flat amount both have
    // an upper bound.
    const Case cases[] = {
        {"   ", 5, "percentage", partners::NAME_REQUIRED},
        {"Monsoon", 0, "percentage", partners::VALUE_REQUIRED},
        {"  Diwali ", 5, "percentage", partners::NAME_TAKEN},
        {"Monsoon", 150, "percentage", "The discount or minimum value is out of range."},
        {"Monsoon", 100000, "flat", "The discount or minimum value is out of range."},
    };
    for (const Case& c : cases) {
        partners::SchemeInput in;
        in.name = c.name;
        in.discount_value = c.value;
        in.discount_type = c.type;
        EXPECT_EQ(partners::save_scheme(seller.company_id, in, seller.owner).error, c.error) << c.name.toStdString();
    }
    // Names differing in case are different names; a user without "create" stores nothing.
    EXPECT_TRUE(save("diwali", 5).error.isEmpty());
    const User clerk = orva::testing::add_role_user(seller.company_id, "clerk", {{"schemes", {"view"}}});

    partners::SchemeInput in;
    in.name = "Clerk's";
    in.discount_value = 1;
    EXPECT_EQ(partners::save_scheme(seller.company_id, in, clerk).error, "You do not have permission to save schemes.");
    Session s(Session::Access::Read);
    // Only "Diwali" and "diwali" are stored: the five refused cases and the clerk's attempt added
    // no row.
    EXPECT_EQ(database::count<Scheme>(s, "company_id = ?", {seller.company_id}), 2);
}

TEST_F(SchemeMaster, UploadCarriesTheExpiryAndAPartnerStoresIt) {
    ASSERT_TRUE(save("Diwali", 5, QDate(2027, 3, 31), {tea}).error.isEmpty());
    ASSERT_TRUE(save("Always", 2).error.isEmpty());
    const auto plan = partners::scheme_upload_plan(seller.company_id);
    ASSERT_EQ(plan.company_code, "1234567");
    const auto outcome = partners::send_scheme_upload(plan);
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.uploaded, 2);

    const auto diwali = fake.values("schemes", "1234567_Diwali");
    ASSERT_TRUE(diwali.has_value());
    EXPECT_EQ(diwali->value("expiry_date").toString(), "2027-03-31");
    EXPECT_EQ(diwali->value("product_codes_json").toString(), "[\"T1\"]");
    const auto always = fake.values("schemes", "1234567_Always");
    ASSERT_TRUE(always.has_value());
    // A scheme without an expiry leaves the field out of the document altogether instead of
    // sending an empty text.
    EXPECT_FALSE(always->contains("expiry_date"));

    const auto r = partners::download_partner_schemes("1234567", buyer.company_id, buyer.owner);
    EXPECT_EQ(r.schemes_added, 2);
    Session s(Session::Access::Read);
    const auto stored = database::first<Scheme>(s, "company_id = ? AND name = 'Diwali'", {buyer.company_id});
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->expiry_date, QDate(2027, 3, 31));
    // The partner's copy arrives inactive, so a download alone does not switch a scheme on.
    EXPECT_FALSE(stored->is_active);
    // The missing field comes back as a null date, which closes the round trip for a scheme that
    // has no expiry.
    EXPECT_FALSE(database::first<Scheme>(s, "company_id = ? AND name = 'Always'", {buyer.company_id})->expiry_date.isValid());
}

TEST_F(SchemeMaster, ALostConnectionIsAFailureNotAnUploadOfNone) {
    ASSERT_TRUE(save("Diwali", 5).error.isEmpty());
    ASSERT_TRUE(save("Holi", 3).error.isEmpty());
    const auto plan = partners::scheme_upload_plan(seller.company_id);
    // The plan was built while the store could still be reached. Switching the settings only now
    // puts the failure in the sending step.
    firebase::set_firebase_settings(FakeFirestore::unreachable_settings());
    const auto outcome = partners::send_scheme_upload(plan);
    EXPECT_EQ(outcome.error, firebase::NO_CONNECTION_MESSAGE);
    EXPECT_EQ(outcome.uploaded, 0);
}

TEST_F(SchemeMaster, AnUploadThatWritesSomeReportsTheRest) {
    ASSERT_TRUE(save("Diwali", 5).error.isEmpty());
    ASSERT_TRUE(save("Holi", 3).error.isEmpty());
    // Only the write of the Holi document fails, so the Diwali write shows that one failure does
    // not stop the others.
    fake.fail(FakeFirestore::Failure::Http500, FakeFirestore::only("PATCH", "/schemes/1234567_Holi"));
    const auto outcome = partners::send_scheme_upload(partners::scheme_upload_plan(seller.company_id));
    // The single error text is for a run that failed as a whole. A scheme that could not be
    // written goes into the errors list, and the run still counts what it did write.
    EXPECT_TRUE(outcome.error.isEmpty());
    EXPECT_EQ(outcome.uploaded, 1);
    ASSERT_EQ(outcome.errors.size(), 1);
    EXPECT_TRUE(outcome.errors[0].startsWith("Scheme 'Holi': Firebase write error (500)")) << outcome.errors[0].toStdString();
}

TEST_F(SchemeMaster, DeleteRemovesTheLinksAndWritesAnAuditEntry) {
    const qint64 id = save("Diwali", 5, {}, {tea}).id;
    // This has to come before the seller's delete: the next line can succeed only if the buyer's
    // attempt left the scheme in place.
    EXPECT_FALSE(partners::delete_scheme(buyer.company_id, id, buyer.owner));  // another company's
    EXPECT_TRUE(partners::delete_scheme(seller.company_id, id, seller.owner));
    Session s(Session::Access::Read);
    EXPECT_EQ(database::count<SchemeProduct>(s, "scheme_id = ?", {id}), 0);
    // The count is not limited to one company, so an entry written for the buyer's refused attempt
    // would show here as well.
    EXPECT_EQ(database::count<AuditLog>(s, "action = 'Delete' AND module = 'Schemes' AND details = 'Scheme: Diwali'"), 1);
}

}  // namespace
