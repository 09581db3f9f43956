/*
 * Lets the user enter or edit a purchase order whose number is proposed and cannot be typed.
 * Loading prepares the page first, then reads the stored order, fills the header and the lines,
 * recalculates the totals once and finally moves the focus to the last line. A new order stops
 * after the preparation. Saving goes through the shared form, which calls save_draft with the
 * collected draft.
 */
#include "views/purchases/purchase_order_form_view.h"

#include "views/purchases/po_item_row_widget.h"
#include "views/widgets/mui_combo_box.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace orva::views {

PurchaseOrderFormView::PurchaseOrderFormView(QWidget* parent) : PurchaseFormBase(parent) {
    title_label->setText(QStringLiteral("Add Purchase Order"));
    save_btn->setText(QStringLiteral("Create Purchase Order"));
    build_header(QStringLiteral("Date *"), QStringLiteral("PO Number"));
    // Read-only stops typing, and the focus policy keeps both Tab and the mouse from landing in
    // the field.
    num_input->setReadOnly(true);
    num_input->setFocusPolicy(Qt::NoFocus);
    scheme_pct_header->setToolTip(QStringLiteral("Scheme percentage discount (compound)"));
    scheme_flat_header->setToolTip(QStringLiteral("Scheme flat discount"));
}

// Must be done in this destructor: once it has finished, virtual calls no longer reach this class.
PurchaseOrderFormView::~PurchaseOrderFormView() { detach_children(); }

DocumentLineRow* PurchaseOrderFormView::create_row() {
    return new POItemRowWidget(products_list, warehouse_enabled, this, rows_parent(), row_caches());
}

// The cast holds because create_row makes only POItemRowWidget; an index out of range gives null.
POItemRowWidget* PurchaseOrderFormView::row_at(int index) const {
    return index >= 0 && index < line_rows.size() ? static_cast<POItemRowWidget*>(line_rows[index]) : nullptr;
}

QString PurchaseOrderFormView::proposed_number() const { return purchases::proposed_order_number(company_id); }

purchases::SaveOutcome PurchaseOrderFormView::save_draft(const purchases::PurchaseDraft& draft) {
    return purchases::save_purchase_order(draft, current_user);
}

// The number field takes no focus, so the due date is the header's last stop for Tab.
QWidget* PurchaseOrderFormView::last_header_input() const { return due_input; }

DocumentFormBase::SchemeMessages PurchaseOrderFormView::scheme_messages() const {
    return {QStringLiteral("No Supplier"), QStringLiteral("Please select a supplier first."),
            QStringLiteral("No active schemes match the current products or order subtotal."),
            QStringLiteral("Successfully recalculated schemes based on supplier & order subtotal.")};
}

void PurchaseOrderFormView::load_po(std::optional<qint64> po_id, std::optional<qint64> company) {
    begin_load(po_id, company, QStringLiteral("Add Purchase Order"), QStringLiteral("Edit Purchase Order"),
               QStringLiteral("Create Purchase Order"));
    if (!po_id) return;
    std::optional<purchases::StoredPurchaseOrder> stored;
    try {
        // The company is the page's own, read after begin_load, because the argument may be empty.
        stored = purchases::load_stored_purchase_order(*po_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the purchase order: %s\n", e.what());
    }
    // A failed read and an unknown id are treated alike: the header and lines stay as begin_load
    // left them.
    if (!stored) return;
    const PurchaseOrder& h = stored->header;
    show_header({h.po_number, h.po_date.date(), h.due_date.date(), h.supplier_id, h.manual_discount, h.previous_balance,
                 h.additional_charges, h.tcs_amount, h.paid_amount});
    {
        // The guard ends with this block, so the totals below are worked out once, after filling
        // is over.
        FillingStoredLines filling(*this);
        for (const PurchaseOrderItem& line : stored->lines)
            add_stored_row(line.product_id, line.unit_id, line.warehouse_id, sales::stored_line_money(line));
    }
    recalculate_totals();
    // An order with lines opens with the focus in its last line.
    if (!line_rows.isEmpty()) {
        // The focus is set a little later, from the event loop. Two things may vanish in those 10
        // ms: the form, in which case its role as timer context cancels the call, and the row, in
        // which case the QPointer turns null and nothing happens.
        QPointer<DocumentLineRow> last = line_rows.last();
        QTimer::singleShot(10, this, [last] {
            if (last) last->product_combo->setFocus(Qt::OtherFocusReason);
        });
    }
}

}  // namespace orva::views
