/*
 * Places seven settings tabs in one card and shows one at a time under a row of buttons. A single
 * index ties caption, button and tab together, and switch_tab() moves both the highlight and the
 * visible tab by it. The company and the user are kept here and handed to every tab, while three
 * signals of the billing tab are passed on unchanged.
 */
#include "views/admin/settings_view.h"
#include "views/shell/captions.h"

#include "views/admin/billing_features_tab.h"
#include "views/admin/company_info_tab.h"
#include "views/admin/database_location_tab.h"
#include "views/admin/orva_connect_tab.h"
#include "views/admin/prefix_settings_tab.h"
#include "views/admin/print_layout_tab.h"
#include "views/admin/tax_compliance_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace orva::views {

SettingsView::SettingsView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* title = new QLabel(QStringLiteral("Settings"), this);
    title->setObjectName(QStringLiteral("title_label"));
    layout->addWidget(title);

    company_tab = new CompanyInfoTab(this);
    billing_tab = new BillingFeaturesTab(this);
    tax_tab = new TaxComplianceTab(this);
    print_tab = new PrintLayoutTab(this);
    prefix_tab = new PrefixSettingsTab(this);
    cloud_tab = new OrvaConnectTab(this);
    location_tab = new DatabaseLocationTab(this);
    // The order must match the captions below, since button i opens tabs[i]. Both lists need the
    // same length as well, because switch_tab() reads tab_buttons at every index of tabs.
    tabs = {company_tab, billing_tab, tax_tab, print_tab, prefix_tab, cloud_tab, location_tab};
    const QStringList captions = {"Company Info", "Billing & Features", "Tax & Compliance", "Print & Layout",
                                  "Prefixes & Sequences", "Orva Connect", "Database Location"};
    auto* strip = new QHBoxLayout;
    strip->setSpacing(0);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(caption(captions[i]), this);
        b->setObjectName(QStringLiteral("settings_tab_btn"));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, i] { switch_tab(i); });
        strip->addWidget(b);
        tab_buttons.push_back(b);
    }
    strip->addStretch();
    layout->addLayout(strip);
    auto* content = new QFrame(this);
    content->setObjectName(QStringLiteral("card"));
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    for (SettingsTab* t : tabs) {
        t->setParent(content);
        // All tabs share one layout, so each starts hidden until switch_tab(0) at the end shows
        // the first.
        t->hide();
        content_layout->addWidget(t);
    }
    layout->addWidget(content, 1);

    connect(billing_tab, &BillingFeaturesTab::schemes_changed, this, &SettingsView::schemes_changed);
    connect(billing_tab, &BillingFeaturesTab::warehouse_settings_changed, this, &SettingsView::warehouse_settings_changed);
    connect(billing_tab, &BillingFeaturesTab::beat_route_settings_changed, this, &SettingsView::beat_route_settings_changed);
    switch_tab(0);
}

void SettingsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto strip_width = [this] {
        int sum = 0;
        for (QPushButton* b : tab_buttons) sum += b->sizeHint().width();
        return sum;
    };
    // The hints shrink with the padding, so the choice is made on the usual width. Seven compact
    // buttons totalling 700 px count as 700 + 7 * 2 * 7 = 798 px; with 750 px free they stay
    // compact. Comparing the bare 700 would switch back and flip again at the next resize.
    const bool was = !tab_buttons.empty() && tab_buttons.front()->property("compact").toBool();
    const auto set_compact = [this](bool compact) {
        for (QPushButton* b : tab_buttons) b->setProperty("compact", compact);
        setStyleSheet(compact ? QStringLiteral("QPushButton#settings_tab_btn { padding: 4px 7px; }") : QString());
    };
    // The buttons' hints at the usual padding of 14 px a side, whichever padding they have now.
    const int usual = strip_width() + (was ? int(tab_buttons.size()) * 2 * (14 - 7) : 0);
    const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
    const bool compact = usual > width() - m.left() - m.right();
    // The style sheet is replaced only when the state changes, which spares a restyling on each
    // resize.
    if (compact != was) set_compact(compact);
}

// An index outside the tabs leaves the current one showing.
void SettingsView::switch_tab(int index) {
    if (index < 0 || index >= int(tabs.size())) return;
    for (int i = 0; i < int(tabs.size()); ++i) {
        QPushButton* b = tab_buttons[size_t(i)];
        b->setProperty("active", i == index ? "true" : "false");
        // Qt does not match property selectors again when a property changes, so the style is
        // taken off and put back.
        b->style()->unpolish(b);
        b->style()->polish(b);
        tabs[size_t(i)]->setVisible(i == index);
    }
    active_ = index;
}

void SettingsView::refresh(std::optional<qint64> id) {
    if (id) company_id = *id;
    // Passes the stored company, so a refresh without an id reloads the tabs for the current one.
    for (SettingsTab* t : tabs) t->load(company_id);
}

void SettingsView::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    for (SettingsTab* t : tabs) t->set_user(user);
}

}  // namespace orva::views
