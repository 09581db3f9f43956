/*
 * Fits the customer document form to sales orders, which have no batch, stock or warehouse
 * columns. load_so prepares either an empty order or a stored one and remembers its id in
 * current_so_id; save_so later puts that id into the draft, which the core saves. The stock
 * columns are dropped at construction and again each time lookups arrive.
 */
#include "views/sales/sales_order_form_view.h"

#include "core/sales/sales_order_list.h"
#include "core/sales/sales_order_save.h"
#include "views/sales/so_item_row_widget.h"
#include "views/shell/dialogs.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace orva::views {

SalesOrderFormView::SalesOrderFormView(QWidget* parent)
    : CustomerDocumentForm(QStringLiteral("SO Date *"), QStringLiteral("SO Number"), parent) {
    title_label->setText(QStringLiteral("Add Sales Order"));
    save_btn->setText(QStringLiteral("Create Sales Order"));
    product_header->setFixedWidth(SOItemRowWidget::PRODUCT_WIDTH);
    scheme_pct_header->setToolTip(QStringLiteral("Scheme percentage discount (compound)"));
    scheme_flat_header->setToolTip(QStringLiteral("Scheme flat discount"));
    connect(save_btn, &QPushButton::clicked, this, [this] { save_so(QStringLiteral("Created")); });
    drop_stock_columns();
}

// Detaches the children while this class is still whole; once this body ends, virtual calls no
// longer reach its overrides.
SalesOrderFormView::~SalesOrderFormView() { detach_children(); }

DocumentLineRow* SalesOrderFormView::create_row() { return new SOItemRowWidget(products_list, this, rows_parent(), row_caches()); }

// An index out of range gives null. The cast relies on create_row making nothing but
// SOItemRowWidget rows.
SOItemRowWidget* SalesOrderFormView::row_at(int index) const {
    return index >= 0 && index < line_rows.size() ? static_cast<SOItemRowWidget*>(line_rows[index]) : nullptr;
}

QString SalesOrderFormView::proposed_number() const { return sales::propose_sales_order_number(company_id); }

// An order names no batch and no warehouse and shows no stock column, whatever the settings say; the
// product texts still carry the stock when the stock column is on.
void SalesOrderFormView::drop_stock_columns() {
    warehouse_enabled = false;
    batch_system_enabled = false;
    batch_header->setVisible(false);
    stock_header->setVisible(false);
    warehouse_header->setVisible(false);
}

void SalesOrderFormView::lookups_loaded(const sales::DocumentLookups& lookups) {
    // Goes before the base handler, so that it already finds the warehouse and batch flags off.
    drop_stock_columns();
    CustomerDocumentForm::lookups_loaded(lookups);
}

// The company is settled first, because the lookups and the stored order are read for it. Without
// an id the form becomes a new order with one empty row.
void SalesOrderFormView::load_so(std::optional<qint64> so_id, std::optional<qint64> company) {
    if (company) company_id = *company;
    load_lookups();
    clear_form();
    current_so_id = so_id;
    if (!so_id) {
        title_label->setText(QStringLiteral("Add Sales Order"));
        save_btn->setText(QStringLiteral("Create Sales Order"));
        add_item_row();
        // Focus moves 80 ms later, once this call has returned; with the form as context, the
        // timer lapses if the form is destroyed first.
        QTimer::singleShot(80, this, [this] { customer_combo->setFocus(Qt::OtherFocusReason); });
        return;
    }
    title_label->setText(QStringLiteral("Edit Sales Order"));
    save_btn->setText(QStringLiteral("Save Changes"));
    // Stays empty both when the read throws and when no order is found; the header and lines then
    // remain as clear_form left them.
    std::optional<sales::StoredSalesOrder> stored;
    try {
        stored = sales::load_stored_sales_order(*so_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the sales order: %s\n", e.what());
    }
    if (!stored) return;

    const SalesOrder& h = stored->header;
    // The values are matched by position, so their order must follow the receiving struct; two
    // amounts swapped here could still compile.
    show_stored_header({h.so_number, h.so_date, h.due_date, h.manual_discount, h.previous_balance,
                        h.additional_charges, h.paid_amount, h.customer_id});
    {
        // The braces end the filling before recalculate_totals runs, so the totals are worked out
        // over the complete set of lines.
        FillingStoredLines filling(*this);
        for (const SalesOrderItem& line : stored->lines) add_stored_line(line);
    }
    recalculate_totals();
}

// Collects the form into a draft and leaves the verdict to the core. Success is only signalled, so
// what happens next is up to the listener; a refusal shows the core's own title and message, with
// the entries left in place.
void SalesOrderFormView::save_so(const QString& status) {
    sales::SalesOrderDraft draft;
    draft.so_id = current_so_id;
    draft.company_id = company_id;
    draft.customer_id = selected_party_id();
    draft.number = num_input->text().trimmed();
    draft.number_typed = number_typed();
    draft.so_date = date_input->date();
    draft.due_date = due_input->date();
    draft.footer = footer_texts();
    draft.status = status;
    for (DocumentLineRow* row : line_rows) {
        // Only the product, unit and texts of the result go into the draft; the amounts computed
        // for the row are not passed on.
        const RowFinancials f = row->get_row_financials(_is_intra_state());
        sales::SalesOrderLineDraft line;
        line.product_id = f.product_id;
        line.unit_id = f.unit_id;
        line.texts = f.texts;
        draft.lines.push_back(line);
    }
    const sales::SalesOrderOutcome out = sales::save_sales_order(draft, current_user);
    if (out.ok) {
        emit save_success();
        return;
    }
    dialogs::warning(this, out.title, out.message);
}

}  // namespace orva::views
