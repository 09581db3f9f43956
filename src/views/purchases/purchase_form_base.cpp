/*
 * Holds what purchase documents share on top of the general document form: supplier and dates in
 * the header, a TCS field in the footer, totals, loading and saving. Loading goes through
 * begin_load, which refills the lookups, resets the form and then either starts a first line or
 * leaves a stored document to be shown with show_header. Totals and saving both take the footer as
 * raw texts from purchase_footer_texts. Saving gathers header and rows into a draft, and
 * save_draft decides the outcome.
 */
#include "views/purchases/purchase_form_base.h"
#include "views/shell/unsaved_changes.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "views/shell/dialogs.h"
#include "views/widgets/mui_combo_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace orva::views {

PurchaseFormBase::PurchaseFormBase(QWidget* parent) : DocumentFormBase(parent) {
    supplier_combo = new MUIComboBox(header_card);
    supplier_combo->setFixedWidth(280);
    date_input = header_date_field();
    due_input = header_date_field();
    num_input = new QLineEdit(header_card);
    num_input->setFixedWidth(140);

    // Purchase lines carry their batch in their own fields and show no stock.
    batch_header->hide();
    stock_header->hide();

    // Captions are found by grid position, row 0 and the given column, and have to be set before
    // the TCS field is inserted at column 3, which is where Paid Amount sits until then.
    const std::pair<int, QString> captions[] = {{0, QStringLiteral("Manual Discount (₹)")},
                                                {1, QStringLiteral("Previous Balance (₹)")},
                                                {2, QStringLiteral("Additional Charges (₹)")},
                                                {3, QStringLiteral("Paid Amount (₹)")}};
    for (const auto& [column, text] : captions)
        if (QLayoutItem* item = footer_fields->itemAtPosition(0, column))
            if (auto* label = qobject_cast<QLabel*>(item->widget())) label->setText(text);
    tcs_input = insert_footer_field(3, QStringLiteral("TCS Amount (₹)"));
    // Typed on purpose, never reached by walking the footer.
    tcs_input->setFocusPolicy(Qt::ClickFocus);
    // The tab chain goes from the paid amount to the scheme button and on to Save, leaving out the
    // TCS field.
    setTabOrder(paid_input, apply_schemes_btn);
    setTabOrder(apply_schemes_btn, save_btn);

    // "+ Add" hands the keyboard to the row it added.
    connect(add_btn, &QPushButton::clicked, this, [this] {
        // Slots run in the order they were connected, so line_rows.last() is the new row only if
        // the slot that adds it was connected before this one.
        if (line_rows.isEmpty()) return;
        // The focus is set 10 ms later, and the row could be deleted by then; the QPointer turns
        // null in that case and nothing happens.
        QPointer<DocumentLineRow> added = line_rows.last();
        QTimer::singleShot(10, this, [added] {
            if (added) added->product_combo->setFocus(Qt::OtherFocusReason);
        });
    });
    connect(supplier_combo, &QComboBox::currentIndexChanged, this, &PurchaseFormBase::on_supplier_changed);
    connect(save_btn, &QPushButton::clicked, this, [this] { save_document(QStringLiteral("Created")); });
}

// Lays out the four header fields and their tab order, then watches the last one so that
// eventFilter can pass the keyboard on to the rows. Inner line edits are watched too, because a
// composite field such as a date edit contains one.
void PurchaseFormBase::build_header(const QString& date_caption, const QString& number_caption) {
    add_header_field(0, QStringLiteral("Supplier *"), supplier_combo);
    add_header_field(1, date_caption, date_input);
    add_header_field(2, QStringLiteral("Due Date *"), due_input);
    add_header_field(3, number_caption, num_input);
    // The empty fifth column takes the spare width, so the four fields stay together on the left.
    header_fields->setColumnStretch(4, 1);
    setTabOrder(supplier_combo, date_input);
    setTabOrder(date_input, due_input);
    setTabOrder(due_input, num_input);
    QWidget* last = last_header_input();
    last->installEventFilter(this);
    for (QLineEdit* inner : last->findChildren<QLineEdit*>()) inner->installEventFilter(this);
}

// The "Select Supplier..." entry has no user data, which is how no selection is told apart from an
// id.
std::optional<qint64> PurchaseFormBase::selected_party_id() const {
    const QVariant data = supplier_combo->currentData();
    if (!data.isValid() || data.isNull()) return std::nullopt;
    return data.toLongLong();
}

// The base form takes only the common lookups, so the suppliers are parked in read_suppliers_
// until lookups_loaded picks them up.
sales::DocumentLookups PurchaseFormBase::read_lookups() {
    purchases::PurchaseLookups lookups = purchases::load_purchase_lookups(company_id);
    read_suppliers_ = std::move(lookups.suppliers);
    return std::move(lookups.common);
}

void PurchaseFormBase::lookups_loaded(const sales::DocumentLookups&) {
    show_stock_column = false;
    batch_header->hide();
    stock_header->hide();
    // suppliers_list is never left null: if nothing was parked, it becomes an empty list and the
    // loop below can dereference it.
    suppliers_list = read_suppliers_ ? std::move(read_suppliers_) : std::make_shared<const std::vector<Supplier>>();
    read_suppliers_.reset();
    // Clearing and refilling changes the current index; unblocked, that would recalculate the
    // totals while the list is half built.
    QSignalBlocker block(supplier_combo);
    supplier_combo->clear();
    supplier_combo->addItem(QStringLiteral("Select Supplier..."));
    // The id is dereferenced unchecked, so each supplier in the lookups must have one. It is
    // stored as qlonglong, the type show_header searches for.
    for (const Supplier& s : *suppliers_list) supplier_combo->addItem(s.name, qlonglong(*s.id));
}

bool PurchaseFormBase::party_intra_state(std::optional<qint64> party) const {
    return purchases::supplier_is_intra_state(company_id, party);
}

purchases::FooterTexts PurchaseFormBase::purchase_footer_texts() const {
    return {mdisc_input->text(), prev_input->text(), charges_input->text(), tcs_input->text(), paid_input->text()};
}

std::pair<QString, QString> PurchaseFormBase::totals_texts(const std::vector<sales::LineMoney>& lines, bool intra) const {
    // Footer texts that do not form valid amounts count as all zeros here, so the totals can still
    // be shown during typing. Saving is not affected by this, since the draft carries the raw
    // texts.
    const purchases::FooterAmounts footer =
        purchases::footer_amounts(purchase_footer_texts()).value_or(purchases::FooterAmounts{});
    const sales::DocumentTotals totals = purchases::document_totals(lines, footer);
    return {purchases::summary_line(totals, footer, intra), purchases::total_line(totals, footer)};
}

// Signals of the supplier and footer fields are blocked, so the totals are worked out once at the
// end instead of once per field. Marking the form clean comes last, after the final values are in
// place.
void PurchaseFormBase::clear_form() {
    clear_rows();
    {
        QSignalBlocker block(supplier_combo);
        supplier_combo->setCurrentIndex(0);
    }
    date_input->setDate(clock::today());
    due_input->setDate(clock::today());
    proposed_shown.clear();
    // A failure to propose a number does not stop the form from opening: the field stays empty,
    // proposed_shown too, and any number then entered counts as typed.
    try {
        proposed_shown = proposed_number();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not propose the number: %s\n", e.what());
    }
    num_input->setText(proposed_shown);
    for (QLineEdit* e : {mdisc_input, prev_input, charges_input, tcs_input, paid_input}) {
        QSignalBlocker block(e);
        e->setText(QStringLiteral("0"));
    }
    recalculate_totals();
    unsaved_changes::mark_clean(this);
}

// The order matters: the company is set before the lookups are read for it, and the lookups are
// filled before clear_form selects entry 0. With an id, it stops after the captions, leaving the
// header and rows to the caller.
void PurchaseFormBase::begin_load(std::optional<qint64> id, std::optional<qint64> company, const QString& add_title,
                                  const QString& edit_title, const QString& create_text) {
    if (company) company_id = *company;
    load_lookups();
    clear_form();
    current_id = id;
    title_label->setText(id ? edit_title : add_title);
    save_btn->setText(id ? QStringLiteral("Save Changes") : create_text);
    if (id) return;
    DocumentLineRow* row = add_item_row();
    QPointer<DocumentLineRow> guard(row);
    QTimer::singleShot(10, this, [guard] {
        if (guard) guard->product_combo->setFocus(Qt::OtherFocusReason);
    });
    // Both timers start together: the product field gets the focus after 10 ms and the supplier
    // after 80 ms, so a new document ends up with the keyboard on the supplier.
    QTimer::singleShot(80, this, [this] { supplier_combo->setFocus(Qt::OtherFocusReason); });
}

// Meant to follow clear_form. Footer and supplier are set with signals blocked, so those changes
// do not update the totals; the caller has to recalculate once the rows are in.
void PurchaseFormBase::show_header(const StoredHeader& h) {
    num_input->setText(h.number);
    date_input->setDate(h.date);
    due_input->setDate(h.due_date);
    const std::pair<QLineEdit*, double> footer[] = {{mdisc_input, h.manual_discount},
                                                    {prev_input, h.previous_balance},
                                                    {charges_input, h.additional_charges},
                                                    {tcs_input, h.tcs_amount},
                                                    {paid_input, h.paid_amount}};
    for (const auto& [edit, value] : footer) {
        QSignalBlocker block(edit);
        edit->setText(plain_decimal(value));
    }
    // findData gives -1 for a supplier that is not in the list, and the selection then stays as it
    // was.
    const int at = supplier_combo->findData(qlonglong(h.supplier_id));
    if (at >= 0) {
        QSignalBlocker block(supplier_combo);
        supplier_combo->setCurrentIndex(at);
    }
}

// The supplier decides whether the purchase is intra-state, which the totals depend on, so they
// are recalculated even though no amount changed.
void PurchaseFormBase::on_supplier_changed(int) { recalculate_totals(); }

// Compares with the number proposed by clear_form, ignoring outer spaces: with PI-7 proposed, "
// PI-7 " is not typed, while PI-8 is.
bool PurchaseFormBase::number_typed() const { return num_input->text().trimmed() != proposed_shown.trimmed(); }

// Copies the form into a draft without checking anything itself; save_draft reports problems
// through the outcome. On failure the user gets a warning and the form keeps its contents, so the
// entry can be corrected and saved again.
void PurchaseFormBase::save_document(const QString& status) {
    purchases::PurchaseDraft draft;
    draft.document_id = current_id;
    draft.company_id = company_id;
    draft.supplier_id = selected_party_id();
    draft.number = num_input->text().trimmed();
    draft.number_typed = number_typed();
    draft.document_date = date_input->date();
    draft.due_date = due_input->date();
    draft.footer = purchase_footer_texts();
    draft.status = status;
    // Determined once, so all lines are calculated with the same tax split.
    const bool intra = _is_intra_state();
    for (DocumentLineRow* row : line_rows) {
        const RowFinancials f = row->get_row_financials(intra);
        purchases::PurchaseLineDraft line;
        line.product_id = f.product_id;
        line.unit_id = f.unit_id;
        line.batch_number = f.batch_number;
        line.warehouse_id = f.warehouse_id;
        line.texts = f.texts;
        // Runs after the common fields are filled, so it can add to them or replace them before
        // the line joins the draft.
        complete_line(row, line);
        draft.lines.push_back(std::move(line));
    }
    const purchases::SaveOutcome out = save_draft(draft);
    if (out.ok) {
        emit save_success();
        return;
    }
    dialogs::warning(this, out.title, out.message);
}

bool PurchaseFormBase::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so the normal tab order does not move the focus a second
    // time.
    if (tab_into_rows(watched, event, last_header_input())) return true;
    return DocumentFormBase::eventFilter(watched, event);
}

}  // namespace orva::views
