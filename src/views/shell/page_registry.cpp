/*
 * Holds the fixed tables that describe the workspace's pages and the ways to reach them. The page
 * table is joined from two lists, and a row's position in it is the page's index, so page_info()
 * finds a page by position alone. The menu and shortcut tables refer to pages by their Page value
 * and carry their own labels. Each table is built on first use, then handed out by const reference
 * and left unchanged. pages_by_rank() derives ordered page lists from the rank columns, which is
 * why those orders are independent of the stack order.
 */
#include "views/shell/page_registry.h"

#include <algorithm>
#include <ostream>

namespace orva::views {

namespace {
// Short names that keep each table row on one line. None here is the opening; the menu and
// shortcut tables write Page::None in full for a row that leads to no page.
constexpr auto None = Opening::None;
constexpr auto Load = Opening::Load;
constexpr auto Routed = Opening::Routed;
// A global object built at program start. The page table copies it when first asked for, so
// page_registry() must not be called from another file's static initialiser, where this string may
// still be empty.
const QString V = QStringLiteral("view");

// Each row: index, class, attribute, key, action, gate name, opening, user rank, form user, company
// rank, owner only; the rows are in stack order.

// Pages 0 to 37: the dashboard, the masters, the sales and purchase documents and the vouchers.
std::vector<PageInfo> trade_pages() {
    // These 38 rows fill positions 0 to 37. A row must stand at the position its Page value has:
    // one extra row here without a matching change to the enum would push everything in the second
    // list down by one, and page_info(Page::Backup), reading position 66, would return the Users
    // row without the owner-only mark. The rows opened as Routed have no key, action or gate name
    // and both ranks 0; the forms and imports among them set the form user flag, the print
    // previews do not.
    return {
        {Page::Dashboard, "DashboardContentView", "dashboard_content", {}, {}, {}, None, 1, false, 0, false},
        {Page::Products, "ProductsView", "products_view", "products", V, "Products", Load, 3, false, 0, false},
        {Page::Categories, "CategoriesView", "categories_view", "categories", V, "Categories", Load, 4, false, 0, false},
        {Page::Units, "UnitsView", "units_view", "units", V, "Units", Load, 5, false, 0, false},
        {Page::Companies, "CompaniesView", "companies_view", "companies", V, "Product Companies", Load, 6, false, 0, false},
        {Page::Customers, "CustomersView", "customers_view", "customers", V, "Customers", Load, 7, false, 0, false},
        {Page::ProductForm, "ProductFormView", "product_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::ImportProducts, "ImportProductsView", "import_products_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::CustomerForm, "CustomerFormView", "customer_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::Invoices, "InvoicesView", "invoices_view", "invoices", V, "Invoices", Load, 15, false, 0, false},
        {Page::InvoiceForm, "InvoiceFormView", "invoice_form_view", "invoices", "create", {}, Opening::NewInvoice, 0, true, 0, false},
        {Page::About, "AboutView", "about_view", "about", V, "About", None, 0, false, 0, false},
        {Page::InvoicePrintPreview, "InvoicePrintPreviewView", "invoice_print_preview_view", {}, {}, {}, Routed, 0, false, 0, false},
        {Page::Settings, "SettingsView", "settings_view", "settings", V, "Settings", Load, 24, false, 0, false},
        {Page::CustomerTypes, "CustomerTypesView", "customer_types_view", "customer_types", V, "Customer Types", Load, 12, false, 0, false},
        {Page::TaxRates, "TaxRatesView", "tax_rates_view", "tax_master", V, "Tax Master", Load, 13, false, 0, false},
        {Page::Schemes, "SchemesView", "schemes_view", "schemes", V, "Schemes", Load, 14, false, 0, false},
        {Page::SalesOrders, "SalesOrdersView", "sales_orders_view", "sales_orders", V, "Sales Orders", Load, 16, false, 0, false},
        {Page::SalesOrderForm, "SalesOrderFormView", "sales_order_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::SalesOrderPrintPreview, "SalesOrderPrintPreviewView", "sales_order_print_preview_view", {}, {}, {}, Routed, 0, false, 0, false},
        {Page::PurchaseOrders, "PurchaseOrdersView", "purchase_orders_view", "purchase_orders", V, "Purchase Orders", Load, 17, false, 0, false},
        {Page::PurchaseOrderForm, "PurchaseOrderFormView", "purchase_order_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::PurchaseOrderPrintPreview, "PurchaseOrderPrintPreviewView", "purchase_order_print_preview_view", {}, {}, {}, Routed, 0, false, 0, false},
        {Page::PurchaseInvoices, "PurchaseInvoicesView", "purchase_invoices_view", "purchase_invoices", V, "Purchase Invoices", Load, 18, false, 0, false},
        {Page::PurchaseInvoiceForm, "PurchaseInvoiceFormView", "purchase_invoice_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::PurchaseInvoicePrintPreview, "PurchaseInvoicePrintPreviewView", "purchase_invoice_print_preview_view", {}, {}, {}, Routed, 0, false, 0, false},
        {Page::Suppliers, "SuppliersView", "suppliers_view", "suppliers", V, "Suppliers", Load, 8, false, 0, false},
        {Page::SupplierForm, "SupplierFormView", "supplier_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::CashBanks, "CashBanksView", "cash_banks_view", "cash_bank", V, "Cash Bank", Load, 10, false, 0, false},
        {Page::ExpenseCategories, "ExpenseCategoriesView", "expense_categories_view", "expense_master", V, "Expense Master", Load, 11, false, 0, false},
        {Page::Payments, "PaymentsView", "payments_view", "payments", V, "Payments/Receipts", Load, 19, false, 0, false},
        {Page::PaymentForm, "PaymentFormView", "payment_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::CreditNotes, "CreditNotesView", "creditnotes_view", "credit_notes", V, "Credit/Debit Notes", Load, 20, false, 0, false},
        {Page::CreditNoteAmountForm, "CreditNoteAmountFormView", "creditnote_amount_form", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::CreditNoteProductsForm, "CreditNoteProductsFormView", "creditnote_products_form", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::CreditNotePrintPreview, "CreditNotePrintPreviewView", "creditnote_preview", {}, {}, {}, Routed, 0, false, 0, false},
        {Page::FundTransfers, "FundTransfersView", "fund_transfers_view", "fund_transfers", V, "Fund Transfers", Load, 21, false, 0, false},
        {Page::FundTransferForm, "FundTransferFormView", "fund_transfer_form", {}, {}, {}, Routed, 0, true, 0, false},
    };
}

// Pages 38 to 72: the reports, the profile, previews and imports, the administration pages.
std::vector<PageInfo> report_and_system_pages() {
    // The first row here lands at position 38, so Backup, 28 rows further on, is at 66. Some
    // columns are not unique: the two balance reports share one class, as do the two ledgers, and
    // Zones, Areas and Beats share the key "beat_route". Use the Page value or the attribute to
    // tell such pages apart. The two rank columns are separate orders: Daybook is 23rd by user
    // rank but 5th by company rank, and a page may have one rank and not the other, as Update
    // does.
    return {
        {Page::StockPositionReport, "StockPositionReportView", "stock_position_view", "stock_position", V, "Stock Position Summary", Load, 27, false, 11, false},
        {Page::SchemeReport, "SchemeReportView", "scheme_report_view", "scheme_discount", V, "Scheme Discount Report", Load, 28, false, 12, false},
        {Page::CustomerBalance, "PartyBalanceReportView", "customer_balance_view", "customer_balance", V, "Customer Balance Report", Load, 29, false, 8, false},
        {Page::VendorBalance, "PartyBalanceReportView", "vendor_balance_view", "vendor_balance", V, "Vendor Balance Report", Load, 30, false, 9, false},
        {Page::CustomerLedger, "PartyLedgerView", "customer_ledger_view", "customer_ledger", V, "Customer Ledger", Load, 31, false, 3, false},
        {Page::SupplierLedger, "PartyLedgerView", "supplier_ledger_view", "supplier_ledger", V, "Supplier Ledger", Load, 32, false, 4, false},
        {Page::AccountBalanceReport, "AccountBalanceReportView", "account_balance_view", "account_balance", V, "Account Balance Report", Load, 33, false, 10, false},
        {Page::Profile, "ProfileView", "profile_view", {}, {}, {}, Opening::Profile, 0, false, 0, false},
        {Page::PaymentPrintPreview, "PaymentPrintPreviewView", "payment_preview", {}, {}, {}, Routed, 0, false, 0, false},
        {Page::ContraPrintPreview, "ContraPrintPreviewView", "contra_preview", {}, {}, {}, Routed, 0, false, 0, false},
        {Page::ImportCustomers, "ImportCustomersView", "import_customers_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::ImportSuppliers, "ImportSuppliersView", "import_suppliers_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::Expenses, "ExpensesView", "expenses_view", "expenses", V, "Expenses", Load, 22, false, 0, false},
        {Page::ExpenseForm, "ExpenseFormView", "expense_form", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::ExpensePrintPreview, "ExpensePrintPreviewView", "expense_preview", {}, {}, {}, Routed, 0, false, 0, false},
        {Page::CashBankLedger, "CashBankLedgerView", "cash_bank_ledger_view", "cash_bank_ledger", V, "Cash / Bank Ledger", Load, 34, false, 1, false},
        {Page::ExpenseReport, "ExpenseReportView", "expense_report_view", "expense_report", V, "Expense Report", Load, 35, false, 2, false},
        {Page::Daybook, "DaybookView", "daybook_view", "daybook", V, "Daybook", Load, 23, false, 5, false},
        {Page::ImportInvoices, "ImportInvoicesView", "import_invoices_view", {}, {}, {}, Routed, 0, true, 0, false},
        {Page::OrvaPartners, "OrvaPartnersView", "orva_partners_view", "orva_partners", V, "Orva Partners Network", Load, 0, false, 13, false},
        {Page::SystemInfo, "SystemInfoView", "system_info_view", "system_info", V, "System Info", Load, 0, false, 0, false},
        {Page::GstReport, "GstReportView", "gst_report_view", "gst_report", V, "GST Report", Load, 36, false, 6, false},
        {Page::GstSummary, "GstSummaryView", "gst_summary_view", "gst_summaries", V, "GST Summaries", Load, 37, false, 7, false},
        {Page::ProfitLoss, "ProfitLossView", "profit_loss_view", "profit_loss", V, "Profit Loss (PL)", Load, 38, false, 14, false},
        {Page::BalanceSheet, "BalanceSheetView", "balance_sheet_view", "balance_sheet", V, "Balance Sheet", Load, 39, false, 15, false},
        {Page::Warehouses, "WarehousesView", "warehouses_view", "warehouses", V, "Warehouses", Load, 9, false, 16, false},
        {Page::Roles, "RolesView", "roles_view", "roles", V, "Roles", Load, 25, false, 17, false},
        {Page::Users, "UsersView", "users_view", "users", V, "Users", Load, 2, false, 18, false},
        // The backup page uploads the whole file, every company's data and password hashes with it,
        // so no role may open it: only owners.
        {Page::Backup, "BackupView", "backup_view", {}, {}, "Google Drive Backup", Load, 0, false, 0, true},
        {Page::Update, "UpdateView", "update_view", {}, {}, {}, None, 43, false, 0, false},
        {Page::Zones, "ZonesView", "zones_view", "beat_route", V, "Zones", Load, 40, false, 0, false},
        {Page::Areas, "AreasView", "areas_view", "beat_route", V, "Areas", Load, 41, false, 0, false},
        {Page::Beats, "BeatsView", "beats_view", "beat_route", V, "Beats", Load, 42, false, 0, false},
        // Its imports store sales orders, so it names the signed-in user as the forms do.
        {Page::SalesmanOrders, "SalesmanOrdersView", "salesman_orders_view", {}, {}, {}, Load, 0, true, 0, false},
        {Page::AuditLog, "AuditLogView", "audit_log_view", "audit_log", V, "Audit Log", Load, 26, false, 19, false},
    };
}

}  // namespace

// The table is made once, on the first call, and its vector is not changed afterwards. References
// and pointers to its rows therefore stay valid while the program runs, which page_info() and
// pages_by_rank() depend on.
const std::vector<PageInfo>& page_registry() {
    static const std::vector<PageInfo> pages = [] {
        std::vector<PageInfo> all = trade_pages();
        const std::vector<PageInfo> rest = report_and_system_pages();
        // The order of joining matters: 38 rows and then 35 make 73, with AuditLog last at
        // position 72.
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }();
    return pages;
}

std::ostream& operator<<(std::ostream& out, Page page) {
    // Page::None has no row in the table, so it must be answered before page_info() is asked.
    if (page == Page::None) return out << "no page";
    // The index is printed because the class name can be shared: CustomerBalance gives
    // "PartyBalanceReportView (40)" and VendorBalance "PartyBalanceReportView (41)".
    return out << page_info(page).class_name << " (" << idx(page) << ')';
}

// Takes the row by position and does not compare its page field with the argument, so a row out of
// order would give another page's data without any error. An index outside the table makes at()
// throw std::out_of_range.
const PageInfo& page_info(Page page) { return page_registry().at(size_t(idx(page))); }

// Lists the pages that have a rank in the given column, lowest first; the column is passed as a
// member pointer so that one function serves both ranks. A rank of 0 leaves the page out. The user
// rank column gives Dashboard (1), Users (2), Products (3) and so on to Update (43); the company
// rank column starts with CashBankLedger (1), ExpenseReport (2) and CustomerLedger (3) and ends
// with AuditLog (19).
std::vector<Page> pages_by_rank(int PageInfo::*rank) {
    std::vector<const PageInfo*> ranked;
    for (const PageInfo& p : page_registry())
        if (p.*rank > 0) ranked.push_back(&p);
    // The pointers are sorted, not the rows, so the page table keeps its order. std::sort does not
    // keep equal elements in order, so a new page needs a rank not yet used in that column; a gap
    // in the numbers does no harm.
    std::sort(ranked.begin(), ranked.end(), [rank](const PageInfo* a, const PageInfo* b) { return a->*rank < b->*rank; });
    std::vector<Page> out;
    for (const PageInfo* p : ranked) out.push_back(p->page);
    return out;
}

// The titles are the same words that begin the rows of menu_entries(); renaming a menu means
// changing both tables.
const std::vector<MenuButton>& menu_buttons() {
    static const std::vector<MenuButton> buttons = {
        {"Masters", "fa5s.database"},
        {"Transactions", "fa5s.exchange-alt"},
        {"Reports", "fa5s.chart-bar"},
        {"System", "fa5s.cog"},
    };
    return buttons;
}

// Lists the menu rows, menu by menu and in order. A row with no label and Page::None stands
// between two groups of the same menu, so code that walks the table must deal with it before
// calling page_info(), which has no row for it. The labels are not the gate names of the page
// table: "Cash & Bank" here is "Cash Bank" there, and "Profit & Loss (P&L)" is "Profit Loss (PL)".
// None of the pages named here is opened as Routed.
const std::vector<MenuEntry>& menu_entries() {
    // These are built on every call though used only on the first; QStringLiteral keeps its
    // characters in the program's own data, so that costs no allocation.
    const QString M = QStringLiteral("Masters"), T = QStringLiteral("Transactions"), R = QStringLiteral("Reports"),
                  S = QStringLiteral("System");
    static const std::vector<MenuEntry> entries = {
        {M, "Products", "fa5s.box-open", Page::Products, {}},
        {M, "Categories", "fa5s.tags", Page::Categories, {}},
        {M, "Units", "fa5s.ruler", Page::Units, {}},
        {M, "Product Companies", "fa5s.building", Page::Companies, {}},
        {M, "Customers", "fa5s.users", Page::Customers, {}},
        {M, "Suppliers", "fa5s.truck", Page::Suppliers, {}},
        {M, "Warehouses", "fa5s.warehouse", Page::Warehouses, "warehouse_act"},
        {M, {}, {}, Page::None, {}},
        {M, "Cash & Bank", "fa5s.university", Page::CashBanks, {}},
        {M, "Expense Master", "fa5s.receipt", Page::ExpenseCategories, {}},
        {M, "Customer Types", "fa5s.user-tag", Page::CustomerTypes, {}},
        {M, "Tax Master", "fa5s.percentage", Page::TaxRates, {}},
        {M, {}, {}, Page::None, {}},
        {M, "Schemes", "fa5s.gift", Page::Schemes, "scheme_act"},
        {M, {}, {}, Page::None, {}},
        {M, "Zones", "fa5s.map-marked-alt", Page::Zones, "zone_act"},
        {M, "Areas", "fa5s.map", Page::Areas, "area_act"},
        {M, "Beats", "fa5s.route", Page::Beats, "beat_act"},
        {T, "Invoices", "fa5s.file-invoice-dollar", Page::Invoices, {}},
        {T, "Sales Orders", "fa5s.shopping-cart", Page::SalesOrders, {}},
        {T, {}, {}, Page::None, {}},
        {T, "Purchase Invoices", "fa5s.file-import", Page::PurchaseInvoices, {}},
        {T, "Purchase Orders", "fa5s.clipboard-list", Page::PurchaseOrders, {}},
        {T, {}, {}, Page::None, {}},
        {T, "Payments & Receipts", "fa5s.money-bill-wave", Page::Payments, {}},
        {T, "Credit & Debit Notes", "fa5s.file-alt", Page::CreditNotes, {}},
        {T, "Fund Transfers", "fa5s.exchange-alt", Page::FundTransfers, {}},
        {T, "Expenses", "fa5s.wallet", Page::Expenses, {}},
        {T, {}, {}, Page::None, {}},
        {T, "Daybook", "fa5s.book", Page::Daybook, {}},
        {R, "Stock Position Summary", "fa5s.boxes", Page::StockPositionReport, {}},
        {R, "Scheme Discount Report", "fa5s.percent", Page::SchemeReport, {}},
        {R, {}, {}, Page::None, {}},
        {R, "Customer Balance Report", "fa5s.balance-scale", Page::CustomerBalance, {}},
        {R, "Vendor Balance Report", "fa5s.balance-scale", Page::VendorBalance, {}},
        {R, {}, {}, Page::None, {}},
        {R, "Customer Ledger", "fa5s.book-open", Page::CustomerLedger, {}},
        {R, "Supplier Ledger", "fa5s.book", Page::SupplierLedger, {}},
        {R, {}, {}, Page::None, {}},
        {R, "Account Balance Report", "fa5s.chart-pie", Page::AccountBalanceReport, {}},
        {R, "Cash / Bank Ledger", "fa5s.university", Page::CashBankLedger, {}},
        {R, "Expense Report", "fa5s.chart-bar", Page::ExpenseReport, {}},
        {R, {}, {}, Page::None, {}},
        {R, "GST Report", "fa5s.percent", Page::GstReport, {}},
        {R, "GST Summaries", "fa5s.layer-group", Page::GstSummary, {}},
        {R, {}, {}, Page::None, {}},
        {R, "Profit & Loss (P&L)", "fa5s.file-invoice-dollar", Page::ProfitLoss, {}},
        {R, "Balance Sheet", "fa5s.balance-scale-left", Page::BalanceSheet, {}},
        {S, "Settings", "fa5s.cog", Page::Settings, {}},
        {S, "Roles", "fa5s.user-shield", Page::Roles, {}},
        {S, "Users", "fa5s.users-cog", Page::Users, {}},
        {S, "Audit Log", "fa5s.history", Page::AuditLog, {}},
        {S, "Orva Partners Network", "fa5s.users", Page::OrvaPartners, {}},
        {S, "System Info", "fa5s.desktop", Page::SystemInfo, {}},
        {S, "Google Drive Backup", "fa5b.google-drive", Page::Backup, {}},
        {S, "Check for Updates", "fa5s.sync-alt", Page::Update, {}},
        {S, "About", "fa5s.info-circle", Page::About, {}},
    };
    return entries;
}

// Lists the shortcut keys under their headings. A row with only a text, such as "Masters", is a
// heading, and the rows after it belong to it up to the next one. Each key appears once, so a new
// row needs a free one. "N" is the one shortcut to a form: it names InvoiceForm, whose opening is
// NewInvoice, while the other pages listed open as Load or None. The last row has no page and sets
// the final flag instead, so it must be told apart from a heading by more than its Page::None.
const std::vector<ShortcutRow>& SHORTCUTS() {
    static const std::vector<ShortcutRow> rows = {
        {"Navigation", {}},
        {"D", "Dashboard", Page::Dashboard},
        {"I", "Invoices", Page::Invoices},
        {"N", "New Invoice", Page::InvoiceForm},
        {"S", "Sales Orders", Page::SalesOrders},
        {"B", "Purchase Invoices", Page::PurchaseInvoices},
        {"O", "Purchase Orders", Page::PurchaseOrders},
        {"P", "Payments & Receipts", Page::Payments},
        {"X", "Credit / Debit Notes", Page::CreditNotes},
        {"F", "Fund Transfers", Page::FundTransfers},
        {"E", "Expenses", Page::Expenses},
        {"K", "Cash & Bank", Page::CashBanks},
        {"T", "Daybook", Page::Daybook},
        {"Masters", {}},
        {"M", "Products", Page::Products},
        {"W", "Customers", Page::Customers},
        {"U", "Suppliers", Page::Suppliers},
        {"Reports", {}},
        {"R", "Stock Position", Page::StockPositionReport},
        {"G", "GST Report", Page::GstReport},
        {"L", "Customer Ledger", Page::CustomerLedger},
        {"A", "Account Balance", Page::AccountBalanceReport},
        {"H", "Profit & Loss", Page::ProfitLoss},
        {"Sidebar", {}},
        {"?", "Toggle this sidebar", Page::None, true},
    };
    return rows;
}

}  // namespace orva::views
