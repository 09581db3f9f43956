// Sharing a stored invoice through the fake document store: the document field by field, the item
// list byte for byte (a deleted product, a first scheme link, non-ASCII names), and the refusals.
#include "core/sales/invoice_share.h"
#include "fakes/fake_firestore.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace orva;
using namespace orva::testing;
using Status = sales::ShareOutcome::Status;

namespace {

// Stamps are worked out from this instant, so uploaded_at and expires_at can be compared exactly
// instead of being read from the running clock.
const QDateTime kNow(QDate(2026, 12, 21), QTime(10, 0, 0));

// Drives sales::share_invoice against the fake store and a temporary database. SetUp leaves a
// company that has a code, stored_invoice adds the masters and a three-line invoice, and the tests
// then read what arrived in the shared_invoices collection.
class InvoiceShare : public FakeFirestoreTest {
protected:
    // The base SetUp runs first and the clock is fixed before anything is seeded. The company gets
    // its code here because sharing without one ends in NotRegistered, and because the code is the
    // first part of the document id.
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        fix_clock(kNow);
        seeded = seed_company("owner", QString::fromUtf8("Śrī Traders"));
        company = seeded.company_id;
        Session s;
        s.exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {company});
        s.commit();
    }
    // Inserts a row into a master table that needs no more than a name and a company, and returns
    // its id. The table name is pasted into the SQL, since a placeholder can bind a value but not
    // an identifier, so pass literals.
    qint64 named(const char* table, const QString& name) {
        Session s;
        QSqlQuery q = s.exec(QString("INSERT INTO \"%1\" (name, company_id) VALUES (?, ?)").arg(table), {name, company});
        s.commit();
        return q.lastInsertId().toLongLong();
    }
    // Stores a scheme of 5 with a minimum invoice value of 1000. The category is optional:
    // std::nullopt stores a scheme that belongs to none.
    qint64 scheme(const QString& name, bool active, Id category) {
        return *add_record<Scheme>([&](Scheme& sc) {
                    sc.name = name;
                    sc.is_active = active;
                    sc.category_id = category;
                    sc.discount_value = 5;
                    sc.min_invoice_value = 1000;
                    sc.company_id = company;
                }).id;
    }
    // The order of the calls matters, because the first link of a product decides which scheme is
    // shared with it.
    void link(qint64 scheme_id, qint64 product_id) {
        add_record<SchemeProduct>([&](SchemeProduct& l) {
            l.scheme_id = scheme_id;
            l.product_id = product_id;
        });
    }
    // Three lines: a product with every master and a further unit whose first scheme link is inactive,
    // a bare product whose first link is active, and a product that was deleted.
    qint64 stored_invoice(const QString& number) {
        // The two units keep the line's unit apart from the product's base unit: the first line is
        // sold in BOX while its product is based on PCS.
        const qint64 pcs = named("unit", "PCS"), box = named("unit", "BOX");
        const qint64 sweets = named("category", "Sweets");
        const qint64 maker = named("productcompany", "Haldiram");
        // Each rate has its own value, so that a mix-up between two of the rate fields shows in
        // the item list.
        const qint64 p1 = add_product(company, [&](Product& p) {
            p.name = QString::fromUtf8("Café Rāga");
            p.code = "100000001";
            p.hsn_code = "1704";
            p.tax_percentage = 18;
            p.mrp = 120;
            p.sale_rate = 100;
            p.sale_rate_ex_gst = 84.75;
            p.purchase_rate = 80;
            p.purchase_rate_ex_gst = 67.8;
            p.category_id = sweets;
            p.product_company_id = maker;
            p.base_unit_id = pcs;
        });
        // One BOX holds 12 PCS. This row becomes the single entry of multi_units for the first
        // product.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = p1;
            m.unit_id = box;
            m.conversion_rate = 12;
            m.sale_rate = 1150;
            m.sale_rate_ex_gst = 974.58;
            m.company_id = company;
        });
        // Category, maker, HSN code and rates are left out on purpose: they must come out as empty
        // texts and 0.0, not as missing members or null.
        const qint64 p2 = add_product(company, [&](Product& p) {
            p.name = "Ladoo";
            p.code = "100000002";
            p.tax_percentage = 5;
        });
        // An inactive first link gives "scheme": null for this product, even though an active
        // scheme is linked after it.
        link(scheme("Old offer", false, std::nullopt), p1);
        link(scheme("Later offer", true, std::nullopt), p1);  // not the first link: not consulted
        // Active and first, so this scheme is written out as an object, with the name of its
        // category in scheme_category.
        link(scheme("Diwali 5%", true, sweets), p2);
        const qint64 customer = add_customer(company, QString::fromUtf8("Rāmesh Kumar"));
        {
            Session s;
            // The blank before the code is deliberate: the shared document must carry 7654321
            // without it.
            s.exec("UPDATE customer SET orva_code = ' 7654321', gstin = '27AAAPL1234C1ZV' WHERE id = ?", {customer});
            s.commit();
        }
        // The stored figures agree with each other: 2065.5 + 371 tax = 2436.5, and the line totals
        // 2300 + 60 + 76.5 give the same sum.
        const qint64 id = add_invoice(company, number, customer, 2436.5, [](Invoice& i) {
            i.subtotal = 2065.5;
            i.tax = 371.0;
            i.cgst = 185.5;
            i.sgst = 185.5;
            i.status = "Unpaid";
            // The 123 milliseconds show the form of the shared date, which has six digits after
            // the point: 14:30:07.123000.
            i.invoice_date = QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7, 123));
            // This field and the TCS amount have no place in the shared document. They are filled
            // so that the exact comparison fails if either of them is ever added.
            i.einvoice_irn = "not shared";
            i.tcs_amount = 9.5;
        });
        // 2 boxes at 1150 make 2300 with tax: 1949.15 taxable and 350.85 tax. The odd paisa falls
        // to SGST, 175.42 against 175.43, so swapped halves would show. The batch number does not
        // appear in the item list.
        add_invoice_line(id, p1, box, 2, 1150, [](InvoiceItem& l) {
            l.taxable_amount = 1949.15;
            l.tax_rate = 18;
            l.cgst_rate = 9;
            l.cgst_amount = 175.42;
            l.sgst_rate = 9;
            l.sgst_amount = 175.43;
            l.total = 2300;
            l.batch_number = "B1";
        });
        // The flat amount is tiny so that the list must hold a real in exponent form, 1e-05. The
        // total stays 60 despite the 2.5 % discount, since stored figures are shared as they are
        // and not worked out again.
        add_invoice_line(id, p2, pcs, 1.5, 40, [](InvoiceItem& l) {
            l.discount_percent = 2.5;
            l.scheme_flat_amt = 0.00001;
            l.total = 60;
        });
        // No product has the id 987. The item then shows the id as its name, takes the line's rate
        // 25.5 as purchase rate and leaves the other product fields empty or 0, while its unit and
        // quantity still come from the line.
        add_invoice_line(id, 987, pcs, 3, 25.5);
        return id;
    }

    // A member is constructed before SetUp runs, so the database is there when the seeding starts.
    TempDb db;
    SeededCompany seeded;
    qint64 company = 0;
};

const char* const kItemsJson =
    R"([{"product_code": "100000001", "product_name": "Caf\u00e9 R\u0101ga", "hsn_code": "1704", "tax_percentage": 18.0, )"
    R"("mrp": 120.0, "sale_rate": 100.0, "sale_rate_ex_gst": 84.75, "purchase_rate": 80.0, "purchase_rate_ex_gst": 67.8, )"
    R"("category_name": "Sweets", "product_company": "Haldiram", "base_unit": "PCS", "multi_units": [{"unit_name": "BOX", )"
    R"("conversion_rate": 12.0, "sale_rate": 1150.0, "sale_rate_ex_gst": 974.58}], "scheme": null, "unit": "BOX", )"
    R"("quantity": 2.0, "rate": 1150.0, "discount_percent": 0.0, "scheme_disc_pct": 0.0, "scheme_flat_amt": 0.0, )"
    R"("taxable_amount": 1949.15, "tax_rate": 18.0, "cgst_rate": 9.0, "cgst_amount": 175.42, "sgst_rate": 9.0, )"
    R"("sgst_amount": 175.43, "igst_rate": 0.0, "igst_amount": 0.0, "total": 2300.0}, )"
    R"({"product_code": "100000002", "product_name": "Ladoo", "hsn_code": "", "tax_percentage": 5.0, "mrp": 0.0, )"
    R"("sale_rate": 0.0, "sale_rate_ex_gst": 0.0, "purchase_rate": 0.0, "purchase_rate_ex_gst": 0.0, "category_name": "", )"
    R"("product_company": "", "base_unit": "PCS", "multi_units": [], "scheme": {"scheme_name": "Diwali 5%", "is_active": true, )"
    R"("discount_type": "percentage", "discount_value": 5.0, "min_invoice_value": 1000.0, "scheme_category": "Sweets"}, )"
    R"("unit": "PCS", "quantity": 1.5, "rate": 40.0, "discount_percent": 2.5, "scheme_disc_pct": 0.0, "scheme_flat_amt": 1e-05, )"
    R"("taxable_amount": 0.0, "tax_rate": 0.0, "cgst_rate": 0.0, "cgst_amount": 0.0, "sgst_rate": 0.0, "sgst_amount": 0.0, )"
    R"("igst_rate": 0.0, "igst_amount": 0.0, "total": 60.0}, )"
    R"({"product_code": "", "product_name": "987", "hsn_code": "", "tax_percentage": 0.0, "mrp": 0.0, "sale_rate": 0.0, )"
    R"("sale_rate_ex_gst": 0.0, "purchase_rate": 25.5, "purchase_rate_ex_gst": 0.0, "category_name": "", "product_company": "", )"
    R"("base_unit": "", "multi_units": [], "scheme": null, "unit": "PCS", "quantity": 3.0, "rate": 25.5, "discount_percent": 0.0, )"
    R"("scheme_disc_pct": 0.0, "scheme_flat_amt": 0.0, "taxable_amount": 0.0, "tax_rate": 0.0, "cgst_rate": 0.0, )"
    R"("cgst_amount": 0.0, "sgst_rate": 0.0, "sgst_amount": 0.0, "igst_rate": 0.0, "igst_amount": 0.0, "total": 76.5}])";

}  // namespace

TEST_F(InvoiceShare, TheStoredDocumentFieldByField) {
    // A slash and a blank in the number show how the document id is built: the slash becomes a
    // hyphen and the blank an underscore, behind the company code. The invoice_number field keeps
    // the number as typed.
    const qint64 id = stored_invoice("INV/00 12");
    const auto out = sales::share_invoice(id, company, orva::testing::owner_of(company));
    ASSERT_EQ(out.status, Status::Shared) << out.error.toStdString();
    EXPECT_EQ(out.doc_id, "1234567_INV-00_12");
    EXPECT_EQ(out.invoice_number, "INV/00 12");

    const QJsonObject raw = fake.raw_fields("shared_invoices", "1234567_INV-00_12").value();
    // Compared as text and not as parsed JSON, because parsing would hide a changed member order,
    // other separators or another way of writing a number.
    EXPECT_EQ(raw.value("items_json").toObject().value("stringValue").toString().toStdString(), kItemsJson);
    QJsonObject rest = raw;
    // The item list has been checked, so it is taken out and the remaining fields can be compared
    // as one object.
    rest.remove("items_json");
    // Both stamps are taken while the clock still stands at kNow. The expiry lies three days on,
    // in step with ttl_days.
    const QString up = stamp(), expires = firebase::utc_stamp(clock::now_utc().addDays(3));
    // These are typed values as Firestore's REST interface writes them: a 64-bit integer travels
    // as a string, hence "3", while a double is a plain number.
    const QJsonObject expected = QJsonDocument::fromJson(QString::fromUtf8(R"({
        "doc_id":{"stringValue":"1234567_INV-00_12"}, "company_code":{"stringValue":"1234567"},
        "company_name":{"stringValue":"Śrī Traders"}, "customer_name":{"stringValue":"Rāmesh Kumar"},
        "customer_orva_code":{"stringValue":"7654321"}, "customer_gstin":{"stringValue":"27AAAPL1234C1ZV"},
        "invoice_number":{"stringValue":"INV/00 12"}, "invoice_date":{"stringValue":"2025-03-05 14:30:07.123000"},
        "due_date":{"stringValue":"2025-03-20 00:00:00"}, "status":{"stringValue":"Unpaid"},
        "tax_type":{"stringValue":"CGST_SGST"}, "subtotal":{"doubleValue":2065.5},
        "manual_discount":{"doubleValue":0}, "additional_charges":{"doubleValue":0}, "tax":{"doubleValue":371},
        "cgst":{"doubleValue":185.5}, "sgst":{"doubleValue":185.5}, "igst":{"doubleValue":0},
        "total":{"doubleValue":2436.5}, "paid_amount":{"doubleValue":0}, "previous_balance":{"doubleValue":0},
        "item_count":{"integerValue":"3"}, "uploaded_at":{"stringValue":"%1"},
        "expires_at":{"stringValue":"%2"}, "ttl_days":{"integerValue":"3"}})").arg(up, expires).toUtf8()).object();
    // Equality of whole objects also catches a field too many, not just a missing or wrong one.
    EXPECT_EQ(rest, expected);
    // Written whole, nothing deleted first.
    EXPECT_TRUE(fake.requests("DELETE").isEmpty());

    // The buyer's standard reader gets the names back unchanged.
    const QJsonArray items = QJsonDocument::fromJson(QByteArray(kItemsJson)).array();
    EXPECT_EQ(items.at(0).toObject().value("product_name").toString(), QString::fromUtf8("Café Rāga"));

    // A second upload of the same number gives one document with the later stamps.
    fix_clock(kNow.addSecs(3600));
    // An hour later the same number leads to the same document id, so the upload replaces the
    // document instead of adding a second one.
    ASSERT_EQ(sales::share_invoice(id, company, orva::testing::owner_of(company)).status, Status::Shared);
    EXPECT_EQ(fake.count("shared_invoices"), 1);
    EXPECT_EQ(fake.values("shared_invoices", "1234567_INV-00_12")->value("expires_at").toString(),
              firebase::utc_stamp(clock::now_utc().addDays(3)));
    // Guards the check before it: had the stamp not moved with the clock, a document left from the
    // first upload would pass as well.
    EXPECT_NE(firebase::utc_stamp(clock::now_utc().addDays(3)), expires);
}

TEST_F(InvoiceShare, RefusalsAndFailures) {
    // Customer id 0 stands for an invoice without a customer row.
    const qint64 id = add_invoice(company, "INV-0001", 0);
    const auto other = seed_company("other", "Other Traders");
    // The caller is a rightful owner, but of another company. The invoice is reported as not
    // found, the same answer as for an id that does not exist.
    EXPECT_EQ(sales::share_invoice(id, other.company_id, other.owner).status, Status::NotFound);
    EXPECT_EQ(sales::share_invoice(12345, company, orva::testing::owner_of(company)).status, Status::NotFound);
    // Both refusals must come before the store is contacted at all.
    EXPECT_TRUE(fake.requests().isEmpty());

    // From here the store answers with an HTTP error, which must come back as Failed with the
    // status code in the text, not as a refusal.
    fake.fail(FakeFirestore::Failure::Http500);
    const auto failed = sales::share_invoice(id, company, orva::testing::owner_of(company));
    EXPECT_EQ(failed.status, Status::Failed);
    EXPECT_TRUE(failed.error.startsWith("Firebase write error (500): ")) << failed.error.toStdString();

    Session s;
    s.exec("UPDATE company SET company_code = NULL WHERE id = ?", {company});
    s.commit();
    // The failed upload above left requests on record. They are cleared so that the last check
    // sees just those of the following call.
    fake.clear_requests();
    EXPECT_EQ(sales::share_invoice(id, company, orva::testing::owner_of(company)).status, Status::NotRegistered);
    EXPECT_TRUE(fake.requests().isEmpty());
}
