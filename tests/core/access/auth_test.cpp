/*
 * Checks password storage, sign-up and sign-in against their exact results and messages. The
 * password tests need no database; the others use the DbTest fixture, call the function under test
 * and then read the tables through a Session or compare the returned message. Several expectations
 * depend on order, so reordering the seeded rows or the refusal checks can fail a test even when
 * the same data is present.
 */
#include "core/access/auth.h"
#include "core/access/sign_in.h"
#include "core/db/database.h"
#include "support/temp_db.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::database;
using orva::testing::DbTest;

TEST(Passwords, StoredFormIsSaltedPbkdf2) {
    const QString a = hash_password("s3cret");
    const QString b = hash_password("s3cret");
    // The same password must give two different stored forms, which shows that the salt changes
    // from call to call.
    EXPECT_NE(a, b);
    // 32 salt characters, a colon and 64 hash characters make 97.
    EXPECT_EQ(a.size(), 97);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}:[0-9a-f]{64}$").match(a).hasMatch());
    EXPECT_TRUE(verify_password("s3cret", a));
    EXPECT_TRUE(verify_password("s3cret", b));
    EXPECT_FALSE(verify_password("S3cret", a));
}

// Hashing and verifying with the same code would still agree if both changed together. A fixed
// stored value catches that: if this test fails, passwords stored earlier would no longer verify.
TEST(Passwords, KnownVectorUsesTheSaltTextItself) {
    // Derived independently: PBKDF2-HMAC-SHA256 of "password" with the 32 salt characters as the salt.
    const QString stored = "00112233445566778899aabbccddeeff:b38b428f6aeec0639ed88a9a483a71c244871ebc45fd2378a9513770f5660c5c";
    EXPECT_TRUE(verify_password("password", stored));
    EXPECT_FALSE(verify_password("Password", stored));
}

TEST(Passwords, MalformedFormsNeverMatch) {
    const QString good = hash_password("pw");
    // The first 33 characters are the salt and the colon, so only the hash part is put in upper
    // case. The other forms are a hash without its salt, a third part after a second colon, a null
    // string and an empty one.
    const QString upper = good.left(33) + good.mid(33).toUpper();
    for (const QString& bad : {upper, good.mid(33), good + ":x", QString(), QString("")})
        EXPECT_FALSE(verify_password("pw", bad)) << bad.toStdString();
}

TEST(Passwords, NonAsciiPasswordsVerify) {
    const QString pw = QStringLiteral("पासवर्ड-₹€");
    EXPECT_TRUE(verify_password(pw, hash_password(pw)));
}

TEST_F(DbTest, SignUpSeedsTheCompanyInOrder) {
    // The name is three spaces, which is accepted, while SignUpRefusals expects an empty name to
    // be refused. The empty phone must read back as null, and the empty company name must become
    // "My Company".
    auto [ok, msg] = register_user("Admin", "a@x.in", "pw", "   ", "", "");
    ASSERT_TRUE(ok) << msg.toStdString();
    EXPECT_EQ(msg, "Registration successful.");
    Session s;
    auto company = first<Company>(s);
    EXPECT_EQ(company->name, "My Company");
    const qint64 cid = *company->id;
    auto user = first<User>(s);
    EXPECT_TRUE(user->phone.isNull());
    EXPECT_TRUE(user->is_owner);
    EXPECT_EQ(user->company_id, cid);
    auto role = first<Role>(s);
    EXPECT_EQ(role->name, "Admin");
    EXPECT_EQ(user->role_id, role->id);
    EXPECT_TRUE(role->can_view && role->can_download && role->can_upload);

    const std::pair<const char*, qint64> counts[] = {
        {"role", 1}, {"rolepermission", 40}, {"user", 1}, {"unit", 6}, {"taxrate", 6}, {"customertype", 3},
        {"invoicesettings", 1}, {"prefixsettings", 1}, {"cashbank", 2}, {"warehouse", 1}};
    for (auto [table, n] : counts)
        EXPECT_EQ(s.scalar(QString("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong(), n) << table;

    QStringList keys;
    for (const auto& p : select<RolePermission>(s)) keys << p.module_name;
    // Compares the lists element by element, so the permission rows must be read back in the order
    // of signup_permission_keys(), not merely hold the same keys.
    EXPECT_EQ(keys, auth::signup_permission_keys());
    EXPECT_FALSE(keys.contains("beat_route"));
    EXPECT_FALSE(keys.contains("audit_log"));
    EXPECT_EQ(keys.first(), "products");
    EXPECT_EQ(keys.last(), "balance_sheet");

    QStringList units;
    for (const auto& u : select<Unit>(s)) units << u.name;
    EXPECT_EQ(units, QStringList({"PCS", "BDL", "CASE", "KG", "LTR", "BOX"}));
    QStringList rates;
    // Joining name and percentage ties each label to its number: a rate named "GST 5%" that stored
    // 12 would give "GST 5%=12" and fail.
    for (const auto& t : select<TaxRate>(s)) rates << t.name + "=" + QString::number(t.percentage);
    EXPECT_EQ(rates, QStringList({"GST 0%=0", "GST 3%=3", "GST 5%=5", "GST 12%=12", "GST 18%=18", "GST 28%=28"}));

    auto settings = first<InvoiceSettings>(s);
    EXPECT_FALSE(settings->show_gst_in_print);
    EXPECT_FALSE(settings->allow_negative_stock_billing);
    EXPECT_TRUE(settings->batch_system_enabled);
    EXPECT_EQ(settings->invoice_footer, "Thank you for your business!");
    EXPECT_EQ(first<PrefixSettings>(s)->expense_prefix, "EXP");
    auto accounts = select<CashBank>(s);
    EXPECT_EQ(accounts[0].name, "Cash in Hand");
    EXPECT_EQ(accounts[0].account_type, "Cash");
    EXPECT_EQ(accounts[1].name, "Main Bank A/c");
    auto house = first<Warehouse>(s);
    EXPECT_EQ(house->name, "Main Warehouse");
    EXPECT_TRUE(house->is_default && house->is_active);
}

TEST_F(DbTest, SignUpRefusals) {
    ASSERT_TRUE(register_user("ravi", "ravi@x.in", "pw", "Ravi").first);
    struct Case {
        QString user, email, pw, name, message;
    };
    // The row with both user name and email taken fixes the precedence: the user name is reported
    // first. The rows with an empty field use otherwise unused values, so only the missing field
    // can cause the refusal.
    const Case cases[] = {
        {"", "e@x.in", "pw", "N", "All fields are required."},
        {"u2", "e@x.in", "", "N", "All fields are required."},
        {"u2", "e@x.in", "pw", "", "All fields are required."},
        {"ravi", "other@x.in", "pw", "N", "Username already exists."},
        {"ravi", "ravi@x.in", "pw", "N", "Username already exists."},
        {"u2", "ravi@x.in", "pw", "N", "Email already exists."},
    };
    for (const auto& c : cases) {
        auto [ok, msg] = register_user(c.user, c.email, c.pw, c.name);
        EXPECT_FALSE(ok);
        EXPECT_EQ(msg, c.message) << c.user.toStdString();
    }
    // User names are case-sensitive: "Ravi" is another user, in its own company.
    EXPECT_TRUE(register_user("Ravi", "ravi2@x.in", "pw", "Ravi Two").first);
    Session s;
    // One company from the first sign-up and one from the capitalised name; a refused attempt that
    // had left a company behind would raise the count.
    EXPECT_EQ(count<Company>(s), 2);
}

TEST_F(DbTest, AFailedSignUpLeavesNothingBehind) {
    {
        Session s;
        // The trigger makes the warehouse insert fail in the middle of sign-up. Rows written
        // before that point must be rolled back with it, so the tables below are all expected to
        // be empty.
        s.exec("CREATE TRIGGER no_warehouses BEFORE INSERT ON warehouse BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        s.commit();
    }
    // A database failure leaves register_user() as an exception, unlike a refusal, which comes
    // back as false with a message.
    EXPECT_THROW(register_user("late", "late@x.in", "pw", "Late"), DbError);
    Session s;
    for (const char* table : {"company", "role", "rolepermission", "user", "unit", "taxrate", "cashbank"})
        EXPECT_EQ(s.scalar(QString("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong(), 0) << table;
}

TEST_F(DbTest, SignInMessages) {
    ASSERT_TRUE(register_user("meera", "m@x.in", "right", "Meera Shah", "9876543210", "Shah Stores").first);
    EXPECT_EQ(authenticate_user("", "x").message, "Username and password are required.");
    EXPECT_EQ(authenticate_user("meera", "").message, "Username and password are required.");
    EXPECT_EQ(authenticate_user("meera", "wrong").message, "Invalid username or password.");
    // An unknown user gets the same message as a wrong password, so the answer does not tell
    // whether the name exists. The next check shows that sign-in also treats names as
    // case-sensitive.
    EXPECT_EQ(authenticate_user("nobody", "right").message, "Invalid username or password.");
    EXPECT_EQ(authenticate_user("Meera", "right").message, "Invalid username or password.");
    auto ok = authenticate_user("meera", "right");
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.user->full_name, "Meera Shah");
    EXPECT_EQ(ok.user->phone, "9876543210");
    EXPECT_TRUE(ok.user->company_id.has_value());
}

// A database failure during sign-in is told in a short fixed sentence; the statement goes to the
// console only.
TEST_F(DbTest, AFailedSignInReadShowsNoSql) {
    orva::testing::seed_company();
    {
        Session s;
        // With the table gone, the lookup fails whatever credentials are given.
        s.exec("DROP TABLE user");
        s.commit();
    }
    const auth::SignInResult r = auth::run_sign_in_check("owner", "secret");
    EXPECT_FALSE(r.success);
    // Comparing the whole message, not just a part of it, ensures that no database text is
    // appended.
    EXPECT_EQ(r.message, "The sign-in check failed.");
}
