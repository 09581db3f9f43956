// The partners network page for real against the loopback directory: the own profile left out, the
// search, logos and contacts in the table, the copy action, and which addresses the mail and website
// buttons open.
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/partners/orva_partners_view.h"
#include "views/shell/dialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::FakeFirestore;

namespace {

// Runs the partners page against a fake directory: profiles are seeded, a refresh fetches them,
// and the table, clipboard and recorded dialogs are compared. Links go to a replacement opener
// that only writes down the address, so no browser or mail program starts. The page finishes its
// fetch after the call returns, so the tests go through the fixture's refresh, which waits for the
// end. This helper supplies a logo, a blue 120 by 36 PNG drawn in memory and encoded as a data
// URI.
QString png_uri() {
    QImage image(120, 36, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
}

// Gives each test a company with a known code, a page bound to it and a list of the addresses it
// tried to open.
class PartnersPage : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        seeded = orva::testing::seed_company();
        Session s;
        // The company code decides which profile is the own one, and a profile seeded under
        // 1111111 is left out of the table.
        s.exec("UPDATE company SET company_code = '1111111' WHERE id = ?", {seeded.company_id});
        s.commit();
        // The opener is set on the class and not on one page, so it outlives the page. It captures
        // this fixture, which is why TearDown has to clear it.
        OrvaPartnersView::set_url_opener_for_tests([this](const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        page = std::make_unique<OrvaPartnersView>();
        page->company_id = seeded.company_id;
    }
    void TearDown() override {
        OrvaPartnersView::set_url_opener_for_tests({});
        FakeFirestoreTest::TearDown();
    }
    // Fetches the directory and waits for the end, checking that the button is busy meanwhile and
    // usable again afterwards. The spy exists before the call so that the signal isn't missed. A
    // timeout leaves this function alone; the test that called it goes on.
    void refresh() {
        QSignalSpy done(page.get(), &OrvaPartnersView::refresh_finished);
        page->refresh_partners();
        EXPECT_EQ(page->refresh_btn->text(), " Loading...");
        EXPECT_FALSE(page->refresh_btn->isEnabled());
        ASSERT_TRUE(done.wait(20000));
        EXPECT_EQ(page->refresh_btn->text(), " Refresh");
        EXPECT_TRUE(page->refresh_btn->isEnabled());
    }
    // Finds a button by object name inside a cell's widget. The result is null both when the cell
    // has no widget and when the widget has no such button, and a test uses that to show that a
    // button is missing.
    QToolButton* button(int row, int column, const char* name) {
        QWidget* cell = page->table->cellWidget(row, column);
        return cell ? cell->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
    }
    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
    std::unique_ptr<OrvaPartnersView> page;
    QStringList opened;
};

TEST_F(PartnersPage, TheDirectoryWithoutTheOwnProfileAndItsContacts) {
    fake.seed_company_profile("1111111", {{"company_name", "Own Co"}});
    // A profile with awkward but usable values: markup in the name, spaces around the city and a
    // website without a scheme.
    fake.seed_company_profile("2222222", {{"company_name", "<b>Acme</b> Foods"}, {"city", " Pune "}, {"state", "Maharashtra"},
                                          {"mobile", "98450 12345"}, {"email", "sales@acme.example"},
                                          {"website", "acme.example"}, {"logo_base64", png_uri()}});
    // A profile whose contact values can't be used: no real e-mail address, a script link and a
    // logo that isn't an image.
    fake.seed_company_profile("3333333", {{"company_name", "Bharat Oil"}, {"email", "not an address"},
                                          {"website", "javascript:alert(1)"}, {"logo_base64", "%%%"}});
    dialogs::Recorder rec;
    refresh();
    // Three profiles are seeded and the own one is left out.
    ASSERT_EQ(page->table->rowCount(), 2);
    EXPECT_EQ(page->table->item(0, 1)->text(), "<b>Acme</b> Foods");
    // The city is trimmed, then joined to the state with a comma.
    EXPECT_EQ(page->table->item(0, 2)->text(), "Pune, Maharashtra");
    auto* logo = qobject_cast<QLabel*>(page->table->cellWidget(0, 0));
    ASSERT_NE(logo, nullptr);
    // The 120 by 36 logo is halved to 60 by 18, so its proportions are kept.
    EXPECT_EQ(logo->pixmap().size(), QSize(60, 18));
    // An unreadable logo, a missing place and a missing phone number each show a dash, and a dash
    // gets no copy button.
    EXPECT_EQ(page->table->item(1, 0)->text(), "—");
    EXPECT_EQ(page->table->item(1, 2)->text(), "—");
    EXPECT_EQ(page->table->item(1, 3)->text(), "—");
    EXPECT_EQ(button(1, 3, "copy_phone_btn"), nullptr);
    auto* phone = page->table->cellWidget(0, 3)->findChild<QLabel*>();
    // Directory text is written by other companies, so the label must show it as plain characters
    // and not render it as markup.
    EXPECT_EQ(phone->textFormat(), Qt::PlainText);

    QTest::mouseClick(button(0, 3, "copy_phone_btn"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "98450 12345");
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Copied Phone Number '98450 12345' to clipboard.");

    QTest::mouseClick(button(0, 5, "mail_btn"), Qt::LeftButton);
    QTest::mouseClick(button(0, 5, "web_btn"), Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{"mailto:sales@acme.example", "https://acme.example"}));
    // An invalid address or a script link opens nothing and says why.
    QTest::mouseClick(button(1, 5, "mail_btn"), Qt::LeftButton);
    QTest::mouseClick(button(1, 5, "web_btn"), Qt::LeftButton);
    // Still the two addresses from the first row. The buttons of the second row were pressed but
    // reached no opener.
    EXPECT_EQ(opened.size(), 2);
    // One copy message and two warnings, in the order of the clicks.
    ASSERT_EQ(rec.shown.size(), 3u);
    EXPECT_EQ(rec.shown[1].title, "Invalid Email");
    EXPECT_EQ(rec.shown[2].title, "Invalid Website");

    // The digits occur in Bharat Oil's code and in none of its visible texts, so the search covers
    // the code as well.
    orva::testing::retype(page->search_input, "3333");
    ASSERT_EQ(page->table->rowCount(), 1);
    EXPECT_EQ(page->table->item(0, 1)->text(), "Bharat Oil");
    // The search stays across a refresh.
    refresh();
    EXPECT_EQ(page->table->rowCount(), 1);
}

// The contacts by keys alone: a copy button is marked and pressed where its cell is current, the
// Actions column marks only the enabled actions, and Enter on a plain cell presses nothing.
TEST_F(PartnersPage, ContactsAreReachedFromTheKeyboard) {
    fake.seed_company_profile("2222222", {{"company_name", "Acme Foods"}, {"mobile", "98450 12345"},
                                          {"email", "sales@acme.example"}, {"website", "acme.example"}});
    fake.seed_company_profile("3333333", {{"company_name", "Bharat Oil"}, {"website", "bharat.example"}});
    dialogs::Recorder rec;
    refresh();
    ASSERT_EQ(page->table->rowCount(), 2);
    // The window has to be shown and active, or the table would not hold the keyboard focus that
    // the keys below rely on.
    orva::testing::show_active(page.get());
    ListTable* table = page->table;
    table->setFocus(Qt::TabFocusReason);
    // Column 1 is the company name, a plain cell without a button.
    table->setCurrentCell(0, 1);
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_TRUE(rec.shown.empty());
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Right);  // "Phone Number"
    // Two steps to the right lead from column 1 to column 3, where the copy button is marked
    // without any further key.
    ASSERT_TRUE(table->marked_action());
    EXPECT_EQ(table->marked_action()->objectName(), "copy_phone_btn");
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(QApplication::clipboard()->text(), "98450 12345");
    EXPECT_EQ(rec.texts(), QStringList{"Copied Phone Number '98450 12345' to clipboard."});
    QTest::keyClick(table, Qt::Key_Right);
    // One more step reaches the e-mail column. Space presses the marked button just as Enter does.
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(QApplication::clipboard()->text(), "sales@acme.example");

    // Bharat Oil has no e-mail: the mark skips the disabled envelope, and Left goes past it back to
    // the row's cells (its e-mail cell holds no button).
    QTest::keyClick(table, Qt::Key_Down);
    // End jumps to the last column, which holds the actions.
    QTest::keyClick(table, Qt::Key_End);
    ASSERT_TRUE(table->marked_action());
    EXPECT_EQ(table->marked_action()->objectName(), "web_btn");
    QTest::keyClick(table, Qt::Key_Left);
    EXPECT_EQ(table->marked_action(), nullptr);
    QTest::keyClick(table, Qt::Key_End);
    // The same website button is reached again, and this time it is pressed.
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{"https://bharat.example"});
    // On Acme's row, where the envelope is enabled, the first place is its own again.
    QTest::keyClick(table, Qt::Key_Up);
    ASSERT_TRUE(table->marked_action());
    EXPECT_EQ(table->marked_action()->objectName(), "mail_btn");
    QTest::keyClick(table, Qt::Key_Space);
    // Two addresses in the order of the key presses: Enter on Bharat Oil's website, then Space on
    // Acme's envelope.
    EXPECT_EQ(opened, (QStringList{"https://bharat.example", "mailto:sales@acme.example"}));
}

// A fetch that fails must not empty the list: the partners of the last good fetch stay, and the
// reason is shown.
TEST_F(PartnersPage, AFailedFetchKeepsTheTable) {
    fake.seed_company_profile("2222222", {{"company_name", "Acme Foods"}});
    dialogs::Recorder rec;
    refresh();
    ASSERT_EQ(page->table->rowCount(), 1);
    // Switched only after a first good refresh, so that there are rows to keep.
    firebase::set_firebase_settings(FakeFirestore::unreachable_settings());
    // The same helper serves for the failure, as the page also signals the end and frees its
    // button when a fetch fails.
    refresh();
    EXPECT_EQ(page->table->rowCount(), 1);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Fetch Failed");
    EXPECT_EQ(rec.shown[0].text, "Could not load partners:\nNo internet connection. Please check your network.");
}

}  // namespace
