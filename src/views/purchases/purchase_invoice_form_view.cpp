/*
 * Lets the user enter or edit a purchase invoice whose lines also take a received batch. Loading
 * goes from begin_load, which prepares the page, through the stored record to the header and then
 * row by row to the lines, and ends with one recalculation of the totals. On saving, complete_line
 * adds a row's batch dates and MRP to its draft line, and save_draft passes the whole draft to the
 * core. The casts to PIItemRowWidget rely on create_row, which makes no other type of row.
 */
#include "views/purchases/purchase_invoice_form_view.h"

#include "core/stock/batchsystem.h"
#include "core/common/money.h"
#include "views/purchases/pi_item_row_widget.h"
#include "views/widgets/mui_combo_box.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>

namespace orva::views {

PurchaseInvoiceFormView::PurchaseInvoiceFormView(QWidget* parent) : PurchaseFormBase(parent) {
    title_label->setText(QStringLiteral("Add Purchase Invoice"));
    save_btn->setText(QStringLiteral("Create Purchase Invoice"));
    build_header(QStringLiteral("Invoice Date *"), QStringLiteral("Invoice Number"));

    // The received batch's columns stand between the discount and the warehouse.
    int at = column_headers->indexOf(warehouse_header);
    const std::pair<QString, int> columns[] = {{QStringLiteral("Batch No"), 110},
                                               {QStringLiteral("Mfg Date"), 115},
                                               {QStringLiteral("Expiry Date"), 115},
                                               {QStringLiteral("MRP"), 90}};
    // Inserting at a position that grows by one keeps the listed order and pushes the warehouse
    // caption to the right: if that stood at index 6, the four labels take 6, 7, 8 and 9 and it
    // ends at 10. They are also kept in batch_headers, so lookups_loaded can show or hide them
    // together.
    for (const auto& [text, width] : columns) {
        auto* label = new QLabel(text, warehouse_header->parentWidget());
        label->setObjectName(QStringLiteral("form_label"));
        label->setFixedWidth(width);
        column_headers->insertWidget(at++, label);
        batch_headers << label;
        second_line_headers << label;
    }
}

// Detaching happens while this part of the object still exists, so virtual calls made during it
// still reach this class's overrides.
PurchaseInvoiceFormView::~PurchaseInvoiceFormView() { detach_children(); }

DocumentLineRow* PurchaseInvoiceFormView::create_row() {
    return new PIItemRowWidget(products_list, warehouse_enabled, batch_system_enabled, this, rows_parent(), row_caches());
}

// An index outside the rows gives null, so callers must check the result.
PIItemRowWidget* PurchaseInvoiceFormView::row_at(int index) const {
    return index >= 0 && index < line_rows.size() ? static_cast<PIItemRowWidget*>(line_rows[index]) : nullptr;
}

QString PurchaseInvoiceFormView::proposed_number() const { return purchases::proposed_invoice_number(company_id); }

purchases::SaveOutcome PurchaseInvoiceFormView::save_draft(const purchases::PurchaseDraft& draft) {
    return purchases::save_purchase_invoice(draft, current_user);
}

void PurchaseInvoiceFormView::complete_line(DocumentLineRow* row, purchases::PurchaseLineDraft& line) {
    auto* pi = static_cast<PIItemRowWidget*>(row);
    line.mfg_date = pi->mfg_date();
    line.expiry_date = pi->expiry_date();
    line.mrp = pi->mrp_input->text();
}

QWidget* PurchaseInvoiceFormView::last_header_input() const { return num_input; }

// The base goes first, so the captions follow the batch switch as it stands once the lookups are
// in.
void PurchaseInvoiceFormView::lookups_loaded(const sales::DocumentLookups& lookups) {
    PurchaseFormBase::lookups_loaded(lookups);
    for (QLabel* label : batch_headers) label->setVisible(batch_system_enabled);
}

DocumentFormBase::SchemeMessages PurchaseInvoiceFormView::scheme_messages() const {
    return {QStringLiteral("No Supplier"), QStringLiteral("Please select a supplier first."),
            QStringLiteral("No active schemes match the current products or invoice subtotal."),
            QStringLiteral("Successfully recalculated schemes based on supplier & order subtotal.")};
}

void PurchaseInvoiceFormView::load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company) {
    // Cleared ahead of the early returns, so a new invoice, or one that cannot be read, does not
    // keep the order of the invoice shown before.
    source_po_id.reset();
    begin_load(invoice_id, company, QStringLiteral("Add Purchase Invoice"), QStringLiteral("Edit Purchase Invoice"),
               QStringLiteral("Create Purchase Invoice"));
    if (!invoice_id) return;
    std::optional<purchases::StoredPurchaseInvoice> stored;
    try {
        // Reads with the page's company_id, since the company argument may be empty.
        stored = purchases::load_stored_purchase_invoice(*invoice_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the purchase invoice: %s\n", e.what());
    }
    // An id without a record and a read that threw both end here, with no header or lines filled
    // in.
    if (!stored) return;
    const PurchaseInvoice& h = stored->header;
    show_header({h.pi_number, h.pi_date.date(), h.due_date.date(), h.supplier_id, h.manual_discount, h.previous_balance,
                 h.additional_charges, h.tcs_amount, h.paid_amount});
    source_po_id = h.po_id;

    {
        // The guard lives only in this block: it is gone at the closing brace, before
        // recalculate_totals runs over the complete set of rows.
        FillingStoredLines filling(*this);
        for (const PurchaseInvoiceItem& line : stored->lines) {
            auto* row = static_cast<PIItemRowWidget*>(
                add_stored_row(line.product_id, line.unit_id, line.warehouse_id, sales::stored_line_money(line)));
            const double line_mrp = line.mrp.value_or(0.0);
            // The batch number decides where the MRP comes from. With one, the dates and MRP are
            // those of the batch record; without one, the line's own MRP is shown, and a missing
            // or zero value leaves the field as the new row had it.
            if (!line.batch_number.isEmpty()) {
                row->batch_input->setText(line.batch_number);
                std::optional<ProductBatch> batch;
                try {
                    batch = batchsystem::get_batch_by_number(line.product_id, line.batch_number, company_id);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "Could not read the batch: %s\n", e.what());
                }
                if (batch) {
                    // A date the batch does not have is skipped, so the input keeps the value it
                    // already holds.
                    if (batch->mfg_date.isValid()) row->mfg_input->setDate(batch->mfg_date.date());
                    if (batch->expiry_date.isValid()) row->expiry_input->setDate(batch->expiry_date.date());
                    row->mrp_input->setText(fmt2(batch->mrp));
                }
            } else if (line_mrp != 0.0) {
                row->mrp_input->setText(fmt2(line_mrp));
            }
        }
    }
    recalculate_totals();
}

}  // namespace orva::views
