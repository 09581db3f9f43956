/*
 * Extends the shared party form with a customer type and a beat row, and moves both through load
 * and save. Opening a record goes prepare, fill_lists, clear_form, then the stored values, so each
 * step works on lists that belong to the current company. Choosing a beat fills the read-only area
 * and zone from beat_places_, which fill_lists rebuilds together with the combo. Row 0 of both
 * combos means nothing chosen, and the load and save code tests for an index above 0 because of
 * it.
 */
#include "views/parties/customer_form_view.h"
#include "views/shell/unsaved_changes.h"

#include "views/widgets/master_list_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orva::views {

namespace {
const QString SELECT_BEAT = QStringLiteral("— Select Beat —");

PartyFormPage::Texts customer_texts() {
    PartyFormPage::Texts t;
    t.add_title = QStringLiteral("Add Customer");
    t.edit_title = QStringLiteral("Edit Customer");
    t.name_placeholder = QStringLiteral("Customer / Business name");
    t.lookup_note = QStringLiteral("ℹ  Enter any registered Orva company code to auto-fill customer details.");
    t.dr_tip = QStringLiteral("Debit — customer owes you money");
    t.cr_tip = QStringLiteral("Credit — you owe the customer money");
    t.usual = parties::Side::Dr;
    return t;
}
}  // namespace

CustomerFormView::CustomerFormView(QWidget* parent) : PartyFormPage(customer_texts(), parent) {
    // The name shares its row with the type.
    QWidget* basic = basic_grid->parentWidget();
    // Taken out and put back with a span of one column, the name leaves columns 2 and 3 of row 0
    // to the type's label and combo.
    basic_grid->removeWidget(name_input);
    basic_grid->addWidget(name_input, 0, 1);
    auto* type_label = new QLabel(QStringLiteral("Type"), basic);
    type_label->setObjectName(QStringLiteral("form_label"));
    type_combo = new QComboBox(basic);
    basic_grid->addWidget(type_label, 0, 2);
    basic_grid->addWidget(type_combo, 0, 3);

    QWidget* address = address_grid->parentWidget();
    beat_caption = new QLabel(QStringLiteral("Beat Route"), address);
    beat_caption->setObjectName(QStringLiteral("form_label"));
    beat_row = new QWidget(address);
    auto* row = new QHBoxLayout(beat_row);
    row->setContentsMargins(0, 0, 0, 0);
    beat_combo = new QComboBox(beat_row);
    attach_contains_completer(beat_combo, {});
    area_input = new QLineEdit(beat_row);
    area_input->setReadOnly(true);
    area_input->setPlaceholderText(QStringLiteral("Area"));
    zone_input = new QLineEdit(beat_row);
    zone_input->setReadOnly(true);
    zone_input->setPlaceholderText(QStringLiteral("Zone"));
    row->addWidget(beat_combo, 2);
    row->addWidget(new QLabel(QStringLiteral("Area:"), beat_row));
    row->addWidget(area_input, 1);
    row->addWidget(new QLabel(QStringLiteral("Zone:"), beat_row));
    row->addWidget(zone_input, 1);
    address_box->addWidget(beat_caption);
    address_box->addWidget(beat_row);
    // The caption belongs to the row: both hide while the beat route is off.
    beat_caption->hide();
    beat_row->hide();
    inputs << type_combo << beat_combo;
    // Made after the page's own fields, the type and the beat row would come after the buttons; Tab
    // reaches them where they stand, beside the name and under the state.
    setTabOrder(name_input, type_combo);
    setTabOrder(state_code_input, beat_combo);
    setTabOrder(beat_combo, area_input);
    setTabOrder(area_input, zone_input);

    connect(beat_combo, &QComboBox::currentIndexChanged, this, &CustomerFormView::on_beat_changed);
    connect(save_btn, &QPushButton::clicked, this, &CustomerFormView::save_customer);
    // The lists come before the clear, because clear_form selects row 0 and copies its text, and
    // that row exists only once fill_lists has added it.
    fill_lists();
    clear_form();
}

void CustomerFormView::set_beat_route_enabled(bool enabled) {
    beat_route_enabled_ = enabled;
    beat_caption->setVisible(enabled);
    beat_row->setVisible(enabled);
}

void CustomerFormView::clear_form() {
    PartyFormPage::clear_form();
    // The combos are null until this class's constructor body makes them, so a null type_combo
    // stands for all the fields below.
    if (!type_combo) return;  // the base clears before this page has built its own fields
    type_combo->setCurrentIndex(0);
    beat_combo->setCurrentIndex(0);
    beat_combo->setEditText(beat_combo->itemText(0));
    // After a refill row 0 is already current, so selecting it again sends no change signal and
    // on_beat_changed does not run; area and zone have to be emptied here.
    area_input->clear();
    zone_input->clear();
    unsaved_changes::mark_clean(this);
}

void CustomerFormView::fill_lists() {
    parties::CustomerLookups lookups;
    // If the read fails, `lookups` stays empty and both combos still get their row 0, so the form
    // remains usable without a type or beat.
    run_guarded(this, [&] { lookups = parties::customer_lookups(company_id); });
    type_combo->clear();
    type_combo->addItem(QString(), QVariant());
    for (const CustomerType& t : lookups.types) type_combo->addItem(t.name, qlonglong(*t.id));

    // Signals stay blocked to the end of the function, so on_beat_changed cannot run while
    // beat_places_ is half filled. It also means area and zone are not refreshed here; both
    // callers run clear_form next.
    QSignalBlocker block(beat_combo);
    beat_combo->clear();
    beat_places_.clear();
    QStringList texts{SELECT_BEAT};
    beat_combo->addItem(SELECT_BEAT, QVariant());
    for (const parties::BeatChoice& b : lookups.beats) {
        beat_combo->addItem(b.name, qlonglong(b.id));
        beat_places_.insert(b.id, {b.area, b.zone});
        texts << b.name;
    }
    attach_contains_completer(beat_combo, texts);
}

void CustomerFormView::on_beat_changed() {
    const QVariant id = beat_combo->currentData();
    // Row 0 carries an invalid QVariant, which gives an empty pair and so blanks both fields. An
    // id that is not in the hash gives the same.
    const auto place = id.isValid() ? beat_places_.value(id.toLongLong()) : std::pair<QString, QString>();
    area_input->setText(place.first);
    zone_input->setText(place.second);
}

void CustomerFormView::load_customer(std::optional<qint64> customer_id, std::optional<qint64> company) {
    // prepare is handed the company first, since fill_lists and the read below both work with
    // company_id.
    prepare(customer_id, company);
    fill_lists();
    // Cleared before the early returns, so a new customer or a failed read shows an empty form and
    // not the previous record.
    clear_form();
    if (!customer_id) return;
    std::optional<Customer> c;
    if (!run_guarded(this, [&] { c = parties::read_customer(*customer_id, company_id); }) || !c) return;
    show_record(*c);
    // The type is matched by id first and by exact name if the id is absent or no longer listed. A
    // record without a type finds the blank row 0 or nothing (-1), and both fail the test for an
    // index above 0, which leaves the blank row selected.
    int type_at = c->customer_type_id ? type_combo->findData(qlonglong(*c->customer_type_id)) : -1;
    if (type_at < 0) type_at = type_combo->findText(c->customer_type, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (type_at > 0) type_combo->setCurrentIndex(type_at);
    if (c->beat_id) {
        const int at = beat_combo->findData(qlonglong(*c->beat_id));
        if (at > 0) {
            // Changing the index sends the signal that fills area and zone through
            // on_beat_changed, so they are not set here.
            beat_combo->setCurrentIndex(at);
            beat_combo->setEditText(beat_combo->itemText(at));
        }
    }
}

void CustomerFormView::save_customer() {
    parties::CustomerInput in;
    // Assigns only the base part of the input: the fields common to all parties come from
    // gathered(), and the customer's own are added below.
    static_cast<parties::PartyInput&>(in) = gathered();
    const QVariant type = type_combo->currentData();
    if (type.isValid() && type_combo->currentIndex() > 0) {
        in.customer_type_id = type.toLongLong();
        in.customer_type = type_combo->currentText();
    } else {
        in.customer_type = QStringLiteral("");
    }
    // Text typed over the beat that names no beat picks none.
    const int beat_at = chosen_index(beat_combo);
    if (beat_at > 0) in.beat_id = beat_combo->itemData(beat_at).toLongLong();
    in.beat_route_enabled = beat_route_enabled_;
    parties::SaveResult r;
    // A failed save returns before finish_save, so the form keeps what was typed.
    if (!run_guarded(this, [&] { r = parties::save_customer(in, current_id, company_id, current_user); })) return;
    finish_save(r);
}

}  // namespace orva::views
