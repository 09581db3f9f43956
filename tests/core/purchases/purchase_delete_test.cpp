// Deleting purchase invoices whose batch was sold: each batch is judged on what the delete would
// leave, from the list's delete and from the daybook's, one invoice or several at once; a refusal or
// an unanswered question changes nothing.
#include "core/purchases/purchase_delete.h"
#include "core/reports/daybook.h"

#include "core/db/database.h"
#include "core/stock/batchsystem.h"
#include "support/stored_invoices.h"
#include "support/stored_purchases.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::testing;

namespace {

// Checks when a purchase invoice may be deleted although its batch has been sold from. Each case
// sets the negative billing option, may add a second receipt of the batch, and names the invoices
// to delete and the expected refusal or question. The fixture stores the purchases and the sale,
// and one helper runs the delete through either the list or the daybook, so both are held to the
// same results. The test asks unconfirmed first, compares snapshots where nothing may change, then
// asks again as confirmed. After a delete it compares the batch with what was received less what
// was sold.
struct DeleteCase {
    const char* name;
    bool negative_allowed;
    double other_receipt;  // a second purchase of B1 (PUR-C), 0 for none
    QList<QString> deleted;  // of PUR-A, PUR-C and PUR-D (3 of B2, never sold)
    bool from_daybook;
    QString refusal;   // empty: none
    QString question;  // empty: none
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

// PUR-A brought 10 of batch B1, of which an invoice sold 4.
class SoldBatchDelete : public DbTest, public ::testing::WithParamInterface<DeleteCase> {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        Session s;
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        s.commit();
        // The base unit is set so that quantities are in PCS, the unit that the expected messages
        // name.
        product = add_product(company, [&](Product& p) { p.base_unit_id = pcs; });
        supplier = add_supplier(company, "Maker");
        ids["PUR-A"] = purchase("PUR-A", "B1", 10);
        ids["PUR-D"] = purchase("PUR-D", "B2", 3);
        const qint64 sale = add_invoice(company, "INV-1", add_customer(company, "Asha"));
        add_invoice_line(sale, product, pcs, 4, 10, [](InvoiceItem& l) { l.batch_number = "B1"; });
        // The sale is recorded twice: the invoice line above holds the sold quantity, and this
        // call lowers the batch's stock from 10 to 6. The test later expects both views of the
        // batch to agree.
        ASSERT_TRUE(batchsystem::deduct_batch_stock(product, "B1", 4, company));
    }
    // Stores the invoice with one line and adds the quantity to the batch, so a second purchase of
    // B1 raises the same batch. The check inside is an EXPECT because the ASSERT macros cannot be
    // used in a function that returns a value.
    qint64 purchase(const QString& number, const QString& batch, double qty) {
        const qint64 pi = add_purchase_invoice(company, number, supplier);
        add_record<PurchaseInvoiceItem>([&](PurchaseInvoiceItem& l) {
            l.pi_id = pi;
            l.product_id = product;
            l.unit_id = pcs;
            l.quantity = qty;
            l.batch_number = batch;
        });
        EXPECT_TRUE(batchsystem::create_or_update_batch(product, batch, {}, {}, 0, 0, qty, company));
        return pi;
    }
    void allow_negative(bool on) {
        Session s;
        s.exec("UPDATE invoicesettings SET allow_negative_stock_billing = ? WHERE company_id = ?", {on, company});
        s.commit();
    }
    // Everything a delete touches, to show that a refusal touched nothing.
    QStringList snapshot() {
        Session s;
        QStringList out;
        // The inner ORDER BY fixes the order in which rows are joined, so that two snapshots of
        // the same data give the same text.
        for (const char* sql : {"SELECT group_concat(pi_number) FROM (SELECT pi_number FROM purchaseinvoice ORDER BY id)",
                                "SELECT count(*) FROM purchaseinvoiceitem",
                                "SELECT group_concat(batch_number || '=' || stock_qty) FROM (SELECT * FROM productbatch ORDER BY id)",
                                "SELECT count(*) FROM audit_log WHERE action = 'Delete'"})
            out << s.scalar(sql).toString();
        return out;
    }
    // The delete as the list or the daybook runs it.
    purchases::PurchaseDeleteOutcome run(const QList<qint64>& which, bool from_daybook, bool confirmed) {
        if (!from_daybook) return purchases::delete_purchase_invoices(which, company, seeded.owner, confirmed);
        // The daybook deletes one record per call, so a daybook case must name exactly one
        // invoice. Its result is then mapped onto the outcome of the list's delete, which lets the
        // test treat both alike.
        EXPECT_EQ(which.size(), 1);
        const auto r = reports::daybook::delete_record("Purchase Invoice", which[0], company, seeded.owner, confirmed);
        purchases::PurchaseDeleteOutcome out;
        out.deleted = r.deleted ? 1 : 0;
        out.refusal = r.message;
        out.question = r.question;
        return out;
    }

    SeededCompany seeded;
    qint64 company = 0, pcs = 0, product = 0, supplier = 0;
    std::map<QString, qint64> ids;
};

}  // namespace

TEST_P(SoldBatchDelete, IsJudgedOnWhatTheDeleteWouldLeave) {
    const DeleteCase& c = GetParam();
    allow_negative(c.negative_allowed);
    // The second receipt depends on the case, so it is added here and not in SetUp. It must exist
    // before the names are looked up, since at() throws for a number that is not in the map.
    if (c.other_receipt > 0) ids["PUR-C"] = purchase("PUR-C", "B1", c.other_receipt);
    QList<qint64> which;
    for (const QString& n : c.deleted) which << ids.at(n);
    // Taken after the option and the extra receipt are in place, so that any difference seen later
    // comes from the delete.
    const QStringList before = snapshot();

    auto out = run(which, c.from_daybook, false);
    EXPECT_EQ(out.refusal, c.refusal);
    EXPECT_EQ(out.question, c.question);
    if (!c.refusal.isEmpty() || !c.question.isEmpty()) {
        EXPECT_EQ(out.deleted, 0);
        EXPECT_EQ(snapshot(), before);
        // Refused stays refused when asked again as confirmed; a question answered Yes deletes.
        out = run(which, c.from_daybook, true);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(out.refusal, c.refusal);
            EXPECT_EQ(snapshot(), before);
            // The checks that follow describe a delete that took place, which a refused case never
            // reaches.
            return;
        }
        EXPECT_TRUE(out.question.isEmpty());
    }
    EXPECT_EQ(out.deleted, which.size());
    // What B1 has received once the named invoices are gone; PUR-D holds B2 and does not count.
    // With a second receipt of 5 and PUR-A deleted this is 10 + 5 − 10 = 5, and less the 4 sold
    // the batch stands at 1. With both receipts deleted it is 0, and the batch stands at −4.
    const double received = 10 + c.other_receipt - (c.deleted.contains("PUR-A") ? 10 : 0) -
                            (c.deleted.contains("PUR-C") ? c.other_receipt : 0);
    EXPECT_DOUBLE_EQ(batchsystem::get_batch_balance(product, "B1", company), received - 4);
    EXPECT_DOUBLE_EQ(batchsystem::get_batch_by_number(product, "B1", company)->stock_qty, received - 4);
    Session s;
    // The first, unconfirmed call of an asked case must have written no entry, or the count would
    // exceed the number of invoices.
    EXPECT_EQ(s.scalar("SELECT count(*) FROM audit_log WHERE action = 'Delete' AND module = 'Purchase Invoices'").toInt(),
              which.size());
}

// The shortfall is the 4 sold less what other receipts still cover: a second receipt of 3 leaves
// 1.00 short, while one of exactly 4 is enough. Invoices deleted together are judged together, so
// PUR-D falls with PUR-A although its own batch was never sold. The last argument names each test
// after its case, which is why the names hold only letters and are all different.
INSTANTIATE_TEST_SUITE_P(, SoldBatchDelete, ::testing::ValuesIn(std::vector<DeleteCase>{
    {"RefusedWithoutNegativeBilling", false, 0, {"PUR-A"}, false,
     "Batch B1 of Soap: 4.00 PCS sold beyond what would remain.\n"
     "Negative stock billing is not allowed, so the purchase invoice cannot be deleted.", ""},
    {"RefusedFromTheDaybook", false, 0, {"PUR-A"}, true,
     "Batch B1 of Soap: 4.00 PCS sold beyond what would remain.\n"
     "Negative stock billing is not allowed, so the purchase invoice cannot be deleted.", ""},
    {"SeveralAtOnceAreRefusedWhole", false, 0, {"PUR-D", "PUR-A"}, false,
     "Batch B1 of Soap: 4.00 PCS sold beyond what would remain.\n"
     "Negative stock billing is not allowed, so the purchase invoices cannot be deleted.", ""},
    {"AskedWithNegativeBilling", true, 0, {"PUR-A"}, false, "",
     "Batch B1 of Soap: 4.00 PCS sold beyond what would remain.\n"
     "Delete the purchase invoice anyway and leave the batch below zero?"},
    {"AskedFromTheDaybook", true, 0, {"PUR-A"}, true, "",
     "Batch B1 of Soap: 4.00 PCS sold beyond what would remain.\n"
     "Delete the purchase invoice anyway and leave the batch below zero?"},
    {"AnotherReceiptCoveringTheSalesLetsItGo", false, 5, {"PUR-A"}, false, "", ""},
    {"AnotherReceiptOfExactlyTheSalesLetsItGo", false, 4, {"PUR-A"}, false, "", ""},
    {"AnotherReceiptShortOfTheSales", false, 3, {"PUR-A"}, false,
     "Batch B1 of Soap: 1.00 PCS sold beyond what would remain.\n"
     "Negative stock billing is not allowed, so the purchase invoice cannot be deleted.", ""},
    {"BothReceiptsAtOnce", true, 5, {"PUR-C", "PUR-A"}, false, "",
     "Batch B1 of Soap: 4.00 PCS sold beyond what would remain.\n"
     "Delete the purchase invoices anyway and leave the batch below zero?"},
    {"AnUnsoldBatchGoesWithoutAWord", false, 0, {"PUR-D"}, false, "", ""},
}), [](const auto& info) { return std::string(info.param.name); });
