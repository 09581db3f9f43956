// The workspace: its page registry, menus, hand-over at sign-in, permission gate, routes, daybook
// routes, shortcuts and menu switches, checked against the stand-in pages.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/db/models.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
#include "views/shell/placeholder_page.h"
#include "views/shell/shortcuts_sidebar_view.h"
#include "views/shell/workspace_view.h"

#include "views/accounts/contra_print_preview_view.h"
#include "views/sales/credit_note_amount_form_view.h"
#include "views/sales/credit_note_print_preview_view.h"
#include "views/sales/credit_note_products_form_view.h"
#include "views/sales/credit_notes_view.h"
#include "views/parties/customer_form_view.h"
#include "views/parties/customers_view.h"
#include "views/reports/dashboard_content_view.h"
#include "views/reports/daybook_view.h"
#include "views/accounts/expense_form_view.h"
#include "views/accounts/expense_print_preview_view.h"
#include "views/accounts/expenses_view.h"
#include "views/accounts/fund_transfer_form_view.h"
#include "views/accounts/fund_transfers_view.h"
#include "views/data/import_customers_view.h"
#include "views/data/import_invoices_view.h"
#include "views/data/import_products_view.h"
#include "views/data/import_suppliers_view.h"
#include "views/sales/invoice_form_view.h"
#include "views/sales/invoice_print_preview_view.h"
#include "views/sales/invoices_view.h"
#include "views/reports/party_balance_report_view.h"
#include "views/reports/party_ledger_view.h"
#include "views/accounts/payment_form_view.h"
#include "views/accounts/payment_print_preview_view.h"
#include "views/accounts/payments_view.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/products_view.h"
#include "views/access/profile_view.h"
#include "views/purchases/purchase_invoice_form_view.h"
#include "views/purchases/purchase_invoice_print_preview_view.h"
#include "views/purchases/purchase_invoices_view.h"
#include "views/purchases/purchase_order_form_view.h"
#include "views/purchases/purchase_order_print_preview_view.h"
#include "views/purchases/purchase_orders_view.h"
#include "views/sales/sales_order_form_view.h"
#include "views/sales/sales_order_print_preview_view.h"
#include "views/sales/sales_orders_view.h"
#include "views/partners/salesman_orders_view.h"
#include "views/admin/settings_view.h"
#include "views/catalog/stock_warning_dialog.h"
#include "views/parties/supplier_form_view.h"
#include "views/parties/suppliers_view.h"
#include "views/widgets/report_frame.h"
#include <QAbstractButton>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QFrame>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

using namespace orva;
using namespace orva::views;

namespace {

// A user of a role with only the given rights ("key" -> actions) and the role's global view flag.
User make_user(qint64 company, const QString& username, const std::map<QString, QStringList>& rights,
               bool global_view = false) {
    Session s;
    Role role;
    role.name = username + QStringLiteral(" role");
    role.company_id = company;
    role.can_view = global_view;
    database::insert(s, role);
    for (const auto& [key, actions] : rights) {
        RolePermission rp;
        rp.role_id = *role.id;
        rp.module_name = key;
        rp.can_view = actions.contains("view");
        rp.can_create = actions.contains("create");
        database::insert(s, rp);
    }
    User u;
    u.username = username;
    u.email = username + QStringLiteral("@example.com");
    u.hashed_password = QStringLiteral("not-a-hash");
    u.full_name = QStringLiteral("Ravi Kumar");
    u.company_id = company;
    u.is_owner = false;
    u.role_id = role.id;
    database::insert(s, u);
    s.commit();
    return u;
}

void set_switches(qint64 company, bool schemes, bool warehouses, bool beat_route) {
    Session s;
    auto row = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company});
    ASSERT_TRUE(row.has_value());
    row->schemes_enabled = schemes;
    row->warehouse_enabled = warehouses;
    row->beat_route_enabled = beat_route;
    database::update(s, *row);
    s.commit();
}

qint64 add_note(qint64 company, const QString& voucher_type, const QString& note_type) {
    Session s;
    CreditNote n;
    n.cn_number = QStringLiteral("CN-0001");
    n.voucher_type = voucher_type;
    n.note_type = note_type;
    n.party_type = QStringLiteral("Customer");
    n.party_name = QStringLiteral("Asha Stores");
    n.company_id = company;
    database::insert(s, n);
    s.commit();
    return *n.id;
}

bool is_placeholder(WorkspaceView& w, Page index) { return w.page(index)->inherits("orva::views::PlaceholderPage"); }

class WorkspaceTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        orva::testing::seed_company(QStringLiteral("first"), QStringLiteral("First Traders"));
        second = orva::testing::seed_company(QStringLiteral("owner2"), QStringLiteral("Second Traders"));
        ASSERT_EQ(second.company_id, 2);
    }
    orva::testing::SeededCompany second;
};

// ---- registry and menus

TEST_F(WorkspaceTest, RegistryHoldsSeventyThreePagesWithTheirKeysAndGateNames) {
    const auto& reg = page_registry();
    ASSERT_EQ(int(reg.size()), PAGE_COUNT);
    struct Keyed {
        Page index;
        const char* key;
        const char* gate;
    };
    const Keyed keyed[] = {
        {Page::Products, "products", "Products"}, {Page::Categories, "categories", "Categories"}, {Page::Units, "units", "Units"},
        {Page::Companies, "companies", "Product Companies"}, {Page::Customers, "customers", "Customers"}, {Page::Invoices, "invoices", "Invoices"},
        {Page::About, "about", "About"}, {Page::Settings, "settings", "Settings"}, {Page::CustomerTypes, "customer_types", "Customer Types"},
        {Page::TaxRates, "tax_master", "Tax Master"}, {Page::Schemes, "schemes", "Schemes"}, {Page::SalesOrders, "sales_orders", "Sales Orders"},
        {Page::PurchaseOrders, "purchase_orders", "Purchase Orders"}, {Page::PurchaseInvoices, "purchase_invoices", "Purchase Invoices"},
        {Page::Suppliers, "suppliers", "Suppliers"}, {Page::CashBanks, "cash_bank", "Cash Bank"}, {Page::ExpenseCategories, "expense_master", "Expense Master"},
        {Page::Payments, "payments", "Payments/Receipts"}, {Page::CreditNotes, "credit_notes", "Credit/Debit Notes"},
        {Page::FundTransfers, "fund_transfers", "Fund Transfers"}, {Page::StockPositionReport, "stock_position", "Stock Position Summary"},
        {Page::SchemeReport, "scheme_discount", "Scheme Discount Report"}, {Page::CustomerBalance, "customer_balance", "Customer Balance Report"},
        {Page::VendorBalance, "vendor_balance", "Vendor Balance Report"}, {Page::CustomerLedger, "customer_ledger", "Customer Ledger"},
        {Page::SupplierLedger, "supplier_ledger", "Supplier Ledger"}, {Page::AccountBalanceReport, "account_balance", "Account Balance Report"},
        {Page::Expenses, "expenses", "Expenses"}, {Page::CashBankLedger, "cash_bank_ledger", "Cash / Bank Ledger"},
        {Page::ExpenseReport, "expense_report", "Expense Report"}, {Page::Daybook, "daybook", "Daybook"},
        {Page::OrvaPartners, "orva_partners", "Orva Partners Network"}, {Page::SystemInfo, "system_info", "System Info"},
        {Page::GstReport, "gst_report", "GST Report"}, {Page::GstSummary, "gst_summaries", "GST Summaries"},
        {Page::ProfitLoss, "profit_loss", "Profit Loss (PL)"}, {Page::BalanceSheet, "balance_sheet", "Balance Sheet"},
        {Page::Warehouses, "warehouses", "Warehouses"}, {Page::Roles, "roles", "Roles"}, {Page::Users, "users", "Users"},
        {Page::Zones, "beat_route", "Zones"}, {Page::Areas, "beat_route", "Areas"}, {Page::Beats, "beat_route", "Beats"},
        {Page::AuditLog, "audit_log", "Audit Log"},
    };
    std::set<Page> gated;
    std::set<QString> keys;
    for (const PageInfo& p : reg) {
        EXPECT_EQ(p.index(), int(&p - reg.data()));
        if (p.action == QLatin1String("view")) {
            gated.insert(p.page);
            keys.insert(p.key);
        }
    }
    EXPECT_EQ(gated.size(), 44u);
    EXPECT_EQ(keys.size(), 42u);
    for (const Keyed& k : keyed) {
        SCOPED_TRACE(k.index);
        EXPECT_TRUE(gated.count(k.index));
        EXPECT_EQ(page_info(k.index).key, QLatin1String(k.key));
        EXPECT_EQ(page_info(k.index).gate_name, QLatin1String(k.gate));
    }
    // The new-invoice route asks "create" on invoices; the backup page is for owners only.
    EXPECT_EQ(page_info(Page::InvoiceForm).key, "invoices");
    EXPECT_EQ(page_info(Page::InvoiceForm).action, "create");
    EXPECT_TRUE(page_info(Page::Backup).owner_only);
    // The hand-over order, real pages included: the dashboard, then the 42 pages that get the user.
    EXPECT_EQ(pages_by_rank(&PageInfo::user_rank),
              (std::vector<Page>{Page::Dashboard, Page::Users, Page::Products, Page::Categories, Page::Units, Page::Companies, Page::Customers, Page::Suppliers, Page::Warehouses, Page::CashBanks, Page::ExpenseCategories, Page::CustomerTypes, Page::TaxRates, Page::Schemes, Page::Invoices, Page::SalesOrders, Page::PurchaseOrders, Page::PurchaseInvoices, Page::Payments, Page::CreditNotes, Page::FundTransfers, Page::Expenses, Page::Daybook, Page::Settings, Page::Roles, Page::AuditLog, Page::StockPositionReport, Page::SchemeReport, Page::CustomerBalance, Page::VendorBalance, Page::CustomerLedger, Page::SupplierLedger, Page::AccountBalanceReport, Page::CashBankLedger, Page::ExpenseReport, Page::GstReport, Page::GstSummary, Page::ProfitLoss, Page::BalanceSheet, Page::Zones, Page::Areas, Page::Beats, Page::Update}));
    EXPECT_EQ(pages_by_rank(&PageInfo::company_rank),
              (std::vector<Page>{Page::CashBankLedger, Page::ExpenseReport, Page::CustomerLedger, Page::SupplierLedger, Page::Daybook, Page::GstReport, Page::GstSummary, Page::CustomerBalance, Page::VendorBalance, Page::AccountBalanceReport, Page::StockPositionReport, Page::SchemeReport, Page::OrvaPartners, Page::ProfitLoss, Page::BalanceSheet, Page::Warehouses, Page::Roles, Page::Users, Page::AuditLog}));
    std::vector<Page> form_users;
    for (const PageInfo& p : reg)
        if (p.form_user) form_users.push_back(p.page);
    EXPECT_EQ(form_users, (std::vector<Page>{Page::ProductForm, Page::ImportProducts, Page::CustomerForm, Page::InvoiceForm, Page::SalesOrderForm, Page::PurchaseOrderForm, Page::PurchaseInvoiceForm, Page::SupplierForm, Page::PaymentForm, Page::CreditNoteAmountForm, Page::CreditNoteProductsForm, Page::FundTransferForm, Page::ImportCustomers, Page::ImportSuppliers, Page::ExpenseForm, Page::ImportInvoices}));
}

TEST_F(WorkspaceTest, StackHoldsEveryPageOfTheRegistryWhereItSays) {
    WorkspaceView w;
    ASSERT_EQ(w.inner_stack->count(), PAGE_COUNT);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    for (const PageInfo& p : page_registry()) {
        SCOPED_TRACE(p.page);
        ASSERT_NE(w.page(p.page), nullptr);
        EXPECT_EQ(w.inner_stack->widget(p.index()), w.page(p.page));
        EXPECT_TRUE(QString::fromLatin1(w.page(p.page)->metaObject()->className()).endsWith(QLatin1String(p.class_name)));
        EXPECT_TRUE(w.meets_registry(p.page));
    }
    // The second party report of each kind shows suppliers from the first visit.
    EXPECT_EQ(w.vendor_balance_view->party_type_combo->currentIndex(), 1);
    EXPECT_EQ(w.supplier_ledger_view->party_type_combo->currentIndex(), 1);
    EXPECT_EQ(w.customer_balance_view->party_type_combo->currentIndex(), 0);
}

TEST_F(WorkspaceTest, MenusListTheirEntriesInOrderWithIconsAndOpenTheirPages) {
    struct E {
        const char* label;  // "-" for a rule
        const char* icon;
        Page page;
    };
    const std::map<QString, std::vector<E>> expected = {
        {"Masters",
         {{"Products", "fa5s.box-open", Page::Products}, {"Categories", "fa5s.tags", Page::Categories}, {"Units", "fa5s.ruler", Page::Units},
          {"Product Companies", "fa5s.building", Page::Companies}, {"Customers", "fa5s.users", Page::Customers}, {"Suppliers", "fa5s.truck", Page::Suppliers},
          {"Warehouses", "fa5s.warehouse", Page::Warehouses}, {"-", "", Page::None}, {"Cash & Bank", "fa5s.university", Page::CashBanks},
          {"Expense Master", "fa5s.receipt", Page::ExpenseCategories}, {"Customer Types", "fa5s.user-tag", Page::CustomerTypes},
          {"Tax Master", "fa5s.percentage", Page::TaxRates}, {"-", "", Page::None}, {"Schemes", "fa5s.gift", Page::Schemes}, {"-", "", Page::None},
          {"Zones", "fa5s.map-marked-alt", Page::Zones}, {"Areas", "fa5s.map", Page::Areas}, {"Beats", "fa5s.route", Page::Beats}}},
        {"Transactions",
         {{"Invoices", "fa5s.file-invoice-dollar", Page::Invoices}, {"Sales Orders", "fa5s.shopping-cart", Page::SalesOrders}, {"-", "", Page::None},
          {"Purchase Invoices", "fa5s.file-import", Page::PurchaseInvoices}, {"Purchase Orders", "fa5s.clipboard-list", Page::PurchaseOrders}, {"-", "", Page::None},
          {"Payments & Receipts", "fa5s.money-bill-wave", Page::Payments}, {"Credit & Debit Notes", "fa5s.file-alt", Page::CreditNotes},
          {"Fund Transfers", "fa5s.exchange-alt", Page::FundTransfers}, {"Expenses", "fa5s.wallet", Page::Expenses}, {"-", "", Page::None},
          {"Daybook", "fa5s.book", Page::Daybook}}},
        {"Reports",
         {{"Stock Position Summary", "fa5s.boxes", Page::StockPositionReport}, {"Scheme Discount Report", "fa5s.percent", Page::SchemeReport}, {"-", "", Page::None},
          {"Customer Balance Report", "fa5s.balance-scale", Page::CustomerBalance}, {"Vendor Balance Report", "fa5s.balance-scale", Page::VendorBalance},
          {"-", "", Page::None}, {"Customer Ledger", "fa5s.book-open", Page::CustomerLedger}, {"Supplier Ledger", "fa5s.book", Page::SupplierLedger}, {"-", "", Page::None},
          {"Account Balance Report", "fa5s.chart-pie", Page::AccountBalanceReport}, {"Cash / Bank Ledger", "fa5s.university", Page::CashBankLedger},
          {"Expense Report", "fa5s.chart-bar", Page::ExpenseReport}, {"-", "", Page::None}, {"GST Report", "fa5s.percent", Page::GstReport},
          {"GST Summaries", "fa5s.layer-group", Page::GstSummary}, {"-", "", Page::None},
          {"Profit & Loss (P&L)", "fa5s.file-invoice-dollar", Page::ProfitLoss}, {"Balance Sheet", "fa5s.balance-scale-left", Page::BalanceSheet}}},
        {"System",
         {{"Settings", "fa5s.cog", Page::Settings}, {"Roles", "fa5s.user-shield", Page::Roles}, {"Users", "fa5s.users-cog", Page::Users},
          {"Audit Log", "fa5s.history", Page::AuditLog}, {"Orva Partners Network", "fa5s.users", Page::OrvaPartners},
          {"System Info", "fa5s.desktop", Page::SystemInfo}, {"Google Drive Backup", "fa5b.google-drive", Page::Backup},
          {"Check for Updates", "fa5s.sync-alt", Page::Update}, {"About", "fa5s.info-circle", Page::About}}},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    ASSERT_EQ(w.menus.size(), 4u);
    for (const auto& [title, entries] : expected) {
        SCOPED_TRACE(title.toStdString());
        const QList<QAction*> actions = w.menus.at(title)->actions();
        ASSERT_EQ(actions.size(), qsizetype(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            QAction* a = actions[qsizetype(i)];
            if (entries[i].page == Page::None) {
                EXPECT_TRUE(a->isSeparator());
                continue;
            }
            // What the menu shows: Qt strips the mnemonic marks from an action's text as it draws it.
            EXPECT_EQ(a->iconText(), QString::fromUtf8(entries[i].label));
            EXPECT_EQ(a->property("icon_name").toString(), QLatin1String(entries[i].icon));
            EXPECT_FALSE(a->icon().isNull()) << entries[i].icon;
            // An owner gets the page through the gate.
            dialogs::Recorder rec;
            w.on_menu_item_triggered(Page::Dashboard);
            a->setVisible(true);
            a->trigger();
            EXPECT_EQ(w.current_index(), entries[i].page);
            EXPECT_TRUE(rec.shown.empty());
        }
    }
}

TEST_F(WorkspaceTest, MastersMenuShowsNoSwitchedEntryWhileTheSwitchesAreOff) {
    WorkspaceView w;
    w.set_user(second.owner);
    QStringList visible;
    for (QAction* a : w.menus.at("Masters")->actions())
        if (!a->isSeparator() && a->isVisible()) visible << a->iconText();
    EXPECT_EQ(visible, (QStringList{"Products", "Categories", "Units", "Product Companies", "Customers", "Suppliers",
                                    "Cash & Bank", "Expense Master", "Customer Types", "Tax Master"}));
}

// ---- menu switches

TEST_F(WorkspaceTest, SwitchesFollowTheSignedInCompanyAndTheSettingsPage) {
    set_switches(1, false, false, false);
    set_switches(2, true, true, true);
    WorkspaceView w;
    EXPECT_FALSE(w.scheme_act->isVisible());  // company 1 until a user signs in
    PlaceholderPage::Spy spy;
    w.set_user(second.owner);
    for (QAction* a : {w.scheme_act, w.warehouse_act, w.zone_act, w.area_act, w.beat_act}) EXPECT_TRUE(a->isVisible());
    if (is_placeholder(w, Page::SalesOrders)) { EXPECT_TRUE(spy.of("SalesOrdersView").contains("set_salesman_orders_enabled(true)")); }
    if (is_placeholder(w, Page::CustomerForm)) { EXPECT_TRUE(spy.of("CustomerFormView").contains("set_beat_route_enabled(true)")); }

    // Switching the beat route off in the settings hides all three at once.
    spy.calls.clear();
    emit w.settings_view->beat_route_settings_changed(false);
    for (QAction* a : {w.zone_act, w.area_act, w.beat_act}) EXPECT_FALSE(a->isVisible());
    if (is_placeholder(w, Page::SalesOrders)) { EXPECT_TRUE(spy.of("SalesOrdersView").contains("set_salesman_orders_enabled(false)")); }
    emit w.settings_view->warehouse_settings_changed(false);
    EXPECT_FALSE(w.warehouse_act->isVisible());

    // The scheme switch also asks the four document forms to read their setting again, in order.
    spy.calls.clear();
    emit w.settings_view->schemes_changed(false);
    EXPECT_FALSE(w.scheme_act->isVisible());
    if (is_placeholder(w, Page::InvoiceForm) && is_placeholder(w, Page::SalesOrderForm) && is_placeholder(w, Page::PurchaseOrderForm) && is_placeholder(w, Page::PurchaseInvoiceForm)) {
        EXPECT_EQ(spy.calls, (QStringList{"InvoiceFormView._update_scheme_ui_visibility()",
                                          "SalesOrderFormView._update_scheme_ui_visibility()",
                                          "PurchaseOrderFormView._update_scheme_ui_visibility()",
                                          "PurchaseInvoiceFormView._update_scheme_ui_visibility()"}));
    }

    // A user of company 1 sees company 1's switches again.
    const auto first_owner = [] {
        Session s;
        return database::first<User>(s, QStringLiteral("username = ?"), {QStringLiteral("first")});
    }();
    w.set_user(first_owner);
    for (QAction* a : {w.scheme_act, w.warehouse_act, w.zone_act, w.area_act, w.beat_act}) EXPECT_FALSE(a->isVisible());
}

TEST_F(WorkspaceTest, ACompanyWithoutSettingsRowShowsNoSwitchedEntry) {
    set_switches(1, true, true, true);
    {
        Session s;
        database::remove_where<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {qint64(2)});
        s.commit();
    }
    WorkspaceView w;
    EXPECT_TRUE(w.scheme_act->isVisible());
    w.set_user(second.owner);
    for (QAction* a : {w.scheme_act, w.warehouse_act, w.zone_act, w.area_act, w.beat_act}) EXPECT_FALSE(a->isVisible());
}

// ---- hand-over

TEST_F(WorkspaceTest, HandOverCallsThePagesInTheirOrder) {
    WorkspaceView w;
    w.inner_stack->setCurrentIndex(idx(Page::Invoices));  // whatever the previous user left open
    PlaceholderPage::Spy spy;
    w.set_user(second.owner);

    const QString u = QStringLiteral("set_user(owner2)"), c = QStringLiteral("set_company_id(2)");
    const std::vector<std::pair<Page, QString>> expected = {
        {Page::Dashboard, u},  {Page::Users, u}, {Page::Products, u},  {Page::Categories, u},  {Page::Units, u},  {Page::Companies, u},  {Page::Customers, u},  {Page::Suppliers, u}, {Page::Warehouses, u}, {Page::CashBanks, u}, {Page::ExpenseCategories, u},
        {Page::CustomerTypes, u}, {Page::TaxRates, u}, {Page::Schemes, u}, {Page::Invoices, u},  {Page::SalesOrders, u}, {Page::PurchaseOrders, u}, {Page::PurchaseInvoices, u}, {Page::Payments, u}, {Page::CreditNotes, u}, {Page::FundTransfers, u}, {Page::Expenses, u},
        {Page::Daybook, u}, {Page::Settings, u}, {Page::Roles, u}, {Page::AuditLog, u}, {Page::StockPositionReport, u}, {Page::SchemeReport, u}, {Page::CustomerBalance, u}, {Page::VendorBalance, u}, {Page::CustomerLedger, u}, {Page::SupplierLedger, u}, {Page::AccountBalanceReport, u},
        {Page::CashBankLedger, u}, {Page::ExpenseReport, u}, {Page::GstReport, u}, {Page::GstSummary, u}, {Page::ProfitLoss, u}, {Page::BalanceSheet, u}, {Page::Zones, u}, {Page::Areas, u}, {Page::Beats, u},
        {Page::Profile, "load_user(owner2)"},
        {Page::CashBankLedger, c}, {Page::ExpenseReport, c}, {Page::CustomerLedger, c}, {Page::SupplierLedger, c}, {Page::Daybook, c}, {Page::GstReport, c}, {Page::GstSummary, c},
        {Page::CustomerForm, "set_beat_route_enabled(false)"}, {Page::SalesOrders, "set_salesman_orders_enabled(false)"},
        {Page::Update, "check_on_startup()"},
    };
    QStringList want;
    for (const auto& [index, call] : expected)
        if (is_placeholder(w, index))
            want << QString::fromLatin1(w.page(index)->metaObject()->className()).section("::", -1) + "." + call;
    EXPECT_EQ(spy.calls, want);

    EXPECT_EQ(w.company_id, 2);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    EXPECT_EQ(w.user_name_label->text(), "Owner Name");
    EXPECT_EQ(w.profile_pic->toolTip(), QStringLiteral("Owner Name  \u2014  View Profile"));
    // The forms that write audit entries hold the user; the company pages hold the company.
    for (Page form : {Page::ProductForm, Page::CustomerForm, Page::InvoiceForm, Page::SalesOrderForm, Page::PurchaseOrderForm, Page::PurchaseInvoiceForm, Page::PaymentForm, Page::CreditNoteAmountForm, Page::CreditNoteProductsForm, Page::FundTransferForm, Page::ExpenseForm})
        if (auto* p = qobject_cast<PlaceholderPage*>(w.page(form))) {
            ASSERT_TRUE(p->current_user.has_value()) << form;
            EXPECT_EQ(p->current_user->username, "owner2");
        }
    for (Page page : {Page::CustomerBalance, Page::VendorBalance, Page::AccountBalanceReport, Page::StockPositionReport, Page::SchemeReport, Page::OrvaPartners, Page::ProfitLoss, Page::BalanceSheet, Page::Warehouses, Page::Roles, Page::Users, Page::AuditLog})
        if (auto* p = qobject_cast<PlaceholderPage*>(w.page(page))) { EXPECT_EQ(p->company_id, 2) << page; }
    // The party forms check the signed-in user's rights at save.
    EXPECT_EQ(w.supplier_form_view->current_user->username, "owner2");
    EXPECT_EQ(w.customer_form_view->current_user->username, "owner2");

    // Logout hands over null: company 1, "Guest User", the forms forget the user.
    w.set_user(std::nullopt);
    EXPECT_EQ(w.company_id, 1);
    EXPECT_EQ(w.user_name_label->text(), "Guest User");
    EXPECT_EQ(w.profile_pic->toolTip(), "View Profile");
    if (auto* p = qobject_cast<PlaceholderPage*>(w.page(Page::InvoiceForm))) { EXPECT_FALSE(p->current_user.has_value()); }
}

TEST_F(WorkspaceTest, ProfileRouteAndProfileUpdate) {
    WorkspaceView w;
    w.set_user(second.owner);
    PlaceholderPage::Spy spy;
    QTest::mouseClick(w.user_name_label, Qt::LeftButton);
    EXPECT_EQ(w.current_index(), Page::Profile);
    if (is_placeholder(w, Page::Profile)) { EXPECT_EQ(spy.of("ProfileView"), QStringList{"load_user(owner2)"}); }
    User changed = second.owner;
    changed.full_name = QStringLiteral("Meera Iyer");
    emit w.profile_view->profile_updated(changed);
    EXPECT_EQ(w.current_user->full_name, "Meera Iyer");
    EXPECT_EQ(w.user_name_label->text(), "Meera Iyer");
    EXPECT_EQ(w.profile_pic->toolTip(), QStringLiteral("Meera Iyer  \u2014  View Profile"));
}

TEST_F(WorkspaceTest, UserWithoutCompanyWorksInCompanyOne) {
    WorkspaceView w;
    User u = second.owner;
    u.company_id = 0;
    w.set_user(u);
    EXPECT_EQ(w.company_id, 1);
}

// ---- gate

TEST_F(WorkspaceTest, RefusedPageShowsTheGateMessageAndStaysPut) {
    const User clerk = make_user(2, "clerk", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(clerk);
    w.on_menu_item_triggered(Page::Invoices);
    ASSERT_EQ(w.current_index(), Page::Invoices);
    struct Row {
        Page index;
        const char* text;
    };
    const Row rows[] = {
        {Page::VendorBalance, "You do not have permission to view Vendor Balance Report."},
        {Page::CashBanks, "You do not have permission to view Cash Bank."},
        {Page::Payments, "You do not have permission to view Payments/Receipts."},
        {Page::ProfitLoss, "You do not have permission to view Profit Loss (PL)."},
        {Page::Zones, "You do not have permission to view Zones."},
        {Page::Areas, "You do not have permission to view Areas."},
        {Page::Beats, "You do not have permission to view Beats."},
        {Page::Backup, "You do not have permission to view Google Drive Backup."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        dialogs::Recorder rec;
        PlaceholderPage::Spy spy;
        w.on_menu_item_triggered(r.index);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Warning);
        EXPECT_EQ(rec.shown[0].title, "Access Denied");
        EXPECT_EQ(rec.shown[0].text, QString::fromLatin1(r.text));
        EXPECT_EQ(w.current_index(), Page::Invoices);
        EXPECT_TRUE(spy.calls.isEmpty());
    }
}

TEST_F(WorkspaceTest, NewInvoiceNeedsTheCreateRightAndStaysSilentWithoutIt) {
    const User viewer = make_user(2, "viewer", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(viewer);
    dialogs::Recorder rec;
    QTest::keyClick(&w, Qt::Key_N);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    EXPECT_TRUE(rec.shown.empty());
    QTest::keyClick(&w, Qt::Key_I);
    EXPECT_EQ(w.current_index(), Page::Invoices);

    const User maker = make_user(2, "maker", {{"invoices", {"view", "create"}}});
    w.set_user(maker);
    PlaceholderPage::Spy spy;
    QTest::keyClick(&w, Qt::Key_N);
    EXPECT_EQ(w.current_index(), Page::InvoiceForm);
    if (is_placeholder(w, Page::InvoiceForm)) { EXPECT_EQ(spy.of("InvoiceFormView"), QStringList{"load_invoice(null,2)"}); }
}

TEST_F(WorkspaceTest, RoleWithoutModuleRowFallsBackToItsGlobalViewFlag) {
    const User broad = make_user(2, "broad", {}, true);
    WorkspaceView w;
    w.set_user(broad);
    dialogs::Recorder rec;
    w.on_menu_item_triggered(Page::StockPositionReport);
    EXPECT_EQ(w.current_index(), Page::StockPositionReport);
    EXPECT_TRUE(rec.shown.empty());
    // Seeing every module is still not enough for the cloud backup: it uploads every company's data.
    w.on_menu_item_triggered(Page::Backup);
    EXPECT_EQ(w.current_index(), Page::StockPositionReport);
    EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Google Drive Backup."});
}

TEST_F(WorkspaceTest, OwnerPassesEveryGateAndThePageIsLoadedForTheCompany) {
    WorkspaceView w;
    w.set_user(second.owner);
    dialogs::Recorder rec;
    for (const PageInfo& p : page_registry()) {
        if (p.key.isEmpty() && !p.owner_only) continue;
        SCOPED_TRACE(p.page);
        w.on_menu_item_triggered(Page::Dashboard);
        PlaceholderPage::Spy spy;
        w.on_menu_item_triggered(p.page);
        EXPECT_EQ(w.current_index(), p.page);
        if (p.opening == Opening::Load && is_placeholder(w, p.page)) { EXPECT_FALSE(spy.calls.isEmpty()); }
    }
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(WorkspaceTest, OpeningLoadsRunWithTheCompany) {
    WorkspaceView w;
    w.set_user(second.owner);
    struct Row {
        Page index;
        const char* call;
    };
    const Row rows[] = {
        {Page::Customers, "CustomersView.load_customers(2)"},        {Page::Settings, "SettingsView.refresh(2)"},
        {Page::CustomerBalance, "PartyBalanceReportView.load_report(2)"},  {Page::CustomerLedger, "PartyLedgerView.set_company_id(2)"},
        {Page::Daybook, "DaybookView.set_company_id(2)"},          {Page::OrvaPartners, "OrvaPartnersView.refresh_partners()"},
        {Page::Backup, "BackupView.load_settings()"},             {Page::SalesmanOrders, "SalesmanOrdersView.load_firebase_orders(2)"},
        {Page::AuditLog, "AuditLogView.load_logs(2)"},              {Page::Beats, "BeatsView.load_beats(2)"},
    };
    for (const Row& r : rows) {
        if (!is_placeholder(w, r.index)) continue;
        PlaceholderPage::Spy spy;
        w.on_menu_item_triggered(r.index);
        EXPECT_EQ(spy.calls, QStringList{QString::fromLatin1(r.call)}) << r.index;
    }
    if (auto* p = qobject_cast<PlaceholderPage*>(w.page(Page::OrvaPartners))) { EXPECT_EQ(p->company_id, 2); }
    // Pages without an opening load are only shown.
    PlaceholderPage::Spy spy;
    for (Page index : {Page::Dashboard, Page::About, Page::Update}) {
        w.on_menu_item_triggered(index);
        EXPECT_EQ(w.current_index(), index);
    }
    EXPECT_TRUE(spy.calls.isEmpty());
}

// ---- routes

struct RouteRow {
    const char* name;
    std::function<void(WorkspaceView&)> signal;
    Page page;
    QStringList calls;
};

TEST_F(WorkspaceTest, EveryRoutedSignalLandsOnItsPageLoadedForTheCompany) {
    const std::vector<RouteRow> rows = {
        {"add product", [](auto& w) { emit w.products_view->add_product_clicked(); }, Page::ProductForm,
         {"ProductFormView.load_lookups(2)", "ProductFormView.load_product(null,2)"}},
        {"edit product", [](auto& w) { emit w.products_view->edit_product_clicked(7); }, Page::ProductForm,
         {"ProductFormView.load_lookups(2)", "ProductFormView.load_product(7,2)"}},
        {"import products", [](auto& w) { emit w.products_view->import_clicked(); }, Page::ImportProducts, {"ImportProductsView.clear_preview(2)"}},
        {"add customer", [](auto& w) { emit w.customers_view->add_customer_clicked(); }, Page::CustomerForm, {"CustomerFormView.load_customer(null,2)"}},
        {"edit customer", [](auto& w) { emit w.customers_view->edit_customer_clicked(5); }, Page::CustomerForm, {"CustomerFormView.load_customer(5,2)"}},
        {"import customers", [](auto& w) { emit w.customers_view->import_customers_clicked(); }, Page::ImportCustomers, {"ImportCustomersView.load(2)"}},
        {"add supplier", [](auto& w) { emit w.suppliers_view->add_supplier_clicked(); }, Page::SupplierForm, {"SupplierFormView.load_supplier(null,2)"}},
        {"edit supplier", [](auto& w) { emit w.suppliers_view->edit_supplier_clicked(4); }, Page::SupplierForm, {"SupplierFormView.load_supplier(4,2)"}},
        {"import suppliers", [](auto& w) { emit w.suppliers_view->import_suppliers_clicked(); }, Page::ImportSuppliers, {"ImportSuppliersView.load(2)"}},
        {"add invoice", [](auto& w) { emit w.invoices_view->add_invoice_clicked(); }, Page::InvoiceForm, {"InvoiceFormView.load_invoice(null,2)"}},
        {"edit invoice", [](auto& w) { emit w.invoices_view->edit_invoice_clicked(3); }, Page::InvoiceForm, {"InvoiceFormView.load_invoice(3,2)"}},
        {"print invoice", [](auto& w) { emit w.invoices_view->print_preview_clicked(3); }, Page::InvoicePrintPreview,
         {"InvoicePrintPreviewView.load_invoice(3,2)"}},
        {"import invoices", [](auto& w) { emit w.invoices_view->import_invoices_clicked(); }, Page::ImportInvoices, {"ImportInvoicesView.clear_preview(2)"}},
        {"add order", [](auto& w) { emit w.sales_orders_view->add_so_clicked(); }, Page::SalesOrderForm, {"SalesOrderFormView.load_so(null,2)"}},
        {"edit order", [](auto& w) { emit w.sales_orders_view->edit_so_clicked(8); }, Page::SalesOrderForm, {"SalesOrderFormView.load_so(8,2)"}},
        {"print order", [](auto& w) { emit w.sales_orders_view->print_preview_clicked(8); }, Page::SalesOrderPrintPreview,
         {"SalesOrderPrintPreviewView.load_so(8,2)"}},
        {"salesman orders", [](auto& w) { emit w.sales_orders_view->salesman_orders_clicked(); }, Page::SalesmanOrders,
         {"SalesmanOrdersView.load_firebase_orders(2)"}},
        {"add po", [](auto& w) { emit w.purchase_orders_view->add_po_clicked(); }, Page::PurchaseOrderForm, {"PurchaseOrderFormView.load_po(null,2)"}},
        {"edit po", [](auto& w) { emit w.purchase_orders_view->edit_po_clicked(2); }, Page::PurchaseOrderForm, {"PurchaseOrderFormView.load_po(2,2)"}},
        {"print po", [](auto& w) { emit w.purchase_orders_view->print_preview_clicked(2); }, Page::PurchaseOrderPrintPreview,
         {"PurchaseOrderPrintPreviewView.load_po(2,2)"}},
        {"add pi", [](auto& w) { emit w.purchase_invoices_view->add_invoice_clicked(); }, Page::PurchaseInvoiceForm,
         {"PurchaseInvoiceFormView.load_invoice(null,2)"}},
        {"edit pi", [](auto& w) { emit w.purchase_invoices_view->edit_invoice_clicked(6); }, Page::PurchaseInvoiceForm,
         {"PurchaseInvoiceFormView.load_invoice(6,2)"}},
        {"print pi", [](auto& w) { emit w.purchase_invoices_view->print_preview_clicked(6); }, Page::PurchaseInvoicePrintPreview,
         {"PurchaseInvoicePrintPreviewView.load_invoice(6,2)"}},
        {"add payment", [](auto& w) { emit w.payments_view->add_clicked("Payment"); }, Page::PaymentForm,
         {"PaymentFormView.load_payment(null,Payment,2)"}},
        {"edit payment", [](auto& w) { emit w.payments_view->edit_clicked(4); }, Page::PaymentForm, {"PaymentFormView.load_payment(4,Receipt,2)"}},
        {"print payment", [](auto& w) { emit w.payments_view->print_clicked(4); }, Page::PaymentPrintPreview, {"PaymentPrintPreviewView.load_payment(4,2)"}},
        {"add products credit note", [](auto& w) { emit w.creditnotes_view->add_clicked("Credit Note", "Products"); }, Page::CreditNoteProductsForm,
         {"CreditNoteProductsFormView.load_note(null,Credit Note,2)"}},
        {"add amount debit note", [](auto& w) { emit w.creditnotes_view->add_clicked("Debit Note", "Amount"); }, Page::CreditNoteAmountForm,
         {"CreditNoteAmountFormView.load_note(null,Debit Note,2)"}},
        {"print note", [](auto& w) { emit w.creditnotes_view->print_clicked(9); }, Page::CreditNotePrintPreview, {"CreditNotePrintPreviewView.load_note(9,2)"}},
        {"add transfer", [](auto& w) { emit w.fund_transfers_view->add_clicked(); }, Page::FundTransferForm, {"FundTransferFormView.load_transfer(null,2)"}},
        {"edit transfer", [](auto& w) { emit w.fund_transfers_view->edit_clicked(1); }, Page::FundTransferForm, {"FundTransferFormView.load_transfer(1,2)"}},
        {"print transfer", [](auto& w) { emit w.fund_transfers_view->print_clicked(1); }, Page::ContraPrintPreview,
         {"ContraPrintPreviewView.load_transfer(1,2)"}},
        {"add expense", [](auto& w) { emit w.expenses_view->add_clicked(); }, Page::ExpenseForm, {"ExpenseFormView.load_expense(null,2)"}},
        {"edit expense", [](auto& w) { emit w.expenses_view->edit_clicked(2); }, Page::ExpenseForm, {"ExpenseFormView.load_expense(2,2)"}},
        {"print expense", [](auto& w) { emit w.expenses_view->print_clicked(2); }, Page::ExpensePrintPreview, {"ExpensePrintPreviewView.load_expense(2,2)"}},
        {"dashboard preview", [](auto& w) { emit w.dashboard_content->invoice_preview_requested(3); }, Page::InvoicePrintPreview,
         {"InvoicePrintPreviewView.load_invoice(3,2)"}},
        {"dashboard product", [](auto& w) { emit w.dashboard_content->product_edit_requested(7); }, Page::ProductForm,
         {"ProductFormView.load_lookups(2)", "ProductFormView.load_product(7,2)"}},
        {"dashboard navigate", [](auto& w) { emit w.dashboard_content->navigate_requested(26); }, Page::Suppliers,
         {"SuppliersView.load_suppliers(2)"}},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    dialogs::Recorder rec;  // pages that warn on opening (a company without a cloud code) answer here
    for (const RouteRow& r : rows) {
        SCOPED_TRACE(r.name);
        w.on_menu_item_triggered(Page::Dashboard);
        PlaceholderPage::Spy spy;
        r.signal(w);
        EXPECT_EQ(w.current_index(), r.page);
        if (is_placeholder(w, r.page)) { EXPECT_EQ(spy.calls, r.calls); }
    }
}

TEST_F(WorkspaceTest, DashboardNavigationGoesThroughTheGate) {
    const User clerk = make_user(2, "clerk", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(clerk);
    dialogs::Recorder rec;
    emit w.dashboard_content->navigate_requested(26);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Suppliers."});
}

struct ReturnRow {
    Page page;
    std::function<void(WorkspaceView&)> save;  // save_success or import_finished; empty for previews
    std::function<void(WorkspaceView&)> cancel;
    Page list;
    const char* reload;
};

TEST_F(WorkspaceTest, SaveReloadsTheListAndCancelGoesBackWithoutReloading) {
    const std::vector<ReturnRow> rows = {
        {Page::ProductForm, [](auto& w) { emit w.product_form_view->save_success(); }, [](auto& w) { emit w.product_form_view->cancelled(); }, Page::Products,
         "ProductsView.load_products(2)"},
        {Page::ImportProducts, [](auto& w) { emit w.import_products_view->import_finished(); }, [](auto& w) { emit w.import_products_view->cancelled(); },
         Page::Products, "ProductsView.load_products(2)"},
        {Page::CustomerForm, [](auto& w) { emit w.customer_form_view->save_success(); }, [](auto& w) { emit w.customer_form_view->cancelled(); }, Page::Customers,
         "CustomersView.load_customers(2)"},
        {Page::ImportCustomers, [](auto& w) { emit w.import_customers_view->import_finished(); },
         [](auto& w) { emit w.import_customers_view->cancelled(); }, Page::Customers, "CustomersView.load_customers(2)"},
        {Page::SupplierForm, [](auto& w) { emit w.supplier_form_view->save_success(); }, [](auto& w) { emit w.supplier_form_view->cancelled(); }, Page::Suppliers,
         "SuppliersView.load_suppliers(2)"},
        {Page::ImportSuppliers, [](auto& w) { emit w.import_suppliers_view->import_finished(); },
         [](auto& w) { emit w.import_suppliers_view->cancelled(); }, Page::Suppliers, "SuppliersView.load_suppliers(2)"},
        {Page::InvoiceForm, [](auto& w) { emit w.invoice_form_view->save_success(); }, [](auto& w) { emit w.invoice_form_view->cancelled(); }, Page::Invoices,
         "InvoicesView.load_invoices(2)"},
        {Page::InvoicePrintPreview, {}, [](auto& w) { emit w.invoice_print_preview_view->cancelled(); }, Page::Invoices, ""},
        {Page::ImportInvoices, [](auto& w) { emit w.import_invoices_view->import_finished(); }, [](auto& w) { emit w.import_invoices_view->cancelled(); },
         Page::Invoices, "InvoicesView.load_invoices(2)"},
        {Page::SalesOrderForm, [](auto& w) { emit w.sales_order_form_view->save_success(); }, [](auto& w) { emit w.sales_order_form_view->cancelled(); },
         Page::SalesOrders, "SalesOrdersView.load_orders(2)"},
        {Page::SalesOrderPrintPreview, {}, [](auto& w) { emit w.sales_order_print_preview_view->cancelled(); }, Page::SalesOrders, ""},
        {Page::SalesmanOrders, {}, [](auto& w) { emit w.salesman_orders_view->cancelled(); }, Page::SalesOrders, ""},
        {Page::PurchaseOrderForm, [](auto& w) { emit w.purchase_order_form_view->save_success(); },
         [](auto& w) { emit w.purchase_order_form_view->cancelled(); }, Page::PurchaseOrders, "PurchaseOrdersView.load_orders(2)"},
        {Page::PurchaseOrderPrintPreview, {}, [](auto& w) { emit w.purchase_order_print_preview_view->cancelled(); }, Page::PurchaseOrders, ""},
        {Page::PurchaseInvoiceForm, [](auto& w) { emit w.purchase_invoice_form_view->save_success(); },
         [](auto& w) { emit w.purchase_invoice_form_view->cancelled(); }, Page::PurchaseInvoices, "PurchaseInvoicesView.load_invoices(2)"},
        {Page::PurchaseInvoicePrintPreview, {}, [](auto& w) { emit w.purchase_invoice_print_preview_view->cancelled(); }, Page::PurchaseInvoices, ""},
        {Page::PaymentForm, [](auto& w) { emit w.payment_form_view->save_success(); }, [](auto& w) { emit w.payment_form_view->cancelled(); }, Page::Payments,
         "PaymentsView.load_payments(2)"},
        {Page::PaymentPrintPreview, {}, [](auto& w) { emit w.payment_preview->cancelled(); }, Page::Payments, ""},
        {Page::CreditNoteAmountForm, [](auto& w) { emit w.creditnote_amount_form->save_success(); }, [](auto& w) { emit w.creditnote_amount_form->cancelled(); },
         Page::CreditNotes, "CreditNotesView.load_notes(2)"},
        {Page::CreditNoteProductsForm, [](auto& w) { emit w.creditnote_products_form->save_success(); },
         [](auto& w) { emit w.creditnote_products_form->cancelled(); }, Page::CreditNotes, "CreditNotesView.load_notes(2)"},
        {Page::CreditNotePrintPreview, {}, [](auto& w) { emit w.creditnote_preview->cancelled(); }, Page::CreditNotes, ""},
        {Page::FundTransferForm, [](auto& w) { emit w.fund_transfer_form->save_success(); }, [](auto& w) { emit w.fund_transfer_form->cancelled(); }, Page::FundTransfers,
         "FundTransfersView.load_transfers(2)"},
        {Page::ContraPrintPreview, {}, [](auto& w) { emit w.contra_preview->cancelled(); }, Page::FundTransfers, ""},
        {Page::ExpenseForm, [](auto& w) { emit w.expense_form->save_success(); }, [](auto& w) { emit w.expense_form->cancelled(); }, Page::Expenses,
         "ExpensesView.load_expenses(2)"},
        {Page::ExpensePrintPreview, {}, [](auto& w) { emit w.expense_preview->cancelled(); }, Page::Expenses, ""},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    for (const ReturnRow& r : rows) {
        SCOPED_TRACE(r.page);
        w.on_menu_item_triggered(r.list);
        w.on_menu_item_triggered(Page::Dashboard);
        PlaceholderPage::Spy spy;
        r.cancel(w);
        EXPECT_EQ(w.current_index(), r.list);
        EXPECT_TRUE(spy.calls.isEmpty());
        if (!r.save) continue;
        w.on_menu_item_triggered(Page::Dashboard);
        r.save(w);
        EXPECT_EQ(w.current_index(), r.list);
        if (is_placeholder(w, r.list)) { EXPECT_EQ(spy.calls, QStringList{QString::fromLatin1(r.reload)}); }
    }
}

TEST_F(WorkspaceTest, BackToAListNotYetLoadedForThisCompanyLoadsItFirst) {
    WorkspaceView w;
    const auto first_owner = [] {
        Session s;
        return database::first<User>(s, QStringLiteral("username = ?"), {QStringLiteral("first")});
    }();
    w.set_user(first_owner);
    w.on_menu_item_triggered(Page::Invoices);  // the list now holds company 1's rows
    w.set_user(second.owner);
    QTest::keyClick(&w, Qt::Key_N);
    ASSERT_EQ(w.current_index(), Page::InvoiceForm);
    PlaceholderPage::Spy spy;
    emit w.invoice_form_view->cancelled();
    EXPECT_EQ(w.current_index(), Page::Invoices);
    if (is_placeholder(w, Page::Invoices)) { EXPECT_EQ(spy.calls, QStringList{"InvoicesView.load_invoices(2)"}); }
    // Once loaded, a second Back does not load again.
    spy.calls.clear();
    emit w.invoice_form_view->cancelled();
    EXPECT_TRUE(spy.calls.isEmpty());
}

TEST_F(WorkspaceTest, SalesmanOrdersImportRefreshesTheListWithoutLeaving) {
    WorkspaceView w;
    w.set_user(second.owner);
    dialogs::Recorder rec;
    emit w.sales_orders_view->salesman_orders_clicked();
    ASSERT_EQ(w.current_index(), Page::SalesmanOrders);
    PlaceholderPage::Spy spy;
    emit w.salesman_orders_view->orders_imported();
    EXPECT_EQ(w.current_index(), Page::SalesmanOrders);
    if (is_placeholder(w, Page::SalesOrders)) { EXPECT_EQ(spy.calls, QStringList{"SalesOrdersView.load_orders(2)"}); }
    spy.calls.clear();
    emit w.salesman_orders_view->cancelled();
    EXPECT_EQ(w.current_index(), Page::SalesOrders);
    EXPECT_TRUE(spy.calls.isEmpty());
}

TEST_F(WorkspaceTest, NoteEditOpensTheFormOfItsKindWithItsVoucherType) {
    const qint64 debit_products = add_note(2, "Debit Note", "Products");
    const qint64 credit_amount = add_note(2, "Credit Note", "Amount");
    const qint64 other_company = add_note(1, "Credit Note", "Products");
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::CreditNotes);
    PlaceholderPage::Spy spy;
    emit w.creditnotes_view->edit_clicked(debit_products);
    EXPECT_EQ(w.current_index(), Page::CreditNoteProductsForm);
    if (!is_placeholder(w, Page::CreditNoteProductsForm)) {
        EXPECT_EQ(w.creditnote_products_form->voucher_no_input->text(), "CN-0001");
        EXPECT_EQ(w.creditnote_products_form->title_label->text(), "Edit Debit Note (Products)");
    }
    // Print from the list shows the note on the preview page.
    w.on_menu_item_triggered(Page::CreditNotes);
    emit w.creditnotes_view->print_clicked(debit_products);
    EXPECT_EQ(w.current_index(), Page::CreditNotePrintPreview);
    if (!is_placeholder(w, Page::CreditNotePrintPreview)) { EXPECT_EQ(w.creditnote_preview->voucher_number(), "CN-0001"); }
    spy.calls.clear();
    w.on_menu_item_triggered(Page::CreditNotes);
    emit w.creditnotes_view->edit_clicked(debit_products);
    emit w.creditnotes_view->edit_clicked(credit_amount);
    EXPECT_EQ(w.current_index(), Page::CreditNoteAmountForm);
    if (is_placeholder(w, Page::CreditNoteAmountForm) && is_placeholder(w, Page::CreditNoteProductsForm)) {
        EXPECT_EQ(spy.calls, (QStringList{QStringLiteral("CreditNoteProductsFormView.load_note(%1,Debit Note,2)").arg(debit_products),
                                          QStringLiteral("CreditNoteAmountFormView.load_note(%1,Credit Note,2)").arg(credit_amount)}));
    }
    // A note that is missing, or another company's, leaves everything as it was.
    w.on_menu_item_triggered(Page::CreditNotes);
    spy.calls.clear();
    emit w.creditnotes_view->edit_clicked(9999);
    emit w.creditnotes_view->edit_clicked(other_company);
    EXPECT_EQ(w.current_index(), Page::CreditNotes);
    EXPECT_TRUE(spy.calls.isEmpty());
}

// ---- conversions

TEST_F(WorkspaceTest, SalesOrderConversionReportsItsResult) {
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::SalesOrders);
    {
        // The real converter: an order that is not there is a failure, shown, that changes nothing.
        dialogs::Recorder rec;
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Conversion Failed");
        EXPECT_EQ(rec.shown[0].text, "Sales Order #4 not found.");
        EXPECT_EQ(w.current_index(), Page::SalesOrders);
    }
    {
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
        w.so_converter = [&](qint64 so, qint64 company, const std::optional<User>& user) {
            EXPECT_EQ(so, 4);
            EXPECT_EQ(company, 2);
            EXPECT_EQ(user->username, second.owner.username);  // the acting user converts
            ConversionResult r;
            r.ok = true;
            r.invoice_id = 11;
            r.invoice_number = QStringLiteral("INV-0011");
            return r;
        };
        dialogs::Recorder rec;
        PlaceholderPage::Spy spy;
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Information);
        EXPECT_EQ(rec.shown[0].title, "Converted");
        EXPECT_EQ(rec.shown[0].text, "Sales Order converted to Invoice INV-0011 successfully.");
        EXPECT_EQ(w.current_index(), Page::Invoices);
        if (is_placeholder(w, Page::Invoices) && is_placeholder(w, Page::SalesOrders)) {
            EXPECT_EQ(spy.calls, (QStringList{"SalesOrdersView.load_orders(2)", "InvoicesView.load_invoices(2)"}));
        }
    }
}

TEST_F(WorkspaceTest, StockShortConversionShowsTheStockWarning) {
    struct Row {
        std::optional<QString> attempted;
    };
    for (const Row& row : {Row{std::nullopt}, Row{QStringLiteral("12 Pcs")}}) {
        WorkspaceView w;
        w.set_user(second.owner);
        w.on_menu_item_triggered(Page::SalesOrders);
        w.so_converter = [row](qint64, qint64, const std::optional<User>&) {
            ConversionResult r;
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
        rec.on_exec = [&](QDialog* d) {
            ++dialogs_run;
            for (QLabel* l : d->findChildren<QLabel*>()) texts << l->text();
            return int(QDialog::Accepted);
        };
        PlaceholderPage::Spy spy;
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        EXPECT_EQ(dialogs_run, 1);
        EXPECT_TRUE(rec.shown.empty());
        EXPECT_TRUE(texts.join("|").contains("Tea 250g"));
        EXPECT_TRUE(texts.join("|").contains("5 Pcs"));
        EXPECT_TRUE(texts.join("|").contains(WorkspaceView::STOCK_CONVERT_MESSAGE));
        EXPECT_EQ(texts.join("|").contains("12 Pcs"), row.attempted.has_value());
        EXPECT_EQ(w.current_index(), Page::SalesOrders);
        EXPECT_TRUE(spy.calls.isEmpty());
    }
}

TEST_F(WorkspaceTest, PurchaseOrderConversionReportsItsResult) {
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::PurchaseOrders);
    {
        dialogs::Recorder rec;
        emit w.purchase_orders_view->convert_to_pi_clicked(3);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Conversion Failed");
        EXPECT_EQ(rec.shown[0].text, QStringLiteral("Purchase Order #3 not found."));
        EXPECT_EQ(w.current_index(), Page::PurchaseOrders);
    }
    std::optional<User> acting;
    w.po_converter = [&](qint64, qint64, const std::optional<User>& user) {
        acting = user;
        ConversionResult r;
        r.ok = true;
        r.invoice_number = QStringLiteral("PI-0002");
        return r;
    };
    dialogs::Recorder rec;
    PlaceholderPage::Spy spy;
    emit w.purchase_orders_view->convert_to_pi_clicked(3);
    EXPECT_EQ(rec.texts(), QStringList{"Purchase Order converted to Purchase Invoice PI-0002 successfully."});
    ASSERT_TRUE(acting);
    EXPECT_EQ(acting->username, second.owner.username);
    EXPECT_EQ(w.current_index(), Page::PurchaseInvoices);
    if (is_placeholder(w, Page::PurchaseOrders) && is_placeholder(w, Page::PurchaseInvoices)) {
        EXPECT_EQ(spy.calls, (QStringList{"PurchaseOrdersView.load_orders(2)", "PurchaseInvoicesView.load_invoices(2)"}));
    }
}

// ---- daybook routes

TEST_F(WorkspaceTest, DaybookEditReturnsToTheDaybookAndTheNormalRoutesComeBack) {
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::Daybook);
    PlaceholderPage::Spy spy;
    emit w.daybook_view->edit_requested("Sales Invoice", 5);
    EXPECT_EQ(w.current_index(), Page::InvoiceForm);
    emit w.invoice_form_view->save_success();
    EXPECT_EQ(w.current_index(), Page::Daybook);
    if (is_placeholder(w, Page::InvoiceForm) && is_placeholder(w, Page::Daybook)) {
        EXPECT_EQ(spy.calls, (QStringList{"InvoiceFormView.load_invoice(5,2)", "DaybookView.refresh()"}));
    }

    // From its own list the invoice form returns to the list again, on save and on cancel.
    emit w.invoices_view->edit_invoice_clicked(6);
    spy.calls.clear();
    emit w.invoice_form_view->save_success();
    EXPECT_EQ(w.current_index(), Page::Invoices);
    if (is_placeholder(w, Page::Invoices)) { EXPECT_EQ(spy.calls, QStringList{"InvoicesView.load_invoices(2)"}); }
    emit w.invoices_view->edit_invoice_clicked(6);
    emit w.invoice_form_view->cancelled();
    EXPECT_EQ(w.current_index(), Page::Invoices);
}

TEST_F(WorkspaceTest, DaybookEditCancelReturnsWithoutRefreshing) {
    struct Row {
        const char* vtype;
        Page page;
        std::function<void(WorkspaceView&)> cancel;
        std::function<void(WorkspaceView&)> from_list;
        Page list;
    };
    const Row rows[] = {
        {"Sales Order", Page::SalesOrderForm, [](auto& w) { emit w.sales_order_form_view->cancelled(); },
         [](auto& w) { emit w.sales_orders_view->edit_so_clicked(1); }, Page::SalesOrders},
        {"Purchase Invoice", Page::PurchaseInvoiceForm, [](auto& w) { emit w.purchase_invoice_form_view->cancelled(); },
         [](auto& w) { emit w.purchase_invoices_view->edit_invoice_clicked(1); }, Page::PurchaseInvoices},
        {"Purchase Order", Page::PurchaseOrderForm, [](auto& w) { emit w.purchase_order_form_view->cancelled(); },
         [](auto& w) { emit w.purchase_orders_view->edit_po_clicked(1); }, Page::PurchaseOrders},
        {"Payment", Page::PaymentForm, [](auto& w) { emit w.payment_form_view->cancelled(); },
         [](auto& w) { emit w.payments_view->edit_clicked(1); }, Page::Payments},
        {"Receipt", Page::PaymentForm, [](auto& w) { emit w.payment_form_view->cancelled(); },
         [](auto& w) { emit w.payments_view->edit_clicked(1); }, Page::Payments},
        {"Fund Transfer", Page::FundTransferForm, [](auto& w) { emit w.fund_transfer_form->cancelled(); },
         [](auto& w) { emit w.fund_transfers_view->edit_clicked(1); }, Page::FundTransfers},
        {"Expense", Page::ExpenseForm, [](auto& w) { emit w.expense_form->cancelled(); }, [](auto& w) { emit w.expenses_view->edit_clicked(1); }, Page::Expenses},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vtype);
        w.on_menu_item_triggered(r.list);
        w.on_menu_item_triggered(Page::Daybook);
        PlaceholderPage::Spy spy;
        emit w.daybook_view->edit_requested(r.vtype, 1);
        EXPECT_EQ(w.current_index(), r.page);
        r.cancel(w);
        EXPECT_EQ(w.current_index(), Page::Daybook);
        EXPECT_FALSE(spy.calls.contains("DaybookView.refresh()"));
        r.from_list(w);
        r.cancel(w);
        EXPECT_EQ(w.current_index(), r.list);
    }
}

TEST_F(WorkspaceTest, DaybookOpensNotesByTheirKind) {
    const qint64 debit_products = add_note(2, "Debit Note", "Products");
    const qint64 credit_amount = add_note(2, "Credit Note", "Amount");
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(Page::Daybook);
    PlaceholderPage::Spy spy;
    emit w.daybook_view->edit_requested("Debit Note", debit_products);
    EXPECT_EQ(w.current_index(), Page::CreditNoteProductsForm);
    emit w.creditnote_products_form->save_success();
    EXPECT_EQ(w.current_index(), Page::Daybook);
    emit w.daybook_view->edit_requested("Credit Note", credit_amount);
    EXPECT_EQ(w.current_index(), Page::CreditNoteAmountForm);
    emit w.creditnote_amount_form->cancelled();
    EXPECT_EQ(w.current_index(), Page::Daybook);
    if (is_placeholder(w, Page::CreditNoteAmountForm) && is_placeholder(w, Page::CreditNoteProductsForm)) {
        EXPECT_TRUE(spy.calls.contains(QStringLiteral("CreditNoteProductsFormView.load_note(%1,Debit Note,2)").arg(debit_products)));
    }

    // A missing note or an unknown voucher type leaves everything as it was.
    spy.calls.clear();
    emit w.daybook_view->edit_requested("Credit Note", 9999);
    emit w.daybook_view->edit_requested("Journal", 1);
    emit w.daybook_view->print_requested("Journal", 1);
    EXPECT_EQ(w.current_index(), Page::Daybook);
    EXPECT_TRUE(spy.calls.isEmpty());
    // The note form is back on its normal route.
    emit w.creditnote_amount_form->cancelled();
    EXPECT_EQ(w.current_index(), Page::CreditNotes);
}

TEST_F(WorkspaceTest, DaybookPrintReturnsToTheDaybookOnceAndThenToTheList) {
    struct Row {
        const char* vtype;
        Page page;
        std::function<void(WorkspaceView&)> back;
        std::function<void(WorkspaceView&)> from_list;
        Page list;
        const char* load;
    };
    const Row rows[] = {
        {"Sales Invoice", Page::InvoicePrintPreview, [](auto& w) { emit w.invoice_print_preview_view->cancelled(); },
         [](auto& w) { emit w.invoices_view->print_preview_clicked(2); }, Page::Invoices, "InvoicePrintPreviewView.load_invoice(2,2)"},
        {"Sales Order", Page::SalesOrderPrintPreview, [](auto& w) { emit w.sales_order_print_preview_view->cancelled(); },
         [](auto& w) { emit w.sales_orders_view->print_preview_clicked(2); }, Page::SalesOrders, "SalesOrderPrintPreviewView.load_so(2,2)"},
        {"Purchase Invoice", Page::PurchaseInvoicePrintPreview, [](auto& w) { emit w.purchase_invoice_print_preview_view->cancelled(); },
         [](auto& w) { emit w.purchase_invoices_view->print_preview_clicked(2); }, Page::PurchaseInvoices,
         "PurchaseInvoicePrintPreviewView.load_invoice(2,2)"},
        {"Purchase Order", Page::PurchaseOrderPrintPreview, [](auto& w) { emit w.purchase_order_print_preview_view->cancelled(); },
         [](auto& w) { emit w.purchase_orders_view->print_preview_clicked(2); }, Page::PurchaseOrders, "PurchaseOrderPrintPreviewView.load_po(2,2)"},
        {"Payment", Page::PaymentPrintPreview, [](auto& w) { emit w.payment_preview->cancelled(); }, [](auto& w) { emit w.payments_view->print_clicked(2); },
         Page::Payments, "PaymentPrintPreviewView.load_payment(2,2)"},
        {"Receipt", Page::PaymentPrintPreview, [](auto& w) { emit w.payment_preview->cancelled(); }, [](auto& w) { emit w.payments_view->print_clicked(2); },
         Page::Payments, "PaymentPrintPreviewView.load_payment(2,2)"},
        {"Debit Note", Page::CreditNotePrintPreview, [](auto& w) { emit w.creditnote_preview->cancelled(); },
         [](auto& w) { emit w.creditnotes_view->print_clicked(2); }, Page::CreditNotes, "CreditNotePrintPreviewView.load_note(2,2)"},
        {"Fund Transfer", Page::ContraPrintPreview, [](auto& w) { emit w.contra_preview->cancelled(); },
         [](auto& w) { emit w.fund_transfers_view->print_clicked(2); }, Page::FundTransfers, "ContraPrintPreviewView.load_transfer(2,2)"},
        {"Expense", Page::ExpensePrintPreview, [](auto& w) { emit w.expense_preview->cancelled(); }, [](auto& w) { emit w.expenses_view->print_clicked(2); },
         Page::Expenses, "ExpensePrintPreviewView.load_expense(2,2)"},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vtype);
        w.on_menu_item_triggered(r.list);
        w.on_menu_item_triggered(Page::Daybook);
        PlaceholderPage::Spy spy;
        emit w.daybook_view->print_requested(r.vtype, 2);
        EXPECT_EQ(w.current_index(), r.page);
        if (is_placeholder(w, r.page)) { EXPECT_EQ(spy.calls, QStringList{QString::fromLatin1(r.load)}); }
        r.back(w);
        EXPECT_EQ(w.current_index(), Page::Daybook);
        r.from_list(w);
        r.back(w);
        EXPECT_EQ(w.current_index(), r.list);
    }
}

// ---- shortcuts

TEST_F(WorkspaceTest, EveryShortcutKeyOpensItsPageThroughTheGate) {
    WorkspaceView w;
    w.set_user(second.owner);
    for (const ShortcutRow& row : SHORTCUTS()) {
        if (row.section() || row.toggle) continue;
        SCOPED_TRACE(row.key.toStdString());
        w.on_menu_item_triggered(row.page == Page::Dashboard ? Page::Invoices : Page::Dashboard);
        QTest::keyClick(&w, row.key.at(0).toLower().toLatin1());
        EXPECT_EQ(w.current_index(), row.page);
    }
    // Shift does not matter; keys without an entry, digits and punctuation do nothing.
    w.on_menu_item_triggered(Page::Dashboard);
    QTest::keyClick(&w, Qt::Key_I, Qt::ShiftModifier);
    EXPECT_EQ(w.current_index(), Page::Invoices);
    dialogs::Recorder rec;
    for (char key : {'c', 'q', '5', '.', ','}) QTest::keyClick(&w, key);
    EXPECT_EQ(w.current_index(), Page::Invoices);
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_FALSE(w.shortcuts_sidebar->_expanded);
}

TEST_F(WorkspaceTest, ShortcutKeyWithoutTheRightShowsAccessDenied) {
    const User clerk = make_user(2, "clerk", {{"products", {"view"}}});
    WorkspaceView w;
    w.set_user(clerk);
    dialogs::Recorder rec;
    QTest::keyClick(&w, Qt::Key_I);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Invoices."});
    QTest::keyClick(&w, Qt::Key_M);
    EXPECT_EQ(w.current_index(), Page::Products);
}

TEST_F(WorkspaceTest, KeysTypedIntoAFieldStayInTheField) {
    WorkspaceView w;
    w.set_user(second.owner);
    auto* box = new QLineEdit(w.page(Page::About));
    w.page(Page::About)->layout()->addWidget(box);
    w.on_menu_item_triggered(Page::About);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);
    w.shortcuts_sidebar->expand();

    QTest::keyClicks(box, "i");
    EXPECT_EQ(box->text(), "i");
    // Even a key that reaches the workspace is left alone while a field has the focus.
    for (int key : {int(Qt::Key_I), int(Qt::Key_Escape), int(Qt::Key_Question)}) QTest::keyClick(&w, Qt::Key(key));
    EXPECT_EQ(w.current_index(), Page::About);
    EXPECT_TRUE(w.shortcuts_sidebar->_expanded);

    // The same for every kind of input field, the searchable combo box included.
    std::vector<std::pair<const char*, QWidget*>> fields = {
        {"text edit", new QTextEdit}, {"plain text edit", new QPlainTextEdit}, {"combo box", new QComboBox},
        {"searchable combo box", new MUIComboBox}, {"spin box", new QSpinBox}, {"double spin box", new QDoubleSpinBox},
    };
    for (auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        w.page(Page::About)->layout()->addWidget(field);
        field->show();
        field->setFocusPolicy(Qt::StrongFocus);
        field->setFocus();
        ASSERT_TRUE(QApplication::focusWidget() == field || QApplication::focusWidget()->parentWidget() == field);
        QTest::keyClick(&w, Qt::Key_I);
        QTest::keyClick(&w, Qt::Key_Slash);
        EXPECT_EQ(w.current_index(), Page::About);
        EXPECT_TRUE(w.shortcuts_sidebar->_expanded);
    }

    // After a sign-in the workspace holds the focus and the keys work at once.
    w.set_user(second.owner);
    EXPECT_EQ(QApplication::focusWidget(), &w);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I);
    EXPECT_EQ(w.current_index(), Page::Invoices);
}

TEST_F(WorkspaceTest, SidebarTogglesWithQuestionSlashButtonAndEscape) {
    WorkspaceView w;
    ShortcutsSidebarView* bar = w.shortcuts_sidebar;
    EXPECT_FALSE(bar->_expanded);
    EXPECT_EQ(bar->maximumWidth(), ShortcutsSidebarView::COLLAPSED_W);
    QTest::keyClick(&w, '?');
    EXPECT_TRUE(bar->_expanded);
    QTest::keyClick(&w, '/');
    EXPECT_FALSE(bar->_expanded);
    QTest::mouseClick(w.shortcuts_toggle_btn, Qt::LeftButton);
    EXPECT_TRUE(bar->_expanded);
    QTest::qWait(ShortcutsSidebarView::ANIMATION_MS + 150);
    EXPECT_EQ(bar->maximumWidth(), ShortcutsSidebarView::EXPANDED_W);
    EXPECT_EQ(bar->minimumWidth(), ShortcutsSidebarView::EXPANDED_W);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(bar->_expanded);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(bar->_expanded);
    QTest::qWait(ShortcutsSidebarView::ANIMATION_MS + 150);
    EXPECT_EQ(bar->maximumWidth(), ShortcutsSidebarView::COLLAPSED_W);
    // The close button collapses an open panel.
    bar->expand();
    QTest::mouseClick(bar->findChild<QToolButton*>("sidebar_close_btn"), Qt::LeftButton);
    EXPECT_FALSE(bar->_expanded);
}

TEST_F(WorkspaceTest, SidebarListsFourSectionsAndEveryEntry) {
    ShortcutsSidebarView bar;
    QStringList sections;
    for (QLabel* l : bar.findChildren<QLabel*>("shortcut_section")) sections << l->text();
    EXPECT_EQ(sections, (QStringList{"NAVIGATION", "MASTERS", "REPORTS", "SIDEBAR"}));
    std::vector<int> per_section;
    for (const ShortcutRow& row : SHORTCUTS()) {
        if (row.section()) per_section.push_back(0);
        else ++per_section.back();
    }
    EXPECT_EQ(per_section, (std::vector<int>{12, 3, 5, 1}));
    EXPECT_EQ(bar.findChildren<QLabel*>("shortcut_label").size(), 21);
}

TEST(WorkspaceClock, ReadsDayDateAndTwelveHourTime) {
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(8, 7, 18))), "Tue, 15 Dec 2026   08:07:18 AM");
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(20, 7, 18))), "Tue, 15 Dec 2026   08:07:18 PM");
    // The narrower forms of a narrow bar.
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(8, 7, 18)), 1), "Tue, 15 Dec   08:07:18 AM");
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(8, 7, 18)), 2), "08:07:18 AM");
}

TEST_F(WorkspaceTest, TheNavigationBarFitsFromTheDefaultWidthDownToTheMinimum) {
    struct Case {
        int width;
        const char* full_name;
    };
    const Case cases[] = {
        {1200, "Ravi Kumar"},
        {950, "Ravi Kumar"},
        {950, "Venkata Subramanya Lakshminarasimha Ramachandran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.full_name);
        WorkspaceView w;
        orva::testing::apply_program_style(&w);
        User user = second.owner;
        user.full_name = QString::fromUtf8(c.full_name);
        w.set_user(user);
        // The main window's minimum holds it, as the window that hosts it does.
        w.setMinimumSize(950, 650);
        w.resize(c.width, 650);
        w.show();
        QTest::qWait(20);
        auto* bar = w.findChild<QFrame*>(QStringLiteral("navbar"));
        ASSERT_EQ(bar->width(), c.width);
        const QStringList cramped = orva::testing::cramped_widgets(bar);
        EXPECT_TRUE(cramped.isEmpty()) << cramped.join('\n').toStdString();
        // Every caption whole, from Dashboard to Log Out.
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (b->text().isEmpty()) continue;
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_GE(b->width(), b->sizeHint().width());
        }
        if (c.width == 1200) {
            EXPECT_TRUE(w.clock_label->isVisible());
            // The full form, with the year.
            EXPECT_TRUE(w.clock_label->text().contains(QString::number(clock::now_local().date().year())));
        }
        if (w.clock_label->isVisible()) { EXPECT_GE(w.clock_label->width(), w.clock_label->sizeHint().width()); }
        EXPECT_TRUE(w.profile_pic->toolTip().startsWith(user.full_name));
    }
}

TEST_F(WorkspaceTest, LogOutButtonAsksToLogOut) {
    WorkspaceView w;
    QSignalSpy logout(&w, &WorkspaceView::logout_requested);
    QTest::mouseClick(w.logout_btn, Qt::LeftButton);
    EXPECT_EQ(logout.count(), 1);
}

}  // namespace

#include "views/shell/main_window.h"

namespace {

TEST_F(WorkspaceTest, SignInThroughTheMainWindowOpensTheWorkspaceOnTheDashboard) {
    MainWindow window;
    window.on_login_success(second.owner);
    ASSERT_NE(window.dashboard_view, nullptr);
    EXPECT_EQ(window.stacked_widget->currentWidget(), window.dashboard_view);
    EXPECT_EQ(window.dashboard_view->current_user->username, "owner2");
    EXPECT_EQ(window.dashboard_view->company_id, 2);
    EXPECT_EQ(window.dashboard_view->current_index(), Page::Dashboard);
    // A later sign-in reuses the same workspace.
    WorkspaceView* first = window.dashboard_view;
    window.on_login_success(second.owner);
    EXPECT_EQ(window.dashboard_view, first);
}

}  // namespace

// ---- pages built when first opened

namespace {

// What the user's rights show of a page: each button's caption, whether it is shown and enabled
// (a button with neither name nor caption is a page's own working part, not an action).
QStringList rights_shown(QWidget* page) {
    QStringList out;
    for (auto* b : page->findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty() || !b->text().isEmpty())
            out << QStringLiteral("%1|%2|%3|%4").arg(b->objectName(), b->text()).arg(b->isVisibleTo(page)).arg(b->isEnabled());
    return out;
}

}  // namespace

TEST_F(WorkspaceTest, SignInBuildsOnlyTheDashboardAndALaterPageGetsWhatTheSignInHandedOut) {
    const User clerk = make_user(2, "clerk",
                                 {{"products", {"view"}}, {"customers", {"view", "create"}}, {"invoices", {"view", "create"}},
                                  {"daybook", {"view"}}, {"gst_report", {"view"}}, {"customer_balance", {"view"}}});
    // The old way: every page built before the hand-over.
    WorkspaceView eager;
    for (const PageInfo& p : page_registry()) ASSERT_NE(eager.page(p.page), nullptr) << p.page;
    eager.set_user(clerk);

    WorkspaceView lazy;
    lazy.set_user(clerk);
    // Nothing is built, and so nothing computed, for the pages not shown.
    for (const PageInfo& p : page_registry())
        if (p.page != Page::Dashboard && p.page != Page::Update) { EXPECT_FALSE(lazy.is_built(p.page)) << p.page; }
    EXPECT_EQ(lazy.inner_stack->count(), PAGE_COUNT);
    EXPECT_EQ(lazy.current_index(), Page::Dashboard);

    // Opened later through the gate or a route, each page holds the same user, company and rights.
    lazy.on_menu_item_triggered(Page::Daybook);
    EXPECT_EQ(lazy.current_index(), Page::Daybook);
    EXPECT_EQ(lazy.daybook_view->company_id, 2);
    lazy.show_add_invoice();
    ASSERT_TRUE(lazy.invoice_form_view->current_user.has_value());
    EXPECT_EQ(lazy.invoice_form_view->current_user->username, "clerk");
    EXPECT_EQ(lazy.invoice_form_view->company_id, 2);
    eager.on_menu_item_triggered(Page::Daybook);
    eager.show_add_invoice();
    for (const PageInfo& p : page_registry()) {
        if (!p.user_rank && !p.form_user && !p.company_rank) continue;
        SCOPED_TRACE(p.page);
        EXPECT_EQ(lazy.inner_stack->widget(p.index()), lazy.page(p.page));
        EXPECT_EQ(rights_shown(lazy.page(p.page)).join(" / ").toStdString(), rights_shown(eager.page(p.page)).join(" / ").toStdString());
    }
    for (Page page : {Page::CustomerBalance, Page::GstReport, Page::StockPositionReport, Page::AccountBalanceReport}) {
        auto* frame = qobject_cast<ReportFrame*>(lazy.page(page));
        ASSERT_NE(frame, nullptr) << page;
        EXPECT_EQ(frame->company_id, 2) << page;
    }
    EXPECT_EQ(lazy.customer_form_view->current_user->username, "clerk");
    EXPECT_EQ(lazy.vendor_balance_view->party_type_combo->currentIndex(), 1);

    // The next sign-in, into another company: a built page that computes on getting its company gets
    // it when it is next shown, not while hidden.
    std::optional<User> first;
    {
        Session s;
        first = database::first<User>(s, "username = ?", {"first"});
    }
    ASSERT_TRUE(first);
    lazy.set_user(*first);
    EXPECT_EQ(lazy.daybook_view->company_id, 2);
    EXPECT_EQ(lazy.invoice_form_view->current_user->username, "first");
    lazy.on_menu_item_triggered(Page::Daybook);
    EXPECT_EQ(lazy.daybook_view->company_id, 1);

    // A page first built after a logout holds the null user, as the hand-over gave every page then.
    WorkspaceView after;
    after.set_user(clerk);
    after.set_user(std::nullopt);
    EXPECT_FALSE(after.invoice_form_view->current_user.has_value());
    EXPECT_EQ(after.daybook_view->company_id, 1);
}
