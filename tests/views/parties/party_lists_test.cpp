// The customers and suppliers lists clicked through: paging with clamping after deletes, search by
// name and phone, deletes refused while documents use a party, the export read back, and the bulk
// upload against the loopback store failing part-way.
#include "views/parties/customers_view.h"
#include "views/parties/suppliers_view.h"
#include "views/parties/customer_form_view.h"
#include "views/parties/supplier_form_view.h"
#include "views/shell/workspace_view.h"

#include "core/catalog/workbook.h"
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::add_record;

namespace {

// Clicks through the customers and suppliers pages as a user would, on a temporary database and a
// fake Firestore. Setup seeds a company with sixteen customers and loads them into one customers
// page. The tests then press real buttons and read the outcome from the table, from the dialogs a
// Recorder collects, from fresh database sessions or from what the fake received. The page doesn't
// watch the database, so the tests that change the company code or the user reload it where the
// result depends on the list. The last test works through a whole workspace with its own views and
// leaves the fixture's page alone.
class PartyLists : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        seeded = orva::testing::seed_company();
        // Sixteen is one more than a page holds: 15 rows fill the first page and a single row is
        // left for the second, which the clamping test deletes.
        for (int i = 1; i <= 16; ++i)
            ids.push_back(*add_record<Customer>([&](Customer& c) {
                               // The number is padded to two digits so that name order equals
                               // insert order. Row 0 is then Customer 01, which is also ids[0].
                               c.name = QStringLiteral("Customer %1").arg(i, 2, 10, QChar('0'));
                               // The phone number is not padded: 5 gives 90005 and 16 gives
                               // 900016. A search for 90001 would also hit 900010 to 900016, while
                               // 90005 fits one customer.
                               c.phone = QStringLiteral("9000%1").arg(i);
                               c.company_id = seeded.company_id;
                           }).id);
        page = std::make_unique<CustomersView>();
        page->set_user(seeded.owner);
        page->load_customers(seeded.company_id);
    }
    // Reads the name column of the rows now in the table, so it returns the current page after
    // search and paging, not the whole list. The column goes through data_col because the table
    // also has a check column.
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < page->table->rowCount(); ++r) out << page->table->item(r, page->data_col(0))->text();
        return out;
    }
    // Built with the fixture, so the database is there before SetUp seeds it. The page is declared
    // last and is therefore destroyed before the database.
    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
    std::vector<qint64> ids;
    std::unique_ptr<CustomersView> page;
};

}  // namespace

// Deleting the last row of the last page must bring the list back to a page that exists, and the
// page label must stay valid when a search finds nothing.
TEST_F(PartyLists, PagesClampAfterDeletesAndSearchFindsNameOrPhone) {
    EXPECT_EQ(page->page_label->text(), "Page 1 of 2");
    QTest::mouseClick(page->last_btn, Qt::LeftButton);
    // 16 customers at 15 a page leave one on page 2.
    EXPECT_EQ(names(), (QStringList{"Customer 16"}));
    dialogs::Recorder rec;  // answers Yes
    QTest::mouseClick(page->row_button(0, "delete_row_btn"), Qt::LeftButton);
    // Page 2 lost its only row, so the view falls back to page 1, now full with the remaining 15.
    EXPECT_EQ(page->page_label->text(), "Page 1 of 1");
    EXPECT_EQ(page->table->rowCount(), 15);
    EXPECT_EQ(rec.texts(), (QStringList{"Are you sure you want to delete this customer?"}));

    QTest::keyClicks(page->search_input, "customer 0");
    // The search ignores case and matches part of a name: 01 to 09 contain "customer 0", 10 to 15
    // do not.
    EXPECT_EQ(page->table->rowCount(), 9);
    // keyClicks adds to the text that is already there, so the field is emptied before each new
    // term.
    page->search_input->clear();
    QTest::keyClicks(page->search_input, "90005");
    EXPECT_EQ(names(), (QStringList{"Customer 05"}));
    page->search_input->clear();
    QTest::keyClicks(page->search_input, "nobody");
    EXPECT_EQ(page->table->rowCount(), 0);
    // An empty result still counts as one page. The label never reads "of 0", and with nowhere to
    // go the four paging buttons are off.
    EXPECT_EQ(page->page_label->text(), "Page 1 of 1");
    for (QPushButton* b : {page->first_btn, page->prev_btn, page->next_btn, page->last_btn}) EXPECT_FALSE(b->isEnabled());
}

// The use check runs before the confirmation, so a user is not asked about a delete that can't
// happen. One invoice on Customer 01 is enough to block it.
TEST_F(PartyLists, ACustomerThatDocumentsUseIsRefusedBeforeTheQuestion) {
    add_record<Invoice>([&](Invoice& i) {
        i.invoice_number = "INV-1";
        i.customer_id = ids[0];
        i.company_id = seeded.company_id;
    });
    dialogs::Recorder rec;
    QTest::mouseClick(page->row_button(0, "delete_row_btn"), Qt::LeftButton);
    // Exactly one dialog, and it is the warning: the question was not shown.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Warning);
    EXPECT_EQ(rec.shown[0].text, "This customer is used by 1 sales invoice.\nUpdate those records before deleting it.");

    // The bulk delete removes the free ones and lists the kept one.
    rec.shown.clear();
    page->table->item(0, page->check_col())->setCheckState(Qt::Checked);
    // One used and one free customer are ticked, so the same run has to keep one and delete the
    // other.
    page->table->item(1, page->check_col())->setCheckState(Qt::Checked);
    EXPECT_EQ(page->delete_selected_btn->text(), "Delete Selected (2)");
    QTest::mouseClick(page->delete_selected_btn, Qt::LeftButton);
    // Here the question comes first, as the selection may be partly deletable, and the second
    // dialog reports what was kept.
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[0].text, "Are you sure you want to delete 2 selected customer(s)?\nThis cannot be undone.");
    EXPECT_EQ(rec.shown[1].text,
              "1 customer(s) were kept:\nCustomer 'Customer 01' is used by 1 sales invoice and cannot be deleted.");
    Session s;
    // 16 less the one free customer that was deleted. A new session reads what the page really
    // committed.
    EXPECT_EQ(database::count<Customer>(s, "company_id = ?", {seeded.company_id}), 15);
}

TEST_F(PartyLists, ExportWritesEveryCustomerWhateverThePage) {
    QTemporaryDir dir;
    dialogs::Recorder rec;
    rec.save_path = dir.filePath("customers_export.xlsx");
    // The search narrows the table to one row, yet the export below must still hold 16.
    QTest::keyClicks(page->search_input, "Customer 03");
    QTest::mouseClick(page->export_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Export Complete");
    EXPECT_EQ(rec.shown[0].text, "Exported 16 customers to:\n" + rec.save_path);
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    const workbook::Sheet* sheet = book->sheet("Customers");
    ASSERT_TRUE(sheet);
    // One header row and 16 customers. Sheet positions start at 0, so row 1 is Customer 01 and row
    // 16 is Customer 16.
    EXPECT_EQ(sheet->row_count, 17);
    EXPECT_EQ(sheet->text(1, 1), "Customer 01");
    EXPECT_EQ(sheet->text(16, 3), "900016");
    EXPECT_EQ(sheet->cell(1, 0)->style.fill_color, "F5F7FA");
    // Rows are banded: the first customer's row has a fill and the second has none.
    EXPECT_EQ(sheet->cell(2, 0)->style.fill_color, "");
    // Setup gives neither a country nor a customer type, so these two cells show the values a
    // customer gets by default.
    EXPECT_EQ(sheet->text(1, 9), "India");
    EXPECT_EQ(sheet->text(1, 12), "Retail");

    // Suppliers: none yet, so the file is asked for and nothing is written.
    SuppliersView suppliers;
    suppliers.set_user(seeded.owner);
    suppliers.load_suppliers(seeded.company_id);
    rec.shown.clear();
    rec.save_path = dir.filePath("suppliers_export.xlsx");
    QTest::mouseClick(suppliers.export_btn, Qt::LeftButton);
    EXPECT_EQ(rec.texts(), (QStringList{"No suppliers to export."}));
    EXPECT_FALSE(QFile::exists(rec.save_path));
}

// A bulk upload marks customers as they are stored, so a failure in the middle keeps the earlier
// marks and the next run continues from there.
TEST_F(PartyLists, BulkUploadFailingPartWayKeepsTheMarksAndReportsTheError) {
    EXPECT_TRUE(page->upload_btn->isHidden());  // not registered yet
    {
        Session s;
        s.exec("UPDATE company SET company_code = '7654321' WHERE id = ?", {seeded.company_id});
        s.commit();
    }
    // The button's visibility is worked out on load, so the new company code shows only after a
    // reload. Without an argument the page loads the same company again.
    page->load_customers();
    ASSERT_FALSE(page->upload_btn->isHidden());
    ASSERT_TRUE(page->upload_btn->isEnabled());
    // Fails just the write of the fourth customer. Three are stored and marked before it, and the
    // run ends there.
    fake.fail(orva::testing::FakeFirestore::Failure::Http500,
              orva::testing::FakeFirestore::only("PATCH", QStringLiteral("_cust_%1").arg(ids[3])));
    dialogs::Recorder rec;
    // The upload goes on after the click returns. The spy is set up before the click so that the
    // finishing signal can't be missed.
    QSignalSpy done(page.get(), &CustomersView::upload_finished);
    QTest::mouseClick(page->upload_btn, Qt::LeftButton);
    EXPECT_EQ(page->upload_btn->text(), " Uploading...");
    EXPECT_FALSE(page->upload_btn->isEnabled());
    page->load_customers();  // a reload meanwhile keeps the button disabled
    EXPECT_FALSE(page->upload_btn->isEnabled());
    ASSERT_TRUE(done.wait(30000));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Upload Failed");
    EXPECT_TRUE(rec.shown[0].text.startsWith("Upload error:\n")) << rec.shown[0].text.toStdString();
    EXPECT_TRUE(page->upload_btn->isEnabled());
    EXPECT_EQ(page->upload_btn->text(), " Upload");
    {
        Session s;
        EXPECT_EQ(database::count<Customer>(s, "orva_uploaded = 1", {}), 3);
    }

    // The next upload sends only the rest.
    fake.clear_failures();
    // Forgets the first run's requests so that the PATCH count below belongs to the second run
    // alone.
    fake.clear_requests();
    rec.shown.clear();
    QTest::mouseClick(page->upload_btn, Qt::LeftButton);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(rec.texts(), (QStringList{"Successfully uploaded 13 customer(s) to Orva Network. ✅"}));
    // 16 customers less the 3 already marked leave 13, one PATCH each.
    EXPECT_EQ(fake.requests("PATCH").size(), 13);
    rec.shown.clear();
    QTest::mouseClick(page->upload_btn, Qt::LeftButton);
    // With nothing left to send the answer comes within the click, so there is no signal to wait
    // for.
    EXPECT_EQ(rec.texts(), (QStringList{"All customers are already uploaded to Orva Network. ✅"}));
    EXPECT_FALSE(page->upload_running());
}

// Upload and delete are rights of their own: a role that may view and edit gets the edit button
// and neither of the others.
TEST_F(PartyLists, RowUploadNeedsTheUploadRight) {
    const qint64 role = *add_record<Role>([&](Role& r) {
                            r.name = "Editor";
                            r.company_id = seeded.company_id;
                            r.can_view = r.can_edit = true;
                        }).id;
    // The user is a copy of the owner. The owner flag is dropped so that the role's rights decide.
    User editor = seeded.owner;
    editor.is_owner = false;
    editor.role_id = role;
    page->set_user(editor);
    page->load_customers();
    EXPECT_TRUE(page->row_button(0, "edit_row_btn")->isEnabled());
    EXPECT_FALSE(page->row_button(0, "upload_row_btn")->isEnabled());
    EXPECT_FALSE(page->row_button(0, "delete_row_btn")->isEnabled());
    EXPECT_TRUE(page->table->isColumnHidden(page->check_col()));
    // No reload follows, so set_user itself must switch off the add and export buttons.
    page->set_user(std::nullopt);
    EXPECT_FALSE(page->add_btn->isEnabled());
    EXPECT_FALSE(page->export_btn->isEnabled());
}

// Unlike the bulk upload, the row button sends a customer that is already marked as uploaded. It
// is also finished when the click returns, so the results are read at once.
TEST_F(PartyLists, RowUploadSendsOneCustomerWhateverItsMark) {
    dialogs::Recorder rec;
    QTest::mouseClick(page->row_button(0, "upload_row_btn"), Qt::LeftButton);
    EXPECT_EQ(rec.texts(), (QStringList{"Company code not found. Please register company first in Settings."}));
    {
        Session s;
        s.exec("UPDATE company SET company_code = '7654321' WHERE id = ?", {seeded.company_id});
        // Customer 01 is marked beforehand to show that the mark doesn't stop a row upload. The
        // page is not reloaded, so the company code has to be read from the database at the click.
        s.exec("UPDATE customer SET orva_uploaded = 1 WHERE id = ?", {ids[0]});
        s.commit();
    }
    rec.shown.clear();
    QTest::mouseClick(page->row_button(0, "upload_row_btn"), Qt::LeftButton);
    EXPECT_EQ(rec.texts(), (QStringList{"Customer 'Customer 01' uploaded successfully to Orva Force!"}));
    // The document's id joins the company code and the customer's id.
    EXPECT_TRUE(fake.contains("customers", QStringLiteral("7654321_cust_%1").arg(ids[0])));
    // No filter is given this time, so the failure isn't tied to one document.
    fake.fail(orva::testing::FakeFirestore::Failure::Http500);
    rec.shown.clear();
    QTest::mouseClick(page->row_button(1, "upload_row_btn"), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Upload Failed");
    EXPECT_TRUE(rec.shown[0].text.startsWith("Error uploading customer:\n"));
    Session s;
    // A failed upload must leave the mark off, or the next bulk upload would skip this customer.
    EXPECT_FALSE(database::get<Customer>(s, ids[1])->orva_uploaded);
}

// Follows the route through the workspace: list, form, save and back to a list that already shows
// the new party.
TEST_F(PartyLists, PartiesAreKeptFromTheWorkspace) {
    WorkspaceView w;
    w.set_user(seeded.owner);
    dialogs::Recorder rec;
    w.on_menu_item_triggered(Page::Customers);
    ASSERT_EQ(w.current_index(), Page::Customers);
    QTest::mouseClick(w.customers_view->add_btn, Qt::LeftButton);
    ASSERT_EQ(w.current_index(), Page::CustomerForm);
    QTest::keyClicks(w.customer_form_view->name_input, "Zed Traders");
    QTest::mouseClick(w.customer_form_view->save_btn, Qt::LeftButton);
    ASSERT_EQ(w.current_index(), Page::Customers);
    EXPECT_EQ(w.customers_view->page_label->text(), "Page 1 of 2");
    QTest::mouseClick(w.customers_view->last_btn, Qt::LeftButton);
    // 17 customers now: page 2 holds Customer 16 in row 0 and Zed Traders in row 1.
    EXPECT_EQ(w.customers_view->table->item(1, w.customers_view->data_col(0))->text(), "Zed Traders");

    w.on_menu_item_triggered(Page::Suppliers);
    QTest::mouseClick(w.suppliers_view->add_btn, Qt::LeftButton);
    ASSERT_EQ(w.current_index(), Page::SupplierForm);
    QTest::keyClicks(w.supplier_form_view->name_input, "Mill");
    QTest::mouseClick(w.supplier_form_view->save_btn, Qt::LeftButton);
    ASSERT_EQ(w.current_index(), Page::Suppliers);
    ASSERT_EQ(w.suppliers_view->table->rowCount(), 1);
    QTest::mouseClick(w.suppliers_view->row_button(0, "edit_row_btn"), Qt::LeftButton);
    EXPECT_EQ(w.current_index(), Page::SupplierForm);
    EXPECT_EQ(w.supplier_form_view->name_input->text(), "Mill");
    QTest::mouseClick(w.supplier_form_view->cancel_btn, Qt::LeftButton);
    EXPECT_EQ(w.current_index(), Page::Suppliers);
    // Adding, opening and cancelling raise no dialog anywhere on this route.
    EXPECT_TRUE(rec.shown.empty());
}
