/*
 * Edits the signed-in user's profile through the page's own fields and save button, then compares
 * the page, the emitted user, the dialogs and the stored row. Each test seeds an owner with a
 * known creation date and loads the page with a copy whose date differs, which shows what the page
 * reads from the database. Refusals appear in the error line and leave the row alone, while a save
 * raises one dialog. The last page test repeats the path inside the workspace, where a saved name
 * must also reach the bar.
 */
#include "support/qt_print.h"
#include "core/access/auth.h"
#include "core/access/profile.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"
#include "views/access/profile_view.h"
#include "views/shell/workspace_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

// The page is built before SetUp seeds the owner, so it holds no user until a test calls
// load_user().
class ProfileViewTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        owner = orva::testing::seed_company(QStringLiteral("kiran")).owner;
        Session s;
        // The late hour makes a shifted time visible: 23:30 moved on by 5:30 would be 05:00 on 6
        // March, and the page would show the wrong day.
        owner.created_at = QDateTime(QDate(2026, 3, 5), QTime(23, 30));
        database::update(s, owner);
        s.commit();
    }
    // Reads the row afresh in its own session, so it sees what the page committed. The result is
    // dereferenced unchecked, so the account must still exist.
    User stored() {
        Session s;
        return *database::get<User>(s, *owner.id);
    }
    // Replaces the field's text by keystrokes. An empty text just leaves the field cleared.
    void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // The user as the sign-in page hands it over: no creation time of its own.
    User handed_over() {
        User u = owner;
        // A page that trusted this value would show today's date instead of 05 March 2026.
        u.created_at = QDateTime::currentDateTimeUtc();
        return u;
    }

    User owner;
    ProfileView page;
    dialogs::Recorder recorder;
};

TEST_F(ProfileViewTest, ShowsTheUserWithTheStoredJoinDate) {
    page.load_user(handed_over());
    EXPECT_EQ(page.full_name_input->text(), owner.full_name);
    EXPECT_EQ(page.username_input->text(), "kiran");
    EXPECT_TRUE(page.username_input->isReadOnly());
    EXPECT_EQ(page.email_input->text(), owner.email);
    // The letter comes from the full name. The username "kiran" would have given "K".
    EXPECT_EQ(page.avatar_lbl->text(), "O");
    EXPECT_EQ(page.joined_lbl->text(), "Member since 05 March 2026");
}

TEST_F(ProfileViewTest, NameAndEmailChangeKeepsThePassword) {
    page.load_user(handed_over());
    QSignalSpy updated(&page, &ProfileView::profile_updated);
    // The blanks around the name are there to be trimmed. The password fields stay empty, which
    // makes this a save without a password change.
    type(page.full_name_input, "  kiran rao ");
    type(page.email_input, "kiran@rao.in");
    QTest::mouseClick(page.save_btn, Qt::LeftButton);

    ASSERT_EQ(updated.count(), 1);
    const User saved = updated.at(0).at(0).value<User>();
    EXPECT_EQ(saved.full_name, "kiran rao");
    EXPECT_EQ(saved.email, "kiran@rao.in");
    EXPECT_EQ(stored().full_name, "kiran rao");
    EXPECT_EQ(stored().hashed_password, owner.hashed_password);
    // The avatar follows the saved name, with its first letter raised to a capital: "kiran rao"
    // gives "K".
    EXPECT_EQ(page.avatar_lbl->text(), "K");
    EXPECT_EQ(page.joined_lbl->text(), "Member since 05 March 2026");
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].title, "Saved");
    EXPECT_EQ(recorder.shown[0].text, "Profile updated successfully.");
}

TEST_F(ProfileViewTest, RefusalsWriteNothing) {
    page.load_user(handed_over());
    struct Case {
        const char* name;
        const char* email;
        const char* current;
        const char* fresh;
        const char* confirm;
        const char* message;
    };
    // The rows follow the order of the checks: name, email, current password, length,
    // confirmation. Anything typed as the current password counts as a wish to change it, so the
    // right password with an empty new one is refused for length. "abcde" has five characters and
    // fails, while "abcdef" passes that check and fails only against "abcdeg".
    const Case cases[] = {
        {" ", "a@b.in", "", "", "", "Full name is required."},
        {"Name", "  ", "", "", "", "Email is required."},
        {"Name", "a@b.in", "wrong", "abcdef", "abcdef", "Current password is incorrect."},
        {"Name", "a@b.in", "wrong", "", "", "Current password is incorrect."},
        {"Name", "a@b.in", "secret", "", "", "New password must be at least 6 characters."},
        {"Name", "a@b.in", "secret", "abcde", "abcde", "New password must be at least 6 characters."},
        {"Name", "a@b.in", "secret", "abcdef", "abcdeg", "New password and confirmation do not match."},
    };
    for (const Case& c : cases) {
        type(page.full_name_input, c.name);
        type(page.email_input, c.email);
        type(page.current_pw, c.current);
        type(page.new_pw, c.fresh);
        type(page.confirm_pw, c.confirm);
        QTest::mouseClick(page.save_btn, Qt::LeftButton);
        EXPECT_EQ(page.error_lbl->text(), c.message);
        EXPECT_TRUE(page.error_lbl->isVisibleTo(&page));
        // A refusal leaves the typed passwords in place for the next try.
        EXPECT_EQ(page.current_pw->text(), c.current);
    }
    EXPECT_TRUE(recorder.shown.empty());
    EXPECT_EQ(stored().full_name, owner.full_name);
    EXPECT_EQ(stored().hashed_password, owner.hashed_password);
}

TEST_F(ProfileViewTest, APasswordChangeStoresAHashThatVerifies) {
    page.load_user(handed_over());
    type(page.current_pw, "secret");
    // Exactly six characters, the shortest new password the page accepts.
    type(page.new_pw, "sixsix");
    type(page.confirm_pw, "sixsix");
    QTest::mouseClick(page.save_btn, Qt::LeftButton);
    ASSERT_EQ(recorder.shown.size(), 1u);
    // The stored value is a hash, so the new password is checked through verify_password, and the
    // old one must no longer match.
    EXPECT_TRUE(auth::verify_password("sixsix", stored().hashed_password));
    EXPECT_FALSE(auth::verify_password("secret", stored().hashed_password));
    EXPECT_TRUE(page.current_pw->text().isEmpty());
    // The next change is checked against the new password.
    type(page.current_pw, "secret");
    type(page.new_pw, "another");
    type(page.confirm_pw, "another");
    QTest::mouseClick(page.save_btn, Qt::LeftButton);
    EXPECT_EQ(page.error_lbl->text(), "Current password is incorrect.");
}

TEST_F(ProfileViewTest, TheCurrentPasswordIsCheckedAgainstTheStoredRecord) {
    page.load_user(handed_over());
    // Recovered elsewhere after this sign-in: the page's copy of the hash is out of date.
    {
        Session s;
        // stored() reads the row in a session of its own. This block's session writes the new hash
        // and is closed before the page saves.
        User u = stored();
        u.hashed_password = auth::hash_password("recovered");
        database::update(s, u);
        s.commit();
    }
    type(page.current_pw, "secret");
    type(page.new_pw, "chosen1");
    type(page.confirm_pw, "chosen1");
    QTest::mouseClick(page.save_btn, Qt::LeftButton);
    EXPECT_EQ(page.error_lbl->text(), "Current password is incorrect.");
    // Only the current password is typed again. The new one and its confirmation still hold
    // "chosen1" from the refused attempt.
    type(page.current_pw, "recovered");
    QTest::mouseClick(page.save_btn, Qt::LeftButton);
    EXPECT_TRUE(auth::verify_password("chosen1", stored().hashed_password));
}

TEST_F(ProfileViewTest, AGoneAccountAndNoUser) {
    page.load_user(handed_over());
    {
        Session s;
        database::remove<User>(s, *owner.id);
        s.commit();
    }
    // The page still shows the user it loaded, but saving looks the row up again and finds it
    // gone.
    QTest::mouseClick(page.save_btn, Qt::LeftButton);
    EXPECT_EQ(page.error_lbl->text(), "User not found.");
    page.load_user(std::nullopt);  // logout: fields stay as they were
    EXPECT_EQ(page.username_input->text(), "kiran");
    QTest::mouseClick(page.save_btn, Qt::LeftButton);  // nothing shown: nothing happens
    // Covers both clicks: neither the missing account nor the empty page raises a dialog.
    EXPECT_TRUE(recorder.shown.empty());
}

// The real page inside the workspace: opened with the signed-in user, and a saved name reaches the bar.
TEST_F(ProfileViewTest, TheWorkspaceOpensThePageAndShowsTheSavedName) {
    // The workspace has a profile page of its own, so the fixture's page is not used in this test.
    WorkspaceView w;
    w.set_user(handed_over());
    QTest::mouseClick(w.user_name_label, Qt::LeftButton);
    ASSERT_EQ(w.current_index(), Page::Profile);
    EXPECT_EQ(w.profile_view->username_input->text(), "kiran");
    EXPECT_EQ(w.profile_view->joined_lbl->text(), "Member since 05 March 2026");

    type(w.profile_view->full_name_input, "Kiran Rao");
    QTest::mouseClick(w.profile_view->save_btn, Qt::LeftButton);
    // The save reaches both the label and the workspace's current_user, so what opens next works
    // with the new name.
    EXPECT_EQ(w.user_name_label->text(), "Kiran Rao");
    EXPECT_EQ(w.current_user->full_name, "Kiran Rao");
    // Opening the page again shows the saved record, not the one handed over at sign-in.
    QTest::mouseClick(w.user_name_label, Qt::LeftButton);
    EXPECT_EQ(w.profile_view->full_name_input->text(), "Kiran Rao");
}

// These are plain functions and need no database. An empty name falls back to "U", an invalid date
// gives no text at all, and the day is padded to two digits, so 1 becomes "01".
TEST(ProfileTextTest, AvatarLetterAndJoinDate) {
    EXPECT_EQ(profile::avatar_letter("anita"), "A");
    EXPECT_EQ(profile::avatar_letter(""), "U");
    EXPECT_EQ(profile::member_since_text(QDateTime()), "");
    EXPECT_EQ(profile::member_since_text(QDateTime(QDate(2025, 12, 1), QTime(0, 0))), "Member since 01 December 2025");
}

}  // namespace
