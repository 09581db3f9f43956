// Company codes, registration ids, registration, profile update, code lookup and the directory.
#include "core/common/clock.h"
#include "core/cloud/firebase_service.h"
#include "fakes/fake_firestore.h"

#include <QRegularExpression>
#include <QSet>

using namespace orva;
using namespace orva::firebase;
using orva::testing::FakeFirestore;
using Failure = FakeFirestore::Failure;
using orva::testing::cloud_error;

namespace {

class CompanyCloudTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        // created_at and updated_at come from this fixed time, so the expected documents can be
        // compared whole.
        fix_clock(QDateTime(QDate(2026, 12, 21), QTime(10, 30, 15)));
    }

    // A profile with neither company code nor registration id, so registering it has to draw both.
    // The country is left empty to show that "India" is filled in for it.
    CompanyProfile acme() const {
        CompanyProfile p;
        p.user_email = "owner@acme.in";
        p.company_name = "Acme Traders";
        p.address = "12 MG Road";
        p.city = "Pune";
        p.state = "Maharashtra";
        p.pin_code = "411001";
        p.country = "";
        p.phone = "020-1234";
        p.mobile = "9876543210";
        p.email = "sales@acme.in";
        p.website = "acme.in";
        p.gstin = "27ABCDE1234F1Z5";
        p.pan = "ABCDE1234F";
        p.logo_base64 = "data:image/png;base64,AAAA";
        return p;
    }
};


}  // namespace

TEST(CompanyCodes, SevenDigitsNeverLeadingZero) {
    const QRegularExpression form("^[1-9][0-9]{6}$");
    QSet<QString> seen;
    // There are nine million codes of this form, so 5000 random draws repeat a code only once or
    // twice on average. The bound below therefore allows for repeats instead of asking for 5000
    // different codes, which would fail now and then.
    for (int i = 0; i < 5000; ++i) {
        const QString code = generate_company_code();
        ASSERT_TRUE(form.match(code).hasMatch()) << code.toStdString();
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 4900);  // drawn at random, not a counter
}

TEST(CompanyCodes, RegistrationIdCarriesTodaysUtcDate) {
    clock::set_fixed_now(QDateTime(QDate(2026, 2, 3), QTime(12, 0)));
    // The fixed time is local but the id carries the UTC date, and the two can differ: noon on 3
    // February at UTC+13 is still 2 February in UTC. The expected date is therefore taken from the
    // clock and not written out.
    const QString date = clock::now_utc().date().toString("yyyyMMdd");
    const QRegularExpression form("^ORVA" + date + "[A-Z0-9]{6}$");
    for (int i = 0; i < 200; ++i) {
        const QString id = generate_registration_id();
        // Four letters, eight digits for the date and six random characters make 18.
        EXPECT_EQ(id.size(), 18);
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    }
    clock::set_fixed_now({});
    EXPECT_TRUE(QRegularExpression("^[A-Z0-9]{40}$").match(_random_suffix(40)).hasMatch());
}

TEST_F(CompanyCloudTest, RegistrationWritesBothProfiles) {
    // The pair holds the registration id first and the company code second. Both strings are
    // needed to find the two documents.
    const auto [registration_id, code] = register_company_in_firebase(acme());
    EXPECT_TRUE(QRegularExpression("^[1-9][0-9]{6}$").match(code).hasMatch());
    EXPECT_TRUE(registration_id.startsWith("ORVA"));

    // One set of fields is stored twice, under the registration id in one collection and under the
    // company code in the other. A lookup by either key then finds the full profile, so both
    // copies have to be kept in step.
    const QVariantMap expected{{"registration_id", registration_id}, {"company_code", code},
                               {"user_email", "owner@acme.in"},      {"company_name", "Acme Traders"},
                               {"address", "12 MG Road"},            {"city", "Pune"},
                               {"state", "Maharashtra"},             {"pin_code", "411001"},
                               {"country", "India"},                 {"phone", "020-1234"},
                               {"mobile", "9876543210"},             {"email", "sales@acme.in"},
                               {"website", "acme.in"},               {"gstin", "27ABCDE1234F1Z5"},
                               {"pan", "ABCDE1234F"},                {"logo_base64", "data:image/png;base64,AAAA"},
                               {"created_at", stamp()},              {"app_version", "1.4.0"}};
    EXPECT_EQ(fake.values("company_registrations", registration_id).value(), expected);
    EXPECT_EQ(fake.values("company_codes", code).value(), expected);
    // Every field is text.
    for (const QJsonValue& v : fake.raw_fields("company_codes", code).value())
        EXPECT_TRUE(v.toObject().contains("stringValue"));
}

TEST_F(CompanyCloudTest, BlankCodeIsDrawnAndAGivenOneOfTheSameRegistrationPasses) {
    CompanyProfile p = acme();
    // A code of blanks counts as no code, so one is drawn.
    p.company_code = "   ";
    const auto [rid, code] = register_company_in_firebase(p);
    EXPECT_EQ(code.size(), 7);

    // The code is already taken, but by the same registration id that the profile brings along.
    // Registering again must then succeed and keep both values. The code is trimmed before it is
    // looked up, or the padded form would not match the document.
    fake.seed("company_codes", "7654321", {{"registration_id", "ORVA20261221SAME01"}});
    p.company_code = " 7654321 ";
    p.registration_id = "ORVA20261221SAME01";
    const auto again = register_company_in_firebase(p);
    EXPECT_EQ(again.second, "7654321");
    EXPECT_EQ(again.first, "ORVA20261221SAME01");
}

TEST_F(CompanyCloudTest, CodeOfAnotherRegistrationIsRefused) {
    fake.seed("company_codes", "7654321", {{"registration_id", "ORVA20260101OTHER1"}});
    CompanyProfile p = acme();
    p.company_code = "7654321";
    EXPECT_EQ(cloud_error([&] { register_company_in_firebase(p); }),
              "Company code '7654321' is already taken by another registration.\nPlease try generating again.");
    // The clash is found before the first write, so a refusal does not leave a registration
    // document without its code.
    EXPECT_TRUE(fake.requests("PATCH").isEmpty());
}

TEST_F(CompanyCloudTest, TenTakenCodesFailWithoutWriting) {
    // Each lookup of a drawn code answers that the code is taken, which exhausts the attempts.
    fake.fail(Failure::PretendExists, FakeFirestore::only("GET", "/company_codes/"));
    EXPECT_EQ(cloud_error([&] { register_company_in_firebase(acme()); }),
              "Could not generate a unique Company Code. Please try again.");
    // Ten lookups and then the error, so the search cannot run forever. All ten are for codes,
    // which shows that a free code is settled before any registration id is checked.
    EXPECT_EQ(fake.requests("GET").size(), 10);
    EXPECT_TRUE(fake.requests("PATCH").isEmpty());
}

TEST_F(CompanyCloudTest, RegisteredIdIsReplacedOnceThenRefused) {
    fake.seed("company_registrations", "ORVA20261221TAKEN1", {{"company_name", "Old"}});
    CompanyProfile p = acme();
    p.registration_id = "ORVA20261221TAKEN1";
    const auto [rid, code] = register_company_in_firebase(p);
    // A taken registration id is not an error: a new one is drawn, and the document under the old
    // id stays untouched. The caller must therefore store the returned id, not the one it passed
    // in.
    EXPECT_NE(rid, "ORVA20261221TAKEN1");
    EXPECT_EQ(fake.values("company_registrations", "ORVA20261221TAKEN1")->value("company_name"), "Old");

    // Now every id looks taken, the replacements included, so registration has to give up. The
    // profile brings no id this time, which shows that drawn ids are checked as well.
    fake.fail(Failure::PretendExists, FakeFirestore::only("GET", "/company_registrations/"));
    EXPECT_EQ(cloud_error([&] { register_company_in_firebase(acme()); }),
              "Could not generate a unique Registration ID. Please try again.");
}

TEST_F(CompanyCloudTest, DrawnCodeIsWrittenOnlyIfStillFree) {
    register_company_in_firebase(acme());
    const auto writes = fake.requests("PATCH");
    // The order matters to anyone changing this: the registration document goes first, without a
    // condition, and the code document second.
    ASSERT_EQ(writes.size(), 2);
    EXPECT_TRUE(writes[0].path.contains("/company_registrations/"));
    EXPECT_TRUE(writes[0].values_of("currentDocument.exists").isEmpty());
    EXPECT_TRUE(writes[1].path.contains("/company_codes/"));
    // With currentDocument.exists=false Firestore refuses the write if the document is already
    // there. This covers the gap between looking a code up and writing it, in which another
    // registration could take the same code.
    EXPECT_EQ(writes[1].values_of("currentDocument.exists"), QStringList{"false"});
}

TEST_F(CompanyCloudTest, FailedReadStopsRegistration) {
    // A lookup that fails must not be read as "the code is free". Registration stops with the read
    // error and stores nothing.
    fake.fail(Failure::Http500, FakeFirestore::only("GET"));
    EXPECT_EQ(cloud_error([&] { register_company_in_firebase(acme()); }),
              "Firebase read error (500): Internal Server Error");
    EXPECT_TRUE(fake.paths().isEmpty());
}

TEST_F(CompanyCloudTest, UpdateChangesOnlyThePublicProfile) {
    const auto [rid, code] = register_company_in_firebase(acme());
    // Kept before the clock moves on, because stamp() is compared with the update time further
    // down.
    const QString created = stamp();
    // The next day, so that an updated created_at or an unchanged updated_at would show.
    fix_clock(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    CompanyProfile p = acme();
    p.registration_id = rid;
    p.company_code = code;
    p.company_name = "Acme Wholesale";
    p.user_email = "someone.else@acme.in";  // not part of an update
    // Drops the registration's requests, so the writes counted below belong to the update alone.
    fake.clear_requests();
    update_company_in_firebase(p);

    // Both copies of the profile must change, and both must keep the fields that were set at
    // registration.
    for (const auto& [collection, id] : {std::pair{"company_registrations", rid}, std::pair{"company_codes", code}}) {
        const QVariantMap doc = fake.values(collection, id).value();
        EXPECT_EQ(doc.value("registration_id"), rid);
        EXPECT_EQ(doc.value("company_code"), code);
        EXPECT_EQ(doc.value("user_email"), "owner@acme.in");
        EXPECT_EQ(doc.value("created_at"), created);
        EXPECT_EQ(doc.value("app_version"), "1.4.0");
        EXPECT_EQ(doc.value("company_name"), "Acme Wholesale");
        EXPECT_EQ(doc.value("updated_at"), stamp());
    }
    // Firestore changes just the fields named in the update mask. Ids, user_email, created_at and
    // app_version are not listed, which is why they survive. A new editable field has to be added
    // to the mask, or an update will not store it. The list is compared in order.
    const QStringList mask{"company_name", "address", "city",    "state", "pin_code", "country",     "phone",
                           "mobile",       "email",   "website", "gstin", "pan",      "logo_base64", "updated_at"};
    const auto writes = fake.requests("PATCH");
    ASSERT_EQ(writes.size(), 2);
    EXPECT_TRUE(writes[0].path.contains("/company_registrations/"));
    for (const auto& w : writes) EXPECT_EQ(w.values_of("updateMask.fieldPaths"), mask);
}

TEST_F(CompanyCloudTest, UpdateFailureIsTheWriteError) {
    // Every write fails, and the error of the write reaches the caller unchanged.
    fake.fail(Failure::Http400, FakeFirestore::only("PATCH"));
    CompanyProfile p = acme();
    p.registration_id = "ORVA20261221ABCDEF";
    p.company_code = "1234567";
    EXPECT_EQ(cloud_error([&] { update_company_in_firebase(p); }), "Firebase write error (400): Invalid request");
}

TEST_F(CompanyCloudTest, LookupTrimsAndReadsTextOnly) {
    // The stored company_code differs from the document's id on purpose: the result must carry the
    // code that was looked up, 1234567 and not 9999999. The pin code is stored as a number, which
    // the reader does not turn into text.
    fake.seed("company_codes", "1234567", {{"company_name", "Acme"}, {"company_code", "9999999"}, {"pin_code", 411001}});
    const auto found = fetch_company_by_code("  1234567 ");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("company_code"), "1234567");
    EXPECT_EQ(found->value("company_name"), "Acme");
    EXPECT_EQ(found->value("registration_id"), "");  // missing
    EXPECT_EQ(found->value("pin_code"), "");         // not text
    // The result has its full set of entries although the document held three fields, so callers
    // can read any of them without testing for it first.
    EXPECT_EQ(found->size(), 15);
    EXPECT_TRUE(fake.requests("GET").last().raw_path.endsWith("/company_codes/1234567"));
    // An unknown code gives an empty optional, not an error.
    EXPECT_FALSE(fetch_company_by_code("7777777"));
}

TEST_F(CompanyCloudTest, ExistenceChecksAnswerFalseOnFailure) {
    fake.seed("company_codes", "1234567", {{"company_name", "Acme"}});
    fake.seed("company_registrations", "ORVA20261221ABCDEF", {{"company_name", "Acme"}});
    EXPECT_TRUE(check_company_code_taken("1234567"));
    EXPECT_TRUE(check_registration_exists("ORVA20261221ABCDEF"));
    EXPECT_FALSE(check_company_code_taken("7654321"));
    // Both checks answer false when the request fails, so false can mean "not there" or "could not
    // ask". That is too weak a basis for claiming a code; registration does its own lookups, where
    // a failed read is an error.
    fake.fail(Failure::Http500);
    EXPECT_FALSE(check_company_code_taken("1234567"));
    EXPECT_FALSE(check_registration_exists("ORVA20261221ABCDEF"));
}

TEST_F(CompanyCloudTest, DirectoryReadsEveryPage) {
    // Small pages force the reader to follow the page links: the five shops and the nameless entry
    // make six documents, so three pages of two.
    fake.set_page_size(2);
    for (int i = 1; i <= 5; ++i)
        fake.seed("company_codes", QString::number(1000000 + i),
                  {{"company_name", QStringLiteral("Shop %1").arg(i)}, {"registration_id", "ORVA-secret"}, {"city", "Goa"}});
    fake.seed("company_codes", "7654321", {{"city", "Nowhere"}});  // no name: left out
    const QList<QVariantMap> all = fetch_all_companies_from_firebase();
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].value("company_code"), "1000001");
    EXPECT_EQ(all[4].value("company_name"), "Shop 5");
    EXPECT_EQ(all[0].value("city"), "Goa");
    EXPECT_EQ(all[0].value("gstin"), "");
    // The registration id is stored with each company but must not appear in the directory. The
    // size check below also catches any other field that slips in.
    EXPECT_FALSE(all[0].contains("registration_id"));
    EXPECT_EQ(all[0].size(), 15);
    // One request for each page and none after the last, even though the last page is full.
    EXPECT_EQ(fake.requests("GET").size(), 3);
}

TEST_F(CompanyCloudTest, DirectoryOutcomes) {
    EXPECT_TRUE(fetch_all_companies_from_firebase().isEmpty());
    // A 404 is taken as a directory with nothing in it and gives an empty list. Other failures,
    // such as the 500 below, must throw, or an outage would look like an empty directory.
    fake.fail(Failure::Http404, FakeFirestore::only("GET", "", 1));
    EXPECT_TRUE(fetch_all_companies_from_firebase().isEmpty());
    fake.fail(Failure::Http500, FakeFirestore::only("GET", "", 1));
    EXPECT_EQ(cloud_error([] { fetch_all_companies_from_firebase(); }), "Firebase fetch error (500): Internal Server Error");
}

TEST(CompanyCodes, ProfileFromTheCompanyRecord) {
    Company c;
    c.name = "Acme";
    // An empty country in the local record becomes "India" in the profile, the same default that
    // registration applies.
    c.country = "";
    c.company_code = "1234567";
    c.registration_id = "ORVA20261221ABCDEF";
    c.gstin = "27ABCDE1234F1Z5";
    // The email comes from the second argument, since the user's address is passed apart from the
    // company record.
    const CompanyProfile p = company_profile(c, "me@acme.in");
    EXPECT_EQ(p.country, "India");
    EXPECT_EQ(p.company_name, "Acme");
    EXPECT_EQ(p.user_email, "me@acme.in");
    EXPECT_EQ(p.company_code, "1234567");
    EXPECT_EQ(p.gstin, "27ABCDE1234F1Z5");
}
