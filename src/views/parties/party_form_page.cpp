/*
 * Builds the form's widgets, fills them from a stored record or a partner lookup, and gives their
 * contents back as a PartyInput. The constructor makes the cards from top to bottom and only then
 * lists the inputs, connects the signals and clears the form, since those steps use the widgets
 * made before. A load runs prepare and then show_record; a save starts from gathered and ends in
 * finish_save. The lookup works on a pool thread, and the generation counter, shared by prepare,
 * hideEvent, _fetch_from_orva and end_lookup, decides whether its answer may still touch the
 * fields.
 */
#include "views/parties/party_form_page.h"
#include "views/shell/unsaved_changes.h"

#include "core/common/india_states.h"
#include "views/shell/icons.h"
#include "views/widgets/form_parts.h"
#include "views/widgets/master_list_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orva::views {

using parties::Side;
using parties::Tone;

void attach_contains_completer(QComboBox* combo, const QStringList& texts) {
    // This has to come first: a combo box accepts a completer only when it has a line edit, and
    // becoming editable gives it Qt's default completer, which the last step replaces.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* completer = new QCompleter(texts, combo);
    // Matching inside the text lets "nad" find an entry such as "Tamil Nadu"; the default would
    // compare from the first letter only.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    combo->setCompleter(completer);
}

// The index of an editable combo box can lag behind what is being typed, so it counts only while
// its text is still in the field. If row 2 reads "Kerala" and the user has typed "Goa", the search
// decides: Goa's row, or -1 if there is none. Checking the current row first also keeps the right
// one among equal texts: standing on row 4 with a twin in row 1 gives 4, where the search alone
// would give 1.
int chosen_index(const QComboBox* combo) {
    const int at = combo->currentIndex();
    if (at >= 0 && combo->itemText(at) == combo->currentText()) return at;
    return combo->findText(combo->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

namespace {

QLineEdit* line(const QString& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

}  // namespace

PartyFormPage::PartyFormPage(Texts texts, QWidget* parent) : QWidget(parent), texts_(std::move(texts)) {
    QVBoxLayout* column = scrolled_body(this, 16, 12, 12);
    QWidget* body = column->parentWidget();
    build_header(column, body);
    build_lookup_card(column, body);
    build_basic_card(column);
    build_address_card(column);
    build_tax_card(column);
    build_foot(column, body);
    // These are the widgets locked during a lookup. Back and Cancel are left out so that the page
    // can still be left meanwhile; the Fetch button is switched by set_inputs_enabled itself.
    inputs = {code_input,   name_input,  phone_input, email_input, address_input, city_input,
              pin_input,    country_input, state_combo, gstin_input, pan_input, dr_radio,
              cr_radio,     amount_input, save_btn};
    wire_signals();
    clear_form();
}

void PartyFormPage::build_header(QVBoxLayout* column, QWidget* body) {
    auto* header = new QHBoxLayout;
    back_btn = new QPushButton(QStringLiteral("< Back"), body);
    back_btn->setFixedSize(65, 24);
    small_button_look(back_btn);
    title_label = new QLabel(texts_.add_title, body);
    title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    header->addWidget(back_btn);
    header->addWidget(title_label);
    header->addStretch();
    column->addLayout(header);
}

// The partner lookup: a 7-digit code, Fetch, and the line that tells how the lookup went.
void PartyFormPage::build_lookup_card(QVBoxLayout* column, QWidget* body) {
    QFrame* lookup = form_card(body);
    // The rule names the object because QLabel is a QFrame too: a plain QFrame rule would also
    // draw the border around the labels inside the card.
    lookup->setStyleSheet(QStringLiteral("QFrame#card { border: 1px solid #1e4db7; background: #f0f5ff; }"));
    auto* lookup_box = new QVBoxLayout(lookup);
    lookup_box->addWidget(new QLabel(QStringLiteral("🌐  Orva Network Lookup"), lookup));
    auto* code_row = new QHBoxLayout;
    code_input = line(QStringLiteral("Enter 7-digit Orva Company Code (e.g. 3847291)"), lookup);
    // The limit also cuts text set from code, so show_record cannot place more than seven
    // characters here. Other demands on the code are left to check_partner_code at fetch time.
    code_input->setMaxLength(7);
    code_input->setFont(QFont(QStringLiteral("Consolas"), 11));
    fetch_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.cloud-download-alt"), Qt::white), QStringLiteral("  Fetch"), lookup);
    fetch_btn->setObjectName(QStringLiteral("primary_btn"));
    fetch_btn->setFixedWidth(110);
    code_row->addWidget(code_input);
    code_row->addWidget(fetch_btn);
    lookup_box->addLayout(code_row);
    status_label = new QLabel(lookup);
    status_label->setWordWrap(true);
    lookup_box->addWidget(status_label);
    lookup_box->addWidget(new QLabel(texts_.lookup_note, lookup));
    column->addWidget(lookup);
}

void PartyFormPage::build_basic_card(QVBoxLayout* column) {
    card(column, QStringLiteral("Basic Information"), &basic_grid);
    // The grid has a parent widget only because card has already put it into the frame's layout.
    QWidget* basic = basic_grid->parentWidget();
    name_input = line(texts_.name_placeholder, basic);
    phone_input = line(QStringLiteral("Mobile / Office"), basic);
    email_input = line(QStringLiteral("name@example.com"), basic);
    basic_grid->addWidget(form_label(QStringLiteral("Name *"), basic), 0, 0);
    basic_grid->addWidget(name_input, 0, 1, 1, 3);
    basic_grid->addWidget(form_label(QStringLiteral("Phone"), basic), 1, 0);
    basic_grid->addWidget(phone_input, 1, 1);
    basic_grid->addWidget(form_label(QStringLiteral("Email"), basic), 1, 2);
    basic_grid->addWidget(email_input, 1, 3);
}

void PartyFormPage::build_address_card(QVBoxLayout* column) {
    QFrame* address_card = card(column, QStringLiteral("Address"), &address_grid);
    address_input = new QTextEdit(address_card);
    // Pasted formatting is dropped on entry, so the field shows just what gathered will read as
    // plain text.
    address_input->setAcceptRichText(false);
    // Tab goes on to the next field, as everywhere else on the form; an address holds no tab characters.
    address_input->setTabChangesFocus(true);
    address_input->setMaximumHeight(60);
    address_input->setPlaceholderText(QStringLiteral("Street / Area / Locality"));
    city_input = line(QStringLiteral("City"), address_card);
    pin_input = line(QStringLiteral("PIN Code"), address_card);
    country_input = line(QStringLiteral("Country"), address_card);
    country_input->setText(QStringLiteral("India"));
    // Made after the country field and before the layout below, which needs both state widgets;
    // the creation order also sets the Tab order.
    build_state_fields(address_card);
    address_grid->addWidget(form_label(QStringLiteral("Address"), address_card), 0, 0);
    address_grid->addWidget(address_input, 0, 1, 1, 3);
    address_grid->addWidget(form_label(QStringLiteral("City"), address_card), 1, 0);
    address_grid->addWidget(city_input, 1, 1);
    address_grid->addWidget(form_label(QStringLiteral("PIN Code"), address_card), 1, 2);
    address_grid->addWidget(pin_input, 1, 3);
    address_grid->addWidget(form_label(QStringLiteral("Country"), address_card), 2, 0);
    address_grid->addWidget(country_input, 2, 1);
    address_grid->addWidget(form_label(QStringLiteral("State / UT"), address_card), 2, 2);
    auto* state_row = new QHBoxLayout;
    state_row->addWidget(state_combo, 1);
    state_row->addWidget(state_code_input);
    address_grid->addLayout(state_row, 2, 3);
    // Kept for a derived page that adds rows under the grid. The cast succeeds because card gives
    // its frame a QVBoxLayout.
    address_box = qobject_cast<QVBoxLayout*>(address_card->layout());
}

// The state box (typed or chosen, matched anywhere) and its read-only code beside it.
void PartyFormPage::build_state_fields(QWidget* address_card) {
    state_combo = new QComboBox(address_card);
    // The blank entry must stay at row 0: clear_form and _set_state select that row to mean that
    // no state is set.
    state_combo->addItem(parties::BLANK_STATE);
    state_combo->addItems(india_states::display_items());
    attach_contains_completer(state_combo, india_states::display_items());
    state_combo->lineEdit()->setPlaceholderText(QStringLiteral("Select or type state…"));
    state_code_input = line(QStringLiteral("Code"), address_card);
    state_code_input->setReadOnly(true);
    state_code_input->setFixedWidth(55);
    state_code_input->setStyleSheet(QStringLiteral("background: #f0f0f0;"));
}

void PartyFormPage::build_tax_card(QVBoxLayout* column) {
    QGridLayout* tax_grid = nullptr;
    QFrame* tax = card(column, QStringLiteral("Tax & Compliance"), &tax_grid);
    gstin_input = line(QStringLiteral("GST Identification Number"), tax);
    pan_input = line(QStringLiteral("PAN Number"), tax);
    tax_grid->addWidget(form_label(QStringLiteral("GSTIN"), tax), 0, 0);
    tax_grid->addWidget(gstin_input, 0, 1);
    tax_grid->addWidget(form_label(QStringLiteral("PAN"), tax), 0, 2);
    tax_grid->addWidget(pan_input, 0, 3);
    tax_grid->addWidget(form_label(QStringLiteral("Opening Balance (Dr/Cr)"), tax), 1, 0);
    auto* balance_row = new QHBoxLayout;
    dr_radio = new QRadioButton(QStringLiteral("Dr"), tax);
    dr_radio->setToolTip(texts_.dr_tip);
    cr_radio = new QRadioButton(QStringLiteral("Cr"), tax);
    cr_radio->setToolTip(texts_.cr_tip);
    // Because the group is exclusive, checking one button unchecks the other. So clear_form and
    // show_record set a single button, and gathered needs to ask only dr_radio.
    auto* sides = new QButtonGroup(this);
    sides->addButton(dr_radio);
    sides->addButton(cr_radio);
    sides->setExclusive(true);
    amount_input = line(QString(), tax);
    amount_input->setText(QStringLiteral("0.00"));
    balance_row->addWidget(dr_radio);
    balance_row->addWidget(cr_radio);
    balance_row->addWidget(amount_input, 1);
    tax_grid->addLayout(balance_row, 1, 1, 1, 3);
}

void PartyFormPage::build_foot(QVBoxLayout* column, QWidget* body) {
    error_label = new QLabel(body);
    error_label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    error_label->setWordWrap(true);
    error_label->hide();
    column->addWidget(error_label);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), body);
    cancel_btn->setObjectName(QStringLiteral("secondary_btn"));
    save_btn = new QPushButton(QStringLiteral("Create"), body);
    save_btn->setObjectName(QStringLiteral("primary_btn"));
    buttons->addWidget(cancel_btn);
    buttons->addWidget(save_btn);
    column->addLayout(buttons);
    // Spare height goes below the buttons instead of stretching the cards apart.
    column->addStretch();
}

void PartyFormPage::wire_signals() {
    connect(back_btn, &QPushButton::clicked, this, &PartyFormPage::cancelled);
    connect(cancel_btn, &QPushButton::clicked, this, &PartyFormPage::cancelled);
    connect(fetch_btn, &QPushButton::clicked, this, &PartyFormPage::_fetch_from_orva);
    connect(code_input, &QLineEdit::returnPressed, this, &PartyFormPage::_fetch_from_orva);
    // Qt has already put the new entry's text in the field when this signal comes, so the code can
    // be taken from there. It fires only on a change of index; _set_state and clear_form therefore
    // write the code themselves.
    connect(state_combo, &QComboBox::currentIndexChanged, this, [this](int) {
        state_code_input->setText(parties::code_of_entry(state_combo->currentText()));
    });
    // The watcher reports on the interface thread, which is why end_lookup may work on widgets
    // directly.
    connect(&lookup_, &QFutureWatcher<parties::LookupOutcome>::finished, this, &PartyFormPage::end_lookup);
}

// Makes a framed card with a heading and a rule, and hands its new grid back through `grid`, which
// must not be null. Columns 1 and 3 share the spare width equally, so callers put labels in
// columns 0 and 2 and fields in 1 and 3.
QFrame* PartyFormPage::card(QVBoxLayout* column, const QString& heading, QGridLayout** grid) {
    QFrame* frame = form_card(column->parentWidget());
    auto* box = new QVBoxLayout(frame);
    auto* title = new QLabel(heading, frame);
    title->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: #000080;"));
    box->addWidget(title);
    auto* rule = new QFrame(frame);
    rule->setFrameShape(QFrame::HLine);
    box->addWidget(rule);
    *grid = new QGridLayout;
    (*grid)->setColumnStretch(1, 1);
    (*grid)->setColumnStretch(3, 1);
    box->addLayout(*grid);
    column->addWidget(frame);
    return frame;
}

void PartyFormPage::set_status(const QString& text, Tone tone) {
    status_label->setText(text);
    status_label->setStyleSheet(QStringLiteral("color: %1;").arg(parties::tone_color(tone)));
}

// Locks or frees the form around a lookup, including inputs a derived page has added to the list.
// Each path that ends or abandons a lookup has to call it with true.
void PartyFormPage::set_inputs_enabled(bool enabled) {
    for (QWidget* w : inputs) w->setEnabled(enabled);
    fetch_btn->setEnabled(enabled);
    fetch_btn->setText(enabled ? QStringLiteral("  Fetch") : QStringLiteral("  Fetching..."));
}

// Resets the fields but not current_id or company_id, which prepare handles. Country, amount and
// side go back to their defaults rather than to blank, the side being the usual one from the
// page's texts.
void PartyFormPage::clear_form() {
    for (QLineEdit* e : {name_input, email_input, phone_input, city_input, pin_input, gstin_input, pan_input, code_input})
        e->clear();
    address_input->clear();
    country_input->setText(QStringLiteral("India"));
    state_combo->setCurrentIndex(0);
    state_combo->setEditText(state_combo->itemText(0));
    // Follows the index change above, whose handler writes this field as well.
    state_code_input->clear();
    amount_input->setText(QStringLiteral("0.00"));
    (texts_.usual == Side::Dr ? dr_radio : cr_radio)->setChecked(true);
    error_label->clear();
    error_label->hide();
    status_label->clear();
    // Comes last so that the form is marked clean with the values just set.
    unsaved_changes::mark_clean(this);
}

void PartyFormPage::prepare(std::optional<qint64> id, std::optional<qint64> company) {
    if (company) company_id = *company;
    // A lookup still on its way belongs to the page as it was: its answer is dropped.
    ++generation_;
    // end_lookup leaves the form alone for a dropped answer, so inputs locked by an abandoned
    // lookup have to be freed here.
    set_inputs_enabled(true);
    clear_form();
    current_id = id;
    title_label->setText(id ? texts_.edit_title : texts_.add_title);
    save_btn->setText(id ? QStringLiteral("Save Changes") : QStringLiteral("Create"));
    // The name, not the partner-code lookup above it: a new party is most often typed in by hand.
    focus_when_shown(name_input);
}

void PartyFormPage::hideEvent(QHideEvent* event) {
    // Leaving the page (not minimising the window) drops an answer still on its way.
    if (!event->spontaneous() && lookup_running()) {
        ++generation_;
        // Freed at once, since the dropped answer will not do it and the page could otherwise
        // reappear locked.
        set_inputs_enabled(true);
        status_label->clear();
    }
    QWidget::hideEvent(event);
}

// Shows a state with its code. An empty result selects the blank row; a text missing from the list
// stays in the field as typed text, so gathered still returns it and an unusual stored state
// survives a save.
void PartyFormPage::_set_state(const QString& name) {
    const auto [text, code] = parties::state_display(name);
    if (text.isEmpty()) {
        state_combo->setCurrentIndex(0);
        state_combo->setEditText(state_combo->itemText(0));
        state_code_input->clear();
        return;
    }
    const int at = state_combo->findText(text, Qt::MatchExactly);
    if (at >= 0) {
        state_combo->setCurrentIndex(at);
        state_combo->setEditText(text);
    } else {
        state_combo->setEditText(text);
    }
    // Written after the index change, so the code that came with the name replaces the one the
    // signal handler put there.
    state_code_input->setText(code);
}

template <class R>
void PartyFormPage::show_record(const R& r) {
    name_input->setText(r.name);
    email_input->setText(r.email);
    phone_input->setText(r.phone);
    address_input->setPlainText(r.address);
    city_input->setText(r.city);
    pin_input->setText(r.pin_code);
    gstin_input->setText(r.gstin);
    pan_input->setText(r.pan);
    country_input->setText(r.country.isEmpty() ? QStringLiteral("India") : r.country);
    // The stored balance is one signed number, while the form holds an amount and a side; gathered
    // hands the two back separately.
    const parties::BalanceView balance = parties::balance_view(r.opening_balance, texts_.usual);
    amount_input->setText(balance.amount);
    (balance.side == Side::Dr ? dr_radio : cr_radio)->setChecked(true);
    _set_state(r.state);
    // Without a linked code, the code field and status line are not touched, so the form must have
    // been cleared before, as prepare does.
    if (!r.orva_code.isEmpty()) {
        code_input->setText(r.orva_code);
        set_status(QStringLiteral("✅  Linked to Orva company code ") + r.orva_code, Tone::Success);
    }
}
// The template's body is in this source file, so a page compiled elsewhere can link only against
// the record types instantiated here. A further type needs its own line.
template void PartyFormPage::show_record<Customer>(const Customer&);
template void PartyFormPage::show_record<Supplier>(const Supplier&);

// Reads the fields as they stand, with no trimming or checking: the amount remains text and the
// state is whatever the box shows, listed or not. The state code, current_id and company_id are
// not put in.
parties::PartyInput PartyFormPage::gathered() const {
    parties::PartyInput in;
    in.name = name_input->text();
    in.email = email_input->text();
    in.phone = phone_input->text();
    in.address = address_input->toPlainText();
    in.city = city_input->text();
    in.pin_code = pin_input->text();
    in.country = country_input->text();
    in.gstin = gstin_input->text();
    in.pan = pan_input->text();
    in.state_text = state_combo->currentText();
    in.amount_text = amount_input->text();
    in.side = dr_radio->isChecked() ? Side::Dr : Side::Cr;
    in.orva_code = code_input->text();
    return in;
}

// An empty text hides the line, so the same call serves to show and to remove an error.
void PartyFormPage::show_error(const QString& text) {
    error_label->setText(text);
    error_label->setVisible(!text.isEmpty());
}

// A refusal leaves all fields as they are, so the user can correct the entry and save again.
void PartyFormPage::finish_save(const parties::SaveResult& result) {
    if (!result.ok) {
        show_error(result.message);
        return;
    }
    emit save_success();
}

void PartyFormPage::_fetch_from_orva() {
    // Checked here as well as through the disabled button, because prepare and hideEvent free the
    // inputs while an abandoned lookup may still be running, and the single watcher follows one
    // lookup at a time.
    if (lookup_running()) return;
    const QString code = code_input->text().trimmed();
    if (auto refusal = parties::check_partner_code(code)) {
        set_status(refusal->status, refusal->tone);
        return;
    }
    set_inputs_enabled(false);
    set_status(parties::LOOKUP_CONNECTING, Tone::Progress);
    lookup_started_ = generation_;
    // The worker gets its own copy of the code and no pointer to the page: widgets belong to the
    // interface thread, and the work may outlast the page.
    lookup_.setFuture(QtConcurrent::run([code] { return parties::lookup_partner(code); }));
}

void PartyFormPage::end_lookup() {
    // A lookup started at generation 4 is shown if the counter still reads 4. If the page was
    // reloaded or left meanwhile, it reads 5 and the answer is ignored.
    const bool current = lookup_started_ == generation_;
    if (current) {
        set_inputs_enabled(true);
        show_lookup(lookup_.result());
    }
    emit lookup_done();
}

// A found profile overwrites the fields below, even those already typed in, but not the partner
// code, the amount or the side. Without a profile the fields stay and only the status line
// changes.
void PartyFormPage::show_lookup(const parties::LookupOutcome& outcome) {
    if (outcome.profile) {
        const parties::ProfileFields f = parties::profile_fields(*outcome.profile);
        name_input->setText(f.name);
        email_input->setText(f.email);
        phone_input->setText(f.phone);
        address_input->setPlainText(f.address);
        city_input->setText(f.city);
        pin_input->setText(f.pin_code);
        country_input->setText(f.country);
        gstin_input->setText(f.gstin);
        pan_input->setText(f.pan);
        _set_state(f.state);
    }
    set_status(outcome.status, outcome.tone);
}

}  // namespace orva::views
