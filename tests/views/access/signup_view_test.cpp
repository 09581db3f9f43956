/*
 * Covers creating an account, from the sign-up form to the rows it stores, and the page that shows
 * the terms. One test goes through the main window to follow the move back to sign-in, and others
 * use the sign-up page alone to check refusals and a missing phone number. A layout test measures
 * the card in a shown page at two window sizes. The terms page is given both the shipped document
 * and files it cannot show.
 */
#include "support/qt_print.h"
#include "core/access/auth.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "views/shell/legal_view.h"
#include "views/access/login_view.h"
#include "views/shell/main_window.h"
#include "views/access/signup_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::DbTest;

namespace {

// The values are given by position, so the order of these members must match every initialiser
// below.
struct Form {
    const char* company;
    const char* full_name;
    const char* username;
    const char* email;
    const char* phone;
    const char* password;
    const char* confirm;
};

// Overwrites all seven text fields but leaves the agreement box alone, so each test sets that
// itself. The fields are cleared first because keyClicks adds to existing text.
void fill(SignupView& page, const Form& f) {
    const std::pair<QLineEdit*, const char*> pairs[] = {
        {page.company_input, f.company},   {page.fullname_input, f.full_name}, {page.username_input, f.username},
        {page.email_input, f.email},       {page.phone_input, f.phone},        {page.password_input, f.password},
        {page.confirm_input, f.confirm}};
    for (const auto& [edit, text] : pairs) {
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
}

// The blanks around the username must be gone from the stored row and from the sign-in page.
const Form kGood{"Sharma Traders", "Asha Sharma", "  asha ", "asha@example.com", "919812345678", "p", "p"};

TEST_F(DbTest, ASignUpThroughThePageLandsOnSignInWithTheCompanySeeded) {
    MainWindow w;
    w.show();
    // Stands in for the link on the sign-in page. The main window reacts to the signal.
    emit w.login_view->switch_to_signup();
    SignupView& page = *w.signup_view;
    fill(page, kGood);
    page.agree_checkbox->setChecked(true);
    QTest::mouseClick(page.signup_btn, Qt::LeftButton);

    // Checked straight after the click, without a wait: the account is created and the page
    // changed before the click returns.
    EXPECT_EQ(w.stacked_widget->currentWidget(), w.login_view);
    EXPECT_EQ(w.login_view->username_input->text(), "asha");
    EXPECT_EQ(page.success_label->text(), "Registration successful! Redirecting to Sign In...");
    EXPECT_TRUE(page.company_input->text().isEmpty());
    EXPECT_TRUE(page.confirm_input->text().isEmpty());
    // The text fields are emptied after a success, but the tick stays.
    EXPECT_TRUE(page.agree_checkbox->isChecked());

    Session s;
    const auto user = database::first<User>(s, QStringLiteral("username = ?"), {QStringLiteral("asha")});
    ASSERT_TRUE(user);
    EXPECT_EQ(user->phone, "919812345678");
    EXPECT_TRUE(user->is_owner);
    EXPECT_TRUE(auth::verify_password("p", user->hashed_password));
    const auto company = database::get<Company>(s, *user->company_id);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->name, "Sharma Traders");
    EXPECT_TRUE(database::get<Role>(s, *user->role_id));
    // A new company gets exactly one row of invoice settings. For units, only that there are some
    // is checked, so the default list can grow.
    EXPECT_EQ(database::count<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {*user->company_id}), 1);
    EXPECT_GT(database::count<Unit>(s, QStringLiteral("company_id = ?"), {*user->company_id}), 0);
}

TEST_F(DbTest, SignUpRefusals) {
    orva::testing::seed_company(QStringLiteral("taken"));
    struct Case {
        Form form;
        bool agree;
        const char* message;
    };
    // Each case passes the checks before the one it is meant to fail. The first breaks several
    // rules at once, with empty fields and "a" against "b", and still gets the agreement message.
    // An empty confirmation counts as a missing field, not as a mismatch.
    const Case cases[] = {
        // The agreement comes first, whatever else is wrong.
        {{"", "", "", "", "", "a", "b"}, false, "You must agree to the Terms & Privacy Policy to create an account."},
        {{"Co", "Name", "user1", "", "", "p", "p"}, true,
         "Company name, full name, username, email and password are required."},
        {{"Co", "Name", "user1", "u@x.in", "", "p", ""}, true,
         "Company name, full name, username, email and password are required."},
        {{"Co", "Name", "user1", "u@x.in", "", "p", "q"}, true, "Passwords do not match."},
        {{"Co", "Name", "taken", "u@x.in", "", "p", "p"}, true, "Username already exists."},
        {{"Co", "Name", "user1", "taken@example.com", "", "p", "p"}, true, "Email already exists."},
    };
    SignupView page;
    QSignalSpy success(&page, &SignupView::signup_success);
    // One page serves all cases. fill() and setChecked() replace the whole input, so nothing typed
    // for one case reaches the next.
    for (const Case& c : cases) {
        fill(page, c.form);
        page.agree_checkbox->setChecked(c.agree);
        QTest::mouseClick(page.signup_btn, Qt::LeftButton);
        EXPECT_EQ(page.error_label->text(), c.message);
        EXPECT_TRUE(page.error_label->isVisibleTo(&page));
        EXPECT_FALSE(page.success_label->isVisibleTo(&page));
        // What was typed stays for the next try.
        EXPECT_EQ(page.username_input->text(), c.form.username);
    }
    EXPECT_EQ(success.count(), 0);
    Session s;
    // The one user is the seeded owner, so no refused form left a row behind.
    EXPECT_EQ(database::count<User>(s), 1);
}

TEST_F(DbTest, WithoutAMobileNumberTheOwnerHasNoPhone) {
    SignupView page;
    QSignalSpy success(&page, &SignupView::signup_success);
    fill(page, {"Co", "Name", "nophone", "n@x.in", "", "p", "p"});
    page.agree_checkbox->setChecked(true);
    QTest::mouseClick(page.signup_btn, Qt::LeftButton);
    // ASSERT rather than EXPECT, because the signal's argument and the user row are read below
    // without a further check.
    ASSERT_EQ(success.count(), 1);
    EXPECT_EQ(success.at(0).at(0).toString(), "nophone");
    Session s;
    EXPECT_TRUE(database::first<User>(s, QStringLiteral("username = 'nophone'"))->phone.isEmpty());
}

// The sign-up card at the window's default and minimum sizes, with an error line showing: it scrolls
// rather than squeezing, so the logo and every field keep their natural sizes.
TEST_F(DbTest, TheSignUpCardScrollsInsteadOfSqueezing) {
    // The logo is read from beside the program, as the installed program has it.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("icon.png"));
    // True only if this test made the copy. An icon that was already there is neither overwritten
    // nor removed.
    const bool copied = !QFileInfo::exists(beside) &&
                        QFile::copy(QStringLiteral(ORVA_SOURCE_DIR "/resources/icon.png"), beside);
    // The page loads the logo while it is being built, so the copy can be removed as soon as the
    // constructor is done.
    SignupView page;
    if (copied) QFile::remove(beside);
    orva::testing::apply_program_style(&page);
    page.show();
    QTest::mouseClick(page.signup_btn, Qt::LeftButton);  // the box is unticked: the error line shows
    ASSERT_TRUE(page.error_label->isVisible());

    auto* card = page.findChild<QFrame*>(QStringLiteral("auth_card"));
    ASSERT_NE(card, nullptr);
    QScrollArea* scroll = nullptr;
    // Climbs from the card to the nearest scroll area. The card is not its direct child, since a
    // scroll area puts its viewport in between.
    for (QWidget* p = card->parentWidget(); p && !scroll; p = p->parentWidget()) scroll = qobject_cast<QScrollArea*>(p);
    ASSERT_NE(scroll, nullptr);

    QLabel* logo = nullptr;
    // The logo is recognised by having a picture. If the icon was not found, the pointer stays
    // null and the next check fails.
    for (QLabel* l : card->findChildren<QLabel*>())
        if (!l->pixmap().isNull()) logo = l;
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->pixmap().size(), QSize(70, 70));

    // The page area of the default window and of the minimum one.
    for (const QSize size : {QSize(1200, 750), QSize(950, 650)}) {
        SCOPED_TRACE(size.height());
        page.resize(size);
        // Lets the layout settle after the resize, before any height is read.
        QTest::qWait(10);
        EXPECT_GE(logo->height(), 70);
        // A squeezed field would be lower than its size hint. The height must match exactly, so
        // stretching fails as well.
        for (QLineEdit* field : card->findChildren<QLineEdit*>()) EXPECT_EQ(field->height(), field->sizeHint().height());
        const QStringList cramped = orva::testing::cramped_widgets(&page);
        EXPECT_TRUE(cramped.isEmpty()) << cramped.join('\n').toStdString();
    }
    // Scrolled to the end, the last button is reachable.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTest::qWait(10);
    // Puts the button into the viewport's coordinates, where the whole rectangle must fit. The
    // page still has the smaller size, 950 by 650, from the last round.
    const QRect last(page.signin_btn->mapTo(scroll->viewport(), QPoint(0, 0)), page.signin_btn->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(last));
}

// Reads the document from the source tree, so a change to that heading in the terms also has to be
// made here.
TEST(LegalViewTest, RendersTheShippedTermsAsMarkdown) {
    LegalView page;
    const QString shipped = QStringLiteral(ORVA_SOURCE_DIR "/resources/terms_and_privacy.md");
    ASSERT_TRUE(QFileInfo::exists(shipped));
    page.load_document_from(shipped);
    const QString text = page.text_browser->toPlainText();
    EXPECT_TRUE(text.contains("What Orva System keeps on your computer"));
    EXPECT_FALSE(text.contains("## "));  // headings rendered, not shown as source
    EXPECT_TRUE(page.text_browser->isReadOnly());
    EXPECT_TRUE(page.text_browser->openExternalLinks());

    QSignalSpy back(&page, &LegalView::back_to_signup);
    QTest::mouseClick(page.back_btn, Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
}

TEST(LegalViewTest, MissingOrUnreadableTermsShowARedNotice) {
    QTemporaryDir dir;
    LegalView page;
    // The directory is new and empty, so this path names a file that does not exist.
    page.load_document_from(dir.filePath(QStringLiteral("terms_and_privacy.md")));
    EXPECT_EQ(page.text_browser->toPlainText(), "Error: terms_and_privacy.md file not found.");
    EXPECT_TRUE(page.text_browser->toHtml().contains("#ff0000"));

    QFile bad(dir.filePath(QStringLiteral("bad.md")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The bytes FF and FE do not occur in UTF-8. The blank after \xfe is needed: without it the
    // "b" of "broken" would be read as another hex digit.
    bad.write("# Terms\n\xff\xfe broken");
    // Closing writes the buffered bytes out, so the page finds them when it opens the file.
    bad.close();
    page.load_document_from(bad.fileName());
    EXPECT_TRUE(page.text_browser->toPlainText().contains("not valid UTF-8"));
}

}  // namespace
