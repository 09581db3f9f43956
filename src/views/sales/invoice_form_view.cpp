/*
 * Turns the shared customer document form into the sales invoice form, for new and stored invoices
 * alike. Loading always clears the form first, then either offers one blank row or fills in the
 * stored header and lines. Saving gathers the fields and rows into a draft, hands it to the sales
 * core and shows the outcome. The id kept in current_invoice_id tells the core whether the draft
 * belongs to an existing invoice.
 */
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

InvoiceFormView::InvoiceFormView(QWidget* parent)
    : CustomerDocumentForm(QStringLiteral("Invoice Date *"), QStringLiteral("Invoice Number"), parent) {
    title_label->setText(QStringLiteral("Add Invoice"));
    save_btn->setText(QStringLiteral("Create Invoice"));

    connect(save_btn, &QPushButton::clicked, this, [this] { save_invoice(QStringLiteral("Created")); });
}

// Runs while the invoice part of the object still exists, before the base destructors start.
InvoiceFormView::~InvoiceFormView() { detach_children(); }

// Every row made here is an InvoiceItemRowWidget, which is what the static casts in row_at and
// load_invoice rely on.
DocumentLineRow* InvoiceFormView::create_row() {
    return new InvoiceItemRowWidget(products_list, warehouse_enabled, effective_stock_column(), batch_system_enabled, this,
                                    rows_parent(), row_caches());
}

// An index outside the rows gives null: with 3 rows, both -1 and 3 do.
InvoiceItemRowWidget* InvoiceFormView::row_at(int index) const {
    return index >= 0 && index < line_rows.size() ? static_cast<InvoiceItemRowWidget*>(line_rows[index]) : nullptr;
}

QString InvoiceFormView::proposed_number() const { return sales::propose_invoice_number(company_id); }

void InvoiceFormView::load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company) {
    // The company comes first because the lookups and the proposed number depend on it. The
    // lookups precede clear_form, which selects the blank entry of the customer box they fill.
    if (company) company_id = *company;
    load_lookups();
    clear_form();
    current_invoice_id = invoice_id;
    if (!invoice_id) {
        title_label->setText(QStringLiteral("Add Invoice"));
        save_btn->setText(QStringLiteral("Create Invoice"));
        add_item_row();
        // With the form as context object, Qt drops the delayed call if the form is destroyed
        // within the 80 ms.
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
    show_stored_header({h.invoice_number, h.invoice_date, h.due_date, h.manual_discount, h.previous_balance,
                        h.additional_charges, h.paid_amount, h.customer_id});
    {
        // The guard lasts only for this block, so the totals below are computed once, after it has
        // ended and all lines are in.
        FillingStoredLines filling(*this);
        for (const InvoiceItem& line : stored->lines) {
            auto* row = static_cast<InvoiceItemRowWidget*>(add_stored_line(line));
            if (warehouse_enabled && line.warehouse_id) {
                const int wh_at = row->warehouse_combo->findData(qlonglong(*line.warehouse_id));
                // A warehouse that the row's box doesn't list leaves the selection as it was.
                if (wh_at >= 0) row->warehouse_combo->setCurrentIndex(wh_at);
            }
            if (!line.batch_number.isEmpty()) row->show_stored_batch(line.batch_number);
        }
    }
    recalculate_totals();
}

void InvoiceFormView::save_invoice(const QString& status) {
    sales::InvoiceDraft draft;
    draft.invoice_id = current_invoice_id;
    draft.company_id = company_id;
    // May be empty when no customer is chosen; the draft is passed on as it is, and any refusal
    // comes back in the outcome.
    draft.customer_id = selected_party_id();
    draft.number = num_input->text().trimmed();
    draft.invoice_date = date_input->date();
    draft.due_date = due_input->date();
    draft.footer = footer_texts();
    draft.status = status;
    // Asked once before the loop, so all lines are worked out on the same footing.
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
    // A stock outcome gets its own dialog with the details, so it is checked before the general
    // warning.
    if (out.stock) {
        StockWarningDialog::show_alert(*out.stock, this);
        return;
    }
    dialogs::warning(this, out.title, out.message);
}

}  // namespace orva::views
