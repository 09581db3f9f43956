// Converting a purchase order into a purchase invoice and deleting purchase invoices: what is
// copied, the number, the rights, the refusals that change nothing, and what a delete gives back.
#include "core/purchases/convert_po_to_pi.h"
#include "core/purchases/purchase_delete.h"
#include "core/purchases/purchase_save.h"

#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/stock/batchsystem.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::purchases;
using orva::testing::add_record;

namespace {

// Turns stored purchase orders into purchase invoices, deletes such invoices again, and compares
// the tables before and after. The fixture freezes the clock and seeds one company with a
// supplier, a product and a unit, from which the order helper builds orders that are ready to
// convert. Conversion moves several things together: the invoice and its lines, the order's
// status, the next invoice number and the audit log. The tests check that a refusal leaves these
// alone and that a delete reopens the order, so that it can be converted again.
class PurchaseConversion : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // A fixed time lets the tests tell what is copied from the order, dated 1 December, from
        // what is stamped at conversion on 26 December.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(9, 0)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        supplier = *add_record<Supplier>([&](Supplier& x) { x.name = "Maker"; x.company_id = company; }).id;
        product = orva::testing::add_product(company, [](Product& p) { p.tax_percentage = 18; });
        Session s;
        unit = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
    }
    // The fixed time is held outside the fixture, so without this reset it would carry over into
    // later tests of the same process. A null date and time ends it.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }

    // Stores an order whose header is fixed at 1000 + 50 TCS = 1050, whatever the number of lines;
    // one line of 4 × 250 matches the subtotal. Passing 0 lines gives an order with totals but
    // nothing to convert. The company argument changes only the header, while supplier, product
    // and unit remain those of the fixture.
    qint64 order(qint64 owner_company, int lines = 1) {
        const qint64 po = *add_record<PurchaseOrder>([&](PurchaseOrder& o) {
                               o.po_number = "PO0001";
                               o.supplier_id = supplier;
                               o.company_id = owner_company;
                               o.po_date = QDateTime(QDate(2026, 12, 1), QTime(11, 0));
                               o.due_date = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
                               o.subtotal = 1000;
                               o.igst = 0;
                               o.cgst = o.sgst = 0;
                               o.tcs_amount = 50;
                               o.total = 1050;
                           }).id;
        for (int i = 0; i < lines; ++i)
            add_record<PurchaseOrderItem>([&](PurchaseOrderItem& l) {
                l.po_id = po;
                l.product_id = product;
                l.unit_id = unit;
                l.quantity = 4;
                l.rate = 250;
                l.taxable_amount = 1000;
                l.total = 1000;
            });
        return po;
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        Session s;
        return s.scalar(sql, params);
    }

    qint64 company = 0, supplier = 0, product = 0, unit = 0;
    User owner;
};

TEST_F(PurchaseConversion, ConvertsOnceAndIsRefusedTheSecondTime) {
    const qint64 po = order(company);
    const auto r = convert_po_to_pi(po, company, owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.invoice_number, "PUR0001");
    Session s;
    const auto pi = database::get<PurchaseInvoice>(s, r.invoice_id);
    EXPECT_EQ(pi->po_id, po);
    EXPECT_DOUBLE_EQ(pi->total, 1050);
    EXPECT_DOUBLE_EQ(pi->tcs_amount, 50);
    // The invoice keeps the order's own date; only created_at comes from the clock.
    EXPECT_EQ(pi->pi_date, QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
    EXPECT_EQ(pi->created_at, QDateTime(QDate(2026, 12, 26), QTime(9, 0)));
    EXPECT_EQ(database::select<PurchaseInvoiceItem>(s, "pi_id = ?", {r.invoice_id}).size(), 1u);
    EXPECT_EQ(database::get<PurchaseOrder>(s, po)->status, "Converted");
    // The conversion used number 1, so the counter moves on to 2. The refusal test checks that the
    // counter otherwise stays at 1.
    EXPECT_EQ(s.scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toInt(), 2);
    EXPECT_EQ(s.scalar("SELECT username || '|' || details FROM audit_log WHERE module = 'Purchase Invoices'").toString(),
              QString::fromUtf8("owner|Purchase Invoice 'PUR0001' (Total: ₹1050.00) was created from Purchase Order 'PO0001'."));

    // The second attempt is refused with the order's number in the message, and the invoice count
    // below stays at 1.
    const auto again = convert_po_to_pi(po, company, owner);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "PO0001 has already been converted to an Invoice.");
    EXPECT_EQ(s.scalar("SELECT count(*) FROM purchaseinvoice").toInt(), 1);
}

TEST_F(PurchaseConversion, RefusalsChangeNothing) {
    const qint64 other = orva::testing::seed_company("other", "Other Traders").company_id;
    const qint64 empty = order(company, 0);
    const qint64 foreign = order(other);
    // This user may edit orders but only view invoices, which shows that rights on the order side
    // are not enough to convert.
    const User viewer = orva::testing::add_role_user(
        company, "viewer", {{"purchase_orders", {"view", "edit"}}, {"purchase_invoices", {"view"}}});
    EXPECT_FALSE(can_convert_po(viewer));
    EXPECT_TRUE(can_convert_po(owner));
    // Each row breaks one condition. The other company's order is reported as not found, in words
    // that do not reveal that it exists. The viewer's order has a line and the right company, so
    // only the missing right can refuse it.
    struct Case {
        qint64 po;
        std::optional<User> user;
        QString error;
    } cases[] = {
        {empty, owner, QString::fromUtf8("Purchase Order has no line items — cannot convert.")},
        {foreign, owner, QStringLiteral("Purchase Order #%1 not found.").arg(foreign)},
        {order(company), viewer, "You do not have permission to convert purchase orders."},
    };
    for (const Case& c : cases) {
        const auto r = convert_po_to_pi(c.po, company, c.user);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoice").toInt(), 0);
    // A refused conversion must not use up an invoice number, or the sequence would get a gap.
    EXPECT_EQ(scalar("SELECT next_pi_number FROM invoicesettings WHERE company_id = ?", {company}).toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseorder WHERE status = 'Converted'").toInt(), 0);
}

TEST_F(PurchaseConversion, DeleteGivesBackBatchesOrderAndPaymentLinks) {
    const qint64 po = order(company);
    const auto converted = convert_po_to_pi(po, company, owner);
    ASSERT_TRUE(converted.ok);
    PurchaseDraft d;
    d.company_id = company;
    d.supplier_id = supplier;
    d.number = proposed_invoice_number(company);
    PurchaseLineDraft l;
    l.product_id = product;
    l.unit_id = unit;
    // The first text is the quantity and the second the rate, so this purchase adds 10 to batch
    // B1.
    l.texts = {"10", "118", "0", "0", "0"};
    l.batch_number = "B1";
    d.lines = {l};
    const auto saved = save_purchase_invoice(d, owner);
    ASSERT_TRUE(saved.ok);
    // Another purchase of the same batch stays counted after the delete.
    d.number = proposed_invoice_number(company);
    // The second purchase takes a freshly proposed number, because the first save used the earlier
    // one, and raises batch B1 from 10 to 13.
    d.lines[0].texts.qty = "3";
    const auto kept = save_purchase_invoice(d, owner);
    ASSERT_TRUE(kept.ok);
    {
        Session s;
        Payment payment;
        payment.voucher_number = "PAY1";
        payment.voucher_type = "Payment";
        payment.party_type = "Supplier";
        payment.party_id = supplier;
        payment.party_name = "Maker";
        payment.cash_bank_id = 1;
        payment.cash_bank_name = "Cash";
        payment.amount = 50;
        payment.company_id = company;
        const qint64 pay = database::insert(s, payment);
        // Both invoices about to be deleted get a payment link, so the check further down covers a
        // converted invoice as well as one that was saved directly.
        for (qint64 id : {converted.invoice_id, saved.invoice_id})
            s.exec("INSERT INTO paymentinvoicelink (payment_id, invoice_type, invoice_id, invoice_number, amount_applied) "
                   "VALUES (?, 'Purchase', ?, 'x', 25)",
                   {pay, id});
        // A sales invoice of the same id keeps its link.
        s.exec("INSERT INTO paymentinvoicelink (payment_id, invoice_type, invoice_id, invoice_number, amount_applied) "
               "VALUES (?, 'Sales', ?, 'x', 5)",
               {pay, saved.invoice_id});
        // The delete is given no session of its own to share, so these rows must be committed
        // before it can see them.
        s.commit();
    }
    const qint64 other = orva::testing::seed_company("other", "Other Traders").company_id;
    // The right ids under the wrong company delete nothing, even with no user given.
    EXPECT_EQ(delete_purchase_invoices({saved.invoice_id}, other, std::nullopt).deleted, 0);
    // The id 999 belongs to no invoice and is passed over: three ids are asked for and two are
    // deleted.
    EXPECT_EQ(delete_purchase_invoices({converted.invoice_id, saved.invoice_id, 999}, company, owner).deleted, 2);

    // Deleting the purchase of 10 takes the batch from 13 down to 3, the quantity of the purchase
    // that was kept.
    EXPECT_DOUBLE_EQ(batchsystem::get_batch_by_number(product, "B1", company)->stock_qty, 3);
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(product, company), 3);
    EXPECT_EQ(scalar("SELECT status FROM purchaseorder WHERE id = ?", {po}).toString(), "Created");
    // The types of all remaining links are joined into one text, so a purchase link left behind
    // would show beside "Sales".
    EXPECT_EQ(scalar("SELECT group_concat(invoice_type) FROM paymentinvoicelink").toString(), "Sales");
    // Three invoices had one line each; only the line of the kept one remains.
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoiceitem").toInt(), 1);
    // One entry is written per deleted invoice, none for the unknown id.
    EXPECT_EQ(scalar("SELECT count(*) FROM audit_log WHERE action = 'Delete' AND module = 'Purchase Invoices' "
                     "AND username = 'owner'").toInt(),
              2);
    // The order is open again and converts once more.
    EXPECT_TRUE(convert_po_to_pi(po, company, owner).ok);
}

}  // namespace
