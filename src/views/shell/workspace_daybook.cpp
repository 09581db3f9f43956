// The daybook's routes: a row's voucher type opens its form or preview, which returns to the daybook
// once (the daybook read again after a save) and then goes back to its normal routes.
#include "views/shell/workspace_view.h"

#include "views/accounts/contra_print_preview_view.h"
#include "views/accounts/expense_form_view.h"
#include "views/accounts/expense_print_preview_view.h"
#include "views/accounts/fund_transfer_form_view.h"
#include "views/accounts/payment_form_view.h"
#include "views/accounts/payment_print_preview_view.h"
#include "views/purchases/purchase_invoice_form_view.h"
#include "views/purchases/purchase_invoice_print_preview_view.h"
#include "views/purchases/purchase_order_form_view.h"
#include "views/purchases/purchase_order_print_preview_view.h"
#include "views/reports/daybook_view.h"
#include "views/sales/credit_note_print_preview_view.h"
#include "views/sales/invoice_form_view.h"
#include "views/sales/invoice_print_preview_view.h"
#include "views/sales/sales_order_form_view.h"
#include "views/sales/sales_order_print_preview_view.h"

namespace orva::views {

namespace {

// The forms that the daybook can open for editing.
constexpr Page DAYBOOK_FORMS[] = {Page::InvoiceForm, Page::SalesOrderForm, Page::PurchaseInvoiceForm, Page::PurchaseOrderForm, Page::PaymentForm, Page::FundTransferForm, Page::ExpenseForm, Page::CreditNoteAmountForm, Page::CreditNoteProductsForm};

}  // namespace

// Each row: the voucher types the daybook emits, and what opens them: it loads the page and answers
// it, or None to leave everything as it was.
struct WorkspaceView::DaybookRoute {
    // Compared exactly, case included. Several types may share one opener, as "Payment" and
    // "Receipt" do.
    QStringList types;
    // The workspace is passed in rather than captured, because the route tables are static and
    // serve whichever workspace calls them.
    std::function<Page(WorkspaceView*, qint64)> open;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Each opener loads the record into its form before it answers the page, but shows nothing;
// the caller does that after setting the return handlers. A page answered here must also stand in
// DAYBOOK_FORMS, or its daybook handlers would not be put back after a save or cancel.
const std::vector<WorkspaceView::DaybookRoute>& WorkspaceView::daybook_edit_routes() {
    static const std::vector<DaybookRoute> rows = {
        {{"Sales Invoice"}, [](WorkspaceView* w, qint64 id) { w->invoice_form_view->load_invoice(id, w->company_id); return Page::InvoiceForm; }},
        {{"Sales Order"}, [](WorkspaceView* w, qint64 id) { w->sales_order_form_view->load_so(id, w->company_id); return Page::SalesOrderForm; }},
        {{"Purchase Invoice"},
         [](WorkspaceView* w, qint64 id) { w->purchase_invoice_form_view->load_invoice(id, w->company_id); return Page::PurchaseInvoiceForm; }},
        {{"Purchase Order"}, [](WorkspaceView* w, qint64 id) { w->purchase_order_form_view->load_po(id, w->company_id); return Page::PurchaseOrderForm; }},
        {{"Payment", "Receipt"},
         [](WorkspaceView* w, qint64 id) { w->payment_form_view->load_payment(id, accounts::RECEIPT, w->company_id); return Page::PaymentForm; }},
        {{"Credit Note", "Debit Note"},
         [](WorkspaceView* w, qint64 id) {
             // The daybook's type alone does not settle which of the two credit note forms is
             // needed, so the note is looked up first and load_note answers the page. If no note
             // is found, None comes back and no handler is touched.
             const auto note = w->note_of(id);
             return note ? w->load_note(id, note->voucher_type, note->note_type) : Page::None;
         }},
        {{"Fund Transfer"}, [](WorkspaceView* w, qint64 id) { w->fund_transfer_form->load_transfer(id, w->company_id); return Page::FundTransferForm; }},
        {{"Expense"}, [](WorkspaceView* w, qint64 id) { w->expense_form->load_expense(id, w->company_id); return Page::ExpenseForm; }},
    };
    return rows;
}

// Covers the same voucher types as the edit routes but answers preview pages. Credit and debit
// notes share one preview here, so no lookup is needed to choose the page.
const std::vector<WorkspaceView::DaybookRoute>& WorkspaceView::daybook_print_routes() {
    static const std::vector<DaybookRoute> rows = {
        {{"Sales Invoice"},
         [](WorkspaceView* w, qint64 id) { w->invoice_print_preview_view->load_invoice(id, w->company_id); return Page::InvoicePrintPreview; }},
        {{"Sales Order"},
         [](WorkspaceView* w, qint64 id) { w->sales_order_print_preview_view->load_so(id, w->company_id); return Page::SalesOrderPrintPreview; }},
        {{"Purchase Invoice"},
         [](WorkspaceView* w, qint64 id) { w->purchase_invoice_print_preview_view->load_invoice(id, w->company_id); return Page::PurchaseInvoicePrintPreview; }},
        {{"Purchase Order"},
         [](WorkspaceView* w, qint64 id) { w->purchase_order_print_preview_view->load_po(id, w->company_id); return Page::PurchaseOrderPrintPreview; }},
        {{"Payment", "Receipt"}, [](WorkspaceView* w, qint64 id) { w->payment_preview->load_payment(id, w->company_id); return Page::PaymentPrintPreview; }},
        {{"Credit Note", "Debit Note"},
         [](WorkspaceView* w, qint64 id) { w->creditnote_preview->load_note(id, w->company_id); return Page::CreditNotePrintPreview; }},
        {{"Fund Transfer"}, [](WorkspaceView* w, qint64 id) { w->contra_preview->load_transfer(id, w->company_id); return Page::ContraPrintPreview; }},
        {{"Expense"}, [](WorkspaceView* w, qint64 id) { w->expense_preview->load_expense(id, w->company_id); return Page::ExpensePrintPreview; }},
    };
    return rows;
}

// Takes the first row that lists the type and runs its opener, so the record is already loaded
// when the page comes back. For "Receipt" the edit table skips four rows, stops at the payment row
// and answers PaymentForm. An unlisted type loads nothing and gives None.
Page WorkspaceView::open_daybook_route(const std::vector<DaybookRoute>& rows, const QString& vtype, qint64 rec_id) {
    for (const DaybookRoute& r : rows)
        if (r.types.contains(vtype)) return r.open(this, rec_id);
    return Page::None;
}

// Works in the order load, redirect, show: the form's save and cancel are pointed at the daybook
// before the user can reach them.
void WorkspaceView::_on_daybook_edit_requested(const QString& vtype, qint64 rec_id) {
    const Page page = open_daybook_route(daybook_edit_routes(), vtype, rec_id);
    if (page == Page::None) return;
    Binding& b = bindings_[idx(page)];
    // The usual save handler is dropped before the daybook's is set, so that a save leads back to
    // the daybook and not to the form's normal page as well.
    b.drop_saved();
    b.on_saved([this] { _daybook_after_save(); });
    b.drop_cancelled();
    // A cancel changes no voucher, so the daybook is shown without being read again.
    b.on_cancelled([this] {
        show_page(Page::Daybook);
        _reconnect_normal_handlers();
    });
    show_page(page);
}

// Follows the edit path, but replaces the cancel handler alone, as the preview is only left, not
// saved.
void WorkspaceView::_on_daybook_print_requested(const QString& vtype, qint64 rec_id) {
    const Page page = open_daybook_route(daybook_print_routes(), vtype, rec_id);
    if (page == Page::None) return;
    Binding& b = bindings_[idx(page)];
    b.drop_cancelled();
    // The page is captured by value because this local is gone by the time the user closes the
    // preview. Only this one page is wired back; previews are not in DAYBOOK_FORMS, so
    // _reconnect_normal_handlers() would miss them.
    b.on_cancelled([this, page] {
        show_page(Page::Daybook);
        wire_standard_return(page);
    });
    show_page(page);
}

// Runs in place of a form's usual save handler. The refresh comes before the page is shown, so the
// user returns to rows that include the change.
void WorkspaceView::_daybook_after_save() {
    daybook_view->refresh();
    show_page(Page::Daybook);
    _reconnect_normal_handlers();
}

// Resets all the listed forms, not just the one that was used. If an invoice was opened from the
// daybook and left by another way than save or cancel, finishing a later daybook payment restores
// the invoice form's routes too.
void WorkspaceView::_reconnect_normal_handlers() {
    for (Page page : DAYBOOK_FORMS) wire_standard_return(page);
}

}  // namespace orva::views
