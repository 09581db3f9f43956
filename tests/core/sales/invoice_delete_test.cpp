// Deleting sales invoices: counters given back, the source order open again, payment links released,
// an audit entry per invoice, other companies untouched, and all of it or nothing.
#include "core/sales/invoice_delete.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::testing;

namespace {

// Stores one invoice with everything its deletion has to put right: a batch counter, a converted
// order, and payment links. The lines cover the three stock cases, which are a larger unit, the
// base unit, and no batch. The helpers open a new session for each read, so they see what was
// committed and not what a test still holds.
class InvoiceDelete : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        pcs = *add_record<Unit>([&](Unit& u) { u.name = "PCS"; u.company_id = company; }).id;
        box = *add_record<Unit>([&](Unit& u) { u.name = "BOX"; u.company_id = company; }).id;
        product = add_product(company, [&](Product& p) { p.base_unit_id = pcs; });
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = product;
            m.unit_id = box;
            // One BOX is 12 PCS. The batch counts in PCS, so a quantity sold in boxes has to be
            // multiplied before it is given back.
            m.conversion_rate = 12;
            m.company_id = company;
        });
        batch = *add_record<ProductBatch>([&](ProductBatch& b) {
                     b.product_id = product;
                     b.batch_number = "B1";
                     b.stock_qty = 100;
                     b.company_id = company;
                 }).id;
        order = *add_record<SalesOrder>([&](SalesOrder& o) {
                     o.so_number = "SO-0001";
                     o.status = "Converted";
                     o.company_id = company;
                 }).id;
        const qint64 customer = add_customer(company, "Asha Stores");
        // The invoice points at the order through so_id, which is how the deletion finds the order
        // to open again.
        invoice = add_invoice(company, "INV-0001", customer, 500.0, [&](Invoice& i) { i.so_id = order; });
        add_invoice_line(invoice, product, box, 2, 100, [](InvoiceItem& l) { l.batch_number = "B1"; });  // 24 PCS
        add_invoice_line(invoice, product, pcs, 3, 10, [](InvoiceItem& l) { l.batch_number = "B1"; });
        add_invoice_line(invoice, product, pcs, 5, 10);  // no batch: no counter took it
        const qint64 payment = *add_record<Payment>([&](Payment& p) {
                                    p.voucher_number = "RCP-00001";
                                    p.voucher_type = "Receipt";
                                    p.party_type = "Customer";
                                    p.party_name = "Asha Stores";
                                    p.cash_bank_name = "Cash";
                                    p.company_id = company;
                                }).id;
        // Two links with the same invoice id, differing in type alone. A deletion that matched on
        // the id without the type would also release the purchase link.
        for (const char* type : {"Sales", "Purchase"})
            add_record<PaymentInvoiceLink>([&](PaymentInvoiceLink& l) {
                l.payment_id = payment;
                l.invoice_type = type;
                l.invoice_id = invoice;  // a purchase invoice may carry the same id
                l.invoice_number = "INV-0001";
                l.amount_applied = 50;
            });
    }
    double batch_stock() {
        Session s;
        return s.scalar("SELECT stock_qty FROM productbatch WHERE id = ?", {batch}).toDouble();
    }
    QString order_status() {
        Session s;
        return s.scalar("SELECT status FROM salesorder WHERE id = ?", {order}).toString();
    }
    // Takes fixed SQL without bound values. It counts over all companies, so rows of another
    // company would be noticed.
    qint64 rows(const char* sql) {
        Session s;
        return s.scalar(sql).toLongLong();
    }

    SeededCompany seeded;
    qint64 company = 0, pcs = 0, box = 0, product = 0, batch = 0, order = 0, invoice = 0;
};

}  // namespace

TEST_F(InvoiceDelete, PutsStockOrdersAndLinksRight) {
    // The result is the number of invoices deleted, not the number of ids passed in.
    EXPECT_EQ(sales::delete_invoices({invoice}, company, seeded.owner), 1);
    // The five PCS without a batch are not given back; adding them would make it 132.
    EXPECT_DOUBLE_EQ(batch_stock(), 127.0);  // 100 + 2 x 12 + 3
    EXPECT_EQ(order_status(), "Created");
    EXPECT_EQ(rows("SELECT count(*) FROM invoice"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM invoiceitem"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM paymentinvoicelink WHERE invoice_type = 'Sales'"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM paymentinvoicelink WHERE invoice_type = 'Purchase'"), 1);
    Session s;
    const auto entry = database::first<AuditLog>(s, "action = 'Delete'");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->module, "Invoices");
    EXPECT_EQ(entry->username, seeded.owner.username);
    EXPECT_EQ(entry->company_id, company);
    EXPECT_EQ(entry->details, "Invoice 'INV-0001' (Total: ₹500.00) was deleted.");
}

TEST_F(InvoiceDelete, AnotherCompanysInvoiceAndAMissingIdAreSkipped) {
    const auto other = seed_company("other", "Other Traders");
    // The first id exists but belongs to the fixture's company, and the second does not exist.
    // Both are passed over without an error, and the count of 0 is the sign that nothing was done.
    EXPECT_EQ(sales::delete_invoices({invoice, 9999}, other.company_id, other.owner), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM invoice"), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM invoiceitem"), 3);
    EXPECT_DOUBLE_EQ(batch_stock(), 100.0);
    EXPECT_EQ(order_status(), "Converted");
    EXPECT_EQ(rows("SELECT count(*) FROM audit_log WHERE action = 'Delete'"), 0);
}

TEST_F(InvoiceDelete, AFailureLeavesEverythingAsItWas) {
    // This invoice has no order, so its own deletion does not touch the salesorder table and the
    // trigger below cannot stop it. It is there to show that a failure on one invoice also brings
    // back the other.
    const qint64 second = add_invoice(company, "INV-0002", 0);
    {
        Session s;
        // The trigger fails the step that sets the order back to Created. In SQLite, ABORT undoes
        // just the failing statement and leaves the transaction open, so earlier deletes and stock
        // changes come back only if the whole transaction is rolled back.
        s.exec("CREATE TRIGGER no_order_change BEFORE UPDATE ON salesorder BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        s.commit();
    }
    // The error must reach the caller, as a return value of 0 would look like ids that were passed
    // over.
    EXPECT_THROW(sales::delete_invoices({second, invoice}, company, seeded.owner), database::DbError);
    EXPECT_EQ(rows("SELECT count(*) FROM invoice"), 2);
    EXPECT_EQ(rows("SELECT count(*) FROM invoiceitem"), 3);
    EXPECT_EQ(rows("SELECT count(*) FROM paymentinvoicelink"), 2);
    EXPECT_DOUBLE_EQ(batch_stock(), 100.0);
    // The audit entries share the transaction, so none is left for a deletion that did not happen.
    EXPECT_EQ(rows("SELECT count(*) FROM audit_log WHERE action = 'Delete'"), 0);
}
