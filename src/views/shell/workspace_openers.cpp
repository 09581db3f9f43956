// The workspace's routing slots: each opens its form, preview or import page loaded for the company
// (a record's id, or none for a new one), and each save reads its list again.
#include "views/shell/workspace_view.h"

#include "core/db/database.h"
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

#include <QApplication>
#include <cstdio>

namespace orva::views {

// Runs a callable under the wait cursor. A std::exception thrown by it ends here as a line on
// stderr, so the caller gets no sign of failure and control still reaches the restore below.
template <class F>
void WorkspaceView::with_wait_cursor(F&& f) {
    // Qt keeps override cursors on a stack, so this call must be matched by exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callable blocks the event loop, so pending events are processed first to let the cursor
    // change show. Other queued slots can also run at this point, before the callable starts.
    QCoreApplication::processEvents();
    try {
        // A throw skips whatever is left of the callable, so steps that depend on a successful
        // load belong inside it.
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error opening the page: %s\n", e.what());
    }
    QApplication::restoreOverrideCursor();
}

// The lookups are read again on each opening, for the same company as the product.
// show_edit_product makes the same calls in the same order and differs just in passing an id.
void WorkspaceView::show_add_product() {
    product_form_view->load_lookups(company_id);
    product_form_view->load_product(std::nullopt, company_id);
    show_page(Page::ProductForm);
}

void WorkspaceView::show_edit_product(qint64 product_id) {
    product_form_view->load_lookups(company_id);
    product_form_view->load_product(product_id, company_id);
    show_page(Page::ProductForm);
}

// The product and invoice import pages are reset through clear_preview, while the customer and
// supplier ones go through load. Each is given the current company before it is shown.
void WorkspaceView::show_import_products() {
    import_products_view->clear_preview(company_id);
    show_page(Page::ImportProducts);
}

// A finished import takes the same route as a saved product: after_save is given the list page,
// here Products.
void WorkspaceView::on_import_finished() { after_save(Page::Products); }
void WorkspaceView::on_product_saved() { after_save(Page::Products); }

void WorkspaceView::show_add_customer() {
    customer_form_view->load_customer(std::nullopt, company_id);
    show_page(Page::CustomerForm);
}

// company_id is read at the moment of the call, so the form follows whichever company the
// workspace holds then, not the one it was last opened for.
void WorkspaceView::show_edit_customer(qint64 customer_id) {
    customer_form_view->load_customer(customer_id, company_id);
    show_page(Page::CustomerForm);
}

void WorkspaceView::on_customer_saved() { after_save(Page::Customers); }

void WorkspaceView::show_import_customers() {
    import_customers_view->load(company_id);
    show_page(Page::ImportCustomers);
}

void WorkspaceView::show_add_invoice() {
    invoice_form_view->load_invoice(std::nullopt, company_id);
    show_page(Page::InvoiceForm);
}

// Load and page change share one callable: if load_invoice throws, show_page is skipped and the
// page that was showing stays.
void WorkspaceView::show_edit_invoice(qint64 invoice_id) {
    // Capturing by reference holds here because with_wait_cursor runs the callable before it
    // returns, while invoice_id is still alive.
    with_wait_cursor([&] {
        invoice_form_view->load_invoice(invoice_id, company_id);
        show_page(Page::InvoiceForm);
    });
}

void WorkspaceView::on_invoice_saved() { after_save(Page::Invoices); }

void WorkspaceView::show_import_invoices() {
    import_invoices_view->clear_preview(company_id);
    show_page(Page::ImportInvoices);
}

// The preview takes a plain id, with no empty case as in the form: there must be a stored invoice
// to show.
void WorkspaceView::show_invoice_print_preview(qint64 invoice_id) {
    invoice_print_preview_view->load_invoice(invoice_id, company_id);
    show_page(Page::InvoicePrintPreview);
}

void WorkspaceView::show_add_sales_order() {
    sales_order_form_view->load_so(std::nullopt, company_id);
    show_page(Page::SalesOrderForm);
}

void WorkspaceView::show_edit_sales_order(qint64 so_id) {
    sales_order_form_view->load_so(so_id, company_id);
    show_page(Page::SalesOrderForm);
}

void WorkspaceView::on_so_saved() { after_save(Page::SalesOrders); }

void WorkspaceView::show_so_print_preview(qint64 so_id) {
    sales_order_print_preview_view->load_so(so_id, company_id);
    show_page(Page::SalesOrderPrintPreview);
}

void WorkspaceView::show_add_purchase_order() {
    purchase_order_form_view->load_po(std::nullopt, company_id);
    show_page(Page::PurchaseOrderForm);
}

void WorkspaceView::show_edit_purchase_order(qint64 po_id) {
    purchase_order_form_view->load_po(po_id, company_id);
    show_page(Page::PurchaseOrderForm);
}

void WorkspaceView::on_po_saved() { after_save(Page::PurchaseOrders); }

void WorkspaceView::show_po_print_preview(qint64 po_id) {
    purchase_order_print_preview_view->load_po(po_id, company_id);
    show_page(Page::PurchaseOrderPrintPreview);
}

void WorkspaceView::show_add_purchase_invoice() {
    purchase_invoice_form_view->load_invoice(std::nullopt, company_id);
    show_page(Page::PurchaseInvoiceForm);
}

// These ids belong to purchase invoices. The form's loader is also called load_invoice, like the
// sales one, so take care not to pass an id from one kind to the other.
void WorkspaceView::show_edit_purchase_invoice(qint64 pi_id) {
    purchase_invoice_form_view->load_invoice(pi_id, company_id);
    show_page(Page::PurchaseInvoiceForm);
}

void WorkspaceView::on_pi_saved() { after_save(Page::PurchaseInvoices); }

void WorkspaceView::show_pi_print_preview(qint64 pi_id) {
    purchase_invoice_print_preview_view->load_invoice(pi_id, company_id);
    show_page(Page::PurchaseInvoicePrintPreview);
}

void WorkspaceView::show_add_supplier() {
    supplier_form_view->load_supplier(std::nullopt, company_id);
    show_page(Page::SupplierForm);
}

void WorkspaceView::show_edit_supplier(qint64 supplier_id) {
    supplier_form_view->load_supplier(supplier_id, company_id);
    show_page(Page::SupplierForm);
}

void WorkspaceView::on_supplier_saved() { after_save(Page::Suppliers); }

void WorkspaceView::show_import_suppliers() {
    import_suppliers_view->load(company_id);
    show_page(Page::ImportSuppliers);
}

// A new payment has no stored voucher to read a type from, so the caller has to supply it.
void WorkspaceView::show_add_payment(const QString& voucher_type) {
    payment_form_view->load_payment(std::nullopt, voucher_type, company_id);
    show_page(Page::PaymentForm);
}

void WorkspaceView::show_edit_payment(qint64 payment_id) {
    // The stored voucher decides the type shown; the form's default is passed.
    payment_form_view->load_payment(payment_id, accounts::RECEIPT, company_id);
    show_page(Page::PaymentForm);
}

void WorkspaceView::on_payment_saved() { after_save(Page::Payments); }

// The voucher type is passed through to the form, while the note type picks which of the two forms
// is used.
void WorkspaceView::show_add_credit_note(const QString& voucher_type, const QString& note_type) {
    // The argument is evaluated before show_page is entered, so the form is loaded by the time it
    // appears, and the page shown is the one that was loaded.
    show_page(load_note(std::nullopt, voucher_type, note_type));
}

// The caller knows just the id, but the form depends on the stored note type, so the note is read
// first. If that read gives nothing, no page is opened and the current one stays.
void WorkspaceView::show_edit_credit_note(qint64 cn_id) {
    const auto note = note_of(cn_id);
    if (note) show_page(load_note(cn_id, note->voucher_type, note->note_type));
}

// A read that throws is reported on stderr and comes back empty, so callers test one result
// instead of handling exceptions.
std::optional<CreditNote> WorkspaceView::note_of(qint64 id) const {
    try {
        // The session lives for this one read and is closed on leaving the block; the note is
        // returned by value.
        Session s;
        return database::get_in_company<CreditNote>(s, id, company_id);
    } catch (const std::exception& e) {
        // The cast makes the argument match %lld whatever type qint64 is on the platform.
        std::fprintf(stderr, "Error reading note %lld: %s\n", static_cast<long long>(id), e.what());
        return std::nullopt;
    }
}

// Loads one of the two note forms and returns its page without showing it. Both add and edit go
// through here, so the choice of form is made in one place.
Page WorkspaceView::load_note(std::optional<qint64> cn_id, const QString& voucher_type, const QString& note_type) {
    // The match is exact and case-sensitive. "Products" gives the products form; any other text,
    // including "products" or an empty string, falls through to the amount form.
    if (note_type == QLatin1String("Products")) {
        creditnote_products_form->load_note(cn_id, voucher_type, company_id);
        return Page::CreditNoteProductsForm;
    }
    creditnote_amount_form->load_note(cn_id, voucher_type, company_id);
    return Page::CreditNoteAmountForm;
}

void WorkspaceView::on_credit_note_saved() { after_save(Page::CreditNotes); }

// One preview serves both kinds of note, so no note type has to be looked up here, unlike when
// editing.
void WorkspaceView::show_cn_print_preview(qint64 cn_id) {
    creditnote_preview->load_note(cn_id, company_id);
    show_page(Page::CreditNotePrintPreview);
}

void WorkspaceView::show_payment_print_preview(qint64 payment_id) {
    payment_preview->load_payment(payment_id, company_id);
    show_page(Page::PaymentPrintPreview);
}

// The contra preview takes a fund transfer's id, the same one show_edit_fund_transfer uses.
void WorkspaceView::show_contra_print_preview(qint64 ft_id) {
    contra_preview->load_transfer(ft_id, company_id);
    show_page(Page::ContraPrintPreview);
}

void WorkspaceView::show_add_fund_transfer() {
    fund_transfer_form->load_transfer(std::nullopt, company_id);
    show_page(Page::FundTransferForm);
}

void WorkspaceView::show_edit_fund_transfer(qint64 ft_id) {
    fund_transfer_form->load_transfer(ft_id, company_id);
    show_page(Page::FundTransferForm);
}

void WorkspaceView::on_fund_transfer_saved() { after_save(Page::FundTransfers); }

void WorkspaceView::show_add_expense() {
    expense_form->load_expense(std::nullopt, company_id);
    show_page(Page::ExpenseForm);
}

void WorkspaceView::show_edit_expense(qint64 expense_id) {
    expense_form->load_expense(expense_id, company_id);
    show_page(Page::ExpenseForm);
}

void WorkspaceView::show_expense_print_preview(qint64 expense_id) {
    expense_preview->load_expense(expense_id, company_id);
    show_page(Page::ExpensePrintPreview);
}

// The page named here must be the list that shows the saved record, Expenses and not the form,
// since after_save acts on that page.
void WorkspaceView::on_expense_saved() { after_save(Page::Expenses); }

}  // namespace orva::views
