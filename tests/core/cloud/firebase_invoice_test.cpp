// Sharing an invoice with its buyer and fetching it back.
#include "core/common/clock.h"
#include "core/cloud/firebase_service.h"
#include "fakes/fake_firestore.h"

#include <QJsonDocument>

using namespace orva;
using namespace orva::firebase;
using orva::testing::FakeFirestore;
using Failure = FakeFirestore::Failure;

namespace {

// Date and time for the pinned clock. Every date in this file counts from it: a share made now
// runs out at 10:00 on 24 December 2026.
const QDateTime kNow(QDate(2026, 12, 21), QTime(10, 0, 0));

class InvoiceCloudTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        // The base set-up runs first, then the clock is pinned, so a test can work out the upload
        // and expiry stamps exactly instead of allowing for the seconds a run takes.
        fix_clock(kNow);
    }
};

QVariantMap invoice(const QString& number) {
    // The kinds are mixed on purpose of the layout test: the subtotal is an int and is stored as
    // an integer, while 270.0 is a double and is stored as one. The due date carries 125 ms, which
    // shows up as ".125000" in its text. Keys left out here, such as igst or paid_amount, show
    // which defaults the upload fills in.
    return {{"invoice_number", number},
            {"invoice_date", QDateTime(QDate(2026, 12, 20), QTime(14, 5, 9))},
            {"due_date", QDateTime(QDate(2027, 1, 19), QTime(0, 0), Qt::LocalTime).addMSecs(125)},
            {"status", "Unpaid"},
            {"tax_type", "CGST_SGST"},
            {"subtotal", 1500},
            {"tax", 270.0},
            {"cgst", 135.0},
            {"sgst", 135.0},
            {"total", 1770.5}};
}

QVariantList two_items() {
    // The two lines have different keys, and the second holds a date, so the items text shows both
    // that absent keys stay absent and how a nested date is turned into text.
    return {QVariantMap{{"product_code", "A1"}, {"quantity", 2}, {"rate", 100.5}},
            QVariantMap{{"product_code", "B2"}, {"quantity", 1}, {"expiry", QDateTime(QDate(2027, 5, 1), QTime(0, 0))}}};
}

}  // namespace

TEST_F(InvoiceCloudTest, SharedDocumentLayout) {
    const QString id = upload_invoice_to_firebase(invoice("INV/0042"), two_items(), "1234567", "Sharma Stores", "Acme");
    // The slash would split the identifier into two path segments, so it becomes a hyphen there,
    // while the invoice_number field below keeps "INV/0042".
    EXPECT_EQ(id, "1234567_INV-0042");
    const QJsonObject raw = fake.raw_fields("shared_invoices", id).value();
    const QString up = utc_stamp(clock::now_utc());
    // 72 * 3600 is 259200 seconds, the same three days that the ttl_days field states.
    const QString expires = utc_stamp(clock::now_utc().addSecs(72 * 3600));
    // Amounts the invoice did not give are expected as the double 0 and missing texts as "", so a
    // reader finds the same fields in each share. The items travel as one JSON text, with the keys
    // of each line sorted: "expiry" comes before "product_code".
    const QJsonObject expected = QJsonDocument::fromJson(QStringLiteral(R"({
        "doc_id":{"stringValue":"1234567_INV-0042"}, "company_code":{"stringValue":"1234567"},
        "company_name":{"stringValue":"Acme"}, "customer_name":{"stringValue":"Sharma Stores"},
        "customer_orva_code":{"stringValue":""}, "customer_gstin":{"stringValue":""},
        "invoice_number":{"stringValue":"INV/0042"}, "invoice_date":{"stringValue":"2026-12-20 14:05:09"},
        "due_date":{"stringValue":"2027-01-19 00:00:00.125000"}, "status":{"stringValue":"Unpaid"},
        "tax_type":{"stringValue":"CGST_SGST"}, "subtotal":{"integerValue":"1500"},
        "manual_discount":{"doubleValue":0}, "additional_charges":{"doubleValue":0}, "tax":{"doubleValue":270},
        "cgst":{"doubleValue":135}, "sgst":{"doubleValue":135}, "igst":{"doubleValue":0},
        "total":{"doubleValue":1770.5}, "paid_amount":{"doubleValue":0}, "previous_balance":{"doubleValue":0},
        "items_json":{"stringValue":"[{\"product_code\":\"A1\",\"quantity\":2,\"rate\":100.5},{\"expiry\":\"2027-05-01 00:00:00\",\"product_code\":\"B2\",\"quantity\":1}]"},
        "item_count":{"integerValue":"2"}, "uploaded_at":{"stringValue":"%1"}, "expires_at":{"stringValue":"%2"},
        "ttl_days":{"integerValue":"3"}})").arg(up, expires).toUtf8()).object();
    // JSON objects compare without regard to key order, so this proves the fields and their kinds
    // but not their sequence.
    EXPECT_EQ(raw, expected);
    // The body lists the fields in the documented order.
    const QByteArray body = fake.requests("PATCH").first().body;
    // Positions in the raw bytes are compared because a parsed QJsonObject sorts its keys. indexOf
    // gives -1 for a missing name, but the equality above has already shown that these names are
    // present.
    EXPECT_LT(body.indexOf("\"doc_id\""), body.indexOf("\"company_code\""));
    EXPECT_LT(body.indexOf("\"items_json\""), body.indexOf("\"ttl_days\""));
}

TEST_F(InvoiceCloudTest, FetchReadsTheSameDocumentWithOrWithoutBlanks) {
    upload_invoice_to_firebase(invoice("INV 0042"), two_items(), "1234567");
    // The inner blank becomes an underscore, so the identifier differs from the number as it was
    // typed.
    EXPECT_TRUE(fake.contains("shared_invoices", "1234567_INV_0042"));
    // The fetch has to trim the company code and the number before it builds the identifier.
    // Otherwise each outer blank would turn into an underscore and point at another document.
    for (const char* typed : {"INV 0042", "  INV 0042  "}) {
        const auto got = fetch_invoice_from_firebase(" 1234567 ", typed);
        // ASSERT stops the test here, since the lines below dereference the result.
        ASSERT_TRUE(got) << typed;
        EXPECT_EQ(got->header.value("invoice_number"), "INV 0042");
        EXPECT_EQ(got->items.size(), 2);
        EXPECT_EQ(got->items[0].toMap().value("rate").toDouble(), 100.5);
        EXPECT_FALSE(got->expired);
    }
    // A number nobody shared gives an empty result, not an exception.
    EXPECT_FALSE(fetch_invoice_from_firebase("1234567", "INV 0043"));
}

TEST_F(InvoiceCloudTest, NumberTypedWithOuterBlanksIsStoredTrimmed) {
    const QString id = upload_invoice_to_firebase(invoice(" INV-7 "), {}, "1234567");
    EXPECT_EQ(id, "1234567_INV-7");
    // Trimming reaches the stored field as well as the identifier, so both agree with what a later
    // fetch looks for.
    EXPECT_EQ(fake.values("shared_invoices", id)->value("invoice_number"), "INV-7");
    ASSERT_TRUE(fetch_invoice_from_firebase("1234567", "INV-7 "));
}

TEST_F(InvoiceCloudTest, SharingAgainWritesWithoutDeletingFirst) {
    upload_invoice_to_firebase(invoice("INV-1"), two_items(), "1234567");
    // Only PATCH fails, so a DELETE sent before it would still succeed and lose the earlier share.
    // That is what the checks after the throw would notice.
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH"));
    QVariantMap changed = invoice("INV-1");
    changed["total"] = 9999.0;
    EXPECT_THROW(upload_invoice_to_firebase(changed, {}, "1234567"), FirebaseError);
    // The earlier share is still there after the failed write.
    EXPECT_EQ(fake.values("shared_invoices", "1234567_INV-1")->value("total").toDouble(), 1770.5);
    EXPECT_TRUE(fake.requests("DELETE").isEmpty());

    fake.clear_failures();
    // The stored fields are read back, given one extra field and seeded again. An upload that
    // merged into the old document would leave that field behind.
    fake.seed_raw("shared_invoices", "1234567_INV-1",
                  [&] {
                      QJsonObject f = fake.raw_fields("shared_invoices", "1234567_INV-1").value();
                      f.insert("left_over", QJsonObject{{"stringValue", "x"}});
                      return f;
                  }());
    upload_invoice_to_firebase(changed, {}, "1234567");
    const QVariantMap now = fake.values("shared_invoices", "1234567_INV-1").value();
    EXPECT_EQ(now.value("total").toDouble(), 9999.0);
    EXPECT_FALSE(now.contains("left_over"));  // replaced whole
    // An invoice without items still stores a readable empty list and a count of 0, not missing
    // fields.
    EXPECT_EQ(now.value("items_json"), "[]");
    EXPECT_EQ(now.value("item_count"), 0LL);
}

TEST_F(InvoiceCloudTest, ExpiresExactlyThreeDaysLater) {
    upload_invoice_to_firebase(invoice("INV-1"), {}, "1234567");
    // The stamp reads 2026-12-24T10:00:00Z. At that very second the share still counts as valid,
    // and one second later it has expired, so the comparison is strict. Stamps hold whole seconds,
    // which makes one second the smallest step to test.
    fix_clock(kNow.addDays(3));
    auto got = fetch_invoice_from_firebase("1234567", "INV-1");
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->expired);
    EXPECT_EQ(got->expires_at, got->header.value("expires_at").toString());
    fix_clock(kNow.addDays(3).addSecs(1));
    EXPECT_TRUE(fetch_invoice_from_firebase("1234567", "INV-1")->expired);
}

TEST(InvoiceExpiry, OnlyTheExactFormCounts) {
    // Years after each stamp below, so the form alone decides. A fraction, a missing Z, an empty
    // text or an impossible month makes the stamp unreadable, and an unreadable stamp counts as
    // not expired.
    const QDateTime late(QDate(2030, 1, 1), QTime(0, 0));
    EXPECT_TRUE(stamp_expired("2026-12-24T10:00:00Z", late));
    EXPECT_FALSE(stamp_expired("2026-12-24T10:00:00.5Z", late));
    EXPECT_FALSE(stamp_expired("2026-12-24T10:00:00", late));
    EXPECT_FALSE(stamp_expired("", late));
    EXPECT_FALSE(stamp_expired("2026-13-45T10:00:00Z", late));
}

TEST_F(InvoiceCloudTest, HeaderNumbersAreDoublesWhateverTheirKind) {
    // Seeding goes round the upload and so can store what it would not write: a whole-number
    // total, a numeric status, items that are no JSON and a stamp without its Z.
    fake.seed("shared_invoices", "1234567_X", {{"total", 1500}, {"tax", 12.5}, {"status", 7}, {"items_json", "not json"},
                                               {"expires_at", "2026-12-20T00:00:00"}});
    const auto got = fetch_invoice_from_firebase("1234567", "X");
    ASSERT_TRUE(got);
    // The stored integer 1500 comes back as a double, so callers can calculate with the header
    // amounts without asking for their kind.
    EXPECT_EQ(got->header.value("total").typeId(), QMetaType::Double);
    EXPECT_EQ(got->header.value("total").toDouble(), 1500.0);
    EXPECT_EQ(got->header.value("tax").toDouble(), 12.5);
    EXPECT_EQ(got->header.value("igst").toDouble(), 0.0);
    EXPECT_EQ(got->header.value("status"), "");  // not text
    // Text that cannot be parsed as JSON gives no items, and the rest of the invoice is still
    // returned.
    EXPECT_TRUE(got->items.isEmpty());
    // The clock stands at 21 December, after the stored 20 December, yet the stamp lacks its Z and
    // therefore never expires the share.
    EXPECT_FALSE(got->expired);
    // An older sender's document without the buyer's code and GSTIN reads them as empty.
    EXPECT_EQ(got->header.value("customer_orva_code"), "");
    EXPECT_EQ(got->header.value("customer_gstin"), "");
    // Five fields were seeded and 22 come back: the header has a fixed set of keys, with absent
    // ones filled by 0.0 or "".
    EXPECT_EQ(got->header.size(), 22);
}

TEST_F(InvoiceCloudTest, FetchFailsOnlyOnTransport) {
    // A missing document gives an empty result, as tested above, so an exception tells the caller
    // that the service itself failed.
    fake.fail(Failure::Http500);
    EXPECT_THROW(fetch_invoice_from_firebase("1234567", "X"), FirebaseError);
}
