/*
 * Builds the form for a credit or debit note made of one amount, and keeps its figures current
 * while the user edits. The constructor creates the widgets first, then connects the signals, then
 * fills the lists, since the handlers read widgets from several cards. Changes to party type,
 * party, GST rate, amount or TCS lead to _recalc, which passes the inputs to the core and shows
 * the result. cn_id decides between a new note and an edit, so load_note sets it before calling
 * anything that reads it. save_note collects the fields as they stand and checks none of them
 * itself.
 */
#include "views/sales/credit_note_amount_form_view.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/sales/credit_notes.h"
#include "views/sales/note_form_parts.h"
#include "views/widgets/clickable_date_edit.h"
#include "views/widgets/form_parts.h"
#include "views/widgets/master_list_page.h"
#include "views/widgets/mui_combo_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace orva::views {

namespace cn = orva::credit_notes;

namespace {

// Serves both as the entry in the party type list and as the value _recalc compares with, so the
// two cannot drift apart. A match switches TCS from typed to computed.
const QString CUSTOMER = QStringLiteral("Customer");

}  // namespace

CreditNoteAmountFormView::CreditNoteAmountFormView(QWidget* parent) : QWidget(parent) {
    QVBoxLayout* page = scrolled_body(this);
    QWidget* content = page->parentWidget();
    build_header(page, content);
    build_voucher_card(page, content);
    build_amount_card(page, content);
    build_totals(page, content);
    build_narration_card(page, content);
    // The foot has to exist before set_tab_order and watch_return, which use the buttons it hands
    // back.
    const Foot foot = add_foot(page, content);
    error_label = foot.error;
    cancel_btn = foot.cancel;
    save_btn = foot.save;
    set_tab_order();
    watch_return();
    wire_signals();

    // Particulars and GST rates go in before the parties, because _fill_parties ends in _recalc,
    // which reads the selected rate.
    _fill_particulars();
    _fill_gst();
    _fill_parties();
    _refresh_voucher_number();
}

void CreditNoteAmountFormView::build_header(QVBoxLayout* page, QWidget* content) {
    auto* head = new QHBoxLayout;
    back_btn = new QPushButton(QStringLiteral("< Back"), content);
    back_btn->setFixedSize(65, 24);
    back_btn->setObjectName(QStringLiteral("secondary_btn"));
    small_button_look(back_btn);
    title_label = new QLabel(QStringLiteral("New Credit Note (Amount)"), content);
    title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    head->addWidget(back_btn);
    head->addWidget(title_label);
    head->addStretch(1);
    page->addLayout(head);
}

// Voucher type, number, date and party type.
void CreditNoteAmountFormView::build_voucher_card(QVBoxLayout* page, QWidget* content) {
    QFrame* first = form_card(content);
    auto* first_row = new QHBoxLayout(first);
    voucher_type_combo = new MUIComboBox(first);
    voucher_type_combo->addItem(QStringLiteral("Credit Note"), QStringLiteral("Credit Note"));
    voucher_type_combo->addItem(QStringLiteral("Debit Note"), QStringLiteral("Debit Note"));
    voucher_no_input = new QLineEdit(first);
    // The number comes from _refresh_voucher_number or from the stored note, so the field accepts
    // neither typing nor focus.
    voucher_no_input->setReadOnly(true);
    voucher_no_input->setFocusPolicy(Qt::NoFocus);
    date_input = new QDateEdit(first);
    bound_dates(date_input);
    date_input->setCalendarPopup(true);
    date_input->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date_input->setDate(clock::today());
    party_type_combo = new MUIComboBox(first);
    party_type_combo->addItem(CUSTOMER, CUSTOMER);
    party_type_combo->addItem(QStringLiteral("Supplier"), QStringLiteral("Supplier"));
    add_field(first_row, QStringLiteral("Voucher Type *"), voucher_type_combo, first);
    add_field(first_row, QStringLiteral("Voucher No"), voucher_no_input, first);
    add_field(first_row, QStringLiteral("Date *"), date_input, first);
    add_field(first_row, QStringLiteral("Party Type *"), party_type_combo, first);
    page->addWidget(first);
}

// Party, particulars, GST rate and the amount before GST.
void CreditNoteAmountFormView::build_amount_card(QVBoxLayout* page, QWidget* content) {
    QFrame* second = form_card(content);
    auto* second_row = new QHBoxLayout(second);
    party_combo = new MUIComboBox(second);
    party_combo->setMinimumWidth(200);
    particulars_combo = new MUIComboBox(second);
    particulars_combo->setMinimumWidth(180);
    gst_combo = new MUIComboBox(second);
    gst_combo->setMinimumWidth(140);
    amount_input = new QLineEdit(QStringLiteral("0.00"), second);
    add_field(second_row, QStringLiteral("Party *"), party_combo, second);
    add_field(second_row, QStringLiteral("Particulars *"), particulars_combo, second);
    add_field(second_row, QStringLiteral("GST Rate"), gst_combo, second);
    add_field(second_row, QStringLiteral("Amount (excl. GST) *"), amount_input, second);
    page->addWidget(second);
}

// The tax breakdown over the net amount, on the right.
void CreditNoteAmountFormView::build_totals(QVBoxLayout* page, QWidget* content) {
    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    auto* totals_col = new QVBoxLayout;
    breakdown_label = new QLabel(content);
    breakdown_label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: #333;"));
    breakdown_label->setAlignment(Qt::AlignRight);
    net_label = new QLabel(cn::net_text(0), content);
    net_label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #004080;"));
    net_label->setAlignment(Qt::AlignRight);
    totals_col->addWidget(breakdown_label);
    totals_col->addWidget(net_label);
    totals->addLayout(totals_col);
    page->addLayout(totals);
}

void CreditNoteAmountFormView::build_narration_card(QVBoxLayout* page, QWidget* content) {
    QFrame* third = form_card(content);
    auto* third_row = new QHBoxLayout(third);
    narration_input = new QLineEdit(third);
    narration_input->setPlaceholderText(QStringLiteral("Optional note or description"));
    tcs_input = new QLineEdit(QStringLiteral("0"), third);
    tcs_input->setFixedWidth(100);
    add_field(third_row, QStringLiteral("Narration"), narration_input, third);
    auto* tcs_col = new QVBoxLayout;
    tcs_col->addWidget(form_label(QStringLiteral("TCS Amount (\u20b9)"), third));
    tcs_col->addWidget(tcs_input);
    third_row->addLayout(tcs_col);
    page->addWidget(third);
}

void CreditNoteAmountFormView::set_tab_order() {
    // Each call places its second widget right after its first, so the pairs must run from the
    // front of the chain to its end; a new field belongs between the two pairs it separates.
    setTabOrder(voucher_type_combo, date_input);
    setTabOrder(date_input, party_type_combo);
    setTabOrder(party_type_combo, party_combo);
    setTabOrder(party_combo, particulars_combo);
    setTabOrder(particulars_combo, gst_combo);
    setTabOrder(gst_combo, amount_input);
    setTabOrder(amount_input, narration_input);
    setTabOrder(narration_input, save_btn);
}

// Return anywhere on the page saves and starts the next note; the fields would otherwise keep it.
void CreditNoteAmountFormView::watch_return() {
    // A filter sees only the events of the object it is installed on, so each widget needs its
    // own. The line edits inside the combo boxes are separate objects, which is why the second
    // loop adds them.
    for (QWidget* w : std::initializer_list<QWidget*>{voucher_type_combo, date_input, party_type_combo, party_combo,
                                                      particulars_combo, gst_combo, amount_input, narration_input,
                                                      tcs_input, cancel_btn, save_btn, back_btn})
        w->installEventFilter(this);
    for (MUIComboBox* box : {voucher_type_combo, party_type_combo, party_combo, particulars_combo, gst_combo})
        box->line_edit->installEventFilter(this);
}

void CreditNoteAmountFormView::wire_signals() {
    connect(back_btn, &QPushButton::clicked, this, &CreditNoteAmountFormView::cancelled);
    connect(cancel_btn, &QPushButton::clicked, this, &CreditNoteAmountFormView::cancelled);
    connect(save_btn, &QPushButton::clicked, this, [this] { save_note(false); });
    connect(voucher_type_combo, &QComboBox::currentIndexChanged, this, &CreditNoteAmountFormView::_on_type_changed);
    connect(party_type_combo, &QComboBox::currentIndexChanged, this, &CreditNoteAmountFormView::_on_party_type_changed);
    // Particulars, date and narration have no connection here because _recalc reads none of them.
    connect(party_combo, &QComboBox::currentIndexChanged, this, &CreditNoteAmountFormView::_recalc);
    connect(gst_combo, &QComboBox::currentIndexChanged, this, &CreditNoteAmountFormView::_recalc);
    connect(amount_input, &QLineEdit::textChanged, this, &CreditNoteAmountFormView::_recalc);
    connect(tcs_input, &QLineEdit::textChanged, this, &CreditNoteAmountFormView::_recalc);
}

QString CreditNoteAmountFormView::_next_cn_number(const QString& voucher_type, qint64 company) const {
    return note_form::next_number(voucher_type, company);
}

void CreditNoteAmountFormView::_refresh_voucher_number() {
    // A note being edited keeps its stored number; only a new one is given the next number for its
    // type and company.
    if (cn_id) return;
    voucher_no_input->setText(_next_cn_number(voucher_type_combo->currentText(), company_id));
}

void CreditNoteAmountFormView::_on_type_changed() {
    title_label->setText(QStringLiteral("%1 %2 (Amount)").arg(cn_id ? QStringLiteral("Edit") : QStringLiteral("New"),
                                                           voucher_type_combo->currentText()));
    _refresh_voucher_number();
}

void CreditNoteAmountFormView::_fill_parties() {
    note_form::fill_parties(party_combo, party_type_combo->currentText(), company_id);
    // Party type and party decide the intra-state test and the way TCS is found, so the figures
    // are renewed here without relying on a signal from the party list.
    _recalc();
}

void CreditNoteAmountFormView::_fill_particulars() {
    std::vector<cn::Choice> rows;
    try {
        rows = cn::particulars_choices(company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading expense heads: %s\n", e.what());
    }
    QSignalBlocker block(particulars_combo);
    particulars_combo->clear();
    // The blank first row carries no id, so nothing is preselected for the user. After a failed
    // read it is the only row.
    particulars_combo->addItem(QString(), QVariant());
    for (const auto& r : rows) particulars_combo->addItem(r.text, qlonglong(r.id));
    particulars_combo->setCurrentIndex(0);
}

void CreditNoteAmountFormView::_fill_gst() {
    // This single row is the fallback: if gst_choices throws, the assignment never happens and the
    // list still offers a 0% entry.
    std::vector<cn::RateChoice> rows{{QStringLiteral("No GST (0%)"), 0.0}};
    try {
        rows = cn::gst_choices(company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading tax rates: %s\n", e.what());
    }
    // Clearing and refilling move the current index, and each move would otherwise run _recalc on
    // a half-filled list.
    QSignalBlocker block(gst_combo);
    gst_combo->clear();
    for (const auto& r : rows) gst_combo->addItem(r.text, r.percentage);
    gst_combo->setCurrentIndex(0);
}

void CreditNoteAmountFormView::_on_party_type_changed() { _fill_parties(); }

bool CreditNoteAmountFormView::_is_intra_state() const {
    return note_form::is_intra_state(party_type_combo->currentText(), data_id(party_combo), company_id);
}

// Works out all figures afresh from the widgets and keeps no running state. For a customer the TCS
// percentage comes from the company's settings and the resulting amount is written back to the TCS
// field; for a supplier the typed TCS amount is an input. Text that parse_number rejects counts as
// 0, so an amount of "abc" gives the figures for 0 instead of leaving the previous ones on screen.
void CreditNoteAmountFormView::_recalc() {
    double base = 0;
    if (!parse_number(amount_input->text(), &base)) base = 0;
    // An index of -1 means no row is selected, and that counts as 0 percent.
    const double pct = gst_combo->currentIndex() >= 0 ? gst_combo->currentData().toDouble() : 0.0;
    const bool intra = _is_intra_state();
    std::optional<double> tcs_pct;
    double typed = 0;
    const bool customer = party_type_combo->currentText() == CUSTOMER;
    if (customer) {
        // If the settings cannot be read, tcs_pct stays empty and typed stays 0, and the
        // calculation goes on with those.
        try {
            tcs_pct = cn::customer_note_tcs_percentage(company_id);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Error reading the settings: %s\n", e.what());
        }
    } else if (!parse_number(tcs_input->text(), &typed)) {
        typed = 0;
    }
    const cn::AmountFigures f = cn::amount_figures(base, pct, intra, tcs_pct, typed);
    if (customer) {
        // Writing the computed TCS would fire textChanged, which is connected to this very method.
        QSignalBlocker block(tcs_input);
        tcs_input->setText(fixed(f.tcs));
    }
    breakdown_label->setText(cn::breakdown_text(pct, intra, f, tcs_pct));
    net_label->setText(cn::net_text(f.net));
}

void CreditNoteAmountFormView::_show_error(const QString& text) {
    error_label->setText(text);
    error_label->show();
}

void CreditNoteAmountFormView::_focus_type_later(int ms) {
    // Passing this as the context object drops the call if the form is destroyed before the delay
    // has run out.
    QTimer::singleShot(ms, this, [this] { voucher_type_combo->setFocus(); });
}

// Puts the form into one of two states: without an id it resets the fields for a new note and
// offers the next number, with an id it reads that note and shows it. The company is adopted
// first, because the lists, the number and the note are all looked up by it; when none is given,
// the previous one stays in force.
void CreditNoteAmountFormView::load_note(std::optional<qint64> note_id, const QString& voucher_type,
                                         std::optional<qint64> company) {
    if (company) company_id = *company;
    cn_id = note_id;
    error_label->hide();
    _fill_particulars();
    _fill_gst();
    if (!note_id) {
        const int type_row = voucher_type_combo->findText(voucher_type);
        if (type_row >= 0) {
            // The handler is called directly below, since setting an index that is already current
            // sends no signal and the title would then keep its old wording. The block avoids a
            // second run when the index does change.
            QSignalBlocker block(voucher_type_combo);
            voucher_type_combo->setCurrentIndex(type_row);
        }
        _on_type_changed();
        _fill_parties();
        date_input->setDate(clock::today());
        amount_input->setText(QStringLiteral("0.00"));
        narration_input->clear();
        tcs_input->setText(QStringLiteral("0"));
        _refresh_voucher_number();
        _focus_type_later(60);
        return;
    }
    std::optional<CreditNote> note;
    try {
        note = cn::read_note(*note_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading note %lld: %s\n", static_cast<long long>(*note_id), e.what());
    }
    if (!note) return;
    {
        // Party type must be in place before _fill_parties, which picks the list by it, and that
        // list before the party is looked up. With the signals blocked, the steps run once and in
        // this order instead of from inside the handlers.
        QSignalBlocker a(voucher_type_combo), b(party_type_combo);
        const int type_row = voucher_type_combo->findText(note->voucher_type);
        if (type_row >= 0) voucher_type_combo->setCurrentIndex(type_row);
        const int party_type_row = party_type_combo->findText(note->party_type);
        if (party_type_row >= 0) party_type_combo->setCurrentIndex(party_type_row);
    }
    title_label->setText(QStringLiteral("Edit %1 (Amount)").arg(note->voucher_type));
    _fill_parties();
    {
        QSignalBlocker block(party_combo);
        const int row = party_combo->findData(qlonglong(note->party_id));
        // findData gives -1 for a party that is not in the list; the first row is selected then.
        party_combo->setCurrentIndex(row >= 0 ? row : 0);
    }
    date_input->setDate(note->cn_date.date());
    voucher_no_input->setText(note->cn_number);
    // A note without an expense head, or with one that is not listed, stays on the blank row
    // _fill_particulars has selected.
    if (note->expense_category_id) {
        const int row = particulars_combo->findData(qlonglong(*note->expense_category_id));
        if (row >= 0) particulars_combo->setCurrentIndex(row);
    }
    {
        QSignalBlocker block(gst_combo);
        // The stored percentage is matched exactly and the first hit wins: a note at 18 takes the
        // first row holding 18. With no match the first row remains, as _fill_gst left it.
        for (int i = 0; i < gst_combo->count(); ++i)
            if (gst_combo->itemData(i).toDouble() == note->tax_percentage) {
                gst_combo->setCurrentIndex(i);
                break;
            }
    }
    {
        // Both fields trigger _recalc; blocked, they are set together and the figures are worked
        // out once below. For a supplier that run uses the stored TCS amount, for a customer it
        // replaces it with the computed one.
        QSignalBlocker a(amount_input), b(tcs_input);
        amount_input->setText(fixed(note->amount));
        narration_input->setText(note->narration);
        tcs_input->setText(cn::shortest_decimal(note->tcs_amount));
    }
    _recalc();
    error_label->hide();
}

// Sends the amount and TCS as raw text, so the core judges what was typed and not a figure already
// turned into 0 by _recalc. On failure the error shows in the form and the fields keep their
// contents. On success reopen chooses between starting another note and emitting save_success.
void CreditNoteAmountFormView::save_note(bool reopen) {
    error_label->hide();
    cn::AmountNoteInput in;
    in.cn_id = cn_id;
    in.company_id = company_id;
    in.voucher_type = voucher_type_combo->currentText();
    in.party_type = party_type_combo->currentText();
    in.party_id = data_id(party_combo);
    in.party_name = party_combo->currentText();
    in.date = date_input->date();
    in.expense_category_id = data_id(particulars_combo);
    in.particulars = particulars_combo->currentText();
    in.gst_percentage = gst_combo->currentIndex() >= 0 ? gst_combo->currentData().toDouble() : 0.0;
    in.amount_text = amount_input->text();
    in.tcs_text = tcs_input->text();
    in.narration = narration_input->text();
    const cn::SaveResult r = cn::save_amount_note(in, current_user);
    if (!r.ok) {
        _show_error(r.error);
        return;
    }
    if (reopen) {
        // Passing no id clears cn_id, so the next save makes a new note instead of writing to the
        // one just saved. Voucher type and company carry over.
        load_note(std::nullopt, in.voucher_type, company_id);
        _focus_type_later(50);
        return;
    }
    emit save_success();
}

bool CreditNoteAmountFormView::eventFilter(QObject* watched, QEvent* event) {
    if (is_enter(event)) {
        // While a list is open, Return has to reach it to pick the entry, so the event goes on
        // unhandled. Otherwise it is consumed here, or the focused widget would act on it as well.
        if (a_list_is_open({voucher_type_combo, party_type_combo, party_combo, particulars_combo, gst_combo}))
            return QWidget::eventFilter(watched, event);
        save_note(true);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Covers a Return that reaches the page itself, for example while the page and not one of the
// watched fields has the focus.
void CreditNoteAmountFormView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save_note(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orva::views
