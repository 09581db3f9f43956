#include "views/sales/customer_document_form.h"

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
namespace {

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("form_label"));
    return label;
}

QDateEdit* date_field(QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    edit->setFixedWidth(130);
    edit->setDate(clock::today());
    return edit;
}

}  // namespace

CustomerDocumentForm::CustomerDocumentForm(const QString& date_caption, const QString& number_caption, QWidget* parent)
    : DocumentFormBase(parent) {
    customer_combo = new MUIComboBox(header_card);
    customer_combo->setFixedWidth(280);
    date_input = date_field(header_card);
    due_input = date_field(header_card);
    num_input = new QLineEdit(header_card);
    num_input->setReadOnly(true);
    num_input->setFocusPolicy(Qt::NoFocus);
    num_input->setFixedWidth(120);
    header_fields->addWidget(caption(QStringLiteral("Customer *"), header_card), 0, 0);
    header_fields->addWidget(customer_combo, 1, 0);
    header_fields->addWidget(caption(date_caption, header_card), 0, 1);
    header_fields->addWidget(date_input, 1, 1);
    header_fields->addWidget(caption(QStringLiteral("Due Date *"), header_card), 0, 2);
    header_fields->addWidget(due_input, 1, 2);
    header_fields->addWidget(caption(number_caption, header_card), 0, 3);
    header_fields->addWidget(num_input, 1, 3);
    header_fields->setColumnStretch(4, 1);
    setTabOrder(customer_combo, date_input);
    setTabOrder(date_input, due_input);

    due_input->installEventFilter(this);
    for (QLineEdit* inner : due_input->findChildren<QLineEdit*>()) inner->installEventFilter(this);

    connect(customer_combo, &QComboBox::currentIndexChanged, this, &CustomerDocumentForm::on_customer_changed);
}

std::optional<qint64> CustomerDocumentForm::selected_party_id() const {
    const QVariant data = customer_combo->currentData();
    if (!data.isValid() || data.isNull()) return std::nullopt;
    return data.toLongLong();
}

void CustomerDocumentForm::lookups_loaded(const sales::DocumentLookups& lookups) {
    customers_list = lookups.customers;
    QSignalBlocker block(customer_combo);
    customer_combo->clear();
    customer_combo->addItem(QString());
    for (const Customer& c : customers_list)
        customer_combo->addItem(QStringLiteral("%1 (%2)").arg(c.name, c.customer_type.toLower()), qlonglong(*c.id));
}

void CustomerDocumentForm::clear_form() {
    clear_rows();
    customer_combo->setCurrentIndex(0);
    date_input->setDate(clock::today());
    due_input->setDate(clock::today());
    try {
        num_input->setText(proposed_number());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not propose the document number: %s\n", e.what());
        num_input->clear();
    }
    for (QLineEdit* e : {mdisc_input, prev_input, charges_input, paid_input}) {
        QSignalBlocker block(e);
        e->setText(QStringLiteral("0"));
    }
    recalculate_totals();
}

void CustomerDocumentForm::show_stored_header(const StoredHeader& h) {
    num_input->setText(h.number);
    date_input->setDate(h.date.date());
    due_input->setDate(h.due.date());
    const std::pair<QLineEdit*, double> footer[] = {{mdisc_input, h.manual_discount},
                                                    {prev_input, h.previous_balance},
                                                    {charges_input, h.additional_charges},
                                                    {paid_input, h.paid_amount}};
    for (const auto& [edit, value] : footer) {
        QSignalBlocker block(edit);
        edit->setText(plain_decimal(value));
    }
    const int customer_at = customer_combo->findData(qlonglong(h.customer_id));
    if (customer_at >= 0) customer_combo->setCurrentIndex(customer_at);
}

void CustomerDocumentForm::on_customer_changed(int) {
    for (DocumentLineRow* row : line_rows) row->recalculate_rate();
    recalculate_totals();
}

bool CustomerDocumentForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == due_input || watched->parent() == due_input)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
            if (!line_rows.isEmpty()) {
                QPointer<DocumentLineRow> first = line_rows.first();
                QTimer::singleShot(0, this, [first] {
                    if (first) first->product_combo->setFocus(Qt::TabFocusReason);
                });
            }
            return true;
        }
    }
    return DocumentFormBase::eventFilter(watched, event);
}

}  // namespace orva::views
