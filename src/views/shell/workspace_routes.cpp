// The workspace's routes: each list's buttons to its forms, previews and import pages, each loaded for
// the company, and each form, preview and import page back to its list, read again after a save.
#include "views/shell/workspace_view.h"

#include "views/accounts/expenses_view.h"
#include "views/accounts/fund_transfers_view.h"
#include "views/accounts/payments_view.h"
#include "views/catalog/products_view.h"
#include "views/partners/salesman_orders_view.h"
#include "views/parties/customers_view.h"
#include "views/parties/suppliers_view.h"
#include "views/purchases/purchase_invoices_view.h"
#include "views/purchases/purchase_orders_view.h"
#include "views/reports/dashboard_content_view.h"
#include "views/reports/daybook_view.h"
#include "views/sales/credit_notes_view.h"
#include "views/sales/invoices_view.h"
#include "views/sales/sales_orders_view.h"

#include <cstdio>

namespace orva::views {

namespace {

// Where each form, preview and import page goes back to.
struct ReturnRoute {
    // The key of the row. A page needs a single row, because return_list stops at the first match,
    // while several pages may name the same list.
    Page page;
    Page list;
};
// Read in two ways: wire_routes walks it to hook up each row's page, and return_list searches it
// by page. A page without a row gets no standard way back, and a page entered twice would have its
// hook registered twice.
constexpr ReturnRoute RETURN_ROUTES[] = {
    {Page::ProductForm, Page::Products},   {Page::ImportProducts, Page::Products},   {Page::CustomerForm, Page::Customers},   {Page::ImportCustomers, Page::Customers},  {Page::SupplierForm, Page::Suppliers}, {Page::ImportSuppliers, Page::Suppliers}, {Page::InvoiceForm, Page::Invoices},  {Page::InvoicePrintPreview, Page::Invoices},  {Page::ImportInvoices, Page::Invoices},
    {Page::SalesOrderForm, Page::SalesOrders}, {Page::SalesOrderPrintPreview, Page::SalesOrders}, {Page::SalesmanOrders, Page::SalesOrders}, {Page::PurchaseOrderForm, Page::PurchaseOrders}, {Page::PurchaseOrderPrintPreview, Page::PurchaseOrders}, {Page::PurchaseInvoiceForm, Page::PurchaseInvoices}, {Page::PurchaseInvoicePrintPreview, Page::PurchaseInvoices}, {Page::PaymentForm, Page::Payments}, {Page::PaymentPrintPreview, Page::Payments},
    {Page::CreditNoteAmountForm, Page::CreditNotes}, {Page::CreditNoteProductsForm, Page::CreditNotes}, {Page::CreditNotePrintPreview, Page::CreditNotes}, {Page::FundTransferForm, Page::FundTransfers}, {Page::ContraPrintPreview, Page::FundTransfers}, {Page::ExpenseForm, Page::Expenses}, {Page::ExpensePrintPreview, Page::Expenses},
};

// Linear search by page, not by list: ContraPrintPreview gives FundTransfers, while FundTransfers
// itself has no row as a page and gives None.
Page return_list(Page page) {
    for (const ReturnRoute& r : RETURN_ROUTES)
        if (r.page == page) return r.list;
    // None is the answer for a page without a return route; wire_standard_return takes it as the
    // sign to leave that page's handlers as they are.
    return Page::None;
}

}  // namespace

// Lists to their forms, previews and import pages: source signal, then routing slot.
void WorkspaceView::wire_routes() {
    // These calls register hooks through on_built and do not build the pages. The constructor runs
    // them before it builds the dashboard, so that page's connections are already waiting when it
    // is made.
    wire_master_routes();
    wire_sales_routes();
    wire_purchase_routes();
    wire_voucher_routes();
    // Using dashboard_content as a pointer goes through LazyPage::get(), which builds a page that
    // does not exist yet. Keeping the connect calls inside the hook is what lets a page stay
    // unbuilt until it is first reached.
    on_built(Page::Dashboard, [this] {
        connect(dashboard_content, &DashboardContentView::invoice_preview_requested, this, &WorkspaceView::show_invoice_print_preview);
        connect(dashboard_content, &DashboardContentView::product_edit_requested, this, &WorkspaceView::show_edit_product);
        // The signal carries a plain int. The cast does not check it; on_menu_item_triggered
        // ignores a value below 0 or from PAGE_COUNT up, then applies the permission gate as for a
        // menu entry.
        connect(dashboard_content, &DashboardContentView::navigate_requested, this, [this](int page) { on_menu_item_triggered(Page(page)); });
    });
    // The daybook mixes voucher kinds, so both signals pass the voucher type along with the record
    // id, and the slot needs both to find the page to open.
    on_built(Page::Daybook, [this] {
        connect(daybook_view, &DaybookView::edit_requested, this, &WorkspaceView::_on_daybook_edit_requested);
        connect(daybook_view, &DaybookView::print_requested, this, &WorkspaceView::_on_daybook_print_requested);
    });
    // Forms, previews and import pages back to their lists.
    for (const ReturnRoute& r : RETURN_ROUTES) {
        // The row is captured by value, since the hook may run long after this loop has ended,
        // when the page is first opened.
        on_built(r.page, [this, r] {
            wire_standard_return(r.page);
            const Page list = r.list;
            // An empty function means the page offers no import signal, so forms and previews pass
            // by here. A finished import takes the same way back as a save, with the list read
            // again. Binding has no drop function for this handler, so it is attached in this hook
            // and not in wire_standard_return, which may replace what it attaches.
            if (const auto& on_import = bindings_[idx(r.page)].on_import_finished) on_import([this, list] { after_save(list); });
        });
    }
    wire_settings_switches();
}

// The edit signals hand their record id straight to the slot. The forms and import pages are not
// touched here, so wiring a list does not build them.
void WorkspaceView::wire_master_routes() {
    on_built(Page::Products, [this] {
        connect(products_view, &ProductsView::add_product_clicked, this, &WorkspaceView::show_add_product);
        connect(products_view, &ProductsView::edit_product_clicked, this, &WorkspaceView::show_edit_product);
        connect(products_view, &ProductsView::import_clicked, this, &WorkspaceView::show_import_products);
        connect(products_view, &ProductsView::download_clicked, this, &WorkspaceView::show_download_products);
    });
    on_built(Page::Customers, [this] {
        connect(customers_view, &CustomersView::add_customer_clicked, this, &WorkspaceView::show_add_customer);
        connect(customers_view, &CustomersView::edit_customer_clicked, this, &WorkspaceView::show_edit_customer);
        connect(customers_view, &CustomersView::import_customers_clicked, this, &WorkspaceView::show_import_customers);
    });
    on_built(Page::Suppliers, [this] {
        connect(suppliers_view, &SuppliersView::add_supplier_clicked, this, &WorkspaceView::show_add_supplier);
        connect(suppliers_view, &SuppliersView::edit_supplier_clicked, this, &WorkspaceView::show_edit_supplier);
        connect(suppliers_view, &SuppliersView::import_suppliers_clicked, this, &WorkspaceView::show_import_suppliers);
    });
}

void WorkspaceView::wire_sales_routes() {
    on_built(Page::Invoices, [this] {
        connect(invoices_view, &InvoicesView::add_invoice_clicked, this, &WorkspaceView::show_add_invoice);
        connect(invoices_view, &InvoicesView::edit_invoice_clicked, this, &WorkspaceView::show_edit_invoice);
        connect(invoices_view, &InvoicesView::print_preview_clicked, this, &WorkspaceView::show_invoice_print_preview);
        connect(invoices_view, &InvoicesView::import_invoices_clicked, this, &WorkspaceView::show_import_invoices);
    });
    on_built(Page::SalesOrders, [this] {
        connect(sales_orders_view, &SalesOrdersView::add_so_clicked, this, &WorkspaceView::show_add_sales_order);
        connect(sales_orders_view, &SalesOrdersView::edit_so_clicked, this, &WorkspaceView::show_edit_sales_order);
        connect(sales_orders_view, &SalesOrdersView::print_preview_clicked, this, &WorkspaceView::show_so_print_preview);
        connect(sales_orders_view, &SalesOrdersView::convert_to_invoice_clicked, this, &WorkspaceView::on_convert_so_to_invoice);
        // Naming salesman_orders_view in the click handler builds that page at the first click,
        // not when the sales order list is wired.
        connect(sales_orders_view, &SalesOrdersView::salesman_orders_clicked, this, [this] {
            // company_id is read through this at the time of the click, so a sign-in to another
            // company after the wiring is respected. The load is started before the page is shown.
            salesman_orders_view->load_firebase_orders(company_id);
            show_page(Page::SalesmanOrders);
        });
    });
    on_built(Page::SalesmanOrders, [this] {
        // An import reloads the sales order list behind the page but does not leave the page.
        // Going back later finds the list marked as loaded and shows it without a second read.
        connect(salesman_orders_view, &SalesmanOrdersView::orders_imported, this, [this] { load_page(Page::SalesOrders); });
    });
}

void WorkspaceView::wire_purchase_routes() {
    on_built(Page::PurchaseOrders, [this] {
        connect(purchase_orders_view, &PurchaseOrdersView::add_po_clicked, this, &WorkspaceView::show_add_purchase_order);
        connect(purchase_orders_view, &PurchaseOrdersView::edit_po_clicked, this, &WorkspaceView::show_edit_purchase_order);
        connect(purchase_orders_view, &PurchaseOrdersView::print_preview_clicked, this, &WorkspaceView::show_po_print_preview);
        connect(purchase_orders_view, &PurchaseOrdersView::convert_to_pi_clicked, this, &WorkspaceView::on_convert_po_to_pi);
    });
    on_built(Page::PurchaseInvoices, [this] {
        connect(purchase_invoices_view, &PurchaseInvoicesView::add_invoice_clicked, this, &WorkspaceView::show_add_purchase_invoice);
        connect(purchase_invoices_view, &PurchaseInvoicesView::edit_invoice_clicked, this, &WorkspaceView::show_edit_purchase_invoice);
        connect(purchase_invoices_view, &PurchaseInvoicesView::print_preview_clicked, this, &WorkspaceView::show_pi_print_preview);
        connect(purchase_invoices_view, &PurchaseInvoicesView::download_invoice_clicked, this,
                &WorkspaceView::open_download_invoice_dialog);
    });
}

void WorkspaceView::wire_voucher_routes() {
    on_built(Page::Payments, [this] {
        // The slot takes the voucher type from the signal, so one form serves the different kinds
        // of payment voucher.
        connect(payments_view, &PaymentsView::add_clicked, this, &WorkspaceView::show_add_payment);
        connect(payments_view, &PaymentsView::edit_clicked, this, &WorkspaceView::show_edit_payment);
        connect(payments_view, &PaymentsView::print_clicked, this, &WorkspaceView::show_payment_print_preview);
    });
    on_built(Page::CreditNotes, [this] {
        // Two strings travel with this signal, the voucher type and the note type; between them
        // they decide which of the two credit note forms opens.
        connect(creditnotes_view, &CreditNotesView::add_clicked, this, &WorkspaceView::show_add_credit_note);
        connect(creditnotes_view, &CreditNotesView::edit_clicked, this, &WorkspaceView::show_edit_credit_note);
        connect(creditnotes_view, &CreditNotesView::print_clicked, this, &WorkspaceView::show_cn_print_preview);
    });
    on_built(Page::FundTransfers, [this] {
        connect(fund_transfers_view, &FundTransfersView::add_clicked, this, &WorkspaceView::show_add_fund_transfer);
        connect(fund_transfers_view, &FundTransfersView::edit_clicked, this, &WorkspaceView::show_edit_fund_transfer);
        // The print page of a fund transfer is the contra preview, which RETURN_ROUTES sends back
        // to the fund transfer list.
        connect(fund_transfers_view, &FundTransfersView::print_clicked, this, &WorkspaceView::show_contra_print_preview);
    });
    on_built(Page::Expenses, [this] {
        connect(expenses_view, &ExpensesView::add_clicked, this, &WorkspaceView::show_add_expense);
        connect(expenses_view, &ExpensesView::edit_clicked, this, &WorkspaceView::show_edit_expense);
        connect(expenses_view, &ExpensesView::print_clicked, this, &WorkspaceView::show_expense_print_preview);
    });
}

// Attaches the normal handlers for saving and cancelling. Existing ones are dropped first, so a
// repeated call replaces them and one save does not trigger two returns.
void WorkspaceView::wire_standard_return(Page page) {
    const Page list = return_list(page);
    if (list == Page::None) return;
    Binding& b = bindings_[idx(page)];
    // on_saved is empty for a page that offers no such signal. Where it is set, drop_saved must be
    // set too, because calling an empty std::function throws; the same pairing holds for
    // on_cancelled and drop_cancelled below.
    if (b.on_saved) {
        b.drop_saved();
        b.on_saved([this, list] { after_save(list); });
    }
    if (b.on_cancelled) {
        b.drop_cancelled();
        // Cancelling changes no rows, so this goes through back_to, which skips the reload that
        // after_save does.
        b.on_cancelled([this, list] { back_to(list); });
    }
}

// The right is checked before the load, so a list closed to the user is not even read.
void WorkspaceView::after_save(Page list) {
    // A form reached without the right to view its list (a new invoice by its key, a preview from the
    // dashboard) goes back to the dashboard: the list stays closed to that user.
    if (!may_open(list)) return show_page(Page::Dashboard);
    // Loaded without asking loaded_, since a list already read for this company is out of date
    // after the save. Loading before showing brings the list up with its new rows.
    load_page(list);
    show_page(list);
}

// Example: an invoice preview opened from the dashboard is closed before the invoice list was ever
// loaded. Invoices is not in loaded_, so the list is read and then shown; the next return finds it
// there and just shows it. set_user empties loaded_, so after a new sign-in the first return reads
// the list again.
void WorkspaceView::back_to(Page list) {
    if (!may_open(list)) return show_page(Page::Dashboard);
    // A list that still holds another company's rows is loaded for this one first.
    if (!loaded_.count(list)) load_page(list);
    show_page(list);
}

}  // namespace orva::views
