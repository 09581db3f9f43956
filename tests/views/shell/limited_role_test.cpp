// The workspace as a user of a limited role works it: signed in through the hand-over, pages opened
// through the gate and the routes, buttons clicked, and the database read afterwards.
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "support/views/workspace_pages.h"
#include "views/partners/salesman_orders_view.h"
#include "views/sales/invoice_form_view.h"
#include "views/sales/invoice_item_row_widget.h"
#include "views/sales/sales_orders_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/workspace_view.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace orva;
using namespace orva::views;

namespace {

// Each call opens a read session of its own, so the checks look at the database and not at what a
// page shows.
QVariant scalar(const QString& sql, const QVariantList& params = {}) {
    Session s(Session::Access::Read);
    return s.scalar(sql, params);
}

// Commits before returning, so the set-up is stored before a page reads it.
void exec(const QString& sql, const QVariantList& params = {}) {
    Session s;
    s.exec(sql, params);
    s.commit();
}

// A company registered with the cloud whose salesman has one order waiting to be taken over.
class SalesmanOrdersAsClerk : public orva::testing::FakeFirestoreTest {
protected:
    // The cloud order refers to local records by company code, customer id, product code and unit
    // name. Each of these is stored here with the same value; change one side and the order no
    // longer matches the shop.
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        seeded = orva::testing::seed_company("owner", "Own Traders");
        exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {seeded.company_id});
        exec("UPDATE invoicesettings SET beat_route_enabled = 1 WHERE company_id = ?", {seeded.company_id});
        // The role is given no permissions; the salesman flag is set separately below.
        const User ravi = orva::testing::add_role_user(seeded.company_id, "ravi", {}, "Salesman");
        exec("UPDATE user SET is_salesman = 1 WHERE id = ?", {*ravi.id});
        const qint64 customer = orva::testing::add_customer(seeded.company_id, "Sharma Stores");
        // The unit comes with the seeded company. If its name changed there, this would give 0 and
        // the product would have no valid unit.
        const qint64 pcs = scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {seeded.company_id}).toLongLong();
        orva::testing::add_product(seeded.company_id, [&](Product& p) {
            p.code = "SOAP1";
            p.base_unit_id = pcs;
        });
        // The line's rate includes the tax: 1 x 118 = 118, which is the order's total, made up of
        // 100 before tax and 18 tax.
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
        // The checks in this helper are EXPECTs because a gtest ASSERT can only stand in a
        // function returning void. After a failure it therefore carries on and still returns the
        // page.
        w.on_menu_item_triggered(Page::SalesOrders);
        EXPECT_EQ(w.current_index(), Page::SalesOrders);
        QTest::mouseClick(w.sales_orders_view->salesman_btn, Qt::LeftButton);
        SalesmanOrdersView* page = w.salesman_orders_view;
        EXPECT_EQ(w.current_index(), Page::SalesmanOrders);
        // On a second opening the row may be left from the first, so the refresh button has to be
        // enabled as well.
        EXPECT_TRUE(orva::testing::wait_until([&] { return page->refresh_btn->isEnabled() && page->table->rowCount() == 1; }));
        return page;
    }
    // Takes the second button in column 7 of the first row. The row must already be there, and a
    // change to the page's columns or button order has to be followed here.
    static QPushButton* download_button(SalesmanOrdersView* page) {
        return page->table->cellWidget(0, 7)->findChildren<QPushButton*>().at(1);
    }
    // This fixture derives from the Firestore one and not from DbTest, so it holds the database
    // itself. As a member it exists before SetUp seeds the company.
    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
};

}  // namespace

TEST_F(SalesmanOrdersAsClerk, AnOrderIsTakenOverInTheNameOfTheSignedInUserAndARoleWithoutCreateIsRefused) {
    // Both users may view orders and so both reach the page; only the right to create separates
    // them.
    const User clerk = orva::testing::add_role_user(seeded.company_id, "clerk", {{"sales_orders", {"view", "create"}}});
    const User looker = orva::testing::add_role_user(seeded.company_id, "looker", {{"sales_orders", {"view"}}}, "Looker");
    WorkspaceView w;
    dialogs::Recorder rec;

    // A user who may only look is refused, and nothing is written.
    w.set_user(looker);
    // The looker can open the page and press the button, so the refusal has to come from the
    // action itself.
    QTest::mouseClick(download_button(open_salesman_orders(w)), Qt::LeftButton);
    // An ASSERT, because the next lines read the first message.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Import Failure");
    EXPECT_TRUE(rec.shown[0].text.contains("You do not have permission")) << rec.shown[0].text.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM salesorder").toInt(), 0);

    // After the next sign-in the page, built for the first user, acts for the clerk.
    w.set_user(std::nullopt);
    // The order is still waiting, since the refused attempt wrote nothing, and the clerk can take
    // over the same one.
    w.set_user(clerk);
    // Otherwise the looker's refusal would still be the first message.
    rec.shown.clear();
    QTest::mouseClick(download_button(open_salesman_orders(w)), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Success") << rec.shown[0].text.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM salesorder WHERE company_id = ?", {seeded.company_id}).toInt(), 1);
    EXPECT_EQ(scalar("SELECT source FROM salesorder").toString(), "Orva Force");
}

namespace {

// A shop whose counter clerks bill and convert orders without seeing the list of invoices.
class CounterClerk : public orva::testing::DbTest {
protected:
    // Seeds what a bill needs: a customer, a product with unit and rate, and settings that let it
    // be sold.
    void SetUp() override {
        seeded = orva::testing::seed_company("owner", "Own Traders");
        company = seeded.company_id;
        // No stock or batch is entered for the soap here, so billing must not ask for a batch or
        // stop when stock falls below zero.
        exec("UPDATE invoicesettings SET batch_system_enabled = 0, allow_negative_stock_billing = 1 WHERE company_id = ?", {company});
        pcs = scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        customer = orva::testing::add_customer(company, "Sharma Stores");
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.base_unit_id = pcs;
            p.sale_rate = 50;
        });
        // Another clerk's bill, which the counter clerk is not to see.
        orva::testing::add_invoice(company, "INV-OTHER", customer);
    }
    // Only the conversion test needs an order, so it is not part of SetUp. The order is stored
    // first because its line needs the id. The amounts agree: 2 x 50 = 100, with no tax.
    qint64 stored_order() {
        const qint64 so = *orva::testing::add_record<SalesOrder>([&](SalesOrder& o) {
                              o.so_number = "SO-1";
                              o.customer_id = customer;
                              o.company_id = company;
                              o.subtotal = o.total = 100;
                          }).id;
        orva::testing::add_record<SalesOrderItem>([&](SalesOrderItem& l) {
            l.so_id = so;
            l.product_id = soap;
            l.unit_id = pcs;
            l.quantity = 2;
            l.rate = 50;
            l.taxable_amount = l.total = 100;
        });
        return so;
    }
    // Counts the fixture's own INV-OTHER too, so one new bill makes 2.
    static int invoices() { return scalar("SELECT count(*) FROM invoice").toInt(); }

    orva::testing::SeededCompany seeded;
    qint64 company = 0, pcs = 0, customer = 0, soap = 0;
};

}  // namespace

// The role may create invoices but not view them. Both ways out of the form, Back and Save, are
// tried, and each has to end on the dashboard.
TEST_F(CounterClerk, ABillSavedOrLeftWithoutTheRightToViewInvoicesDoesNotOpenTheInvoiceList) {
    const User clerk = orva::testing::add_role_user(company, "counter", {{"invoices", {"create"}}});
    WorkspaceView w;
    w.resize(1200, 750);
    // Shown and active because this test works with keys and typed searches.
    orva::testing::show_active(&w);
    w.set_user(clerk);
    dialogs::Recorder rec;

    // Left with Back, the new bill goes nowhere the role forbids.
    QTest::keyClick(&w, Qt::Key_N);
    ASSERT_EQ(w.current_index(), Page::InvoiceForm);
    QTest::mouseClick(w.invoice_form_view->back_btn, Qt::LeftButton);
    EXPECT_EQ(w.current_index(), Page::Dashboard);

    // Typed and saved, the bill is stored in the clerk's name, and the dashboard comes back.
    QTest::keyClick(&w, Qt::Key_N);
    ASSERT_EQ(w.current_index(), Page::InvoiceForm);
    // Read only once the form is open, since pages may not be built before they are needed.
    InvoiceFormView* form = w.invoice_form_view;
    // Part of the name in lower case has to be enough to find "Sharma Stores".
    orva::testing::pick(form->customer_combo, "sharma", form->due_input);
    // A new bill must already offer an empty first line. No quantity or rate is typed, so picking
    // the product has to leave the line ready to save.
    auto* row = static_cast<InvoiceItemRowWidget*>(form->line_rows.at(0));
    orva::testing::pick(row->product_combo, "soap", row->unit_combo);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    // On failure the recorded messages are printed, which tells why the bill was not saved.
    EXPECT_EQ(invoices(), 2) << rec.texts().join(" | ").toStdString();
    // The name logged must be the clerk's, not that of the owner who came with the company.
    EXPECT_EQ(scalar("SELECT username FROM audit_log WHERE module = 'Invoices'").toString(), "counter");
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    // page() is asked only when the list is already built, so the check does not open it itself. A
    // list that was built passes as long as the other clerk's bill is not on it.
    EXPECT_FALSE(w.is_built(Page::Invoices) && orva::testing::shows(w.page(Page::Invoices), "INV-OTHER"));
    // Covers both ways out: neither Back nor Save may bring up a message.
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" | ").toStdString();
}

TEST_F(CounterClerk, AnOrderConvertedWithoutTheRightToViewInvoicesStaysOnTheOrders) {
    const qint64 so = stored_order();
    // The role covers both ends of a conversion, viewing and editing orders and creating invoices,
    // and leaves out only the view of invoices.
    const User clerk = orva::testing::add_role_user(company, "counter", {{"sales_orders", {"view", "edit"}}, {"invoices", {"create"}}});
    WorkspaceView w;
    w.set_user(clerk);
    dialogs::Recorder rec;
    w.on_menu_item_triggered(Page::SalesOrders);
    SalesOrdersView* orders = w.sales_orders_view;
    // The row's button is null until the list has been filled.
    ASSERT_TRUE(orva::testing::wait_until([&] { return orders->row_button(0, "convert_btn") != nullptr; }));
    QToolButton* convert = orders->row_button(0, "convert_btn");
    // A disabled button would ignore the click, and the checks below would fail without showing
    // the cause.
    ASSERT_TRUE(convert->isEnabled());
    QTest::mouseClick(convert, Qt::LeftButton);

    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Converted") << rec.shown[0].text.toStdString();
    // INV-OTHER and the bill made from the order.
    EXPECT_EQ(invoices(), 2);
    // The order has to be marked as well as billed; the invoice count alone would not show that.
    EXPECT_EQ(scalar("SELECT status FROM salesorder WHERE id = ?", {so}).toString(), "Converted");
    EXPECT_EQ(w.current_index(), Page::SalesOrders);
    EXPECT_FALSE(w.is_built(Page::Invoices) && orva::testing::shows(w.page(Page::Invoices), "INV-OTHER"));
}
