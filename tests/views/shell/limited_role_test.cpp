// The workspace as a user of a limited role works it: signed in through the hand-over, pages opened
// through the gate and the routes, buttons clicked, and the database read afterwards.
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/partners/salesman_orders_view.h"
#include "views/sales/sales_orders_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/workspace_view.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace orva;
using namespace orva::views;

namespace {

QVariant scalar(const QString& sql, const QVariantList& params = {}) {
    Session s(Session::Access::Read);
    return s.scalar(sql, params);
}

void exec(const QString& sql, const QVariantList& params = {}) {
    Session s;
    s.exec(sql, params);
    s.commit();
}

// A company registered with the cloud whose salesman has one order waiting to be taken over.
class SalesmanOrdersAsClerk : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        seeded = orva::testing::seed_company("owner", "Own Traders");
        exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {seeded.company_id});
        exec("UPDATE invoicesettings SET beat_route_enabled = 1 WHERE company_id = ?", {seeded.company_id});
        const User ravi = orva::testing::add_role_user(seeded.company_id, "ravi", {}, "Salesman");
        exec("UPDATE user SET is_salesman = 1 WHERE id = ?", {*ravi.id});
        const qint64 customer = orva::testing::add_customer(seeded.company_id, "Sharma Stores");
        const qint64 pcs = scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {seeded.company_id}).toLongLong();
        orva::testing::add_product(seeded.company_id, [&](Product& p) {
            p.code = "SOAP1";
            p.base_unit_id = pcs;
        });
        fake.seed("salesman_orders", "d-1",
                  {{"company_code", "1234567"},
                   {"order_id", "ORD-1"},
                   {"order_date", "2026-06-27T10:00:00Z"},
                   {"customer_id", customer},
                   {"customer_name", "Sharma Stores"},
                   {"salesman_name", "Ravi"},
                   {"salesman_email", "ravi@example.com"},
                   {"total_amount", 118.0},
                   {"subtotal", 100.0},
                   {"tax_amount", 18.0},
                   {"items", QVariantList{QVariantMap{{"product_code", "SOAP1"}, {"product_name", "Soap"}, {"unit", "PCS"},
                                                      {"quantity", 1}, {"rate", 118.0}, {"amount", 118.0}}}}});
    }
    // Opens the salesman orders from the sales orders page, as the user does, and waits for the list.
    SalesmanOrdersView* open_salesman_orders(WorkspaceView& w) {
        w.on_menu_item_triggered(Page::SalesOrders);
        EXPECT_EQ(w.current_index(), Page::SalesOrders);
        QTest::mouseClick(w.sales_orders_view->salesman_btn, Qt::LeftButton);
        SalesmanOrdersView* page = w.salesman_orders_view;
        EXPECT_EQ(w.current_index(), Page::SalesmanOrders);
        EXPECT_TRUE(orva::testing::wait_until([&] { return page->refresh_btn->isEnabled() && page->table->rowCount() == 1; }));
        return page;
    }
    static QPushButton* download_button(SalesmanOrdersView* page) {
        return page->table->cellWidget(0, 7)->findChildren<QPushButton*>().at(1);
    }
    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
};

}  // namespace

TEST_F(SalesmanOrdersAsClerk, AnOrderIsTakenOverInTheNameOfTheSignedInUserAndARoleWithoutCreateIsRefused) {
    const User clerk = orva::testing::add_role_user(seeded.company_id, "clerk", {{"sales_orders", {"view", "create"}}});
    const User looker = orva::testing::add_role_user(seeded.company_id, "looker", {{"sales_orders", {"view"}}}, "Looker");
    WorkspaceView w;
    dialogs::Recorder rec;

    // A user who may only look is refused, and nothing is written.
    w.set_user(looker);
    QTest::mouseClick(download_button(open_salesman_orders(w)), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Import Failure");
    EXPECT_TRUE(rec.shown[0].text.contains("You do not have permission")) << rec.shown[0].text.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM salesorder").toInt(), 0);

    // After the next sign-in the page, built for the first user, acts for the clerk.
    w.set_user(std::nullopt);
    w.set_user(clerk);
    rec.shown.clear();
    QTest::mouseClick(download_button(open_salesman_orders(w)), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Success") << rec.shown[0].text.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM salesorder WHERE company_id = ?", {seeded.company_id}).toInt(), 1);
    EXPECT_EQ(scalar("SELECT source FROM salesorder").toString(), "Orva Force");
}
