// The scheme master page for real: a scheme typed into the dialog and saved, the list's expiry marks,
// the upload against the loopback document store (a lost connection is a failure) and the download
// dialog opened from the page.
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/partners/partner_download_dialog.h"
#include "views/partners/schemes_view.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::FakeFirestore;

namespace {

// Exercises the scheme master page together with the dialogs it opens, using a temporary database
// and a fake document store. SetUp leaves a page loaded with an empty scheme list and two products
// to link. Modal dialogs are worked from the recorder's on_exec, which must be set before the
// button is clicked because the click returns only after the handler has. Rows written directly to
// the database reach the table only after load_schemes(), while uploads run in the background and
// are awaited through upload_finished.
class SchemesPage : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        // Expiry marks are relative to today, so the tests count days from this fixed 10 March
        // 2027.
        fix_clock(QDateTime(QDate(2027, 3, 10), QTime(10, 0)));
        seeded = orva::testing::seed_company();
        soap = orva::testing::add_product(seeded.company_id, [](Product& p) { p.name = "Soap"; p.code = "S1"; });
        tea = orva::testing::add_product(seeded.company_id, [](Product& p) { p.name = "Tea"; p.code = "T1"; });
        page = std::make_unique<SchemesView>();
        page->set_user(seeded.owner);
        page->load_schemes(seeded.company_id);
    }
    // Writes the row behind the page's back; a test that reads the table must call load_schemes()
    // afterwards. A null date stands for a scheme that never expires.
    void add_scheme(const QString& name, const QDate& expiry) {
        orva::testing::add_record<Scheme>([&](Scheme& s) {
            s.name = name;
            s.company_id = seeded.company_id;
            s.discount_value = 5;
            s.expiry_date = expiry;
        });
    }
    // Uploaded documents are named after the company code, so the upload test needs one set first.
    void set_code() {
        Session s;
        s.exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {seeded.company_id});
        s.commit();
    }
    // Declared before page, so it is destroyed after it and the database outlives the view.
    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
    qint64 soap = 0, tea = 0;
    std::unique_ptr<SchemesView> page;
};

TEST_F(SchemesPage, ASchemeTypedIntoTheDialogIsStoredWithItsTickedProducts) {
    dialogs::Recorder rec;
    QSignalSpy changed(page.get(), &SchemesView::schemes_changed);
    rec.on_exec = [&](QDialog* d) {
        auto* dialog = qobject_cast<SchemeDialog*>(d);
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), "New Scheme");
        // The surrounding blanks must be gone from the stored name, which is compared with
        // "Monsoon Sale" below.
        QTest::keyClicks(dialog->name_input, "  Monsoon Sale ");
        // Flat is chosen before the value because the percentage mode caps the field at 100 and
        // would cut 500 down.
        dialog->flat_radio->click();
        dialog->value_input->setValue(500);
        // Tea ticked, then hidden by the filter: still linked.
        dialog->product_list->item(1)->setCheckState(Qt::Checked);
        QTest::keyClicks(dialog->product_filter, "soa");
        EXPECT_TRUE(dialog->product_list->item(1)->isHidden());
        // A new scheme starts with no expiry ticked. This click unticks it; otherwise the date set
        // next would not be stored.
        dialog->no_expiry_check->click();
        dialog->expiry_input->setDate(QDate(2027, 4, 1));
        // Switching to percentage lowers 500 to 100; back to flat keeps 100, typed again to 500.
        dialog->percentage_radio->click();
        EXPECT_DOUBLE_EQ(dialog->value_input->value(), 100.0);
        dialog->flat_radio->click();
        dialog->value_input->setValue(500);
        QTest::mouseClick(dialog->save_btn, Qt::LeftButton);
        // Hands the dialog's own outcome back to the page, as a real modal loop would, so the page
        // reacts to a save or a refusal.
        return dialog->result();
    };
    QTest::mouseClick(page->add_btn, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);

    Session s(Session::Access::Read);
    const auto sc = database::first<Scheme>(s, "company_id = ?", {seeded.company_id});
    ASSERT_TRUE(sc.has_value());
    EXPECT_EQ(sc->name, "Monsoon Sale");
    EXPECT_EQ(sc->discount_type, "flat");
    EXPECT_DOUBLE_EQ(sc->discount_value, 500.0);
    EXPECT_EQ(sc->expiry_date, QDate(2027, 4, 1));
    // Exactly one link, to Tea: the filter hid its row without clearing the tick, and the visible
    // but unticked Soap was not linked.
    const auto links = database::select<SchemeProduct>(s, "scheme_id = ?", {*sc->id});
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].product_id, tea);
    ASSERT_EQ(page->table->rowCount(), 1);
    EXPECT_EQ(page->table->item(0, 5)->text(), "₹500.00 flat");
    EXPECT_EQ(page->table->item(0, 6)->text(), "01-04-2027");

    // Saving the same name again is refused on the dialog's error line.
    rec.on_exec = [&](QDialog* d) {
        auto* dialog = qobject_cast<SchemeDialog*>(d);
        dialog->show();
        QTest::keyClicks(dialog->name_input, "Monsoon Sale");
        dialog->value_input->setValue(5);
        QTest::mouseClick(dialog->save_btn, Qt::LeftButton);
        EXPECT_EQ(dialog->error_label->text(), "A scheme with this name already exists.");
        return dialog->result();
    };
    QTest::mouseClick(page->add_btn, Qt::LeftButton);
    // Still 1 from the first save: a refused dialog neither stores a scheme nor announces a
    // change.
    EXPECT_EQ(changed.count(), 1);
}

// Covers both edges of the marks with today at 10 March. The 9th is expired, the 10th still counts
// as valid, the 17th (today plus 7) is the last day marked as soon, and the 18th is plain. The
// letters in front of the names fix the row order the loop relies on.
TEST_F(SchemesPage, TheExpiryColumnMarksSoonAndExpiredSchemes) {
    add_scheme("A Expired", QDate(2027, 3, 9));
    add_scheme("B Today", QDate(2027, 3, 10));
    add_scheme("C Week", QDate(2027, 3, 17));
    add_scheme("D Later", QDate(2027, 3, 18));
    add_scheme("E Never", {});
    page->load_schemes();
    ASSERT_EQ(page->table->rowCount(), 5);
    const QStringList texts = {"⚠ 09-03-2027  Expired", "10-03-2027", "17-03-2027", "18-03-2027", "— Never —"};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(page->table->item(r, 6)->text(), texts[r]) << r;
    EXPECT_TRUE(page->table->item(0, 6)->font().strikeOut());
    EXPECT_EQ(page->table->item(0, 0)->background().color(), QColor(0xff, 0xf0, 0xf0));
    EXPECT_EQ(page->table->item(1, 6)->foreground().color(), QColor(0xb4, 0x53, 0x09));
    EXPECT_EQ(page->table->item(2, 6)->foreground().color(), QColor(0xb4, 0x53, 0x09));
    EXPECT_FALSE(page->table->item(3, 6)->font().strikeOut());
    // The search keeps the marks.
    orva::testing::retype(page->search_input, "expired");
    ASSERT_EQ(page->table->rowCount(), 1);
    EXPECT_TRUE(page->table->item(0, 6)->font().strikeOut());
}

TEST_F(SchemesPage, UploadWithoutConnectionIsAFailureAndWithOneIsComplete) {
    set_code();
    add_scheme("Diwali", QDate(2027, 3, 31));
    dialogs::Recorder rec;
    // A fresh spy for each run keeps a signal from the first upload from satisfying the second.
    // The ASSERT leaves only this lambda, so the size checks after each run() are what stop the
    // test.
    auto run = [&] {
        QSignalSpy done(page.get(), &SchemesView::upload_finished);
        QTest::mouseClick(page->upload_btn, Qt::LeftButton);
        // Read straight after the click, while the upload is still running: the disabled button
        // prevents a second one from starting alongside it.
        EXPECT_EQ(page->upload_btn->text(), " Uploading...");
        EXPECT_FALSE(page->upload_btn->isEnabled());
        ASSERT_TRUE(done.wait(20000));
        EXPECT_EQ(page->upload_btn->text(), " Upload");
        EXPECT_TRUE(page->upload_btn->isEnabled());
    };
    firebase::set_firebase_settings(FakeFirestore::unreachable_settings());
    run();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Cloud Sync Error");
    EXPECT_EQ(rec.shown[0].text, "Failed to sync cloud schemes: No internet connection. Please check your network.");

    // Points the settings back at the fake store, so the same page succeeds without being rebuilt.
    fake.install();
    run();
    // The recorder was not cleared, so the count includes the earlier error and the new message is
    // at index 1.
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].title, "Upload Complete");
    EXPECT_EQ(rec.shown[1].text, "✅ Successfully uploaded/updated 1 scheme(s) to cloud.");
    // The document id is company code, underscore and scheme name; the date travels in ISO form,
    // unlike the day-first form in the table.
    EXPECT_EQ(fake.values("schemes", "1234567_Diwali")->value("expiry_date").toString(), "2027-03-31");
}

TEST_F(SchemesPage, DownloadOpensTheDialogAndReloadsAfterIt) {
    fake.seed_partner_scheme("7654321", {{"name", "Partner Deal"}, {"discount_value", 4.0}});
    dialogs::Recorder rec;
    rec.on_exec = [&](QDialog* d) {
        auto* dialog = qobject_cast<DownloadSchemesDialog*>(d);
        EXPECT_NE(dialog, nullptr);
        // EXPECT_NE does not stop the handler, and an ASSERT cannot be used in a lambda that
        // returns a value, so a wrong dialog type is left here before it is dereferenced.
        if (!dialog) return int(QDialog::Rejected);
        dialog->show();
        QSignalSpy complete(dialog, &PartnerDownloadDialog::download_complete);
        QTest::keyClicks(dialog->code_input, " 7654321 ");
        QTest::mouseClick(dialog->download_btn, Qt::LeftButton);
        EXPECT_TRUE(complete.wait(20000));
        EXPECT_TRUE(dialog->status_label->text().startsWith("✅  Download complete!\n\n  🆕 1 new scheme(s) added"))
            << dialog->status_label->text().toStdString();
        // Rejected on purpose: the page has to reload after the dialog closes whatever its result,
        // or the row checked below would be missing.
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(page->download_btn, Qt::LeftButton);
    ASSERT_EQ(page->table->rowCount(), 1);
    EXPECT_EQ(page->table->item(0, 0)->text(), "Partner Deal");
    EXPECT_EQ(page->table->item(0, 1)->text(), "Inactive");
}

}  // namespace
