// Orders of the salesman app through the fake document store, taken over as sales orders: the stored
// order field by field, the order time in local time, a failed cloud mark and its retry without a
// second order, and the refusals, each leaving the file as it was.
#include "core/partners/salesman_orders.h"

#include "core/cloud/firebase_service.h"
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/role_users.h"
#include "support/stored_invoices.h"
#include "support/table_rows.h"
#include "support/temp_db.h"

using namespace orva;
using namespace orva::testing;
using Failure = FakeFirestore::Failure;

namespace {

// Each call opens a read session of its own, so a check sees what is stored and not the state of a
// session opened earlier.
QVariant scalar(const QString& sql, const QVariantList& params = {}) {
    Session s(Session::Access::Read);
    return s.scalar(sql, params);
}
// The commit has to come before the session goes out of scope, so that later sessions find the
// change.
void exec(const QString& sql, const QVariantList& params = {}) {
    Session s;
    s.exec(sql, params);
    s.commit();
}

// Covers the tables a successful import changes: the order, its lines, the number counter and the
// audit log. Two equal snapshots therefore show that nothing was written to them in between.
QString snapshot() {
    return table_rows({"salesorder", "salesorderitem", "invoicesettings", "audit_log"});
}

// Seeds one company that can import the order of order_values() as it stands, and a second company
// whose customer and order numbers must not count for the first. Tests then change one thing at a
// time.
class SalesmanOrders : public FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        // The fixed time is 09:00, while the order's own time comes out as 05:00 on the same day,
        // so a date taken from the clock by mistake would show.
        fix_clock(QDateTime(QDate(2026, 6, 28), QTime(9, 0)));
        const auto seeded = seed_company("owner", "Own Traders");
        company = seeded.company_id;
        owner = seeded.owner;
        // The same code stands in order_values() and in the fetch, and ties the cloud order to
        // this company.
        exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {company});
        exec("UPDATE invoicesettings SET next_so_number = 7 WHERE company_id = ?", {company});
        salesman = add_role_user(company, "ravi", {});
        // The capitals differ on purpose from the address in the order, so the salesman is found
        // only if letter case is ignored.
        exec("UPDATE user SET is_salesman = 1, email = 'Ravi@Example.com' WHERE id = ?", {*salesman.id});
        customer = add_customer(company, "Sharma Stores");
        other = seed_company("other", "Other Traders").company_id;
        foreign_customer = add_customer(other, "Far Away Mart");
        pcs = scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        box = *add_record<Unit>([&](Unit& u) {
                   u.name = "BOX";
                   u.company_id = company;
               }).id;
        soap = add_product(company, [&](Product& p) {
            p.code = "SOAP1";
            p.base_unit_id = pcs;
        });
        // BOX is not the base unit of the product. It is linked to it only by this row, at 12
        // pieces a box, so the import has to look beyond the base unit to accept the line.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = soap;
            m.unit_id = box;
            m.conversion_rate = 12;
            m.company_id = company;
        });
    }

    // The amounts agree with each other: 2 boxes at 590 make 1180, which is 1000 taxable plus 18%
    // tax of 180, split into 90 and 90. The rate thus includes tax.
    QVariantMap order_values() const {
        return {{"company_code", "1234567"},
                {"order_id", "ORD-101"},
                {"order_date", "2026-06-27T23:30:00Z"},
                {"customer_id", customer},
                {"customer_name", "Sharma Stores"},
                {"salesman_name", "Ravi"},
                {"salesman_email", "ravi@example.com"},
                {"subtotal", 1000.0},
                {"tax_amount", 180.0},
                {"cgst_amount", 90.0},
                {"sgst_amount", 90.0},
                {"igst_amount", 0},
                {"total_amount", 1180.0},
                {"items", QVariantList{QVariantMap{{"product_code", "SOAP1"},
                                                   {"product_name", "Soap"},
                                                   {"unit", "BOX"},
                                                   {"quantity", 2},
                                                   {"rate", 590.0},
                                                   {"taxable_amount", 1000.0},
                                                   {"tax_rate", 18},
                                                   {"cgst_rate", 9.0},
                                                   {"cgst_amount", 90.0},
                                                   {"sgst_rate", 9.0},
                                                   {"sgst_amount", 90.0},
                                                   {"igst_rate", 0},
                                                   {"igst_amount", 0},
                                                   {"amount", 1180.0}}}}};
    }
    // The order as the page gets it: stored in the fake store and fetched through the client.
    QVariantMap fetched(const QVariantMap& values, const QString& doc_id = "app-doc-1") {
        fake.seed("salesman_orders", doc_id, values);
        // The values hold no "id"; it is there once the client has fetched the document. Picking
        // by it matters when a test has stored several orders, as the fetch returns pending ones
        // of earlier cases too.
        for (const QVariantMap& o : firebase::fetch_salesman_orders_from_firebase("1234567"))
            if (o.value("id") == doc_id) return o;
        ADD_FAILURE() << "not fetched";
        return {};
    }
    // Looks into the fake store directly and not through the client. The document must have been
    // stored before; a missing "downloaded" field reads as false.
    bool marked(const QString& doc_id = "app-doc-1") {
        return fake.values("salesman_orders", doc_id)->value("downloaded").toBool();
    }

    // As a member it is built before SetUp() runs, so the seeding already has its database.
    TempDb db;
    qint64 company = 0, other = 0, customer = 0, foreign_customer = 0, pcs = 0, box = 0, soap = 0;
    User owner, salesman;
};

}  // namespace

TEST_F(SalesmanOrders, TakesTheOrderOverFieldByFieldInLocalTime) {
    // The expected times below hold only in this zone, which has to be set before the test starts.
    ASSERT_EQ(qgetenv("TZ"), "Asia/Kolkata");
    const auto r = partners::import_order_to_db(fetched(order_values()), company, owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.so_number, "SO0007");
    EXPECT_TRUE(marked());

    Session s(Session::Access::Read);
    const auto so = database::first<SalesOrder>(s, "company_id = ?", {company}).value();
    EXPECT_EQ(so.so_number, "SO0007");
    EXPECT_EQ(so.customer_id, customer);
    // 23:30 UTC is 05:00 the next morning in India.
    EXPECT_EQ(so.so_date, QDateTime(QDate(2026, 6, 28), QTime(5, 0)));
    // Fifteen days after the order date, at the same time of day: 28 June plus 15 is 13 July.
    EXPECT_EQ(so.due_date, QDateTime(QDate(2026, 7, 13), QTime(5, 0)));
    EXPECT_DOUBLE_EQ(so.subtotal, 1000);
    EXPECT_DOUBLE_EQ(so.tax, 180);
    EXPECT_DOUBLE_EQ(so.cgst, 90);
    EXPECT_DOUBLE_EQ(so.sgst, 90);
    EXPECT_DOUBLE_EQ(so.igst, 0);
    EXPECT_DOUBLE_EQ(so.total, 1180);
    // The order carries no tax type. It follows from the amounts, here 90 and 90 with no IGST.
    EXPECT_EQ(so.tax_type, "CGST_SGST");
    EXPECT_EQ(so.status, "Created");
    EXPECT_EQ(so.source, "Orva Force");
    EXPECT_EQ(so.salesman_name, "Ravi");
    // The id of the cloud document is kept here, not the readable order number ORD-101.
    EXPECT_EQ(so.cloud_order_id, "app-doc-1");
    const auto lines = database::select<SalesOrderItem>(s, "so_id = ?", {*so.id});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].product_id, soap);
    EXPECT_EQ(lines[0].unit_id, box);
    // The quantity stays in the unit of the order: 2 boxes, not 24 pieces.
    EXPECT_DOUBLE_EQ(lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(lines[0].rate, 590);
    EXPECT_DOUBLE_EQ(lines[0].taxable_amount, 1000);
    EXPECT_DOUBLE_EQ(lines[0].tax_rate, 18);
    EXPECT_DOUBLE_EQ(lines[0].cgst_amount, 90);
    EXPECT_DOUBLE_EQ(lines[0].total, 1180);
    EXPECT_FALSE(lines[0].warehouse_id);
    EXPECT_EQ(s.scalar("SELECT next_so_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong(), 8);
    EXPECT_EQ(s.scalar("SELECT username || ' ' || action || ' ' || module FROM audit_log WHERE company_id = ? "
                       "ORDER BY id DESC LIMIT 1", {company}),
              "owner Create Sales Orders");
}

TEST_F(SalesmanOrders, AFailedMarkIsRetriedWithoutASecondOrder) {
    // Only PATCH requests fail, so the order can still be fetched and just the mark in the cloud
    // goes wrong.
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH"));
    const QVariantMap order = fetched(order_values());
    const auto first = partners::import_order_to_db(order, company, owner);
    // The result is a failure although the sales order is stored, so a caller must not take a
    // false ok to mean that nothing was written.
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.error, "Firebase update error (500): Internal Server Error");
    EXPECT_FALSE(marked());
    EXPECT_EQ(scalar("SELECT count(*) FROM salesorder").toInt(), 1);  // the order itself is kept

    fake.clear_failures();
    const QVariantMap again = fetched(order_values());  // still pending in the cloud
    const auto retry = partners::import_order_to_db(again, company, owner);
    EXPECT_TRUE(retry.ok) << retry.error.toStdString();
    // The flag tells a repeated mark from a new import. The number returned is that of the order
    // already stored.
    EXPECT_TRUE(retry.retried_mark);
    EXPECT_EQ(retry.so_number, "SO0007");
    EXPECT_TRUE(marked());
    EXPECT_EQ(scalar("SELECT count(*) FROM salesorder").toInt(), 1);

    // Marked now: a further import is refused outright.
    const QString before = snapshot();
    // The map was fetched before the mark succeeded, so the flag is set by hand. It is the only
    // difference from the retry above, and it turns a repeated mark into a refusal.
    QVariantMap downloaded = again;
    downloaded["downloaded"] = true;
    const auto third = partners::import_order_to_db(downloaded, company, owner);
    EXPECT_FALSE(third.ok);
    EXPECT_EQ(third.error, "Order ORD-101 has already been imported as SO0007.");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SalesmanOrders, RefusalsWriteNothing) {
    const auto clerk = add_role_user(company, "clerk", {{"sales_orders", {"view"}}});
    // Changes one field of a valid order, so that a refusal can have only that cause.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap v = order_values();
        v[key] = value;
        return v;
    };
    // QVariant hands out copies, so the line is taken out, changed and put back into the order.
    auto with_line = [&](const QString& key, const QVariant& value) {
        QVariantMap v = order_values();
        QVariantMap line = v["items"].toList().first().toMap();
        line[key] = value;
        v["items"] = QVariantList{line};
        return v;
    };
    struct Case {
        const char* what;
        QVariantMap values;
        std::optional<User> user;
        QString error;
    };
    // The foreign customer exists in the database, but under the other company, so finding the id
    // alone is not enough. The clerk's order is the unchanged valid one, which leaves the missing
    // right as the only reason to refuse it.
    const std::vector<Case> cases = {
        {"a customer of another company, by id and name",
         [&] {
             QVariantMap v = with("customer_id", foreign_customer);
             v["customer_name"] = "Far Away Mart";
             return v;
         }(),
         owner,
         QString("Retailer 'Far Away Mart' (ID: %1) is not registered locally. Please sync customers first.")
             .arg(foreign_customer)},
        {"a customer id that is no number", with("customer_id", "12a"), owner,
         "Order ORD-101: customer_id \"12a\" is not a whole number."},
        {"a salesman of no account here", with("salesman_email", "stranger@example.com"), owner,
         "Order ORD-101 was not entered by a salesman of this company (stranger@example.com)."},
        {"a unit differing in case", with_line("unit", "Box"), owner,
         "Unit 'Box' for product 'Soap' (Code: SOAP1) is not configured locally. Please verify product units setup."},
        {"an unknown product", with_line("product_code", "NOPE"), owner,
         "Product 'Soap' (Code: NOPE) is not registered locally. Please sync products first."},
        {"a quantity that is text", with_line("quantity", "two"), owner, "Order ORD-101, line 1: quantity is not a number."},
        {"no right to create sales orders", order_values(), clerk, "You do not have permission to create sales orders."},
    };
    // One snapshot serves all the cases, since each must leave the tables as they were.
    const QString before = snapshot();
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets a document of its own, doc-1 onwards, so its mark can be checked apart
        // from the others.
        const QString id = QString("doc-%1").arg(++n);
        const auto r = partners::import_order_to_db(fetched(c.values, id), company, c.user);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        EXPECT_FALSE(marked(id)) << c.what;
    }
    // An order of another company's code, even when handed over directly.
    QVariantMap foreign_order = with("company_code", "7654321");
    foreign_order["id"] = "doc-foreign";
    const auto foreign = partners::import_order_to_db(foreign_order, company, owner);
    EXPECT_EQ(foreign.error, "Order ORD-101 belongs to another company.");
    EXPECT_EQ(snapshot(), before);
}

// The counter stands at 7, but SO0007 is taken, so the import moves on to 8. That number is used
// only by the other company and is free here. The counter then goes to 9, one past the number
// given.
TEST_F(SalesmanOrders, TheNumberMovesPastNumbersTheCompanyHas) {
    add_record<SalesOrder>([&](SalesOrder& so) {
        so.so_number = "SO0007";
        so.customer_id = customer;
        so.company_id = company;
    });
    // Another company's SO0008 does not count.
    add_record<SalesOrder>([&](SalesOrder& so) {
        so.so_number = "SO0008";
        so.customer_id = foreign_customer;
        so.company_id = other;
    });
    const auto r = partners::import_order_to_db(fetched(order_values()), company, owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.so_number, "SO0008");
    EXPECT_EQ(scalar("SELECT next_so_number FROM invoicesettings WHERE company_id = ?", {company}).toLongLong(), 9);
}

// A time with Z or an offset is converted: 18:00 UTC plus 5:30 is 23:30, with the milliseconds
// kept. A time without an offset counts as local already, and a date alone means midnight. Text in
// another form, or none, gives no value.
TEST(SalesmanOrderTimes, ConvertedToLocalTime) {
    ASSERT_EQ(qgetenv("TZ"), "Asia/Kolkata");
    const std::pair<const char*, std::optional<QDateTime>> cases[] = {
        {"2026-06-27T23:30:00Z", QDateTime(QDate(2026, 6, 28), QTime(5, 0))},
        {"2026-06-27T18:00:00.250Z", QDateTime(QDate(2026, 6, 27), QTime(23, 30, 0, 250))},
        {"2026-06-27T23:30:00+05:30", QDateTime(QDate(2026, 6, 27), QTime(23, 30))},
        {"2026-06-27T10:00:00", QDateTime(QDate(2026, 6, 27), QTime(10, 0))},
        {"2026-06-27", QDateTime(QDate(2026, 6, 27), QTime(0, 0))},
        {"27/06/2026", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(partners::local_order_time(text), expected) << text;
}
