/*
 * Edits the text put before document numbers and the next number of four kinds of document. One
 * input is built for each entry of settings::PREFIXES(), and that list's order ties everything
 * together: the constructor fills `prefixes` in it, load sets the texts by the same index, and
 * save hands them back in it. load reads the prefixes and the counters from two separate records,
 * while save checks the prefixes first and then stores both in one call.
 */
#include "views/admin/prefix_settings_tab.h"
#include "views/shell/unsaved_changes.h"

#include "core/admin/settings.h"
#include "core/db/database.h"
#include "views/shell/dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orva::views {

PrefixSettingsTab::PrefixSettingsTab(QWidget* parent) : SettingsTab(parent) {
    column()->addWidget(_section_title(QStringLiteral("Document Number Prefixes"), this));
    column()->addWidget(new QLabel(QStringLiteral("These prefixes are used when auto-generating document numbers.\n"
                                                  "Example: if Invoice prefix is 'INV', numbers will be INV0001, INV0002 …"),
                                   this));
    auto* grid = new QGridLayout;
    const auto& list = settings::PREFIXES();
    for (size_t i = 0; i < list.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(10);
        edit->setPlaceholderText(QStringLiteral("e.g. INV"));
        prefixes.push_back(edit);
        // Two entries share a row, each taking a label and an input column, with a spacer column
        // between the pairs. Entry 3 gives row 1 and column 3, so its label sits in column 3 and
        // its input in column 4; column 2 stays empty as the gap.
        const int row = int(i / 2);
        const int col = int(i % 2) * 3;
        grid->addWidget(_form_label(list[i].label, this), row, col);
        grid->addWidget(edit, row, col + 1);
    }
    grid->setColumnMinimumWidth(2, 24);
    column()->addLayout(grid);

    column()->addWidget(_section_title(QStringLiteral("Next Document Numbers"), this));
    auto* counters = new QGridLayout;
    // Pairs each caption with the address of the member that is to hold its box, so the loop below
    // can fill all four. gate and load use these members unchecked and rely on this having run.
    const std::pair<const char*, QSpinBox**> boxes[] = {{"Next Invoice Number", &next_invoice},
                                                         {"Next Sales Order Number", &next_so},
                                                         {"Next Purchase Invoice Number", &next_pi},
                                                         {"Next Purchase Order Number", &next_po}};
    for (int i = 0; i < 4; ++i) {
        auto* spin = new QSpinBox(this);
        spin->setRange(1, 9999999);
        spin->setValue(1);
        *boxes[i].second = spin;
        counters->addWidget(_form_label(QString::fromLatin1(boxes[i].first), this), i / 2, (i % 2) * 3);
        counters->addWidget(spin, i / 2, (i % 2) * 3 + 1);
    }
    counters->setColumnMinimumWidth(2, 24);
    column()->addLayout(counters);
    save_btn = add_save_button(QStringLiteral("Save Prefixes & Sequences"));
    connect(save_btn, &QPushButton::clicked, this, &PrefixSettingsTab::save);
}

// The upload right plays no part here, hence the unnamed parameter.
void PrefixSettingsTab::gate(bool can_edit, bool) {
    for (QLineEdit* e : prefixes) e->setEnabled(can_edit);
    for (QSpinBox* s : {next_invoice, next_so, next_pi, next_po}) s->setEnabled(can_edit);
    save_btn->setEnabled(can_edit);
}

void PrefixSettingsTab::load(std::optional<qint64> id) {
    adopt(id);
    std::optional<PrefixSettings> stored;
    std::optional<InvoiceSettings> rec;
    guarded([&] {
        Session s;
        stored = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        rec = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    });
    // The two records are tested separately, as one can be there without the other.
    if (stored) {
        const auto& list = settings::PREFIXES();
        // The list's `field` is a pointer to member that picks the matching column of the record;
        // the cut at 10 is the limit set on the inputs.
        for (size_t i = 0; i < list.size(); ++i) prefixes[i]->setText(((*stored).*(list[i].field)).left(10));
    }
    if (rec) {
        // Brings a stored counter into the range of the boxes: 0 or -5 shows as 1, and 12000000 as
        // 9999999. The clamp works on 64 bits before the cast, so a large value cannot wrap round
        // when narrowed to int.
        const auto shown = [](qint64 v) { return int(std::clamp<qint64>(v <= 0 ? 1 : v, 1, 9999999)); };
        next_invoice->setValue(shown(rec->next_invoice_number));
        next_so->setValue(shown(rec->next_so_number));
        next_pi->setValue(shown(rec->next_pi_number));
        next_po->setValue(shown(rec->next_po_number));
    }
    apply_permissions();
}

void PrefixSettingsTab::save() {
    QStringList typed;
    for (QLineEdit* e : prefixes) typed << e->text();
    // An empty fault means the prefixes are acceptable; otherwise its text is the message, and
    // nothing is written.
    if (const QString fault = settings::prefix_fault(typed); !fault.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Validation"), fault);
        return;
    }
    // The values go in by position: invoice, sales order, purchase invoice, purchase order. All
    // are plain numbers, so a swap would compile without complaint.
    settings::Counters c{next_invoice->value(), next_so->value(), next_pi->value(), next_po->value()};
    settings::Outcome outcome;
    if (!guarded([&] { outcome = settings::save_prefixes(current_user, company_id, typed, c); })) return;
    if (!outcome.saved) {
        dialogs::warning(this, QStringLiteral("Validation"), outcome.error);
        return;
    }
    // Reached only after a successful store, so a refused or failed save keeps the tab marked as
    // changed.
    unsaved_changes::mark_clean(this);
    dialogs::information(this, QStringLiteral("Saved"), QStringLiteral("Prefix and Sequence settings saved successfully."));
}

}  // namespace orva::views
