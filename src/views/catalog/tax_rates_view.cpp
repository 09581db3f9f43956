/*
 * Lists a company's tax rates and edits one at a time in a dialog. The page supplies rows, dialogs
 * and deletions to the MasterListPage base through overridden methods, while reading, saving and
 * the naming rule are left to the masters functions. In the dialog a change of percentage may
 * rewrite the name, so the two inputs are linked in that one direction.
 */
#include "views/catalog/tax_rates_view.h"

#include "core/catalog/masters.h"
#include "views/shell/dialogs.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

// Without a rate_id the dialog adds a rate; with one it edits that rate, and the same id later
// goes to the save.
TaxRateDialog::TaxRateDialog(std::optional<qint64> rate_id, QWidget* parent, qint64 company_id, const std::optional<User>& user)
    : QDialog(parent), rate_id_(rate_id), company_id_(company_id), user_(user) {
    setWindowTitle(rate_id ? QStringLiteral("Edit Tax Rate") : QStringLiteral("Add Tax Rate"));
    QVBoxLayout* layout = dialog_layout(this, QSize(340, 175));
    layout->addWidget(form_label(QStringLiteral("Tax Name *"), this));
    name_input = new QLineEdit(this);
    name_input->setPlaceholderText(QStringLiteral("e.g. GST 18%, IGST 5% …"));
    layout->addWidget(name_input);
    layout->addWidget(form_label(QStringLiteral("Tax Percentage *"), this));
    percentage_input = new QDoubleSpinBox(this);
    percentage_input->setRange(0.0, 100.0);
    percentage_input->setDecimals(2);
    percentage_input->setSuffix(QStringLiteral(" %"));
    percentage_input->setSingleStep(0.5);
    percentage_input->setValue(0.0);
    layout->addWidget(percentage_input);
    DialogFoot foot = add_dialog_foot(this, layout);
    error_label = foot.error_label;
    cancel_btn = foot.cancel_btn;
    save_btn = foot.save_btn;

    // Connected after the starting value is set, so a new dialog opens with its name untouched.
    connect(percentage_input, &QDoubleSpinBox::valueChanged, this, &TaxRateDialog::rename_for_percentage);
    connect(save_btn, &QPushButton::clicked, this, &TaxRateDialog::save);

    if (rate_id) {
        std::optional<TaxRate> rate;
        run_guarded(this, [&] { rate = masters::read_tax_rate(*rate_id, company_id_); });
        // When no rate was read, the inputs keep their blank name and 0 %.
        if (rate) {
            // Name first: filling the percentage then counts as a change and may rebuild a "GST " name.
            name_input->setText(rate->name);
            percentage_input->setValue(rate->percentage);
        }
    }
}

// Gets a new name from the current one and the percentage; no result means the typed name stays.
// Setting the text does not touch the spin box, so this cannot call itself again.
void TaxRateDialog::rename_for_percentage(double percentage) {
    if (auto name = masters::automatic_tax_name(name_input->text(), percentage)) name_input->setText(*name);
}

void TaxRateDialog::save() {
    // The inputs are read when the helper runs the function, so it sees what is in them at that
    // moment.
    save_and_close(this, error_label, [this] {
        return masters::save_tax_rate(rate_id_, company_id_, name_input->text(), percentage_input->value(), user_);
    });
}

TaxRatesView::TaxRatesView(QWidget* parent)
    : MasterListPage(deleting_at_once(setup_of(QStringLiteral("tax_master"), QStringLiteral("Tax Master"),
                                               QStringLiteral("+ Add Tax Rate"), QStringLiteral("Search tax rates…"),
                                               {{QStringLiteral("Tax Name"), QHeaderView::Stretch},
                                                {QStringLiteral("Percentage"), QHeaderView::Interactive, 120, Qt::AlignCenter}})),
                     parent) {
    // Loading waits until the base is constructed, because before that a virtual call would not
    // reach this class's fetch_rows.
    load_rates();
}

void TaxRatesView::load_rates(std::optional<qint64> company_id) { load(company_id); }

// Each row is the id followed by cells in the order of the two columns set up above. The id is
// dereferenced unchecked, so every listed rate must carry one.
std::vector<MasterListPage::Row> TaxRatesView::fetch_rows(qint64 company_id, const QString& search) {
    std::vector<Row> rows;
    for (const auto& r : masters::list_tax_rates(company_id, search))
        rows.push_back({*r.id, {r.name, masters::percentage_text(r.percentage)}});
    return rows;
}

// The page's company and user are taken at the moment of opening, and the page is the dialog's
// parent.
QDialog* TaxRatesView::make_dialog(std::optional<qint64> id) { return new TaxRateDialog(id, this, page_company(), current_user); }

bool TaxRatesView::delete_record(qint64 id) {
    // No question is put to the user here; a refusal is explained in a warning and returned as
    // false.
    const masters::DeleteOutcome outcome = masters::delete_tax_rate(id, page_company(), current_user);
    if (outcome.refused()) {
        dialogs::warning(this, QStringLiteral("Cannot Delete"), outcome.message);
        return false;
    }
    // Reloaded also when the rate had already gone.
    return true;
}

}  // namespace orva::views
