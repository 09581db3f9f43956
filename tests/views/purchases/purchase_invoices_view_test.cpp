// The purchase invoice list over a real database: paging newest first, the search by number or
// supplier, the rights of every control, the row signals, and deletes through the one core delete
// (batch counters, the source order and payment links put right).
#include "support/role_users.h"
#include "support/stored_invoices.h"
#include "support/stored_purchases.h"
#include "support/temp_db.h"
#include "views/purchases/purchase_invoices_view.h"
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

// Runs PurchaseInvoicesView against a temporary database and checks both what its widgets show and
// what its deletes leave in the tables. SetUp stores one company and one supplier; a test adds its
// own invoices and then calls page(), which gives a new view its user and company. Invoices have
// to be stored before page(), because the list is read at that load. The tests then send mouse and
// key events, read the table through cell() and numbers(), and check stored rows through scalar().
// Where a delete asks or warns, a dialogs::Recorder must be alive to answer and keep the texts.
class PurchaseInvoiceList : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        maker = add_supplier(company, "Maker Industries");
    }
    // The caller owns the view; std::nullopt stands for nobody logged in. The show() is needed
    // because some tests ask isVisible(), which is false for a child widget as long as its window
    // has not been shown.
    std::unique_ptr<PurchaseInvoicesView> page(const std::optional<User>& user) {
        auto v = std::make_unique<PurchaseInvoicesView>();
        v->set_user(user);
        v->load_invoices(company);
        v->show();
        return v;
    }
    // A cell without an item reads as an empty string, so a wrong row or column fails a comparison
    // instead of crashing.
    static QString cell(PurchaseInvoicesView* v, int row, int col) {
        auto* item = v->table->item(row, col);
        return item ? item->text() : QString();
    }
    // Column 1 of the visible page from top to bottom, so comparing the list checks the order and
    // the filter together.
    static QStringList numbers(PurchaseInvoicesView* v) {
        QStringList out;
        for (int r = 0; r < v->table->rowCount(); ++r) out << cell(v, r, 1);
        return out;
    }
    // Asks the database rather than the view, so a stale table cannot hide a wrong stored value.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        Session s;
        return s.scalar(sql, params);
    }

    // As a member it exists before SetUp stores anything and outlives the views, which are locals
    // of the test bodies.
    TempDb db;
    SeededCompany seeded;
    qint64 company = 0, maker = 0;
};

}  // namespace

TEST_F(PurchaseInvoiceList, SixteenInvoicesMakeTwoPagesNewestFirst) {
    // The number is padded to four digits, 1 giving PUR0001. The amount carries the index as
    // paise, so invoice 16 shows 1180.16 and a mixed-up row is noticed. The first invoice points
    // to supplier id 999, which has no supplier record.
    for (int i = 1; i <= 16; ++i)
        add_purchase_invoice(company, QString("PUR%1").arg(i, 4, 10, QChar('0')), i == 1 ? 999 : maker, 1180.0 + i / 100.0);
    // Another company's invoice, with a supplier of the same name. If it leaked into the list it
    // would be the newest of 17 and push PUR0016 out of row 0.
    const qint64 other = seed_company("other", "Other Traders").company_id;
    add_purchase_invoice(other, "PUR-OTHER", add_supplier(other, "Maker Industries"));
    auto v = page(seeded.owner);
    EXPECT_EQ(v->title_label->text(), "Purchase Invoices");
    EXPECT_EQ(v->search_input->placeholderText(), "🔍 Search invoices by invoice number or supplier name...");
    EXPECT_EQ(v->table->horizontalHeaderItem(2)->text(), "Supplier");
    EXPECT_EQ(v->table->columnWidth(6), 145);
    EXPECT_EQ(v->page_label->text(), "Page 1 of 2");
    ASSERT_EQ(v->table->rowCount(), 15);
    // The creation time shows, not the invoice's own date.
    EXPECT_EQ((QStringList{cell(v.get(), 0, 1), cell(v.get(), 0, 2), cell(v.get(), 0, 3), cell(v.get(), 0, 4), cell(v.get(), 0, 5)}),
              (QStringList{"PUR0016", "Maker Industries", "05-Mar-2025 02:30 PM", "1180.16", "Created"}));

    QTest::mouseClick(v->last_btn, Qt::LeftButton);
    EXPECT_EQ(v->page_label->text(), "Page 2 of 2");
    // Sixteen invoices at 15 a page leave just the oldest for page 2.
    EXPECT_EQ(numbers(v.get()), QStringList{"PUR0001"});
    EXPECT_EQ(cell(v.get(), 0, 2), "Unknown");
    // Changed while page 2 is open: at 50 rows a page there is no second page, so the view has to
    // go back to the first.
    v->rows_combo->setCurrentText("50");
    EXPECT_EQ(v->page_label->text(), "Page 1 of 1");
    EXPECT_EQ(v->table->rowCount(), 16);
}

TEST_F(PurchaseInvoiceList, SearchMatchesTheNumberOrTheSupplier) {
    const qint64 acme = add_supplier(company, "ACME Foods");
    add_purchase_invoice(company, "PUR-50%", maker);
    add_purchase_invoice(company, "acme-1", maker);
    add_purchase_invoice(company, "PUR-0007", acme);
    auto v = page(seeded.owner);
    const struct {
        const char* search;
        QStringList want;
    } cases[] = {
        {"50%", {"PUR-50%"}},
        {" Acme ", {"PUR-0007", "acme-1"}},  // the supplier's invoices and the number, in any case
        {"pur-00", {"PUR-0007"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty box, otherwise the new keys would be appended to the
        // previous search.
        v->search_input->clear();
        QTest::keyClicks(v->search_input, c.search);
        // Checked right after the last key with no wait, so the list has to follow the typing at
        // once. For " Acme " the blanks must be dropped, as no stored text has them on both sides,
        // and PUR-0007 comes first because it was added last.
        EXPECT_EQ(numbers(v.get()), c.want) << c.search;
    }
}

TEST_F(PurchaseInvoiceList, RightsDecideEveryControl) {
    add_purchase_invoice(company, "PUR0001", maker);
    auto nobody = page(std::nullopt);
    EXPECT_FALSE(nobody->add_btn->isEnabled());
    EXPECT_FALSE(nobody->download_btn->isEnabled());
    // Column 0 holds the check boxes, which serve only the bulk delete, so it is hidden from a
    // user without the delete right.
    EXPECT_TRUE(nobody->table->isColumnHidden(0));
    for (const char* b : {"edit_btn", "print_btn", "delete_btn"}) EXPECT_FALSE(nobody->row_button(0, b)->isEnabled()) << b;

    // Delete without edit: the check boxes and Delete are there, Edit is not.
    auto clerk = page(add_role_user(company, "clerk", {{"purchase_invoices", {"view", "delete", "download"}}}));
    EXPECT_FALSE(clerk->table->isColumnHidden(0));
    EXPECT_FALSE(clerk->add_btn->isEnabled());
    EXPECT_TRUE(clerk->download_btn->isEnabled());
    EXPECT_TRUE(clerk->row_button(0, "delete_btn")->isEnabled());
    EXPECT_FALSE(clerk->row_button(0, "edit_btn")->isEnabled());
    EXPECT_FALSE(clerk->row_button(0, "print_btn")->isEnabled());

    auto owner = page(seeded.owner);
    // The spies are connected before the clicks, since a spy does not record signals sent earlier.
    QSignalSpy add(owner.get(), &PurchaseInvoicesView::add_invoice_clicked);
    QSignalSpy download(owner.get(), &PurchaseInvoicesView::download_invoice_clicked);
    QSignalSpy edit(owner.get(), &PurchaseInvoicesView::edit_invoice_clicked);
    QSignalSpy print(owner.get(), &PurchaseInvoicesView::print_preview_clicked);
    EXPECT_EQ(owner->download_btn->text(), "  Download Invoice");
    EXPECT_EQ(owner->download_btn->toolTip(), "Download a supplier's invoice from the Orva network");
    QTest::mouseClick(owner->add_btn, Qt::LeftButton);
    QTest::mouseClick(owner->download_btn, Qt::LeftButton);
    QTest::mouseClick(owner->row_button(0, "edit_btn"), Qt::LeftButton);
    QTest::mouseClick(owner->row_button(0, "print_btn"), Qt::LeftButton);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(download.count(), 1);
    // The row keeps its invoice id as user data on the check box item; the edit and print signals
    // must carry this same id.
    const qint64 id = owner->table->item(0, 0)->data(Qt::UserRole).toLongLong();
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit[0][0].toLongLong(), id);
    ASSERT_EQ(print.count(), 1);
    EXPECT_EQ(print[0][0].toLongLong(), id);
}

TEST_F(PurchaseInvoiceList, DeletesGiveBackBatchesReopenOrdersAndReleasePayments) {
    const qint64 product = add_product(company);
    const qint64 pcs = scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
    // The star applies to the id of the returned record, not to the record. The stock of 20 is set
    // by hand, and storing the invoice lines below does not change it.
    const qint64 batch = *add_record<ProductBatch>([&](ProductBatch& b) {
                              b.product_id = product;
                              b.batch_number = "B7";
                              b.stock_qty = 20;
                              b.company_id = company;
                          }).id;
    const qint64 payment = *add_record<Payment>([&](Payment& p) {
                                p.voucher_number = "PAY-1";
                                p.voucher_type = "Payment";
                                p.party_type = "Supplier";
                                p.party_id = maker;
                                p.party_name = "Maker Industries";
                                p.cash_bank_name = "Cash";
                                p.amount = 100;
                                p.company_id = company;
                            }).id;
    QList<qint64> orders;
    for (int i = 1; i <= 17; ++i) {
        const qint64 order = add_purchase_order(company, QString("PO-%1").arg(i), maker, 100,
                                                [](PurchaseOrder& o) { o.status = "Converted"; });
        orders << order;
        // The po_id ties each invoice to its own converted order; it is what lets the delete find
        // the order to reopen.
        const qint64 pi = add_purchase_invoice(company, QString("PUR%1").arg(i, 4, 10, QChar('0')), maker, 100,
                                               [&](PurchaseInvoice& p) { p.po_id = order; });
        // The line names its batch by product and batch number, not by batch id, so "B7" must
        // match the batch stored above.
        add_record<PurchaseInvoiceItem>([&](PurchaseInvoiceItem& l) {
            l.pi_id = pi;
            l.product_id = product;
            l.unit_id = pcs;
            l.quantity = 1;
            l.batch_number = "B7";
        });
        // Seventeen links of 5 make 85, which stays within the payment of 100.
        add_record<PaymentInvoiceLink>([&](PaymentInvoiceLink& l) {
            l.payment_id = payment;
            l.invoice_type = "Purchase";
            l.invoice_id = pi;
            l.invoice_number = QString("PUR%1").arg(i, 4, 10, QChar('0'));
            l.amount_applied = 5;
        });
    }
    auto v = page(seeded.owner);
    dialogs::Recorder rec;

    // The one row of the last page: the view moves to the new last page.
    QTest::mouseClick(v->last_btn, Qt::LeftButton);
    // Seventeen invoices fill one page of 15 and leave these two, so row 1 is PUR0001.
    ASSERT_EQ(numbers(v.get()), (QStringList{"PUR0002", "PUR0001"}));
    QTest::mouseClick(v->row_button(1, "delete_btn"), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Confirm Delete");
    EXPECT_EQ(rec.shown[0].text, "Are you sure you want to delete this Purchase Invoice?");
    // Row 0 is PUR0002, now alone on page 2; without it 15 invoices remain, exactly one full page.
    QTest::mouseClick(v->row_button(0, "delete_btn"), Qt::LeftButton);
    EXPECT_EQ(v->page_label->text(), "Page 1 of 1");
    EXPECT_EQ(v->table->rowCount(), 15);

    // Three of the visible page, checked, go at once.
    QTest::mouseClick(v->first_btn, Qt::LeftButton);
    // The rows run from PUR0017 down to PUR0003, so rows 0, 2 and 4 are PUR0017, PUR0015 and
    // PUR0013.
    for (int r : {0, 2, 4}) v->table->item(r, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(v->select_all_check->isVisible());
    EXPECT_EQ(v->delete_selected_btn->text(), "Delete Selected (3)");
    // Emptied so that entry 0 below is the bulk question and not the earlier single one.
    rec.shown.clear();
    QTest::mouseClick(v->delete_selected_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Delete 3 selected purchase invoice(s)?\nThis cannot be undone.");
    // The neighbours of the checked rows move up, which shows that the checked rows went and not
    // the first three.
    EXPECT_EQ(numbers(v.get()).mid(0, 3), (QStringList{"PUR0016", "PUR0014", "PUR0012"}));
    EXPECT_FALSE(v->delete_selected_btn->isVisible());

    // Five invoices gone: their batch quantities back, their orders open again, their links released.
    EXPECT_DOUBLE_EQ(scalar("SELECT stock_qty FROM productbatch WHERE id = ?", {batch}).toDouble(), 15.0);
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseorder WHERE status = 'Created'").toLongLong(), 5);
    // Index 16 is the order of PUR0017, one of the three deleted in bulk, so that path reopens
    // orders too.
    EXPECT_EQ(scalar("SELECT status FROM purchaseorder WHERE id = ?", {orders[16]}).toString(), "Created");
    // 17 links less the 5 of the deleted invoices; the lines below count the same way.
    EXPECT_EQ(scalar("SELECT count(*) FROM paymentinvoicelink").toLongLong(), 12);
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoiceitem").toLongLong(), 12);
    // Two single deletes and three in bulk make five entries: the bulk delete logs each invoice,
    // not the click.
    EXPECT_EQ(scalar("SELECT count(*) FROM audit_log WHERE action = 'Delete' AND module = 'Purchase Invoices' "
                     "AND username = 'owner'").toLongLong(), 5);
}

// A purchase whose batch was partly sold: the delete is refused while negative stock billing is off,
// and asked about, naming the batch, while it is on.
TEST_F(PurchaseInvoiceList, DeletingAPurchaseWhoseBatchWasSoldIsRefusedOrAsked) {
    const qint64 pcs = scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
    const qint64 product = add_product(company, [&](Product& p) { p.base_unit_id = pcs; });
    const qint64 pi = add_purchase_invoice(company, "PUR0001", maker);
    add_record<PurchaseInvoiceItem>([&](PurchaseInvoiceItem& l) {
        l.pi_id = pi;
        l.product_id = product;
        l.unit_id = pcs;
        l.quantity = 10;
        l.batch_number = "B1";
    });
    add_record<ProductBatch>([&](ProductBatch& b) {
        b.product_id = product;
        b.batch_number = "B1";
        // Set by hand to match the story: 10 bought less the 4 sold below. Taking the purchase
        // back would leave 6 - 10 = -4, hence the 4.00 PCS in the message.
        b.stock_qty = 6;
        b.company_id = company;
    });
    const qint64 sale = add_invoice(company, "INV0001", add_customer(company, "Asha"));
    add_invoice_line(sale, product, pcs, 4, 10, [](InvoiceItem& l) { l.batch_number = "B1"; });
    auto v = page(seeded.owner);
    const QString sold = "Batch B1 of Soap: 4.00 PCS sold beyond what would remain.";

    {
        dialogs::Recorder rec;
        QTest::mouseClick(v->row_button(0, "delete_btn"), Qt::LeftButton);
        // Entry 0 is the usual confirmation, answered yes; the batch is objected to only after
        // that.
        ASSERT_EQ(rec.shown.size(), 2u);
        EXPECT_EQ(rec.shown[1].kind, dialogs::Kind::Warning);
        EXPECT_EQ(rec.shown[1].title, "Cannot Delete");
        EXPECT_EQ(rec.shown[1].text,
                  sold + "\nNegative stock billing is not allowed, so the purchase invoice cannot be deleted.");
    }
    EXPECT_EQ(numbers(v.get()), QStringList{"PUR0001"});

    {
        Session s;
        // An UPDATE changes only an existing row, so this relies on seed_company having stored the
        // settings. The open view is not loaded again, so its next delete must pick up the new
        // value by itself.
        s.exec("UPDATE invoicesettings SET allow_negative_stock_billing = 1 WHERE company_id = ?", {company});
        s.commit();
    }
    // No has to come first, because the Yes round deletes the only invoice and leaves no row to
    // check.
    for (bool yes : {false, true}) {
        dialogs::Recorder rec;
        // Yes to "Confirm Delete", then the answer under test to the batch's question.
        rec.on_show = [&](const dialogs::Shown& shown) { rec.answer_yes = !shown.text.startsWith("Batch") || yes; };
        // The refusal above came through the row button; this goes through the bulk delete, which
        // must ask about the batch as well.
        v->table->item(0, 0)->setCheckState(Qt::Checked);
        QTest::mouseClick(v->delete_selected_btn, Qt::LeftButton);
        ASSERT_EQ(rec.shown.size(), 2u);
        EXPECT_EQ(rec.shown[1].kind, dialogs::Kind::Question);
        EXPECT_EQ(rec.shown[1].text, sold + "\nDelete the purchase invoice anyway and leave the batch below zero?");
        EXPECT_EQ(v->table->rowCount(), yes ? 0 : 1);
    }
    // 6 - 10 = -4 also shows that the declined round took nothing out; otherwise the batch would
    // stand at -14.
    EXPECT_DOUBLE_EQ(scalar("SELECT stock_qty FROM productbatch WHERE batch_number = 'B1'").toDouble(), -4.0);
}
