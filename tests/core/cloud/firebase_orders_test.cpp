// Orders written by the salesman app: the fetch and the downloaded mark.
#include "core/cloud/firebase_service.h"
#include "fakes/fake_firestore.h"

using namespace orva;
using namespace orva::firebase;
using orva::testing::FakeFirestore;
using Failure = FakeFirestore::Failure;

namespace {

class OrdersCloudTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        // The "#" in the identifier has a meaning in addresses and must be encoded on the way out.
        // The stored "id" field deliberately disagrees with the identifier, to show which of the
        // two the fetch returns.
        fake.seed("salesman_orders", "ord#1",
                  {{"company_code", "1234567"},
                   {"order_id", "SO-1"},
                   {"id", "stale"},
                   {"order_date", QDateTime(QDate(2026, 12, 20), QTime(9, 30), Qt::UTC)},
                   {"customer_id", 42},
                   {"customer_name", "Sharma Stores"},
                   {"note", QVariant()},
                   {"items", QVariantList{QVariantMap{{"product_code", "A1"}, {"quantity", 3}, {"rate", 10.5}},
                                          QVariantMap{{"product_code", "B2"}, {"quantity", 1.5}, {"rate", 4}}}},
                   {"total_amount", 35.5}});
        // An order of another company, which the fetch must leave out. The size check in the first
        // test depends on it.
        fake.seed("salesman_orders", "other", {{"company_code", "7654321"}, {"order_id", "SO-9"}});
    }
};

}  // namespace

TEST_F(OrdersCloudTest, FetchDecodesEveryField) {
    const QList<QVariantMap> orders = fetch_salesman_orders_from_firebase("1234567");
    ASSERT_EQ(orders.size(), 1);
    const QVariantMap o = orders.first();
    EXPECT_EQ(o.value("id"), "ord#1");  // the identifier, not the stored field
    // Dates arrive as text with a Z, not as QDateTime values.
    EXPECT_EQ(o.value("order_date"), "2026-12-20T09:30:00Z");
    EXPECT_EQ(o.value("customer_id").typeId(), QMetaType::LongLong);
    EXPECT_TRUE(o.value("note").isNull());
    // The key is missing until the order is marked, so a reader must treat its absence as not
    // downloaded.
    EXPECT_FALSE(o.contains("downloaded"));
    const QVariantList items = o.value("items").toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toMap().value("quantity").typeId(), QMetaType::LongLong);
    EXPECT_EQ(items[0].toMap().value("rate").typeId(), QMetaType::Double);
    EXPECT_EQ(items[1].toMap().value("quantity").toDouble(), 1.5);
    // The kind follows the stored value, not the field: the rate 10.5 is a double above, while the
    // rate 4 was stored as an integer and stays one.
    EXPECT_EQ(items[1].toMap().value("rate").typeId(), QMetaType::LongLong);
}

TEST_F(OrdersCloudTest, MarkChangesOnlyTheDownloadedField) {
    const QJsonObject before = fake.raw_fields("salesman_orders", "ord#1").value();
    mark_salesman_order_as_downloaded("ord#1");
    QJsonObject after = fake.raw_fields("salesman_orders", "ord#1").value();
    // take() removes the new field as it is checked, so what remains can be compared with the
    // snapshot from before the mark.
    EXPECT_EQ(after.take("downloaded").toObject(), QJsonObject({{"booleanValue", true}}));
    EXPECT_EQ(after, before);
    const auto r = fake.requests("PATCH").first();
    // A bare "#" would start the address's fragment, which is not sent, and the request would name
    // the document "ord".
    EXPECT_TRUE(r.raw_path.endsWith("/salesman_orders/ord%231"));
    // The mask limits the PATCH to this one field. Without it Firestore replaces the whole
    // document, and the order would lose its items and customer.
    EXPECT_EQ(r.values_of("updateMask.fieldPaths"), QStringList{"downloaded"});
    EXPECT_EQ(r.body, QByteArray(R"({"fields":{"downloaded":{"booleanValue":true}}})"));
    EXPECT_EQ(fetch_salesman_orders_from_firebase("1234567").first().value("downloaded"), true);
}

TEST_F(OrdersCloudTest, FailuresCarryTheUpdateMessage) {
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH"));
    try {
        mark_salesman_order_as_downloaded("ord#1");
        // Without this line a call that throws nothing would let the test pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const FirebaseError& e) {
        EXPECT_EQ(e.message(), "Firebase update error (500): Internal Server Error");
    }
    // After a failed mark the order is still unmarked, so the caller can mark it again.
    EXPECT_FALSE(fake.values("salesman_orders", "ord#1")->contains("downloaded"));
    // The fetch is a query sent as POST, so the failure has to name that method.
    fake.fail(Failure::Http500, FakeFirestore::only("POST"));
    EXPECT_THROW(fetch_salesman_orders_from_firebase("1234567"), FirebaseError);
}
