// The invoice list over a real database: paging, search with literal % and _, the rights, bulk
// delete putting stock and orders right, the e-way threshold, the row signals and the share.
#include "fakes/fake_firestore.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"
#include "views/sales/einvoice_dialog.h"
#include "views/sales/invoices_view.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;

namespace {

// Runs the list against a seeded company with the fake Firestore in place, so a share can be
// checked without a network.
class InvoiceList : public FakeFirestoreTest {
protected:
    void SetUp() override {
        // The base set-up has to run as well, since this override replaces it; the company is
        // seeded after it.
        FakeFirestoreTest::SetUp();
        seeded = seed_company();
        company = seeded.company_id;
    }
    // Sets the user before loading, so the rows are built with that user's rights. The page is
    // really shown because isVisible() is false for every child of a hidden window, which would
    // make the visibility checks meaningless.
    std::unique_ptr<InvoicesView> page(const std::optional<User>& user) {
        auto v = std::make_unique<InvoicesView>();
        v->set_user(user);
        v->load_invoices(company);
        v->show();
        return v;
    }
    // A missing cell reads as empty text, so a wrong row count fails a comparison instead of
    // crashing the test.
    static QString cell(InvoicesView* v, int row, int col) {
        auto* item = v->table->item(row, col);
        return item ? item->text() : QString();
    }
    // Column 1 holds the invoice number; the list follows the order on screen, so comparing it
    // checks sorting as well as content.
    QStringList numbers(InvoicesView* v) {
        QStringList out;
        for (int r = 0; r < v->table->rowCount(); ++r) out << cell(v, r, 1);
        return out;
    }
    // The delete right is left unset while view, edit, create and print are granted.
    User clerk_without_delete() {
        Session s;
        Role r;
        r.name = "Clerk";
        r.company_id = company;
        r.can_view = r.can_edit = r.can_create = r.can_print = true;
        database::insert(s, r);
        s.commit();
        // Starts from the owner so that the other fields stay valid, then drops the owner flag to
        // let the role decide. The role's id is known only after the insert.
        User clerk = seeded.owner;
        clerk.is_owner = false;
        clerk.role_id = r.id;
        return clerk;
    }
    // Updates the seeded settings row, so it changes nothing for a company without one. A page
    // already open shows the change only after a reload.
    void settings(bool einvoice, bool eway, double threshold) {
        Session s;
        s.exec("UPDATE invoicesettings SET einvoice_enabled = ?, eway_bill_enabled = ?, eway_bill_threshold = ? "
               "WHERE company_id = ?",
               {einvoice, eway, threshold, company});
        s.commit();
    }

    // As a member it is built with the fixture object, before SetUp seeds the company into it.
    TempDb db;
    SeededCompany seeded;
    qint64 company = 0;
};

}  // namespace

// A page holds 15 rows, so 16 invoices leave exactly one for page 2. The first invoice names
// customer 999, which is not stored, and amounts rise by a paisa each: number 16 has 1180.16.
TEST_F(InvoiceList, SixteenInvoicesMakeTwoPagesNewestFirst) {
    const qint64 asha = add_customer(company, "Asha Stores");
    for (int i = 1; i <= 16; ++i)
        add_invoice(company, QString("INV-%1").arg(i, 4, 10, QChar('0')), i == 1 ? 999 : asha, 1180.0 + i / 100.0);
    // Added last, another company's invoice would head a newest-first list if the company filter
    // failed, and row 0 would not be INV-0016.
    add_invoice(seed_company("other", "Other Traders").company_id, "INV-OTHER", asha);
    auto v = page(seeded.owner);
    EXPECT_EQ(v->page_label->text(), "Page 1 of 2");
    ASSERT_EQ(v->table->rowCount(), 15);
    EXPECT_EQ(cell(v.get(), 0, 1), "INV-0016");
    EXPECT_EQ(cell(v.get(), 0, 2), "Asha Stores");
    EXPECT_EQ(cell(v.get(), 0, 3), "05-Mar-2025 02:30 PM");
    EXPECT_EQ(cell(v.get(), 0, 4), "1180.16");
    EXPECT_EQ(cell(v.get(), 0, 5), "Created");

    QTest::mouseClick(v->next_btn, Qt::LeftButton);
    EXPECT_EQ(v->page_label->text(), "Page 2 of 2");
    // 16 - 15 leaves the oldest invoice alone here, with "Unknown" in place of its missing
    // customer.
    EXPECT_EQ(numbers(v.get()), QStringList{"INV-0001"});
    EXPECT_EQ(cell(v.get(), 0, 2), "Unknown");

    // The page survives a reload; a new page size returns to the first.
    v->load_invoices(company);
    EXPECT_EQ(v->current_page, 2);
    // With 25 rows a page all 16 fit on one, so staying on page 2 would show an empty list.
    v->rows_combo->setCurrentText("25");
    EXPECT_EQ(v->page_label->text(), "Page 1 of 1");
    EXPECT_EQ(v->table->rowCount(), 16);
}

TEST_F(InvoiceList, SearchMatchesNumberOrCustomerWithPercentAndUnderscoreLiteral) {
    const qint64 ab = add_customer(company, "A_B Stores"), axb = add_customer(company, "AXB Stores");
    add_invoice(company, "INV-50%", axb);
    add_invoice(company, "INV-500", axb);
    add_invoice(company, "inv-777", ab);
    add_invoice(company, "INV-778", axb);
    auto v = page(seeded.owner);
    // As SQL wildcards, "%" would match all four invoices and "a_b" would also match AXB Stores,
    // so these cases tell literal matching from pattern matching. The padded "  axb stores " shows
    // that outer spaces are dropped.
    const struct {
        const char* search;
        QStringList want;
    } cases[] = {
        {"50%", {"INV-50%"}},
        {"a_b", {"inv-777"}},                          // the customer, in another case, underscore literal
        {"INV-7", {"INV-778", "inv-777"}},             // the number in any case
        {"  axb stores ", {"INV-778", "INV-500", "INV-50%"}},
        {"%", {"INV-50%"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        // keyClicks adds to what the field holds, so the previous search must be cleared first.
        v->search_input->clear();
        QTest::keyClicks(v->search_input, c.search);
        EXPECT_EQ(numbers(v.get()), c.want) << c.search;
    }
    // The last case found nothing, and an empty list still counts as page 1 of 1 with nowhere to
    // go.
    EXPECT_EQ(v->page_label->text(), "Page 1 of 1");
    for (QPushButton* b : {v->first_btn, v->prev_btn, v->next_btn, v->last_btn}) EXPECT_FALSE(b->isEnabled());
}

TEST_F(InvoiceList, SelectAllAndDeleteSelectedPutStockAndOrdersRight) {
    const qint64 product = add_product(company);
    const qint64 unit = *add_record<Unit>([&](Unit& u) { u.name = "PCS"; u.company_id = company; }).id;
    // Stock starts at 10 and adding the invoice lines below does not lower it, so whatever the
    // count gains comes from the deletion.
    const qint64 batch = *add_record<ProductBatch>([&](ProductBatch& b) {
                              b.product_id = product;
                              b.batch_number = "B7";
                              b.stock_qty = 10;
                              b.company_id = company;
                          }).id;
    QList<qint64> orders;
    for (int i = 1; i <= 3; ++i) {
        const qint64 order = *add_record<SalesOrder>([&](SalesOrder& o) {
                                  o.so_number = QString("SO-%1").arg(i);
                                  // Deleting the invoice must take the order from Converted back
                                  // to Created.
                                  o.status = "Converted";
                                  o.company_id = company;
                              }).id;
        orders << order;
        // This link is how the deletion finds the order to reopen.
        const qint64 inv = add_invoice(company, QString("INV-%1").arg(i), 0, 100, [&](Invoice& x) { x.so_id = order; });
        // Each invoice has one line of 2 units, tied to the batch by its number.
        add_invoice_line(inv, product, unit, 2, 50, [](InvoiceItem& l) { l.batch_number = "B7"; });
    }
    auto v = page(seeded.owner);
    // The box appears once at least one row is checked, so a row is ticked by hand before it can
    // be clicked.
    EXPECT_FALSE(v->select_all_check->isVisible());
    v->table->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(v->select_all_check->isVisible());
    EXPECT_EQ(v->delete_selected_btn->text(), "Delete Selected (1)");
    QTest::mouseClick(v->select_all_check, Qt::LeftButton);
    EXPECT_EQ(v->delete_selected_btn->text(), "Delete Selected (3)");

    // Must exist before the click: it takes the confirmation in place of a real dialog, and the
    // deletion then goes ahead.
    dialogs::Recorder rec;
    QTest::mouseClick(v->delete_selected_btn, Qt::LeftButton);
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown[0].text, "Are you sure you want to delete 3 selected invoice(s)?\nThis cannot be undone.");
    EXPECT_EQ(v->table->rowCount(), 0);
    Session s;
    // Read from the database, not the page: 10 + 3 x 2 = 16, so each of the three lines was given
    // back once.
    EXPECT_DOUBLE_EQ(s.scalar("SELECT stock_qty FROM productbatch WHERE id = ?", {batch}).toDouble(), 16.0);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM salesorder WHERE status = 'Created'").toLongLong(), 3);
    // A bulk delete leaves one log entry per invoice, not one for the whole batch.
    EXPECT_EQ(s.scalar("SELECT count(*) FROM audit_log WHERE action = 'Delete' AND module = 'Invoices'").toLongLong(), 3);
}

// The threshold itself counts as reached: 50000.00 enables the button and 49999.99 does not.
TEST_F(InvoiceList, TheEwayButtonFromTheThresholdOn) {
    settings(true, true, 50000.0);
    add_invoice(company, "AT", 0, 50000.0);
    add_invoice(company, "BELOW", 0, 49999.99);
    auto v = page(seeded.owner);
    // Newest comes first, so BELOW is row 0 and AT is row 1; the checks by row number depend on
    // this.
    ASSERT_EQ(numbers(v.get()), (QStringList{"BELOW", "AT"}));
    EXPECT_FALSE(v->row_button(0, "eway_btn")->isEnabled());
    EXPECT_EQ(v->row_button(0, "eway_btn")->toolTip(), "e-Way Bill (Invoice total is below threshold of ₹50,000.00)");
    EXPECT_TRUE(v->row_button(1, "eway_btn")->isEnabled());
    EXPECT_EQ(v->row_button(1, "eway_btn")->toolTip(), "e-Way Bill");
    EXPECT_TRUE(v->row_button(1, "einvoice_btn")->isEnabled());

    settings(false, false, 50000.0);
    // Called without a company, the page reloads the one it already shows and picks up the changed
    // settings.
    v->load_invoices();
    EXPECT_FALSE(v->row_button(1, "eway_btn")->isEnabled());
    // A switched-off feature gives its own reason, even for an invoice that reaches the threshold.
    EXPECT_EQ(v->row_button(1, "eway_btn")->toolTip(), "e-Way Bill is disabled in Settings");
    EXPECT_EQ(v->row_button(1, "einvoice_btn")->toolTip(), "e-Invoice is disabled in Settings");
    EXPECT_FALSE(v->row_button(1, "einvoice_btn")->isEnabled());
}

TEST_F(InvoiceList, RightsDecideButtonsAndTheCheckColumn) {
    add_invoice(company, "INV-1", 0);
    // Without a user no right is granted, and the check column is hidden because its only use is
    // bulk deletion.
    auto nobody = page(std::nullopt);
    EXPECT_FALSE(nobody->add_btn->isEnabled());
    EXPECT_FALSE(nobody->import_btn->isEnabled());
    EXPECT_TRUE(nobody->table->isColumnHidden(0));
    for (const char* b : {"edit_btn", "print_btn", "upload_btn", "einvoice_btn", "eway_btn", "delete_btn"})
        EXPECT_FALSE(nobody->row_button(0, b)->isEnabled()) << b;

    auto clerk = page(clerk_without_delete());
    EXPECT_TRUE(clerk->add_btn->isEnabled());
    // The create right opens Add but is not enough for Import.
    EXPECT_FALSE(clerk->import_btn->isEnabled());
    EXPECT_TRUE(clerk->table->isColumnHidden(0));
    // Checks the hidden cell from code, which a user could not do, to show that the bulk delete
    // controls depend on the right and not just on checked rows.
    clerk->table->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(clerk->select_all_check->isVisible());
    EXPECT_FALSE(clerk->delete_selected_btn->isVisible());
    EXPECT_TRUE(clerk->row_button(0, "edit_btn")->isEnabled());
    EXPECT_FALSE(clerk->row_button(0, "delete_btn")->isEnabled());
    EXPECT_FALSE(clerk->row_button(0, "upload_btn")->isEnabled());

    auto owner = page(seeded.owner);
    QSignalSpy add(owner.get(), &InvoicesView::add_invoice_clicked);
    QSignalSpy import(owner.get(), &InvoicesView::import_invoices_clicked);
    QSignalSpy edit(owner.get(), &InvoicesView::edit_invoice_clicked);
    QSignalSpy print(owner.get(), &InvoicesView::print_preview_clicked);
    QTest::mouseClick(owner->add_btn, Qt::LeftButton);
    QTest::mouseClick(owner->import_btn, Qt::LeftButton);
    QTest::mouseClick(owner->row_button(0, "edit_btn"), Qt::LeftButton);
    QTest::mouseClick(owner->row_button(0, "print_btn"), Qt::LeftButton);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(import.count(), 1);
    ASSERT_EQ(edit.count(), 1);
    // The signal carries the invoice's database id, which column 0 keeps under Qt::UserRole, not
    // the row number.
    EXPECT_EQ(edit[0][0].toLongLong(), owner->table->item(0, 0)->data(Qt::UserRole).toLongLong());
    EXPECT_EQ(print.count(), 1);
}

TEST_F(InvoiceList, TheShareReportsWithEscapedTexts) {
    Session s;
    // A fixed code makes the document id predictable: code, underscore, then the number with its
    // space turned into an underscore, giving 7654321_A&B_<1>.
    s.exec("UPDATE company SET company_code = '7654321' WHERE id = ?", {company});
    s.commit();
    add_invoice(company, "A&B <1>", 0);
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    QTest::mouseClick(v->row_button(0, "upload_btn"), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "✅ Invoice Uploaded");
    // The message is rich text, so the number and the id are escaped inside it; unescaped, "<1>"
    // could be taken for a tag and vanish.
    EXPECT_EQ(rec.shown[0].text,
              "Invoice <b>A&amp;B &lt;1&gt;</b> uploaded successfully.<br><br>🔑 Document ID: <code>7654321_A&amp;B_&lt;1&gt;"
              "</code><br>⏳ Available for <b>3 days</b> on the Orva network.<br><br>Company Code: <b>7654321</b>");
    // Escaping is for display only: the stored document keeps the plain characters in its id.
    EXPECT_TRUE(fake.contains("shared_invoices", "7654321_A&B_<1>"));

    // The same row is shared again, now with the server answering an error, and the failure is
    // added as a second message.
    fake.fail(FakeFirestore::Failure::Http500);
    QTest::mouseClick(v->row_button(0, "upload_btn"), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].title, "Upload Failed");
}

TEST_F(InvoiceList, AnAcceptedDialogReloadsAndAMissingInvoiceOpensNone) {
    // Both features are on and the threshold is zero, so neither row button is disabled; a click
    // on a disabled button would do nothing.
    settings(true, true, 0.0);
    const qint64 id = add_invoice(company, "INV-1", 0);
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    int opened = 0;
    // Plays the user inside the dialog: types, saves and hands back the dialog's own result, so
    // the page sees an acceptance only if the save accepted it. The counter tells how often a
    // dialog was run.
    rec.on_exec = [&](QDialog* d) {
        ++opened;
        auto* dialog = qobject_cast<EInvoiceDialog*>(d);
        EXPECT_NE(dialog, nullptr);
        dialog->second_input->setText("ACK-1");
        dialog->save();
        return dialog->result();
    };
    QTest::mouseClick(v->row_button(0, "einvoice_btn"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    Session s;
    EXPECT_EQ(s.scalar("SELECT einvoice_ack_no FROM invoice WHERE id = ?", {id}).toString(), "ACK-1");

    // Deleted behind the list's back: the dialog says so and is never run.
    s.exec("DELETE FROM invoice WHERE id = ?", {id});
    s.commit();
    QTest::mouseClick(v->row_button(0, "eway_btn"), Qt::LeftButton);
    // Still 1 from the e-invoice dialog, so the e-way dialog was not run.
    EXPECT_EQ(opened, 1);
    ASSERT_FALSE(rec.shown.empty());
    // The latest message is the one to check, as earlier steps may have recorded others.
    EXPECT_EQ(rec.shown.back().text, "Invoice not found.");
}
