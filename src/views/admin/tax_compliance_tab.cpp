/*
 * Builds the tax inputs, fills them from the company's invoice settings and writes them back on
 * Save. Loading also fetches turnover figures, whose eligibility flag is kept in the tab and
 * governs the e-invoice box in three places: when loading, when rights are applied and when
 * saving. Database errors stop a load before the inputs change and stop a save before the tab is
 * marked clean.
 */
#include "views/admin/tax_compliance_tab.h"
#include "views/shell/unsaved_changes.h"
#include "views/shell/captions.h"

#include "core/admin/settings.h"
#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

TaxComplianceTab::TaxComplianceTab(QWidget* parent) : SettingsTab(parent) {
    column()->addWidget(_section_title(QStringLiteral("TCS  (Tax Collected at Source)"), this));
    auto* tcs_row = new QHBoxLayout;
    tcs_check = new QCheckBox(QStringLiteral("Enable TCS Calculation on Invoices"), this);
    tcs_row->addWidget(tcs_check);
    tcs_row->addWidget(_form_label(QStringLiteral("TCS Rate"), this));
    tcs_rate = new QDoubleSpinBox(this);
    tcs_rate->setRange(0.0, 10.0);
    // Three decimals let the spin box hold its 0.025 step; with two, the step would be rounded.
    tcs_rate->setDecimals(3);
    tcs_rate->setSingleStep(0.025);
    tcs_rate->setSuffix(QStringLiteral(" %"));
    tcs_row->addWidget(tcs_rate);
    tcs_row->addStretch();
    column()->addLayout(tcs_row);
    tcs_notes_check = new QCheckBox(caption(QStringLiteral("Enable TCS on Credit & Debit Notes")), this);
    column()->addWidget(tcs_notes_check);

    column()->addWidget(_section_title(QStringLiteral("e-Invoice  (IRN / Acknowledgement)"), this));
    // Both turnover labels hold this placeholder until the first load that succeeds replaces it.
    last_year_label = new QLabel(QStringLiteral("Last Year Turnover: Calculating..."), this);
    current_year_label = new QLabel(QStringLiteral("Current Year Turnover: Calculating..."), this);
    column()->addWidget(last_year_label);
    column()->addWidget(current_year_label);
    einvoice_check = new QCheckBox(QStringLiteral("Enable e-Invoice Generation"), this);
    column()->addWidget(einvoice_check);
    einvoice_status = new QLabel(QStringLiteral("Note: Can only be enabled if last year's turnover is >= ₹5 Crore INR."), this);
    einvoice_status->setStyleSheet(QStringLiteral("font-size: 11px; color: #6b7280;"));
    column()->addWidget(einvoice_status);

    column()->addWidget(_section_title(QStringLiteral("e-Way Bill"), this));
    auto* eway_row = new QHBoxLayout;
    eway_check = new QCheckBox(QStringLiteral("Enable e-Way Bill"), this);
    eway_row->addWidget(eway_check);
    eway_row->addWidget(_form_label(QStringLiteral("Threshold Limit"), this));
    eway_threshold = new QDoubleSpinBox(this);
    eway_threshold->setRange(0.0, 9999999.0);
    eway_threshold->setDecimals(2);
    eway_threshold->setSingleStep(1000);
    eway_threshold->setPrefix(QStringLiteral("₹"));
    eway_row->addWidget(eway_threshold);
    eway_row->addStretch();
    column()->addLayout(eway_row);
    save_btn = add_save_button(QStringLiteral("Save Tax & Compliance"));
    connect(save_btn, &QPushButton::clicked, this, &TaxComplianceTab::save);
}

// The upload right has no effect on this tab.
void TaxComplianceTab::gate(bool can_edit, bool) {
    for (QWidget* w : std::initializer_list<QWidget*>{tcs_check, tcs_rate, tcs_notes_check, eway_check, eway_threshold, save_btn})
        w->setEnabled(can_edit);
    // The e-invoice box needs both the edit right and an eligible company, so a user who may edit
    // still finds it disabled when eligible_ is false.
    einvoice_check->setEnabled(can_edit && eligible_);
}

void TaxComplianceTab::load(std::optional<qint64> id) {
    adopt(id);
    // Both reads go into locals first, so when either throws the labels, inputs and eligible_ stay
    // as they were. The company id has already been adopted by then.
    settings::Turnover t;
    std::optional<InvoiceSettings> rec;
    if (!guarded([&] {
            t = settings::turnover_figures(company_id, clock::today());
            rec = settings::read_invoice_settings(company_id);
        }))
        return;
    last_year_label->setText(t.last_label);
    current_year_label->setText(t.current_label);
    // Has to be set before apply_permissions() below, because gate() reads it.
    eligible_ = t.eligible;
    if (rec) {
        tcs_check->setChecked(rec->tcs_enabled);
        tcs_rate->setValue(rec->tcs_percentage);
        tcs_notes_check->setChecked(rec->tcs_cn_dn_enabled);
        eway_check->setChecked(rec->eway_bill_enabled);
        eway_threshold->setValue(rec->eway_bill_threshold);
    }
    if (eligible_) {
        // Enabled here by eligibility alone; the call at the end narrows it by the user's rights.
        // With no user set that call does nothing, and this state stands.
        einvoice_check->setEnabled(true);
        if (rec) einvoice_check->setChecked(rec->einvoice_enabled);
        einvoice_status->setText(QStringLiteral("Status: Eligible (Turnover >= ₹5 Crore)."));
        einvoice_status->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: bold; color: #15803d;"));
    } else {
        // Losing eligibility also clears the tick, so an earlier load's choice does not stay
        // visible.
        einvoice_check->setChecked(false);
        einvoice_check->setEnabled(false);
        einvoice_status->setText(QStringLiteral("Status: Ineligible (Last year turnover is below ₹5 Crore)."));
        einvoice_status->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: bold; color: #b91c1c;"));
    }
    // Comes last because the branch above sets the e-invoice box without regard to rights.
    apply_permissions();
}

// The callback copies the inputs into the record it is handed, and the user goes along with the
// request. There are two ways to fail: an exception goes to standard error and ends the save
// quietly, while an outcome that is not saved shows its error in a warning. In both cases the tab
// is not marked clean.
void TaxComplianceTab::save() {
    settings::Outcome outcome;
    const bool ok = guarded([&] {
        outcome = settings::update_invoice_settings(current_user, company_id, [this](InvoiceSettings& rec) {
            rec.tcs_enabled = tcs_check->isChecked();
            rec.tcs_percentage = tcs_rate->value();
            rec.tcs_cn_dn_enabled = tcs_notes_check->isChecked();
            // Checks eligibility again, so an ineligible company is written as false whatever the
            // box holds.
            rec.einvoice_enabled = eligible_ && einvoice_check->isChecked();
            rec.eway_bill_enabled = eway_check->isChecked();
            rec.eway_bill_threshold = eway_threshold->value();
        });
    });
    if (!ok) return;
    if (!outcome.saved) {
        dialogs::warning(this, QStringLiteral("Settings"), outcome.error);
        return;
    }
    unsaved_changes::mark_clean(this);
    dialogs::information(this, QStringLiteral("Saved"), QStringLiteral("Tax & Compliance settings saved."));
}

}  // namespace orva::views
