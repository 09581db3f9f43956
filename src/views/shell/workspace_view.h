// The workspace shown after sign-in: the navigation bar with its menus, the stack of the 73 pages,
// the permission gate, the routes between lists, forms and previews, and the single-key shortcuts.
#pragma once
#include "core/stock/conversions.h"
#include "core/purchases/convert_po_to_pi.h"
#include "core/sales/convert_so_to_invoice.h"
#include "core/db/models.h"
#include "core/stock/stock_alert.h"
#include "views/shell/page_registry.h"

#include <QMenu>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QTimer;

namespace orva::views {

class DashboardContentView;
class ProductsView;
class CategoriesView;
class UnitsView;
class CompaniesView;
class CustomersView;
class ProductFormView;
class ImportProductsView;
class CustomerFormView;
class InvoicesView;
class InvoiceFormView;
class AboutView;
class InvoicePrintPreviewView;
class SettingsView;
class CustomerTypesView;
class TaxRatesView;
class SchemesView;
class SalesOrdersView;
class SalesOrderFormView;
class SalesOrderPrintPreviewView;
class PurchaseOrdersView;
class PurchaseOrderFormView;
class PurchaseOrderPrintPreviewView;
class PurchaseInvoicesView;
class PurchaseInvoiceFormView;
class PurchaseInvoicePrintPreviewView;
class SuppliersView;
class SupplierFormView;
class CashBanksView;
class ExpenseCategoriesView;
class PaymentsView;
class PaymentFormView;
class CreditNotesView;
class CreditNoteAmountFormView;
class CreditNoteProductsFormView;
class CreditNotePrintPreviewView;
class FundTransfersView;
class FundTransferFormView;
class StockPositionReportView;
class SchemeReportView;
class PartyBalanceReportView;
class PartyLedgerView;
class AccountBalanceReportView;
class ProfileView;
class PaymentPrintPreviewView;
class ContraPrintPreviewView;
class ImportCustomersView;
class ImportSuppliersView;
class ExpensesView;
class ExpenseFormView;
class ExpensePrintPreviewView;
class CashBankLedgerView;
class ExpenseReportView;
class DaybookView;
class ImportInvoicesView;
class OrvaPartnersView;
class SystemInfoView;
class GstReportView;
class GstSummaryView;
class ProfitLossView;
class BalanceSheetView;
class WarehousesView;
class RolesView;
class UsersView;
class BackupView;
class UpdateView;
class ZonesView;
class AreasView;
class BeatsView;
class SalesmanOrdersView;
class AuditLogView;
class ShortcutsSidebarView;

// A drop-down menu of the navigation bar. On Windows it asked the window manager for square
// corners; elsewhere there is nothing to ask, so it is a plain menu.
class VintageMenu : public QMenu {
public:
    VintageMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}
};

class WorkspaceView;

// A page of the workspace, built the first time anything reaches for it: a sign-in builds none but
// the dashboard, and a page opened later is handed the signed-in user and company as it would have
// been at sign-in.
template <class P>
class LazyPage {
public:
    P* get() const;
    P* operator->() const { return get(); }
    operator P*() const { return get(); }
    bool built() const { return page_ != nullptr; }

private:
    friend class WorkspaceView;
    WorkspaceView* owner_ = nullptr;
    Page index_ = Page::None;
    P* page_ = nullptr;
};

class WorkspaceView : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceView(QWidget* parent = nullptr);

    std::optional<orva::User> current_user;
    qint64 company_id = 1;

    QStackedWidget* inner_stack = nullptr;

    LazyPage<DashboardContentView> dashboard_content;
    LazyPage<ProductsView> products_view;
    LazyPage<CategoriesView> categories_view;
    LazyPage<UnitsView> units_view;
    LazyPage<CompaniesView> companies_view;
    LazyPage<CustomersView> customers_view;
    LazyPage<ProductFormView> product_form_view;
    LazyPage<ImportProductsView> import_products_view;
    LazyPage<CustomerFormView> customer_form_view;
    LazyPage<InvoicesView> invoices_view;
    LazyPage<InvoiceFormView> invoice_form_view;
    LazyPage<AboutView> about_view;
    LazyPage<InvoicePrintPreviewView> invoice_print_preview_view;
    LazyPage<SettingsView> settings_view;
    LazyPage<CustomerTypesView> customer_types_view;
    LazyPage<TaxRatesView> tax_rates_view;
    LazyPage<SchemesView> schemes_view;
    LazyPage<SalesOrdersView> sales_orders_view;
    LazyPage<SalesOrderFormView> sales_order_form_view;
    LazyPage<SalesOrderPrintPreviewView> sales_order_print_preview_view;
    LazyPage<PurchaseOrdersView> purchase_orders_view;
    LazyPage<PurchaseOrderFormView> purchase_order_form_view;
    LazyPage<PurchaseOrderPrintPreviewView> purchase_order_print_preview_view;
    LazyPage<PurchaseInvoicesView> purchase_invoices_view;
    LazyPage<PurchaseInvoiceFormView> purchase_invoice_form_view;
    LazyPage<PurchaseInvoicePrintPreviewView> purchase_invoice_print_preview_view;
    LazyPage<SuppliersView> suppliers_view;
    LazyPage<SupplierFormView> supplier_form_view;
    LazyPage<CashBanksView> cash_banks_view;
    LazyPage<ExpenseCategoriesView> expense_categories_view;
    LazyPage<PaymentsView> payments_view;
    LazyPage<PaymentFormView> payment_form_view;
    LazyPage<CreditNotesView> creditnotes_view;
    LazyPage<CreditNoteAmountFormView> creditnote_amount_form;
    LazyPage<CreditNoteProductsFormView> creditnote_products_form;
    LazyPage<CreditNotePrintPreviewView> creditnote_preview;
    LazyPage<FundTransfersView> fund_transfers_view;
    LazyPage<FundTransferFormView> fund_transfer_form;
    LazyPage<StockPositionReportView> stock_position_view;
    LazyPage<SchemeReportView> scheme_report_view;
    LazyPage<PartyBalanceReportView> customer_balance_view;
    LazyPage<PartyBalanceReportView> vendor_balance_view;
    LazyPage<PartyLedgerView> customer_ledger_view;
    LazyPage<PartyLedgerView> supplier_ledger_view;
    LazyPage<AccountBalanceReportView> account_balance_view;
    LazyPage<ProfileView> profile_view;
    LazyPage<PaymentPrintPreviewView> payment_preview;
    LazyPage<ContraPrintPreviewView> contra_preview;
    LazyPage<ImportCustomersView> import_customers_view;
    LazyPage<ImportSuppliersView> import_suppliers_view;
    LazyPage<ExpensesView> expenses_view;
    LazyPage<ExpenseFormView> expense_form;
    LazyPage<ExpensePrintPreviewView> expense_preview;
    LazyPage<CashBankLedgerView> cash_bank_ledger_view;
    LazyPage<ExpenseReportView> expense_report_view;
    LazyPage<DaybookView> daybook_view;
    LazyPage<ImportInvoicesView> import_invoices_view;
    LazyPage<OrvaPartnersView> orva_partners_view;
    LazyPage<SystemInfoView> system_info_view;
    LazyPage<GstReportView> gst_report_view;
    LazyPage<GstSummaryView> gst_summary_view;
    LazyPage<ProfitLossView> profit_loss_view;
    LazyPage<BalanceSheetView> balance_sheet_view;
    LazyPage<WarehousesView> warehouses_view;
    LazyPage<RolesView> roles_view;
    LazyPage<UsersView> users_view;
    LazyPage<BackupView> backup_view;
    LazyPage<UpdateView> update_view;
    LazyPage<ZonesView> zones_view;
    LazyPage<AreasView> areas_view;
    LazyPage<BeatsView> beats_view;
    LazyPage<SalesmanOrdersView> salesman_orders_view;
    LazyPage<AuditLogView> audit_log_view;

    // The switched menu entries.
    QAction* warehouse_act = nullptr;
    QAction* scheme_act = nullptr;
    QAction* zone_act = nullptr;
    QAction* area_act = nullptr;
    QAction* beat_act = nullptr;

    QLabel* clock_label = nullptr;
    QToolButton* profile_pic = nullptr;
    QLabel* user_name_label = nullptr;
    QToolButton* shortcuts_toggle_btn = nullptr;
    QToolButton* dashboard_btn = nullptr;
    QToolButton* logout_btn = nullptr;
    ShortcutsSidebarView* shortcuts_sidebar = nullptr;
    // The four drop-down menus by title.
    std::map<QString, QMenu*> menus;

    // The two conversions; tests put their own answers in.
    std::function<orva::ConversionResult(qint64, qint64, const std::optional<orva::User>&)> so_converter =
        orva::sales::convert_so_to_invoice;
    std::function<orva::ConversionResult(qint64, qint64, const std::optional<orva::User>&)> po_converter =
        orva::purchases::convert_po_to_pi;

    // The widget of page `index` of the stack, built first when it has not been yet.
    QWidget* page(Page page) const;
    bool is_built(Page page) const;
    Page current_index() const;
    // Whether the page offers everything its row of the registry asks of it at sign-in.
    bool meets_registry(Page page) const;

    void set_user(const std::optional<orva::User>& user);

    // Form 0 "Tue, 15 Dec 2026   08:07:18 AM"; the narrower forms the bar falls back to:
    // 1 "Tue, 15 Dec   08:07:18 AM", 2 "08:07:18 AM".
    static constexpr int CLOCK_FORMS = 3;
    static QString clock_text(const QDateTime& local, int form = 0);
    // The widest the user's name may take on the bar before it is shortened.
    static constexpr int USER_NAME_WIDTH = 200;

    static inline const QString STOCK_CONVERT_MESSAGE = stock_alert::CONVERT_MESSAGE;

public slots:
    void on_menu_item_triggered(Page page);
    void _open_profile();
    void _on_profile_updated(const orva::User& user);

    void _apply_schemes_visibility(bool enabled);
    void _apply_warehouses_visibility(bool enabled);
    void _apply_beat_route_visibility(bool enabled);
    void _apply_schemes_visibility_from_db();

    // Routes between lists, forms and previews.
    void show_add_product();
    void show_edit_product(qint64 product_id);
    void show_import_products();
    // The partner product download, asked for by the product list.
    void show_download_products();
    void on_import_finished();
    void on_product_saved();
    void show_add_customer();
    void show_edit_customer(qint64 customer_id);
    void on_customer_saved();
    void show_import_customers();
    void show_add_invoice();
    void show_edit_invoice(qint64 invoice_id);
    void on_invoice_saved();
    void show_import_invoices();
    void show_invoice_print_preview(qint64 invoice_id);
    void show_add_sales_order();
    void show_edit_sales_order(qint64 so_id);
    void on_so_saved();
    void show_so_print_preview(qint64 so_id);
    void on_convert_so_to_invoice(qint64 so_id);
    void show_add_purchase_order();
    void show_edit_purchase_order(qint64 po_id);
    void on_po_saved();
    void show_po_print_preview(qint64 po_id);
    void show_add_purchase_invoice();
    void show_edit_purchase_invoice(qint64 pi_id);
    void on_pi_saved();
    void show_pi_print_preview(qint64 pi_id);
    void on_convert_po_to_pi(qint64 po_id);
    // The supplier's shared invoice: the download dialog, whose hand-over is imported as a purchase
    // invoice of the company; the purchase invoices list is reloaded after an import.
    void open_download_invoice_dialog();
    void show_add_supplier();
    void show_edit_supplier(qint64 supplier_id);
    void on_supplier_saved();
    void show_import_suppliers();
    void show_add_payment(const QString& voucher_type);
    void show_edit_payment(qint64 payment_id);
    void on_payment_saved();
    void show_add_credit_note(const QString& voucher_type, const QString& note_type);
    void show_edit_credit_note(qint64 cn_id);
    void on_credit_note_saved();
    void show_cn_print_preview(qint64 cn_id);
    void show_payment_print_preview(qint64 payment_id);
    void show_contra_print_preview(qint64 ft_id);
    void show_add_fund_transfer();
    void show_edit_fund_transfer(qint64 ft_id);
    void on_fund_transfer_saved();
    void show_add_expense();
    void show_edit_expense(qint64 expense_id);
    void show_expense_print_preview(qint64 expense_id);
    void on_expense_saved();

    // Daybook routes.
    void _on_daybook_edit_requested(const QString& vtype, qint64 rec_id);
    void _on_daybook_print_requested(const QString& vtype, qint64 rec_id);
    void _daybook_after_save();
    void _reconnect_normal_handlers();

signals:
    void logout_requested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the workspace can do with one page, found from the page's own members when it is built.
    struct Binding {
        QWidget* widget = nullptr;
        std::function<void(qint64)> open;
        std::function<void(const std::optional<orva::User>&)> give_user;
        std::function<void(const std::optional<orva::User>&)> give_form_user;
        std::function<void(qint64)> give_company;
        std::function<void(std::function<void()>)> on_saved, on_cancelled, on_import_finished;
        std::function<void()> drop_saved, drop_cancelled;
    };
    std::array<Binding, PAGE_COUNT> bindings_;

    // ---- pages built when first reached
    template <class>
    friend class LazyPage;
    // Builds the page when it has not been built, puts it in its place of the stack, wires it and hands
    // it what the last sign-in handed every page. `for_opening`: the gate opens it at once, so a page
    // whose opening load is its company hand-over gets the company from that load alone.
    void build_page(Page page, bool for_opening = false);
    // Runs `wire` once the page is built (at once when it is).
    void on_built(Page page, std::function<void()> wire);
    std::array<std::function<void()>, PAGE_COUNT> builders_;
    std::array<std::vector<std::function<void()>>, PAGE_COUNT> built_hooks_;
    std::array<bool, PAGE_COUNT> built_{};
    std::array<bool, PAGE_COUNT> opening_is_company_{};
    // Built pages whose company hand-over computes, waiting for it until they are next shown.
    std::array<bool, PAGE_COUNT> company_due_{};
    // What the last hand-over gave the pages; later pages get the same.
    bool handed_over_ = false;
    std::optional<orva::User> handed_user_;
    bool beat_route_enabled_ = false;
    // Lists loaded for the current company since the last hand-over of a user.
    std::set<Page> loaded_;
    QTimer* clock_timer_ = nullptr;
    QWidget* navbar_ = nullptr;
    // Shows the clock in the widest form that leaves every caption and button its natural width.
    void fit_navbar();

    // Registers the page's builder; without an opening load given, a page with set_company_id opens
    // through it.
    template <class P>
    void add_page(Page page, LazyPage<P>& attribute, std::function<void(P*, qint64)> opening = {});
    // What the hand-over and the return routes can reach of a page, found from its members.
    template <class P>
    void bind_hand_over(Binding& b, P* p);
    template <class P>
    void bind_returns(Binding& b, P* p);
    void build_pages();
    void add_master_pages();
    void add_sales_pages();
    void add_purchase_pages();
    void add_voucher_pages();
    void add_report_pages();
    void add_system_pages();
    void place_built_page(int index);
    void hand_over_to_built(Page page, bool for_opening);

    // ---- sign-in and gate
    void hand_over_user(const std::optional<orva::User>& user);
    void hand_over_company();
    // Whether the signed-in user may open the page, as the gate asks it, without a word.
    bool may_open(Page page) const;
    // Whether the signed-in user may open the page; a refusal is said, except the new-invoice one.
    bool passes_gate(const PageInfo& info);

    // ---- navigation bar
    void build_navbar(QWidget* navbar);
    void add_menus(QWidget* navbar, QHBoxLayout* row);
    void add_clock(QWidget* navbar, QHBoxLayout* row);
    void add_user_area(QWidget* navbar, QHBoxLayout* row);
    int navbar_width_without_clock() const;
    void show_profile_name();
    void wire_settings_switches();

    // ---- shortcuts
    // Opens the page of the shortcut letter; false when the key is not one (or a form holds unsaved input).
    bool run_shortcut(const QString& text);

    // ---- routes
    void wire_routes();
    void wire_master_routes();
    void wire_sales_routes();
    void wire_purchase_routes();
    void wire_voucher_routes();
    // The standard return route of a form, preview or import page.
    void wire_standard_return(Page page);
    void show_page(Page page);
    // Runs the page's opening load for the company and remembers that it holds this company's rows.
    void load_page(Page page);
    void after_save(Page list);
    void back_to(Page list);
    template <class F>
    void with_wait_cursor(F&& f);
    // The note of the company, or none (also when it cannot be read).
    std::optional<orva::CreditNote> note_of(qint64 id) const;
    // Loads the note form of the note's kind and answers it.
    Page load_note(std::optional<qint64> cn_id, const QString& voucher_type, const QString& note_type);

    // ---- daybook routes
    struct DaybookRoute;
    static const std::vector<DaybookRoute>& daybook_edit_routes();
    static const std::vector<DaybookRoute>& daybook_print_routes();
    // Loads the page of the voucher type and answers it; None for a type or record it cannot open.
    Page open_daybook_route(const std::vector<DaybookRoute>& rows, const QString& vtype, qint64 rec_id);
};

template <class P>
P* LazyPage<P>::get() const {
    if (!page_ && owner_) owner_->build_page(index_);
    return page_;
}

}  // namespace orva::views
