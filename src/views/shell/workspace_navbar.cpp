// The workspace's navigation bar: the Dashboard button, the four drop-down menus with their switched
// entries, the clock that gives way on a narrow bar, the user's name with the profile button, Log Out
// and the shortcuts button; and the switches of the settings page that show or hide menu entries.
#include "views/shell/workspace_view.h"

#include "core/common/clock.h"
#include "core/common/feature_switches.h"
#include "views/admin/settings_view.h"
#include "views/parties/customer_form_view.h"
#include "views/purchases/purchase_invoice_form_view.h"
#include "views/purchases/purchase_order_form_view.h"
#include "views/sales/invoice_form_view.h"
#include "views/sales/sales_order_form_view.h"
#include "views/sales/sales_orders_view.h"
#include "views/shell/captions.h"
#include "views/shell/icons.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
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

QToolButton* _nav_icon_btn(const QString& icon_name, int icon_size, QSize size, const QString& tip, QWidget* parent) {
    auto* btn = new QToolButton(parent);
    btn->setObjectName(QStringLiteral("nav_icon_btn"));
    btn->setIcon(fa_icon(icon_name, NAV_ICON));
    btn->setIconSize(QSize(icon_size, icon_size));
    btn->setFixedSize(size);
    btn->setToolTip(tip);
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

}  // namespace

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
    const int others = navbar_width_without_clock();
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

int WorkspaceView::navbar_width_without_clock() const {
    QLayout* row = navbar_->layout();
    const QMargins m = row->contentsMargins();
    int width = m.left() + m.right();
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (item->widget() != clock_label) width += item->sizeHint().width();
    }
    return width;
}

void WorkspaceView::build_navbar(QWidget* navbar) {
    auto* row = new QHBoxLayout(navbar);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(0);

    dashboard_btn = _nav_btn(QStringLiteral("fa5s.tachometer-alt"), QStringLiteral("Dashboard"), nullptr, navbar);
    connect(dashboard_btn, &QToolButton::clicked, this, [this] { on_menu_item_triggered(Page::Dashboard); });
    row->addWidget(dashboard_btn);
    add_menus(navbar, row);
    row->addStretch(1);
    add_clock(navbar, row);
    row->addWidget(nav_separator(navbar));
    add_user_area(navbar, row);
}

void WorkspaceView::add_menus(QWidget* navbar, QHBoxLayout* row) {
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
}

void WorkspaceView::add_clock(QWidget* navbar, QHBoxLayout* row) {
    clock_label = new QLabel(navbar);
    clock_label->setStyleSheet(QStringLiteral("color: #c8d8f0; font-size: 12px; font-weight: 500; background: transparent;"
                                              " padding-left: 10px; padding-right: 10px;"));
    clock_label->setText(clock_text(clock::now_local()));
    clock_timer_ = new QTimer(this);
    connect(clock_timer_, &QTimer::timeout, this, &WorkspaceView::fit_navbar);
    clock_timer_->start(1000);
    row->addWidget(clock_label);
}

void WorkspaceView::add_user_area(QWidget* navbar, QHBoxLayout* row) {
    profile_pic = _nav_icon_btn(QStringLiteral("fa5s.user-circle"), 18, QSize(32, 50), QStringLiteral("View Profile"), navbar);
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

    shortcuts_toggle_btn =
        _nav_icon_btn(QStringLiteral("fa5s.keyboard"), 16, QSize(36, 50), QStringLiteral("Keyboard Shortcuts  (?)"), navbar);
    row->addWidget(shortcuts_toggle_btn);
}

bool WorkspaceView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == user_name_label && event->type() == QEvent::MouseButtonPress) {
        _open_profile();
        return true;
    }
    if (watched == navbar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) fit_navbar();
    return QWidget::eventFilter(watched, event);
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

void WorkspaceView::wire_settings_switches() {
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

}  // namespace orva::views
