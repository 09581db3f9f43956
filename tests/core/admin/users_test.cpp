// Saving and deleting users: who may change whom, the password rule, and the salesman's cloud account
// kept in step with the local user, failures part-way included.
#include "core/access/auth.h"
#include "core/admin/roles.h"
#include "core/admin/users.h"
#include "fakes/fake_firestore.h"
#include "support/qt_print.h"
#include "support/role_users.h"
#include "support/temp_db.h"

using namespace orva;
using orva::testing::add_role_user;
using orva::testing::DbTest;
using orva::testing::seed_company;
using Failure = orva::testing::FakeFirestore::Failure;

namespace {

// Builds the input a form would send back untouched, so a case changes just the field it is about.
// The password stays empty, which a save takes as "keep the present one": the case that renames
// another user would otherwise be refused by the password rule. The zones are not carried over.
users::UserInput input_of(const User& u) {
    users::UserInput in;
    in.username = u.username;
    in.full_name = u.full_name;
    in.email = u.email;
    in.phone = u.phone;
    in.is_salesman = u.is_salesman;
    in.role_id = u.role_id;
    return in;
}

// Reads the user anew through its own session, so the tests compare what is in the database and
// not the objects they hold. The id must exist, because the result is dereferenced without a
// check.
User stored(qint64 id) {
    Session s;
    return *database::get<User>(s, id);
}

// A record's columns as one text, to see that nothing changed.
QString fingerprint(const User& u) {
    QStringList parts;
    // Walks the field list of the table, so a column added to User later is compared without a
    // change here.
    for (const auto& f : User::table().fields) parts << f.get(u).toString();
    return parts.join('|');
}

}  // namespace

TEST_F(DbTest, NobodyChangesAnOwnerAnotherPasswordOrHisOwnRoleWithoutTheRight) {
    const auto c = seed_company();
    const User editor = add_role_user(c.company_id, "editor", {{"users", {"view", "create", "edit"}}});
    const User clerk = add_role_user(c.company_id, "clerk", {{"invoices", {"view"}}}, "Counter");
    // This role carries the owner's whole grid and so holds rights the editor lacks. It serves as
    // the role he may not hand out.
    const qint64 broad = *roles::save_role(*c.owner.id, c.company_id, std::nullopt, "Broad",
                                           roles::effective_grid(*c.owner.role_id)).id;
    struct Case {
        const char* what;
        qint64 actor;
        qint64 target;
        std::function<void(users::UserInput&)> change;
        QString refusal;  // empty: allowed
    };
    // The owner's case stands last because it gives the clerk the broad role. The case where the
    // clerk is refused for want of the edit right needs him to still have his narrow one. The two
    // password cases of the editor differ only in the target: his own is allowed, another user's
    // is not.
    const Case cases[] = {
        {"an owner's e-mail", *editor.id, *c.owner.id, [](auto& in) { in.email = "taken@over.in"; }, users::OWNER_ONLY},
        {"an owner's password", *editor.id, *c.owner.id, [](auto& in) { in.password = "newpass1"; }, users::OWNER_ONLY},
        {"another user's password", *editor.id, *clerk.id, [](auto& in) { in.password = "newpass1"; }, users::PASSWORD_OWNER_ONLY},
        {"his own role", *editor.id, *editor.id, [&](auto& in) { in.role_id = clerk.role_id; }, users::OWN_ROLE},
        {"a role with rights he lacks", *editor.id, *clerk.id, [&](auto& in) { in.role_id = broad; }, users::ROLE_NOT_HELD},
        {"no edit right", *clerk.id, *editor.id, [](auto& in) { in.full_name = "Renamed"; }, users::NO_RIGHT},
        {"another user's name", *editor.id, *clerk.id, [](auto& in) { in.full_name = "Clerk Two"; }, {}},
        {"his own password", *editor.id, *editor.id, [](auto& in) { in.password = "mine1234"; }, {}},
        {"an owner sets any password and role", *c.owner.id, *clerk.id,
         [&](auto& in) {
             in.password = "reset123";
             in.role_id = broad;
         },
         {}},
    };
    for (const Case& k : cases) {
        // Read again in each round, so changes made by an earlier allowed case are part of the
        // baseline and do not look like a write by a refused one.
        const User before = stored(k.target);
        users::UserInput in = input_of(before);
        k.change(in);
        const auto outcome = users::save_user(k.actor, c.company_id, k.target, in);
        EXPECT_EQ(outcome.error, k.refusal) << k.what;
        // The error text alone would not show a partial write, so a refused save is also checked
        // column by column.
        if (!k.refusal.isEmpty()) { EXPECT_EQ(fingerprint(stored(k.target)), fingerprint(before)) << k.what; }
    }
    // The last case changed the password and the role in one save, and both must have arrived.
    EXPECT_EQ(stored(*clerk.id).role_id, broad);
    EXPECT_TRUE(auth::verify_password("reset123", stored(*clerk.id).hashed_password));

    // A new user may only get a role within the creator's own rights.
    users::UserInput fresh;
    fresh.username = "fresh";
    fresh.full_name = "Fresh";
    fresh.email = "fresh@x.in";
    fresh.password = "secret1";
    fresh.role_id = broad;
    Session s;
    const qint64 users_before = database::count<User>(s);
    EXPECT_EQ(users::save_user(*editor.id, c.company_id, std::nullopt, fresh).error, users::ROLE_NOT_HELD);
    EXPECT_EQ(database::count<User>(s), users_before);
    // The same input passes once the role is the editor's own, which by definition stays within
    // his rights. That the user name is still free also shows that the refused attempt left no
    // user behind.
    fresh.role_id = editor.role_id;
    EXPECT_TRUE(users::save_user(*editor.id, c.company_id, std::nullopt, fresh).saved);
}

TEST_F(DbTest, AUserSaveChecksItsFieldsAndKeepsTheTerritoryOfTheCompany) {
    const auto a = seed_company("alpha", "Alpha");
    const auto b = seed_company("beta", "Beta");
    users::UserInput in;
    // The spaces around the name are there to be trimmed; the stored name is compared further
    // down.
    in.username = " ravi ";
    in.full_name = "Ravi";
    in.email = "ravi@x.in";
    const struct {
        const char* password;
        QString error;
    } rules[] = {{"", "Password is required for a new user."}, {"  abc  ", users::SHORT_PASSWORD}};
    for (const auto& r : rules) {
        in.password = r.password;
        EXPECT_EQ(users::save_user(*a.owner.id, a.company_id, std::nullopt, in).error, r.error) << r.password;
    }
    in.password = " secret1 ";
    // The name is in use in the other company, not in this one, so user names are unique across
    // all companies.
    in.username = "beta";
    EXPECT_EQ(users::save_user(*a.owner.id, a.company_id, std::nullopt, in).error, QString("Username is already taken."));
    in.username = " ravi ";
    Zone north, south, theirs;
    {
        Session s;
        north.name = "North";
        south.name = "South";
        theirs.name = "Theirs";
        north.company_id = south.company_id = a.company_id;
        theirs.company_id = b.company_id;
        // South is inserted before North and also typed before it, so the order expected below can
        // come neither from the insertion nor from the input.
        database::insert(s, south);
        database::insert(s, north);
        database::insert(s, theirs);
        s.commit();
    }
    // One zone belongs to the other company. It is dropped without an error and the save goes
    // through with the remaining two.
    in.zone_ids = {*south.id, *theirs.id, *north.id};
    const auto saved = users::save_user(*a.owner.id, a.company_id, std::nullopt, in);
    ASSERT_TRUE(saved.saved) << saved.error.toStdString();
    // The outcome hands back the password as it was really set, trimmed. The hash below must match
    // this form and not the typed one.
    EXPECT_EQ(saved.password, "secret1");
    const User u = stored(*saved.id);
    EXPECT_EQ(u.username, "ravi");
    EXPECT_FALSE(u.is_owner);
    EXPECT_TRUE(auth::verify_password("secret1", u.hashed_password));
    EXPECT_EQ(zone_ids_of(u), (QList<qint64>{*north.id, *south.id}));
    // The single zone field follows the list and takes its first entry, here North.
    EXPECT_EQ(u.zone_id, north.id);
    EXPECT_TRUE(u.area_ids.isNull());
    // An owner of another company is not reachable by id.
    EXPECT_EQ(users::save_user(*a.owner.id, a.company_id, *b.owner.id, input_of(b.owner)).error, QString("This user no longer exists."));
}

// Joins the fake cloud with a temporary database, so the local user and his cloud account can be
// checked side by side. The database is a member and therefore exists before SetUp writes the
// company into it.
class SalesmanCloudTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        company = orva::testing::seed_company();
        Session s;
        auto co = database::get<Company>(s, company.company_id);
        // Without a company code upload_job returns nothing, so the tests of the upload depend on
        // this value.
        co->company_code = "1234567";
        database::update(s, *co);
        s.commit();
    }
    // Creates the local user only; the upload is a separate step that each test starts itself. The
    // user name is fixed, so a second call in one test would be refused as taken and the
    // dereference would have no id.
    qint64 add_salesman(bool salesman = true) {
        users::UserInput in;
        in.username = "ravi";
        in.full_name = "Ravi Kumar";
        in.email = "ravi@acme.in";
        in.password = "secret12";
        in.is_salesman = salesman;
        return *users::save_user(*company.owner.id, company.company_id, std::nullopt, in).id;
    }
    orva::testing::TempDb db;
    orva::testing::SeededCompany company;
};

TEST_F(SalesmanCloudTest, OnlyASalesmanOfACompanyWithACodeGetsAnAccount) {
    const qint64 clerk = add_salesman(false);
    EXPECT_FALSE(users::upload_job(company.company_id, clerk, "secret12").has_value());
    {
        Session s;
        // The flag is set directly in the table, so the missing company code is the only reason
        // left for the second refusal.
        s.exec("UPDATE user SET is_salesman = 1 WHERE id = ?", {clerk});
        s.exec("UPDATE company SET company_code = NULL WHERE id = ?", {company.company_id});
        s.commit();
    }
    EXPECT_FALSE(users::upload_job(company.company_id, clerk, "secret12").has_value());
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SalesmanCloudTest, AFailedProfileWriteKeepsTheAccountAndIsRetriedAlone) {
    const qint64 ravi = add_salesman();
    auto job = users::upload_job(company.company_id, ravi, "secret12");
    ASSERT_TRUE(job.has_value());
    // Fails only the write of the profile. The account is created by another request and succeeds,
    // which leaves the upload half done.
    fake.fail(Failure::Http500, orva::testing::FakeFirestore::only("PATCH", "/salesmen/"));
    QString kept;
    // The callback receives the uid before the profile is written, so it is stored even though
    // run_upload then throws. Were it called only at the end, the uid would be lost and a retry
    // would have to create a second account.
    EXPECT_THROW(users::run_upload(*job, [&](const QString& uid) {
                     kept = uid;
                     users::store_firebase_uid(*company.owner.id, company.company_id, ravi, uid);
                 }),
                 firebase::FirebaseError);
    ASSERT_EQ(fake.accounts().size(), 1);
    EXPECT_EQ(kept, fake.accounts().first().uid);
    EXPECT_EQ(stored(ravi).firebase_uid, kept);

    fake.clear_failures();
    // Forgets the requests of the first attempt, otherwise its POST would be counted against the
    // retry.
    fake.clear_requests();
    // The job must be built again, since only now does it find the stored uid. With an account in
    // place no password is needed, and the empty callback below shows that there is no new uid to
    // report.
    job = users::upload_job(company.company_id, ravi, "");
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(users::run_upload(*job, {}), kept);
    EXPECT_TRUE(fake.requests("POST").isEmpty());  // no second account
    const auto profile = fake.values("salesmen", kept);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->value("company_code"), "1234567");
    EXPECT_EQ(profile->value("is_salesman"), true);

    // A new password for a salesman who has an account changes the profile only, and says so.
    job = users::upload_job(company.company_id, ravi, "another1");
    EXPECT_TRUE(job->password_changed);
}

TEST_F(SalesmanCloudTest, ADeletedSalesmanIsDisabledInTheCloudAndHisOrdersAreRefused) {
    const qint64 ravi = add_salesman();
    const QString uid = users::run_upload(*users::upload_job(company.company_id, ravi, "secret12"), {});
    // The upload above ran with an empty callback, so nothing has stored the uid yet. Without this
    // step delete_user would have no uid to return.
    users::store_firebase_uid(*company.owner.id, company.company_id, ravi, uid);
    const QVariantMap by_mail{{"salesman_email", "RAVI@acme.in"}};
    // The e-mail belongs to nobody here, so the order can only be accepted through its uid.
    const QVariantMap by_uid{{"salesman_uid", uid}, {"salesman_email", "someone@else.in"}};
    EXPECT_TRUE(users::salesman_order_allowed(company.company_id, by_mail));
    EXPECT_TRUE(users::salesman_order_allowed(company.company_id, by_uid));

    const auto deleted = users::delete_user(*company.owner.id, company.company_id, ravi);
    ASSERT_TRUE(deleted.deleted);
    // The local record is gone after the deletion, so the uid has to come back with the outcome
    // for the caller to disable the cloud profile with it.
    EXPECT_EQ(deleted.firebase_uid, uid);
    firebase::disable_user_in_firestore(deleted.firebase_uid);
    const auto profile = fake.values("salesmen", uid);
    EXPECT_EQ(profile->value("disabled"), true);
    EXPECT_EQ(profile->value("full_name"), "Ravi Kumar");  // the rest of the profile stays
    // Both ways of naming the salesman must fail now, or an order sent by a deleted one could
    // still come in through the other.
    EXPECT_FALSE(users::salesman_order_allowed(company.company_id, by_mail));
    EXPECT_FALSE(users::salesman_order_allowed(company.company_id, by_uid));

    // Owners and the acting user are never deleted.
    EXPECT_FALSE(users::delete_user(*company.owner.id, company.company_id, *company.owner.id).deleted);
}
