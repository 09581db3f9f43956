/*
 * Runs the SMS verification client against a fake service on this machine and checks both sides:
 * the requests the service recorded and the message the caller gets. The fixture installs the fake
 * before each test, and tests that need other settings change a copy of the fake's and set it
 * whole. A parameterized suite goes through the service's failures, and the remaining tests cover
 * timeouts, an unreachable or unsuitable address, and where the settings come from. Settings and
 * credential store are shared by the whole process, so whatever a test replaces must be put back.
 */
#include "support/qt_print.h"
#include "core/access/credential_store.h"
#include "core/cloud/sms_verify.h"
#include "fakes/fake_sms_verify.h"

#include <QSettings>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace orva;
using orva::testing::FakeSmsVerify;
using Failure = FakeSmsVerify::Failure;

namespace {

class SmsClientTest : public ::testing::Test {
protected:
    void SetUp() override { fake.install(); }
    // Reading the settings afresh drops whatever a test put in place with set_sms_settings(), so
    // it does not reach the next one.
    void TearDown() override { sms::reload_sms_settings(); }

    // No message may ever carry the credentials or the service's address.
    static void expect_no_secrets(const QString& message) {
        EXPECT_FALSE(message.contains(QLatin1String(FakeSmsVerify::kApiKey))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String(FakeSmsVerify::kApiSecret))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("127.0.0.1"))) << message.toStdString();
    }

    FakeSmsVerify fake;
};

TEST_F(SmsClientTest, SendPostsTheCredentialsInTheBodyNeverInTheAddress) {
    const sms::CallResult r = sms::send_code(QStringLiteral("919876543210"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(r.request_id.isEmpty());
    const auto sent = fake.requests_to(sms::kSendPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    // Addresses tend to end up in logs, so the query must be empty and everything has to travel in
    // the form body.
    EXPECT_TRUE(sent[0].query.isEmpty());
    // The secret holds a '+', which must survive form encoding.
    EXPECT_EQ(sent[0].form.value("api_secret"), FakeSmsVerify::kApiSecret);
    EXPECT_EQ(sent[0].form.value("api_key"), FakeSmsVerify::kApiKey);
    EXPECT_EQ(sent[0].form.value("number"), "919876543210");
    EXPECT_EQ(sent[0].form.value("brand"), "DodoVod");
}

TEST_F(SmsClientTest, CheckAndCancelUseTheirPaths) {
    const QString id = sms::send_code(QStringLiteral("919876543210")).request_id;
    const sms::CallResult wrong = sms::check_code(id, QStringLiteral("000000"));
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.message, "Invalid Code: The code provided does not match the expected value");
    // The same id is used again after the wrong code: one failed attempt does not use up the
    // verification.
    EXPECT_TRUE(sms::check_code(id, QString::fromLatin1(FakeSmsVerify::kCode)).ok);

    const QString second = sms::send_code(QStringLiteral("919876543210")).request_id;
    // Cancelling gives no result to check, so the fake's own record and the request it received
    // are the evidence.
    sms::cancel_verification(second);
    EXPECT_EQ(fake.cancelled(), QStringList{second});
    const auto control = fake.requests_to(sms::kControlPath);
    ASSERT_EQ(control.size(), 1);
    EXPECT_EQ(control[0].form.value("cmd"), "cancel");
    EXPECT_TRUE(control[0].query.isEmpty());
    for (const auto& r : fake.requests()) EXPECT_EQ(r.method, "POST");
}

TEST_F(SmsClientTest, WrongCredentialsComeBackAsTheServiceRefusal) {
    sms::SmsSettings s = fake.settings();
    // Only the secret differs from the working settings, so the refusal can have no other cause.
    s.api_secret = QStringLiteral("not-the-secret-0000000000");
    sms::set_sms_settings(s);
    const sms::CallResult r = sms::send_code(QStringLiteral("919876543210"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Vonage Error: Bad Credentials");
}

struct FailureCase {
    // The name becomes the end of the test's name, so it may hold only letters and digits and must
    // be unique within the suite.
    const char* name;
    Failure failure;
    const char* send_message;
    const char* check_message;
};

// The first base brings the fake and its set-up, the second supplies GetParam(); each entry of the
// table below runs as its own test.
class SmsFailureTest : public SmsClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SmsFailureTest, EachFailureHasItsMessage) {
    // The id is fetched while the service still works. After fail() no new one could be had, and
    // check_code() would then be tried without a real verification behind it.
    const QString id = sms::send_code(QStringLiteral("919876543210")).request_id;
    fake.fail(GetParam().failure);
    const sms::CallResult sent = sms::send_code(QStringLiteral("919876543210"));
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.message, GetParam().send_message);
    const sms::CallResult checked = sms::check_code(id, QString::fromLatin1(FakeSmsVerify::kCode));
    EXPECT_FALSE(checked.ok);
    EXPECT_EQ(checked.message, GetParam().check_message);
    expect_no_secrets(sent.message);
    expect_no_secrets(checked.message);
}

// The same failure reads differently for sending and checking, so each entry holds both texts.
// ServiceError passes on the service's own words, while ServiceErrorBare shows the client's
// fallback wording. Http500 and Http401 differ only in the number shown.
INSTANTIATE_TEST_SUITE_P(
    Replies, SmsFailureTest,
    ::testing::Values(
        FailureCase{"ServiceError", Failure::ServiceError, "Vonage Error: Invalid value for param: number",
                    "Invalid Code: Invalid value for param: number"},
        FailureCase{"ServiceErrorBare", Failure::ServiceErrorBare, "Vonage Error: Failed to send OTP", "Invalid Code: Verification failed"},
        FailureCase{"Http500", Failure::Http500, "API Error (HTTP 500): Failed to connect to verification service.",
                    "API Error (HTTP 500): Failed to verify code."},
        FailureCase{"Http401", Failure::Http401, "API Error (HTTP 401): Failed to connect to verification service.",
                    "API Error (HTTP 401): Failed to verify code."},
        FailureCase{"NotJson", Failure::NotJson, "Network Error: The verification service sent a reply that could not be read.",
                    "Verification Error: The verification service sent a reply that could not be read."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(SmsClientTest, AServerThatNeverAnswersTimesOut) {
    fake.fail(Failure::NoAnswer);
    // The last argument is the time limit in milliseconds; 300 keeps the test from sitting through
    // the default one.
    const sms::CallResult sent = sms::send_code(QStringLiteral("919876543210"), 300);
    EXPECT_EQ(sent.message, "Network Error: The verification service did not answer in time.");
    // The id and the code can be made up, since the service does not answer at all and so cannot
    // judge them.
    const sms::CallResult checked = sms::check_code(QStringLiteral("x"), QStringLiteral("1"), 300);
    EXPECT_EQ(checked.message, "Verification Error: The verification service did not answer in time.");
    sms::cancel_verification(QStringLiteral("x"), 300);  // returns, reports nothing
}

TEST_F(SmsClientTest, NoServiceAtTheAddress) {
    // The probe borrows a free port from the system and gives it back, which leaves an address
    // where nobody listens. The port must be read before close(), because a closed server reports
    // 0. The address is on loopback, so it passes the check for secure addresses and the
    // connection itself is what fails.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    sms::SmsSettings s = fake.settings();
    s.base_url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    sms::set_sms_settings(s);
    const sms::CallResult r = sms::send_code(QStringLiteral("919876543210"));
    EXPECT_EQ(r.message, "Network Error: Could not reach the verification service. Please check the internet connection.");
    expect_no_secrets(r.message);
}

TEST_F(SmsClientTest, WithoutSettingsNothingIsSent) {
    sms::set_sms_settings(sms::SmsSettings{});
    const sms::CallResult r = sms::send_code(QStringLiteral("919876543210"));
    EXPECT_EQ(r.message, "Network Error: The SMS verification service is not set up on this computer.");
    // The refusal must come before any request, so the fake, which is still running, has recorded
    // nothing.
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SmsClientTest, CredentialsGoOnlyToASecureAddress) {
    // The three fail for different reasons: plain http to another machine, a scheme other than
    // http or https even though the host is loopback, and text that is no address. They share one
    // message.
    for (const char* base : {"http://sms.example.invalid", "ftp://127.0.0.1", "not an address"}) {
        sms::SmsSettings s = fake.settings();
        s.base_url = QString::fromLatin1(base);
        sms::set_sms_settings(s);
        EXPECT_EQ(sms::send_code(QStringLiteral("919876543210")).message,
                  "Network Error: The SMS verification service must be reached over a secure (https) address.")
            << base;
    }
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST(SmsSettingsTest, AddressAndKeyFromTheSettingsStoreSecretFromTheCredentialStore) {
    QSettings store(QStringLiteral("OrvaSystem"), QStringLiteral("SmsVerify"));
    // The blanks around the address are there on purpose: the value read back below must be
    // trimmed.
    store.setValue("base_url", " https://sms.example.invalid ");
    store.setValue("api_key", "0a1b2c3d");
    // A secret in the plain settings must not be used. It differs from the one in the credential
    // store, so the check below shows which of the two was taken.
    store.setValue("api_secret", "plain-file-secret-ignored");
    store.sync();
    auto secrets = std::make_shared<orva::MemoryCredentialStore>();
    secrets->entries.insert(sms::kApiSecretKey, "abcdefghijklmnopqrstuvwxy");
    // The credential store is global, so the one in use is remembered and put back at the end.
    const auto previous = orva::secret_store();
    orva::set_secret_store(secrets);
    sms::reload_sms_settings();
    const sms::SmsSettings s = sms::sms_settings();
    EXPECT_EQ(s.base_url, "https://sms.example.invalid");
    EXPECT_EQ(s.api_key, "0a1b2c3d");
    EXPECT_EQ(s.api_secret, "abcdefghijklmnopqrstuvwxy");
    // Without a credential store the secret is missing and the service counts as not set up.
    secrets->available = false;
    // The settings are loaded again so that the store's new state shows in them.
    sms::reload_sms_settings();
    EXPECT_TRUE(sms::sms_settings().api_secret.isEmpty());
    EXPECT_FALSE(sms::sms_settings().configured());
    orva::set_secret_store(previous);
    store.clear();
    // This comes last, after the old store is back and the settings are cleared; an earlier reload
    // could still pick up this test's values.
    sms::reload_sms_settings();
}

}  // namespace
