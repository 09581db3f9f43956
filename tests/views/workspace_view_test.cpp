// The workspace: its page registry, menus, hand-over at sign-in, permission gate, routes, daybook
// routes, shortcuts and menu switches, checked against the stand-in pages.
#include "core/database.h"
#include "core/models.h"
#include "support/temp_db.h"
#include "views/dialogs.h"
#include "views/page_registry.h"
#include "views/placeholder_page.h"
#include "views/shortcuts_sidebar_view.h"
#include "views/workspace_view.h"

#include "views/contra_print_preview_view.h"
#include "views/credit_note_amount_form_view.h"
#include "views/credit_note_print_preview_view.h"
#include "views/credit_note_products_form_view.h"
#include "views/credit_notes_view.h"
#include "views/customer_form_view.h"
#include "views/customers_view.h"
#include "views/dashboard_content_view.h"
#include "views/daybook_view.h"
#include "views/expense_form_view.h"
#include "views/expense_print_preview_view.h"
#include "views/expenses_view.h"
#include "views/fund_transfer_form_view.h"
#include "views/fund_transfers_view.h"
#include "views/import_customers_view.h"
#include "views/import_invoices_view.h"
#include "views/import_products_view.h"
#include "views/import_suppliers_view.h"
#include "views/invoice_form_view.h"
#include "views/invoice_print_preview_view.h"
#include "views/invoices_view.h"
#include "views/party_balance_report_view.h"
#include "views/party_ledger_view.h"
#include "views/payment_form_view.h"
#include "views/payment_print_preview_view.h"
#include "views/payments_view.h"
#include "views/product_form_view.h"
#include "views/products_view.h"
#include "views/profile_view.h"
#include "views/purchase_invoice_form_view.h"
#include "views/purchase_invoice_print_preview_view.h"
#include "views/purchase_invoices_view.h"
#include "views/purchase_order_form_view.h"
#include "views/purchase_order_print_preview_view.h"
#include "views/purchase_orders_view.h"
#include "views/sales_order_form_view.h"
#include "views/sales_order_print_preview_view.h"
#include "views/sales_orders_view.h"
#include "views/salesman_orders_view.h"
#include "views/settings_view.h"
#include "views/stock_warning_dialog.h"
#include "views/supplier_form_view.h"
#include "views/suppliers_view.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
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
    // The role is inserted first because the insert fills in its id, which the permission rows and
    // the user both refer to. One commit at the end covers all of them, so a workspace built
    // afterwards finds the complete set.
    Session s;
    Role role;
    role.name = username + QStringLiteral(" role");
    role.company_id = company;
    role.can_view = global_view;
    database::insert(s, role);
    // A module missing from the map gets no row at all, which is not the same as a row with both
    // flags false: without a row the role's global view flag decides. For example {"invoices",
    // {"view"}} writes one row with view true and create false.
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
    // The users made here are handed straight to set_user, so no test compares this text with a
    // password.
    u.hashed_password = QStringLiteral("not-a-hash");
    u.full_name = QStringLiteral("Ravi Kumar");
    u.company_id = company;
    // An owner passes the gate whatever the role says, so a user meant to test the role must not
    // be one.
    u.is_owner = false;
    u.role_id = role.id;
    database::insert(s, u);
    s.commit();
    return u;
}

// Changes the settings row that seeding created and leaves the rest of the row alone. The function
// has to return void because ASSERT_TRUE leaves by a plain return; a failed check therefore ends
// this helper, not the calling test. Tests call it before they build the workspace, whose
// constructor already reads the switches of company 1.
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

// Saves a note and returns its id. The voucher type and the note type are parameters because the
// edit route branches on them: the note type picks the form and the voucher type is passed on to
// it. All notes share one number, so a test has to tell them apart by id.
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

// Asks by class name through the meta-object, so subclasses of the placeholder count too. The
// tests use it as a guard before they compare recorded calls: a page that already has its real
// view is still checked for navigation, but its calls are not expected in the Spy. The index must
// belong to an existing page, since the result of page() is used without a null check.
bool is_placeholder(WorkspaceView& w, int index) { return w.page(index)->inherits("orva::views::PlaceholderPage"); }

// Two companies exist in each test. Company 1 is what the workspace falls back to when there is no
// user, so most sign-ins use company 2: an expected call such as load_invoices(2) would fail if
// the fallback were used by mistake.
class WorkspaceTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // The order of the two seeds decides the ids: the first company becomes 1 and the second
        // 2. The literal 2 in the expected call texts depends on this, which is why SetUp stops
        // when the second id is anything else.
        orva::testing::seed_company(QStringLiteral("first"), QStringLiteral("First Traders"));
        second = orva::testing::seed_company(QStringLiteral("owner2"), QStringLiteral("Second Traders"));
        ASSERT_EQ(second.company_id, 2);
    }
    // Holds the owner and the company id of the second company. The owner of the first is not
    // kept; tests that need that user read it back by the username "first".
    orva::testing::SeededCompany second;
};

// ---- registry and menus

TEST_F(WorkspaceTest, RegistryHoldsSeventyThreePagesWithTheirKeysAndGateNames) {
    const auto& reg = page_registry();
    // An assertion rather than an expectation, because the checks below look pages up by fixed
    // numbers and would be meaningless with a different page count.
    ASSERT_EQ(int(reg.size()), PAGE_COUNT);
    // The key is the module name looked up in the permission rows, while the gate name is the
    // wording of the refusal. They differ on purpose: page 28 has the key cash_bank, is refused as
    // "Cash Bank" and stands in the menu as "Cash & Bank".
    struct Keyed {
        int index;
        const char* key;
        const char* gate;
    };
    // One row for each page that asks for the "view" right. Pages 68, 69 and 70 share the key
    // beat_route but keep their own gate names, so a single permission row covers all three while
    // a refusal still names the page that was asked for.
    const Keyed keyed[] = {
        {1, "products", "Products"}, {2, "categories", "Categories"}, {3, "units", "Units"},
        {4, "companies", "Product Companies"}, {5, "customers", "Customers"}, {9, "invoices", "Invoices"},
        {11, "about", "About"}, {13, "settings", "Settings"}, {14, "customer_types", "Customer Types"},
        {15, "tax_master", "Tax Master"}, {16, "schemes", "Schemes"}, {17, "sales_orders", "Sales Orders"},
        {20, "purchase_orders", "Purchase Orders"}, {23, "purchase_invoices", "Purchase Invoices"},
        {26, "suppliers", "Suppliers"}, {28, "cash_bank", "Cash Bank"}, {29, "expense_master", "Expense Master"},
        {30, "payments", "Payments/Receipts"}, {32, "credit_notes", "Credit/Debit Notes"},
        {36, "fund_transfers", "Fund Transfers"}, {38, "stock_position", "Stock Position Summary"},
        {39, "scheme_discount", "Scheme Discount Report"}, {40, "customer_balance", "Customer Balance Report"},
        {41, "vendor_balance", "Vendor Balance Report"}, {42, "customer_ledger", "Customer Ledger"},
        {43, "supplier_ledger", "Supplier Ledger"}, {44, "account_balance", "Account Balance Report"},
        {50, "expenses", "Expenses"}, {53, "cash_bank_ledger", "Cash / Bank Ledger"},
        {54, "expense_report", "Expense Report"}, {55, "daybook", "Daybook"},
        {57, "orva_partners", "Orva Partners Network"}, {58, "system_info", "System Info"},
        {59, "gst_report", "GST Report"}, {60, "gst_summaries", "GST Summaries"},
        {61, "profit_loss", "Profit Loss (PL)"}, {62, "balance_sheet", "Balance Sheet"},
        {63, "warehouses", "Warehouses"}, {64, "roles", "Roles"}, {65, "users", "Users"},
        {68, "beat_route", "Zones"}, {69, "beat_route", "Areas"}, {70, "beat_route", "Beats"},
        {72, "audit_log", "Audit Log"},
    };
    std::set<int> gated;
    std::set<QString> keys;
    for (const PageInfo& p : reg) {
        // The pointer difference is the position of the entry in the registry. It must equal the
        // stored index, because the same number also serves as the position in the page stack and
        // as the target in menus and routes.
        EXPECT_EQ(p.index, int(&p - reg.data()));
        // Pages that ask for another right are left out of both sets. Page 10 is one: it carries
        // the key invoices but asks for "create", so it must not raise the count of view pages.
        if (p.action == QLatin1String("view")) {
            gated.insert(p.index);
            keys.insert(p.key);
        }
    }
    // The table above has 44 rows with different indexes and each is looked up in this set below.
    // With equal sizes the two must hold the same pages, so a newly gated page fails here until it
    // is added to the table.
    EXPECT_EQ(gated.size(), 44u);
    // Two fewer than the pages, since three of them share beat_route: 44 - 2 = 42.
    EXPECT_EQ(keys.size(), 42u);
    for (const Keyed& k : keyed) {
        SCOPED_TRACE(k.index);
        EXPECT_TRUE(gated.count(k.index));
        EXPECT_EQ(page_info(k.index).key, QLatin1String(k.key));
        EXPECT_EQ(page_info(k.index).gate_name, QLatin1String(k.gate));
    }
    // The new-invoice route asks "create" on invoices; the backup page is for owners only.
    EXPECT_EQ(page_info(10).key, "invoices");
    EXPECT_EQ(page_info(10).action, "create");
    EXPECT_TRUE(page_info(66).owner_only);
    // The hand-over order, real pages included: the dashboard, then the 41 pages that get the user.
    EXPECT_EQ(pages_by_rank(&PageInfo::user_rank),
              (std::vector<int>{0,  65, 1,  2,  3,  4,  5,  26, 63, 28, 29, 14, 15, 16, 9,  17, 20, 23, 30, 32, 36,
                                50, 55, 13, 64, 72, 38, 39, 40, 41, 42, 43, 44, 53, 54, 59, 60, 61, 62, 68, 69, 70}));
    // All of these pages except 57 are also in the user order above. The first seven, 53 to 60 in
    // this list, answer with a set_company_id call at sign-in; the other twelve just have their
    // company_id field filled, which the hand-over test checks separately.
    EXPECT_EQ(pages_by_rank(&PageInfo::company_rank),
              (std::vector<int>{53, 54, 42, 43, 55, 59, 60, 40, 41, 44, 38, 39, 57, 61, 62, 63, 64, 65, 72}));
    // The forms have no rank. They are collected in registry order, and the hand-over test uses
    // the same eleven numbers to check that each form holds the signed-in user.
    std::vector<int> form_users;
    for (const PageInfo& p : reg)
        if (p.form_user) form_users.push_back(p.index);
    EXPECT_EQ(form_users, (std::vector<int>{6, 8, 10, 18, 21, 24, 31, 33, 34, 37, 51}));
}

TEST_F(WorkspaceTest, StackHoldsEveryPageOfTheRegistryWhereItSays) {
    // No user is signed in here, so this shows that the constructor alone builds all pages and
    // starts on the dashboard.
    WorkspaceView w;
    ASSERT_EQ(w.inner_stack->count(), PAGE_COUNT);
    EXPECT_EQ(w.current_index(), 0);
    for (const PageInfo& p : page_registry()) {
        SCOPED_TRACE(p.index);
        ASSERT_NE(w.page(p.index), nullptr);
        // The tests compare current_index() with page numbers throughout. That works just as long
        // as the stack position and the page number name the same widget.
        EXPECT_EQ(w.inner_stack->widget(p.index), w.page(p.index));
        // The meta-object gives the name with its namespace, as in orva::views::SalesOrdersView,
        // while the registry may hold the bare class name, so the end of the text is compared.
        EXPECT_TRUE(QString::fromLatin1(w.page(p.index)->metaObject()->className()).endsWith(QLatin1String(p.class_name)));
        EXPECT_TRUE(w.meets_registry(p.index));
    }
    // The second party report of each kind shows suppliers from the first visit.
    EXPECT_EQ(w.vendor_balance_view->party_type_combo->currentIndex(), 1);
    EXPECT_EQ(w.supplier_ledger_view->party_type_combo->currentIndex(), 1);
    // The customer report keeps the first entry, which shows that the preset is applied to the
    // supplier pages and is not a default of the combo box.
    EXPECT_EQ(w.customer_balance_view->party_type_combo->currentIndex(), 0);
}

TEST_F(WorkspaceTest, MenusListTheirEntriesInOrderWithIconsAndOpenTheirPages) {
    struct E {
        const char* label;  // "-" for a rule
        const char* icon;
        int page;
    };
    // The order within each menu matters, rules included. Entries that depend on a switch are
    // listed as well, because a switched-off entry is hidden and not removed from its menu.
    // Masters therefore has 18 actions: 15 entries and 3 rules.
    const std::map<QString, std::vector<E>> expected = {
        {"Masters",
         {{"Products", "fa5s.box-open", 1}, {"Categories", "fa5s.tags", 2}, {"Units", "fa5s.ruler", 3},
          {"Product Companies", "fa5s.building", 4}, {"Customers", "fa5s.users", 5}, {"Suppliers", "fa5s.truck", 26},
          {"Warehouses", "fa5s.warehouse", 63}, {"-", "", -1}, {"Cash & Bank", "fa5s.university", 28},
          {"Expense Master", "fa5s.receipt", 29}, {"Customer Types", "fa5s.user-tag", 14},
          {"Tax Master", "fa5s.percentage", 15}, {"-", "", -1}, {"Schemes", "fa5s.gift", 16}, {"-", "", -1},
          {"Zones", "fa5s.map-marked-alt", 68}, {"Areas", "fa5s.map", 69}, {"Beats", "fa5s.route", 70}}},
        {"Transactions",
         {{"Invoices", "fa5s.file-invoice-dollar", 9}, {"Sales Orders", "fa5s.shopping-cart", 17}, {"-", "", -1},
          {"Purchase Invoices", "fa5s.file-import", 23}, {"Purchase Orders", "fa5s.clipboard-list", 20}, {"-", "", -1},
          {"Payments & Receipts", "fa5s.money-bill-wave", 30}, {"Credit & Debit Notes", "fa5s.file-alt", 32},
          {"Fund Transfers", "fa5s.exchange-alt", 36}, {"Expenses", "fa5s.wallet", 50}, {"-", "", -1},
          {"Daybook", "fa5s.book", 55}}},
        {"Reports",
         {{"Stock Position Summary", "fa5s.boxes", 38}, {"Scheme Discount Report", "fa5s.percent", 39}, {"-", "", -1},
          {"Customer Balance Report", "fa5s.balance-scale", 40}, {"Vendor Balance Report", "fa5s.balance-scale", 41},
          {"-", "", -1}, {"Customer Ledger", "fa5s.book-open", 42}, {"Supplier Ledger", "fa5s.book", 43}, {"-", "", -1},
          {"Account Balance Report", "fa5s.chart-pie", 44}, {"Cash / Bank Ledger", "fa5s.university", 53},
          {"Expense Report", "fa5s.chart-bar", 54}, {"-", "", -1}, {"GST Report", "fa5s.percent", 59},
          {"GST Summaries", "fa5s.layer-group", 60}, {"-", "", -1},
          {"Profit & Loss (P&L)", "fa5s.file-invoice-dollar", 61}, {"Balance Sheet", "fa5s.balance-scale-left", 62}}},
        {"System",
         {{"Settings", "fa5s.cog", 13}, {"Roles", "fa5s.user-shield", 64}, {"Users", "fa5s.users-cog", 65},
          {"Audit Log", "fa5s.history", 72}, {"Orva Partners Network", "fa5s.users", 57},
          {"System Info", "fa5s.desktop", 58}, {"Google Drive Backup", "fa5b.google-drive", 66},
          {"Check for Updates", "fa5s.sync-alt", 67}, {"About", "fa5s.info-circle", 11}}},
    };
    WorkspaceView w;
    // An owner is signed in so that the gate lets each entry through and a wrong page number shows
    // up as a wrong landing page.
    w.set_user(second.owner);
    ASSERT_EQ(w.menus.size(), 4u);
    for (const auto& [title, entries] : expected) {
        SCOPED_TRACE(title.toStdString());
        const QList<QAction*> actions = w.menus.at(title)->actions();
        // Checked before the loop, which uses one index for both lists and would run past the
        // shorter one.
        ASSERT_EQ(actions.size(), qsizetype(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            QAction* a = actions[qsizetype(i)];
            if (entries[i].page < 0) {
                EXPECT_TRUE(a->isSeparator());
                continue;
            }
            EXPECT_EQ(a->text(), QString::fromUtf8(entries[i].label));
            // The property is just the name as text. A misspelled name could sit in both places
            // and still match, so the icon itself is also checked for being non-null.
            EXPECT_EQ(a->property("icon_name").toString(), QLatin1String(entries[i].icon));
            EXPECT_FALSE(a->icon().isNull()) << entries[i].icon;
            // An owner gets the page through the gate.
            dialogs::Recorder rec;
            // Back to the dashboard first, so that reaching the target page is proof that this
            // very trigger worked and not left over from the entry before it.
            w.on_menu_item_triggered(0);
            // The switches of company 2 are off, so some entries are hidden at this point. They
            // are shown here so that their connection to a page can be tried like that of any
            // other entry.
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
    // Of the 15 entries of this menu, Warehouses, Schemes, Zones, Areas and Beats are hidden,
    // which leaves ten. QAction::isVisible reports the flag of the action itself, so the menu does
    // not have to be open.
    QStringList visible;
    for (QAction* a : w.menus.at("Masters")->actions())
        if (!a->isSeparator() && a->isVisible()) visible << a->text();
    EXPECT_EQ(visible, (QStringList{"Products", "Categories", "Units", "Product Companies", "Customers", "Suppliers",
                                    "Cash & Bank", "Expense Master", "Customer Types", "Tax Master"}));
}

// ---- menu switches

TEST_F(WorkspaceTest, SwitchesFollowTheSignedInCompanyAndTheSettingsPage) {
    // The two companies get opposite values, so the visible entries tell which settings row was
    // read. Both rows are written before the workspace exists, because its constructor reads the
    // first and the sign-in reads the second.
    set_switches(1, false, false, false);
    set_switches(2, true, true, true);
    WorkspaceView w;
    EXPECT_FALSE(w.scheme_act->isVisible());  // company 1 until a user signs in
    PlaceholderPage::Spy spy;
    w.set_user(second.owner);
    for (QAction* a : {w.scheme_act, w.warehouse_act, w.zone_act, w.area_act, w.beat_act}) EXPECT_TRUE(a->isVisible());
    // The salesman orders on the sales order page follow the beat route switch; they have no
    // switch of their own. The of() call returns the calls of one class without the class name in
    // front, unlike the calls list, which keeps it.
    if (is_placeholder(w, 17)) EXPECT_TRUE(spy.of("SalesOrdersView").contains("set_salesman_orders_enabled(true)"));
    if (is_placeholder(w, 8)) EXPECT_TRUE(spy.of("CustomerFormView").contains("set_beat_route_enabled(true)"));

    // Switching the beat route off in the settings hides all three at once.
    spy.calls.clear();
    // The signal is emitted directly, without saving anything. It shows that the workspace acts on
    // the value it is sent and needs no new sign-in to update the menus and the sales order page.
    emit w.settings_view->beat_route_settings_changed(false);
    for (QAction* a : {w.zone_act, w.area_act, w.beat_act}) EXPECT_FALSE(a->isVisible());
    if (is_placeholder(w, 17)) EXPECT_TRUE(spy.of("SalesOrdersView").contains("set_salesman_orders_enabled(false)"));
    emit w.settings_view->warehouse_settings_changed(false);
    EXPECT_FALSE(w.warehouse_act->isVisible());

    // The scheme switch also asks the four document forms to read their setting again, in order.
    spy.calls.clear();
    emit w.settings_view->schemes_changed(false);
    EXPECT_FALSE(w.scheme_act->isVisible());
    // All four forms must be placeholders, since the whole call list is compared and a form that
    // records nothing would leave a gap. The exact comparison also shows that the scheme switch
    // causes no other recorded call.
    if (is_placeholder(w, 10) && is_placeholder(w, 18) && is_placeholder(w, 21) && is_placeholder(w, 24))
        EXPECT_EQ(spy.calls, (QStringList{"InvoiceFormView._update_scheme_ui_visibility()",
                                          "SalesOrderFormView._update_scheme_ui_visibility()",
                                          "PurchaseOrderFormView._update_scheme_ui_visibility()",
                                          "PurchaseInvoiceFormView._update_scheme_ui_visibility()"}));

    // A user of company 1 sees company 1's switches again.
    const auto first_owner = [] {
        Session s;
        return database::first<User>(s, QStringLiteral("username = ?"), {QStringLiteral("first")});
    }();
    w.set_user(first_owner);
    for (QAction* a : {w.scheme_act, w.warehouse_act, w.zone_act, w.area_act, w.beat_act}) EXPECT_FALSE(a->isVisible());
}

TEST_F(WorkspaceTest, ACompanyWithoutSettingsRowShowsNoSwitchedEntry) {
    // Company 1 has everything switched on, so two mistakes would be seen: reading company 1's row
    // as a fallback, and leaving the entries as they were before the sign-in.
    set_switches(1, true, true, true);
    {
        // The inner block ends the session, with the removal committed, before the workspace reads
        // the settings.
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
    // The page is changed on the stack directly, past the gate and without a load. It only has to
    // be different from 0, so that the later check for page 0 shows that the sign-in itself
    // returns to the dashboard.
    w.inner_stack->setCurrentIndex(9);  // whatever the previous user left open
    // Created after the workspace, so calls made during construction are not in the list and the
    // comparison starts with the hand-over.
    PlaceholderPage::Spy spy;
    w.set_user(second.owner);

    const QString u = QStringLiteral("set_user(owner2)"), c = QStringLiteral("set_company_id(2)");
    // The stages follow each other: the user goes to the pages by rank, the profile is loaded, the
    // company goes to the pages that react to it, the switches are applied, and the start-up check
    // comes last. No list is loaded here; the lists load when they are opened.
    const std::vector<std::pair<int, QString>> expected = {
        {0, u},  {65, u}, {1, u},  {2, u},  {3, u},  {4, u},  {5, u},  {26, u}, {63, u}, {28, u}, {29, u},
        {14, u}, {15, u}, {16, u}, {9, u},  {17, u}, {20, u}, {23, u}, {30, u}, {32, u}, {36, u}, {50, u},
        {55, u}, {13, u}, {64, u}, {72, u}, {38, u}, {39, u}, {40, u}, {41, u}, {42, u}, {43, u}, {44, u},
        {53, u}, {54, u}, {59, u}, {60, u}, {61, u}, {62, u}, {68, u}, {69, u}, {70, u},
        {45, "load_user(owner2)"},
        {53, c}, {54, c}, {42, c}, {43, c}, {55, c}, {59, c}, {60, c},
        {8, "set_beat_route_enabled(false)"}, {17, "set_salesman_orders_enabled(false)"},
        {67, "check_on_startup()"},
    };
    QStringList want;
    // Turns each pair into the text the Spy records: page 45 with load_user(owner2) becomes
    // ProfileView.load_user(owner2). A page with a real view is skipped, and the order of the
    // remaining calls still has to match.
    for (const auto& [index, call] : expected)
        if (is_placeholder(w, index))
            want << QString::fromLatin1(w.page(index)->metaObject()->className()).section("::", -1) + "." + call;
    EXPECT_EQ(spy.calls, want);

    EXPECT_EQ(w.company_id, 2);
    EXPECT_EQ(w.current_index(), 0);
    EXPECT_EQ(w.user_name_label->text(), "Owner Name");
    // The name and the tooltip both come from the full name of the user. The dash in the tooltip
    // lies outside Latin-1, so the text is written as a QStringLiteral.
    EXPECT_EQ(w.profile_pic->toolTip(), QStringLiteral("Owner Name  \u2014  View Profile"));
    // The forms that write audit entries hold the user; the company pages hold the company.
    for (int form : {6, 8, 10, 18, 21, 24, 31, 33, 34, 37, 51})
        if (auto* p = qobject_cast<PlaceholderPage*>(w.page(form))) {
            ASSERT_TRUE(p->current_user.has_value()) << form;
            EXPECT_EQ(p->current_user->username, "owner2");
        }
    // These are the pages of the company order that record no call when they receive the company,
    // so the field is the place to see it.
    for (int page : {40, 41, 44, 38, 39, 57, 61, 62, 63, 64, 65, 72})
        if (auto* p = qobject_cast<PlaceholderPage*>(w.page(page))) EXPECT_EQ(p->company_id, 2) << page;
    // The supplier form writes no audit entry and is handed no user.
    if (auto* p = qobject_cast<PlaceholderPage*>(w.page(27))) EXPECT_FALSE(p->current_user.has_value());

    // Logout hands over null: company 1, "Guest User", the forms forget the user.
    w.set_user(std::nullopt);
    EXPECT_EQ(w.company_id, 1);
    EXPECT_EQ(w.user_name_label->text(), "Guest User");
    EXPECT_EQ(w.profile_pic->toolTip(), "View Profile");
    if (auto* p = qobject_cast<PlaceholderPage*>(w.page(10))) EXPECT_FALSE(p->current_user.has_value());
}

TEST_F(WorkspaceTest, ProfileRouteAndProfileUpdate) {
    WorkspaceView w;
    w.set_user(second.owner);
    PlaceholderPage::Spy spy;
    // The name in the header works as a button for the profile page.
    QTest::mouseClick(w.user_name_label, Qt::LeftButton);
    EXPECT_EQ(w.current_index(), 45);
    // The profile was already loaded at sign-in, before this Spy existed. The call seen here shows
    // that opening the page loads it again.
    if (is_placeholder(w, 45)) EXPECT_EQ(spy.of("ProfileView"), QStringList{"load_user(owner2)"});
    // A copy with just the name changed, sent the way the profile page reports a saved change. The
    // workspace must replace its stored user and refresh both the label and the tooltip without
    // going through a whole sign-in.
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
    // A company id of 0 counts as having no company. Without the fallback, the pages would be
    // asked to load the data of a company 0.
    u.company_id = 0;
    w.set_user(u);
    EXPECT_EQ(w.company_id, 1);
}

// ---- gate

TEST_F(WorkspaceTest, RefusedPageShowsTheGateMessageAndStaysPut) {
    // The role has a single permission row and no global view flag, so a page of another module is
    // refused.
    const User clerk = make_user(2, "clerk", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(clerk);
    w.on_menu_item_triggered(9);
    // The starting page is 9 and not the dashboard. Staying put can then be told apart from being
    // sent back to page 0.
    ASSERT_EQ(w.current_index(), 9);
    struct Row {
        int index;
        const char* text;
    };
    // The texts use the gate names and not the menu labels: "Profit & Loss (P&L)" reads "Profit
    // Loss (PL)" here. The three beat route pages are refused under one key but with three
    // different names, and page 66 is refused because the user is not an owner.
    const Row rows[] = {
        {41, "You do not have permission to view Vendor Balance Report."},
        {28, "You do not have permission to view Cash Bank."},
        {30, "You do not have permission to view Payments/Receipts."},
        {61, "You do not have permission to view Profit Loss (PL)."},
        {68, "You do not have permission to view Zones."},
        {69, "You do not have permission to view Areas."},
        {70, "You do not have permission to view Beats."},
        {66, "You do not have permission to view Google Drive Backup."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        // A new Recorder and a new Spy for each row, so that exactly one message and no page call
        // can be expected each time.
        dialogs::Recorder rec;
        PlaceholderPage::Spy spy;
        w.on_menu_item_triggered(r.index);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Warning);
        EXPECT_EQ(rec.shown[0].title, "Access Denied");
        EXPECT_EQ(rec.shown[0].text, QString::fromLatin1(r.text));
        EXPECT_EQ(w.current_index(), 9);
        // The refusal has to come before the opening load, otherwise data would be read for a page
        // the user may not see.
        EXPECT_TRUE(spy.calls.isEmpty());
    }
}

TEST_F(WorkspaceTest, NewInvoiceNeedsTheCreateRightAndStaysSilentWithoutIt) {
    const User viewer = make_user(2, "viewer", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(viewer);
    dialogs::Recorder rec;
    // The key is sent straight to the workspace widget, so the window does not have to be shown.
    // The refusal stays without a message here, unlike that of a page opened from the menu.
    QTest::keyClick(&w, Qt::Key_N);
    EXPECT_EQ(w.current_index(), 0);
    EXPECT_TRUE(rec.shown.empty());
    // The same user may still view the invoices, so the silence before was about the create right
    // and not about the whole module.
    QTest::keyClick(&w, Qt::Key_I);
    EXPECT_EQ(w.current_index(), 9);

    const User maker = make_user(2, "maker", {{"invoices", {"view", "create"}}});
    // The sign-in returns to the dashboard, so reaching page 10 below is the effect of the key.
    // The null in load_invoice(null,2) stands for a new invoice with no id yet.
    w.set_user(maker);
    PlaceholderPage::Spy spy;
    QTest::keyClick(&w, Qt::Key_N);
    EXPECT_EQ(w.current_index(), 10);
    if (is_placeholder(w, 10)) EXPECT_EQ(spy.of("InvoiceFormView"), QStringList{"load_invoice(null,2)"});
}

TEST_F(WorkspaceTest, RoleWithoutModuleRowFallsBackToItsGlobalViewFlag) {
    // The empty map writes no permission rows at all, and the last argument sets the global view
    // flag that then decides.
    const User broad = make_user(2, "broad", {}, true);
    WorkspaceView w;
    w.set_user(broad);
    dialogs::Recorder rec;
    w.on_menu_item_triggered(38);
    EXPECT_EQ(w.current_index(), 38);
    EXPECT_TRUE(rec.shown.empty());
    // Seeing every module is still not enough for the cloud backup: it uploads every company's data.
    w.on_menu_item_triggered(66);
    EXPECT_EQ(w.current_index(), 38);
    EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Google Drive Backup."});
}

TEST_F(WorkspaceTest, OwnerPassesEveryGateAndThePageIsLoadedForTheCompany) {
    WorkspaceView w;
    w.set_user(second.owner);
    dialogs::Recorder rec;
    for (const PageInfo& p : page_registry()) {
        // Pages with neither a key nor the owner mark have no gate and are left to the route
        // tests.
        if (p.key.isEmpty() && !p.owner_only) continue;
        SCOPED_TRACE(p.index);
        w.on_menu_item_triggered(0);
        // Created after the step back to the dashboard, so a recorded call belongs to the page
        // being opened.
        PlaceholderPage::Spy spy;
        w.on_menu_item_triggered(p.index);
        EXPECT_EQ(w.current_index(), p.index);
        // For pages marked Opening::Load it is enough that some call was made; the exact texts are
        // compared in the next test.
        if (p.opening == Opening::Load && is_placeholder(w, p.index)) EXPECT_FALSE(spy.calls.isEmpty());
    }
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(WorkspaceTest, OpeningLoadsRunWithTheCompany) {
    WorkspaceView w;
    w.set_user(second.owner);
    struct Row {
        int index;
        const char* call;
    };
    // Opening does not always mean a load call: the ledger and the daybook are given the company
    // again, and the partners page refreshes without an argument, relying on the company_id it was
    // handed at sign-in.
    const Row rows[] = {
        {5, "CustomersView.load_customers(2)"},        {13, "SettingsView.refresh(2)"},
        {40, "PartyBalanceReportView.load_report(2)"},  {42, "PartyLedgerView.set_company_id(2)"},
        {55, "DaybookView.set_company_id(2)"},          {57, "OrvaPartnersView.refresh_partners()"},
        {66, "BackupView.load_settings()"},             {71, "SalesmanOrdersView.load_firebase_orders(2)"},
        {72, "AuditLogView.load_logs(2)"},              {70, "BeatsView.load_beats(2)"},
    };
    for (const Row& r : rows) {
        if (!is_placeholder(w, r.index)) continue;
        PlaceholderPage::Spy spy;
        w.on_menu_item_triggered(r.index);
        EXPECT_EQ(spy.calls, QStringList{QString::fromLatin1(r.call)}) << r.index;
    }
    if (auto* p = qobject_cast<PlaceholderPage*>(w.page(57))) EXPECT_EQ(p->company_id, 2);
    // Pages without an opening load are only shown.
    PlaceholderPage::Spy spy;
    for (int index : {0, 11, 67}) {
        w.on_menu_item_triggered(index);
        EXPECT_EQ(w.current_index(), index);
    }
    EXPECT_TRUE(spy.calls.isEmpty());
}

// ---- routes

struct RouteRow {
    const char* name;
    // Each row holds a function that takes the workspace, because the table is built before the
    // workspace exists and each signal belongs to a different page class.
    std::function<void(WorkspaceView&)> signal;
    int page;
    QStringList calls;
};

TEST_F(WorkspaceTest, EveryRoutedSignalLandsOnItsPageLoadedForTheCompany) {
    // The first argument of a load is null for a new record and the id for an edit; the last is
    // the company. For products the lookups come before the record. The add signal of a note
    // carries the voucher type and then the kind: "Debit Note", "Amount" opens page 33, and just
    // the voucher type is passed on. The payment edit signal carries an id alone, and the form is
    // given Receipt as its type here. The ids need no saved rows, since the placeholder pages
    // merely record what they are asked to load.
    const std::vector<RouteRow> rows = {
        {"add product", [](auto& w) { emit w.products_view->add_product_clicked(); }, 6,
         {"ProductFormView.load_lookups(2)", "ProductFormView.load_product(null,2)"}},
        {"edit product", [](auto& w) { emit w.products_view->edit_product_clicked(7); }, 6,
         {"ProductFormView.load_lookups(2)", "ProductFormView.load_product(7,2)"}},
        {"import products", [](auto& w) { emit w.products_view->import_clicked(); }, 7, {"ImportProductsView.clear_preview(2)"}},
        {"add customer", [](auto& w) { emit w.customers_view->add_customer_clicked(); }, 8, {"CustomerFormView.load_customer(null,2)"}},
        {"edit customer", [](auto& w) { emit w.customers_view->edit_customer_clicked(5); }, 8, {"CustomerFormView.load_customer(5,2)"}},
        {"import customers", [](auto& w) { emit w.customers_view->import_customers_clicked(); }, 48, {"ImportCustomersView.load(2)"}},
        {"add supplier", [](auto& w) { emit w.suppliers_view->add_supplier_clicked(); }, 27, {"SupplierFormView.load_supplier(null,2)"}},
        {"edit supplier", [](auto& w) { emit w.suppliers_view->edit_supplier_clicked(4); }, 27, {"SupplierFormView.load_supplier(4,2)"}},
        {"import suppliers", [](auto& w) { emit w.suppliers_view->import_suppliers_clicked(); }, 49, {"ImportSuppliersView.load(2)"}},
        {"add invoice", [](auto& w) { emit w.invoices_view->add_invoice_clicked(); }, 10, {"InvoiceFormView.load_invoice(null,2)"}},
        {"edit invoice", [](auto& w) { emit w.invoices_view->edit_invoice_clicked(3); }, 10, {"InvoiceFormView.load_invoice(3,2)"}},
        {"print invoice", [](auto& w) { emit w.invoices_view->print_preview_clicked(3); }, 12,
         {"InvoicePrintPreviewView.load_invoice(3,2)"}},
        {"import invoices", [](auto& w) { emit w.invoices_view->import_invoices_clicked(); }, 56, {"ImportInvoicesView.clear_preview(2)"}},
        {"add order", [](auto& w) { emit w.sales_orders_view->add_so_clicked(); }, 18, {"SalesOrderFormView.load_so(null,2)"}},
        {"edit order", [](auto& w) { emit w.sales_orders_view->edit_so_clicked(8); }, 18, {"SalesOrderFormView.load_so(8,2)"}},
        {"print order", [](auto& w) { emit w.sales_orders_view->print_preview_clicked(8); }, 19,
         {"SalesOrderPrintPreviewView.load_so(8,2)"}},
        {"salesman orders", [](auto& w) { emit w.sales_orders_view->salesman_orders_clicked(); }, 71,
         {"SalesmanOrdersView.load_firebase_orders(2)"}},
        {"add po", [](auto& w) { emit w.purchase_orders_view->add_po_clicked(); }, 21, {"PurchaseOrderFormView.load_po(null,2)"}},
        {"edit po", [](auto& w) { emit w.purchase_orders_view->edit_po_clicked(2); }, 21, {"PurchaseOrderFormView.load_po(2,2)"}},
        {"print po", [](auto& w) { emit w.purchase_orders_view->print_preview_clicked(2); }, 22,
         {"PurchaseOrderPrintPreviewView.load_po(2,2)"}},
        {"add pi", [](auto& w) { emit w.purchase_invoices_view->add_invoice_clicked(); }, 24,
         {"PurchaseInvoiceFormView.load_invoice(null,2)"}},
        {"edit pi", [](auto& w) { emit w.purchase_invoices_view->edit_invoice_clicked(6); }, 24,
         {"PurchaseInvoiceFormView.load_invoice(6,2)"}},
        {"print pi", [](auto& w) { emit w.purchase_invoices_view->print_preview_clicked(6); }, 25,
         {"PurchaseInvoicePrintPreviewView.load_invoice(6,2)"}},
        {"add payment", [](auto& w) { emit w.payments_view->add_clicked("Payment"); }, 31,
         {"PaymentFormView.load_payment(null,Payment,2)"}},
        {"edit payment", [](auto& w) { emit w.payments_view->edit_clicked(4); }, 31, {"PaymentFormView.load_payment(4,Receipt,2)"}},
        {"print payment", [](auto& w) { emit w.payments_view->print_clicked(4); }, 46, {"PaymentPrintPreviewView.load_payment(4,2)"}},
        {"add products credit note", [](auto& w) { emit w.creditnotes_view->add_clicked("Credit Note", "Products"); }, 34,
         {"CreditNoteProductsFormView.load_note(null,Credit Note,2)"}},
        {"add amount debit note", [](auto& w) { emit w.creditnotes_view->add_clicked("Debit Note", "Amount"); }, 33,
         {"CreditNoteAmountFormView.load_note(null,Debit Note,2)"}},
        {"print note", [](auto& w) { emit w.creditnotes_view->print_clicked(9); }, 35, {"CreditNotePrintPreviewView.load_note(9,2)"}},
        {"add transfer", [](auto& w) { emit w.fund_transfers_view->add_clicked(); }, 37, {"FundTransferFormView.load_transfer(null,2)"}},
        {"edit transfer", [](auto& w) { emit w.fund_transfers_view->edit_clicked(1); }, 37, {"FundTransferFormView.load_transfer(1,2)"}},
        {"print transfer", [](auto& w) { emit w.fund_transfers_view->print_clicked(1); }, 47,
         {"ContraPrintPreviewView.load_transfer(1,2)"}},
        {"add expense", [](auto& w) { emit w.expenses_view->add_clicked(); }, 51, {"ExpenseFormView.load_expense(null,2)"}},
        {"edit expense", [](auto& w) { emit w.expenses_view->edit_clicked(2); }, 51, {"ExpenseFormView.load_expense(2,2)"}},
        {"print expense", [](auto& w) { emit w.expenses_view->print_clicked(2); }, 52, {"ExpensePrintPreviewView.load_expense(2,2)"}},
        {"dashboard preview", [](auto& w) { emit w.dashboard_content->invoice_preview_requested(3); }, 12,
         {"InvoicePrintPreviewView.load_invoice(3,2)"}},
        {"dashboard product", [](auto& w) { emit w.dashboard_content->product_edit_requested(7); }, 6,
         {"ProductFormView.load_lookups(2)", "ProductFormView.load_product(7,2)"}},
        {"dashboard navigate", [](auto& w) { emit w.dashboard_content->navigate_requested(26); }, 26,
         {"SuppliersView.load_suppliers(2)"}},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    for (const RouteRow& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from the dashboard, and the Spy is created after that step. A route that
        // does nothing would therefore leave page 0 and fail.
        w.on_menu_item_triggered(0);
        PlaceholderPage::Spy spy;
        r.signal(w);
        EXPECT_EQ(w.current_index(), r.page);
        // The lists must be equal, so a second load of the same page, or a load of another page
        // along the way, fails as well.
        if (is_placeholder(w, r.page)) EXPECT_EQ(spy.calls, r.calls);
    }
}

TEST_F(WorkspaceTest, DashboardNavigationGoesThroughTheGate) {
    const User clerk = make_user(2, "clerk", {{"invoices", {"view"}}});
    WorkspaceView w;
    w.set_user(clerk);
    dialogs::Recorder rec;
    // A request from the dashboard is refused with the same message as a menu entry. The dashboard
    // can therefore offer links without knowing the rights of the user.
    emit w.dashboard_content->navigate_requested(26);
    EXPECT_EQ(w.current_index(), 0);
    EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Suppliers."});
}

// Describes one page and its two ways back to its list. The save function is left empty for pages
// that only show something; an empty std::function converts to false, so the loop stops after the
// cancel part and the empty reload text is not compared.
struct ReturnRow {
    int page;
    std::function<void(WorkspaceView&)> save;  // save_success or import_finished; empty for previews
    std::function<void(WorkspaceView&)> cancel;
    int list;
    const char* reload;
};

TEST_F(WorkspaceTest, SaveReloadsTheListAndCancelGoesBackWithoutReloading) {
    const std::vector<ReturnRow> rows = {
        {6, [](auto& w) { emit w.product_form_view->save_success(); }, [](auto& w) { emit w.product_form_view->cancelled(); }, 1,
         "ProductsView.load_products(2)"},
        {7, [](auto& w) { emit w.import_products_view->import_finished(); }, [](auto& w) { emit w.import_products_view->cancelled(); },
         1, "ProductsView.load_products(2)"},
        {8, [](auto& w) { emit w.customer_form_view->save_success(); }, [](auto& w) { emit w.customer_form_view->cancelled(); }, 5,
         "CustomersView.load_customers(2)"},
        {48, [](auto& w) { emit w.import_customers_view->import_finished(); },
         [](auto& w) { emit w.import_customers_view->cancelled(); }, 5, "CustomersView.load_customers(2)"},
        {27, [](auto& w) { emit w.supplier_form_view->save_success(); }, [](auto& w) { emit w.supplier_form_view->cancelled(); }, 26,
         "SuppliersView.load_suppliers(2)"},
        {49, [](auto& w) { emit w.import_suppliers_view->import_finished(); },
         [](auto& w) { emit w.import_suppliers_view->cancelled(); }, 26, "SuppliersView.load_suppliers(2)"},
        {10, [](auto& w) { emit w.invoice_form_view->save_success(); }, [](auto& w) { emit w.invoice_form_view->cancelled(); }, 9,
         "InvoicesView.load_invoices(2)"},
        {12, {}, [](auto& w) { emit w.invoice_print_preview_view->cancelled(); }, 9, ""},
        {56, [](auto& w) { emit w.import_invoices_view->import_finished(); }, [](auto& w) { emit w.import_invoices_view->cancelled(); },
         9, "InvoicesView.load_invoices(2)"},
        {18, [](auto& w) { emit w.sales_order_form_view->save_success(); }, [](auto& w) { emit w.sales_order_form_view->cancelled(); },
         17, "SalesOrdersView.load_orders(2)"},
        {19, {}, [](auto& w) { emit w.sales_order_print_preview_view->cancelled(); }, 17, ""},
        {71, {}, [](auto& w) { emit w.salesman_orders_view->cancelled(); }, 17, ""},
        {21, [](auto& w) { emit w.purchase_order_form_view->save_success(); },
         [](auto& w) { emit w.purchase_order_form_view->cancelled(); }, 20, "PurchaseOrdersView.load_orders(2)"},
        {22, {}, [](auto& w) { emit w.purchase_order_print_preview_view->cancelled(); }, 20, ""},
        {24, [](auto& w) { emit w.purchase_invoice_form_view->save_success(); },
         [](auto& w) { emit w.purchase_invoice_form_view->cancelled(); }, 23, "PurchaseInvoicesView.load_invoices(2)"},
        {25, {}, [](auto& w) { emit w.purchase_invoice_print_preview_view->cancelled(); }, 23, ""},
        {31, [](auto& w) { emit w.payment_form_view->save_success(); }, [](auto& w) { emit w.payment_form_view->cancelled(); }, 30,
         "PaymentsView.load_payments(2)"},
        {46, {}, [](auto& w) { emit w.payment_preview->cancelled(); }, 30, ""},
        {33, [](auto& w) { emit w.creditnote_amount_form->save_success(); }, [](auto& w) { emit w.creditnote_amount_form->cancelled(); },
         32, "CreditNotesView.load_notes(2)"},
        {34, [](auto& w) { emit w.creditnote_products_form->save_success(); },
         [](auto& w) { emit w.creditnote_products_form->cancelled(); }, 32, "CreditNotesView.load_notes(2)"},
        {35, {}, [](auto& w) { emit w.creditnote_preview->cancelled(); }, 32, ""},
        {37, [](auto& w) { emit w.fund_transfer_form->save_success(); }, [](auto& w) { emit w.fund_transfer_form->cancelled(); }, 36,
         "FundTransfersView.load_transfers(2)"},
        {47, {}, [](auto& w) { emit w.contra_preview->cancelled(); }, 36, ""},
        {51, [](auto& w) { emit w.expense_form->save_success(); }, [](auto& w) { emit w.expense_form->cancelled(); }, 50,
         "ExpensesView.load_expenses(2)"},
        {52, {}, [](auto& w) { emit w.expense_preview->cancelled(); }, 50, ""},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    for (const ReturnRow& r : rows) {
        SCOPED_TRACE(r.page);
        // The list is opened once beforehand so that it is already loaded for this company.
        // Without this step the first cancel would have to load it, and the check for no calls
        // would fail.
        w.on_menu_item_triggered(r.list);
        w.on_menu_item_triggered(0);
        PlaceholderPage::Spy spy;
        // The signal is emitted without opening the form first, since the way back depends on the
        // connection of the form and not on the page being shown.
        r.cancel(w);
        EXPECT_EQ(w.current_index(), r.list);
        EXPECT_TRUE(spy.calls.isEmpty());
        if (!r.save) continue;
        // Leaves the list again so that the save has to bring it back. The dashboard has no
        // opening load, so the step adds nothing to the Spy.
        w.on_menu_item_triggered(0);
        r.save(w);
        EXPECT_EQ(w.current_index(), r.list);
        // The Spy has been running since before the cancel, so a single entry shows that the list
        // was loaded once and by the save alone.
        if (is_placeholder(w, r.list)) EXPECT_EQ(spy.calls, QStringList{QString::fromLatin1(r.reload)});
    }
}

TEST_F(WorkspaceTest, BackToAListNotYetLoadedForThisCompanyLoadsItFirst) {
    WorkspaceView w;
    const auto first_owner = [] {
        Session s;
        return database::first<User>(s, QStringLiteral("username = ?"), {QStringLiteral("first")});
    }();
    w.set_user(first_owner);
    w.on_menu_item_triggered(9);  // the list now holds company 1's rows
    // The invoice list still holds what was loaded for company 1. The sign-in changes the company
    // but does not load the list again.
    w.set_user(second.owner);
    // The shortcut opens the form directly, so the list is skipped and has had no chance to load
    // for company 2.
    QTest::keyClick(&w, Qt::Key_N);
    ASSERT_EQ(w.current_index(), 10);
    PlaceholderPage::Spy spy;
    // Cancel normally loads nothing. Here the list was last loaded for another company, so it has
    // to load first or the rows of company 1 would appear under company 2.
    emit w.invoice_form_view->cancelled();
    EXPECT_EQ(w.current_index(), 9);
    if (is_placeholder(w, 9)) EXPECT_EQ(spy.calls, QStringList{"InvoicesView.load_invoices(2)"});
    // Once loaded, a second Back does not load again.
    spy.calls.clear();
    emit w.invoice_form_view->cancelled();
    EXPECT_TRUE(spy.calls.isEmpty());
}

TEST_F(WorkspaceTest, SalesmanOrdersImportRefreshesTheListWithoutLeaving) {
    WorkspaceView w;
    w.set_user(second.owner);
    // This goes to the salesman orders by signal, without opening the sales order list, so the
    // list has not been loaded for company 2 at this point.
    emit w.sales_orders_view->salesman_orders_clicked();
    ASSERT_EQ(w.current_index(), 71);
    PlaceholderPage::Spy spy;
    // The list is loaded behind the open page, so that several imports can follow each other
    // without leaving it.
    emit w.salesman_orders_view->orders_imported();
    EXPECT_EQ(w.current_index(), 71);
    if (is_placeholder(w, 17)) EXPECT_EQ(spy.calls, QStringList{"SalesOrdersView.load_orders(2)"});
    spy.calls.clear();
    // Going back makes no further call, so the load caused by the import counts as the load for
    // this company.
    emit w.salesman_orders_view->cancelled();
    EXPECT_EQ(w.current_index(), 17);
    EXPECT_TRUE(spy.calls.isEmpty());
}

TEST_F(WorkspaceTest, NoteEditOpensTheFormOfItsKindWithItsVoucherType) {
    // The two notes pair the kinds crosswise, Debit with Products and Credit with Amount. A route
    // that tied a voucher type to one form could not pass both.
    const qint64 debit_products = add_note(2, "Debit Note", "Products");
    const qint64 credit_amount = add_note(2, "Credit Note", "Amount");
    // This note exists but belongs to company 1. It shows that the lookup is limited to the
    // company of the signed-in user and not made by id alone.
    const qint64 other_company = add_note(1, "Credit Note", "Products");
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(32);
    PlaceholderPage::Spy spy;
    // The edit signal carries just the id, so the workspace has to read the note from the database
    // before it knows which form to open and which voucher type to pass.
    emit w.creditnotes_view->edit_clicked(debit_products);
    EXPECT_EQ(w.current_index(), 34);
    emit w.creditnotes_view->edit_clicked(credit_amount);
    EXPECT_EQ(w.current_index(), 33);
    if (is_placeholder(w, 33) && is_placeholder(w, 34))
        EXPECT_EQ(spy.calls, (QStringList{QStringLiteral("CreditNoteProductsFormView.load_note(%1,Debit Note,2)").arg(debit_products),
                                          QStringLiteral("CreditNoteAmountFormView.load_note(%1,Credit Note,2)").arg(credit_amount)}));
    // A note that is missing, or another company's, leaves everything as it was.
    w.on_menu_item_triggered(32);
    spy.calls.clear();
    emit w.creditnotes_view->edit_clicked(9999);
    emit w.creditnotes_view->edit_clicked(other_company);
    EXPECT_EQ(w.current_index(), 32);
    EXPECT_TRUE(spy.calls.isEmpty());
}

// ---- conversions

TEST_F(WorkspaceTest, SalesOrderConversionReportsItsResult) {
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(17);
    {
        // Not built yet: the converter answers with a failure, which is shown and changes nothing.
        dialogs::Recorder rec;
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Conversion Failed");
        // The expected text is taken from the converter itself, so the check is about showing the
        // error unchanged and does not depend on its wording.
        EXPECT_EQ(rec.shown[0].text, orva::convert_so_to_invoice(4, 2).error);
        EXPECT_EQ(w.current_index(), 17);
    }
    {
        // The converter is a member that can be replaced, which allows each result to be tried
        // without preparing an order and its stock.
        w.so_converter = [](qint64, qint64) {
            ConversionResult r;
            r.error = QStringLiteral("SO-0004 has already been converted to an Invoice.");
            return r;
        };
        dialogs::Recorder rec;
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        EXPECT_EQ(rec.texts(), QStringList{"SO-0004 has already been converted to an Invoice."});
        EXPECT_EQ(w.current_index(), 17);
    }
    {
        // The arguments are checked inside the replacement. The order id 4 and the company 2
        // differ, so swapping them would be noticed.
        w.so_converter = [](qint64 so, qint64 company) {
            EXPECT_EQ(so, 4);
            EXPECT_EQ(company, 2);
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
        EXPECT_EQ(w.current_index(), 9);
        if (is_placeholder(w, 9) && is_placeholder(w, 17))
            EXPECT_EQ(spy.calls, (QStringList{"SalesOrdersView.load_orders(2)", "InvoicesView.load_invoices(2)"}));
    }
}

TEST_F(WorkspaceTest, StockShortConversionShowsTheStockWarning) {
    struct Row {
        // The attempted quantity is optional. Both forms are tried because the dialog has to leave
        // the value out when the converter does not supply it.
        std::optional<QString> attempted;
    };
    for (const Row& row : {Row{std::nullopt}, Row{QStringLiteral("12 Pcs")}}) {
        WorkspaceView w;
        w.set_user(second.owner);
        w.on_menu_item_triggered(17);
        // The row is captured by value because the workspace keeps the function and calls it
        // later, when the signal arrives.
        w.so_converter = [row](qint64, qint64) {
            ConversionResult r;
            // This error type selects the stock dialog. Other failures are shown as a plain
            // message with the error text, as in the test above.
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
        // Answers in place of the dialog's own exec, which would wait for a click. The labels are
        // read inside it, while the dialog is open.
        rec.on_exec = [&](QDialog* d) {
            ++dialogs_run;
            for (QLabel* l : d->findChildren<QLabel*>()) texts << l->text();
            return int(QDialog::Accepted);
        };
        PlaceholderPage::Spy spy;
        emit w.sales_orders_view->convert_to_invoice_clicked(4);
        EXPECT_EQ(dialogs_run, 1);
        // Dialogs run through on_exec are not listed in shown, so an entry here would mean a
        // second message on top of the stock dialog.
        EXPECT_TRUE(rec.shown.empty());
        EXPECT_TRUE(texts.join("|").contains("Tea 250g"));
        EXPECT_TRUE(texts.join("|").contains("5 Pcs"));
        EXPECT_TRUE(texts.join("|").contains(WorkspaceView::STOCK_CONVERT_MESSAGE));
        // Compares two booleans: the quantity has to appear when it was supplied and be absent
        // when it was not.
        EXPECT_EQ(texts.join("|").contains("12 Pcs"), row.attempted.has_value());
        EXPECT_EQ(w.current_index(), 17);
        EXPECT_TRUE(spy.calls.isEmpty());
    }
}

TEST_F(WorkspaceTest, PurchaseOrderConversionReportsItsResult) {
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(20);
    {
        dialogs::Recorder rec;
        emit w.purchase_orders_view->convert_to_pi_clicked(3);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Conversion Failed");
        EXPECT_EQ(rec.shown[0].text, orva::convert_po_to_pi(3, 2).error);
        EXPECT_EQ(w.current_index(), 20);
    }
    // Just the success flag and the number are set, as the message needs nothing else to name the
    // new invoice.
    w.po_converter = [](qint64, qint64) {
        ConversionResult r;
        r.ok = true;
        r.invoice_number = QStringLiteral("PI-0002");
        return r;
    };
    dialogs::Recorder rec;
    PlaceholderPage::Spy spy;
    emit w.purchase_orders_view->convert_to_pi_clicked(3);
    EXPECT_EQ(rec.texts(), QStringList{"Purchase Order converted to Purchase Invoice PI-0002 successfully."});
    // A successful conversion moves on to the purchase invoices, while the failure above stayed on
    // the orders.
    EXPECT_EQ(w.current_index(), 23);
    if (is_placeholder(w, 20) && is_placeholder(w, 23))
        EXPECT_EQ(spy.calls, (QStringList{"PurchaseOrdersView.load_orders(2)", "PurchaseInvoicesView.load_invoices(2)"}));
}

// ---- daybook routes

TEST_F(WorkspaceTest, DaybookEditReturnsToTheDaybookAndTheNormalRoutesComeBack) {
    WorkspaceView w;
    w.set_user(second.owner);
    w.on_menu_item_triggered(55);
    PlaceholderPage::Spy spy;
    // The daybook lists vouchers of many kinds, so it sends the voucher type as text along with
    // the id, and the text decides which form opens.
    emit w.daybook_view->edit_requested("Sales Invoice", 5);
    EXPECT_EQ(w.current_index(), 10);
    // The form sends the same signal as after a normal edit. The workspace has to remember that
    // the daybook opened it, return there and refresh it in place of the invoice list.
    emit w.invoice_form_view->save_success();
    EXPECT_EQ(w.current_index(), 55);
    if (is_placeholder(w, 10) && is_placeholder(w, 55))
        EXPECT_EQ(spy.calls, (QStringList{"InvoiceFormView.load_invoice(5,2)", "DaybookView.refresh()"}));

    // From its own list the invoice form returns to the list again, on save and on cancel.
    emit w.invoices_view->edit_invoice_clicked(6);
    // Cleared after the form was opened, so that just the reload caused by the save remains in the
    // list.
    spy.calls.clear();
    emit w.invoice_form_view->save_success();
    EXPECT_EQ(w.current_index(), 9);
    if (is_placeholder(w, 9)) EXPECT_EQ(spy.calls, QStringList{"InvoicesView.load_invoices(2)"});
    emit w.invoices_view->edit_invoice_clicked(6);
    emit w.invoice_form_view->cancelled();
    EXPECT_EQ(w.current_index(), 9);
}

TEST_F(WorkspaceTest, DaybookEditCancelReturnsWithoutRefreshing) {
    // Each row first cancels an edit that began in the daybook and then one that began in the list
    // of the form. Payment and Receipt are separate rows although both open page 31.
    struct Row {
        const char* vtype;
        int page;
        std::function<void(WorkspaceView&)> cancel;
        std::function<void(WorkspaceView&)> from_list;
        int list;
    };
    const Row rows[] = {
        {"Sales Order", 18, [](auto& w) { emit w.sales_order_form_view->cancelled(); },
         [](auto& w) { emit w.sales_orders_view->edit_so_clicked(1); }, 17},
        {"Purchase Invoice", 24, [](auto& w) { emit w.purchase_invoice_form_view->cancelled(); },
         [](auto& w) { emit w.purchase_invoices_view->edit_invoice_clicked(1); }, 23},
        {"Purchase Order", 21, [](auto& w) { emit w.purchase_order_form_view->cancelled(); },
         [](auto& w) { emit w.purchase_orders_view->edit_po_clicked(1); }, 20},
        {"Payment", 31, [](auto& w) { emit w.payment_form_view->cancelled(); },
         [](auto& w) { emit w.payments_view->edit_clicked(1); }, 30},
        {"Receipt", 31, [](auto& w) { emit w.payment_form_view->cancelled(); },
         [](auto& w) { emit w.payments_view->edit_clicked(1); }, 30},
        {"Fund Transfer", 37, [](auto& w) { emit w.fund_transfer_form->cancelled(); },
         [](auto& w) { emit w.fund_transfers_view->edit_clicked(1); }, 36},
        {"Expense", 51, [](auto& w) { emit w.expense_form->cancelled(); }, [](auto& w) { emit w.expenses_view->edit_clicked(1); }, 50},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vtype);
        // The list is opened first so that it is already loaded, then the daybook becomes the
        // starting page.
        w.on_menu_item_triggered(r.list);
        w.on_menu_item_triggered(55);
        PlaceholderPage::Spy spy;
        emit w.daybook_view->edit_requested(r.vtype, 1);
        EXPECT_EQ(w.current_index(), r.page);
        r.cancel(w);
        EXPECT_EQ(w.current_index(), 55);
        // Nothing was changed, so the daybook keeps its rows as they are. The form's own load is
        // in the Spy too, which is why the check is for this one text and not for an empty list.
        EXPECT_FALSE(spy.calls.contains("DaybookView.refresh()"));
        // The same cancel signal now has to lead to the list. If the return to the daybook were
        // kept after its first use, this would end on page 55.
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
    w.on_menu_item_triggered(55);
    PlaceholderPage::Spy spy;
    // The voucher type alone does not say which form to open, since both forms serve debit and
    // credit notes. The kind has to be read from the saved note.
    emit w.daybook_view->edit_requested("Debit Note", debit_products);
    EXPECT_EQ(w.current_index(), 34);
    emit w.creditnote_products_form->save_success();
    EXPECT_EQ(w.current_index(), 55);
    emit w.daybook_view->edit_requested("Credit Note", credit_amount);
    EXPECT_EQ(w.current_index(), 33);
    emit w.creditnote_amount_form->cancelled();
    EXPECT_EQ(w.current_index(), 55);
    if (is_placeholder(w, 33) && is_placeholder(w, 34))
        EXPECT_TRUE(spy.calls.contains(QStringLiteral("CreditNoteProductsFormView.load_note(%1,Debit Note,2)").arg(debit_products)));

    // A missing note or an unknown voucher type leaves everything as it was.
    spy.calls.clear();
    // The voucher type is known here but the note is not. The request must end before the form is
    // told to return to the daybook.
    emit w.daybook_view->edit_requested("Credit Note", 9999);
    emit w.daybook_view->edit_requested("Journal", 1);
    emit w.daybook_view->print_requested("Journal", 1);
    EXPECT_EQ(w.current_index(), 55);
    EXPECT_TRUE(spy.calls.isEmpty());
    // The note form is back on its normal route.
    emit w.creditnote_amount_form->cancelled();
    EXPECT_EQ(w.current_index(), 32);
}

TEST_F(WorkspaceTest, DaybookPrintReturnsToTheDaybookOnceAndThenToTheList) {
    struct Row {
        const char* vtype;
        int page;
        std::function<void(WorkspaceView&)> back;
        std::function<void(WorkspaceView&)> from_list;
        int list;
        const char* load;
    };
    // No note with id 2 is saved, yet the Debit Note row expects its preview to load. Notes of
    // both kinds share one preview page, so printing needs no lookup, unlike editing.
    const Row rows[] = {
        {"Sales Invoice", 12, [](auto& w) { emit w.invoice_print_preview_view->cancelled(); },
         [](auto& w) { emit w.invoices_view->print_preview_clicked(2); }, 9, "InvoicePrintPreviewView.load_invoice(2,2)"},
        {"Sales Order", 19, [](auto& w) { emit w.sales_order_print_preview_view->cancelled(); },
         [](auto& w) { emit w.sales_orders_view->print_preview_clicked(2); }, 17, "SalesOrderPrintPreviewView.load_so(2,2)"},
        {"Purchase Invoice", 25, [](auto& w) { emit w.purchase_invoice_print_preview_view->cancelled(); },
         [](auto& w) { emit w.purchase_invoices_view->print_preview_clicked(2); }, 23,
         "PurchaseInvoicePrintPreviewView.load_invoice(2,2)"},
        {"Purchase Order", 22, [](auto& w) { emit w.purchase_order_print_preview_view->cancelled(); },
         [](auto& w) { emit w.purchase_orders_view->print_preview_clicked(2); }, 20, "PurchaseOrderPrintPreviewView.load_po(2,2)"},
        {"Payment", 46, [](auto& w) { emit w.payment_preview->cancelled(); }, [](auto& w) { emit w.payments_view->print_clicked(2); },
         30, "PaymentPrintPreviewView.load_payment(2,2)"},
        {"Receipt", 46, [](auto& w) { emit w.payment_preview->cancelled(); }, [](auto& w) { emit w.payments_view->print_clicked(2); },
         30, "PaymentPrintPreviewView.load_payment(2,2)"},
        {"Debit Note", 35, [](auto& w) { emit w.creditnote_preview->cancelled(); },
         [](auto& w) { emit w.creditnotes_view->print_clicked(2); }, 32, "CreditNotePrintPreviewView.load_note(2,2)"},
        {"Fund Transfer", 47, [](auto& w) { emit w.contra_preview->cancelled(); },
         [](auto& w) { emit w.fund_transfers_view->print_clicked(2); }, 36, "ContraPrintPreviewView.load_transfer(2,2)"},
        {"Expense", 52, [](auto& w) { emit w.expense_preview->cancelled(); }, [](auto& w) { emit w.expenses_view->print_clicked(2); },
         50, "ExpensePrintPreviewView.load_expense(2,2)"},
    };
    WorkspaceView w;
    w.set_user(second.owner);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vtype);
        w.on_menu_item_triggered(r.list);
        w.on_menu_item_triggered(55);
        PlaceholderPage::Spy spy;
        // Every row prints id 2, both from the daybook and from the list, so the return page
        // depends on where the request came from and not on the record.
        emit w.daybook_view->print_requested(r.vtype, 2);
        EXPECT_EQ(w.current_index(), r.page);
        if (is_placeholder(w, r.page)) EXPECT_EQ(spy.calls, QStringList{QString::fromLatin1(r.load)});
        r.back(w);
        EXPECT_EQ(w.current_index(), 55);
        // The second preview is opened from the list, and the same back signal must now end there.
        r.from_list(w);
        r.back(w);
        EXPECT_EQ(w.current_index(), r.list);
    }
}

// ---- shortcuts

TEST_F(WorkspaceTest, EveryShortcutKeyOpensItsPageThroughTheGate) {
    WorkspaceView w;
    w.set_user(second.owner);
    // The keys come from the table that the side panel also shows, so a shortcut added to the
    // table is tried here without a change to this test.
    for (const ShortcutRow& row : SHORTCUTS()) {
        // Headings have no page, and the row that toggles the panel opens none, so both are
        // skipped.
        if (row.section() || row.toggle) continue;
        SCOPED_TRACE(row.key.toStdString());
        // The starting page has to differ from the target. The shortcut for the dashboard starts
        // on page 9 and the others start on page 0.
        w.on_menu_item_triggered(row.page == 0 ? 9 : 0);
        // The table holds capital letters for display; the lower-case letter is what a plain key
        // press sends.
        QTest::keyClick(&w, row.key.at(0).toLower().toLatin1());
        EXPECT_EQ(w.current_index(), row.page);
    }
    // Shift does not matter; keys without an entry, digits and punctuation do nothing.
    w.on_menu_item_triggered(0);
    QTest::keyClick(&w, Qt::Key_I, Qt::ShiftModifier);
    EXPECT_EQ(w.current_index(), 9);
    dialogs::Recorder rec;
    for (char key : {'c', 'q', '5', '.', ','}) QTest::keyClick(&w, key);
    // Still on page 9, where the Shift key press led, so none of the five keys moved the workspace
    // or opened a message.
    EXPECT_EQ(w.current_index(), 9);
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_FALSE(w.shortcuts_sidebar->_expanded);
}

TEST_F(WorkspaceTest, ShortcutKeyWithoutTheRightShowsAccessDenied) {
    const User clerk = make_user(2, "clerk", {{"products", {"view"}}});
    WorkspaceView w;
    w.set_user(clerk);
    dialogs::Recorder rec;
    // A shortcut to a list is refused with the same message as the menu entry. This differs from
    // the key for a new invoice, which stays silent.
    QTest::keyClick(&w, Qt::Key_I);
    EXPECT_EQ(w.current_index(), 0);
    EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Invoices."});
    QTest::keyClick(&w, Qt::Key_M);
    EXPECT_EQ(w.current_index(), 1);
}

TEST_F(WorkspaceTest, KeysTypedIntoAFieldStayInTheField) {
    WorkspaceView w;
    w.set_user(second.owner);
    // The page owns the field, so it is destroyed along with the workspace. The About page is used
    // because it has no opening load that could disturb the test.
    auto* box = new QLineEdit(w.page(11));
    w.page(11)->layout()->addWidget(box);
    w.on_menu_item_triggered(11);
    // Widgets receive the keyboard focus only in an active window, so this test has to show the
    // workspace and wait for it, unlike the tests that send keys to the hidden widget.
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);
    // The panel is opened so that Escape and the question mark would have a visible effect. With a
    // closed panel an Escape that got through would go unnoticed.
    w.shortcuts_sidebar->expand();

    QTest::keyClicks(box, "i");
    // The letter is the shortcut for the invoices. It must arrive in the field as text and not be
    // taken for navigation.
    EXPECT_EQ(box->text(), "i");
    // Even a key that reaches the workspace is left alone while a field has the focus.
    for (int key : {int(Qt::Key_I), int(Qt::Key_Escape), int(Qt::Key_Question)}) QTest::keyClick(&w, Qt::Key(key));
    EXPECT_EQ(w.current_index(), 11);
    EXPECT_TRUE(w.shortcuts_sidebar->_expanded);

    // The same for every kind of input field, the searchable combo box included.
    std::vector<std::pair<const char*, QWidget*>> fields = {
        {"text edit", new QTextEdit}, {"plain text edit", new QPlainTextEdit}, {"combo box", new QComboBox},
        {"searchable combo box", new MUIComboBox}, {"spin box", new QSpinBox}, {"double spin box", new QDoubleSpinBox},
    };
    for (auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        // The layout gives the new field to the page, which destroys it later. A widget added to a
        // page that is already visible stays hidden until it is shown, and a hidden one could not
        // take the focus.
        w.page(11)->layout()->addWidget(field);
        field->show();
        field->setFocusPolicy(Qt::StrongFocus);
        field->setFocus();
        // A field may pass the focus to an editor inside it, so the parent of the focused widget
        // is accepted too. The workspace has to recognise the field in that case as well.
        ASSERT_TRUE(QApplication::focusWidget() == field || QApplication::focusWidget()->parentWidget() == field);
        QTest::keyClick(&w, Qt::Key_I);
        // The slash normally toggles the panel. The panel is still open from before, so a key that
        // got through would close it.
        QTest::keyClick(&w, Qt::Key_Slash);
        EXPECT_EQ(w.current_index(), 11);
        EXPECT_TRUE(w.shortcuts_sidebar->_expanded);
    }

    // After a sign-in the workspace holds the focus and the keys work at once.
    w.set_user(second.owner);
    EXPECT_EQ(QApplication::focusWidget(), &w);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I);
    EXPECT_EQ(w.current_index(), 9);
}

TEST_F(WorkspaceTest, SidebarTogglesWithQuestionSlashButtonAndEscape) {
    WorkspaceView w;
    ShortcutsSidebarView* bar = w.shortcuts_sidebar;
    EXPECT_FALSE(bar->_expanded);
    // The closed state is a narrow strip and not a hidden widget, so its width limit is compared
    // along with the flag.
    EXPECT_EQ(bar->maximumWidth(), ShortcutsSidebarView::COLLAPSED_W);
    QTest::keyClick(&w, '?');
    EXPECT_TRUE(bar->_expanded);
    QTest::keyClick(&w, '/');
    EXPECT_FALSE(bar->_expanded);
    QTest::mouseClick(w.shortcuts_toggle_btn, Qt::LeftButton);
    EXPECT_TRUE(bar->_expanded);
    // The flag changes at once but the width is animated. The wait covers the whole animation plus
    // 150 ms for a slow machine.
    QTest::qWait(ShortcutsSidebarView::ANIMATION_MS + 150);
    EXPECT_EQ(bar->maximumWidth(), ShortcutsSidebarView::EXPANDED_W);
    // Both limits must reach the full width; with the maximum alone, the layout could still
    // squeeze the panel.
    EXPECT_EQ(bar->minimumWidth(), ShortcutsSidebarView::EXPANDED_W);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(bar->_expanded);
    // Escape closes and does not toggle, so a second press on a closed panel has to leave it
    // closed.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(bar->_expanded);
    QTest::qWait(ShortcutsSidebarView::ANIMATION_MS + 150);
    EXPECT_EQ(bar->maximumWidth(), ShortcutsSidebarView::COLLAPSED_W);
    // The close button collapses an open panel.
    bar->expand();
    // The button is found by its object name, which therefore has to stay the same in the panel.
    QTest::mouseClick(bar->findChild<QToolButton*>("sidebar_close_btn"), Qt::LeftButton);
    EXPECT_FALSE(bar->_expanded);
}

TEST_F(WorkspaceTest, SidebarListsFourSectionsAndEveryEntry) {
    // The panel is built without a workspace, which shows that its contents come from the shortcut
    // table alone.
    ShortcutsSidebarView bar;
    QStringList sections;
    for (QLabel* l : bar.findChildren<QLabel*>("shortcut_section")) sections << l->text();
    EXPECT_EQ(sections, (QStringList{"NAVIGATION", "MASTERS", "REPORTS", "SIDEBAR"}));
    // A heading starts a new counter and each other row adds to the latest one. The table must
    // therefore begin with a heading, since back() needs a counter to exist.
    std::vector<int> per_section;
    for (const ShortcutRow& row : SHORTCUTS()) {
        if (row.section()) per_section.push_back(0);
        else ++per_section.back();
    }
    // The counts add up to 12 + 3 + 5 + 1 = 21, the number of entry labels expected in the panel
    // below.
    EXPECT_EQ(per_section, (std::vector<int>{12, 3, 5, 1}));
    EXPECT_EQ(bar.findChildren<QLabel*>("shortcut_label").size(), 21);
}

// The text is built by a static function from the time it is given, so no database or window is
// needed. The same moment is tried before and after noon: 20:07:18 becomes 20 - 12 = 8, written
// 08:07:18 PM.
TEST(WorkspaceClock, ReadsDayDateAndTwelveHourTime) {
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(8, 7, 18))), "Tue, 15 Dec 2026   08:07:18 AM");
    EXPECT_EQ(WorkspaceView::clock_text(QDateTime(QDate(2026, 12, 15), QTime(20, 7, 18))), "Tue, 15 Dec 2026   08:07:18 PM");
}

TEST_F(WorkspaceTest, LogOutButtonAsksToLogOut) {
    WorkspaceView w;
    // The button is tested by the signal it raises. Ending the session is left to whoever listens
    // to it.
    QSignalSpy logout(&w, &WorkspaceView::logout_requested);
    QTest::mouseClick(w.logout_btn, Qt::LeftButton);
    EXPECT_EQ(logout.count(), 1);
}

}  // namespace

#include "views/main_window.h"

namespace {

TEST_F(WorkspaceTest, SignInThroughTheMainWindowOpensTheWorkspaceOnTheDashboard) {
    MainWindow window;
    window.on_login_success(second.owner);
    // The pointer is used in the lines below, so the test stops here if the sign-in did not create
    // the workspace.
    ASSERT_NE(window.dashboard_view, nullptr);
    EXPECT_EQ(window.stacked_widget->currentWidget(), window.dashboard_view);
    EXPECT_EQ(window.dashboard_view->current_user->username, "owner2");
    EXPECT_EQ(window.dashboard_view->company_id, 2);
    EXPECT_EQ(window.dashboard_view->current_index(), 0);
    // A later sign-in reuses the same workspace.
    WorkspaceView* first = window.dashboard_view;
    window.on_login_success(second.owner);
    EXPECT_EQ(window.dashboard_view, first);
}

}  // namespace
