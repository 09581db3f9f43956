#include "views/sales/invoice_form_view.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/sales/invoice_save.h"
#include "views/catalog/stock_warning_dialog.h"
#include "views/sales/invoice_item_row_widget.h"
#include "views/shell/dialogs.h"
#include "views/widgets/mui_combo_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace orva::views {

InvoiceFormView::InvoiceFormView(QWidget* parent) : DocumentFormBase(parent) {
    title_label->setText(QStringLiteral("Add Invoice"));
    save_btn->setText(QStringLiteral("Create Invoice"));

    customer_combo = new MUIComboBox(header_card);
    customer_combo->setFixedWidth(280);
    date_input = header_date_field();
    due_input = header_date_field();
    num_input = new QLineEdit(header_card);
    num_input->setReadOnly(true);
    num_input->setFocusPolicy(Qt::NoFocus);
    num_input->setFixedWidth(120);
    add_header_field(0, QStringLiteral("Customer *"), customer_combo);
    add_header_field(1, QStringLiteral("Invoice Date *"), date_input);
    add_header_field(2, QStringLiteral("Due Date *"), due_input);
    add_header_field(3, QStringLiteral("Invoice Number"), num_input);
    header_fields->setColumnStretch(4, 1);
    setTabOrder(customer_combo, date_input);
    setTabOrder(date_input, due_input);

    due_input->installEventFilter(this);
    for (QLineEdit* inner : due_input->findChildren<QLineEdit*>()) inner->installEventFilter(this);

    connect(customer_combo, &QComboBox::currentIndexChanged, this, &InvoiceFormView::on_customer_changed);
    connect(save_btn, &QPushButton::clicked, this, [this] { save_invoice(QStringLiteral("Created")); });
}

InvoiceFormView::~InvoiceFormView() { detach_children(); }

DocumentLineRow* InvoiceFormView::create_row() {
    return new InvoiceItemRowWidget(products_list, warehouse_enabled, effective_stock_column(), batch_system_enabled, this,
                                    this, row_caches());
}

InvoiceItemRowWidget* InvoiceFormView::row_at(int index) const {
    return index >= 0 && index < line_rows.size() ? static_cast<InvoiceItemRowWidget*>(line_rows[index]) : nullptr;
}

std::optional<qint64> InvoiceFormView::selected_party_id() const {
    const QVariant data = customer_combo->currentData();
    if (!data.isValid() || data.isNull()) return std::nullopt;
    return data.toLongLong();
}

void InvoiceFormView::lookups_loaded(const sales::DocumentLookups& lookups) {
    customers_list = lookups.customers;
    QSignalBlocker block(customer_combo);
    customer_combo->clear();
    customer_combo->addItem(QString());
    for (const Customer& c : customers_list)
        customer_combo->addItem(QStringLiteral("%1 (%2)").arg(c.name, c.customer_type.toLower()), qlonglong(*c.id));
}

void InvoiceFormView::clear_form() {
    clear_rows();
    customer_combo->setCurrentIndex(0);
    date_input->setDate(clock::today());
    due_input->setDate(clock::today());
    try {
        num_input->setText(sales::propose_invoice_number(company_id));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not propose the invoice number: %s\n", e.what());
        num_input->clear();
    }
    for (QLineEdit* e : {mdisc_input, prev_input, charges_input, paid_input}) {
        QSignalBlocker block(e);
        e->setText(QStringLiteral("0"));
    }
    recalculate_totals();
}

void InvoiceFormView::load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company) {
    if (company) company_id = *company;
    load_lookups();
    clear_form();
    current_invoice_id = invoice_id;
    if (!invoice_id) {
        title_label->setText(QStringLiteral("Add Invoice"));
        save_btn->setText(QStringLiteral("Create Invoice"));
        add_item_row();
        QTimer::singleShot(80, this, [this] { customer_combo->setFocus(Qt::OtherFocusReason); });
        return;
    }
    title_label->setText(QStringLiteral("Edit Invoice"));
    save_btn->setText(QStringLiteral("Save Changes"));
    std::optional<sales::StoredInvoice> stored;
    try {
        stored = sales::load_stored_invoice(*invoice_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the invoice: %s\n", e.what());
    }
    if (!stored) return;

    const Invoice& h = stored->header;
    num_input->setText(h.invoice_number);
    date_input->setDate(h.invoice_date.date());
    due_input->setDate(h.due_date.date());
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

    _batch_loading = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{_batch_loading};
    for (const InvoiceItem& line : stored->lines) {
        auto* row = static_cast<InvoiceItemRowWidget*>(
            add_stored_row(line.product_id, line.unit_id, line.warehouse_id, sales::stored_line_money(line)));
        if (!line.batch_number.isEmpty()) row->show_stored_batch(line.batch_number);
    }
    _batch_loading = false;
    recalculate_totals();
}

void InvoiceFormView::on_customer_changed(int) {
    for (DocumentLineRow* row : line_rows) row->recalculate_rate();
    recalculate_totals();
}

void InvoiceFormView::save_invoice(const QString& status) {
    sales::InvoiceDraft draft;
    draft.invoice_id = current_invoice_id;
    draft.company_id = company_id;
    draft.customer_id = selected_party_id();
    draft.number = num_input->text().trimmed();
    draft.invoice_date = date_input->date();
    draft.due_date = due_input->date();
    draft.footer = footer_texts();
    draft.status = status;
    const bool intra = _is_intra_state();
    for (DocumentLineRow* row : line_rows) {
        const RowFinancials f = row->get_row_financials(intra);
        draft.lines.push_back({f.product_id, f.unit_id, f.batch_number, f.warehouse_id, f.texts});
    }
    const sales::SaveOutcome out = sales::save_invoice(draft, current_user);
    if (out.ok) {
        emit save_success();
        return;
    }
    if (out.stock) {
        StockWarningDialog::show_alert(*out.stock, this);
        return;
    }
    dialogs::warning(this, out.title, out.message);
}

bool InvoiceFormView::eventFilter(QObject* watched, QEvent* event) {
    if (tab_into_rows(watched, event, due_input)) return true;
    return DocumentFormBase::eventFilter(watched, event);
}

}  // namespace orva::views
