/*
 * Adds the note-specific parts to the shared document form: header fields, narration, TCS and the
 * totals of a credit or debit note with product lines. The line rows live in the base class;
 * create_row and ready_row decide what kind they are and how they start. Changes to party type,
 * party or TCS lead to recalculate_totals, which gathers the money of each row and lets the core
 * sum it. load_note first brings the form to an empty state and then, for an existing note, fills
 * it from storage. save_note passes fields and rows to the core and reports the outcome.
 */
#include "views/sales/credit_note_products_form_view.h"
#include "views/shell/unsaved_changes.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/sales/credit_notes.h"
#include "views/sales/invoice_item_row_widget.h"
#include "views/sales/note_form_parts.h"
#include "views/shell/dialogs.h"
#include "views/widgets/clickable_date_edit.h"
#include "views/widgets/form_parts.h"
#include "views/widgets/master_list_page.h"
#include "views/widgets/mui_combo_box.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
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
const QString CREDIT_NOTE = QStringLiteral("Credit Note");
const QString DEBIT_NOTE = QStringLiteral("Debit Note");
const QString CUSTOMER = QStringLiteral("Customer");
}  // namespace

CreditNoteProductsFormView::CreditNoteProductsFormView(QWidget* parent) : DocumentFormBase(parent) {
    title_label->setText(QStringLiteral("New Credit Note (Products)"));
    save_btn->setText(QStringLiteral("Save Credit Note"));

    voucher_type_combo = new MUIComboBox(header_card);
    voucher_type_combo->addItem(CREDIT_NOTE, CREDIT_NOTE);
    voucher_type_combo->addItem(DEBIT_NOTE, DEBIT_NOTE);
    party_type_combo = new MUIComboBox(header_card);
    party_type_combo->addItem(CUSTOMER, CUSTOMER);
    party_type_combo->addItem(QStringLiteral("Supplier"), QStringLiteral("Supplier"));
    party_combo = new MUIComboBox(header_card);
    party_combo->setMinimumWidth(220);
    date_input = new QDateEdit(header_card);
    bound_dates(date_input);
    date_input->setCalendarPopup(true);
    date_input->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date_input->setFixedWidth(130);
    date_input->setDate(clock::today());
    voucher_no_input = new QLineEdit(header_card);
    voucher_no_input->setReadOnly(true);
    voucher_no_input->setFocusPolicy(Qt::NoFocus);
    voucher_no_input->setFixedWidth(120);
    const std::pair<const char*, QWidget*> fields[] = {{"Voucher Type *", voucher_type_combo},
                                                       {"Party Type *", party_type_combo},
                                                       {"Party *", party_combo},
                                                       {"Date *", date_input},
                                                       {"Voucher No", voucher_no_input}};
    // Each field takes one column, label in row 0 and widget in row 1. The five fields fill
    // columns 0 to 4, so the counter ends at 5 and that empty column takes up the spare width.
    int column = 0;
    for (const auto& [text, field] : fields) {
        header_fields->addWidget(form_label(QString::fromUtf8(text), header_card), 0, column);
        header_fields->addWidget(field, 1, column++);
    }
    header_fields->setColumnStretch(column, 1);
    setTabOrder(voucher_type_combo, party_type_combo);
    setTabOrder(party_type_combo, party_combo);
    setTabOrder(party_combo, date_input);

    // A note has no footer amounts and no schemes: narration and TCS stand under the totals instead.
    footer_amounts->hide();
    apply_schemes_btn->hide();
    // The new widgets get the same parent as the save button, which also keeps setTabOrder valid,
    // as it needs both widgets in one window.
    QWidget* dock = save_btn->parentWidget();
    auto* notes_line = new QHBoxLayout;
    narration_input = new QLineEdit(dock);
    narration_input->setPlaceholderText(QStringLiteral("Optional note or description"));
    tcs_input = new QLineEdit(QStringLiteral("0"), dock);
    tcs_input->setFixedWidth(100);
    notes_line->addWidget(form_label(QStringLiteral("Narration:"), dock));
    notes_line->addWidget(narration_input, 1);
    notes_line->addWidget(form_label(QStringLiteral("TCS Amount (\u20b9):"), dock));
    notes_line->addWidget(tcs_input);
    dock_layout->insertLayout(1, notes_line);
    setTabOrder(narration_input, tcs_input);
    setTabOrder(tcs_input, save_btn);

    subtotal_lbl->setText(QStringLiteral("Subtotal: \u20b90.00   Tax: \u20b90.00"));
    grand_total_lbl->setText(cn::products_net_line(0));

    connect(save_btn, &QPushButton::clicked, this, [this] { save_note(QStringLiteral("Created")); });
    connect(voucher_type_combo, &QComboBox::currentIndexChanged, this, &CreditNoteProductsFormView::_on_type_changed);
    connect(party_type_combo, &QComboBox::currentIndexChanged, this, &CreditNoteProductsFormView::_on_party_type_changed);
    connect(party_combo, &QComboBox::currentIndexChanged, this, [this] { recalculate_totals(); });
    connect(tcs_input, &QLineEdit::textChanged, this, [this] { recalculate_totals(); });

    _fill_parties();
    _refresh_voucher_number();
}

// Runs detach_children while this class's part of the form still exists; the base destructors, and
// with them Qt's deletion of the child widgets, come only after it.
CreditNoteProductsFormView::~CreditNoteProductsFormView() { detach_children(); }

bool CreditNoteProductsFormView::debit_note() const { return voucher_type_combo->currentText() == DEBIT_NOTE; }

DocumentLineRow* CreditNoteProductsFormView::create_row() {
    // The row has no owner: it is told its company and loading state, offers batches after every
    // product pick, takes the product's own rate and lists no stock.
    return new InvoiceItemRowWidget(products_list, warehouse_enabled, false, true, nullptr, rows_parent(), row_caches());
}

// The cast relies on create_row making nothing but InvoiceItemRowWidget. A warehouse can be chosen
// only on a debit note; _on_type_changed applies the same rule to rows already present, so the two
// must stay in step.
void CreditNoteProductsFormView::ready_row(DocumentLineRow* row) {
    auto* line = static_cast<InvoiceItemRowWidget*>(row);
    line->set_company_id(company_id);
    line->set_loading(_batch_loading);
    line->warehouse_combo->setEnabled(debit_note());
}

// Any index outside the list gives null: with three rows, 0 to 2 are valid and both -1 and 3
// return nullptr.
InvoiceItemRowWidget* CreditNoteProductsFormView::row_at(int index) const {
    return index >= 0 && index < line_rows.size() ? static_cast<InvoiceItemRowWidget*>(line_rows[index]) : nullptr;
}

std::optional<qint64> CreditNoteProductsFormView::selected_party_id() const { return data_id(party_combo); }

// The footer amounts are hidden in this form, so the focus goes to the narration, with its text
// selected so that typing replaces it.
void CreditNoteProductsFormView::_focus_mdisc() {
    narration_input->setFocus(Qt::TabFocusReason);
    narration_input->selectAll();
}

QString CreditNoteProductsFormView::_next_cn_number(const QString& voucher_type, qint64 company) const {
    return note_form::next_number(voucher_type, company);
}

void CreditNoteProductsFormView::_refresh_voucher_number() {
    // A note being edited keeps the number it was stored with.
    if (cn_id) return;
    voucher_no_input->setText(_next_cn_number(voucher_type_combo->currentText(), company_id));
}

void CreditNoteProductsFormView::_set_titles() {
    const QString type = voucher_type_combo->currentText();
    title_label->setText(QStringLiteral("%1 %2 (Products)").arg(cn_id ? QStringLiteral("Edit") : QStringLiteral("New"), type));
    save_btn->setText(QStringLiteral("Save ") + type);
}

void CreditNoteProductsFormView::_on_type_changed() {
    _set_titles();
    _refresh_voucher_number();
    const bool debit = debit_note();
    for (DocumentLineRow* row : line_rows) row->warehouse_combo->setEnabled(debit);
}

void CreditNoteProductsFormView::_fill_parties() {
    note_form::fill_parties(party_combo, party_type_combo->currentText(), company_id);
}

void CreditNoteProductsFormView::_on_party_type_changed() {
    _fill_parties();
    recalculate_totals();
}

bool CreditNoteProductsFormView::note_is_intra_state() const {
    return note_form::is_intra_state(party_type_combo->currentText(), selected_party_id(), company_id);
}

// Takes the money of each row, adds TCS and shows the result. The intra-state test is made once,
// so the rows' GST labels, their figures and the tax line all follow the same answer. TCS is
// computed from the settings for a customer and read from the field for a supplier, where
// unreadable text counts as 0.
void CreditNoteProductsFormView::recalculate_totals() {
    // During a batch load the rows are only partly filled, so the caller totals them once at the
    // end.
    if (_batch_loading || !party_combo) return;
    const bool intra = note_is_intra_state();
    std::vector<sales::LineMoney> money;
    money.reserve(size_t(line_rows.size()));
    for (DocumentLineRow* row : line_rows) {
        row->update_gst_label(intra);
        money.push_back(row->get_row_financials(intra).money);
    }
    const bool customer = party_type_combo->currentText() == CUSTOMER;
    std::optional<double> tcs_pct;
    double typed = 0;
    if (customer) {
        try {
            tcs_pct = cn::customer_note_tcs_percentage(company_id);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Error reading the settings: %s\n", e.what());
        }
    } else if (!parse_number(tcs_input->text(), &typed)) {
        typed = 0;
    }
    const cn::ProductsTotals t = cn::products_totals(money, tcs_pct, typed);
    if (customer) {
        // The computed TCS goes into a field whose textChanged calls this method, so the signal is
        // held back.
        QSignalBlocker block(tcs_input);
        tcs_input->setText(fixed(t.tcs));
    }
    subtotal_lbl->setText(cn::products_tax_line(t, intra, tcs_pct));
    grand_total_lbl->setText(cn::products_net_line(t.net));
}

// Empties the form but leaves voucher type and party type as they are. The party and TCS fields
// are reset with signals blocked because the totals are renewed once afterwards. The clean mark
// comes last, after the resets and the new empty row.
void CreditNoteProductsFormView::clear_form() {
    clear_rows();
    {
        QSignalBlocker block(party_combo);
        party_combo->setCurrentIndex(0);
    }
    date_input->setDate(clock::today());
    _refresh_voucher_number();
    narration_input->clear();
    {
        QSignalBlocker block(tcs_input);
        tcs_input->setText(QStringLiteral("0"));
    }
    recalculate_totals();
    add_item_row();
    unsaved_changes::mark_clean(this);
}

// The company and cn_id are set first, since the lookups, the number and the titles depend on
// them. The form is then cleared for new and stored notes alike, so nothing of the previous note
// remains when a stored one is filled in.
void CreditNoteProductsFormView::load_note(std::optional<qint64> note_id, const QString& voucher_type,
                                           std::optional<qint64> company) {
    if (company) company_id = *company;
    cn_id = note_id;
    load_lookups();
    // Note lines carry no schemes, and every row has its batch button.
    _schemes_enabled_cache = false;
    show_stock_column = false;
    apply_schemes_btn->hide();
    scheme_pct_header->hide();
    scheme_flat_header->hide();
    stock_header->hide();
    batch_header->show();
    _fill_parties();
    clear_form();
    const int type_row = voucher_type_combo->findText(voucher_type);
    if (type_row >= 0) voucher_type_combo->setCurrentIndex(type_row);
    // Called directly because choosing the type that is already current sends no signal, while the
    // titles and number still have to follow the new cn_id.
    _on_type_changed();
    if (!note_id) {
        QTimer::singleShot(80, this, [this] { voucher_type_combo->setFocus(Qt::OtherFocusReason); });
        return;
    }

    std::optional<cn::ProductsNote> stored;
    try {
        stored = cn::read_products_note(*note_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading note %lld: %s\n", static_cast<long long>(*note_id), e.what());
    }
    if (!stored) return;
    const CreditNote& note = stored->note;
    {
        // The stored party type must be selected before _fill_parties picks its list, and the list
        // filled before the party is looked up. Blocking the signals keeps these steps in this
        // order and runs them once.
        QSignalBlocker a(voucher_type_combo), b(party_type_combo);
        const int at = voucher_type_combo->findText(note.voucher_type);
        if (at >= 0) voucher_type_combo->setCurrentIndex(at);
        const int party_type_at = party_type_combo->findText(note.party_type);
        if (party_type_at >= 0) party_type_combo->setCurrentIndex(party_type_at);
    }
    _on_type_changed();
    _fill_parties();
    {
        QSignalBlocker block(party_combo);
        const int at = party_combo->findData(qlonglong(note.party_id));
        party_combo->setCurrentIndex(at >= 0 ? at : 0);
    }
    date_input->setDate(note.cn_date.date());
    voucher_no_input->setText(note.cn_number);
    narration_input->setText(note.narration);
    {
        QSignalBlocker block(tcs_input);
        tcs_input->setText(cn::shortest_decimal(note.tcs_amount));
    }

    // Removes the empty row clear_form has added, so a note with three lines shows three rows and
    // not four.
    clear_rows();
    {
        // The guard covers just the filling of the rows and is gone before recalculate_totals,
        // which does nothing while _batch_loading is set.
        FillingStoredLines filling(*this);
        for (const CreditNoteItem& line : stored->lines) {
            DocumentLineRow* row = add_item_row();
            fill_stored_row(row, line.product_id, line.unit_id, line.warehouse_id, line.quantity, line.rate,
                            line.discount_percent, &cn::shortest_decimal);
            // Ends the row's loading state only after its stored values are in, so that it is
            // filled as a loading row and handed over as a normal one.
            row->set_loading(false);
        }
    }
    recalculate_totals();
}

// Collects the fields and one line for each row, skipping none, so judging an untouched row is
// left to save_products_note. Quantities and prices are not summed here; the rows pass on their
// texts. A refusal is shown as a warning and the form stays as it is; save_success is emitted only
// once the core reports success.
void CreditNoteProductsFormView::save_note(const QString& status) {
    cn::ProductsNoteInput in;
    in.cn_id = cn_id;
    in.company_id = company_id;
    in.voucher_type = voucher_type_combo->currentText();
    in.party_type = party_type_combo->currentText();
    in.party_id = selected_party_id();
    in.party_name = party_combo->currentText();
    in.date = date_input->date();
    in.narration = narration_input->text();
    in.tcs_text = tcs_input->text();
    in.status = status;
    const bool intra = note_is_intra_state();
    for (DocumentLineRow* row : line_rows) {
        const RowFinancials f = row->get_row_financials(intra);
        in.lines.push_back({f.product_id, f.unit_id, f.warehouse_id, f.texts});
    }
    const cn::SaveResult r = cn::save_products_note(in, current_user);
    if (!r.ok) {
        dialogs::warning(this, r.title, r.error);
        return;
    }
    emit save_success();
}

}  // namespace orva::views
