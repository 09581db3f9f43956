/*
 * Builds a settings page from a table of feature switches and moves values between its widgets and
 * the company's invoice settings. The constructor makes one check box per table row, and load and
 * save walk the boxes and the table by the same index, so box i always belongs to row i. A save
 * goes through the settings module; once that reports success, the page signals the first three
 * switches and marks itself clean.
 */
#include "views/admin/billing_features_tab.h"
#include "views/shell/unsaved_changes.h"
#include "views/shell/captions.h"

#include "core/admin/settings.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orva::views {

namespace {
// One row of the page: the texts of a check box and, as a pointer to member, the bool in
// InvoiceSettings that it shows and sets.
struct Switch {
    const char* caption;
    const char* tip;
    bool InvoiceSettings::*field;
};
// Row order is a contract: save emits its signals by the positions 0, 1 and 2, so schemes,
// warehouses and beat routes must stay first. A new switch can be appended without touching load
// or save.
const Switch SWITCHES[] = {
    {"Enable Scheme Management", "Allows creating discount schemes applied during invoicing.", &InvoiceSettings::schemes_enabled},
    {"Enable Warehouse Management", "Track inventory across multiple warehouse locations.", &InvoiceSettings::warehouse_enabled},
    {"Enable Beat Route  (Zone / Area / Beat Masters)", "Enables Zone, Area and Beat master pages and customer assignment.",
     &InvoiceSettings::beat_route_enabled},
    {"Enable Customer-wise Last Sale Rate", "Prefills the last rate sold to a customer for each product.",
     &InvoiceSettings::enable_customer_last_sale_rate},
    {"Allow Negative Stock Billing", "Permits invoicing items even when stock is zero.", &InvoiceSettings::allow_negative_stock_billing},
    {"Show Stock Quantity in Product Dropdowns  (SI / SO)", "Displays available stock next to product names in dropdowns.",
     &InvoiceSettings::show_stock_column},
    {"Enable Product Batch System (Batch No, Mfg & Expiry Dates)",
     "Enables Batch No, Mfg Date, and Expiry Date tracking across Purchase and Sales forms.", &InvoiceSettings::batch_system_enabled},
};
}  // namespace

BillingFeaturesTab::BillingFeaturesTab(QWidget* parent) : SettingsTab(parent) {
    column()->addWidget(_section_title(QStringLiteral("General Billing"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(_form_label(QStringLiteral("Default Payment Due Days"), this));
    due_days = new QSpinBox(this);
    due_days->setRange(0, 365);
    due_days->setSuffix(QStringLiteral(" days"));
    row->addWidget(due_days);
    row->addStretch();
    column()->addLayout(row);
    column()->addWidget(_section_title(QStringLiteral("Feature Toggles"), this));
    for (const Switch& s : SWITCHES) {
        auto* box = new QCheckBox(caption(QString::fromUtf8(s.caption)), this);
        box->setToolTip(QString::fromUtf8(s.tip));
        column()->addWidget(box);
        switches.push_back(box);
    }
    save_btn = add_save_button(QStringLiteral("Save Billing & Features"));
    connect(save_btn, &QPushButton::clicked, this, &BillingFeaturesTab::save);
}

// The upload right is ignored, since nothing here is uploaded.
void BillingFeaturesTab::gate(bool can_edit, bool) {
    due_days->setEnabled(can_edit);
    for (QCheckBox* b : switches) b->setEnabled(can_edit);
    save_btn->setEnabled(can_edit);
}

void BillingFeaturesTab::load(std::optional<qint64> id) {
    adopt(id);
    std::optional<InvoiceSettings> rec;
    if (!guarded([&] { rec = settings::read_invoice_settings(company_id); }) || !rec) return;
    // Clamped while still 64-bit, so narrowing to int can't wrap: a stored 400 shows as 365 and -5
    // as 0.
    due_days->setValue(int(std::clamp<qint64>(rec->default_due_days, 0, 365)));
    for (size_t i = 0; i < switches.size(); ++i) switches[i]->setChecked((*rec).*(SWITCHES[i].field));
    apply_permissions();
}

void BillingFeaturesTab::save() {
    settings::Outcome outcome;
    const bool ok = guarded([&] {
        // The callback changes the record it is handed instead of building a new one, so fields
        // without a widget here keep the values they came with.
        outcome = settings::update_invoice_settings(current_user, company_id, [this](InvoiceSettings& rec) {
            rec.default_due_days = due_days->value();
            for (size_t i = 0; i < switches.size(); ++i) rec.*(SWITCHES[i].field) = switches[i]->isChecked();
        });
    });
    if (!ok) return;
    if (!outcome.saved) {
        dialogs::warning(this, QStringLiteral("Settings"), outcome.error);
        return;
    }
    // Reached after a successful save only, so listeners don't act on a switch that was refused.
    emit schemes_changed(switches[0]->isChecked());
    emit warehouse_settings_changed(switches[1]->isChecked());
    emit beat_route_settings_changed(switches[2]->isChecked());
    unsaved_changes::mark_clean(this);
    dialogs::information(this, QStringLiteral("Saved"), QStringLiteral("Billing & Features settings saved."));
}

}  // namespace orva::views
