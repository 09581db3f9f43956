// The workspace itself: its layout, the hand-over of the signed-in user and company to the pages, and
// the permission gate every menu entry, shortcut and dashboard link goes through.
#include "views/shell/workspace_view.h"

#include "core/access/user_permission.h"
#include "views/access/profile_view.h"
#include "views/data/update_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/shortcuts_sidebar_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orva::views {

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

// ---- hand-over

void WorkspaceView::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    company_id = user && user->company_id && *user->company_id != 0 ? *user->company_id : 1;
    show_profile_name();
    loaded_.clear();
    // Pages not built yet are handed the same when they are.
    handed_over_ = true;
    handed_user_ = user;
    hand_over_user(user);
    hand_over_company();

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

void WorkspaceView::hand_over_user(const std::optional<orva::User>& user) {
    // The dashboard first, then the pages that enable their actions by the user's rights.
    for (Page page : pages_by_rank(&PageInfo::user_rank))
        if (const auto& give = bindings_[idx(page)].give_user) give(user);
    // The forms name this user in the audit entries of their saves.
    for (const PageInfo& p : page_registry())
        if (p.form_user && bindings_[p.index()].give_form_user) bindings_[p.index()].give_form_user(user);
    if (profile_view.built()) profile_view->load_user(user);
}

void WorkspaceView::hand_over_company() {
    for (Page page : pages_by_rank(&PageInfo::company_rank)) {
        const auto& give = bindings_[idx(page)].give_company;
        if (!give) continue;
        // A page that computes when it gets its company gets it when it is next shown.
        if (opening_is_company_[size_t(idx(page))] && page != current_index()) company_due_[size_t(idx(page))] = true;
        else give(company_id);
    }
}

// ---- gate

bool WorkspaceView::may_open(Page page) const {
    const PageInfo& p = page_info(page);
    if (p.owner_only && !(current_user && current_user->is_owner)) return false;
    return p.key.isEmpty() || UserPermission::can(current_user, p.key, p.action);
}

bool WorkspaceView::passes_gate(const PageInfo& p) {
    if (may_open(p.page)) return true;
    // The new-invoice route stays silent when creating is not allowed.
    if (p.opening != Opening::NewInvoice)
        dialogs::warning(this, QStringLiteral("Access Denied"), QStringLiteral("You do not have permission to view %1.").arg(p.gate_name));
    return false;
}

void WorkspaceView::on_menu_item_triggered(Page page) {
    if (idx(page) < 0 || idx(page) >= PAGE_COUNT) return;
    const PageInfo& p = page_info(page);
    if (!passes_gate(p)) return;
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

void WorkspaceView::_open_profile() {
    profile_view->load_user(current_user);
    show_page(Page::Profile);
}

void WorkspaceView::_on_profile_updated(const orva::User& user) {
    current_user = user;
    show_profile_name();
}

}  // namespace orva::views
