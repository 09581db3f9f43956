// The workspace: its page registry, menus, hand-over at sign-in, permission gate, opening loads,
// shortcuts and menu switches, checked against the real pages it builds.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/db/models.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "support/views/workspace_pages.h"
#include "core/cloud/gdrive.h"
#include "core/data/update.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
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
#include "views/widgets/document_form_base.h"
#include "views/widgets/report_frame.h"
#include "views/data/backup_view.h"
#include "views/data/update_view.h"
#include <QAbstractButton>

#include <QAction>
#include <QCheckBox>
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
using orva::testing::held_company;
using orva::testing::held_user;
using orva::testing::shows;

namespace {

// A user of a role with only the given rights ("key" -> actions) and the role's global view flag.
User make_user(qint64 company, const QString& username, const std::map<QString, QStringList>& rights,
               bool global_view = false) {
    // The order of the inserts matters: the permission rows and the user both take role.id, which
    // exists only once the role is stored. One session carries all of it, and the commit at the
    // end must come before the caller signs the user in, since the gate judges by these rows.
    Session s;
    Role role;
    role.name = username + QStringLiteral(" role");
    role.company_id = company;
    // This flag belongs to the role as a whole. A module missing from rights gets no permission
    // row at all, and then this flag decides. With the default false such a module is refused;
    // RoleWithoutModuleRowFallsBackToItsGlobalViewFlag passes true to reach the other branch.
    role.can_view = global_view;
    database::insert(s, role);
    for (const auto& [key, actions] : rights) {
        RolePermission rp;
        rp.role_id = *role.id;
        rp.module_name = key;
        // Two action names are understood, "view" and "create"; another string in the list sets
        // nothing. So {"invoices", {"view"}} stores can_view true and can_create false, which is
        // the pair the new-invoice test needs.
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
    // An owner passes the gates whatever the role says, so a user made here must not be one, or
    // the refusal tests would have nothing to refuse.
    u.is_owner = false;
    u.role_id = role.id;
    database::insert(s, u);
    s.commit();
    return u;
}

// Writes the three menu switches of one company. The stored row is read, changed and written back
// whole, so its other settings keep their values. The company must already have a settings row. A
// workspace that is already open does not notice the write; it needs a sign-in or a signal from
// the settings page.
void set_switches(qint64 company, bool schemes, bool warehouses, bool beat_route) {
    Session s;
    auto row = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company});
    // A fatal assertion leaves this helper, not the test that called it: the failure is recorded
    // and the test runs on with the old switches. The helper has to return void for the macro to
    // compile.
    ASSERT_TRUE(row.has_value());
    row->schemes_enabled = schemes;
    row->warehouse_enabled = warehouses;
    row->beat_route_enabled = beat_route;
    database::update(s, *row);
    s.commit();
}

// Fixture with two seeded companies in a test database. Company 1 is where a workspace stands
// without a user, and company 2 is where most tests sign in. Keeping the two apart is what lets a
// test tell "took the signed-in company" from "stayed on the default".
class WorkspaceTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        orva::testing::seed_company(QStringLiteral("first"), QStringLiteral("First Traders"));
        second = orva::testing::seed_company(QStringLiteral("owner2"), QStringLiteral("Second Traders"));
        // The tests write the company ids as plain 1 and 2, so the seeding order above is part of
        // the contract. If the second company got another id, their expectations would compare the
        // wrong companies; the assertion stops the test here instead.
        ASSERT_EQ(second.company_id, 2);
    }
    orva::testing::SeededCompany second;
};

// ---- registry and menus

TEST_F(WorkspaceTest, RegistryHoldsSeventyThreePagesWithTheirKeysAndGateNames) {
    const auto& reg = page_registry();
    ASSERT_EQ(int(reg.size()), PAGE_COUNT);
    // One expected registry row: the page, the permission key its right is stored under, and the
    // name the refusal message uses. The gate name can differ from the menu caption, as "Cash
    // Bank" does from "Cash & Bank".
    struct Keyed {
        Page index;
        const char* key;
        const char* gate;
    };
    // Zones, Areas and Beats share the key "beat_route", so one permission row opens all three
    // while each keeps its own gate name. That is why the 44 rows here give 44 gated pages but 42
    // distinct keys: 44 less the two repeats.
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
        // The distance from the start of the array is the entry's position. A page's index must
        // equal it, because the same number picks the page's slot in the stack; an entry inserted
        // out of order would make the workspace open the wrong widget.
        EXPECT_EQ(p.index(), int(&p - reg.data()));
        if (p.action == QLatin1String("view")) {
            gated.insert(p.page);
            keys.insert(p.key);
        }
    }
    // Together with the table lookups below, the count closes the check in both directions: the
    // table has 44 pages, all of them must be in the set, and the set has no room for a further
    // one that the table lacks.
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
    // This page has the key "invoices" like the invoice list but a different action, so it is not
    // among the 44 counted above. A role may therefore see the list and still be kept from the
    // form.
    EXPECT_EQ(page_info(Page::InvoiceForm).action, "create");
    EXPECT_TRUE(page_info(Page::Backup).owner_only);
    // The hand-over order, real pages included: the dashboard, then the 42 pages that get the user.
    EXPECT_EQ(pages_by_rank(&PageInfo::user_rank),
              (std::vector<Page>{Page::Dashboard, Page::Users, Page::Products, Page::Categories, Page::Units, Page::Companies, Page::Customers, Page::Suppliers, Page::Warehouses, Page::CashBanks, Page::ExpenseCategories, Page::CustomerTypes, Page::TaxRates, Page::Schemes, Page::Invoices, Page::SalesOrders, Page::PurchaseOrders, Page::PurchaseInvoices, Page::Payments, Page::CreditNotes, Page::FundTransfers, Page::Expenses, Page::Daybook, Page::Settings, Page::Roles, Page::AuditLog, Page::StockPositionReport, Page::SchemeReport, Page::CustomerBalance, Page::VendorBalance, Page::CustomerLedger, Page::SupplierLedger, Page::AccountBalanceReport, Page::CashBankLedger, Page::ExpenseReport, Page::GstReport, Page::GstSummary, Page::ProfitLoss, Page::BalanceSheet, Page::Zones, Page::Areas, Page::Beats, Page::Update}));
    // The rank is passed as a pointer to member, so one helper yields both orders. Comparing whole
    // vectors checks membership and sequence at once. Of these 19 pages, Orva Partners is the one
    // absent from the user order above: it is handed the company but not the user.
    EXPECT_EQ(pages_by_rank(&PageInfo::company_rank),
              (std::vector<Page>{Page::CashBankLedger, Page::ExpenseReport, Page::CustomerLedger, Page::SupplierLedger, Page::Daybook, Page::GstReport, Page::GstSummary, Page::CustomerBalance, Page::VendorBalance, Page::AccountBalanceReport, Page::StockPositionReport, Page::SchemeReport, Page::OrvaPartners, Page::ProfitLoss, Page::BalanceSheet, Page::Warehouses, Page::Roles, Page::Users, Page::AuditLog}));
    // The form pages have a flag and no rank, so they come out in registry order. Moving a form
    // within the registry changes this list even though nothing else about the form changed.
    std::vector<Page> form_users;
    for (const PageInfo& p : reg)
        if (p.form_user) form_users.push_back(p.page);
    EXPECT_EQ(form_users, (std::vector<Page>{Page::ProductForm, Page::ImportProducts, Page::CustomerForm, Page::InvoiceForm, Page::SalesOrderForm, Page::PurchaseOrderForm, Page::PurchaseInvoiceForm, Page::SupplierForm, Page::PaymentForm, Page::CreditNoteAmountForm, Page::CreditNoteProductsForm, Page::FundTransferForm, Page::ImportCustomers, Page::ImportSuppliers, Page::ExpenseForm, Page::ImportInvoices, Page::SalesmanOrders}));
}

TEST_F(WorkspaceTest, StackHoldsEveryPageOfTheRegistryWhereItSays) {
    WorkspaceView w;
    // The count is taken before a page has been asked for. The stack has a slot for each registry
    // entry from the start, which keeps the indexes fixed while pages are built later and in any
    // order.
    ASSERT_EQ(w.inner_stack->count(), PAGE_COUNT);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    for (const PageInfo& p : page_registry()) {
        SCOPED_TRACE(p.page);
        // Asking for a page builds it if need be, so this line has to run first. The next
        // comparison reads the slot and the page as two arguments of one call, whose order of
        // evaluation C++ leaves open; the slot must hold the real page by then.
        ASSERT_NE(w.page(p.page), nullptr);
        EXPECT_EQ(w.inner_stack->widget(p.index()), w.page(p.page));
        // The meta object of a class in a namespace reports the qualified name, such as
        // orva::views::X, while the registry holds the bare one. Hence the comparison of the
        // ending.
        EXPECT_TRUE(QString::fromLatin1(w.page(p.page)->metaObject()->className()).endsWith(QLatin1String(p.class_name)));
        EXPECT_TRUE(w.meets_registry(p.page));
    }
    // The second party report of each kind shows suppliers from the first visit.
    EXPECT_EQ(w.vendor_balance_view->party_type_combo->currentIndex(), 1);
    EXPECT_EQ(w.supplier_ledger_view->party_type_combo->currentIndex(), 1);
    EXPECT_EQ(w.customer_balance_view->party_type_combo->currentIndex(), 0);
}

TEST_F(WorkspaceTest, MenusListTheirEntriesInOrderWithIconsAndOpenTheirPages) {
    // An expected menu entry. Page::None marks a separator; for those rows the label and icon are
    // not looked at.
    struct E {
        const char* label;  // "-" for a rule
        const char* icon;
        Page page;
    };
    // The map sorts by menu title, so the order of the menus among themselves is not tested. The
    // order of the entries inside a menu is, since they are compared by position.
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
        // Separators are actions too and count here, so the expected lists must contain them. The
        // equal sizes are also what makes indexing actions with i valid in the loop below.
        ASSERT_EQ(actions.size(), qsizetype(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            QAction* a = actions[qsizetype(i)];
            if (entries[i].page == Page::None) {
                EXPECT_TRUE(a->isSeparator());
                continue;
            }
            // What the menu shows: Qt strips the mnemonic marks from an action's text as it draws it.
            EXPECT_EQ(a->iconText(), QString::fromUtf8(entries[i].label));
            // A QIcon does not tell which glyph it was made from, so the name is read from a
            // property of the action. The null check after it covers the other half: a name that
            // yields no picture would pass the first comparison alone.
            EXPECT_EQ(a->property("icon_name").toString(), QLatin1String(entries[i].icon));
            EXPECT_FALSE(a->icon().isNull()) << entries[i].icon;
            // An owner gets the page through the gate.
            dialogs::Recorder rec;
            // Going back to the dashboard before each entry makes the change of page attributable
            // to this trigger. Otherwise an entry that does nothing could pass on the page left
            // open by the one before.
            w.on_menu_item_triggered(Page::Dashboard);
            // The seeded company has its switches off, so Warehouses, Schemes, Zones, Areas and
            // Beats are hidden at this point. They are made visible by hand because this test is
            // about where entries lead; which ones are shown is checked in the next test.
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
    // An action's visible flag is its own and does not depend on the window being shown, so it can
    // be read without showing the workspace. Of the 15 Masters entries five hang on a switch,
    // which leaves the ten listed below.
    QStringList visible;
    for (QAction* a : w.menus.at("Masters")->actions())
        if (!a->isSeparator() && a->isVisible()) visible << a->iconText();
    EXPECT_EQ(visible, (QStringList{"Products", "Categories", "Units", "Product Companies", "Customers", "Suppliers",
                                    "Cash & Bank", "Expense Master", "Customer Types", "Tax Master"}));
}

// ---- menu switches

TEST_F(WorkspaceTest, SwitchesFollowTheSignedInCompanyAndTheSettingsPage) {
    // The two companies get opposite values on purpose. Whichever row the workspace reads then
    // shows in the result, before the sign-in (all off) as well as after it (all on).
    set_switches(1, false, false, false);
    set_switches(2, true, true, true);
    WorkspaceView w;
    EXPECT_FALSE(w.scheme_act->isVisible());  // company 1 until a user signs in
    // Pages built before the sign-in take the switches of the company signing in.
    w.page(Page::SalesOrders);
    w.page(Page::CustomerForm);
    // isHidden is used on widgets in this test because the workspace is not shown: isVisible would
    // be false for a button in an unshown window no matter what the switch says, while isHidden
    // reports the hiding of the button itself.
    ASSERT_TRUE(w.sales_orders_view->salesman_btn->isHidden());
    w.set_user(second.owner);
    for (QAction* a : {w.scheme_act, w.warehouse_act, w.zone_act, w.area_act, w.beat_act}) EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(w.sales_orders_view->salesman_btn->isHidden());
    EXPECT_TRUE(w.customer_form_view->beat_route_enabled());
    EXPECT_FALSE(w.customer_form_view->beat_row->isHidden());

    // Switching the beat route off in the settings hides all three at once, and the pages' parts with them.
    emit w.settings_view->beat_route_settings_changed(false);
    // The new value travels in the signal. The test leaves company 2's row at true here, so what
    // disappears does so because of the signal's argument and not because the row was read again.
    for (QAction* a : {w.zone_act, w.area_act, w.beat_act}) EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(w.sales_orders_view->salesman_btn->isHidden());
    EXPECT_TRUE(w.customer_form_view->beat_row->isHidden());
    emit w.settings_view->warehouse_settings_changed(false);
    EXPECT_FALSE(w.warehouse_act->isVisible());

    // The scheme switch also asks the four document forms to read their company's setting again.
    w.show_add_invoice();
    w.show_add_sales_order();
    w.show_add_purchase_order();
    w.show_add_purchase_invoice();
    const std::vector<DocumentFormBase*> forms = {w.invoice_form_view, w.sales_order_form_view, w.purchase_order_form_view,
                                                  w.purchase_invoice_form_view};
    // Checks the starting state. Without it the test for hidden buttons further down would also
    // pass if the buttons had not been there to begin with.
    for (DocumentFormBase* f : forms) ASSERT_FALSE(f->apply_schemes_btn->isHidden()) << f->metaObject()->className();
    // The row must be written before the signal is sent. The menu entry follows the signal's
    // false, but the forms read their company's setting from the database; with the two lines
    // swapped they would find the old true and keep their buttons.
    set_switches(2, false, false, false);
    emit w.settings_view->schemes_changed(false);
    EXPECT_FALSE(w.scheme_act->isVisible());
    for (DocumentFormBase* f : forms) EXPECT_TRUE(f->apply_schemes_btn->isHidden()) << f->metaObject()->className();

    // A user of company 1 sees company 1's switches again.
    const auto first_owner = [] {
        // The lambda confines the session, so it is closed before the workspace does its own
        // reading. "first" is the user name the fixture seeded company 1 with. The result stays an
        // optional, which set_user accepts, null standing for nobody signed in.
        Session s;
        return database::first<User>(s, QStringLiteral("username = ?"), {QStringLiteral("first")});
    }();
    // The entries are hidden already from the signals above, so a sign-in that wrongly read
    // company 2 again would go unnoticed. With company 2 switched on once more such a mistake
    // would show the entries and fail the test; company 1 has been off since the start.
    set_switches(2, true, true, true);
    w.set_user(first_owner);
    for (QAction* a : {w.scheme_act, w.warehouse_act, w.zone_act, w.area_act, w.beat_act}) EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(w.sales_orders_view->salesman_btn->isHidden());
}

TEST_F(WorkspaceTest, ACompanyWithoutSettingsRowShowsNoSwitchedEntry) {
    // Company 1 has everything on while company 2 is about to lose its row. If a missing row fell
    // back to company 1, or left the menu as it was, the entries would stay visible after the
    // sign-in.
    set_switches(1, true, true, true);
    {
        // The block ends the session before the workspace is built, and the commit makes the
        // removal visible to the sessions opened later.
        Session s;
        database::remove_where<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {qint64(2)});
        s.commit();
    }
    WorkspaceView w;
    // Before a sign-in the workspace follows company 1, whose switches are on. This proves that
    // the hiding tested below is the work of set_user and not the state the entries were created
    // in.
    EXPECT_TRUE(w.scheme_act->isVisible());
    w.set_user(second.owner);
    for (QAction* a : {w.scheme_act, w.warehouse_act, w.zone_act, w.area_act, w.beat_act}) EXPECT_FALSE(a->isVisible());
}

// ---- hand-over

TEST_F(WorkspaceTest, HandOverGivesEveryPageTheUserAndTheCompany) {
    set_switches(2, false, false, true);
    WorkspaceView w;
    // Every page built before the sign-in, as a later sign-in finds them.
    for (const PageInfo& p : page_registry()) w.page(p.page);
    // Sets the stack directly, past the gate and the opening load. The later expectation that the
    // dashboard is current then proves that the hand-over itself changes the page.
    w.inner_stack->setCurrentIndex(idx(Page::Invoices));  // whatever the previous user left open
    // The automatic check is turned on just around the sign-in, because set_user is where the
    // setting is consulted. Turning it off straight afterwards keeps the later sign-out in this
    // test from starting another check.
    update::set_auto_check(true);
    w.set_user(second.owner);
    update::set_auto_check(false);

    EXPECT_EQ(w.company_id, 2);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    EXPECT_EQ(w.user_name_label->text(), "Owner Name");
    EXPECT_EQ(w.profile_pic->toolTip(), QStringLiteral("Owner Name  \u2014  View Profile"));
    // The pages that enable their actions by the user's rights, and the forms that name the user in
    // their audit entries, hold the user; the profile shows him.
    for (const PageInfo& p : page_registry()) {
        // The profile page has neither a user rank nor the form flag, yet it does hold the user
        // after a sign-in, so it is let through by name. The loop after the logout leaves it out
        // and makes no statement about it.
        if (!p.user_rank && !p.form_user && p.page != Page::Profile) continue;
        SCOPED_TRACE(p.page);
        // There are two layers of optional. The outer one says whether the page keeps a user at
        // all, the inner one whether somebody is signed in. After a logout the outer must still be
        // set and the inner empty; mixing them up would let a page without a user field pass as
        // signed out.
        const auto held = held_user(w.page(p.page));
        ASSERT_TRUE(held.has_value());
        ASSERT_TRUE(held->has_value());
        EXPECT_EQ((*held)->username, "owner2");
    }
    // The company pages hold the company; those that compute on getting it are given it when shown,
    // not while hidden.
    const std::set<Page> on_showing = {Page::CashBankLedger, Page::ExpenseReport, Page::CustomerLedger, Page::SupplierLedger,
                                       Page::Daybook, Page::GstReport};
    for (Page page : pages_by_rank(&PageInfo::company_rank)) {
        SCOPED_TRACE(page);
        // The pages were built before the sign-in and so began with company 1. The six in
        // on_showing still report 1 because the dashboard is in front and they are hidden; the
        // other 13 of the 19 ranked pages must have moved to 2 during set_user.
        EXPECT_EQ(held_company(w.page(page)), on_showing.count(page) ? 1 : 2);
    }
    for (Page page : on_showing) {
        // Opening the page through the menu is what delivers the pending company. A hidden page
        // thus costs no computing at sign-in, at the price that its company is out of date until
        // it is shown.
        w.on_menu_item_triggered(page);
        EXPECT_EQ(held_company(w.page(page)), 2) << page;
    }
    // The beat route switch of the company reaches the pages that show its parts.
    EXPECT_TRUE(w.customer_form_view->beat_route_enabled());
    EXPECT_FALSE(w.sales_orders_view->salesman_btn->isHidden());
    // The quiet update check starts at each sign-in.
    EXPECT_NE(w.update_view->check_worker, nullptr);

    // Logout hands over null: company 1, "Guest User", the pages and forms forget the user.
    w.set_user(std::nullopt);
    EXPECT_EQ(w.company_id, 1);
    EXPECT_EQ(w.user_name_label->text(), "Guest User");
    EXPECT_EQ(w.profile_pic->toolTip(), "View Profile");
    for (const PageInfo& p : page_registry()) {
        if (!p.user_rank && !p.form_user) continue;
        SCOPED_TRACE(p.page);
        const auto held = held_user(w.page(p.page));
        ASSERT_TRUE(held.has_value());
        EXPECT_FALSE(held->has_value());
    }
}

TEST_F(WorkspaceTest, ProfileRouteAndProfileUpdate) {
    WorkspaceView w;
    w.set_user(second.owner);
    // The name label works as a button. The click has to open the profile page and also give it
    // the signed-in user, since the page has no rank in the hand-over order.
    QTest::mouseClick(w.user_name_label, Qt::LeftButton);
    EXPECT_EQ(w.current_index(), Page::Profile);
    ASSERT_TRUE(w.profile_view->current_user.has_value());
    EXPECT_EQ(w.profile_view->current_user->username, "owner2");
    // Starting from a copy keeps the id, company and role, so the full name is the single
    // difference the workspace receives. It must replace its own copy of the user and redraw the
    // label and the tooltip from it, without a new sign-in.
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
    // A company id of 0 means that the user belongs to no company. The workspace replaces it by 1,
    // so the pages do not run their queries for a company that does not exist.
    u.company_id = 0;
    w.set_user(u);
    EXPECT_EQ(w.company_id, 1);
}

// ---- gate

TEST_F(WorkspaceTest, RefusedPageShowsTheGateMessageAndStaysPut) {
    // One module with the view right and a role whose global flag is off: everything else that is
    // gated has to be refused. Invoices stays allowed so that there is a permitted page to remain
    // on.
    const User clerk = make_user(2, "clerk", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(clerk);
    w.on_menu_item_triggered(Page::Invoices);
    ASSERT_EQ(w.current_index(), Page::Invoices);
    struct Row {
        Page index;
        const char* text;
    };
    // The messages are built from the gate name and not the menu caption, so the menu entry
    // "Payments & Receipts" is refused as "Payments/Receipts". The three beat route pages name
    // themselves although they share one key. The backup page is refused because the user is not
    // an owner.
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
    // The recorder is made anew in each round, so exactly one entry means one message for this
    // page. The last check uses is_built because page() would build the very page it is asking
    // about.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        dialogs::Recorder rec;
        w.on_menu_item_triggered(r.index);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Warning);
        EXPECT_EQ(rec.shown[0].title, "Access Denied");
        EXPECT_EQ(rec.shown[0].text, QString::fromLatin1(r.text));
        EXPECT_EQ(w.current_index(), Page::Invoices);
        // Nothing of the refused page is built, so nothing of it is read.
        EXPECT_FALSE(w.is_built(r.index));
    }
}

TEST_F(WorkspaceTest, NewInvoiceNeedsTheCreateRightAndStaysSilentWithoutIt) {
    const User viewer = make_user(2, "viewer", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(viewer);
    dialogs::Recorder rec;
    // N asks for the create right, which this user lacks. Unlike a refused view, which shows a
    // warning, this refusal makes no sound and leaves the current page in place.
    QTest::keyClick(&w, Qt::Key_N);
    EXPECT_EQ(w.current_index(), Page::Dashboard);
    EXPECT_TRUE(rec.shown.empty());
    QTest::keyClick(&w, Qt::Key_I);
    EXPECT_EQ(w.current_index(), Page::Invoices);

    // The form opens blank for the company, also after an invoice was open on it.
    const User maker = make_user(2, "maker", {{"invoices", {"view", "create"}}});
    w.set_user(maker);
    const qint64 stored = orva::testing::add_books(2, "A").invoice;
    // Loads a stored invoice into the form first. The form is one widget used for both new and
    // existing invoices, so without a reset N would bring back this one, and saving could
    // overwrite it instead of adding an invoice.
    w.show_edit_invoice(stored);
    ASSERT_EQ(w.invoice_form_view->current_invoice_id, stored);
    w.on_menu_item_triggered(Page::Dashboard);
    QTest::keyClick(&w, Qt::Key_N);
    EXPECT_EQ(w.current_index(), Page::InvoiceForm);
    EXPECT_EQ(orva::testing::held(w.invoice_form_view), "new@2");
}

TEST_F(WorkspaceTest, RoleWithoutModuleRowFallsBackToItsGlobalViewFlag) {
    // An empty rights map gives a role without a single module row, so whatever opens below does
    // so through the role's global view flag.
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
        // Pages with neither a key nor the owner flag have no gate and say nothing about an
        // owner's rights, so they are skipped. The backup page has to be kept in by its flag, as
        // the gate there is ownership.
        if (p.key.isEmpty() && !p.owner_only) continue;
        SCOPED_TRACE(p.page);
        w.on_menu_item_triggered(Page::Dashboard);
        w.on_menu_item_triggered(p.page);
        EXPECT_EQ(w.current_index(), p.page);
        // A page that keeps a company works in the signed-in one once opened.
        if (p.opening != Opening::Load) continue;
        // Not every page keeps a company; the helper returns an empty optional for those and they
        // are passed over. Where there is one it must be 2, since 1 would mean that the page still
        // stands where an unsigned workspace starts.
        if (const auto company = held_company(w.page(p.page))) {
            EXPECT_EQ(*company, 2);
        }
    }
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(WorkspaceTest, OpeningLoadsRunWithTheCompany) {
    // Each list shows the signed-in company's rows, never another company's.
    for (qint64 company : {qint64(1), qint64(2)}) {
        // The tag marks the rows by company: for company 2 it is "C2", which turns into "Customer
        // C2", "INV-C2" and "EXP-C2" in the table below. Both companies get the same kinds of
        // rows, so a list that forgets its company filter shows both tags.
        const QString tag = QStringLiteral("C%1").arg(company);
        orva::testing::add_listed_customer(company, tag);
        orva::testing::add_listed_invoice(company, tag);
        orva::testing::add_listed_expense(company, tag);
    }
    WorkspaceView w;
    w.set_user(second.owner);
    dialogs::Recorder rec;  // pages that warn on opening (a company without a cloud code) answer here
    struct Row {
        Page index;
        const char* shown;      // a row of company 2 the page shows once opened; empty: none to look for
        const char* not_shown;  // company 1's row in its place
    };
    const Row rows[] = {
        {Page::Customers, "Customer C2", "Customer C1"}, {Page::Invoices, "INV-C2", "INV-C1"}, {Page::Expenses, "EXP-C2", "EXP-C1"},
        {Page::Settings, "", ""},        {Page::CustomerBalance, "", ""}, {Page::CustomerLedger, "", ""},
        {Page::Daybook, "", ""}, {Page::OrvaPartners, "", ""}, {Page::AuditLog, "", ""},
        {Page::Beats, "", ""},           {Page::Users, "", ""},         {Page::StockPositionReport, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        w.on_menu_item_triggered(r.index);
        ASSERT_EQ(w.current_index(), r.index);
        EXPECT_EQ(held_company(w.page(r.index)), 2);
        // An empty string starts with its terminating zero, so this is false for the pages without
        // a row to look for; they are tested for the right company alone. Where there is a row,
        // both checks are needed: the first catches an empty list, the second a list that mixes
        // companies.
        if (*r.shown) {
            EXPECT_TRUE(shows(w.page(r.index), r.shown));
            EXPECT_FALSE(shows(w.page(r.index), r.not_shown));
        }
    }
    // The salesman orders are read for the company: one without a cloud code is told so.
    rec.shown.clear();
    // The signal is what the button of the sales orders page sends, so the test follows that route
    // without a click. The recorder was emptied just before, because pages opened in the loop may
    // have left messages of their own.
    emit w.sales_orders_view->salesman_orders_clicked();
    EXPECT_EQ(held_company(w.salesman_orders_view), 2);
    EXPECT_EQ(rec.texts(), QStringList{"Company code not found. Please register company first in Settings."});
    // The backup page reads its settings again each time it is opened.
    w.on_menu_item_triggered(Page::Backup);
    ASSERT_FALSE(w.backup_view->auto_backup_check->isChecked());
    // The setting is changed while the backup page is already built and showing it as off. A page
    // that read its settings just once, when built, would keep the box unchecked after the second
    // opening.
    gdrive::set_auto_backup_enabled(true);
    w.on_menu_item_triggered(Page::Backup);
    // Put back before the check is made; the box keeps what it read on opening, so the expectation
    // below still sees true.
    gdrive::set_auto_backup_enabled(false);
    EXPECT_TRUE(w.backup_view->auto_backup_check->isChecked());

    // Pages without an opening load are only shown: the dashboard does not compute again (once the
    // figures of the sign-in are on it).
    QSignalSpy earlier(w.dashboard_content, &DashboardContentView::refreshed);
    // Lets late results of the sign-in arrive. Each wait returns true if another refresh comes
    // within half a second, and the loop ends at the first quiet half second. Without it a
    // leftover refresh could be blamed on the menu clicks below.
    while (earlier.wait(500)) {
    }
    QSignalSpy refreshed(w.dashboard_content, &DashboardContentView::refreshed);
    // The dashboard stands at both ends, so it is opened once from the backup page and once after
    // other pages have covered it.
    for (Page index : {Page::Dashboard, Page::About, Page::Update, Page::Dashboard}) {
        w.on_menu_item_triggered(index);
        EXPECT_EQ(w.current_index(), index);
    }
    // A false result means that half a second passed without a refresh. The second spy was created
    // after the quiet period, so it knows nothing of the earlier ones.
    EXPECT_FALSE(refreshed.wait(500));
}

// ---- shortcuts

TEST_F(WorkspaceTest, EveryShortcutKeyOpensItsPageThroughTheGate) {
    WorkspaceView w;
    w.set_user(second.owner);
    for (const ShortcutRow& row : SHORTCUTS()) {
        // The table also drives the sidebar, so it contains section headings, which have no key,
        // and the toggle, which opens no page. Both have tests of their own.
        if (row.section() || row.toggle) continue;
        SCOPED_TRACE(row.key.toStdString());
        // Starts from a page other than the target. The dashboard's own shortcut therefore begins
        // on Invoices and the rest on the dashboard; a key that did nothing would otherwise pass.
        w.on_menu_item_triggered(row.page == Page::Dashboard ? Page::Invoices : Page::Dashboard);
        // The table shows keys as capitals; lowering the first character, "I" to 'i', sends a
        // plain key press without Shift.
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
    // A refused view shortcut speaks up, in contrast to the N key. The M press afterwards shows
    // that the keys go on working once a page was refused.
    EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Invoices."});
    QTest::keyClick(&w, Qt::Key_M);
    EXPECT_EQ(w.current_index(), Page::Products);
}

TEST_F(WorkspaceTest, KeysTypedIntoAFieldStayInTheField) {
    WorkspaceView w;
    w.set_user(second.owner);
    // The field needs a visible page to live in, and asking for the page builds it. The page
    // becomes the owner of the box, which is why nothing deletes it here.
    auto* box = new QLineEdit(w.page(Page::About));
    w.page(Page::About)->layout()->addWidget(box);
    w.on_menu_item_triggered(Page::About);
    w.show();
    // Qt reports a focus widget just within the active window. Without activating the window and
    // waiting for it, setFocus would have no visible effect and the test would run without a
    // focused field, the one condition it depends on.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);
    // The panel is opened so that Escape and the question mark have something to change. If either
    // were handled despite the focused field, the panel would close.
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
        // Adding the field to the layout also gives it the page as its parent, which then owns it;
        // the bare new in the table is freed with the page.
        w.page(Page::About)->layout()->addWidget(field);
        field->show();
        field->setFocusPolicy(Qt::StrongFocus);
        field->setFocus();
        // A composite field may leave the focus on itself or on a part directly inside it, such as
        // an inner line edit. Both count as the field having it.
        ASSERT_TRUE(QApplication::focusWidget() == field || QApplication::focusWidget()->parentWidget() == field);
        // The press is sent to the workspace itself and not to the field. So it is the workspace's
        // own look at the focused widget that must hold it back, not the field swallowing the key.
        QTest::keyClick(&w, Qt::Key_I);
        QTest::keyClick(&w, Qt::Key_Slash);
        EXPECT_EQ(w.current_index(), Page::About);
        EXPECT_TRUE(w.shortcuts_sidebar->_expanded);
    }

    // After a sign-in the workspace holds the focus and the keys work at once.
    w.set_user(second.owner);
    // A field had the focus before this sign-in. If set_user did not take it back, the shortcuts
    // would stay blocked until the user clicked elsewhere.
    EXPECT_EQ(QApplication::focusWidget(), &w);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I);
    EXPECT_EQ(w.current_index(), Page::Invoices);
}

TEST_F(WorkspaceTest, SidebarTogglesWithQuestionSlashButtonAndEscape) {
    WorkspaceView w;
    ShortcutsSidebarView* bar = w.shortcuts_sidebar;
    EXPECT_FALSE(bar->_expanded);
    EXPECT_EQ(bar->maximumWidth(), ShortcutsSidebarView::COLLAPSED_W);
    // The question mark and the slash do the same, so either one opens a closed panel and closes
    // an open one. The steps alternate between them to show that they share one state.
    QTest::keyClick(&w, '?');
    EXPECT_TRUE(bar->_expanded);
    QTest::keyClick(&w, '/');
    EXPECT_FALSE(bar->_expanded);
    QTest::mouseClick(w.shortcuts_toggle_btn, Qt::LeftButton);
    EXPECT_TRUE(bar->_expanded);
    // The _expanded flag changes at once, while the width follows in an animation. The wait covers
    // its length plus 150 ms for a slow machine; reading the width earlier would give some value
    // on the way.
    QTest::qWait(ShortcutsSidebarView::ANIMATION_MS + 150);
    EXPECT_EQ(bar->maximumWidth(), ShortcutsSidebarView::EXPANDED_W);
    // The minimum has to arrive at the full width as well, or the layout could squeeze the open
    // panel below it.
    EXPECT_EQ(bar->minimumWidth(), ShortcutsSidebarView::EXPANDED_W);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(bar->_expanded);
    // Escape closes but does not toggle: on a panel that is already closed it must change nothing,
    // where the slash would open it.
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
    // Counts the entries of each section in one pass. A heading starts a new counter and the other
    // rows raise the last one. The table must begin with a heading, as there would be no last
    // counter otherwise.
    for (const ShortcutRow& row : SHORTCUTS()) {
        if (row.section()) per_section.push_back(0);
        else ++per_section.back();
    }
    EXPECT_EQ(per_section, (std::vector<int>{12, 3, 5, 1}));
    // Ties the panel to the table: 12 + 3 + 5 + 1 makes 21 entries, and each must have its label
    // in the panel.
    EXPECT_EQ(bar.findChildren<QLabel*>("shortcut_label").size(), 21);
}

TEST(WorkspaceClock, ReadsDayDateAndTwelveHourTime) {
    // Eight in the morning and twenty hours both read 08 on the twelve-hour clock, with the
    // leading zero, so the AM or PM mark is all that tells them apart.
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(8, 7, 18))), "Tue, 15 Dec 2026   08:07:18 AM");
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(20, 7, 18))), "Tue, 15 Dec 2026   08:07:18 PM");
    // The narrower forms of a narrow bar.
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(8, 7, 18)), 1), "Tue, 15 Dec   08:07:18 AM");
    // Level 1 drops the year and level 2 the whole date. The time stays complete with its seconds
    // and the AM or PM mark in all three forms.
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(8, 7, 18)), 2), "08:07:18 AM");
}

TEST_F(WorkspaceTest, TheNavigationBarFitsFromTheDefaultWidthDownToTheMinimum) {
    struct Case {
        int width;
        const char* full_name;
    };
    // The roomy width, the narrowest one, and the narrowest one again with a very long name. The
    // last case is the hardest, because the name competes with the captions for the same space.
    const Case cases[] = {
        {1200, "Ravi Kumar"},
        {950, "Ravi Kumar"},
        {950, "Venkata Subramanya Lakshminarasimha Ramachandran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.full_name);
        WorkspaceView w;
        // Fonts and paddings come from the style and decide how wide the captions are, so
        // measuring without it would test a bar that users do not see.
        orva::testing::apply_program_style(&w);
        User user = second.owner;
        user.full_name = QString::fromUtf8(c.full_name);
        w.set_user(user);
        // The main window's minimum holds it, as the window that hosts it does.
        w.setMinimumSize(950, 650);
        w.resize(c.width, 650);
        w.show();
        // Gives the event loop a moment to lay out the shown window; the widths read below are not
        // final before that.
        QTest::qWait(20);
        auto* bar = w.findChild<QFrame*>(QStringLiteral("navbar"));
        ASSERT_EQ(bar->width(), c.width);
        const QStringList cramped = orva::testing::cramped_widgets(bar);
        EXPECT_TRUE(cramped.isEmpty()) << cramped.join('\n').toStdString();
        // Every caption whole, from Dashboard to Log Out.
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (b->text().isEmpty()) continue;
            SCOPED_TRACE(b->text().toStdString());
            // The size hint is the room a button asks for to show its caption whole. Buttons
            // without text were skipped above, since they have no caption to cut off.
            EXPECT_GE(b->width(), b->sizeHint().width());
        }
        // At 1200 the clock must be there in its longest form. At 950 the test leaves open whether
        // it is shortened or hidden, and asks below merely that a visible clock is not cut off.
        if (c.width == 1200) {
            EXPECT_TRUE(w.clock_label->isVisible());
            // The full form, with the year.
            EXPECT_TRUE(w.clock_label->text().contains(QString::number(clock::now_local().date().year())));
        }
        if (w.clock_label->isVisible()) {
            EXPECT_GE(w.clock_label->width(), w.clock_label->sizeHint().width());
        }
        // The tooltip must start with the full name even in the narrow cases, so a name too long
        // for the bar can still be read in full.
        EXPECT_TRUE(w.profile_pic->toolTip().startsWith(user.full_name));
    }
}

TEST_F(WorkspaceTest, LogOutButtonAsksToLogOut) {
    WorkspaceView w;
    // The workspace just announces the wish to log out by a signal; ending the session is left to
    // whoever listens. Nobody is connected here but the spy, and one click must give exactly one
    // signal.
    QSignalSpy logout(&w, &WorkspaceView::logout_requested);
    QTest::mouseClick(w.logout_btn, Qt::LeftButton);
    EXPECT_EQ(logout.count(), 1);
}

}  // namespace

#include "views/shell/main_window.h"

namespace {

TEST_F(WorkspaceTest, SignInThroughTheMainWindowOpensTheWorkspaceOnTheDashboard) {
    MainWindow window;
    // Stands in for a completed login: it takes the user as already checked, brings up the
    // workspace and passes the user on to it.
    window.on_login_success(second.owner);
    ASSERT_NE(window.dashboard_view, nullptr);
    EXPECT_EQ(window.stacked_widget->currentWidget(), window.dashboard_view);
    EXPECT_EQ(window.dashboard_view->current_user->username, "owner2");
    EXPECT_EQ(window.dashboard_view->company_id, 2);
    EXPECT_EQ(window.dashboard_view->current_index(), Page::Dashboard);
    // A later sign-in reuses the same workspace.
    WorkspaceView* first = window.dashboard_view;
    // Compares pointers, not contents. A workspace created anew at each sign-in would lose its
    // built pages, and pointers to it kept elsewhere would go stale.
    window.on_login_success(second.owner);
    EXPECT_EQ(window.dashboard_view, first);
}

}  // namespace

// ---- pages built when first opened

namespace {

// What the user's rights show of a page: each button's caption, whether it is shown and enabled
// (a button with neither name nor caption is a page's own working part, not an action).
QStringList rights_shown(QWidget* page) {
    // Turns a page's buttons into lines that can be compared between two workspaces, for example
    // "save_btn|Save|1|0" for a button that is shown but disabled. isVisibleTo asks whether the
    // button would be visible if the page were, so hidden pages in the stack give a true answer
    // too.
    QStringList out;
    for (auto* b : page->findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty() || !b->text().isEmpty())
            out << QStringLiteral("%1|%2|%3|%4").arg(b->objectName(), b->text()).arg(b->isVisibleTo(page)).arg(b->isEnabled());
    return out;
}

}  // namespace

TEST_F(WorkspaceTest, SignInBuildsOnlyTheDashboardAndALaterPageGetsWhatTheSignInHandedOut) {
    // The rights are mixed on purpose: some modules with create, some with view alone, others
    // without a row. Enabled, disabled and hidden buttons can then all occur in the comparison of
    // the two workspaces.
    const User clerk = make_user(2, "clerk",
                                 {{"products", {"view"}}, {"customers", {"view", "create"}}, {"invoices", {"view", "create"}},
                                  {"daybook", {"view"}}, {"gst_report", {"view"}}, {"customer_balance", {"view"}}});
    // The old way: every page built before the hand-over.
    WorkspaceView eager;
    for (const PageInfo& p : page_registry()) ASSERT_NE(eager.page(p.page), nullptr) << p.page;
    // This workspace is the yardstick. Its pages existed when the user was handed out, so they got
    // him directly; the other workspace has to reach the same state from what it remembers of the
    // sign-in.
    eager.set_user(clerk);

    WorkspaceView lazy;
    lazy.set_user(clerk);
    // Nothing is built, and so nothing computed, for the pages not shown.
    for (const PageInfo& p : page_registry())
        if (p.page != Page::Dashboard && p.page != Page::Update) {
            // is_built asks without building. The update page is left out next to the dashboard,
            // so this loop makes no claim about it either way.
            EXPECT_FALSE(lazy.is_built(p.page)) << p.page;
        }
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
    // The same two openings are repeated here, so that both workspaces have gone through the same
    // steps. A difference found below then comes from when a page was built and not from what was
    // opened.
    eager.on_menu_item_triggered(Page::Daybook);
    eager.show_add_invoice();
    for (const PageInfo& p : page_registry()) {
        if (!p.user_rank && !p.form_user && !p.company_rank) continue;
        SCOPED_TRACE(p.page);
        EXPECT_EQ(lazy.inner_stack->widget(p.index()), lazy.page(p.page));
        // Most pages of the lazy workspace are built by this very call, long after the sign-in.
        // Their buttons must match, in number, order and state, those of pages that were there at
        // the hand-over. Both sides become std::string so that a failure prints readable text.
        EXPECT_EQ(rights_shown(lazy.page(p.page)).join(" / ").toStdString(), rights_shown(eager.page(p.page)).join(" / ").toStdString());
    }
    for (Page page : {Page::CustomerBalance, Page::GstReport, Page::StockPositionReport, Page::AccountBalanceReport}) {
        // page() does not pass the gate: this user has no right to two of these four reports, and
        // they are built all the same. The cast gives null for a page that is not a report frame,
        // which the assertion catches before company_id is read.
        auto* frame = qobject_cast<ReportFrame*>(lazy.page(page));
        ASSERT_NE(frame, nullptr) << page;
        EXPECT_EQ(frame->company_id, 2) << page;
    }
    EXPECT_EQ(lazy.customer_form_view->current_user->username, "clerk");
    // The preset to suppliers belongs to building the page, so it must also hold for one built
    // late.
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
    // The daybook is built but hidden behind the dashboard, so it still has company 2 after the
    // change to company 1. The invoice form, tested next, gets its new user at once, since taking
    // a user does not make it compute.
    EXPECT_EQ(lazy.daybook_view->company_id, 2);
    EXPECT_EQ(lazy.invoice_form_view->current_user->username, "first");
    // Showing the page hands over the company that was held back. If this step were lost, the
    // daybook would show one company's figures to a user of another.
    lazy.on_menu_item_triggered(Page::Daybook);
    EXPECT_EQ(lazy.daybook_view->company_id, 1);

    // A page first built after a logout holds the null user, as the hand-over gave every page then.
    WorkspaceView after;
    // Two hand-overs run before these pages exist. What counts for a late page is the last one, so
    // the clerk and his company 2 must have left no trace when the pages are first touched below.
    after.set_user(clerk);
    after.set_user(std::nullopt);
    EXPECT_FALSE(after.invoice_form_view->current_user.has_value());
    EXPECT_EQ(after.daybook_view->company_id, 1);
}
