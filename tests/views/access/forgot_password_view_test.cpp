/*
 * Drives the password recovery page with simulated keys and clicks, from asking for a code to
 * signing in with the new password. A fake SMS service stands behind it, and the fixture stores an
 * owner with a phone number and shows the page. Tests judge the page by its visible stage and
 * message line, and the service by what the fake recorded. Besides the full path they cover going
 * back, a failed send and a service that stays silent.
 */
#include "support/qt_print.h"
#include "core/access/auth.h"
#include "fakes/fake_sms_verify.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"
#include "views/access/forgot_password_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::FakeSmsVerify;

namespace {

// GoogleTest builds a new fixture for each test. The page is a member, so it is constructed before
// SetUp installs the fake, and it is destroyed before the fake because it is declared after it.
class ForgotPasswordViewTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        fake.install();
        owner = orva::testing::seed_company(QStringLiteral("meena")).owner;
        Session s;
        // to_stage_two types only the user name, so the number the code goes to has to be stored
        // with the user and committed before the page asks for it.
        owner.phone = QStringLiteral("919876543210");
        database::update(s, owner);
        s.commit();
        // isVisible() is false for the children of a window that is not shown, so without this
        // stage() would stay 0.
        page.show();
    }
    // Runs while the fake and the page still exist, after failed tests too.
    void TearDown() override { sms::reload_sms_settings(); }

    // Gives the first visible container, or 0 when none is; it does not check that the others are
    // hidden.
    int stage() const {
        if (page.req_container->isVisible()) return 1;
        if (page.otp_container->isVisible()) return 2;
        if (page.reset_container->isVisible()) return 3;
        return 0;
    }
    bool info_is_red() const { return page.info_label->styleSheet().contains("#b71c1c"); }

    // A failed ASSERT leaves only this helper; the calling test goes on, and its later checks may
    // fail as well.
    void to_stage_two() {
        QTest::keyClicks(page.username_input, "meena");
        QTest::mouseClick(page.req_btn, Qt::LeftButton);
        ASSERT_EQ(stage(), 2) << page.info_label->text().toStdString();
    }

    FakeSmsVerify fake;
    User owner;
    ForgotPasswordView page;
};

TEST_F(ForgotPasswordViewTest, TheThreeStagesThroughThePage) {
    dialogs::Recorder recorder;
    QSignalSpy back(&page, &ForgotPasswordView::back_to_login);
    EXPECT_EQ(stage(), 1);
    EXPECT_EQ(page.subtitle_label->text(), "Verify your identity with SMS OTP");

    to_stage_two();
    // Of the stored 919876543210 the first eight digits stay readable and the last four, 3210, are
    // masked.
    EXPECT_EQ(page.subtitle_label->text(), "OTP sent to +91987654****");
    EXPECT_EQ(page.info_label->text(), "OTP sent successfully. Please check your device.");
    EXPECT_FALSE(info_is_red());
    EXPECT_TRUE(page.otp_input->hasFocus());

    QTest::keyClicks(page.otp_input, "000000");
    QTest::mouseClick(page.verify_btn, Qt::LeftButton);
    EXPECT_EQ(stage(), 2);
    EXPECT_EQ(page.info_label->text(), "Invalid Code: The code provided does not match the expected value");
    EXPECT_TRUE(info_is_red());

    // keyClicks adds to what the field holds, so the wrong code has to be erased before the right
    // one is typed.
    page.otp_input->clear();
    QTest::keyClicks(page.otp_input, FakeSmsVerify::kCode);
    QTest::mouseClick(page.verify_btn, Qt::LeftButton);
    ASSERT_EQ(stage(), 3);
    EXPECT_EQ(page.subtitle_label->text(), "Set your new password");
    EXPECT_EQ(page.info_label->text(), "Code verified successfully. Enter your new password below.");

    QTest::keyClicks(page.pass_input, "fresh1");
    QTest::keyClicks(page.confirm_input, "fresh2");
    QTest::mouseClick(page.reset_btn, Qt::LeftButton);
    EXPECT_EQ(page.info_label->text(), "Passwords do not match.");
    page.confirm_input->clear();
    QTest::keyClicks(page.confirm_input, "fresh1");
    QTest::mouseClick(page.reset_btn, Qt::LeftButton);

    // Exactly one dialog in the whole run: the mismatched passwords were reported on the message
    // line alone.
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].title, "Success");
    EXPECT_EQ(recorder.shown[0].text, "Password reset successful! You can now sign in with your new password.");
    // Back was never clicked here, so the successful reset itself sends the user to the sign-in
    // page.
    EXPECT_EQ(back.count(), 1);
    EXPECT_FALSE(auth::authenticate_user("meena", "secret").ok);
    EXPECT_TRUE(auth::authenticate_user("meena", "fresh1").ok);
    // The page is ready for the next recovery.
    EXPECT_EQ(stage(), 1);
    EXPECT_TRUE(page.username_input->text().isEmpty());
    EXPECT_TRUE(page.recovery.request_id().isEmpty());
    EXPECT_FALSE(page.info_label->isVisible());
}

TEST_F(ForgotPasswordViewTest, BackCancelsAPendingVerification) {
    QSignalSpy back(&page, &ForgotPasswordView::back_to_login);
    QTest::mouseClick(page.back_btn, Qt::LeftButton);  // nothing pending: nothing sent
    EXPECT_TRUE(fake.requests().isEmpty());
    to_stage_two();
    // Read before the click, while the verification is still pending, to compare with the id the
    // fake was told to cancel.
    const QString id = page.recovery.request_id();
    QTest::mouseClick(page.back_btn, Qt::LeftButton);
    EXPECT_EQ(fake.cancelled(), QStringList{id});
    // Two clicks, two signals: the first one left the page as well, though there was nothing to
    // cancel.
    EXPECT_EQ(back.count(), 2);
    EXPECT_EQ(stage(), 1);
    EXPECT_EQ(page.subtitle_label->text(), "Verify your identity with SMS OTP");
}

TEST_F(ForgotPasswordViewTest, AFailedSendStaysOnStageOneInRed) {
    // Set before the click, because the request goes out and is answered while the click is being
    // handled.
    fake.fail(FakeSmsVerify::Failure::Http500);
    QTest::keyClicks(page.username_input, "meena");
    QTest::keyClicks(page.phone_input, "919876543210");
    QTest::mouseClick(page.req_btn, Qt::LeftButton);
    EXPECT_EQ(stage(), 1);
    EXPECT_EQ(page.info_label->text(), "API Error (HTTP 500): Failed to connect to verification service.");
    EXPECT_TRUE(info_is_red());
    EXPECT_EQ(page.username_input->text(), "meena");
}

TEST_F(ForgotPasswordViewTest, AServiceThatNeverAnswersGivesTheButtonsBack) {
    fake.fail(FakeSmsVerify::Failure::NoAnswer);
    page.recovery.timeouts = sms::Timeouts{300, 300, 300};
    QTest::keyClicks(page.username_input, "meena");
    bool disabled_while_waiting = false;
    // Fires while mouseClick below has not returned, which works only because the page keeps
    // events running as it waits. The timeouts must outlast these 100 ms; otherwise the buttons
    // are already back when the timer looks, and the flag stays false.
    QTimer::singleShot(100, &page, [&] { disabled_while_waiting = !page.req_btn->isEnabled() && !page.back_btn->isEnabled(); });
    QTest::mouseClick(page.req_btn, Qt::LeftButton);
    EXPECT_TRUE(disabled_while_waiting);
    EXPECT_EQ(page.info_label->text(), "Network Error: The verification service did not answer in time.");
    EXPECT_TRUE(page.req_btn->isEnabled());
    EXPECT_EQ(stage(), 1);
}

}  // namespace
