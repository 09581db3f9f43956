/*
 * Edits which optional parts an invoice printout shows and the text at its foot. The SWITCHES
 * table drives the check boxes: the constructor makes one for each entry, and load and save walk
 * both lists by the same index. A save changes the record through a callback rather than building
 * a new one, so settings that belong elsewhere are left alone by this tab.
 */
#include "views/admin/print_layout_tab.h"
#include "views/shell/unsaved_changes.h"

#include "core/admin/settings.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

namespace {
// Joins a caption to the InvoiceSettings flag it controls through a pointer to member, so that
// load and save need no code of their own for each flag.
struct Switch {
    const char* caption;
    bool InvoiceSettings::*field;
};
// The order here is the order on screen and the index into `switches`. A new entry needs nothing
// more to be shown, loaded and saved.
const Switch SWITCHES[] = {
    {"Show Bank Details on invoice printout", &InvoiceSettings::show_bank_details},
    {"Show Signature Line on invoice printout", &InvoiceSettings::show_signature_line},
    {"Show GST Breakdown on invoice printout", &InvoiceSettings::show_gst_in_print},
};
}  // namespace

PrintLayoutTab::PrintLayoutTab(QWidget* parent) : SettingsTab(parent) {
    column()->addWidget(_section_title(QStringLiteral("Invoice Print / PDF Options"), this));
    for (const Switch& s : SWITCHES) {
        auto* box = new QCheckBox(QString::fromUtf8(s.caption), this);
        column()->addWidget(box);
        switches.push_back(box);
    }
    column()->addWidget(_section_title(QStringLiteral("Invoice Footer Text"), this));
    auto* note = new QLabel(
        QStringLiteral("Printed at the bottom of every invoice (e.g. payment terms, thank-you note, jurisdiction clause)."), this);
    note->setWordWrap(true);
    column()->addWidget(note);
    footer = new QPlainTextEdit(this);
    footer->setFixedHeight(90);
    footer->setPlaceholderText(QStringLiteral("e.g. Thank you for your business!\nAll disputes subject to local jurisdiction."));
    column()->addWidget(footer);
    save_btn = add_save_button(QStringLiteral("Save Print & Layout"));
    connect(save_btn, &QPushButton::clicked, this, &PrintLayoutTab::save);
}

// Only the right to edit counts here; the upload right is ignored.
void PrintLayoutTab::gate(bool can_edit, bool) {
    for (QCheckBox* b : switches) b->setEnabled(can_edit);
    footer->setEnabled(can_edit);
    save_btn->setEnabled(can_edit);
}

void PrintLayoutTab::load(std::optional<qint64> id) {
    adopt(id);
    std::optional<InvoiceSettings> rec;
    if (!guarded([&] { rec = settings::read_invoice_settings(company_id); }) || !rec) return;
    for (size_t i = 0; i < switches.size(); ++i) switches[i]->setChecked((*rec).*(SWITCHES[i].field));
    footer->setPlainText(rec->invoice_footer);
    apply_permissions();
}

void PrintLayoutTab::save() {
    settings::Outcome outcome;
    const bool ok = guarded([&] {
        // The callback receives the record to be changed and sets just the flags in SWITCHES and
        // the footer.
        outcome = settings::update_invoice_settings(current_user, company_id, [this](InvoiceSettings& rec) {
            for (size_t i = 0; i < switches.size(); ++i) rec.*(SWITCHES[i].field) = switches[i]->isChecked();
            // Outer blanks and line breaks go, those inside stay. A footer of blanks alone is
            // stored as a null string.
            const QString text = footer->toPlainText().trimmed();
            rec.invoice_footer = text.isEmpty() ? QString() : text;
        });
    });
    // A guarded call that failed ends here; a save that ran but was refused comes back in
    // `outcome` with its reason.
    if (!ok) return;
    if (!outcome.saved) {
        dialogs::warning(this, QStringLiteral("Settings"), outcome.error);
        return;
    }
    unsaved_changes::mark_clean(this);
    dialogs::information(this, QStringLiteral("Saved"), QStringLiteral("Print & Layout settings saved."));
}

}  // namespace orva::views
