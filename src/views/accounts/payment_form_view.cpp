/*
 * Builds the receipt and payment form, lists the open invoices a voucher can settle, and passes
 * the voucher with its invoice amounts to the accounts core. Choices cascade: the party type
 * refills the parties, and the party or voucher type reloads the invoices. Row r of the invoice
 * table always stands for _invoice_rows[r], which auto-fill and saving rely on. load_payment
 * blocks the combos' signals while it sets them and then runs the refills itself in the needed
 * order. payment_id is empty for a new voucher.
 */
#include "views/accounts/payment_form_view.h"
#include "views/widgets/column_fit.h"

#include "core/accounts/cash_banks.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/sales/credit_notes.h"
#include "views/accounts/voucher_form_parts.h"
#include "views/widgets/clickable_date_edit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace orva::views {

namespace acc = orva::accounts;
using namespace voucher_form;

namespace {

// The last of the six columns; building, auto-fill and saving all reach the applied amount through
// this index.
constexpr int APPLY_COL = 5;

QLabel* section(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; color: #000080;"));
    return l;
}

// Makes a cell that can be selected but not typed into, because the flags leave out
// ItemIsEditable. It serves the invoice facts, while the Apply cell is made separately so that it
// stays editable.
QTableWidgetItem* fixed_item(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

// The settlement table: tick, invoice number, date, total, balance and the amount applied.
QTableWidget* settlement_table(QWidget* parent) {
    auto* table = new QTableWidget(0, 6, parent);
    fit_open_columns(table);  // widths the page gives below are the least its columns take
    table->setHorizontalHeaderLabels({QString::fromUtf8("\u2713"), QStringLiteral("Invoice No"), QStringLiteral("Date"),
                                      QString::fromUtf8("Total \u20b9"), QString::fromUtf8("Balance \u20b9"),
                                      QString::fromUtf8("Apply \u20b9")});
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(28);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    table->setColumnWidth(0, 30);
    table->horizontalHeader()->setSectionResizeMode(APPLY_COL, QHeaderView::Stretch);
    table->setMinimumHeight(160);
    return table;
}

}  // namespace

// The order matters: the cards and foot create the widgets that the tab chain, key watching and
// signal wiring take as pointers. Wiring comes after building, so the combos' first items trigger
// no handlers. The lists are filled last, and _fill_parties also touches the invoice table and its
// labels.
PaymentFormView::PaymentFormView(QWidget* parent) : QWidget(parent) {
    QVBoxLayout* page = scrolled_body(this);
    QWidget* content = page->parentWidget();
    build_header(page, content);
    build_details_card(page, content);
    build_party_card(page, content);
    build_links_card(page, content);
    const Foot foot = add_foot(page, content);
    error_label = foot.error;
    cancel_btn = foot.cancel;
    save_btn = foot.save;

    chain_tabs({voucher_type_combo, voucher_no_input, date_input, reference_input, party_type_combo, account_combo,
                party_combo, amount_input, narration_input, auto_fill_btn, save_btn});
    watch_keys(this,
               {voucher_type_combo, date_input, reference_input, party_type_combo, account_combo, party_combo,
                amount_input, narration_input, auto_fill_btn, cancel_btn, save_btn, back_btn},
               {party_type_combo, account_combo, party_combo});
    wire_signals();

    _fill_accounts();
    _fill_parties();
    voucher_no_input->setText(acc::next_voucher_number(voucher_type, company_id));
}

void PaymentFormView::build_header(QVBoxLayout* page, QWidget* content) {
    auto* head = new QHBoxLayout;
    back_btn = new QPushButton(QString::fromUtf8("\u2190 Back"), content);
    back_btn->setObjectName(QStringLiteral("secondary_btn"));
    title_label = new QLabel(QStringLiteral("New Receipt"), content);
    title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    head->addWidget(back_btn);
    head->addWidget(title_label);
    head->addStretch(1);
    page->addLayout(head);
}

// Type, number, date and reference.
void PaymentFormView::build_details_card(QVBoxLayout* page, QWidget* content) {
    QFrame* details = form_card(content);
    auto* details_col = new QVBoxLayout(details);
    details_col->addWidget(section(QStringLiteral("Voucher Details"), details));
    auto* details_row = new QHBoxLayout;
    voucher_type_combo = new QComboBox(details);
    // The items carry no separate data: their text is itself the value passed to the core and
    // compared with stored vouchers, so changing the wording changes the value. RECEIPT is added
    // first and is therefore the initial choice.
    voucher_type_combo->addItems({acc::RECEIPT, acc::PAYMENT});
    voucher_no_input = new QLineEdit(details);
    // The number is shown for information; save_payment does not include it in what it sends.
    voucher_no_input->setReadOnly(true);
    voucher_no_input->setStyleSheet(QStringLiteral("background: #f0f0f0;"));
    date_input = new QDateEdit(details);
    bound_dates(date_input);
    date_input->setCalendarPopup(true);
    date_input->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date_input->setDate(clock::today());
    reference_input = new QLineEdit(details);
    reference_input->setPlaceholderText(QStringLiteral("Cheque/UTR/Reference No"));
    add_field(details_row, QStringLiteral("Voucher Type *"), voucher_type_combo, details);
    add_field(details_row, QStringLiteral("Voucher No"), voucher_no_input, details);
    add_field(details_row, QStringLiteral("Date *"), date_input, details);
    add_field(details_row, QStringLiteral("Reference"), reference_input, details);
    details_col->addLayout(details_row);
    page->addWidget(details);
}

// Party type, account and party; then the amount and the narration.
void PaymentFormView::build_party_card(QVBoxLayout* page, QWidget* content) {
    QFrame* party = form_card(content);
    auto* party_col = new QVBoxLayout(party);
    party_col->addWidget(section(QStringLiteral("Party & Account"), party));
    auto* party_row = new QHBoxLayout;
    party_type_combo = new MUIComboBox(party);
    // Text and data are the same here, and the form looks the type up by text, both when reading
    // the parties and when loading a record.
    party_type_combo->addItem(acc::CUSTOMER, acc::CUSTOMER);
    party_type_combo->addItem(acc::SUPPLIER, acc::SUPPLIER);
    account_combo = new MUIComboBox(party);
    account_combo->setMinimumWidth(180);
    party_combo = new MUIComboBox(party);
    party_combo->setMinimumWidth(200);
    add_field(party_row, QStringLiteral("Party Type *"), party_type_combo, party);
    add_field(party_row, QStringLiteral("Cash/Bank Account *"), account_combo, party);
    add_field(party_row, QStringLiteral("Select Party *"), party_combo, party);
    party_col->addLayout(party_row);
    auto* amount_row = new QHBoxLayout;
    amount_input = new QLineEdit(QStringLiteral("0.00"), party);
    amount_input->setPlaceholderText(QStringLiteral("0.00"));
    narration_input = new QLineEdit(party);
    narration_input->setPlaceholderText(QStringLiteral("Optional note or description"));
    add_field(amount_row, QString::fromUtf8("Amount \u20b9 *"), amount_input, party);
    add_field(amount_row, QStringLiteral("Narration"), narration_input, party);
    party_col->addLayout(amount_row);
    page->addWidget(party);
}

// The party's open invoices to settle, with the credit notice above them and auto-fill below.
void PaymentFormView::build_links_card(QVBoxLayout* page, QWidget* content) {
    QFrame* links = form_card(content);
    auto* links_col = new QVBoxLayout(links);
    auto* links_head = new QHBoxLayout;
    links_head->addWidget(section(QStringLiteral("Link Invoices (Optional)"), links));
    hint_label = new QLabel(QStringLiteral("Select a party above to see outstanding invoices."), links);
    links_head->addWidget(hint_label);
    links_head->addStretch(1);
    links_col->addLayout(links_head);
    credit_label = new QLabel(links);
    credit_label->setObjectName(QStringLiteral("credit_notice"));
    credit_label->setStyleSheet(QStringLiteral("font-weight: bold; color: #005500; background: #e8ffe8; "
                                               "border: 1px solid #88bb88; padding: 4px;"));
    // Stays hidden until _show_notice is given some text.
    credit_label->hide();
    links_col->addWidget(credit_label);
    invoice_table = settlement_table(links);
    links_col->addWidget(invoice_table);
    auto* fill_row = new QHBoxLayout;
    auto_fill_btn = new QPushButton(QStringLiteral("Auto-fill from Amount"), links);
    auto_fill_btn->setObjectName(QStringLiteral("secondary_btn"));
    fill_row->addWidget(auto_fill_btn);
    fill_row->addStretch(1);
    links_col->addLayout(fill_row);
    page->addWidget(links);
}

void PaymentFormView::wire_signals() {
    connect(back_btn, &QPushButton::clicked, this, &PaymentFormView::cancelled);
    connect(cancel_btn, &QPushButton::clicked, this, &PaymentFormView::cancelled);
    connect(save_btn, &QPushButton::clicked, this, [this] { save_payment(false); });
    connect(auto_fill_btn, &QPushButton::clicked, this, &PaymentFormView::_auto_fill_invoices);
    connect(voucher_type_combo, &QComboBox::currentIndexChanged, this, &PaymentFormView::_on_type_changed);
    // The party list depends on the party type, so a change rebuilds it, which also drops the
    // chosen party and its invoices.
    connect(party_type_combo, &QComboBox::currentIndexChanged, this, &PaymentFormView::_fill_parties);
    // The signal's own argument is a row index, not a party id, so the lambda reads the id stored
    // in the chosen row.
    connect(party_combo, &QComboBox::currentIndexChanged, this, [this] { _load_invoices(data_id(party_combo)); });
}

// Brings the title, the number and the invoice list in line with the newly chosen type. Reloading
// the invoices rebuilds the table, so ticks and amounts entered by hand are lost.
void PaymentFormView::_on_type_changed() {
    voucher_type = voucher_type_combo->currentText();
    title_label->setText(QStringLiteral("%1 %2").arg(payment_id ? QStringLiteral("Edit") : QStringLiteral("New"), voucher_type));
    try {
        // A new voucher takes the next number for its type, while a stored one keeps the number it
        // has.
        if (!payment_id) voucher_no_input->setText(acc::next_voucher_number(voucher_type, company_id));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading voucher numbers: %s\n", e.what());
    }
    // Which invoices a voucher settles follows its type too.
    if (data_id(party_combo)) _load_invoices(data_id(party_combo));
}

// Refills the accounts and selects the first. Unlike the party list there is no blank row, so an
// account is preselected whenever one exists, and with none the index is -1. A failed read is
// treated as an empty list.
void PaymentFormView::_fill_accounts() {
    std::vector<CashBank> rows;
    try {
        rows = acc::list_accounts(company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading accounts: %s\n", e.what());
    }
    std::stable_sort(rows.begin(), rows.end(), [](const CashBank& a, const CashBank& b) {
        // Compares the type first and the name second, so accounts of one type stay together: type
        // A with name Z comes before type B with name C.
        return std::tie(a.account_type, a.name) < std::tie(b.account_type, b.name);
    });
    QSignalBlocker block(account_combo);
    account_combo->clear();
    for (const CashBank& a : rows) account_combo->addItem(acc::account_text(a), qlonglong(*a.id));
    account_combo->setCurrentIndex(rows.empty() ? -1 : 0);
}

// Rebuilds the party list for the current party type and leaves the blank row chosen. A caller
// that wants a party selected must do it afterwards, as load_payment does.
void PaymentFormView::_fill_parties() {
    std::vector<credit_notes::Choice> rows;
    try {
        rows = credit_notes::party_choices(party_type_combo->currentText(), company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading parties: %s\n", e.what());
    }
    {
        QSignalBlocker block(party_combo);
        party_combo->clear();
        party_combo->addItem(QString(), QVariant());
        for (const auto& r : rows) party_combo->addItem(r.text, qlonglong(r.id));
        party_combo->setCurrentIndex(0);
    }
    // With signals blocked the party handler did not run, so the previous party's invoices and
    // credit have to be cleared here.
    _clear_settlement();
}

// Empties the table and _invoice_rows together; if just one were cleared, saving would look up
// table items for rows that no longer exist. The credit goes too, so it cannot carry over to
// another party.
void PaymentFormView::_clear_settlement() {
    invoice_table->setRowCount(0);
    _invoice_rows.clear();
    _credit = 0;
    hint_label->setText(QStringLiteral("Select a party above to see outstanding invoices."));
    credit_label->hide();
}

void PaymentFormView::_show_notice(const QString& text) {
    credit_label->setText(text);
    credit_label->setVisible(!text.isEmpty());
}

// Rebuilds the settlement part for one party. It clears first, so with no party, or after a failed
// read, the table is left empty and does not show another party's invoices.
void PaymentFormView::_load_invoices(std::optional<qint64> party_id) {
    _clear_settlement();
    if (!party_id) return;
    acc::Settlement st;
    try {
        // The voucher's own id goes along so that amounts it already settles can come back in
        // own_links.
        st = acc::settlement_for(voucher_type_combo->currentText(), party_type_combo->currentText(), *party_id, company_id,
                                 payment_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading open invoices: %s\n", e.what());
        error_label->setText(QStringLiteral("The open invoices could not be read."));
        error_label->show();
        return;
    }
    _invoice_rows = st.invoices;
    _credit = st.credit;
    // When the voucher type settles nothing for this party, the table and the auto-fill button are
    // hidden and the hint below says so.
    invoice_table->setVisible(st.settles);
    auto_fill_btn->setVisible(st.settles);
    invoice_table->setRowCount(int(_invoice_rows.size()));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int r = 0; r < int(_invoice_rows.size()); ++r) {
        const auto& inv = _invoice_rows[size_t(r)];
        auto* tick = new QTableWidgetItem;
        // These flags allow ticking but neither selecting nor editing the cell.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        invoice_table->setItem(r, 0, tick);
        invoice_table->setItem(r, 1, fixed_item(inv.number));
        invoice_table->setItem(r, 2, fixed_item(inv.date.toString(QStringLiteral("dd-MM-yyyy"))));
        invoice_table->setItem(r, 3, fixed_item(grouped(inv.total), right));
        invoice_table->setItem(r, 4, fixed_item(grouped(inv.balance), right));
        // A new item is editable by default, which is what lets the user type an amount here.
        auto* apply = new QTableWidgetItem(QStringLiteral("0.00"));
        apply->setTextAlignment(right);
        invoice_table->setItem(r, APPLY_COL, apply);
        // An invoice this voucher already settles is ticked and shows its stored amount; the
        // others keep the unticked 0.00 set above.
        if (auto own = st.own_links.find(inv.id); own != st.own_links.end()) {
            tick->setCheckState(Qt::Checked);
            apply->setText(fixed(own->second));
        }
    }
    hint_label->setText(st.settles ? acc::outstanding_hint(_invoice_rows)
                                   : QStringLiteral("This voucher type settles no invoices of this party."));
    _show_notice(acc::credit_notice(_credit));
}

// Spreads the typed amount and the party's credit over the open invoices and replaces whatever
// ticks and amounts the table held. The split itself is worked out by acc::auto_fill; this method
// writes it back and reports what remains.
void PaymentFormView::_auto_fill_invoices() {
    double amount = 0;
    // Text that cannot be read as a number counts as zero, so the fill still runs with the credit.
    if (!parse_decimal(amount_input->text(), &amount)) amount = 0;
    const double credit = data_id(party_combo) ? round2(_credit) : 0.0;
    // Without invoices there is nothing to fill, and the notice already on screen stays.
    if (_invoice_rows.empty()) return;
    std::vector<double> balances;
    // The balances go in table order, because applied is read back by the same row index.
    for (const auto& inv : _invoice_rows) balances.push_back(inv.balance);
    const acc::AutoFill f = acc::auto_fill(amount, credit, balances);
    for (int r = 0; r < int(_invoice_rows.size()); ++r) {
        const double v = f.applied[size_t(r)];
        // The tick follows the amount: applied values of 300 and 0 tick the first row and untick
        // the second.
        invoice_table->item(r, 0)->setCheckState(v > 0 ? Qt::Checked : Qt::Unchecked);
        invoice_table->item(r, APPLY_COL)->setText(fixed(v));
    }
    _show_notice(acc::auto_fill_notice(credit, f.remaining));
}

// Prepares the form for a new voucher of the given type, or fills it from a stored one, in which
// case the type argument is not used. The company and the id are stored first because the lookups,
// the number and the invoices all depend on them.
void PaymentFormView::load_payment(std::optional<qint64> record_id, const QString& type, std::optional<qint64> company) {
    if (company) company_id = *company;
    payment_id = record_id;
    _fill_accounts();
    invoice_table->setRowCount(0);
    _invoice_rows.clear();
    error_label->hide();
    if (!record_id) {
        voucher_type = type;
        {
            // Unblocked, the change would run _on_type_changed, which reloads invoices for the
            // party still selected from before. The type must match one of the combo's texts,
            // since setCurrentText ignores an unknown one.
            QSignalBlocker block(voucher_type_combo);
            voucher_type_combo->setCurrentText(type);
        }
        title_label->setText(QStringLiteral("New %1").arg(type));
        save_btn->setText(QStringLiteral("Save"));
        date_input->setDate(clock::today());
        reference_input->clear();
        narration_input->clear();
        amount_input->setText(QStringLiteral("0.00"));
        {
            QSignalBlocker block(party_type_combo);
            party_type_combo->setCurrentIndex(0);
        }
        // Called directly because the signal is blocked, and because setting index 0 when it is
        // already 0 would emit nothing, leaving the old party in place.
        _fill_parties();
        try {
            voucher_no_input->setText(acc::next_voucher_number(type, company_id));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Error reading voucher numbers: %s\n", e.what());
        }
        return;
    }
    title_label->setText(QStringLiteral("Edit Payment/Receipt"));
    save_btn->setText(QStringLiteral("Save Changes"));
    std::optional<Payment> p;
    try {
        p = acc::read_payment(*record_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading voucher %lld: %s\n", static_cast<long long>(*record_id), e.what());
    }
    // A failed read and a missing record both arrive here with p empty and show the same message.
    if (!p) {
        error_label->setText(QStringLiteral("Record not found."));
        error_label->show();
        return;
    }
    voucher_type = p->voucher_type;
    // Loading a voucher of the other type changes the choice, which names the type in the title.
    if (voucher_type_combo->currentText() != p->voucher_type) title_label->setText(QStringLiteral("Edit %1").arg(p->voucher_type));
    {
        // Both combos are set silently, so the parties and invoices are not loaded for a half-set
        // pair of types.
        QSignalBlocker a(voucher_type_combo), b(party_type_combo);
        voucher_type_combo->setCurrentText(p->voucher_type);
        const int row = party_type_combo->findText(p->party_type);
        party_type_combo->setCurrentIndex(row >= 0 ? row : 0);
    }
    voucher_no_input->setText(p->voucher_number);
    date_input->setDate(p->payment_date.date());
    reference_input->setText(p->reference);
    narration_input->setText(p->narration);
    amount_input->setText(fixed(p->amount));
    // Must follow the party type, which decides the list, and precede the party selection, which
    // it resets to blank.
    _fill_parties();
    {
        // Blocked so that the invoices are loaded once, by the explicit call further down, and not
        // also by the party handler.
        QSignalBlocker block(party_combo);
        const int row = party_combo->findData(qlonglong(p->party_id));
        party_combo->setCurrentIndex(row >= 0 ? row : 0);
    }
    const int account_row = account_combo->findData(qlonglong(p->cash_bank_id));
    if (account_row >= 0) account_combo->setCurrentIndex(account_row);
    // By now the voucher type, party type and payment_id are in place, and all three go into the
    // settlement lookup.
    _load_invoices(p->party_id);
    error_label->hide();
}

// Gathers the form into one input, with the amounts still as typed text, and leaves the checking
// to the core. If the core refuses, its message is shown and the entries stay for correction. On
// success the form either clears for the next voucher or emits save_success.
void PaymentFormView::save_payment(bool reopen) {
    error_label->hide();
    acc::PaymentInput in;
    in.payment_id = payment_id;
    in.company_id = company_id;
    in.voucher_type = voucher_type_combo->currentText();
    in.party_type = party_type_combo->currentText();
    in.party_id = data_id(party_combo);
    in.party_name = party_combo->currentText();
    in.cash_bank_id = data_id(account_combo);
    in.cash_bank_text = account_combo->currentText();
    in.date = date_input->date();
    in.amount_text = amount_input->text();
    in.reference = reference_input->text();
    in.narration = narration_input->text();
    // Every listed invoice is sent, ticked or not, with its tick state and Apply text. Each table
    // row must have items in column 0 and the Apply column, as _load_invoices creates them.
    for (int r = 0; r < int(_invoice_rows.size()); ++r)
        in.rows.push_back({_invoice_rows[size_t(r)].id, invoice_table->item(r, 0)->checkState() == Qt::Checked,
                           invoice_table->item(r, APPLY_COL)->text()});
    const acc::SaveResult r = acc::save_payment(in, current_user);
    if (!r.ok) {
        error_label->setText(r.error);
        error_label->show();
        return;
    }
    if (reopen) {
        // Passing no record empties payment_id, so the next save creates a new voucher; the type
        // just used is kept, which suits entering several of one kind.
        load_payment(std::nullopt, in.voucher_type, company_id);
        // Focus is given from the event loop shortly afterwards, and the call is dropped if the
        // form is gone by then.
        QTimer::singleShot(50, this, [this] { voucher_type_combo->setFocus(); });
        return;
    }
    emit save_success();
}

// Handles an Enter that arrives through keyPressEvent, where no watched widget is known, so the
// focus tells whether auto-fill or saving is meant.
void PaymentFormView::_enter_pressed() {
    if (auto_fill_btn->hasFocus()) {
        _auto_fill_invoices();
        return;
    }
    save_payment(true);
}

// Takes Enter from the watched widgets before they handle it themselves and passes other events
// through.
bool PaymentFormView::eventFilter(QObject* watched, QEvent* event) {
    if (is_enter(event)) {
        // While one of these lists is open, Enter chooses its highlighted row and must not save
        // the voucher.
        if (a_list_is_open({party_type_combo, account_combo, party_combo})) return QWidget::eventFilter(watched, event);
        // Enter on the Save button acts like a click and ends with save_success, while from an
        // input field the save is followed by a blank form.
        if (watched == save_btn) {
            save_payment(false);
        } else if (watched == auto_fill_btn) {
            _auto_fill_invoices();
        } else {
            save_payment(true);
        }
        // The key stops here; passed on, it could reach keyPressEvent and trigger a second save or
        // fill.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PaymentFormView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An Apply cell being edited ends its edit with the key; nothing is saved then.
        if (QWidget* f = focusWidget(); f && invoice_table->viewport()->isAncestorOf(f)) return;
        _enter_pressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orva::views
