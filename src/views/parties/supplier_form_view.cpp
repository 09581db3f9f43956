/*
 * Fills the shared party form with supplier wording and joins it to the supplier reads and writes.
 * Loading prepares the form first and then shows the stored record; saving gathers the fields,
 * stores them and hands the result to finish_save().
 */
#include "views/parties/supplier_form_view.h"

#include "views/widgets/master_list_page.h"

#include <QPushButton>

namespace orva::views {

namespace {
PartyFormPage::Texts supplier_texts() {
    PartyFormPage::Texts t;
    t.add_title = QStringLiteral("Add Supplier");
    t.edit_title = QStringLiteral("Edit Supplier");
    t.name_placeholder = QStringLiteral("Supplier / Vendor name");
    t.lookup_note = QStringLiteral("ℹ  Enter any registered Orva company code to auto-fill supplier details.");
    t.dr_tip = QStringLiteral("Debit — supplier owes you money");
    t.cr_tip = QStringLiteral("Credit — you owe the supplier money (normal payable)");
    t.usual = parties::Side::Cr;
    return t;
}
}  // namespace

SupplierFormView::SupplierFormView(QWidget* parent) : PartyFormPage(supplier_texts(), parent) {
    connect(save_btn, &QPushButton::clicked, this, &SupplierFormView::save_supplier);
}

// Without an id the prepared form is left as it is, for a new supplier. A failed read or a missing
// record also stops there, so show_record() gets only a real record.
void SupplierFormView::load_supplier(std::optional<qint64> supplier_id, std::optional<qint64> company) {
    prepare(supplier_id, company);
    if (!supplier_id) return;
    std::optional<Supplier> s;
    if (!run_guarded(this, [&] { s = parties::read_supplier(*supplier_id, company_id); }) || !s) return;
    show_record(*s);
}

void SupplierFormView::save_supplier() {
    parties::SaveResult r;
    if (!run_guarded(this, [&] { r = parties::save_supplier(gathered(), current_id, company_id, current_user); })) return;
    finish_save(r);
}

}  // namespace orva::views
