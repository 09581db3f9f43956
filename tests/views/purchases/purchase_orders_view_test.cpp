// The purchase order list over a real database: its own columns and texts, the Convert button by
// the order's status and both rights it needs, a conversion made once and refused the second time,
// and deletes that leave the invoice made from an order in place.
#include "core/purchases/convert_po_to_pi.h"
#include "support/role_users.h"
#include "support/stored_purchases.h"
#include "support/temp_db.h"
#include "views/purchases/purchase_orders_view.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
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

// Runs PurchaseOrdersView against a temporary database, covering its row buttons, the conversion
// of an order into an invoice, and deletes. SetUp stores a company, a supplier, a product and the
// id of the PCS unit, which order() uses to store an order with one line. Orders come before
// page(), which loads the list for a given user, unless the test loads it again. The view only
// signals that a conversion is wanted, so the test connects that signal to
// purchases::convert_po_to_pi itself. Results are read from the table through cell() and from the
// database through scalar().
class PurchaseOrderList : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        maker = add_supplier(company, "Maker Industries");
        product = add_product(company);
        Session s;
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
    }
    // The user is passed in so that one test can open the same orders under several sets of
    // rights; the caller owns the view.
    std::unique_ptr<PurchaseOrdersView> page(const std::optional<User>& user) {
        auto v = std::make_unique<PurchaseOrdersView>();
        v->set_user(user);
        v->load_orders(company);
        v->show();
        return v;
    }
    // The single line of 10 at 105 matches the order total of 1050. Passing "Converted" sets only
    // the status and makes no invoice; a test that needs the invoice has to call convert_po_to_pi.
    qint64 order(const QString& number, const QString& status = "Created") {
        const qint64 id = add_purchase_order(company, number, maker, 1050, [&](PurchaseOrder& o) { o.status = status; });
        add_purchase_order_line(id, product, pcs, 10, 105);
        return id;
    }
    static QString cell(PurchaseOrdersView* v, int row, int col) {
        auto* item = v->table->item(row, col);
        return item ? item->text() : QString();
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        Session s;
        return s.scalar(sql, params);
    }

    TempDb db;
    SeededCompany seeded;
    qint64 company = 0, maker = 0, product = 0, pcs = 0;
};

}  // namespace

TEST_F(PurchaseOrderList, ConvertFollowsTheStatusAndBothRights) {
    // Stored first, so the converted order stands in row 1 below the newer PO-0002. The checks in
    // this test rely on that order.
    order("PO-0001", "Converted");
    order("PO-0002");
    auto owner = page(seeded.owner);
    EXPECT_EQ(owner->title_label->text(), "Purchase Orders");
    EXPECT_EQ(owner->search_input->placeholderText(), "🔍 Search by PO number or supplier name...");
    EXPECT_EQ(owner->table->horizontalHeaderItem(1)->text(), "PO Number");
    EXPECT_EQ(owner->table->horizontalHeaderItem(3)->text(), "PO Date");
    EXPECT_EQ(owner->table->columnWidth(6), 175);
    EXPECT_EQ(owner->add_btn->text(), "  Create Purchase Order");
    // The first four texts come from row 0, but the status is read from row 1, the converted
    // order.
    EXPECT_EQ((QStringList{cell(owner.get(), 0, 1), cell(owner.get(), 0, 2), cell(owner.get(), 0, 3), cell(owner.get(), 0, 4),
                           cell(owner.get(), 1, 5)}),
              (QStringList{"PO-0002", "Maker Industries", "05-Mar-2025 02:30 PM", "1050.00", "Converted"}));
    // A converted order cannot be converted again, not even by the owner; Edit and Delete stay.
    EXPECT_TRUE(owner->row_button(0, "convert_btn")->isEnabled());
    EXPECT_EQ(owner->row_button(0, "convert_btn")->toolTip(), "Convert to Purchase Invoice");
    EXPECT_FALSE(owner->row_button(1, "convert_btn")->isEnabled());
    EXPECT_EQ(owner->row_button(1, "convert_btn")->toolTip(), "Already converted to Invoice");
    EXPECT_TRUE(owner->row_button(1, "edit_btn")->isEnabled());
    EXPECT_TRUE(owner->row_button(1, "delete_btn")->isEnabled());

    // Convert needs edit on purchase_orders and create on purchase_invoices. The first two cases
    // hold one of the two each and must fail; only the third has both.
    const struct {
        const char* name;
        QMap<QString, QStringList> rights;
        bool convert, edit, print;
    } cases[] = {
        {"order edit alone", {{"purchase_orders", {"view", "edit"}}}, false, true, false},
        {"invoice create alone", {{"purchase_orders", {"view", "print"}}, {"purchase_invoices", {"create"}}}, false, false, true},
        {"both", {{"purchase_orders", {"view", "edit"}}, {"purchase_invoices", {"create"}}}, true, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // The users of earlier turns stay in the database, so each turn gets a user name and a
        // role name of its own.
        auto v = page(add_role_user(company, QString("clerk%1").arg(n), c.rights, QString("Role %1").arg(n)));
        EXPECT_EQ(v->row_button(0, "convert_btn")->isEnabled(), c.convert) << c.name;
        EXPECT_EQ(v->row_button(0, "edit_btn")->isEnabled(), c.edit) << c.name;
        EXPECT_EQ(v->row_button(0, "print_btn")->isEnabled(), c.print) << c.name;
        // Holds for the case with both rights too: the status blocks the button whatever the user
        // may do.
        EXPECT_FALSE(v->row_button(1, "convert_btn")->isEnabled()) << c.name;
        // No case grants delete, so the check box column stays hidden throughout.
        EXPECT_TRUE(v->table->isColumnHidden(0)) << c.name;
        // The create right in the cases belongs to purchase_invoices and must not open the
        // creation of orders.
        EXPECT_FALSE(v->add_btn->isEnabled()) << c.name;
    }
    auto nobody = page(std::nullopt);
    // Row 0 is the order not yet converted, so Convert is off here for want of rights and not
    // because of the status.
    for (const char* b : {"edit_btn", "print_btn", "convert_btn", "delete_btn"}) EXPECT_FALSE(nobody->row_button(0, b)->isEnabled()) << b;
}

TEST_F(PurchaseOrderList, AnOrderConvertsOnceAndIsRefusedTheSecondTime) {
    const qint64 id = order("PO-0001");
    auto v = page(seeded.owner);
    QSignalSpy convert(v.get(), &PurchaseOrdersView::convert_to_pi_clicked);
    QSignalSpy edit(v.get(), &PurchaseOrdersView::edit_po_clicked);
    QSignalSpy print(v.get(), &PurchaseOrdersView::print_preview_clicked);
    QSignalSpy add(v.get(), &PurchaseOrdersView::add_po_clicked);
    // Converted as the workspace does it: at once, with the acting user, then the list is loaded again.
    QStringList outcomes;
    // Sender and receiver live in one thread, so this runs inside the click and the table is
    // already reloaded when mouseClick returns. load_orders() without an argument keeps the
    // company given in page().
    QObject::connect(v.get(), &PurchaseOrdersView::convert_to_pi_clicked, v.get(), [&](qint64 po) {
        const auto r = purchases::convert_po_to_pi(po, company, seeded.owner);
        outcomes << (r.ok ? r.invoice_number : r.error);
        v->load_orders();
    });
    QTest::mouseClick(v->row_button(0, "convert_btn"), Qt::LeftButton);
    // Counted before the direct emit below, which the spy would record as well.
    ASSERT_EQ(convert.count(), 1);
    EXPECT_EQ(convert[0][0].toLongLong(), id);
    EXPECT_EQ(cell(v.get(), 0, 5), "Converted");
    EXPECT_FALSE(v->row_button(0, "convert_btn")->isEnabled());
    // A second request (from a stale row) is refused and changes nothing.
    emit v->convert_to_pi_clicked(id);
    ASSERT_EQ(outcomes.size(), 2);
    EXPECT_EQ(outcomes[0], "PUR0001");
    EXPECT_EQ(outcomes[1], "PO-0001 has already been converted to an Invoice.");
    // Counted by po_id, so a second invoice made from this order would show even if the error text
    // were right.
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoice WHERE po_id = ?", {id}).toLongLong(), 1);

    QTest::mouseClick(v->add_btn, Qt::LeftButton);
    // The order is converted by now, yet Edit and Print still have to send its id.
    QTest::mouseClick(v->row_button(0, "edit_btn"), Qt::LeftButton);
    QTest::mouseClick(v->row_button(0, "print_btn"), Qt::LeftButton);
    EXPECT_EQ(add.count(), 1);
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit[0][0].toLongLong(), id);
    ASSERT_EQ(print.count(), 1);
    EXPECT_EQ(print[0][0].toLongLong(), id);
}

TEST_F(PurchaseOrderList, DeletingOrdersLeavesTheirInvoices) {
    const qint64 converted = order("PO-0001");
    // Converted through the core call, so a real invoice with one line exists. The test stops here
    // if that fails, as the later counts depend on it.
    ASSERT_TRUE(purchases::convert_po_to_pi(converted, company, seeded.owner).ok);
    order("PO-0002");
    order("PO-0003");
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    // Newest first puts PO-0001, the converted order, in row 2.
    QTest::mouseClick(v->row_button(2, "delete_btn"), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Delete this Purchase Order?");
    EXPECT_EQ(v->table->rowCount(), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoice").toLongLong(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoiceitem").toLongLong(), 1);

    // One of the two rows is checked by hand first, so select-all starts from a partial selection
    // and must bring it to 2, not clear it.
    v->table->item(0, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(v->select_all_check, Qt::LeftButton);
    EXPECT_EQ(v->delete_selected_btn->text(), "Delete Selected (2)");
    rec.shown.clear();
    QTest::mouseClick(v->delete_selected_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Delete 2 selected purchase order(s)?\nThis cannot be undone.");
    EXPECT_EQ(v->table->rowCount(), 0);
    // An empty list still counts as one page, not as page 0 or 1 of 0.
    EXPECT_EQ(v->page_label->text(), "Page 1 of 1");
    // Each of the three orders had one line, and the lines must go with their orders.
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseorderitem").toLongLong(), 0);
    // One single delete and two in bulk, each order logged by itself.
    EXPECT_EQ(scalar("SELECT count(*) FROM audit_log WHERE action = 'Delete' AND module = 'Purchase Orders'").toLongLong(), 3);
}
