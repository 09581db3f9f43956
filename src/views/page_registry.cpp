/*
 * Holds the workspace's page table as constant data, with the menu buttons, menu entries and
 * shortcuts that point into it by page number. Each table is a function-local static, built on the
 * first call and then returned by reference, so callers may keep references into it until the
 * program exits. The number links the tables: a menu entry or shortcut stores it, page_info turns
 * it back into a row, and pages_by_rank derives a visiting order from a rank column. Renumbering a
 * page therefore means changing the tables here together.
 */
#include "views/page_registry.h"

#include <algorithm>

namespace orva::views {

namespace {
// These aliases fill the opening column below. Opening::NewInvoice and Opening::Profile stand in
// one row each, 10 and 45, and are written out there.
constexpr auto None = Opening::None;
constexpr auto Load = Opening::Load;
// Routed rows carry no key, action or gate name, so the table by itself puts no permission check
// on them; what they show is loaded by the route that opens them.
constexpr auto Routed = Opening::Routed;
// The action asked by every row that has a key, except page 10: it shares the key "invoices" with
// the list on page 9 but asks "create", so a role can be allowed to see invoices without being
// allowed to start one.
const QString V = QStringLiteral("view");
}  // namespace

// A row's position must equal its index, because page_info looks rows up by position; a new page
// goes at the end with the next number, and PAGE_COUNT grows with it. The attribute is unique but
// the class name is not: pages 40 and 41 share PartyBalanceReportView, and 42 and 43 share
// PartyLedgerView. Keys may repeat too, as "beat_route" does for pages 68 to 70, so one permission
// opens all three. The rows marked as form user have user rank 0: they receive the user through
// `current_user` and take no place in the ranked hand-over.
const std::vector<PageInfo>& page_registry() {
    // index, class, attribute, key, action, gate name, opening, user rank, form user, company rank, owner only
    static const std::vector<PageInfo> pages = {
        {0, "DashboardContentView", "dashboard_content", {}, {}, {}, None, 1, false, 0, false},
        {1, "ProductsView", "products_view", "products", V, "Products", Load, 3, false, 0, false},
        {2, "CategoriesView", "categories_view", "categories", V, "Categories", Load, 4, false, 0, false},
        {3, "UnitsView", "units_view", "units", V, "Units", Load, 5, false, 0, false},
        {4, "CompaniesView", "companies_view", "companies", V, "Product Companies", Load, 6, false, 0, false},
        {5, "CustomersView", "customers_view", "customers", V, "Customers", Load, 7, false, 0, false},
        {6, "ProductFormView", "product_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {7, "ImportProductsView", "import_products_view", {}, {}, {}, Routed, 0, false, 0, false},
        {8, "CustomerFormView", "customer_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {9, "InvoicesView", "invoices_view", "invoices", V, "Invoices", Load, 15, false, 0, false},
        {10, "InvoiceFormView", "invoice_form_view", "invoices", "create", {}, Opening::NewInvoice, 0, true, 0, false},
        {11, "AboutView", "about_view", "about", V, "About", None, 0, false, 0, false},
        {12, "InvoicePrintPreviewView", "invoice_print_preview_view", {}, {}, {}, Routed, 0, false, 0, false},
        {13, "SettingsView", "settings_view", "settings", V, "Settings", Load, 24, false, 0, false},
        {14, "CustomerTypesView", "customer_types_view", "customer_types", V, "Customer Types", Load, 12, false, 0, false},
        {15, "TaxRatesView", "tax_rates_view", "tax_master", V, "Tax Master", Load, 13, false, 0, false},
        {16, "SchemesView", "schemes_view", "schemes", V, "Schemes", Load, 14, false, 0, false},
        {17, "SalesOrdersView", "sales_orders_view", "sales_orders", V, "Sales Orders", Load, 16, false, 0, false},
        {18, "SalesOrderFormView", "sales_order_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {19, "SalesOrderPrintPreviewView", "sales_order_print_preview_view", {}, {}, {}, Routed, 0, false, 0, false},
        {20, "PurchaseOrdersView", "purchase_orders_view", "purchase_orders", V, "Purchase Orders", Load, 17, false, 0, false},
        {21, "PurchaseOrderFormView", "purchase_order_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {22, "PurchaseOrderPrintPreviewView", "purchase_order_print_preview_view", {}, {}, {}, Routed, 0, false, 0, false},
        {23, "PurchaseInvoicesView", "purchase_invoices_view", "purchase_invoices", V, "Purchase Invoices", Load, 18, false, 0, false},
        {24, "PurchaseInvoiceFormView", "purchase_invoice_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {25, "PurchaseInvoicePrintPreviewView", "purchase_invoice_print_preview_view", {}, {}, {}, Routed, 0, false, 0, false},
        {26, "SuppliersView", "suppliers_view", "suppliers", V, "Suppliers", Load, 8, false, 0, false},
        {27, "SupplierFormView", "supplier_form_view", {}, {}, {}, Routed, 0, false, 0, false},
        {28, "CashBanksView", "cash_banks_view", "cash_bank", V, "Cash Bank", Load, 10, false, 0, false},
        {29, "ExpenseCategoriesView", "expense_categories_view", "expense_master", V, "Expense Master", Load, 11, false, 0, false},
        {30, "PaymentsView", "payments_view", "payments", V, "Payments/Receipts", Load, 19, false, 0, false},
        {31, "PaymentFormView", "payment_form_view", {}, {}, {}, Routed, 0, true, 0, false},
        {32, "CreditNotesView", "creditnotes_view", "credit_notes", V, "Credit/Debit Notes", Load, 20, false, 0, false},
        {33, "CreditNoteAmountFormView", "creditnote_amount_form", {}, {}, {}, Routed, 0, true, 0, false},
        {34, "CreditNoteProductsFormView", "creditnote_products_form", {}, {}, {}, Routed, 0, true, 0, false},
        {35, "CreditNotePrintPreviewView", "creditnote_preview", {}, {}, {}, Routed, 0, false, 0, false},
        {36, "FundTransfersView", "fund_transfers_view", "fund_transfers", V, "Fund Transfers", Load, 21, false, 0, false},
        {37, "FundTransferFormView", "fund_transfer_form", {}, {}, {}, Routed, 0, true, 0, false},
        {38, "StockPositionReportView", "stock_position_view", "stock_position", V, "Stock Position Summary", Load, 27, false, 11, false},
        {39, "SchemeReportView", "scheme_report_view", "scheme_discount", V, "Scheme Discount Report", Load, 28, false, 12, false},
        {40, "PartyBalanceReportView", "customer_balance_view", "customer_balance", V, "Customer Balance Report", Load, 29, false, 8, false},
        {41, "PartyBalanceReportView", "vendor_balance_view", "vendor_balance", V, "Vendor Balance Report", Load, 30, false, 9, false},
        {42, "PartyLedgerView", "customer_ledger_view", "customer_ledger", V, "Customer Ledger", Load, 31, false, 3, false},
        {43, "PartyLedgerView", "supplier_ledger_view", "supplier_ledger", V, "Supplier Ledger", Load, 32, false, 4, false},
        {44, "AccountBalanceReportView", "account_balance_view", "account_balance", V, "Account Balance Report", Load, 33, false, 10, false},
        {45, "ProfileView", "profile_view", {}, {}, {}, Opening::Profile, 0, false, 0, false},
        {46, "PaymentPrintPreviewView", "payment_preview", {}, {}, {}, Routed, 0, false, 0, false},
        {47, "ContraPrintPreviewView", "contra_preview", {}, {}, {}, Routed, 0, false, 0, false},
        {48, "ImportCustomersView", "import_customers_view", {}, {}, {}, Routed, 0, false, 0, false},
        {49, "ImportSuppliersView", "import_suppliers_view", {}, {}, {}, Routed, 0, false, 0, false},
        {50, "ExpensesView", "expenses_view", "expenses", V, "Expenses", Load, 22, false, 0, false},
        {51, "ExpenseFormView", "expense_form", {}, {}, {}, Routed, 0, true, 0, false},
        {52, "ExpensePrintPreviewView", "expense_preview", {}, {}, {}, Routed, 0, false, 0, false},
        {53, "CashBankLedgerView", "cash_bank_ledger_view", "cash_bank_ledger", V, "Cash / Bank Ledger", Load, 34, false, 1, false},
        {54, "ExpenseReportView", "expense_report_view", "expense_report", V, "Expense Report", Load, 35, false, 2, false},
        {55, "DaybookView", "daybook_view", "daybook", V, "Daybook", Load, 23, false, 5, false},
        {56, "ImportInvoicesView", "import_invoices_view", {}, {}, {}, Routed, 0, false, 0, false},
        {57, "OrvaPartnersView", "orva_partners_view", "orva_partners", V, "Orva Partners Network", Load, 0, false, 13, false},
        {58, "SystemInfoView", "system_info_view", "system_info", V, "System Info", Load, 0, false, 0, false},
        {59, "GstReportView", "gst_report_view", "gst_report", V, "GST Report", Load, 36, false, 6, false},
        {60, "GstSummaryView", "gst_summary_view", "gst_summaries", V, "GST Summaries", Load, 37, false, 7, false},
        {61, "ProfitLossView", "profit_loss_view", "profit_loss", V, "Profit Loss (PL)", Load, 38, false, 14, false},
        {62, "BalanceSheetView", "balance_sheet_view", "balance_sheet", V, "Balance Sheet", Load, 39, false, 15, false},
        {63, "WarehousesView", "warehouses_view", "warehouses", V, "Warehouses", Load, 9, false, 16, false},
        {64, "RolesView", "roles_view", "roles", V, "Roles", Load, 25, false, 17, false},
        {65, "UsersView", "users_view", "users", V, "Users", Load, 2, false, 18, false},
        // The backup page uploads the whole file, every company's data and password hashes with it,
        // so no role may open it: only owners.
        {66, "BackupView", "backup_view", {}, {}, "Google Drive Backup", Load, 0, false, 0, true},
        {67, "UpdateView", "update_view", {}, {}, {}, None, 0, false, 0, false},
        {68, "ZonesView", "zones_view", "beat_route", V, "Zones", Load, 40, false, 0, false},
        {69, "AreasView", "areas_view", "beat_route", V, "Areas", Load, 41, false, 0, false},
        {70, "BeatsView", "beats_view", "beat_route", V, "Beats", Load, 42, false, 0, false},
        {71, "SalesmanOrdersView", "salesman_orders_view", {}, {}, {}, Load, 0, false, 0, false},
        {72, "AuditLogView", "audit_log_view", "audit_log", V, "Audit Log", Load, 26, false, 19, false},
    };
    // The vector is const and never resized, so the address of a row stays good after this
    // returns; pages_by_rank relies on that when it sorts pointers to rows.
    return pages;
}

// The lookup is by position, so page_info(9) is the tenth row, InvoicesView. at() checks the range
// and throws std::out_of_range for 73 or more. A negative number such as the -1 of a separator
// becomes a huge size_t and throws as well, so callers test for -1 before they ask.
const PageInfo& page_info(int index) { return page_registry().at(size_t(index)); }

// Takes a pointer to a member, so one function serves both hand-overs. With &PageInfo::user_rank
// the result begins 0, 65, 1, because those pages hold ranks 1, 2 and 3; with
// &PageInfo::company_rank it begins 53, 54, 42. The result is a fresh vector of page numbers, not
// of ranks, and is empty if no page has a rank above zero.
std::vector<int> pages_by_rank(int PageInfo::*rank) {
    std::vector<const PageInfo*> ranked;
    // Rank 0 marks a page that takes no part, so it is dropped here; left in, it would sort ahead
    // of rank 1.
    for (const PageInfo& p : page_registry())
        if (p.*rank > 0) ranked.push_back(&p);
    // std::sort does not keep equal elements in their old order, so two pages with the same rank
    // would come out in an unspecified order. Ranks are therefore kept distinct within a column:
    // user ranks run from 1 to 42 and company ranks from 1 to 19, each used once. A new page can
    // take the next number, or the later ranks have to be shifted.
    std::sort(ranked.begin(), ranked.end(), [rank](const PageInfo* a, const PageInfo* b) { return a->*rank < b->*rank; });
    std::vector<int> out;
    for (const PageInfo* p : ranked) out.push_back(p->index);
    return out;
}

// Each title here is also the `menu` text of the entries below, and that text is what ties an
// entry to its button. A title changed in one place only would leave its entries without a button
// of the same name.
const std::vector<MenuButton>& menu_buttons() {
    static const std::vector<MenuButton> buttons = {
        {"Masters", "fa5s.database"},
        {"Transactions", "fa5s.exchange-alt"},
        {"Reports", "fa5s.chart-bar"},
        {"System", "fa5s.cog"},
    };
    return buttons;
}

// Entries of one menu stand together, in display order, with separators as rows of their own. The
// label is free text and may differ from the page's gate name: page 28 is "Cash & Bank" here and
// "Cash Bank" in a refusal. No page marked Routed is listed, since such a page needs its route to
// load it.
const std::vector<MenuEntry>& menu_entries() {
    // These spell the menu_buttons titles exactly. They are made on every call but read only on
    // the first, when the static table below is built.
    const QString M = QStringLiteral("Masters"), T = QStringLiteral("Transactions"), R = QStringLiteral("Reports"),
                  S = QStringLiteral("System");
    // A row with an empty label and page -1 is a separator; it still names its menu, so that it
    // falls in the right place. Code walking the table has to skip these rows before using the
    // page number. The last column is filled for the five entries that hang on a switch: pages 63,
    // 16, 68, 69 and 70. For the others it is empty.
    static const std::vector<MenuEntry> entries = {
        {M, "Products", "fa5s.box-open", 1, {}},
        {M, "Categories", "fa5s.tags", 2, {}},
        {M, "Units", "fa5s.ruler", 3, {}},
        {M, "Product Companies", "fa5s.building", 4, {}},
        {M, "Customers", "fa5s.users", 5, {}},
        {M, "Suppliers", "fa5s.truck", 26, {}},
        {M, "Warehouses", "fa5s.warehouse", 63, "warehouse_act"},
        {M, {}, {}, -1, {}},
        {M, "Cash & Bank", "fa5s.university", 28, {}},
        {M, "Expense Master", "fa5s.receipt", 29, {}},
        {M, "Customer Types", "fa5s.user-tag", 14, {}},
        {M, "Tax Master", "fa5s.percentage", 15, {}},
        {M, {}, {}, -1, {}},
        {M, "Schemes", "fa5s.gift", 16, "scheme_act"},
        {M, {}, {}, -1, {}},
        {M, "Zones", "fa5s.map-marked-alt", 68, "zone_act"},
        {M, "Areas", "fa5s.map", 69, "area_act"},
        {M, "Beats", "fa5s.route", 70, "beat_act"},
        {T, "Invoices", "fa5s.file-invoice-dollar", 9, {}},
        {T, "Sales Orders", "fa5s.shopping-cart", 17, {}},
        {T, {}, {}, -1, {}},
        {T, "Purchase Invoices", "fa5s.file-import", 23, {}},
        {T, "Purchase Orders", "fa5s.clipboard-list", 20, {}},
        {T, {}, {}, -1, {}},
        {T, "Payments & Receipts", "fa5s.money-bill-wave", 30, {}},
        {T, "Credit & Debit Notes", "fa5s.file-alt", 32, {}},
        {T, "Fund Transfers", "fa5s.exchange-alt", 36, {}},
        {T, "Expenses", "fa5s.wallet", 50, {}},
        {T, {}, {}, -1, {}},
        {T, "Daybook", "fa5s.book", 55, {}},
        {R, "Stock Position Summary", "fa5s.boxes", 38, {}},
        {R, "Scheme Discount Report", "fa5s.percent", 39, {}},
        {R, {}, {}, -1, {}},
        {R, "Customer Balance Report", "fa5s.balance-scale", 40, {}},
        {R, "Vendor Balance Report", "fa5s.balance-scale", 41, {}},
        {R, {}, {}, -1, {}},
        {R, "Customer Ledger", "fa5s.book-open", 42, {}},
        {R, "Supplier Ledger", "fa5s.book", 43, {}},
        {R, {}, {}, -1, {}},
        {R, "Account Balance Report", "fa5s.chart-pie", 44, {}},
        {R, "Cash / Bank Ledger", "fa5s.university", 53, {}},
        {R, "Expense Report", "fa5s.chart-bar", 54, {}},
        {R, {}, {}, -1, {}},
        {R, "GST Report", "fa5s.percent", 59, {}},
        {R, "GST Summaries", "fa5s.layer-group", 60, {}},
        {R, {}, {}, -1, {}},
        {R, "Profit & Loss (P&L)", "fa5s.file-invoice-dollar", 61, {}},
        {R, "Balance Sheet", "fa5s.balance-scale-left", 62, {}},
        {S, "Settings", "fa5s.cog", 13, {}},
        {S, "Roles", "fa5s.user-shield", 64, {}},
        {S, "Users", "fa5s.users-cog", 65, {}},
        {S, "Audit Log", "fa5s.history", 72, {}},
        {S, "Orva Partners Network", "fa5s.users", 57, {}},
        {S, "System Info", "fa5s.desktop", 58, {}},
        {S, "Google Drive Backup", "fa5b.google-drive", 66, {}},
        {S, "Check for Updates", "fa5s.sync-alt", 67, {}},
        {S, "About", "fa5s.info-circle", 11, {}},
    };
    return entries;
}

// Rows are in display order, and a section title applies to the rows that follow it up to the next
// title. A title such as "Masters" has an empty label, which is what section() tests, so a real
// shortcut must always have a label. Keys are unique in the table and are not always the first
// letter of the page: "B" opens page 23, Purchase Invoices, because "P" belongs to page 30.
const std::vector<ShortcutRow>& SHORTCUTS() {
    // Both section titles and the "?" row have page -1, so page alone does not tell them apart:
    // "?" is the row with toggle set, and the titles answer true to section(). "N" points at page
    // 10, whose registry row asks "create" on invoices and opens through Opening::NewInvoice,
    // unlike "I", which opens the list on page 9.
    static const std::vector<ShortcutRow> rows = {
        {"Navigation", {}},
        {"D", "Dashboard", 0},
        {"I", "Invoices", 9},
        {"N", "New Invoice", 10},
        {"S", "Sales Orders", 17},
        {"B", "Purchase Invoices", 23},
        {"O", "Purchase Orders", 20},
        {"P", "Payments & Receipts", 30},
        {"X", "Credit / Debit Notes", 32},
        {"F", "Fund Transfers", 36},
        {"E", "Expenses", 50},
        {"K", "Cash & Bank", 28},
        {"T", "Daybook", 55},
        {"Masters", {}},
        {"M", "Products", 1},
        {"W", "Customers", 5},
        {"U", "Suppliers", 26},
        {"Reports", {}},
        {"R", "Stock Position", 38},
        {"G", "GST Report", 59},
        {"L", "Customer Ledger", 42},
        {"A", "Account Balance", 44},
        {"H", "Profit & Loss", 61},
        {"Sidebar", {}},
        {"?", "Toggle this sidebar", -1, true},
    };
    return rows;
}

}  // namespace orva::views
