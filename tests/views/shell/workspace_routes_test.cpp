// The workspace's routes between lists, forms, previews and import pages, the conversions and the
// daybook routes, checked on the real pages: the record each opens, the company it works in, and
// whether a list was read again.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/db/models.h"
#include "support/role_users.h"
#include "support/temp_db.h"
#include "support/views/workspace_pages.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
#include "views/shell/workspace_view.h"

#include "views/accounts/contra_print_preview_view.h"
#include "views/accounts/expense_form_view.h"
#include "views/accounts/expense_print_preview_view.h"
#include "views/accounts/expenses_view.h"
#include "views/accounts/fund_transfer_form_view.h"
#include "views/accounts/fund_transfers_view.h"
#include "views/accounts/payment_form_view.h"
#include "views/accounts/payment_print_preview_view.h"
#include "views/accounts/payments_view.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/products_view.h"
#include "views/catalog/stock_warning_dialog.h"
#include "views/data/import_customers_view.h"
#include "views/data/import_invoices_view.h"
#include "views/data/import_products_view.h"
#include "views/data/import_suppliers_view.h"
#include "views/partners/salesman_orders_view.h"
#include "views/parties/customer_form_view.h"
#include "views/parties/customers_view.h"
#include "views/parties/supplier_form_view.h"
#include "views/parties/suppliers_view.h"
#include "views/purchases/purchase_invoice_form_view.h"
#include "views/purchases/purchase_invoice_print_preview_view.h"
#include "views/purchases/purchase_invoices_view.h"
#include "views/purchases/purchase_order_form_view.h"
#include "views/purchases/purchase_order_print_preview_view.h"
#include "views/purchases/purchase_orders_view.h"
#include "views/reports/dashboard_content_view.h"
#include "views/reports/daybook_view.h"
#include "views/sales/credit_note_amount_form_view.h"
#include "views/sales/credit_note_print_preview_view.h"
#include "views/sales/credit_note_products_form_view.h"
#include "views/sales/credit_notes_view.h"
#include "views/sales/invoice_form_view.h"
#include "views/sales/invoice_print_preview_view.h"
#include "views/sales/invoices_view.h"
#include "views/sales/sales_order_form_view.h"
#include "views/sales/sales_order_print_preview_view.h"
#include "views/sales/sales_orders_view.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace orva;
using namespace orva::views;
using orva::testing::Books;
using orva::testing::held;
using orva::testing::shows;

namespace {

// Notes made here all carry the number CN-0001, so a test tells them apart by the returned id, the
// voucher type and the kind. The voucher type is "Credit Note" or "Debit Note" and the kind
// "Products" or "Amount"; the two vary freely, and the tests below rely on both being read from
// the stored note.
qint64 add_note(qint64 company, const QString& voucher_type, const QString& note_type) {
    return orva::testing::add_stored_note(company, QStringLiteral("CN-0001"), voucher_type, note_type);
}

// The record makers of the lists: each stores one record of the company and answers what its list shows.
using Maker = QString (*)(qint64, const QString&);

// An expense dated now, which the daybook's period holds.
QString add_todays_expense(qint64 company, const QString& tag) {
    // The row is written in a session of its own and committed before the function returns, so a
    // page that reads afterwards can find it. A page that does not read again keeps showing what
    // it had, and the tests detect a reload by that difference.
    Session s;
    Expense e;
    e.voucher_number = QStringLiteral("EXP-") + tag;
    e.amount = e.net_amount = 40;
    // The date has to follow the clock. With a fixed date the entry would drop out of the
    // daybook's period as time passes, and the checks that an entry is not shown would then hold
    // even if the daybook had been read again.
    e.expense_date = e.created_at = clock::now_local();
    e.company_id = company;
    database::insert(s, e);
    s.commit();
    // The voucher number is what the tests search for on the page: the tag "DAY" gives "EXP-DAY".
    // The amount of 40 is not checked by any of them.
    return e.voucher_number;
}

// Two companies share one database. The tests mostly sign in as the owner of the second and treat
// the first company's records as decoys: a page that forgets to filter by company shows a "ONE"
// record or opens the wrong id. Each test builds its own workspace, because several need one in
// which no page has been opened yet.
class WorkspaceRoutes : public orva::testing::DbTest {
protected:
    void SetUp() override {
        orva::testing::seed_company(QStringLiteral("first"), QStringLiteral("First Traders"));
        second = orva::testing::seed_company(QStringLiteral("owner2"), QStringLiteral("Second Traders"));
        // The tests below write the company as a plain 2, both in calls and in expected texts such
        // as "new@2". If the seeding ever gave another id, this stops the test at once instead of
        // letting every later check fail with a puzzling message.
        ASSERT_EQ(second.company_id, 2);
        // The first company's records take the low ids, so a page that read them would show it.
        orva::testing::add_books(1, QStringLiteral("ONE"));
        // The tag becomes part of the record numbers and names, so the second company's invoice is
        // "INV-TWO" and its supplier "Supplier TWO". Only the second company's ids are kept; where
        // a test needs the first company's records it looks for their "ONE" texts.
        b = orva::testing::add_books(2, QStringLiteral("TWO"));
    }
    // The signed-in user of most tests. Passing its owner to set_user is what puts the workspace
    // into company 2.
    orva::testing::SeededCompany second;
    // Ids of the second company's records, filled in SetUp. The tables in the tests may therefore
    // read them while they are being built.
    Books b;
};

// Builds the expected texts: for a record with id 7, id(7) + "@2" gives "7@2", the form in which a
// page reports its record and company.
QString id(qint64 v) { return QString::number(v); }

// ---- routes

struct RouteRow {
    const char* name;
    // Takes the workspace as an argument because the table is built before the workspace exists.
    // The generic lambdas in the rows receive it as a WorkspaceView reference when the loop calls
    // them.
    std::function<void(WorkspaceView&)> signal;
    Page page;
    // A form for a new record gives "new@2" and one for a stored record its id, as in "7@2".
    // Payment and note forms add the voucher type, as in "new Receipt@2". A preview gives the
    // voucher number, and a list or import page has nothing before the "@".
    QString held;  // what the page holds once opened: "<record>@<company>"
};

// Each row fires one signal of a list or of the dashboard and checks two things: which page comes
// to the front, and what that page has loaded. The second check matters because a route can switch
// to the right page and still leave the previous record, or the wrong company, in it.
TEST_F(WorkspaceRoutes, EveryRoutedSignalLandsOnItsPageLoadedForTheCompany) {
    const std::vector<RouteRow> rows = {
        {"add product", [](auto& w) { emit w.products_view->add_product_clicked(); }, Page::ProductForm, "new@2"},
        {"edit product", [&](auto& w) { emit w.products_view->edit_product_clicked(b.product); }, Page::ProductForm, id(b.product) + "@2"},
        {"import products", [](auto& w) { emit w.products_view->import_clicked(); }, Page::ImportProducts, "@2"},
        {"add customer", [](auto& w) { emit w.customers_view->add_customer_clicked(); }, Page::CustomerForm, "new@2"},
        {"edit customer", [&](auto& w) { emit w.customers_view->edit_customer_clicked(b.customer); }, Page::CustomerForm, id(b.customer) + "@2"},
        {"import customers", [](auto& w) { emit w.customers_view->import_customers_clicked(); }, Page::ImportCustomers, "@2"},
        {"add supplier", [](auto& w) { emit w.suppliers_view->add_supplier_clicked(); }, Page::SupplierForm, "new@2"},
        {"edit supplier", [&](auto& w) { emit w.suppliers_view->edit_supplier_clicked(b.supplier); }, Page::SupplierForm, id(b.supplier) + "@2"},
        {"import suppliers", [](auto& w) { emit w.suppliers_view->import_suppliers_clicked(); }, Page::ImportSuppliers, "@2"},
        {"add invoice", [](auto& w) { emit w.invoices_view->add_invoice_clicked(); }, Page::InvoiceForm, "new@2"},
        {"edit invoice", [&](auto& w) { emit w.invoices_view->edit_invoice_clicked(b.invoice); }, Page::InvoiceForm, id(b.invoice) + "@2"},
        {"print invoice", [&](auto& w) { emit w.invoices_view->print_preview_clicked(b.invoice); }, Page::InvoicePrintPreview, "INV-TWO@2"},
        {"import invoices", [](auto& w) { emit w.invoices_view->import_invoices_clicked(); }, Page::ImportInvoices, "@2"},
        {"add order", [](auto& w) { emit w.sales_orders_view->add_so_clicked(); }, Page::SalesOrderForm, "new@2"},
        {"edit order", [&](auto& w) { emit w.sales_orders_view->edit_so_clicked(b.order); }, Page::SalesOrderForm, id(b.order) + "@2"},
        {"print order", [&](auto& w) { emit w.sales_orders_view->print_preview_clicked(b.order); }, Page::SalesOrderPrintPreview, "SO-TWO@2"},
        {"add po", [](auto& w) { emit w.purchase_orders_view->add_po_clicked(); }, Page::PurchaseOrderForm, "new@2"},
        {"edit po", [&](auto& w) { emit w.purchase_orders_view->edit_po_clicked(b.po); }, Page::PurchaseOrderForm, id(b.po) + "@2"},
        {"print po", [&](auto& w) { emit w.purchase_orders_view->print_preview_clicked(b.po); }, Page::PurchaseOrderPrintPreview, "PO-TWO@2"},
        {"add pi", [](auto& w) { emit w.purchase_invoices_view->add_invoice_clicked(); }, Page::PurchaseInvoiceForm, "new@2"},
        {"edit pi", [&](auto& w) { emit w.purchase_invoices_view->edit_invoice_clicked(b.pi); }, Page::PurchaseInvoiceForm, id(b.pi) + "@2"},
        {"print pi", [&](auto& w) { emit w.purchase_invoices_view->print_preview_clicked(b.pi); }, Page::PurchaseInvoicePrintPreview, "PI-TWO@2"},
        {"add payment", [](auto& w) { emit w.payments_view->add_clicked("Payment"); }, Page::PaymentForm, "new Payment@2"},
        {"add receipt", [](auto& w) { emit w.payments_view->add_clicked("Receipt"); }, Page::PaymentForm, "new Receipt@2"},
        // The stored voucher decides the type shown.
        {"edit payment", [&](auto& w) { emit w.payments_view->edit_clicked(b.payment); }, Page::PaymentForm, id(b.payment) + " Payment@2"},
        {"edit receipt", [&](auto& w) { emit w.payments_view->edit_clicked(b.receipt); }, Page::PaymentForm, id(b.receipt) + " Receipt@2"},
        {"print payment", [&](auto& w) { emit w.payments_view->print_clicked(b.payment); }, Page::PaymentPrintPreview, "PAY-TWO@2"},
        {"add products credit note", [](auto& w) { emit w.creditnotes_view->add_clicked("Credit Note", "Products"); }, Page::CreditNoteProductsForm,
         "new Credit Note@2"},
        {"add amount debit note", [](auto& w) { emit w.creditnotes_view->add_clicked("Debit Note", "Amount"); }, Page::CreditNoteAmountForm,
         "new Debit Note@2"},
        {"print note", [&](auto& w) { emit w.creditnotes_view->print_clicked(b.credit_amount); }, Page::CreditNotePrintPreview, "CN-TWO@2"},
        {"add transfer", [](auto& w) { emit w.fund_transfers_view->add_clicked(); }, Page::FundTransferForm, "new@2"},
        {"edit transfer", [&](auto& w) { emit w.fund_transfers_view->edit_clicked(b.transfer); }, Page::FundTransferForm, id(b.transfer) + "@2"},
        {"print transfer", [&](auto& w) { emit w.fund_transfers_view->print_clicked(b.transfer); }, Page::ContraPrintPreview, "FT-TWO@2"},
        {"add expense", [](auto& w) { emit w.expenses_view->add_clicked(); }, Page::ExpenseForm, "new@2"},
        {"edit expense", [&](auto& w) { emit w.expenses_view->edit_clicked(b.expense); }, Page::ExpenseForm, id(b.expense) + "@2"},
        {"print expense", [&](auto& w) { emit w.expenses_view->print_clicked(b.expense); }, Page::ExpensePrintPreview, "EXP-TWO@2"},
        {"dashboard preview", [&](auto& w) { emit w.dashboard_content->invoice_preview_requested(b.invoice); }, Page::InvoicePrintPreview,
         "INV-TWO@2"},
        {"dashboard product", [&](auto& w) { emit w.dashboard_content->product_edit_requested(b.product); }, Page::ProductForm,
         id(b.product) + "@2"},
        {"dashboard navigate", [](auto& w) { emit w.dashboard_content->navigate_requested(26); }, Page::Suppliers, "@2"},
    };
    // One workspace serves all rows, so a page is used again in the state an earlier row left it.
    // "edit product" finds the product form holding "new@2" and has to replace that with the
    // product's id; "add receipt" likewise finds the form set up for a payment.
    WorkspaceView w;
    w.set_user(second.owner);
    dialogs::Recorder rec;  // pages that warn on opening answer here
    for (const RouteRow& r : rows) {
        SCOPED_TRACE(r.name);
        // Neighbouring rows often end on the same page, as "add product" and "edit product" do.
        // Going back to the dashboard first means the page check cannot pass merely because the
        // earlier row left that page in front.
        w.on_menu_item_triggered(Page::Dashboard);
        r.signal(w);
        EXPECT_EQ(w.current_index(), r.page);
        EXPECT_EQ(held(w.page(r.page)), r.held);
    }
    // The product form's choices are the company's own.
    EXPECT_EQ(w.product_form_view->company_id, 2);
    // The navigated list shows the company's suppliers.
    EXPECT_TRUE(shows(w.suppliers_view, "Supplier TWO"));
    // The first company has a supplier in the same database, so its absence shows that the list
    // was filtered. The check above alone would also pass for a list that shows the suppliers of
    // both companies.
    EXPECT_FALSE(shows(w.suppliers_view, "Supplier ONE"));
    // A salesman-orders route reads the orders of the company.
    emit w.sales_orders_view->salesman_orders_clicked();
    // This route stands outside the table because only the company is compared here, not a record
    // or an empty record text.
    EXPECT_EQ(w.current_index(), Page::SalesmanOrders);
    EXPECT_EQ(orva::testing::held_company(w.salesman_orders_view), 2);
}

// A jump from the dashboard is subject to the same permission check as the rest of the program.
// The request differs from the "dashboard navigate" row above only in the user who makes it.
TEST_F(WorkspaceRoutes, DashboardNavigationGoesThroughTheGate) {
    // The role grants viewing of invoices and nothing else, so suppliers are out of reach although
    // the user belongs to the company.
    const User clerk = orva::testing::add_role_user(2, "clerk", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(clerk);
    dialogs::Recorder rec;
    // The number 26 leads the owner to the suppliers list in the routes test, so the refusal here
    // comes from the missing permission and not from an unknown page.
    emit w.dashboard_content->navigate_requested(26);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    // Comparing the whole list of texts also proves that the user is told once. A second box, or a
    // different one, would fail.
    EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Suppliers."});
}

// One way back from a form, import page or preview to its list. The two actions differ in one
// respect the test can observe: saving must read the list again, cancelling must not.
struct ReturnRow {
    // Used only to label a failure. The page itself is not opened by the test, so the signal alone
    // must lead back to the list.
    Page page;
    std::function<void(WorkspaceView&)> save;  // save_success or import_finished; empty for previews
    std::function<void(WorkspaceView&)> cancel;
    Page list;
    // A plain function pointer is enough, because the makers share one signature and capture
    // nothing. The returned text is what the test then looks for in the list.
    Maker add;  // stores a record the list shows once it is read again
};

// The trick is a record stored behind the list's back. After cancel it must still be missing,
// which shows the list was not read; after save the same record must appear. The second check also
// proves that the maker's record is one the list would show, so the first cannot pass for an empty
// reason.
TEST_F(WorkspaceRoutes, SaveReloadsTheListAndCancelGoesBackWithoutReloading) {
    using namespace orva::testing;
    const std::vector<ReturnRow> rows = {
        {Page::ProductForm, [](auto& w) { emit w.product_form_view->save_success(); }, [](auto& w) { emit w.product_form_view->cancelled(); },
         Page::Products, add_listed_product},
        {Page::ImportProducts, [](auto& w) { emit w.import_products_view->import_finished(); }, [](auto& w) { emit w.import_products_view->cancelled(); },
         Page::Products, add_listed_product},
        {Page::CustomerForm, [](auto& w) { emit w.customer_form_view->save_success(); }, [](auto& w) { emit w.customer_form_view->cancelled(); },
         Page::Customers, add_listed_customer},
        {Page::ImportCustomers, [](auto& w) { emit w.import_customers_view->import_finished(); },
         [](auto& w) { emit w.import_customers_view->cancelled(); }, Page::Customers, add_listed_customer},
        {Page::SupplierForm, [](auto& w) { emit w.supplier_form_view->save_success(); }, [](auto& w) { emit w.supplier_form_view->cancelled(); },
         Page::Suppliers, add_listed_supplier},
        {Page::ImportSuppliers, [](auto& w) { emit w.import_suppliers_view->import_finished(); },
         [](auto& w) { emit w.import_suppliers_view->cancelled(); }, Page::Suppliers, add_listed_supplier},
        {Page::InvoiceForm, [](auto& w) { emit w.invoice_form_view->save_success(); }, [](auto& w) { emit w.invoice_form_view->cancelled(); },
         Page::Invoices, add_listed_invoice},
        {Page::InvoicePrintPreview, {}, [](auto& w) { emit w.invoice_print_preview_view->cancelled(); }, Page::Invoices, add_listed_invoice},
        {Page::ImportInvoices, [](auto& w) { emit w.import_invoices_view->import_finished(); }, [](auto& w) { emit w.import_invoices_view->cancelled(); },
         Page::Invoices, add_listed_invoice},
        {Page::SalesOrderForm, [](auto& w) { emit w.sales_order_form_view->save_success(); }, [](auto& w) { emit w.sales_order_form_view->cancelled(); },
         Page::SalesOrders, add_listed_order},
        {Page::SalesOrderPrintPreview, {}, [](auto& w) { emit w.sales_order_print_preview_view->cancelled(); }, Page::SalesOrders, add_listed_order},
        {Page::SalesmanOrders, {}, [](auto& w) { emit w.salesman_orders_view->cancelled(); }, Page::SalesOrders, add_listed_order},
        {Page::PurchaseOrderForm, [](auto& w) { emit w.purchase_order_form_view->save_success(); },
         [](auto& w) { emit w.purchase_order_form_view->cancelled(); }, Page::PurchaseOrders, add_listed_po},
        {Page::PurchaseOrderPrintPreview, {}, [](auto& w) { emit w.purchase_order_print_preview_view->cancelled(); }, Page::PurchaseOrders, add_listed_po},
        {Page::PurchaseInvoiceForm, [](auto& w) { emit w.purchase_invoice_form_view->save_success(); },
         [](auto& w) { emit w.purchase_invoice_form_view->cancelled(); }, Page::PurchaseInvoices, add_listed_pi},
        {Page::PurchaseInvoicePrintPreview, {}, [](auto& w) { emit w.purchase_invoice_print_preview_view->cancelled(); }, Page::PurchaseInvoices,
         add_listed_pi},
        {Page::PaymentForm, [](auto& w) { emit w.payment_form_view->save_success(); }, [](auto& w) { emit w.payment_form_view->cancelled(); },
         Page::Payments, add_listed_payment},
        {Page::PaymentPrintPreview, {}, [](auto& w) { emit w.payment_preview->cancelled(); }, Page::Payments, add_listed_payment},
        {Page::CreditNoteAmountForm, [](auto& w) { emit w.creditnote_amount_form->save_success(); }, [](auto& w) { emit w.creditnote_amount_form->cancelled(); },
         Page::CreditNotes, add_listed_note},
        {Page::CreditNoteProductsForm, [](auto& w) { emit w.creditnote_products_form->save_success(); },
         [](auto& w) { emit w.creditnote_products_form->cancelled(); }, Page::CreditNotes, add_listed_note},
        {Page::CreditNotePrintPreview, {}, [](auto& w) { emit w.creditnote_preview->cancelled(); }, Page::CreditNotes, add_listed_note},
        {Page::FundTransferForm, [](auto& w) { emit w.fund_transfer_form->save_success(); }, [](auto& w) { emit w.fund_transfer_form->cancelled(); },
         Page::FundTransfers, add_listed_transfer},
        {Page::ContraPrintPreview, {}, [](auto& w) { emit w.contra_preview->cancelled(); }, Page::FundTransfers, add_listed_transfer},
        {Page::ExpenseForm, [](auto& w) { emit w.expense_form->save_success(); }, [](auto& w) { emit w.expense_form->cancelled(); }, Page::Expenses,
         add_listed_expense},
        {Page::ExpensePrintPreview, {}, [](auto& w) { emit w.expense_preview->cancelled(); }, Page::Expenses, add_listed_expense},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    // Gives each row its own tag, since several rows share a list. The product form stores "R1"
    // and the product import "R2"; with one tag for both, the record of the first row would
    // already be visible when the second row checks that its own is not.
    int n = 0;
    for (const ReturnRow& r : rows) {
        SCOPED_TRACE(r.page);
        // The list has to be loaded for this company before the record is stored. A list not yet
        // loaded is read on the way back even after a cancel, and the check for a missing record
        // would then fail.
        w.on_menu_item_triggered(r.list);
        // Leaves the list so that the return has to be made by the signal. The record is stored
        // only after this, when the list has finished reading.
        w.on_menu_item_triggered(Page::Dashboard);
        const QString unseen = r.add(2, QStringLiteral("R%1").arg(++n));
        r.cancel(w);
        EXPECT_EQ(w.current_index(), r.list);
        EXPECT_FALSE(shows(w.page(r.list), unseen)) << "cancel read the list again";
        // Previews and the salesman-orders page have no save, and their empty function counts as
        // false. The reload for their lists is covered by the row of the matching form, which uses
        // the same maker.
        if (!r.save) continue;
        // Cancel has just brought the list to the front, so without this step the page check after
        // the save would hold even if the save led nowhere.
        w.on_menu_item_triggered(Page::Dashboard);
        r.save(w);
        EXPECT_EQ(w.current_index(), r.list);
        EXPECT_TRUE(shows(w.page(r.list), unseen)) << "save did not read the list again";
    }
}

// The exception to the rule that cancel does not reload. When the user changes, a list may still
// hold the rows of the former company, and going back to it must not show them.
TEST_F(WorkspaceRoutes, BackToAListNotYetLoadedForThisCompanyLoadsItFirst) {
    WorkspaceView w;
    // SetUp does not keep the first company's owner, so it is read back by user name. The lambda,
    // called at once, limits the session to this one read.
    const auto first_owner = [] {
        Session s;
        return database::first<User>(s, QStringLiteral("username = ?"), {QStringLiteral("first")});
    }();
    w.set_user(first_owner);
    w.on_menu_item_triggered(Page::Invoices);  // the list now holds company 1's rows
    ASSERT_TRUE(shows(w.invoices_view, "INV-ONE"));
    w.set_user(second.owner);
    // The shortcut opens a new invoice without passing through the invoices list. Choosing the
    // list from the menu first could load it for the second company and remove the very state this
    // test needs.
    QTest::keyClick(&w, Qt::Key_N);
    ASSERT_EQ(w.current_index(), Page::InvoiceForm);
    emit w.invoice_form_view->cancelled();
    EXPECT_EQ(w.current_index(), Page::Invoices);
    EXPECT_TRUE(shows(w.invoices_view, "INV-TWO"));
    // Finding "INV-TWO" is not enough: the old rows must be gone too, which shows that the list
    // was replaced and not added to.
    EXPECT_FALSE(shows(w.invoices_view, "INV-ONE"));
    // Once loaded, a second Back does not load again.
    const QString later = orva::testing::add_listed_invoice(2, "LATER");
    // The list is in front already and loaded for this company, so the ordinary rule applies
    // again: the invoice stored just before must stay unseen.
    emit w.invoice_form_view->cancelled();
    EXPECT_FALSE(shows(w.invoices_view, later));
}

// An import works on the list behind the page. The list must be up to date when the user gets
// there, yet the user stays where the import was started and can go on importing.
TEST_F(WorkspaceRoutes, SalesmanOrdersImportRefreshesTheListWithoutLeaving) {
    WorkspaceView w;
    w.set_user(second.owner);
    dialogs::Recorder rec;
    emit w.sales_orders_view->salesman_orders_clicked();
    ASSERT_EQ(w.current_index(), Page::SalesmanOrders);
    // Stored while the salesman-orders page is open, so it can appear in the sales orders list
    // only if the signal below makes that list read.
    const QString imported = orva::testing::add_listed_order(2, "IMPORTED");
    emit w.salesman_orders_view->orders_imported();
    EXPECT_EQ(w.current_index(), Page::SalesmanOrders);
    // Looks into the list while another page is in front; the check does not need the list to be
    // visible.
    EXPECT_TRUE(shows(w.sales_orders_view, imported));
    const QString later = orva::testing::add_listed_order(2, "LATER");
    // The import signal has already loaded the list for this company, so cancel only switches
    // pages. An order stored after the import tells the two apart: it would show if cancel read
    // the list as well.
    emit w.salesman_orders_view->cancelled();
    EXPECT_EQ(w.current_index(), Page::SalesOrders);
    EXPECT_FALSE(shows(w.sales_orders_view, later));
}

// The edit signal carries nothing but an id. Which of the two forms opens and which voucher type
// it shows both have to come from the stored note, and a note that cannot be opened must leave the
// page and both forms untouched.
TEST_F(WorkspaceRoutes, NoteEditOpensTheFormOfItsKindWithItsVoucherType) {
    const qint64 debit_products = add_note(2, "Debit Note", "Products");
    const qint64 credit_amount = add_note(2, "Credit Note", "Amount");
    // A real note, but of the first company. It tests the company check, while the id 9999 further
    // down tests a note that does not exist.
    const qint64 other_company = add_note(1, "Credit Note", "Products");
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::CreditNotes);
    emit w.creditnotes_view->edit_clicked(debit_products);
    EXPECT_EQ(w.current_index(), Page::CreditNoteProductsForm);
    EXPECT_EQ(w.creditnote_products_form->voucher_no_input->text(), "CN-0001");
    // The title joins both properties of the note: "Debit Note" is the voucher type and "Products"
    // the kind.
    EXPECT_EQ(w.creditnote_products_form->title_label->text(), "Edit Debit Note (Products)");
    EXPECT_EQ(held(w.creditnote_products_form), id(debit_products) + " Debit Note@2");
    // Print from the list shows the note on the preview page.
    w.on_menu_item_triggered(Page::CreditNotes);
    emit w.creditnotes_view->print_clicked(debit_products);
    EXPECT_EQ(w.current_index(), Page::CreditNotePrintPreview);
    EXPECT_EQ(w.creditnote_preview->voucher_number(), "CN-0001");
    w.on_menu_item_triggered(Page::CreditNotes);
    emit w.creditnotes_view->edit_clicked(credit_amount);
    EXPECT_EQ(w.current_index(), Page::CreditNoteAmountForm);
    EXPECT_EQ(held(w.creditnote_amount_form), id(credit_amount) + " Credit Note@2");
    // A note that is missing, or another company's, leaves everything as it was.
    w.on_menu_item_triggered(Page::CreditNotes);
    emit w.creditnotes_view->edit_clicked(9999);
    emit w.creditnotes_view->edit_clicked(other_company);
    // Staying on the list is only half of the rule. The two checks after it show that neither form
    // was loaded with the refused note, since each still holds the note opened earlier.
    EXPECT_EQ(w.current_index(), Page::CreditNotes);
    EXPECT_EQ(held(w.creditnote_products_form), id(debit_products) + " Debit Note@2");
    EXPECT_EQ(held(w.creditnote_amount_form), id(credit_amount) + " Credit Note@2");
}

// ---- conversions

TEST_F(WorkspaceRoutes, SalesOrderConversionReportsItsResult) {
    // The converter is a replaceable function of the workspace. The first block uses the one it
    // starts with; the others put in their own, which fixes the result and leaves only the
    // workspace's reaction to be tested. Each block has its own recorder, so a message from one is
    // not counted in the next.
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::SalesOrders);
    {
        // The real converter: an order that is not there is a failure, shown, that changes nothing.
        dialogs::Recorder rec;
        emit w.sales_orders_view->convert_to_invoice_clicked(9999);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Conversion Failed");
        EXPECT_EQ(rec.shown[0].text, "Sales Order #9999 not found.");
        EXPECT_EQ(w.current_index(), Page::SalesOrders);
    }
    {
        // Only the error text is set, so the result keeps its default state and is treated as a
        // failure. The workspace is expected to show that text unchanged and to stay on the list.
        w.so_converter = [](qint64, qint64, const std::optional<User>&) {
            ConversionResult r;
            r.error = QStringLiteral("SO-0004 has already been converted to an Invoice.");
            return r;
        };
        dialogs::Recorder rec;
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        EXPECT_EQ(rec.texts(), QStringList{"SO-0004 has already been converted to an Invoice."});
        EXPECT_EQ(w.current_index(), Page::SalesOrders);
    }
    {
        // Filled by the converter while the signal is handled, and read afterwards for the check
        // on the invoices list.
        QString invoice;
        w.so_converter = [&](qint64 so, qint64 company, const std::optional<User>& user) {
            EXPECT_EQ(so, 4);
            EXPECT_EQ(company, 2);
            EXPECT_EQ(user->username, second.owner.username);  // the acting user converts
            // Stored during the conversion, as a real one would do. It shows up later only if the
            // invoices list is read after the converter has run, not before.
            invoice = orva::testing::add_listed_invoice(2, "CONVERTED");
            ConversionResult r;
            r.ok = true;
            r.invoice_id = 11;
            // The message must take its number from this result. The invoice actually stored above
            // has a number made from the tag "CONVERTED", so the two cannot be confused.
            r.invoice_number = QStringLiteral("INV-0011");
            return r;
        };
        // Stored after the sales orders list was opened, so its appearance proves a reload of a
        // list that is no longer in front.
        const QString order = orva::testing::add_listed_order(2, "LATER");
        dialogs::Recorder rec;
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Information);
        EXPECT_EQ(rec.shown[0].title, "Converted");
        EXPECT_EQ(rec.shown[0].text, "Sales Order converted to Invoice INV-0011 successfully.");
        EXPECT_EQ(w.current_index(), Page::Invoices);
        // Both lists are read again.
        EXPECT_TRUE(shows(w.sales_orders_view, order));
        EXPECT_TRUE(shows(w.invoices_view, invoice));
        EXPECT_EQ(orva::testing::held_company(w.invoices_view), 2);
    }
}

// A lack of stock is reported in a dialog of its own, with the product and the quantities, in
// place of the usual failure message. It runs twice, because the attempted quantity may be unknown
// and must then be left out.
TEST_F(WorkspaceRoutes, StockShortConversionShowsTheStockWarning) {
    struct Row {
        std::optional<QString> attempted;
    };
    // Each round gets a new workspace, since the last check needs one in which the invoices page
    // has not been built. The database, however, is shared by both rounds.
    for (const Row& row : {Row{std::nullopt}, Row{QStringLiteral("12 Pcs")}}) {
        WorkspaceView w;
        w.set_user(second.owner);
        w.on_menu_item_triggered(Page::SalesOrders);
        w.so_converter = [row](qint64, qint64, const std::optional<User>&) {
            ConversionResult r;
            // This type selects the stock dialog. With an error text alone, as in the test above,
            // an ordinary message box is shown.
            r.error_type = QStringLiteral("stock_error");
            r.error = QStringLiteral("Insufficient stock");
            r.product_name = QStringLiteral("Tea 250g");
            r.available_stock = QStringLiteral("5 Pcs");
            r.attempted_qty = row.attempted;
            return r;
        };
        dialogs::Recorder rec;
        QStringList texts;
        int dialogs_run = 0;
        // Stands in for running the dialog, which would otherwise wait for a user. The labels are
        // read here, while the dialog exists, and the returned value answers it as if the user had
        // accepted.
        rec.on_exec = [&](QDialog* d) {
            ++dialogs_run;
            for (QLabel* l : d->findChildren<QLabel*>()) texts << l->text();
            return int(QDialog::Accepted);
        };
        // The tags differ because the first round's order is still in the database when the second
        // round opens the list. A shared tag would make the check for an unseen order fail there.
        const QString order = orva::testing::add_listed_order(2, row.attempted ? "SHORT2" : "SHORT1");
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        EXPECT_EQ(dialogs_run, 1);
        // The dialog replaces the message box; the user is not told twice.
        EXPECT_TRUE(rec.shown.empty());
        EXPECT_TRUE(texts.join("|").contains("Tea 250g"));
        EXPECT_TRUE(texts.join("|").contains("5 Pcs"));
        EXPECT_TRUE(texts.join("|").contains(WorkspaceView::STOCK_CONVERT_MESSAGE));
        // Covers both rounds in one line: "12 Pcs" must appear when the quantity was given and
        // must be absent when it was not.
        EXPECT_EQ(texts.join("|").contains("12 Pcs"), row.attempted.has_value());
        EXPECT_EQ(w.current_index(), Page::SalesOrders);
        // Nothing was read again, and the invoices list was not even built.
        EXPECT_FALSE(shows(w.sales_orders_view, order));
        EXPECT_FALSE(w.is_built(Page::Invoices));
    }
}

TEST_F(WorkspaceRoutes, PurchaseOrderConversionReportsItsResult) {
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::PurchaseOrders);
    {
        dialogs::Recorder rec;
        emit w.purchase_orders_view->convert_to_pi_clicked(9999);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Conversion Failed");
        EXPECT_EQ(rec.shown[0].text, QStringLiteral("Purchase Order #9999 not found."));
        EXPECT_EQ(w.current_index(), Page::PurchaseOrders);
    }
    // The user is copied out of the converter and checked afterwards. If the converter were not
    // called at all, this would stay empty and the later assertion would fail, whereas a check
    // placed inside would simply not run.
    std::optional<User> acting;
    QString invoice;
    w.po_converter = [&](qint64, qint64, const std::optional<User>& user) {
        acting = user;
        invoice = orva::testing::add_listed_pi(2, "CONVERTED");
        ConversionResult r;
        r.ok = true;
        // No invoice id is set, so neither the message nor the move to the purchase invoices list
        // can depend on one.
        r.invoice_number = QStringLiteral("PI-0002");
        return r;
    };
    const QString order = orva::testing::add_listed_po(2, "LATER");
    dialogs::Recorder rec;
    // The converter in place ignores the order id, so the 3 need not belong to a stored order.
    emit w.purchase_orders_view->convert_to_pi_clicked(3);
    EXPECT_EQ(rec.texts(), QStringList{"Purchase Order converted to Purchase Invoice PI-0002 successfully."});
    ASSERT_TRUE(acting);
    EXPECT_EQ(acting->username, second.owner.username);
    EXPECT_EQ(w.current_index(), Page::PurchaseInvoices);
    EXPECT_TRUE(shows(w.purchase_orders_view, order));
    EXPECT_TRUE(shows(w.purchase_invoices_view, invoice));
}

// ---- daybook routes

TEST_F(WorkspaceRoutes, DaybookEditReturnsToTheDaybookAndTheNormalRoutesComeBack) {
    // A form opened from the daybook must return there, while the same form opened from its list
    // returns to the list. The test opens the invoice form both ways in one workspace, so a return
    // route left over from the daybook would be noticed.
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::Daybook);
    emit w.daybook_view->edit_requested("Sales Invoice", b.invoice);
    EXPECT_EQ(w.current_index(), Page::InvoiceForm);
    EXPECT_EQ(held(w.invoice_form_view), id(b.invoice) + "@2");
    // Stored after the daybook has been read and before the save, so it is visible only if the
    // save refreshes the daybook.
    const QString entry = add_todays_expense(2, "DAY");
    emit w.invoice_form_view->save_success();
    EXPECT_EQ(w.current_index(), Page::Daybook);
    EXPECT_TRUE(shows(w.daybook_view, entry)) << "the daybook was not read again";

    // From its own list the invoice form returns to the list again, on save and on cancel.
    emit w.invoices_view->edit_invoice_clicked(b.invoice);
    const QString listed = orva::testing::add_listed_invoice(2, "LISTED");
    // Two new records, one for each page, separate the routes: the save must bring the invoice
    // into the list and leave this expense unseen in the daybook.
    const QString unseen = add_todays_expense(2, "UNSEEN");
    emit w.invoice_form_view->save_success();
    EXPECT_EQ(w.current_index(), Page::Invoices);
    EXPECT_TRUE(shows(w.invoices_view, listed));
    EXPECT_FALSE(shows(w.daybook_view, unseen));
    emit w.invoices_view->edit_invoice_clicked(b.invoice);
    emit w.invoice_form_view->cancelled();
    EXPECT_EQ(w.current_index(), Page::Invoices);
}

// The cancel side of the daybook route, for voucher types with a form that returns to a list.
// After each return the same record is opened from its list, to show that the detour through the
// daybook was for one time only.
TEST_F(WorkspaceRoutes, DaybookEditCancelReturnsWithoutRefreshing) {
    struct Row {
        const char* vtype;
        // A pointer to a member of Books, so the table names which id to use and the loop reads it
        // from the fixture with b.*r.record.
        qint64 Books::*record;
        Page page;
        std::function<void(WorkspaceView&)> cancel;
        // Opens the record the ordinary way. It resets the return route, after which the same
        // cancel signal must end on the list.
        std::function<void(WorkspaceView&, qint64)> from_list;
        Page list;
    };
    const Row rows[] = {
        {"Sales Order", &Books::order, Page::SalesOrderForm, [](auto& w) { emit w.sales_order_form_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.sales_orders_view->edit_so_clicked(i); }, Page::SalesOrders},
        {"Purchase Invoice", &Books::pi, Page::PurchaseInvoiceForm, [](auto& w) { emit w.purchase_invoice_form_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.purchase_invoices_view->edit_invoice_clicked(i); }, Page::PurchaseInvoices},
        {"Purchase Order", &Books::po, Page::PurchaseOrderForm, [](auto& w) { emit w.purchase_order_form_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.purchase_orders_view->edit_po_clicked(i); }, Page::PurchaseOrders},
        {"Payment", &Books::payment, Page::PaymentForm, [](auto& w) { emit w.payment_form_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.payments_view->edit_clicked(i); }, Page::Payments},
        {"Receipt", &Books::receipt, Page::PaymentForm, [](auto& w) { emit w.payment_form_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.payments_view->edit_clicked(i); }, Page::Payments},
        {"Fund Transfer", &Books::transfer, Page::FundTransferForm, [](auto& w) { emit w.fund_transfer_form->cancelled(); },
         [](auto& w, qint64 i) { emit w.fund_transfers_view->edit_clicked(i); }, Page::FundTransfers},
        {"Expense", &Books::expense, Page::ExpenseForm, [](auto& w) { emit w.expense_form->cancelled(); },
         [](auto& w, qint64 i) { emit w.expenses_view->edit_clicked(i); }, Page::Expenses},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vtype);
        w.on_menu_item_triggered(r.list);
        w.on_menu_item_triggered(Page::Daybook);
        emit w.daybook_view->edit_requested(r.vtype, b.*r.record);
        EXPECT_EQ(w.current_index(), r.page);
        // Only the start is compared, because the payment form adds the voucher type to the
        // record: a payment with id 5 reads "5 Payment", the other forms just the id.
        EXPECT_TRUE(orva::testing::held_record(w.page(r.page)).startsWith(id(b.*r.record)));
        // A new tag in each round, "C1", "C2" and so on, because earlier expenses stay in the
        // database and may be on the page already.
        const QString unseen = add_todays_expense(2, QStringLiteral("C%1").arg(++n));
        r.cancel(w);
        EXPECT_EQ(w.current_index(), Page::Daybook);
        EXPECT_FALSE(shows(w.daybook_view, unseen)) << "cancel read the daybook again";
        r.from_list(w, b.*r.record);
        // The very signal that led to the daybook a moment ago must now lead to the list.
        r.cancel(w);
        EXPECT_EQ(w.current_index(), r.list);
    }
}

// For the daybook a note is only a "Debit Note" or a "Credit Note"; whether it is for products or
// for an amount has to be looked up in the stored note. Save and cancel are each tried once, on
// different forms, and both must return to the daybook.
TEST_F(WorkspaceRoutes, DaybookOpensNotesByTheirKind) {
    const qint64 debit_products = add_note(2, "Debit Note", "Products");
    const qint64 credit_amount = add_note(2, "Credit Note", "Amount");
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::Daybook);
    emit w.daybook_view->edit_requested("Debit Note", debit_products);
    EXPECT_EQ(w.current_index(), Page::CreditNoteProductsForm);
    EXPECT_EQ(held(w.creditnote_products_form), id(debit_products) + " Debit Note@2");
    emit w.creditnote_products_form->save_success();
    EXPECT_EQ(w.current_index(), Page::Daybook);
    emit w.daybook_view->edit_requested("Credit Note", credit_amount);
    EXPECT_EQ(w.current_index(), Page::CreditNoteAmountForm);
    EXPECT_EQ(held(w.creditnote_amount_form), id(credit_amount) + " Credit Note@2");
    emit w.creditnote_amount_form->cancelled();
    EXPECT_EQ(w.current_index(), Page::Daybook);

    // A missing note or an unknown voucher type leaves everything as it was.
    emit w.daybook_view->edit_requested("Credit Note", 9999);
    // "Journal" is a type the daybook routes do not know. The edit and the print request must both
    // be ignored, not sent to some other page.
    emit w.daybook_view->edit_requested("Journal", 1);
    emit w.daybook_view->print_requested("Journal", 1);
    EXPECT_EQ(w.current_index(), Page::Daybook);
    EXPECT_EQ(held(w.creditnote_amount_form), id(credit_amount) + " Credit Note@2");
    // No note has been printed in this test, so an unbuilt preview shows that the ignored print
    // request did not even create the page.
    EXPECT_FALSE(w.is_built(Page::CreditNotePrintPreview));
    // The note form is back on its normal route.
    emit w.creditnote_amount_form->cancelled();
    // The failed request for note 9999 must not have set up a return to the daybook. If it had,
    // this cancel would end there and not on the list.
    EXPECT_EQ(w.current_index(), Page::CreditNotes);
}

// Previews have only one way back, so one signal per row is enough. It is fired twice: after
// printing from the daybook it must return there, and after printing the same record from its list
// it must return to the list.
TEST_F(WorkspaceRoutes, DaybookPrintReturnsToTheDaybookOnceAndThenToTheList) {
    struct Row {
        const char* vtype;
        qint64 Books::*record;
        Page page;
        std::function<void(WorkspaceView&)> back;
        std::function<void(WorkspaceView&, qint64)> from_list;
        Page list;
        // The voucher number expected on the preview, which reports a number where the forms
        // report an id. It ends in "TWO", so a preview of the first company's record would not
        // match.
        const char* number;
    };
    const Row rows[] = {
        {"Sales Invoice", &Books::invoice, Page::InvoicePrintPreview, [](auto& w) { emit w.invoice_print_preview_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.invoices_view->print_preview_clicked(i); }, Page::Invoices, "INV-TWO"},
        {"Sales Order", &Books::order, Page::SalesOrderPrintPreview, [](auto& w) { emit w.sales_order_print_preview_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.sales_orders_view->print_preview_clicked(i); }, Page::SalesOrders, "SO-TWO"},
        {"Purchase Invoice", &Books::pi, Page::PurchaseInvoicePrintPreview, [](auto& w) { emit w.purchase_invoice_print_preview_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.purchase_invoices_view->print_preview_clicked(i); }, Page::PurchaseInvoices, "PI-TWO"},
        {"Purchase Order", &Books::po, Page::PurchaseOrderPrintPreview, [](auto& w) { emit w.purchase_order_print_preview_view->cancelled(); },
         [](auto& w, qint64 i) { emit w.purchase_orders_view->print_preview_clicked(i); }, Page::PurchaseOrders, "PO-TWO"},
        {"Payment", &Books::payment, Page::PaymentPrintPreview, [](auto& w) { emit w.payment_preview->cancelled(); },
         [](auto& w, qint64 i) { emit w.payments_view->print_clicked(i); }, Page::Payments, "PAY-TWO"},
        {"Receipt", &Books::receipt, Page::PaymentPrintPreview, [](auto& w) { emit w.payment_preview->cancelled(); },
         [](auto& w, qint64 i) { emit w.payments_view->print_clicked(i); }, Page::Payments, "RCT-TWO"},
        {"Debit Note", &Books::debit_products, Page::CreditNotePrintPreview, [](auto& w) { emit w.creditnote_preview->cancelled(); },
         [](auto& w, qint64 i) { emit w.creditnotes_view->print_clicked(i); }, Page::CreditNotes, "DN-TWO"},
        {"Fund Transfer", &Books::transfer, Page::ContraPrintPreview, [](auto& w) { emit w.contra_preview->cancelled(); },
         [](auto& w, qint64 i) { emit w.fund_transfers_view->print_clicked(i); }, Page::FundTransfers, "FT-TWO"},
        {"Expense", &Books::expense, Page::ExpensePrintPreview, [](auto& w) { emit w.expense_preview->cancelled(); },
         [](auto& w, qint64 i) { emit w.expenses_view->print_clicked(i); }, Page::Expenses, "EXP-TWO"},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vtype);
        // The list is visited before the daybook, so the daybook is the page in front when the
        // print request comes and is also the page to return to.
        w.on_menu_item_triggered(r.list);
        w.on_menu_item_triggered(Page::Daybook);
        emit w.daybook_view->print_requested(r.vtype, b.*r.record);
        EXPECT_EQ(w.current_index(), r.page);
        EXPECT_EQ(held(w.page(r.page)), QString::fromLatin1(r.number) + "@2");
        r.back(w);
        EXPECT_EQ(w.current_index(), Page::Daybook);
        // Prints from the list while the daybook is still in front. The return must follow where
        // the request came from, not which page was showing.
        r.from_list(w, b.*r.record);
        r.back(w);
        EXPECT_EQ(w.current_index(), r.list);
    }
}

}  // namespace
