// The partner download dialogs for real: the supplier choice and the typed code, the "download"
// right checked by the dialog itself, the summary of what was stored, the warning when nothing was,
// a failed fetch, and the product list's Download button reaching the dialog through the workspace.
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/catalog/products_view.h"
#include "views/partners/partner_download_dialog.h"
#include "views/shell/dialogs.h"
#include "views/shell/workspace_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::FakeFirestore;

namespace {

// Runs the dialogs that download a partner's products or schemes, with a fake directory as the
// source and a temporary database as the target. A test seeds suppliers and partner data, opens a
// dialog, enters a code and calls run, which presses the button and waits for the end. The result
// is then read from the status text, the progress bar and the stored products. download_complete
// comes only when something was stored, so run's answer separates a useful download from one that
// ended with a warning or an error.
class DownloadDialog : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        seeded = orva::testing::seed_company();
    }
    // The Orva code is what makes a supplier selectable in the dialog. The list is filled when the
    // dialog is built, so suppliers have to be added before that.
    void add_supplier(const QString& name, const QString& code) {
        orva::testing::add_record<Supplier>([&](Supplier& s) {
            s.name = name;
            s.orva_code = code;
            s.company_id = seeded.company_id;
        });
    }
    // Starts the download and waits for its end; whether download_complete came.
    bool run(PartnerDownloadDialog& dialog) {
        QSignalSpy complete(&dialog, &PartnerDownloadDialog::download_complete);
        QTest::mouseClick(dialog.download_btn, Qt::LeftButton);
        // Read straight after the click: the download goes on in the background, and the code
        // field is locked until it ends.
        EXPECT_EQ(dialog.download_btn->text(), "  Downloading…");
        EXPECT_FALSE(dialog.code_input->isEnabled());
        // Waits for the running state and not for download_complete, which doesn't come when
        // nothing is stored and would cost the full timeout.
        EXPECT_TRUE(orva::testing::wait_until([&] { return !dialog.running(); }, 20000));
        EXPECT_TRUE(dialog.code_input->isEnabled());
        return complete.count() == 1;
    }
    // Counts in a new read session, so it sees what the download has committed.
    qint64 products() {
        Session s(Session::Access::Read);
        return database::count<Product>(s, "company_id = ?", {seeded.company_id});
    }
    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
};

TEST_F(DownloadDialog, AChosenSupplierFillsTheCodeAndTheSummarySaysWhatWasStored) {
    add_supplier("Zed Traders", "7654321");
    add_supplier("Acme", "1111111");
    fake.seed_partner_master("units", "7654321", "Jar");
    fake.seed_partner_product("7654321", {{"name", "Green Tea"}, {"code", "T1"}, {"base_unit_name", "Jar"}});
    DownloadProductsDialog dialog(seeded.company_id, seeded.owner);
    EXPECT_EQ(dialog.windowTitle(), "Download Products from Orva Network");
    // One entry that is no supplier comes first, then the two suppliers by name, so Acme is at 1
    // although it was added second.
    ASSERT_EQ(dialog.supplier_combo->count(), 3);
    EXPECT_EQ(dialog.supplier_combo->itemText(1), "Acme  [1111111]");
    EXPECT_EQ(dialog.supplier_combo->itemText(2), "Zed Traders  [7654321]");
    dialog.supplier_combo->setCurrentIndex(2);
    // setCurrentIndex doesn't emit activated, which Qt keeps for a user's choice, so the signal
    // that fills in the code is sent by hand.
    emit dialog.supplier_combo->activated(2);
    EXPECT_EQ(dialog.code_input->text(), "7654321");

    EXPECT_TRUE(run(dialog));
    // The bar ends at 100 after a success. After a failed fetch it goes back to 0.
    EXPECT_EQ(dialog.progress_bar->value(), 100);
    EXPECT_EQ(dialog.status_level(), PartnerDownloadDialog::Level::Success);
    EXPECT_EQ(dialog.status_label->text().toStdString(),
              "✅  Download complete!\n\n  🆕 1 new product(s) added\n  📏 1 unit(s) added");
    EXPECT_EQ(products(), 1);

    // A partner that only adds a unit still gets a summary: it stored something.
    fake.seed_partner_master("units", "1111111", "Crate");
    orva::testing::retype(dialog.code_input, "1111111");
    EXPECT_TRUE(run(dialog));
    // The summary lists only what was added: with no new product there is no product line.
    EXPECT_EQ(dialog.status_label->text().toStdString(), "✅  Download complete!\n\n  📏 1 unit(s) added");
}

// Takes one dialog through its unhappy ends in turn: no code, a code without schemes, a scheme
// that can't be stored and no connection.
TEST_F(DownloadDialog, NothingFoundNothingStoredAndAFailedFetch) {
    DownloadSchemesDialog dialog(seeded.company_id, seeded.owner);
    EXPECT_EQ(dialog.status_label->text(), "ℹ  No Orva-connected suppliers found. Enter a Orva code manually above.");
    // With an empty code the click is refused at once and no download starts.
    QTest::mouseClick(dialog.download_btn, Qt::LeftButton);
    EXPECT_EQ(dialog.status_label->text(), "⚠  Please select a supplier or enter a Orva code.");
    EXPECT_FALSE(dialog.running());

    orva::testing::retype(dialog.code_input, "5555555");
    EXPECT_FALSE(run(dialog));
    EXPECT_EQ(dialog.status_label->text(), "⚠  No schemes found for this Orva code.");

    // The scheme is found but names product X1, which this company doesn't have, so it is skipped.
    fake.seed_partner_scheme("5555555", {{"name", "Bulk"}, {"discount_value", 2.0}, {"product_codes", QVariantList{"X1"}}});
    // Nothing was stored, so there is no download_complete. The dialog shows a warning with the
    // reason and not a success.
    EXPECT_FALSE(run(dialog));
    EXPECT_EQ(dialog.status_level(), PartnerDownloadDialog::Level::Warning);
    EXPECT_EQ(dialog.status_label->text().toStdString(),
              "⚠  No scheme was stored.\n\n⚠️ 1 error(s):\n"
              "  • Scheme 'Bulk': none of its 1 product(s) is in this company — skipped.");

    firebase::set_firebase_settings(FakeFirestore::unreachable_settings());
    EXPECT_FALSE(run(dialog));
    EXPECT_EQ(dialog.progress_bar->value(), 0);
    EXPECT_EQ(dialog.status_label->text(), "❌  No internet connection. Please check your network.");
}

// The dialog must refuse by itself, whatever the page that opened it has checked.
TEST_F(DownloadDialog, TheDialogChecksTheDownloadRightItself) {
    fake.seed_partner_product("7654321", {{"name", "Green Tea"}, {"code", "T1"}});
    // May view and create products, not download them.
    const User clerk = orva::testing::add_role_user(seeded.company_id, "clerk", {{"products", {"view", "create"}}});
    DownloadProductsDialog dialog(seeded.company_id, clerk);
    EXPECT_FALSE(dialog.download_btn->isEnabled());
    EXPECT_EQ(dialog.status_label->text(), "You do not have permission to download products.");
    orva::testing::retype(dialog.code_input, "7654321");
    // Called directly to go past the disabled button, so start_download has to check the right
    // again.
    dialog.start_download();
    EXPECT_FALSE(dialog.running());
    EXPECT_EQ(products(), 0);
}

TEST_F(DownloadDialog, TheProductListsDownloadButtonOpensTheDialog) {
    fake.seed_partner_product("7654321", {{"name", "Green Tea"}, {"code", "T1"}});
    WorkspaceView w;
    w.set_user(seeded.owner);
    w.products_view->load_products(seeded.company_id);
    dialogs::Recorder rec;
    int opened = 0;
    // Takes the place of the dialog's event loop while the products page waits in its click. The
    // returns are cast to int because a lambda with several returns needs a single type.
    rec.on_exec = [&](QDialog* d) {
        auto* dialog = qobject_cast<DownloadProductsDialog*>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        ++opened;
        EXPECT_EQ(dialog->company_id, seeded.company_id);
        dialog->show();
        orva::testing::retype(dialog->code_input, "7654321");
        EXPECT_TRUE(run(*dialog));
        // The dialog ends as rejected and the product still shows in the list below, so the reload
        // doesn't depend on how the dialog is closed.
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(w.products_view->download_btn->isEnabled());
    QTest::mouseClick(w.products_view->download_btn, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(products(), 1);
    EXPECT_EQ(w.products_view->table->rowCount(), 1);  // reloaded after the download
}

}  // namespace
