#include "views/shell/workspace_view.h"
#include "views/shell/captions.h"
#include "views/shell/unsaved_changes.h"

#include "core/db/database.h"
#include "core/common/feature_switches.h"
#include "core/access/user_permission.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/shell/about_view.h"
#include "views/reports/account_balance_report_view.h"
#include "views/parties/areas_view.h"
#include "views/admin/audit_log_view.h"
#include "views/data/backup_view.h"
#include "views/reports/balance_sheet_view.h"
#include "views/parties/beats_view.h"
#include "views/reports/cash_bank_ledger_view.h"
#include "views/accounts/cash_banks_view.h"
#include "views/catalog/categories_view.h"
#include "views/catalog/companies_view.h"
#include "views/accounts/contra_print_preview_view.h"
#include "views/sales/credit_note_amount_form_view.h"
#include "views/sales/credit_note_print_preview_view.h"
#include "views/sales/credit_note_products_form_view.h"
#include "views/sales/credit_notes_view.h"
#include "views/parties/customer_form_view.h"
#include "views/parties/customer_types_view.h"
#include "views/parties/customers_view.h"
#include "views/reports/dashboard_content_view.h"
#include "views/reports/daybook_view.h"
#include "views/accounts/expense_categories_view.h"
#include "views/accounts/expense_form_view.h"
#include "views/accounts/expense_print_preview_view.h"
#include "views/reports/expense_report_view.h"
#include "views/accounts/expenses_view.h"
#include "views/accounts/fund_transfer_form_view.h"
#include "views/accounts/fund_transfers_view.h"
#include "views/reports/gst_report_view.h"
#include "views/reports/gst_summary_view.h"
#include "views/data/import_customers_view.h"
#include "views/data/import_invoices_view.h"
#include "views/data/import_products_view.h"
#include "views/data/import_suppliers_view.h"
#include "views/sales/invoice_form_view.h"
#include "views/sales/invoice_print_preview_view.h"
#include "views/sales/invoices_view.h"
#include "views/partners/orva_partners_view.h"
#include "views/partners/partner_download_dialog.h"
#include "views/reports/party_balance_report_view.h"
#include "views/reports/party_ledger_view.h"
#include "views/accounts/payment_form_view.h"
#include "views/accounts/payment_print_preview_view.h"
#include "views/accounts/payments_view.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/products_view.h"
#include "views/access/profile_view.h"
#include "views/reports/profit_loss_view.h"
#include "views/purchases/purchase_invoice_form_view.h"
#include "views/purchases/purchase_invoice_print_preview_view.h"
#include "views/purchases/download_invoice_dialog.h"
#include "views/purchases/purchase_invoices_view.h"
#include "views/purchases/purchase_order_form_view.h"
#include "views/purchases/purchase_order_print_preview_view.h"
#include "views/purchases/purchase_orders_view.h"
#include "views/admin/roles_view.h"
#include "views/sales/sales_order_form_view.h"
#include "views/sales/sales_order_print_preview_view.h"
#include "views/sales/sales_orders_view.h"
#include "views/partners/salesman_orders_view.h"
#include "views/reports/scheme_report_view.h"
#include "views/partners/schemes_view.h"
#include "views/admin/settings_view.h"
#include "views/shell/shortcuts_sidebar_view.h"
#include "views/reports/stock_position_report_view.h"
#include "views/catalog/stock_warning_dialog.h"
#include "views/parties/supplier_form_view.h"
#include "views/parties/suppliers_view.h"
#include "views/shell/system_info_view.h"
#include "views/catalog/tax_rates_view.h"
#include "views/catalog/units_view.h"
#include "views/data/update_view.h"
#include "views/admin/users_view.h"
#include "views/catalog/warehouses_view.h"
#include "views/parties/zones_view.h"
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace orva::views {

namespace {

const QColor NAV_ICON(0xc8, 0xd8, 0xf0);
const QColor MENU_ICON(0x37, 0x41, 0x51);

QToolButton* _nav_btn(const QString& icon_name, const QString& label, QMenu* menu, QWidget* parent) {
    auto* btn = new QToolButton(parent);
    btn->setObjectName(QStringLiteral("nav_tool_btn"));
    btn->setIcon(fa_icon(icon_name, NAV_ICON));
    btn->setIconSize(QSize(15, 15));
    btn->setText(QStringLiteral("  ") + label);
    btn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btn->setFixedHeight(50);
    if (menu) {
        btn->setMenu(menu);
        btn->setPopupMode(QToolButton::InstantPopup);
        // An open menu holds the mouse, so the bar's buttons miss the pointer leaving them and would
        // stay lit after it closes; each takes its hover from where the pointer really is.
        QObject::connect(menu, &QMenu::aboutToHide, btn, [parent] {
            for (auto* b : parent->findChildren<QToolButton*>(QStringLiteral("nav_tool_btn"))) {
                b->setAttribute(Qt::WA_UnderMouse, b->isVisible() && b->rect().contains(b->mapFromGlobal(QCursor::pos())));
                b->update();
            }
        });
    }
    return btn;
}

QAction* _menu_action(QMenu* menu, const QString& icon_name, const QString& label) {
    // A menu takes a single "&" as the mark of a keyboard mnemonic; doubled, it shows as written.
    auto* act = new QAction(fa_icon(icon_name, MENU_ICON), caption(label), menu);
    act->setProperty("icon_name", icon_name);
    menu->addAction(act);
    return act;
}

QFrame* nav_separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(30);
    line->setMaximumWidth(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border: none;"));
    return line;
}

// Where each form, preview and import page goes back to.
struct ReturnRoute {
    Page page;
    Page list;
};
constexpr ReturnRoute RETURN_ROUTES[] = {
    {Page::ProductForm, Page::Products},   {Page::ImportProducts, Page::Products},   {Page::CustomerForm, Page::Customers},   {Page::ImportCustomers, Page::Customers},  {Page::SupplierForm, Page::Suppliers}, {Page::ImportSuppliers, Page::Suppliers}, {Page::InvoiceForm, Page::Invoices},  {Page::InvoicePrintPreview, Page::Invoices},  {Page::ImportInvoices, Page::Invoices},
    {Page::SalesOrderForm, Page::SalesOrders}, {Page::SalesOrderPrintPreview, Page::SalesOrders}, {Page::SalesmanOrders, Page::SalesOrders}, {Page::PurchaseOrderForm, Page::PurchaseOrders}, {Page::PurchaseOrderPrintPreview, Page::PurchaseOrders}, {Page::PurchaseInvoiceForm, Page::PurchaseInvoices}, {Page::PurchaseInvoicePrintPreview, Page::PurchaseInvoices}, {Page::PaymentForm, Page::Payments}, {Page::PaymentPrintPreview, Page::Payments},
    {Page::CreditNoteAmountForm, Page::CreditNotes}, {Page::CreditNoteProductsForm, Page::CreditNotes}, {Page::CreditNotePrintPreview, Page::CreditNotes}, {Page::FundTransferForm, Page::FundTransfers}, {Page::ContraPrintPreview, Page::FundTransfers}, {Page::ExpenseForm, Page::Expenses}, {Page::ExpensePrintPreview, Page::Expenses},
};

Page return_list(Page page) {
    for (const ReturnRoute& r : RETURN_ROUTES)
        if (r.page == page) return r.list;
    return Page::None;
}

// The forms that the daybook can open for editing.
constexpr Page DAYBOOK_FORMS[] = {Page::InvoiceForm, Page::SalesOrderForm, Page::PurchaseInvoiceForm, Page::PurchaseOrderForm, Page::PaymentForm, Page::FundTransferForm, Page::ExpenseForm, Page::CreditNoteAmountForm, Page::CreditNoteProductsForm};

const QString RECEIPT = QStringLiteral("Receipt");

std::optional<CreditNote> read_note(qint64 id, qint64 company) {
    try {
        Session s;
        return database::get_in_company<CreditNote>(s, id, company);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading note %lld: %s\n", static_cast<long long>(id), e.what());
        return std::nullopt;
    }
}

// Each row: the voucher types the daybook emits, and what opens them: it loads the page and
// answers its index, or -1 to leave everything as it was.
struct DaybookRoute {
    QStringList types;
    std::function<Page(WorkspaceView*, qint64)> open;
};

const std::vector<DaybookRoute>& daybook_edit_routes() {
    static const std::vector<DaybookRoute> rows = {
        {{"Sales Invoice"}, [](WorkspaceView* w, qint64 id) { w->invoice_form_view->load_invoice(id, w->company_id); return Page::InvoiceForm; }},
        {{"Sales Order"}, [](WorkspaceView* w, qint64 id) { w->sales_order_form_view->load_so(id, w->company_id); return Page::SalesOrderForm; }},
        {{"Purchase Invoice"},
         [](WorkspaceView* w, qint64 id) { w->purchase_invoice_form_view->load_invoice(id, w->company_id); return Page::PurchaseInvoiceForm; }},
        {{"Purchase Order"}, [](WorkspaceView* w, qint64 id) { w->purchase_order_form_view->load_po(id, w->company_id); return Page::PurchaseOrderForm; }},
        {{"Payment", "Receipt"},
         [](WorkspaceView* w, qint64 id) { w->payment_form_view->load_payment(id, RECEIPT, w->company_id); return Page::PaymentForm; }},
        {{"Credit Note", "Debit Note"},
         [](WorkspaceView* w, qint64 id) {
             const auto note = read_note(id, w->company_id);
             if (!note) return Page::None;
             if (note->note_type == QLatin1String("Products")) {
                 w->creditnote_products_form->load_note(id, note->voucher_type, w->company_id);
                 return Page::CreditNoteProductsForm;
             }
             w->creditnote_amount_form->load_note(id, note->voucher_type, w->company_id);
             return Page::CreditNoteAmountForm; }},
        {{"Fund Transfer"}, [](WorkspaceView* w, qint64 id) { w->fund_transfer_form->load_transfer(id, w->company_id); return Page::FundTransferForm; }},
        {{"Expense"}, [](WorkspaceView* w, qint64 id) { w->expense_form->load_expense(id, w->company_id); return Page::ExpenseForm; }},
    };
    return rows;
}

const std::vector<DaybookRoute>& daybook_print_routes() {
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

const DaybookRoute* daybook_route(const std::vector<DaybookRoute>& rows, const QString& vtype) {
    for (const DaybookRoute& r : rows)
        if (r.types.contains(vtype)) return &r;
    return nullptr;
}

// The real stock dialog may take the attempted quantity as an optional or as a plain text.
template <class D>
void show_stock_alert(const ConversionResult& r, const QString& message, QWidget* parent) {
    if constexpr (requires { D::show_alert(r.product_name, r.available_stock, r.attempted_qty, message, parent); })
        D::show_alert(r.product_name, r.available_stock, r.attempted_qty, message, parent);
    else
        D::show_alert(r.product_name, r.available_stock, r.attempted_qty.value_or(QString()), message, parent);
}

}  // namespace

WorkspaceView::WorkspaceView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* navbar = new QFrame(this);
    navbar->setObjectName(QStringLiteral("navbar"));
    navbar->setFixedHeight(50);
    build_navbar(navbar);
    outer->addWidget(navbar);
    navbar_ = navbar;
    navbar->installEventFilter(this);

    inner_stack = new QStackedWidget(this);
    build_pages();
    wire_routes();
    build_page(Page::Dashboard);

    auto* content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(inner_stack, 1);
    shortcuts_sidebar = new ShortcutsSidebarView(this);
    content->addWidget(shortcuts_sidebar);
    outer->addLayout(content, 1);
    connect(shortcuts_toggle_btn, &QToolButton::clicked, shortcuts_sidebar, &ShortcutsSidebarView::toggle);

    inner_stack->setCurrentIndex(0);
    _apply_schemes_visibility_from_db();
}

QString WorkspaceView::clock_text(const QDateTime& local, int form) {
    static const QString forms[] = {QStringLiteral("ddd, dd MMM yyyy   hh:mm:ss AP"),
                                    QStringLiteral("ddd, dd MMM   hh:mm:ss AP"), QStringLiteral("hh:mm:ss AP")};
    return QLocale::c().toString(local, forms[std::clamp(form, 0, CLOCK_FORMS - 1)]);
}

void WorkspaceView::fit_navbar() {
    // The captions and buttons keep their natural widths; the clock gives way first: without its
    // year, then with the time alone, then not at all.
    if (current_user) {
        // A very long name is shortened rather than pushing the captions off the bar; the profile
        // button's tooltip holds it whole.
        user_name_label->ensurePolished();
        user_name_label->setText(
            user_name_label->fontMetrics().elidedText(current_user->full_name, Qt::ElideRight, USER_NAME_WIDTH));
    }
    // Until the bar is shown its width says nothing; showing it fits it.
    if (!navbar_->isVisible()) {
        clock_label->setText(clock_text(clock::now_local()));
        return;
    }
    QLayout* row = navbar_->layout();
    const QMargins m = row->contentsMargins();
    int others = m.left() + m.right();
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (item->widget() != clock_label) others += item->sizeHint().width();
    }
    const QDateTime now = clock::now_local();
    for (int form = 0; form < CLOCK_FORMS; ++form) {
        clock_label->setText(clock_text(now, form));
        if (others + clock_label->sizeHint().width() <= navbar_->width()) {
            clock_label->setVisible(true);
            return;
        }
    }
    clock_label->setVisible(false);
    // Still too wide without the clock: the user's name is shortened to what is left.
    const int spare = navbar_->width() - others;
    if (spare < 0 && current_user) {
        const QFontMetrics fm = user_name_label->fontMetrics();
        const int width = std::max(fm.horizontalAdvance(user_name_label->text()) + spare, fm.averageCharWidth() * 4);
        user_name_label->setText(fm.elidedText(current_user->full_name, Qt::ElideRight, width));
    }
}

void WorkspaceView::build_navbar(QWidget* navbar) {
    auto* row = new QHBoxLayout(navbar);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(0);

    dashboard_btn = _nav_btn(QStringLiteral("fa5s.tachometer-alt"), QStringLiteral("Dashboard"), nullptr, navbar);
    connect(dashboard_btn, &QToolButton::clicked, this, [this] { on_menu_item_triggered(Page::Dashboard); });
    row->addWidget(dashboard_btn);

    for (const MenuButton& mb : menu_buttons()) {
        auto* menu = new VintageMenu(mb.title, navbar);
        menus[mb.title] = menu;
        row->addWidget(_nav_btn(mb.icon, mb.title, menu, navbar));
    }
    const std::map<QString, QAction**> switched = {
        {"warehouse_act", &warehouse_act}, {"scheme_act", &scheme_act}, {"zone_act", &zone_act},
        {"area_act", &area_act},           {"beat_act", &beat_act},
    };
    for (const MenuEntry& e : menu_entries()) {
        QMenu* menu = menus.at(e.menu);
        if (e.page == Page::None) {
            menu->addSeparator();
            continue;
        }
        QAction* act = _menu_action(menu, e.icon, e.label);
        act->setData(idx(e.page));
        const Page page = e.page;
        connect(act, &QAction::triggered, this, [this, page] { on_menu_item_triggered(page); });
        if (!e.switch_name.isEmpty()) {
            *switched.at(e.switch_name) = act;
            act->setVisible(false);
        }
    }

    row->addStretch(1);

    clock_label = new QLabel(navbar);
    clock_label->setStyleSheet(QStringLiteral("color: #c8d8f0; font-size: 12px; font-weight: 500; background: transparent;"
                                              " padding-left: 10px; padding-right: 10px;"));
    clock_label->setText(clock_text(clock::now_local()));
    clock_timer_ = new QTimer(this);
    connect(clock_timer_, &QTimer::timeout, this, &WorkspaceView::fit_navbar);
    clock_timer_->start(1000);
    row->addWidget(clock_label);
    row->addWidget(nav_separator(navbar));

    profile_pic = new QToolButton(navbar);
    profile_pic->setObjectName(QStringLiteral("nav_icon_btn"));
    profile_pic->setIcon(fa_icon(QStringLiteral("fa5s.user-circle"), NAV_ICON));
    profile_pic->setIconSize(QSize(18, 18));
    profile_pic->setFixedSize(32, 50);
    profile_pic->setToolTip(QStringLiteral("View Profile"));
    profile_pic->setCursor(Qt::PointingHandCursor);
    connect(profile_pic, &QToolButton::clicked, this, &WorkspaceView::_open_profile);
    row->addWidget(profile_pic);

    user_name_label = new QLabel(QStringLiteral("Guest User"), navbar);
    user_name_label->setStyleSheet(QStringLiteral("font-weight: 600; color: #c8d8f0; font-size: 13px; background: transparent;"
                                                  " padding-right: 8px;"));
    user_name_label->setCursor(Qt::PointingHandCursor);
    user_name_label->installEventFilter(this);
    row->addWidget(user_name_label);
    row->addWidget(nav_separator(navbar));

    logout_btn = _nav_btn(QStringLiteral("fa5s.sign-out-alt"), QStringLiteral("Log Out"), nullptr, navbar);
    connect(logout_btn, &QToolButton::clicked, this, &WorkspaceView::logout_requested);
    row->addWidget(logout_btn);

    shortcuts_toggle_btn = new QToolButton(navbar);
    shortcuts_toggle_btn->setObjectName(QStringLiteral("nav_icon_btn"));
    shortcuts_toggle_btn->setIcon(fa_icon(QStringLiteral("fa5s.keyboard"), NAV_ICON));
    shortcuts_toggle_btn->setIconSize(QSize(16, 16));
    shortcuts_toggle_btn->setFixedSize(36, 50);
    shortcuts_toggle_btn->setToolTip(QStringLiteral("Keyboard Shortcuts  (?)"));
    row->addWidget(shortcuts_toggle_btn);
}

template <class P>
void WorkspaceView::add_page(Page page, LazyPage<P>& attribute, std::function<void(P*, qint64)> opening) {
    const int index = idx(page);
    attribute.owner_ = this;
    attribute.index_ = page;
    if constexpr (requires(P* q, qint64 c) { q->set_company_id(c); })
        if (!opening && page_info(page).opening == Opening::Load) {
            opening = [](P* q, qint64 c) { q->set_company_id(c); };
            opening_is_company_[size_t(index)] = true;
        }
    builders_[size_t(index)] = [this, page, &attribute, opening] {
        P* p = nullptr;
        if constexpr (std::is_same_v<P, SalesmanOrdersView>) p = new P(this);
        else p = new P;
        attribute.page_ = p;
        Binding& b = bindings_.at(size_t(idx(page)));
        b.widget = p;
        if (opening) b.open = [p, opening](qint64 cid) { opening(p, cid); };
        if constexpr (requires(P* q, const std::optional<User>& u) { q->set_user(u); })
            b.give_user = [p](const std::optional<User>& u) { p->set_user(u); };
        if constexpr (requires(P* q) { q->current_user = std::optional<User>(); })
            b.give_form_user = [p](const std::optional<User>& u) { p->current_user = u; };
        if constexpr (requires(P* q, qint64 c) { q->set_company_id(c); })
            b.give_company = [p](qint64 c) { p->set_company_id(c); };
        else if constexpr (requires(P* q) { q->company_id = qint64(1); })
            b.give_company = [p](qint64 c) { p->company_id = c; };
        // Only the workspace's own connections are replaced when a route changes.
        if constexpr (requires { &P::save_success; }) {
            b.on_saved = [this, p](std::function<void()> f) { connect(p, &P::save_success, this, std::move(f)); };
            b.drop_saved = [this, p] { disconnect(p, &P::save_success, this, nullptr); };
        }
        if constexpr (requires { &P::cancelled; }) {
            b.on_cancelled = [this, p](std::function<void()> f) { connect(p, &P::cancelled, this, std::move(f)); };
            b.drop_cancelled = [this, p] { disconnect(p, &P::cancelled, this, nullptr); };
        }
        if constexpr (requires { &P::import_finished; })
            b.on_import_finished = [this, p](std::function<void()> f) { connect(p, &P::import_finished, this, std::move(f)); };
    };
    // The page's place in the stack is held until it is built.
    inner_stack->addWidget(new QWidget);
    Q_ASSERT(inner_stack->count() == index + 1);
}

void WorkspaceView::build_pages() {
    // One row per page, in stack order; the lambda is the page's opening load.
    add_page(Page::Dashboard, dashboard_content);
    add_page<ProductsView>(Page::Products, products_view, [](auto* p, qint64 c) { p->load_products(c); });
    add_page<CategoriesView>(Page::Categories, categories_view, [](auto* p, qint64 c) { p->load_categories(c); });
    add_page<UnitsView>(Page::Units, units_view, [](auto* p, qint64 c) { p->load_units(c); });
    add_page<CompaniesView>(Page::Companies, companies_view, [](auto* p, qint64 c) { p->load_companies(c); });
    add_page<CustomersView>(Page::Customers, customers_view, [](auto* p, qint64 c) { p->load_customers(c); });
    add_page(Page::ProductForm, product_form_view);
    add_page(Page::ImportProducts, import_products_view);
    add_page(Page::CustomerForm, customer_form_view);
    add_page<InvoicesView>(Page::Invoices, invoices_view, [](auto* p, qint64 c) { p->load_invoices(c); });
    add_page(Page::InvoiceForm, invoice_form_view);
    add_page(Page::About, about_view);
    add_page(Page::InvoicePrintPreview, invoice_print_preview_view);
    add_page<SettingsView>(Page::Settings, settings_view, [](auto* p, qint64 c) { p->refresh(c); });
    add_page<CustomerTypesView>(Page::CustomerTypes, customer_types_view, [](auto* p, qint64 c) { p->load_types(c); });
    add_page<TaxRatesView>(Page::TaxRates, tax_rates_view, [](auto* p, qint64 c) { p->load_rates(c); });
    add_page<SchemesView>(Page::Schemes, schemes_view, [](auto* p, qint64 c) { p->load_schemes(c); });
    add_page<SalesOrdersView>(Page::SalesOrders, sales_orders_view, [](auto* p, qint64 c) { p->load_orders(c); });
    add_page(Page::SalesOrderForm, sales_order_form_view);
    add_page(Page::SalesOrderPrintPreview, sales_order_print_preview_view);
    add_page<PurchaseOrdersView>(Page::PurchaseOrders, purchase_orders_view, [](auto* p, qint64 c) { p->load_orders(c); });
    add_page(Page::PurchaseOrderForm, purchase_order_form_view);
    add_page(Page::PurchaseOrderPrintPreview, purchase_order_print_preview_view);
    add_page<PurchaseInvoicesView>(Page::PurchaseInvoices, purchase_invoices_view, [](auto* p, qint64 c) { p->load_invoices(c); });
    add_page(Page::PurchaseInvoiceForm, purchase_invoice_form_view);
    add_page(Page::PurchaseInvoicePrintPreview, purchase_invoice_print_preview_view);
    add_page<SuppliersView>(Page::Suppliers, suppliers_view, [](auto* p, qint64 c) { p->load_suppliers(c); });
    add_page(Page::SupplierForm, supplier_form_view);
    add_page<CashBanksView>(Page::CashBanks, cash_banks_view, [](auto* p, qint64 c) { p->load_accounts(c); });
    add_page<ExpenseCategoriesView>(Page::ExpenseCategories, expense_categories_view, [](auto* p, qint64 c) { p->load_data(c); });
    add_page<PaymentsView>(Page::Payments, payments_view, [](auto* p, qint64 c) { p->load_payments(c); });
    add_page(Page::PaymentForm, payment_form_view);
    add_page<CreditNotesView>(Page::CreditNotes, creditnotes_view, [](auto* p, qint64 c) { p->load_notes(c); });
    add_page(Page::CreditNoteAmountForm, creditnote_amount_form);
    add_page(Page::CreditNoteProductsForm, creditnote_products_form);
    add_page(Page::CreditNotePrintPreview, creditnote_preview);
    add_page<FundTransfersView>(Page::FundTransfers, fund_transfers_view, [](auto* p, qint64 c) { p->load_transfers(c); });
    add_page(Page::FundTransferForm, fund_transfer_form);
    add_page<StockPositionReportView>(Page::StockPositionReport, stock_position_view, [](auto* p, qint64 c) { p->load_report(c); });
    add_page<SchemeReportView>(Page::SchemeReport, scheme_report_view, [](auto* p, qint64 c) { p->load_report(c); });
    add_page<PartyBalanceReportView>(Page::CustomerBalance, customer_balance_view, [](auto* p, qint64 c) { p->load_report(c); });
    add_page<PartyBalanceReportView>(Page::VendorBalance, vendor_balance_view, [](auto* p, qint64 c) { p->load_report(c); });
    add_page(Page::CustomerLedger, customer_ledger_view);
    add_page(Page::SupplierLedger, supplier_ledger_view);
    add_page<AccountBalanceReportView>(Page::AccountBalanceReport, account_balance_view, [](auto* p, qint64 c) { p->load_report(c); });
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
    add_page<OrvaPartnersView>(Page::OrvaPartners, orva_partners_view, [](auto* p, qint64 c) {
        p->company_id = c;
        p->refresh_partners();
    });
    add_page<SystemInfoView>(Page::SystemInfo, system_info_view, [](auto* p, qint64) { p->refresh(); });
    add_page(Page::GstReport, gst_report_view);
    add_page<GstSummaryView>(Page::GstSummary, gst_summary_view, [](auto* p, qint64 c) { p->load_report(c); });
    add_page<ProfitLossView>(Page::ProfitLoss, profit_loss_view, [](auto* p, qint64 c) { p->load_report(c); });
    add_page<BalanceSheetView>(Page::BalanceSheet, balance_sheet_view, [](auto* p, qint64 c) { p->load_report(c); });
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

    // The second instance of each party report is the supplier side from the start.
    on_built(Page::VendorBalance, [this] { vendor_balance_view->party_type_combo->setCurrentIndex(1); });
    on_built(Page::SupplierLedger, [this] { supplier_ledger_view->party_type_combo->setCurrentIndex(1); });
    on_built(Page::Profile, [this] { connect(profile_view, &ProfileView::profile_updated, this, &WorkspaceView::_on_profile_updated); });
}

void WorkspaceView::wire_routes() {
    // Lists to their forms, previews and import pages: source signal, then routing slot.
    on_built(Page::Products, [this] {
        connect(products_view, &ProductsView::add_product_clicked, this, &WorkspaceView::show_add_product);
        connect(products_view, &ProductsView::edit_product_clicked, this, &WorkspaceView::show_edit_product);
        connect(products_view, &ProductsView::import_clicked, this, &WorkspaceView::show_import_products);
        connect(products_view, &ProductsView::download_clicked, this, &WorkspaceView::show_download_products);
    });
    on_built(Page::Customers, [this] {
        connect(customers_view, &CustomersView::add_customer_clicked, this, &WorkspaceView::show_add_customer);
        connect(customers_view, &CustomersView::edit_customer_clicked, this, &WorkspaceView::show_edit_customer);
        connect(customers_view, &CustomersView::import_customers_clicked, this, &WorkspaceView::show_import_customers);
    });
    on_built(Page::Suppliers, [this] {
        connect(suppliers_view, &SuppliersView::add_supplier_clicked, this, &WorkspaceView::show_add_supplier);
        connect(suppliers_view, &SuppliersView::edit_supplier_clicked, this, &WorkspaceView::show_edit_supplier);
        connect(suppliers_view, &SuppliersView::import_suppliers_clicked, this, &WorkspaceView::show_import_suppliers);
    });
    on_built(Page::Invoices, [this] {
        connect(invoices_view, &InvoicesView::add_invoice_clicked, this, &WorkspaceView::show_add_invoice);
        connect(invoices_view, &InvoicesView::edit_invoice_clicked, this, &WorkspaceView::show_edit_invoice);
        connect(invoices_view, &InvoicesView::print_preview_clicked, this, &WorkspaceView::show_invoice_print_preview);
        connect(invoices_view, &InvoicesView::import_invoices_clicked, this, &WorkspaceView::show_import_invoices);
    });
    on_built(Page::SalesOrders, [this] {
        connect(sales_orders_view, &SalesOrdersView::add_so_clicked, this, &WorkspaceView::show_add_sales_order);
        connect(sales_orders_view, &SalesOrdersView::edit_so_clicked, this, &WorkspaceView::show_edit_sales_order);
        connect(sales_orders_view, &SalesOrdersView::print_preview_clicked, this, &WorkspaceView::show_so_print_preview);
        connect(sales_orders_view, &SalesOrdersView::convert_to_invoice_clicked, this, &WorkspaceView::on_convert_so_to_invoice);
        connect(sales_orders_view, &SalesOrdersView::salesman_orders_clicked, this, [this] {
            salesman_orders_view->load_firebase_orders(company_id);
            show_page(Page::SalesmanOrders);
        });
    });
    on_built(Page::SalesmanOrders, [this] {
        connect(salesman_orders_view, &SalesmanOrdersView::orders_imported, this, [this] { load_page(Page::SalesOrders); });
    });
    on_built(Page::PurchaseOrders, [this] {
        connect(purchase_orders_view, &PurchaseOrdersView::add_po_clicked, this, &WorkspaceView::show_add_purchase_order);
        connect(purchase_orders_view, &PurchaseOrdersView::edit_po_clicked, this, &WorkspaceView::show_edit_purchase_order);
        connect(purchase_orders_view, &PurchaseOrdersView::print_preview_clicked, this, &WorkspaceView::show_po_print_preview);
        connect(purchase_orders_view, &PurchaseOrdersView::convert_to_pi_clicked, this, &WorkspaceView::on_convert_po_to_pi);
    });
    on_built(Page::PurchaseInvoices, [this] {
        connect(purchase_invoices_view, &PurchaseInvoicesView::add_invoice_clicked, this, &WorkspaceView::show_add_purchase_invoice);
        connect(purchase_invoices_view, &PurchaseInvoicesView::edit_invoice_clicked, this, &WorkspaceView::show_edit_purchase_invoice);
        connect(purchase_invoices_view, &PurchaseInvoicesView::print_preview_clicked, this, &WorkspaceView::show_pi_print_preview);
        connect(purchase_invoices_view, &PurchaseInvoicesView::download_invoice_clicked, this,
                &WorkspaceView::open_download_invoice_dialog);
    });
    on_built(Page::Payments, [this] {
        connect(payments_view, &PaymentsView::add_clicked, this, &WorkspaceView::show_add_payment);
        connect(payments_view, &PaymentsView::edit_clicked, this, &WorkspaceView::show_edit_payment);
        connect(payments_view, &PaymentsView::print_clicked, this, &WorkspaceView::show_payment_print_preview);
    });
    on_built(Page::CreditNotes, [this] {
        connect(creditnotes_view, &CreditNotesView::add_clicked, this, &WorkspaceView::show_add_credit_note);
        connect(creditnotes_view, &CreditNotesView::edit_clicked, this, &WorkspaceView::show_edit_credit_note);
        connect(creditnotes_view, &CreditNotesView::print_clicked, this, &WorkspaceView::show_cn_print_preview);
    });
    on_built(Page::FundTransfers, [this] {
        connect(fund_transfers_view, &FundTransfersView::add_clicked, this, &WorkspaceView::show_add_fund_transfer);
        connect(fund_transfers_view, &FundTransfersView::edit_clicked, this, &WorkspaceView::show_edit_fund_transfer);
        connect(fund_transfers_view, &FundTransfersView::print_clicked, this, &WorkspaceView::show_contra_print_preview);
    });
    on_built(Page::Expenses, [this] {
        connect(expenses_view, &ExpensesView::add_clicked, this, &WorkspaceView::show_add_expense);
        connect(expenses_view, &ExpensesView::edit_clicked, this, &WorkspaceView::show_edit_expense);
        connect(expenses_view, &ExpensesView::print_clicked, this, &WorkspaceView::show_expense_print_preview);
    });
    on_built(Page::Dashboard, [this] {
        connect(dashboard_content, &DashboardContentView::invoice_preview_requested, this, &WorkspaceView::show_invoice_print_preview);
        connect(dashboard_content, &DashboardContentView::product_edit_requested, this, &WorkspaceView::show_edit_product);
        connect(dashboard_content, &DashboardContentView::navigate_requested, this, [this](int page) { on_menu_item_triggered(Page(page)); });
    });
    on_built(Page::Daybook, [this] {
        connect(daybook_view, &DaybookView::edit_requested, this, &WorkspaceView::_on_daybook_edit_requested);
        connect(daybook_view, &DaybookView::print_requested, this, &WorkspaceView::_on_daybook_print_requested);
    });
    // Forms, previews and import pages back to their lists.
    for (const ReturnRoute& r : RETURN_ROUTES) {
        on_built(r.page, [this, r] {
            wire_standard_return(r.page);
            const Page list = r.list;
            if (const auto& on_import = bindings_[idx(r.page)].on_import_finished) on_import([this, list] { after_save(list); });
        });
    }

    // The settings page's switches.
    on_built(Page::Settings, [this] {
        connect(settings_view, &SettingsView::schemes_changed, this, [this](bool enabled) {
            _apply_schemes_visibility(enabled);
            // Each form built so far reads its company's own setting again; the others read it when built.
            if (invoice_form_view.built()) invoice_form_view->_update_scheme_ui_visibility();
            if (sales_order_form_view.built()) sales_order_form_view->_update_scheme_ui_visibility();
            if (purchase_order_form_view.built()) purchase_order_form_view->_update_scheme_ui_visibility();
            if (purchase_invoice_form_view.built()) purchase_invoice_form_view->_update_scheme_ui_visibility();
        });
        connect(settings_view, &SettingsView::warehouse_settings_changed, this, &WorkspaceView::_apply_warehouses_visibility);
        connect(settings_view, &SettingsView::beat_route_settings_changed, this, &WorkspaceView::_apply_beat_route_visibility);
    });
}

void WorkspaceView::wire_standard_return(Page page) {
    const Page list = return_list(page);
    if (list == Page::None) return;
    Binding& b = bindings_[idx(page)];
    if (b.on_saved) {
        b.drop_saved();
        b.on_saved([this, list] { after_save(list); });
    }
    if (b.on_cancelled) {
        b.drop_cancelled();
        b.on_cancelled([this, list] { back_to(list); });
    }
}

QWidget* WorkspaceView::page(Page page) const {
    const int index = idx(page);
    if (index < 0 || index >= PAGE_COUNT) return nullptr;
    const_cast<WorkspaceView*>(this)->build_page(page);
    return bindings_[index].widget;
}

bool WorkspaceView::is_built(Page page) const { return idx(page) >= 0 && idx(page) < PAGE_COUNT && built_[size_t(idx(page))]; }

void WorkspaceView::on_built(Page page, std::function<void()> wire) {
    if (built_[size_t(idx(page))]) wire();
    else built_hooks_[size_t(idx(page))].push_back(std::move(wire));
}

void WorkspaceView::build_page(Page page, bool for_opening) {
    const int index = idx(page);
    if (index < 0 || index >= PAGE_COUNT || built_[size_t(index)] || !builders_[size_t(index)]) return;
    built_[size_t(index)] = true;
    builders_[size_t(index)]();
    Binding& b = bindings_[size_t(index)];
    // The page takes the place held for it; whatever page was showing stays showing.
    QWidget* held = inner_stack->widget(index);
    const int current = inner_stack->currentIndex();
    inner_stack->insertWidget(index, b.widget);
    inner_stack->removeWidget(held);
    held->deleteLater();
    inner_stack->setCurrentIndex(current);
    for (auto& wire : built_hooks_[size_t(index)]) wire();
    built_hooks_[size_t(index)].clear();
    if (page == Page::CustomerForm) customer_form_view->set_beat_route_enabled(beat_route_enabled_);
    if (page == Page::SalesOrders) sales_orders_view->set_salesman_orders_enabled(beat_route_enabled_);
    if (!handed_over_) return;
    // What the last hand-over gave every page of this kind.
    const PageInfo& info = page_info(page);
    if (info.user_rank > 0 && b.give_user) b.give_user(handed_user_);
    if (info.form_user && b.give_form_user) b.give_form_user(handed_user_);
    if (page == Page::Profile) profile_view->load_user(handed_user_);
    if (info.company_rank > 0 && b.give_company && !(for_opening && opening_is_company_[size_t(index)])) b.give_company(company_id);
}

Page WorkspaceView::current_index() const { return Page(inner_stack->currentIndex()); }

bool WorkspaceView::meets_registry(Page page) const {
    const int index = idx(page);
    const PageInfo& info = page_info(page);
    const_cast<WorkspaceView*>(this)->build_page(page);
    const Binding& b = bindings_.at(size_t(index));
    if (!b.widget || inner_stack->indexOf(b.widget) != index) return false;
    if (info.user_rank > 0 && !b.give_user) return false;
    if (info.form_user && !b.give_form_user) return false;
    if (info.company_rank > 0 && !b.give_company) return false;
    if (info.opening == Opening::Load && !b.open) return false;
    return true;
}

void WorkspaceView::show_page(Page page) {
    build_page(page);
    const size_t at = size_t(idx(page));
    if (company_due_[at]) {
        company_due_[at] = false;
        bindings_[at].give_company(company_id);
    }
    inner_stack->setCurrentIndex(idx(page));
    unsaved_changes::page_shown(page, inner_stack->currentWidget());
}

void WorkspaceView::load_page(Page page) {
    build_page(page);
    if (const auto& open = bindings_[idx(page)].open) open(company_id);
    loaded_.insert(page);
}

void WorkspaceView::after_save(Page list) {
    load_page(list);
    show_page(list);
}

void WorkspaceView::back_to(Page list) {
    // A list that still holds another company's rows is loaded for this one first.
    if (!loaded_.count(list)) load_page(list);
    show_page(list);
}

// ---- hand-over and gate

void WorkspaceView::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    company_id = user && user->company_id && *user->company_id != 0 ? *user->company_id : 1;
    show_profile_name();
    loaded_.clear();
    // Pages not built yet are handed the same when they are.
    handed_over_ = true;
    handed_user_ = user;

    // The dashboard first, then the pages that enable their actions by the user's rights.
    for (Page page : pages_by_rank(&PageInfo::user_rank))
        if (const auto& give = bindings_[idx(page)].give_user) give(user);
    // The forms name this user in the audit entries of their saves.
    for (const PageInfo& p : page_registry())
        if (p.form_user && bindings_[p.index()].give_form_user) bindings_[p.index()].give_form_user(user);
    if (profile_view.built()) profile_view->load_user(user);
    for (Page page : pages_by_rank(&PageInfo::company_rank)) {
        const auto& give = bindings_[idx(page)].give_company;
        if (!give) continue;
        // A page that computes when it gets its company gets it when it is next shown.
        if (opening_is_company_[size_t(idx(page))] && page != current_index()) company_due_[size_t(idx(page))] = true;
        else give(company_id);
    }

    if (user) {
        _apply_schemes_visibility_from_db();
        show_page(Page::Dashboard);
    }
    setFocus();
    // The main window shows the workspace only after the hand-over; take the focus again once shown.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) setFocus();
    });
    update_view->check_on_startup();
}

void WorkspaceView::show_profile_name() {
    if (current_user) {
        // The name itself is set by fit_navbar, which shortens it where the bar is narrow.
        profile_pic->setToolTip(current_user->full_name + QStringLiteral("  \u2014  View Profile"));
    } else {
        user_name_label->setText(QStringLiteral("Guest User"));
        profile_pic->setToolTip(QStringLiteral("View Profile"));
    }
    fit_navbar();
}

void WorkspaceView::on_menu_item_triggered(Page page) {
    if (idx(page) < 0 || idx(page) >= PAGE_COUNT) return;
    const PageInfo& p = page_info(page);
    const QString refusal = QStringLiteral("You do not have permission to view %1.").arg(p.gate_name);
    if (p.owner_only && !(current_user && current_user->is_owner)) {
        dialogs::warning(this, QStringLiteral("Access Denied"), refusal);
        return;
    }
    if (!p.key.isEmpty() && !UserPermission::can(current_user, p.key, p.action)) {
        // The new-invoice route stays silent when creating is not allowed.
        if (p.opening != Opening::NewInvoice) dialogs::warning(this, QStringLiteral("Access Denied"), refusal);
        return;
    }
    switch (p.opening) {
    case Opening::NewInvoice:
        show_add_invoice();
        break;
    case Opening::Profile:
        _open_profile();
        break;
    case Opening::Load:
        build_page(page, true);
        // The opening load hands the company itself.
        if (opening_is_company_[size_t(idx(page))]) company_due_[size_t(idx(page))] = false;
        show_page(page);
        load_page(page);
        break;
    case Opening::None:
    case Opening::Routed:
        show_page(page);
        break;
    }
}

void WorkspaceView::show_download_products() {
    // Kept by the product list while its download runs, also after it is closed.
    auto* dialog = new DownloadProductsDialog(company_id, current_user, products_view);
    dialog->release_when_done();
    connect(dialog, &PartnerDownloadDialog::download_complete, products_view, [this] { products_view->load_products(); });
    dialogs::exec(dialog);
}

void WorkspaceView::_open_profile() {
    profile_view->load_user(current_user);
    show_page(Page::Profile);
}

void WorkspaceView::_on_profile_updated(const orva::User& user) {
    current_user = user;
    show_profile_name();
}

bool WorkspaceView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == user_name_label && event->type() == QEvent::MouseButtonPress) {
        _open_profile();
        return true;
    }
    if (watched == navbar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) fit_navbar();
    return QWidget::eventFilter(watched, event);
}

// ---- menu switches

void WorkspaceView::_apply_schemes_visibility(bool enabled) { scheme_act->setVisible(enabled); }

void WorkspaceView::_apply_warehouses_visibility(bool enabled) { warehouse_act->setVisible(enabled); }

void WorkspaceView::_apply_beat_route_visibility(bool enabled) {
    for (QAction* act : {zone_act, area_act, beat_act}) act->setVisible(enabled);
    beat_route_enabled_ = enabled;
    // A page built later takes the switch when it is built.
    if (customer_form_view.built()) customer_form_view->set_beat_route_enabled(enabled);
    if (sales_orders_view.built()) sales_orders_view->set_salesman_orders_enabled(enabled);
}

void WorkspaceView::_apply_schemes_visibility_from_db() {
    try {
        const FeatureSwitches f = read_feature_switches(company_id);
        _apply_schemes_visibility(f.schemes_enabled);
        _apply_warehouses_visibility(f.warehouse_enabled);
        _apply_beat_route_visibility(f.beat_route_enabled);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading the feature switches: %s\n", e.what());
        _apply_schemes_visibility(false);
        _apply_warehouses_visibility(false);
        _apply_beat_route_visibility(false);
    }
}

// ---- keyboard

void WorkspaceView::keyPressEvent(QKeyEvent* event) {
    // Keys typed into a field belong to the field.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
                  qobject_cast<QComboBox*>(focus) || qobject_cast<QSpinBox*>(focus) || qobject_cast<QDoubleSpinBox*>(focus))) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape && shortcuts_sidebar->_expanded) {
        shortcuts_sidebar->collapse();
        return;
    }
    if (event->key() == Qt::Key_Slash || event->key() == Qt::Key_Question || event->text() == QLatin1String("/") ||
        event->text() == QLatin1String("?")) {
        shortcuts_sidebar->toggle();
        return;
    }
    const QString text = event->text().toUpper();
    const bool alphabetic = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    // A letter never throws away what was typed on a form (the focus may rest on a button or a check box).
    if (alphabetic && !unsaved_changes::has_unsaved_changes(inner_stack->currentWidget())) {
        for (const ShortcutRow& row : SHORTCUTS()) {
            if (row.section() || row.key != text) continue;
            if (row.toggle) shortcuts_sidebar->toggle();
            else on_menu_item_triggered(row.page);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// ---- routes

template <class F>
void WorkspaceView::with_wait_cursor(F&& f) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error opening the page: %s\n", e.what());
    }
    QApplication::restoreOverrideCursor();
}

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

void WorkspaceView::show_import_products() {
    import_products_view->clear_preview(company_id);
    show_page(Page::ImportProducts);
}

void WorkspaceView::on_import_finished() { after_save(Page::Products); }
void WorkspaceView::on_product_saved() { after_save(Page::Products); }

void WorkspaceView::show_add_customer() {
    customer_form_view->load_customer(std::nullopt, company_id);
    show_page(Page::CustomerForm);
}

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

void WorkspaceView::show_edit_invoice(qint64 invoice_id) {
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

void WorkspaceView::on_convert_so_to_invoice(qint64 so_id) {
    const ConversionResult r = so_converter(so_id, company_id, current_user);
    if (r.ok) {
        dialogs::information(this, QStringLiteral("Converted"),
                             QStringLiteral("Sales Order converted to Invoice %1 successfully.").arg(r.invoice_number));
        load_page(Page::SalesOrders);
        load_page(Page::Invoices);
        show_page(Page::Invoices);
    } else if (r.error_type == QLatin1String("stock_error")) {
        show_stock_alert<StockWarningDialog>(r, STOCK_CONVERT_MESSAGE, this);
    } else {
        dialogs::warning(this, QStringLiteral("Conversion Failed"), r.error);
    }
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

void WorkspaceView::show_edit_purchase_invoice(qint64 pi_id) {
    purchase_invoice_form_view->load_invoice(pi_id, company_id);
    show_page(Page::PurchaseInvoiceForm);
}

void WorkspaceView::on_pi_saved() { after_save(Page::PurchaseInvoices); }

void WorkspaceView::show_pi_print_preview(qint64 pi_id) {
    purchase_invoice_print_preview_view->load_invoice(pi_id, company_id);
    show_page(Page::PurchaseInvoicePrintPreview);
}

void WorkspaceView::on_convert_po_to_pi(qint64 po_id) {
    const ConversionResult r = po_converter(po_id, company_id, current_user);
    if (r.ok) {
        dialogs::information(this, QStringLiteral("Converted"),
                             QStringLiteral("Purchase Order converted to Purchase Invoice %1 successfully.").arg(r.invoice_number));
        load_page(Page::PurchaseOrders);
        load_page(Page::PurchaseInvoices);
        show_page(Page::PurchaseInvoices);
    } else {
        dialogs::warning(this, QStringLiteral("Conversion Failed"), r.error);
    }
}

void WorkspaceView::open_download_invoice_dialog() {
    DownloadInvoiceDialog dialog(company_id, this);
    bool imported = false;
    connect(&dialog, &DownloadInvoiceDialog::invoice_ready, &dialog, [&](const QVariantMap& data) {
        imported = import_shared_into_purchases(&dialog, data, current_user) || imported;
    });
    dialogs::exec(&dialog);
    if (imported) load_page(Page::PurchaseInvoices);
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

void WorkspaceView::show_add_payment(const QString& voucher_type) {
    payment_form_view->load_payment(std::nullopt, voucher_type, company_id);
    show_page(Page::PaymentForm);
}

void WorkspaceView::show_edit_payment(qint64 payment_id) {
    // The stored voucher decides the type shown; the form's default is passed.
    payment_form_view->load_payment(payment_id, RECEIPT, company_id);
    show_page(Page::PaymentForm);
}

void WorkspaceView::on_payment_saved() { after_save(Page::Payments); }

void WorkspaceView::show_add_credit_note(const QString& voucher_type, const QString& note_type) {
    if (note_type == QLatin1String("Products")) {
        creditnote_products_form->load_note(std::nullopt, voucher_type, company_id);
        show_page(Page::CreditNoteProductsForm);
    } else {
        creditnote_amount_form->load_note(std::nullopt, voucher_type, company_id);
        show_page(Page::CreditNoteAmountForm);
    }
}

void WorkspaceView::show_edit_credit_note(qint64 cn_id) {
    const auto note = read_note(cn_id, company_id);
    if (!note) return;
    if (note->note_type == QLatin1String("Products")) {
        creditnote_products_form->load_note(cn_id, note->voucher_type, company_id);
        show_page(Page::CreditNoteProductsForm);
    } else {
        creditnote_amount_form->load_note(cn_id, note->voucher_type, company_id);
        show_page(Page::CreditNoteAmountForm);
    }
}

void WorkspaceView::on_credit_note_saved() { after_save(Page::CreditNotes); }

void WorkspaceView::show_cn_print_preview(qint64 cn_id) {
    creditnote_preview->load_note(cn_id, company_id);
    show_page(Page::CreditNotePrintPreview);
}

void WorkspaceView::show_payment_print_preview(qint64 payment_id) {
    payment_preview->load_payment(payment_id, company_id);
    show_page(Page::PaymentPrintPreview);
}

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

void WorkspaceView::on_expense_saved() { after_save(Page::Expenses); }

// ---- daybook routes

void WorkspaceView::_on_daybook_edit_requested(const QString& vtype, qint64 rec_id) {
    const DaybookRoute* route = daybook_route(daybook_edit_routes(), vtype);
    if (!route) return;
    const Page page = route->open(this, rec_id);
    if (page == Page::None) return;
    Binding& b = bindings_[idx(page)];
    b.drop_saved();
    b.on_saved([this] { _daybook_after_save(); });
    b.drop_cancelled();
    b.on_cancelled([this] {
        show_page(Page::Daybook);
        _reconnect_normal_handlers();
    });
    show_page(page);
}

void WorkspaceView::_on_daybook_print_requested(const QString& vtype, qint64 rec_id) {
    const DaybookRoute* route = daybook_route(daybook_print_routes(), vtype);
    if (!route) return;
    const Page page = route->open(this, rec_id);
    if (page == Page::None) return;
    Binding& b = bindings_[idx(page)];
    b.drop_cancelled();
    b.on_cancelled([this, page] {
        show_page(Page::Daybook);
        wire_standard_return(page);
    });
    show_page(page);
}

void WorkspaceView::_daybook_after_save() {
    daybook_view->refresh();
    show_page(Page::Daybook);
    _reconnect_normal_handlers();
}

void WorkspaceView::_reconnect_normal_handlers() {
    for (Page page : DAYBOOK_FORMS) wire_standard_return(page);
}

}  // namespace orva::views
