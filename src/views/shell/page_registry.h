// The one table of the workspace's 73 pages and the tables that refer to them by number: the menus
// and the single-key shortcuts. The gate, the hand-over at sign-in and the routes all read these.
#pragma once
#include <QString>
#include <iosfwd>
#include <vector>

namespace orva::views {

// The workspace's pages by name; the values are their places in the page stack.
enum class Page : int {
    None = -1,
    Dashboard = 0,
    Products = 1,
    Categories = 2,
    Units = 3,
    Companies = 4,
    Customers = 5,
    ProductForm = 6,
    ImportProducts = 7,
    CustomerForm = 8,
    Invoices = 9,
    InvoiceForm = 10,
    About = 11,
    InvoicePrintPreview = 12,
    Settings = 13,
    CustomerTypes = 14,
    TaxRates = 15,
    Schemes = 16,
    SalesOrders = 17,
    SalesOrderForm = 18,
    SalesOrderPrintPreview = 19,
    PurchaseOrders = 20,
    PurchaseOrderForm = 21,
    PurchaseOrderPrintPreview = 22,
    PurchaseInvoices = 23,
    PurchaseInvoiceForm = 24,
    PurchaseInvoicePrintPreview = 25,
    Suppliers = 26,
    SupplierForm = 27,
    CashBanks = 28,
    ExpenseCategories = 29,
    Payments = 30,
    PaymentForm = 31,
    CreditNotes = 32,
    CreditNoteAmountForm = 33,
    CreditNoteProductsForm = 34,
    CreditNotePrintPreview = 35,
    FundTransfers = 36,
    FundTransferForm = 37,
    StockPositionReport = 38,
    SchemeReport = 39,
    CustomerBalance = 40,
    VendorBalance = 41,
    CustomerLedger = 42,
    SupplierLedger = 43,
    AccountBalanceReport = 44,
    Profile = 45,
    PaymentPrintPreview = 46,
    ContraPrintPreview = 47,
    ImportCustomers = 48,
    ImportSuppliers = 49,
    Expenses = 50,
    ExpenseForm = 51,
    ExpensePrintPreview = 52,
    CashBankLedger = 53,
    ExpenseReport = 54,
    Daybook = 55,
    ImportInvoices = 56,
    OrvaPartners = 57,
    SystemInfo = 58,
    GstReport = 59,
    GstSummary = 60,
    ProfitLoss = 61,
    BalanceSheet = 62,
    Warehouses = 63,
    Roles = 64,
    Users = 65,
    Backup = 66,
    Update = 67,
    Zones = 68,
    Areas = 69,
    Beats = 70,
    SalesmanOrders = 71,
    AuditLog = 72,
};

constexpr int idx(Page p) { return static_cast<int>(p); }
// The page's class and place, for messages and test output: "InvoiceFormView (10)".
std::ostream& operator<<(std::ostream& out, Page page);

enum class Opening {
    None,        // shown only
    Load,        // shown, then its opening load runs with the workspace's company
    Routed,      // opened only by a route, which loads it itself
    NewInvoice,  // the new-invoice route of the invoice form
    Profile,     // the profile route
};

struct PageInfo {
    Page page;
    int index() const { return idx(page); }
    const char* class_name;
    const char* attribute;
    QString key;        // permission module key checked before the page opens; empty: no check
    QString action;     // the action asked on `key`
    QString gate_name;  // what a refusal names
    Opening opening;
    int user_rank;      // place in the hand-over of the user through set_user (1 first); 0: none
    bool form_user;     // a form whose saves name the signed-in user: it gets `current_user`
    int company_rank;   // place in the hand-over of the company; 0: none
    bool owner_only;    // only an owner may open it, whatever the roles say
};

constexpr int PAGE_COUNT = 73;

const std::vector<PageInfo>& page_registry();
const PageInfo& page_info(Page page);
// The indices of the pages with a non-zero rank, ordered by it.
std::vector<Page> pages_by_rank(int PageInfo::*rank);

struct MenuEntry {
    QString menu;
    QString label;        // empty for a separator
    QString icon;
    Page page = Page::None;  // None for a separator
    QString switch_name;  // the switched entries: warehouse_act, scheme_act, zone_act, area_act, beat_act
};

struct MenuButton {
    QString title;
    QString icon;
};

const std::vector<MenuButton>& menu_buttons();
const std::vector<MenuEntry>& menu_entries();

// A section row has only its title in `key`.
struct ShortcutRow {
    QString key;
    QString label;
    Page page = Page::None;
    bool toggle = false;
    bool section() const { return label.isEmpty(); }
};

const std::vector<ShortcutRow>& SHORTCUTS();

}  // namespace orva::views
