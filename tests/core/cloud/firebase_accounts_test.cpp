// Identity sign-up, salesman profiles and customer documents.
#include "core/common/clock.h"
#include "core/cloud/firebase_service.h"
#include "fakes/fake_firestore.h"

#include <QJsonDocument>

using namespace orva;
using namespace orva::firebase;
using orva::testing::FakeFirestore;
using Failure = FakeFirestore::Failure;
using orva::testing::cloud_error;

namespace {

class AccountsCloudTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        // The clock stands still, so the times written into documents can be compared exactly with
        // stamp().
        fix_clock(QDateTime(QDate(2026, 12, 21), QTime(8, 15, 0)));
    }
};


// Leaves phone, area_name and beat_name unset, so that the layout test can show they are still
// written, as empty text. The two zones are joined into the single string "North, East".
SalesmanProfile ravi(const QString& uid) {
    SalesmanProfile p;
    p.uid = uid;
    p.username = "ravi";
    p.full_name = "Ravi Kumar";
    p.email = "ravi@acme.in";
    p.is_salesman = true;
    p.company_code = "1234567";
    p.company_name = "Acme";
    p.zone_name = QStringList{"North", "East"}.join(", ");
    return p;
}

}  // namespace

TEST_F(AccountsCloudTest, SignUpSendsFourMembersAndReturnsTheUid) {
    const QString uid = create_firebase_auth_user("ravi@acme.in", "secret12", "Ravi Kumar");
    ASSERT_EQ(fake.accounts().size(), 1);
    EXPECT_EQ(uid, fake.accounts().first().uid);
    EXPECT_EQ(fake.accounts().first().display_name, "Ravi Kumar");
    const auto r = fake.requests("POST").first();
    EXPECT_EQ(r.path, "/v1/accounts:signUp");
    // Both bodies are compared as parsed objects, so member order and spacing do not matter, but
    // an extra or missing member does.
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object(),
              QJsonDocument::fromJson(
                  R"({"email":"ravi@acme.in","password":"secret12","displayName":"Ravi Kumar","returnSecureToken":true})")
                  .object());
    // Without a display name the member is still sent, with an empty string as its value.
    create_firebase_auth_user("nodisplay@acme.in", "secret12");
    EXPECT_EQ(QJsonDocument::fromJson(fake.requests("POST").last().body).object().value("displayName"), "");
}

TEST_F(AccountsCloudTest, SignUpFailuresCarryTheServicesMessage) {
    fake.add_account("ravi@acme.in");
    // The error text is a fixed prefix followed by the message the service answered with, so
    // callers can show or match codes such as EMAIL_EXISTS.
    EXPECT_EQ(cloud_error([] { create_firebase_auth_user("ravi@acme.in", "secret12"); }), "Firebase Auth error: EMAIL_EXISTS");
    EXPECT_EQ(cloud_error([] { create_firebase_auth_user("new@acme.in", "abc"); }),
              "Firebase Auth error: WEAK_PASSWORD : Password should be at least 6 characters");
    // No filter is given, so the failure is not tied to a method or a path.
    fake.fail(Failure::Http500);
    EXPECT_EQ(cloud_error([] { create_firebase_auth_user("new@acme.in", "secret12"); }),
              "Firebase Auth error: Internal Server Error");
    // Only the account added at the top is left: none of the three failed sign-ups created one.
    EXPECT_EQ(fake.accounts().size(), 1);
}

TEST_F(AccountsCloudTest, SalesmanProfileLayout) {
    upload_user_to_firestore(ravi("uid-1"));
    // The whole map is compared, so a field too many fails the test just as a missing one does.
    const QVariantMap expected{{"uid", "uid-1"},          {"username", "ravi"},       {"full_name", "Ravi Kumar"},
                               {"email", "ravi@acme.in"}, {"phone", ""},              {"is_salesman", true},
                               {"company_code", "1234567"}, {"company_name", "Acme"}, {"zone_name", "North, East"},
                               {"area_name", ""},         {"beat_name", ""},          {"uploaded_at", stamp()}};
    EXPECT_EQ(fake.values("salesmen", "uid-1").value(), expected);
    // Firestore's REST form wraps each value in an object whose member names its kind. Looking at
    // the raw field makes sure that the flag is stored as a boolean and not as text.
    EXPECT_EQ(fake.raw_fields("salesmen", "uid-1")->value("is_salesman").toObject().keys(), QStringList{"booleanValue"});
}

TEST_F(AccountsCloudTest, RewritingAProfileDropsForeignFields) {
    // The update replaces the whole document, so a field that SalesmanProfile does not carry, here
    // fcm_token, is lost. The company update behaves differently: it names the fields it changes
    // and leaves the others alone.
    fake.seed("salesmen", "uid-1", {{"uid", "uid-1"}, {"fcm_token", "abc"}});
    update_user_in_firestore(ravi("uid-1"));
    EXPECT_FALSE(fake.values("salesmen", "uid-1")->contains("fcm_token"));
    EXPECT_EQ(fake.values("salesmen", "uid-1")->value("full_name"), "Ravi Kumar");
    EXPECT_TRUE(fake.accounts().isEmpty());  // the identity account is not touched
}

TEST_F(AccountsCloudTest, ProfileWriteFailureKeepsTheEarlierProfile) {
    fake.seed("salesmen", "uid-1", {{"full_name", "Old"}});
    // Only writes fail here. The error has to reach the caller, and the stored document must stay
    // as it was, with neither an emptied nor a half-written profile.
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH"));
    EXPECT_EQ(cloud_error([] { upload_user_to_firestore(ravi("uid-1")); }), "Firebase write error (500): Internal Server Error");
    EXPECT_EQ(fake.values("salesmen", "uid-1")->value("full_name"), "Old");
}

TEST_F(AccountsCloudTest, CustomerDocument) {
    CustomerUpload c;
    c.customer_id = 42;
    c.name = "Sharma Stores";
    c.phone = "98200";
    c.state = "Goa";
    c.customer_type = "Retail";
    c.company_code = "1234567";
    c.company_name = "Acme";
    upload_customer_to_firestore(c);
    // The document id is the company code, "_cust_" and the customer id, so customer 42 of two
    // companies ends up in two documents.
    ASSERT_TRUE(fake.contains("customers", "1234567_cust_42"));
    // Firestore's REST form carries 64-bit integers as decimal strings, so 42 travels as "42"
    // under integerValue.
    EXPECT_EQ(fake.raw_fields("customers", "1234567_cust_42")->value("customer_id").toObject(),
              QJsonObject({{"integerValue", "42"}}));
    // Fields left unset are written as empty text. The caller gave no updated_at, so it takes the
    // upload time and equals uploaded_at.
    const QVariantMap expected{{"customer_id", 42LL},       {"name", "Sharma Stores"}, {"email", ""},
                               {"phone", "98200"},          {"address", ""},           {"city", ""},
                               {"state", "Goa"},            {"gstin", ""},             {"pan", ""},
                               {"customer_type", "Retail"}, {"beat_name", ""},         {"area_name", ""},
                               {"zone_name", ""},           {"company_code", "1234567"}, {"company_name", "Acme"},
                               {"updated_at", stamp()},     {"uploaded_at", stamp()}};
    EXPECT_EQ(fake.values("customers", "1234567_cust_42").value(), expected);

    // A change time given by the caller is kept character for character, microseconds included.
    // The id is the same as before, so this upload rewrites the first document.
    c.updated_at = "2026-12-01T10:00:00.250000";
    upload_customer_to_firestore(c);
    EXPECT_EQ(fake.values("customers", "1234567_cust_42")->value("updated_at"), "2026-12-01T10:00:00.250000");
}
