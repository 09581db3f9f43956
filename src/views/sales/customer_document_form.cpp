/*
 * Holds the header part common to customer documents: it builds the fields, fills the customer box
 * from the lookups, and resets the form or shows a stored header in it. Box index 0 is the blank
 * choice and carries no id, which is how an unselected customer is recognised. A change of
 * customer reprices the rows and then the totals, so code that fills the form either blocks
 * signals or sets the customer while no stored lines are present.
 */
#include "views/sales/customer_document_form.h"
#include "views/shell/unsaved_changes.h"

#include "core/common/clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace orva::views {
CustomerDocumentForm::CustomerDocumentForm(const QString& date_caption, const QString& number_caption, QWidget* parent)
    : DocumentFormBase(parent) {
    customer_combo = new MUIComboBox(header_card);
    customer_combo->setFixedWidth(280);
    date_input = header_date_field();
    due_input = header_date_field();
    num_input = new QLineEdit(header_card);
    num_input->setReadOnly(true);
    num_input->setFocusPolicy(Qt::NoFocus);
    num_input->setFixedWidth(120);
    add_header_field(0, QStringLiteral("Customer *"), customer_combo);
    add_header_field(1, date_caption, date_input);
    add_header_field(2, QStringLiteral("Due Date *"), due_input);
    add_header_field(3, number_caption, num_input);
    header_fields->setColumnStretch(4, 1);
    setTabOrder(customer_combo, date_input);
    setTabOrder(date_input, due_input);

    due_input->installEventFilter(this);
    // A date edit contains a line edit of its own; the filter goes on both so that a Tab delivered
    // to either one reaches eventFilter.
    for (QLineEdit* inner : due_input->findChildren<QLineEdit*>()) inner->installEventFilter(this);

    connect(customer_combo, &QComboBox::currentIndexChanged, this, &CustomerDocumentForm::on_customer_changed);
}

// Surrounding blanks are ignored. After show_stored_header the field holds the stored number while
// proposed_shown keeps the proposal from clear_form, so this is true then unless the two happen to
// be equal.
bool CustomerDocumentForm::number_typed() const { return num_input->text().trimmed() != proposed_shown.trimmed(); }

std::optional<qint64> CustomerDocumentForm::selected_party_id() const {
    const QVariant data = customer_combo->currentData();
    if (!data.isValid() || data.isNull()) return std::nullopt;
    return data.toLongLong();
}

namespace {

// "Sharma Stores (retail)"; a customer without a type shows by name alone, not with empty brackets.
QString picker_text(const Customer& c) {
    if (c.customer_type.trimmed().isEmpty()) return c.name;
    return QStringLiteral("%1 (%2)").arg(c.name, c.customer_type.toLower());
}

}  // namespace

void CustomerDocumentForm::lookups_loaded(const sales::DocumentLookups& lookups) {
    customers_list = lookups.customers;
    // The same parties as at the last opening keep the box as it is.
    if (!lookups.masters_stamp.isEmpty() && lookups.masters_stamp == customer_box_stamp_) return;
    // An empty stamp never counts as a match, so lookups without one refill the box each time.
    customer_box_stamp_ = lookups.masters_stamp;
    // Without the blocker, clearing and refilling would move the current index and set off
    // repricing of the rows halfway through.
    QSignalBlocker block(customer_combo);
    customer_combo->clear();
    // The leading blank text shifts everything by one: customers_list[0] sits at box index 1,
    // hence the i + 1 below. Each listed customer must have an id, as it is dereferenced there.
    QStringList texts{QString()};
    texts.reserve(qsizetype(customers_list->size()) + 1);
    for (const Customer& c : *customers_list) texts << picker_text(c);
    customer_combo->addItems(texts);
    for (int i = 0; i < int(customers_list->size()); ++i)
        customer_combo->setItemData(i + 1, qlonglong(*(*customers_list)[size_t(i)].id));
}

// Rows go first, so resetting the customer has none to reprice. A number that can't be proposed is
// only logged: the field stays empty and the form still opens. The clean mark comes last, so that
// these resets don't count as the user's changes.
void CustomerDocumentForm::clear_form() {
    clear_rows();
    customer_combo->setCurrentIndex(0);
    date_input->setDate(clock::today());
    due_input->setDate(clock::today());
    proposed_shown.clear();
    try {
        proposed_shown = proposed_number();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not propose the document number: %s\n", e.what());
    }
    num_input->setText(proposed_shown);
    for (QLineEdit* e : {mdisc_input, prev_input, charges_input, paid_input}) {
        QSignalBlocker block(e);
        e->setText(QStringLiteral("0"));
    }
    recalculate_totals();
    unsaved_changes::mark_clean(this);
}

void CustomerDocumentForm::show_stored_header(const StoredHeader& h) {
    num_input->setText(h.number);
    date_input->setDate(h.date.date());
    due_input->setDate(h.due.date());
    const std::pair<QLineEdit*, double> footer[] = {{mdisc_input, h.manual_discount},
                                                    {prev_input, h.previous_balance},
                                                    {charges_input, h.additional_charges},
                                                    {paid_input, h.paid_amount}};
    // Signals are blocked while the amounts go in, so the caller must recalculate the totals once
    // the lines are there too.
    for (const auto& [edit, value] : footer) {
        QSignalBlocker block(edit);
        edit->setText(plain_decimal(value));
    }
    const int customer_at = customer_combo->findData(qlonglong(h.customer_id));
    // This can trigger on_customer_changed, so stored lines have to be added after the header;
    // otherwise their saved rates would be recomputed. An id not in the box gives -1 from findData
    // and leaves the selection alone.
    if (customer_at >= 0) customer_combo->setCurrentIndex(customer_at);
}

void CustomerDocumentForm::on_customer_changed(int) {
    // Rates come before totals, because the totals are built from the rows.
    for (DocumentLineRow* row : line_rows) row->recalculate_rate();
    recalculate_totals();
}

bool CustomerDocumentForm::eventFilter(QObject* watched, QEvent* event) {
    if (tab_into_rows(watched, event, due_input)) return true;
    return DocumentFormBase::eventFilter(watched, event);
}

}  // namespace orva::views
