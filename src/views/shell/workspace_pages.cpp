// The workspace's pages, each built the first time anything reaches for it: its place in the stack is
// held until then, and once built it is wired and handed what the last sign-in handed every page.
#include "views/shell/workspace_view.h"

#include "views/access/profile_view.h"
#include "views/accounts/cash_banks_view.h"
#include "views/accounts/contra_print_preview_view.h"
#include "views/accounts/expense_categories_view.h"
#include "views/accounts/expense_form_view.h"
#include "views/accounts/expense_print_preview_view.h"
#include "views/accounts/expenses_view.h"
#include "views/accounts/fund_transfer_form_view.h"
#include "views/accounts/fund_transfers_view.h"
#include "views/accounts/payment_form_view.h"
#include "views/accounts/payment_print_preview_view.h"
#include "views/accounts/payments_view.h"
#include "views/admin/audit_log_view.h"
#include "views/admin/roles_view.h"
#include "views/admin/settings_view.h"
#include "views/admin/users_view.h"
#include "views/catalog/categories_view.h"
#include "views/catalog/companies_view.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/products_view.h"
#include "views/catalog/tax_rates_view.h"
#include "views/catalog/units_view.h"
#include "views/catalog/warehouses_view.h"
#include "views/data/backup_view.h"
#include "views/data/import_customers_view.h"
#include "views/data/import_invoices_view.h"
#include "views/data/import_products_view.h"
#include "views/data/import_suppliers_view.h"
#include "views/data/update_view.h"
#include "views/partners/orva_partners_view.h"
#include "views/partners/salesman_orders_view.h"
#include "views/partners/schemes_view.h"
#include "views/parties/areas_view.h"
#include "views/parties/beats_view.h"
#include "views/parties/customer_form_view.h"
#include "views/parties/customer_types_view.h"
#include "views/parties/customers_view.h"
#include "views/parties/supplier_form_view.h"
#include "views/parties/suppliers_view.h"
#include "views/parties/zones_view.h"
#include "views/purchases/purchase_invoice_form_view.h"
#include "views/purchases/purchase_invoice_print_preview_view.h"
#include "views/purchases/purchase_invoices_view.h"
#include "views/purchases/purchase_order_form_view.h"
#include "views/purchases/purchase_order_print_preview_view.h"
#include "views/purchases/purchase_orders_view.h"
#include "views/reports/account_balance_report_view.h"
#include "views/reports/balance_sheet_view.h"
#include "views/reports/cash_bank_ledger_view.h"
#include "views/reports/dashboard_content_view.h"
#include "views/reports/daybook_view.h"
#include "views/reports/expense_report_view.h"
#include "views/reports/gst_report_view.h"
#include "views/reports/gst_summary_view.h"
#include "views/reports/party_balance_report_view.h"
#include "views/reports/party_ledger_view.h"
#include "views/reports/profit_loss_view.h"
#include "views/reports/scheme_report_view.h"
#include "views/reports/stock_position_report_view.h"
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
#include "views/shell/about_view.h"
#include "views/shell/system_info_view.h"
#include "views/shell/unsaved_changes.h"

#include <QComboBox>
#include <QStackedWidget>

namespace orva::views {

// Registers a page without constructing it: the builder is stored, and an empty widget takes the
// page's index in the stack. Rows that pass a lambda must name P themselves, because it can't be
// deduced from a lambda through std::function; the other rows deduce it from the attribute.
template <class P>
void WorkspaceView::add_page(Page page, LazyPage<P>& attribute, std::function<void(P*, qint64)> opening) {
    const int index = idx(page);
    // Owner and index are set right away, while page_ waits for the builder, so the attribute
    // knows which page to ask for before one exists.
    attribute.owner_ = this;
    attribute.index_ = page;
    // A page registered for Opening::Load without a lambda of its own falls back to set_company_id
    // as its load. The requires test keeps this branch from being compiled for classes that lack
    // the setter.
    if constexpr (requires(P* q, qint64 c) { q->set_company_id(c); })
        if (!opening && page_info(page).opening == Opening::Load) {
            opening = [](P* q, qint64 c) { q->set_company_id(c); };
            // Remembered so that hand_over_to_built can tell when the opening load and the company
            // hand-over are the same call.
            opening_is_company_[size_t(index)] = true;
        }
    // The attribute is captured by reference, so it must stay at the same address for as long as
    // the builder can run. The opening is copied, since the parameter is gone by then.
    builders_[size_t(index)] = [this, page, &attribute, opening] {
        P* p = nullptr;
        // SalesmanOrdersView takes the workspace in its constructor; the rest are
        // default-constructed. The choice is made at compile time, so no other class needs such a
        // constructor.
        if constexpr (std::is_same_v<P, SalesmanOrdersView>) p = new P(this);
        else p = new P;
        // Set before the hooks from on_built run, because they reach the page through this
        // attribute.
        attribute.page_ = p;
        Binding& b = bindings_.at(size_t(idx(page)));
        b.widget = p;
        // The typed pointer is hidden inside the lambda, so load_page can run any page's load with
        // just a company id. Without an opening, open stays empty and callers must test it.
        if (opening) b.open = [p, opening](qint64 cid) { opening(p, cid); };
        bind_hand_over(b, p);
        bind_returns(b, p);
    };
    // The page's place in the stack is held until it is built.
    inner_stack->addWidget(new QWidget);
    // Rows must be added in the order of the Page values. The page with index 0 must leave a count
    // of 1, the next a count of 2; a row moved or left out trips this in a debug build.
    Q_ASSERT(inner_stack->count() == index + 1);
}

// Checks at compile time what P offers and fills in the matching callbacks. The rest stay empty,
// so code that calls them tests them first or relies on the registry row.
template <class P>
void WorkspaceView::bind_hand_over(Binding& b, P* p) {
    if constexpr (requires(P* q, const std::optional<User>& u) { q->set_user(u); })
        b.give_user = [p](const std::optional<User>& u) { p->set_user(u); };
    // Separate from set_user: a class may offer both, and page_info decides which of the two is
    // used.
    if constexpr (requires(P* q) { q->current_user = std::optional<User>(); })
        b.give_form_user = [p](const std::optional<User>& u) { p->current_user = u; };
    // The setter wins over a plain company_id field. A class with both gets just the setter call,
    // so whatever the setter does besides storing the id isn't bypassed.
    if constexpr (requires(P* q, qint64 c) { q->set_company_id(c); })
        b.give_company = [p](qint64 c) { p->set_company_id(c); };
    else if constexpr (requires(P* q) { q->company_id = qint64(1); })
        b.give_company = [p](qint64 c) { p->company_id = c; };
}

// Nothing is connected here. The functions stored let the workspace connect and drop a page's
// signals later without knowing its class, and a class without a given signal leaves that entry
// empty.
template <class P>
void WorkspaceView::bind_returns(Binding& b, P* p) {
    // Only the workspace's own connections are replaced when a route changes.
    if constexpr (requires { &P::save_success; }) {
        // The workspace is the context object, so Qt ends the connection when either the page or
        // the workspace is destroyed.
        b.on_saved = [this, p](std::function<void()> f) { connect(p, &P::save_success, this, std::move(f)); };
        // A std::function can't be named again to disconnect it, so the null slot matches every
        // connection from this signal to the workspace.
        b.drop_saved = [this, p] { disconnect(p, &P::save_success, this, nullptr); };
    }
    if constexpr (requires { &P::cancelled; }) {
        b.on_cancelled = [this, p](std::function<void()> f) { connect(p, &P::cancelled, this, std::move(f)); };
        b.drop_cancelled = [this, p] { disconnect(p, &P::cancelled, this, nullptr); };
    }
    // This signal has no matching drop function, so calling the stored function twice would leave
    // two connections and run both.
    if constexpr (requires { &P::import_finished; })
        b.on_import_finished = [this, p](std::function<void()> f) { connect(p, &P::import_finished, this, std::move(f)); };
}

// One row per page, in stack order; the lambda is the page's opening load.
void WorkspaceView::build_pages() {
    // The order of these calls is the stack order, as each group continues from the index where
    // the one before it stopped.
    add_master_pages();
    add_sales_pages();
    add_purchase_pages();
    add_voucher_pages();
    add_report_pages();
    add_system_pages();
    // The groups add 9, 11, 8, 10, 19 and 16 pages, 73 in all, for indexes 0 to 72. A new page
    // needs a Page value, a row in the right place and a matching PAGE_COUNT.
    Q_ASSERT(inner_stack->count() == PAGE_COUNT);

    // The second instance of each party report is the supplier side from the start.
    on_built(Page::VendorBalance, [this] { vendor_balance_view->party_type_combo->setCurrentIndex(1); });
    // Hooks run before the company is handed over, so the page is already on the supplier side
    // when it first receives one.
    on_built(Page::SupplierLedger, [this] { supplier_ledger_view->party_type_combo->setCurrentIndex(1); });
    // Connecting through a hook keeps the profile page from being built at startup just to reach
    // its signal.
    on_built(Page::Profile, [this] { connect(profile_view, &ProfileView::profile_updated, this, &WorkspaceView::_on_profile_updated); });
}

// Pages 0 to 8: the dashboard, the product masters, customers and their forms.
void WorkspaceView::add_master_pages() {
    add_page(Page::Dashboard, dashboard_content);
    add_page<ProductsView>(Page::Products, products_view, [](auto* p, qint64 c) { p->load_products(c); });
    add_page<CategoriesView>(Page::Categories, categories_view, [](auto* p, qint64 c) { p->load_categories(c); });
    add_page<UnitsView>(Page::Units, units_view, [](auto* p, qint64 c) { p->load_units(c); });
    add_page<CompaniesView>(Page::Companies, companies_view, [](auto* p, qint64 c) { p->load_companies(c); });
    add_page<CustomersView>(Page::Customers, customers_view, [](auto* p, qint64 c) { p->load_customers(c); });
    // No opening load is passed for the forms: the show_add and show_edit slots load them with a
    // record or none.
    add_page(Page::ProductForm, product_form_view);
    add_page(Page::ImportProducts, import_products_view);
    add_page(Page::CustomerForm, customer_form_view);
}

// Pages 9 to 19: invoices, about, settings, the sales masters and the sales orders.
void WorkspaceView::add_sales_pages() {
    add_page<InvoicesView>(Page::Invoices, invoices_view, [](auto* p, qint64 c) { p->load_invoices(c); });
    add_page(Page::InvoiceForm, invoice_form_view);
    add_page(Page::About, about_view);
    add_page(Page::InvoicePrintPreview, invoice_print_preview_view);
    // The load here is named refresh, but it receives the company like the others.
    add_page<SettingsView>(Page::Settings, settings_view, [](auto* p, qint64 c) { p->refresh(c); });
    add_page<CustomerTypesView>(Page::CustomerTypes, customer_types_view, [](auto* p, qint64 c) { p->load_types(c); });
    add_page<TaxRatesView>(Page::TaxRates, tax_rates_view, [](auto* p, qint64 c) { p->load_rates(c); });
    add_page<SchemesView>(Page::Schemes, schemes_view, [](auto* p, qint64 c) { p->load_schemes(c); });
    add_page<SalesOrdersView>(Page::SalesOrders, sales_orders_view, [](auto* p, qint64 c) { p->load_orders(c); });
    add_page(Page::SalesOrderForm, sales_order_form_view);
    add_page(Page::SalesOrderPrintPreview, sales_order_print_preview_view);
}

// Pages 20 to 27: purchase orders and invoices, suppliers.
void WorkspaceView::add_purchase_pages() {
    add_page<PurchaseOrdersView>(Page::PurchaseOrders, purchase_orders_view, [](auto* p, qint64 c) { p->load_orders(c); });
    // The form and preview rows pass no load because they need a record's id, which an opening
    // load, given just the company, doesn't have.
    add_page(Page::PurchaseOrderForm, purchase_order_form_view);
    add_page(Page::PurchaseOrderPrintPreview, purchase_order_print_preview_view);
    add_page<PurchaseInvoicesView>(Page::PurchaseInvoices, purchase_invoices_view, [](auto* p, qint64 c) { p->load_invoices(c); });
    add_page(Page::PurchaseInvoiceForm, purchase_invoice_form_view);
    add_page(Page::PurchaseInvoicePrintPreview, purchase_invoice_print_preview_view);
    add_page<SuppliersView>(Page::Suppliers, suppliers_view, [](auto* p, qint64 c) { p->load_suppliers(c); });
    add_page(Page::SupplierForm, supplier_form_view);
}

// Pages 28 to 37: cash and bank, payments, notes and fund transfers.
void WorkspaceView::add_voucher_pages() {
    add_page<CashBanksView>(Page::CashBanks, cash_banks_view, [](auto* p, qint64 c) { p->load_accounts(c); });
    add_page<ExpenseCategoriesView>(Page::ExpenseCategories, expense_categories_view, [](auto* p, qint64 c) { p->load_data(c); });
    add_page<PaymentsView>(Page::Payments, payments_view, [](auto* p, qint64 c) { p->load_payments(c); });
    add_page(Page::PaymentForm, payment_form_view);
    add_page<CreditNotesView>(Page::CreditNotes, creditnotes_view, [](auto* p, qint64 c) { p->load_notes(c); });
    // Two pages share the note forms' work; WorkspaceView::load_note decides which of them a note
    // goes to.
    add_page(Page::CreditNoteAmountForm, creditnote_amount_form);
    add_page(Page::CreditNoteProductsForm, creditnote_products_form);
    add_page(Page::CreditNotePrintPreview, creditnote_preview);
    add_page<FundTransfersView>(Page::FundTransfers, fund_transfers_view, [](auto* p, qint64 c) { p->load_transfers(c); });
    add_page(Page::FundTransferForm, fund_transfer_form);
}

// Pages 38 to 56: the party reports, the profile, the voucher previews, imports, expenses and the
// daybook.
void WorkspaceView::add_report_pages() {
    // The lambda is generic, so this one object converts to the differently typed std::function of
    // each report page.
    const auto load_report = [](auto* p, qint64 c) { p->load_report(c); };
    add_page<StockPositionReportView>(Page::StockPositionReport, stock_position_view, load_report);
    add_page<SchemeReportView>(Page::SchemeReport, scheme_report_view, load_report);
    // The same class is registered twice under different pages and attributes, giving two separate
    // instances. The vendor one is switched over by a hook in build_pages.
    add_page<PartyBalanceReportView>(Page::CustomerBalance, customer_balance_view, load_report);
    add_page<PartyBalanceReportView>(Page::VendorBalance, vendor_balance_view, load_report);
    // The ledgers are not given load_report; any opening load they have comes from the
    // set_company_id fallback in add_page.
    add_page(Page::CustomerLedger, customer_ledger_view);
    add_page(Page::SupplierLedger, supplier_ledger_view);
    add_page<AccountBalanceReportView>(Page::AccountBalanceReport, account_balance_view, load_report);
    add_page(Page::Profile, profile_view);
    add_page(Page::PaymentPrintPreview, payment_preview);
    add_page(Page::ContraPrintPreview, contra_preview);
    add_page(Page::ImportCustomers, import_customers_view);
    add_page(Page::ImportSuppliers, import_suppliers_view);
    add_page<ExpensesView>(Page::Expenses, expenses_view, [](auto* p, qint64 c) { p->load_expenses(c); });
    add_page(Page::ExpenseForm, expense_form);
    add_page(Page::ExpensePrintPreview, expense_preview);
    add_page(Page::CashBankLedger, cash_bank_ledger_view);
    add_page(Page::ExpenseReport, expense_report_view);
    add_page(Page::Daybook, daybook_view);
    add_page(Page::ImportInvoices, import_invoices_view);
}

// Pages 57 to 72: the partners, GST and the statements, the administration pages and the beat route.
void WorkspaceView::add_system_pages() {
    const auto load_report = [](auto* p, qint64 c) { p->load_report(c); };
    add_page<OrvaPartnersView>(Page::OrvaPartners, orva_partners_view, [](auto* p, qint64 c) {
        // refresh_partners takes no company, so the field has to be set before it is called.
        p->company_id = c;
        p->refresh_partners();
    });
    // This load ignores the company, as does the one for Backup below.
    add_page<SystemInfoView>(Page::SystemInfo, system_info_view, [](auto* p, qint64) { p->refresh(); });
    add_page(Page::GstReport, gst_report_view);
    add_page<GstSummaryView>(Page::GstSummary, gst_summary_view, load_report);
    add_page<ProfitLossView>(Page::ProfitLoss, profit_loss_view, load_report);
    add_page<BalanceSheetView>(Page::BalanceSheet, balance_sheet_view, load_report);
    add_page<WarehousesView>(Page::Warehouses, warehouses_view, [](auto* p, qint64 c) { p->load_warehouses(c); });
    add_page<RolesView>(Page::Roles, roles_view, [](auto* p, qint64 c) { p->load_roles(c); });
    add_page<UsersView>(Page::Users, users_view, [](auto* p, qint64 c) { p->load_users(c); });
    add_page<BackupView>(Page::Backup, backup_view, [](auto* p, qint64) { p->load_settings(); });
    add_page(Page::Update, update_view);
    add_page<ZonesView>(Page::Zones, zones_view, [](auto* p, qint64 c) { p->load_zones(c); });
    add_page<AreasView>(Page::Areas, areas_view, [](auto* p, qint64 c) { p->load_areas(c); });
    add_page<BeatsView>(Page::Beats, beats_view, [](auto* p, qint64 c) { p->load_beats(c); });
    add_page<SalesmanOrdersView>(Page::SalesmanOrders, salesman_orders_view, [](auto* p, qint64 c) { p->load_firebase_orders(c); });
    add_page<AuditLogView>(Page::AuditLog, audit_log_view, [](auto* p, qint64 c) { p->load_logs(c); });
}

// Asking for a page builds it if needed, even though the method is const. Use is_built to ask
// without that effect. An index out of range gives a null pointer.
QWidget* WorkspaceView::page(Page page) const {
    const int index = idx(page);
    if (index < 0 || index >= PAGE_COUNT) return nullptr;
    const_cast<WorkspaceView*>(this)->build_page(page);
    return bindings_[index].widget;
}

// The range is tested before the array is read, so an invalid page simply counts as not built.
bool WorkspaceView::is_built(Page page) const { return idx(page) >= 0 && idx(page) < PAGE_COUNT && built_[size_t(idx(page))]; }

// Runs the wiring now if the page exists, otherwise queues it; queued hooks run in the order they
// were added. There is no range check here, so the page must be a valid one.
void WorkspaceView::on_built(Page page, std::function<void()> wire) {
    if (built_[size_t(idx(page))]) wire();
    else built_hooks_[size_t(idx(page))].push_back(std::move(wire));
}

// Order matters: construct and bind, place in the stack, run the hooks, then replay the
// workspace's state. Each step uses what the one before it set up.
void WorkspaceView::build_page(Page page, bool for_opening) {
    const int index = idx(page);
    // Repeated calls are cheap and harmless: a page already built, one with no builder yet and an
    // index out of range all return here.
    if (index < 0 || index >= PAGE_COUNT || built_[size_t(index)] || !builders_[size_t(index)]) return;
    // Marked before the builder runs, so code that reaches for the same page during construction
    // or in a hook returns above instead of building a second one.
    built_[size_t(index)] = true;
    builders_[size_t(index)]();
    place_built_page(index);
    for (auto& wire : built_hooks_[size_t(index)]) wire();
    built_hooks_[size_t(index)].clear();
    // The beat route setting may have been decided before this page existed, so its current value
    // is applied now.
    if (page == Page::CustomerForm) customer_form_view->set_beat_route_enabled(beat_route_enabled_);
    if (page == Page::SalesOrders) sales_orders_view->set_salesman_orders_enabled(beat_route_enabled_);
    // Before the first hand-over there is no user or company to pass on, so the page waits for it.
    if (handed_over_) hand_over_to_built(page, for_opening);
}

// Swaps the placeholder for the real page without shifting other pages. For index 5, the insert
// pushes the placeholder to 6, and removing it brings the later pages back to their own indexes.
void WorkspaceView::place_built_page(int index) {
    // The page takes the place held for it; whatever page was showing stays showing.
    QWidget* held = inner_stack->widget(index);
    // Read before the swap, because inserting at or below the current index moves it. With 5
    // showing and page 2 built, it becomes 6 and then 5 again.
    const int current = inner_stack->currentIndex();
    inner_stack->insertWidget(index, bindings_[size_t(index)].widget);
    // removeWidget takes the placeholder out of the stack but doesn't delete it, hence the
    // deleteLater that follows.
    inner_stack->removeWidget(held);
    held->deleteLater();
    // Matters most when the placeholder itself was showing: removing it makes the stack pick
    // another page, and this brings back the same index, now holding the real one.
    inner_stack->setCurrentIndex(current);
}

void WorkspaceView::hand_over_to_built(Page page, bool for_opening) {
    // What the last hand-over gave every page of this kind.
    const size_t index = size_t(idx(page));
    const PageInfo& info = page_info(page);
    Binding& b = bindings_[index];
    // Both tests are needed: the registry says whether this page should get the user, the binding
    // whether its class can take one.
    if (info.user_rank > 0 && b.give_user) b.give_user(handed_user_);
    if (info.form_user && b.give_form_user) b.give_form_user(handed_user_);
    // The profile also loads the user's details, by a call of its own outside the bindings.
    if (page == Page::Profile) profile_view->load_user(handed_user_);
    // When the caller is about to run the opening load and that load is set_company_id itself,
    // handing the company over here would do the same work twice.
    if (info.company_rank > 0 && b.give_company && !(for_opening && opening_is_company_[index])) b.give_company(company_id);
}

// The stack reports -1 when it has no current widget, so the result is a real page once
// build_pages has run.
Page WorkspaceView::current_index() const { return Page(inner_stack->currentIndex()); }

// Checks that a page's class can do what its registry row asks for. The page is built as a side
// effect. The check goes one way: a callback the row doesn't ask for is not reported.
bool WorkspaceView::meets_registry(Page page) const {
    const int index = idx(page);
    const PageInfo& info = page_info(page);
    const_cast<WorkspaceView*>(this)->build_page(page);
    const Binding& b = bindings_.at(size_t(index));
    // Confirms the swap left the page at its own index; indexOf gives -1 for a widget that isn't
    // in the stack.
    if (!b.widget || inner_stack->indexOf(b.widget) != index) return false;
    if (info.user_rank > 0 && !b.give_user) return false;
    if (info.form_user && !b.give_form_user) return false;
    if (info.company_rank > 0 && !b.give_company) return false;
    // Satisfied by a lambda in the page's row or by the set_company_id fallback in add_page.
    if (info.opening == Opening::Load && !b.open) return false;
    return true;
}

// Shows a page without running its opening load, which is load_page's job. This lets an opener
// fill a form with a record first and then bring it up.
void WorkspaceView::show_page(Page page) {
    build_page(page);
    const size_t at = size_t(idx(page));
    // A company owed to this page is handed over once, just before it appears. The flag may be set
    // just for pages whose give_company is bound, since calling an empty std::function throws.
    if (company_due_[at]) {
        company_due_[at] = false;
        bindings_[at].give_company(company_id);
    }
    inner_stack->setCurrentIndex(idx(page));
    // Called after the switch, so the current widget passed on is the page now showing.
    unsaved_changes::page_shown(page, inner_stack->currentWidget());
}

// Loads a page for the current company without showing it, whether or not it was loaded before.
void WorkspaceView::load_page(Page page) {
    build_page(page);
    if (const auto& open = bindings_[idx(page)].open) open(company_id);
    // Pages with no opening load are recorded too. If the load throws, this line isn't reached and
    // the page is not added.
    loaded_.insert(page);
}

}  // namespace orva::views
