/*
 * Drives a password recovery from sending an SMS code, through checking it, to storing a new
 * password, against a fake SMS service and a seeded database. One recovery object holds the state
 * of each test: a send records the user and request id, a right code marks it verified, and only
 * then does a reset change the stored hash. The tests take these stages in and out of order and
 * read the fake's request log to see what went out. The phone mask at the end is tested by itself,
 * with neither fixture nor database.
 */
#include "support/qt_print.h"
#include "core/access/auth.h"
#include "core/access/password_recovery.h"
#include "fakes/fake_sms_verify.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using orva::testing::FakeSmsVerify;
using Failure = FakeSmsVerify::Failure;

namespace {

const QString kCode = QString::fromLatin1(FakeSmsVerify::kCode);

class RecoveryTest : public orva::testing::DbTest {
protected:
    // The fake goes in before anything can send. The phone number is set last, since it needs the
    // id of the seeded owner.
    void SetUp() override {
        fake.install();
        owner = orva::testing::seed_company(QStringLiteral("meena")).owner;
        set_phone(QStringLiteral("919876543210"));
    }
    void TearDown() override { sms::reload_sms_settings(); }

    // Commits in a session of its own, so the recovery reads the new number from the database when
    // it next looks up the user.
    void set_phone(const QString& phone) {
        Session s;
        auto u = database::get<User>(s, *owner.id);
        u->phone = phone;
        database::update(s, *u);
        s.commit();
    }
    // A new session for each call gives the hash as stored now, so calls before and after a reset
    // can be compared.
    QString stored_hash() {
        Session s;
        return database::get<User>(s, *owner.id)->hashed_password;
    }

    FakeSmsVerify fake;
    User owner;
    PasswordRecovery recovery;
};

TEST_F(RecoveryTest, ThreeStagesSetTheNewPassword) {
    const QString before = stored_hash();
    // The spaces around the name are trimmed, and an empty phone skips the comparison with the
    // registered number, which the code is then sent to.
    auto sent = recovery.send_otp(QStringLiteral("  meena "), QString());
    ASSERT_TRUE(sent.ok) << sent.message.toStdString();
    EXPECT_EQ(sent.message, "OTP sent successfully. Please check your device.");
    EXPECT_EQ(recovery.username(), "meena");
    EXPECT_EQ(recovery.phone(), "919876543210");
    EXPECT_FALSE(recovery.request_id().isEmpty());
    EXPECT_EQ(fake.requests_to(sms::kSendPath).at(0).form.value("number"), "919876543210");

    auto checked = recovery.verify_otp(QStringLiteral(" ") + kCode + QStringLiteral(" "));
    ASSERT_TRUE(checked.ok) << checked.message.toStdString();
    EXPECT_EQ(checked.message, "Code verified successfully. Enter your new password below.");
    EXPECT_EQ(fake.requests_to(sms::kCheckPath).at(0).form.value("code"), kCode);

    auto reset = recovery.reset_password(QStringLiteral("n"), QStringLiteral("n"));  // no minimum length here
    ASSERT_TRUE(reset.ok) << reset.message.toStdString();
    EXPECT_NE(stored_hash(), before);
    // A changed hash alone would not show that the new password works, so both passwords are tried
    // at a login.
    EXPECT_FALSE(auth::authenticate_user("meena", "secret").ok);
    EXPECT_TRUE(auth::authenticate_user("meena", "n").ok);
}

TEST_F(RecoveryTest, RequestRefusals) {
    struct Case {
        const char* username;
        const char* phone;
        const char* message;
    };
    // A blank name is refused before any lookup. The phone must match the registered text exactly:
    // the same digits with a leading + are refused, as is a last digit of 1 in place of 0.
    const Case cases[] = {
        {"   ", "", "Please enter your username."},
        {"nobody", "", "Username not found."},
        {"meena", "+919876543210", "Entered mobile number does not match registered number."},
        {"meena", "919876543211", "Entered mobile number does not match registered number."},
    };
    for (const Case& c : cases) {
        auto step = recovery.send_otp(QString::fromLatin1(c.username), QString::fromLatin1(c.phone));
        EXPECT_FALSE(step.ok);
        EXPECT_EQ(step.message, c.message) << c.username << " / " << c.phone;
    }
    // No refusal reached the service, and none of them blocks the same recovery object from a
    // correct request afterwards.
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_TRUE(recovery.send_otp("meena", "919876543210").ok);
}

TEST_F(RecoveryTest, AnAccountWithoutAMobileNumberSendsNothing) {
    set_phone(QString());
    auto step = recovery.send_otp(QStringLiteral("meena"), QStringLiteral("919876543210"));
    EXPECT_FALSE(step.ok);
    EXPECT_TRUE(step.message.contains("no registered mobile number"));
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(RecoveryTest, AWrongCodeKeepsTheStageAndTheRightOneStillPasses) {
    ASSERT_TRUE(recovery.send_otp("meena", "").ok);
    EXPECT_EQ(recovery.verify_otp("").message, "Please enter the verification code.");
    // A wrong code leaves the request open, so the right code passes below without a second send.
    auto wrong = recovery.verify_otp("111111");
    EXPECT_EQ(wrong.message, "Invalid Code: The code provided does not match the expected value");
    EXPECT_FALSE(recovery.verified());
    EXPECT_TRUE(recovery.verify_otp(kCode).ok);
    EXPECT_TRUE(recovery.verified());
}

TEST_F(RecoveryTest, NoNewPasswordWithoutAVerifiedCode) {
    const QString before = stored_hash();
    // Neither before any request, nor after a send, nor after a wrong code.
    EXPECT_FALSE(recovery.reset_password("newpass", "newpass").ok);
    ASSERT_TRUE(recovery.send_otp("meena", "").ok);
    auto refused = recovery.reset_password("newpass", "newpass");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Please verify the code sent to your mobile number first.");
    // The result is dropped on purpose: what counts is that the failed check does not unlock the
    // reset on the next line.
    recovery.verify_otp("111111");
    EXPECT_FALSE(recovery.reset_password("newpass", "newpass").ok);
    // A verified code counts for its own recovery only: a new request forgets it.
    ASSERT_TRUE(recovery.verify_otp(kCode).ok);
    ASSERT_TRUE(recovery.send_otp("meena", "").ok);
    EXPECT_FALSE(recovery.reset_password("newpass", "newpass").ok);
    EXPECT_EQ(stored_hash(), before);
}

TEST_F(RecoveryTest, NewPasswordChecksAndLostUser) {
    ASSERT_TRUE(recovery.send_otp("meena", "").ok);
    ASSERT_TRUE(recovery.verify_otp(kCode).ok);
    // The two values also differ here, so the message shows that the check for empty fields comes
    // before the comparison.
    EXPECT_EQ(recovery.reset_password("", "x").message, "Please fill both password fields.");
    EXPECT_EQ(recovery.reset_password("abc", "abd").message, "Passwords do not match.");
    {
        // The user goes after the code was verified, so the reset passes its earlier checks and
        // then finds no row to update.
        Session s;
        database::remove<User>(s, *owner.id);
        s.commit();
    }
    EXPECT_EQ(recovery.reset_password("abc", "abc").message, "User session lost. Please restart.");
}

TEST_F(RecoveryTest, CancelOnlyWhenAVerificationIsPending) {
    recovery.cancel_pending();
    EXPECT_TRUE(fake.requests().isEmpty());
    ASSERT_TRUE(recovery.send_otp("meena", "").ok);
    // Copied before the cancel, so the comparison does not depend on what the cancel does to the
    // recovery's own id.
    const QString id = recovery.request_id();
    recovery.cancel_pending();
    EXPECT_EQ(fake.cancelled(), QStringList{id});
}

TEST_F(RecoveryTest, AServiceThatNeverAnswers) {
    fake.fail(Failure::NoAnswer);
    // Must be set before the send, which runs into these limits because the fake gives no answer.
    recovery.timeouts = sms::Timeouts{300, 300, 300};
    auto step = recovery.send_otp("meena", "");
    EXPECT_FALSE(step.ok);
    EXPECT_EQ(step.message, "Network Error: The verification service did not answer in time.");
    // Without an answer there is no request id, so nothing counts as pending.
    EXPECT_TRUE(recovery.request_id().isEmpty());
}

// Text of more than four characters loses its last four to stars: 12345 keeps only the 1. Text of
// four or fewer is shown whole, and the + is put in front even of an empty number.
TEST(MaskPhoneTest, HidesTheLastFourCharacters) {
    EXPECT_EQ(mask_phone("919876543210"), "+91987654****");
    EXPECT_EQ(mask_phone("12345"), "+1****");
    EXPECT_EQ(mask_phone("1234"), "+1234");
    EXPECT_EQ(mask_phone(""), "+");
}

}  // namespace
