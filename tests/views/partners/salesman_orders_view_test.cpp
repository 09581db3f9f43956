// The salesman orders page against the loopback document store: the list newest first with its
// filter, one order taken over by its Download button, a bulk run with a failure, and the warnings.
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/partners/salesman_orders_view.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace orva;
using namespace orva::views;
using orva::testing::add_record;

namespace {

// Drives a SalesmanOrdersView through its widgets against a temporary database and a fake order
// store. The fixture writes the company, customer and product locally and five orders remotely,
// and tests then compare what the page shows, what lands in salesorder and what changes in the
// store. Loading is asynchronous: refresh_btn goes disabled when a fetch starts and enabled when
// it ends, so a test waits on it before reading reloaded rows. Imports finish inside the click, so
// their results are checked directly after it. A dialogs::Recorder is created before the page so
// that message boxes are recorded and can be compared.
class SalesmanOrdersPage : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        // The clock is fixed one day after the newest order, so nothing here depends on the day of
        // the run.
        fix_clock(QDateTime(QDate(2026, 6, 28), QTime(9, 0)));
        seeded = orva::testing::seed_company("owner", "Own Traders");
        company = seeded.company_id;
        // The company code links local data to remote orders: order() writes the same 1234567, and
        // a fetch without a code ends in a warning.
        exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {company});
        const User ravi = orva::testing::add_role_user(company, "ravi", {});
        exec("UPDATE user SET is_salesman = 1 WHERE id = ?", {*ravi.id});
        customer = orva::testing::add_customer(company, "Sharma Stores");
        // The product's base unit has to be the PCS that the order lines name, so its id is looked
        // up among the units of the seeded company.
        const qint64 pcs = scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        orva::testing::add_product(company, [&](Product& p) {
            p.code = "SOAP1";
            p.base_unit_id = pcs;
        });
        // Seeded out of date order on purpose: 20, 27 and 25 June must come out as ORD-2, ORD-3,
        // ORD-1, which neither the seeding order nor the order numbers would give.
        fake.seed("salesman_orders", "d-old", order("ORD-1", "2026-06-20T10:00:00Z", "SOAP1"));
        fake.seed("salesman_orders", "d-new", order("ORD-2", "2026-06-27T23:30:00Z", "SOAP1"));
        // No product with the code NOPE is stored locally, so this order is listed like the others
        // but fails when it is imported.
        fake.seed("salesman_orders", "d-bad", order("ORD-3", "2026-06-25T08:00:00Z", "NOPE"));
        // The other orders carry no downloaded field at all, and the page treats that as pending.
        QVariantMap done = order("ORD-0", "2026-06-01T08:00:00Z", "SOAP1");
        done["downloaded"] = true;
        fake.seed("salesman_orders", "d-done", done);
        // Same shape as the rest but under another company's code, so it would show up as a fourth
        // pending row if the query did not restrict by code.
        fake.seed("salesman_orders", "d-foreign", [&] {
            QVariantMap o = order("ORD-9", "2026-06-26T08:00:00Z", "SOAP1");
            o["company_code"] = "7654321";
            return o;
        }());
    }
    // Commits at once, so sessions opened later, such as the one in scalar(), see the change.
    static void exec(const QString& sql, const QVariantList& params) {
        Session s;
        s.exec(sql, params);
        s.commit();
    }
    static QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        Session s(Session::Access::Read);
        return s.scalar(sql, params);
    }
    // One line of quantity 1 at a rate of 118.00, tax included: subtotal 100.00 plus tax 18.00
    // gives the total of 118.00. Only the product code varies between importable and failing
    // orders.
    QVariantMap order(const QString& id, const QString& date, const QString& code) const {
        return {{"company_code", "1234567"},
                {"order_id", id},
                {"order_date", date},
                {"customer_id", customer},
                {"customer_name", "Sharma Stores"},
                {"salesman_name", "Ravi"},
                {"salesman_email", "ravi@example.com"},
                {"total_amount", 118.0},
                {"subtotal", 100.0},
                {"tax_amount", 18.0},
                {"items", QVariantList{QVariantMap{{"product_code", code},
                                                   {"product_name", "Soap"},
                                                   {"unit", "PCS"},
                                                   {"quantity", 1},
                                                   {"rate", 118.0},
                                                   {"amount", 118.0}}}}};
    }
    std::unique_ptr<SalesmanOrdersView> loaded_page() {
        auto page = std::make_unique<SalesmanOrdersView>();
        page->set_user(seeded.owner);
        load(*page);
        return page;
    }
    // The button must already be disabled when the call returns, which shows that the fetch is
    // under way; its return to enabled marks the end, whether the fetch worked or failed.
    void load(SalesmanOrdersView& page) {
        page.load_firebase_orders(company);
        EXPECT_FALSE(page.refresh_btn->isEnabled());
        EXPECT_TRUE(orva::testing::wait_until([&] { return page.refresh_btn->isEnabled(); }));
    }
    // Column 7 holds the Actions widget with Preview first and Download second, hence at(1).
    // Adding or reordering buttons there breaks this helper.
    QPushButton* download_button(SalesmanOrdersView& page, int row) {
        return page.table->cellWidget(row, 7)->findChildren<QPushButton*>().at(1);
    }
    qint64 sales_orders() { return scalar("SELECT count(*) FROM salesorder WHERE company_id = ?", {company}).toLongLong(); }

    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
    qint64 company = 0, customer = 0;
};

}  // namespace

TEST_F(SalesmanOrdersPage, ListsPendingOrdersNewestFirstAndFilters) {
    dialogs::Recorder rec;
    auto page = loaded_page();
    ASSERT_EQ(page->table->rowCount(), 3);  // the downloaded one is filtered out; the foreign code is not fetched
    EXPECT_EQ(page->table->item(0, 1)->text(), "ORD-2");
    EXPECT_EQ(page->table->item(1, 1)->text(), "ORD-3");
    EXPECT_EQ(page->table->item(2, 1)->text(), "ORD-1");
    EXPECT_EQ(page->table->item(0, 2)->text(), "Ravi (ravi@example.com)");
    EXPECT_EQ(page->table->item(0, 4)->text(), "2026-06-27 23:30");
    EXPECT_EQ(page->table->item(0, 5)->text(), "118.00");
    EXPECT_EQ(page->table->item(0, 6)->text(), "Pending");

    // Lower-case typing finds ORD-3, so the search ignores case. The row count is read without a
    // wait because filtering works on orders already fetched.
    QTest::keyClicks(page->search_input, "ord-3");
    ASSERT_EQ(page->table->rowCount(), 1);
    EXPECT_EQ(page->table->item(0, 1)->text(), "ORD-3");
    page->search_input->clear();
    // ORD-0 was hidden by the filter rather than dropped, so changing the status brings it up
    // without a new fetch.
    page->status_combo->setCurrentText("Downloaded");
    ASSERT_EQ(page->table->rowCount(), 1);
    EXPECT_FALSE(page->table->cellWidget(0, 0)->isEnabled());
    EXPECT_FALSE(download_button(*page, 0)->isEnabled());
    // The one visible row has a disabled tick box, so the bulk run finds nothing to do and says so
    // instead of importing ORD-0 again.
    QTest::mouseClick(page->bulk_btn, Qt::LeftButton);
    EXPECT_EQ(rec.texts(), QStringList{"No pending orders selected."});
    EXPECT_TRUE(rec.shown.back().title == "Download Selected");
}

TEST_F(SalesmanOrdersPage, DownloadTakesOneOrderOverAndMarksIt) {
    dialogs::Recorder rec;
    auto page = loaded_page();
    QSignalSpy imported(page.get(), &SalesmanOrdersView::orders_imported);
    // Row 0 is ORD-2, the newest. The click returns after the import is complete, so the checks
    // below need no wait.
    QTest::mouseClick(download_button(*page, 0), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Success");
    EXPECT_EQ(rec.shown[0].text, "Order ORD-2 imported successfully!\nGenerated Local SO: SO0001");
    EXPECT_EQ(imported.size(), 1);
    EXPECT_EQ(sales_orders(), 1);
    // The order's 23:30 UTC on 27 June is stored as 05:00 on 28 June, a shift of five and a half
    // hours, while the list shows the unshifted 23:30. The cloud id kept is the document id d-new,
    // not the order number.
    EXPECT_EQ(scalar("SELECT cloud_order_id || ' ' || so_date FROM salesorder"), "d-new 2026-06-28 05:00:00.000000");
    EXPECT_TRUE(fake.values("salesman_orders", "d-new")->value("downloaded").toBool());
    // The reload that follows shows the order as taken.
    ASSERT_TRUE(orva::testing::wait_until([&] { return page->refresh_btn->isEnabled() && page->table->rowCount() == 2; }));
}

// Nothing is ticked here first, because pending rows start out ticked. ORD-3 sits in the middle
// row, so two successes show that a failure does not end the run.
TEST_F(SalesmanOrdersPage, BulkRunReportsEachFailureAndStillReloads) {
    dialogs::Recorder rec;
    auto page = loaded_page();
    QSignalSpy imported(page.get(), &SalesmanOrdersView::orders_imported);
    QTest::mouseClick(page->bulk_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Warning);
    EXPECT_EQ(rec.shown[0].title, "Bulk Import Finished");
    EXPECT_EQ(rec.shown[0].text,
              "Import Finished!\n\nSuccessfully Imported: 2\nFailed: 1\n\nErrors:\n"
              "Order ORD-3: Product 'Soap' (Code: NOPE) is not registered locally. Please sync products first.");
    EXPECT_EQ(sales_orders(), 2);
    // The signal comes once for the whole run, not once for each imported order.
    EXPECT_EQ(imported.size(), 1);
    // Lets a reload still in flight finish before the page is destroyed.
    EXPECT_TRUE(orva::testing::wait_until([&] { return page->refresh_btn->isEnabled(); }));
}

TEST_F(SalesmanOrdersPage, WarnsWithoutACodeAndOnAFailedFetch) {
    dialogs::Recorder rec;
    auto page = loaded_page();
    ASSERT_EQ(page->table->rowCount(), 3);
    // The order query goes out as a POST, so failing that method alone is enough to break the
    // fetch.
    fake.fail(orva::testing::FakeFirestore::Failure::Http500, orva::testing::FakeFirestore::only("POST"));
    // Without an argument the page reuses the company given to the earlier load.
    page->load_firebase_orders();
    ASSERT_TRUE(orva::testing::wait_until([&] { return page->refresh_btn->isEnabled(); }));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Firestore Error");
    EXPECT_TRUE(rec.shown[0].text.startsWith("Failed to pull orders: Firebase query error (500)")) << rec.shown[0].text.toStdString();
    EXPECT_EQ(page->table->rowCount(), 3);  // the earlier list stays

    // The code is read again on each load, so clearing it now affects a page that is already open.
    exec("UPDATE company SET company_code = NULL WHERE id = ?", {company});
    rec.shown.clear();
    page->load_firebase_orders();
    // No wait is needed: the missing code is noticed before a request is started, so the button
    // stays enabled.
    EXPECT_EQ(rec.texts(), QStringList{"Company code not found. Please register company first in Settings."});
    EXPECT_TRUE(page->refresh_btn->isEnabled());
}

// The rows by keys alone: Enter previews, Space on the tick box unticks it for the bulk run, and the
// Actions column marks only what may be pressed, so a downloaded order is never taken again.
TEST_F(SalesmanOrdersPage, RowsAreWorkedFromTheKeyboard) {
    dialogs::Recorder rec;
    QStringList opened;
    // Takes the place of a dialog's modal loop; noting the titles shows which preview was opened
    // and how often.
    rec.on_exec = [&](QDialog* d) {
        opened << d->windowTitle();
        return int(QDialog::Accepted);
    };
    auto page = loaded_page();
    // Key presses and focus need a shown, active window, which the mouse-driven tests above do
    // without.
    orva::testing::show_active(page.get());
    ListTable* table = page->table;
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentCell(0, 1);
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{"Preview Salesman Order: ORD-2"});

    // ORD-3 names a product not kept here: it is unticked by Space on its tick box.
    table->setCurrentCell(1, 0);
    auto* tick = qobject_cast<QCheckBox*>(table->cellWidget(1, 0));
    ASSERT_TRUE(tick);
    EXPECT_EQ(table->marked_action(), tick);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_FALSE(tick->isChecked());
    // With ORD-3 unticked the same run that failed once above ends with no failure and no error
    // section in its text.
    QTest::mouseClick(page->bulk_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Import Finished!\n\nSuccessfully Imported: 2\nFailed: 0");
    EXPECT_EQ(sales_orders(), 2);
    ASSERT_TRUE(orva::testing::wait_until([&] { return page->refresh_btn->isEnabled(); }));

    // A downloaded order: Download is disabled, so the mark stays on Preview and Space previews.
    page->status_combo->setCurrentText("Downloaded");
    ASSERT_GE(table->rowCount(), 1);
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentCell(0, 1);
    // End jumps to the last column, Actions, where the mark lands on the first button that may be
    // pressed.
    QTest::keyClick(table, Qt::Key_End);
    ASSERT_TRUE(table->marked_action());
    EXPECT_EQ(table->marked_action()->objectName(), "preview_btn");
    QTest::keyClick(table, Qt::Key_Right);
    EXPECT_EQ(table->marked_action()->objectName(), "preview_btn");
    opened.clear();
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(sales_orders(), 2);
    // On a pending order Right reaches Download, and Enter takes the order over.
    page->status_combo->setCurrentText("Pending Download");
    ASSERT_EQ(table->rowCount(), 1);
    table->setFocus(Qt::TabFocusReason);
    // After two imports only ORD-3 is still pending. Its Actions cell starts with the mark on
    // Preview, so one Right moves it to Download.
    table->setCurrentCell(0, 7);
    QTest::keyClick(table, Qt::Key_Right);
    ASSERT_TRUE(table->marked_action());
    EXPECT_EQ(table->marked_action()->objectName(), "download_btn");
    rec.shown.clear();
    // Enter presses the marked button here, whereas on the order number cell above it opened the
    // preview.
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Import Failure");  // ORD-3's product is still unknown
    EXPECT_EQ(sales_orders(), 2);
}
