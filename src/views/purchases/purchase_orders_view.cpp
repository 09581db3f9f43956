/*
 * Shows the purchase orders as a searchable list and adds a button that asks for an order to be
 * turned into a purchase invoice. It follows the shared list's course: the rights, including the
 * one to convert, are taken before a load, and the rows built afterwards use them. Conversion,
 * editing and printing leave the page as signals carrying the order's id; deleting goes straight
 * to the core.
 */
#include "views/purchases/purchase_orders_view.h"

#include "core/purchases/convert_po_to_pi.h"
#include "core/purchases/purchase_delete.h"
#include "views/shell/icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace orva::views {
namespace {

PagedListPage::Setup orders_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("purchase_orders");
    s.title = QStringLiteral("Purchase Orders");
    s.search_placeholder = QStringLiteral("🔍 Search by PO number or supplier name...");
    s.search_width = 350;
    // The titles go through fromUtf8 because of the rupee sign in the total's caption.
    for (const char* title : {"PO Number", "Supplier", "PO Date", "Total (₹)", "Status"})
        s.columns.push_back({QString::fromUtf8(title)});
    s.actions_width = 175;
    s.plural = QStringLiteral("purchase orders");
    s.singular = QStringLiteral("purchase order");
    s.bulk_question = QStringLiteral("Delete %1 selected purchase order(s)?\nThis cannot be undone.");
    return s;
}

}  // namespace

PurchaseOrdersView::PurchaseOrdersView(QWidget* parent)
    : PurchaseListPage(orders_setup(), doc_kinds::Kind::PurchaseOrder, QStringLiteral("Delete this Purchase Order?"), parent) {
    add_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.file-contract"), Qt::white), QStringLiteral("  Create Purchase Order"), this);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    top_bar->addWidget(add_btn);
    connect(add_btn, &QPushButton::clicked, this, &PurchaseOrdersView::add_po_clicked);
    // The button must exist by now, as apply_permissions uses it unchecked.
    load_orders(1);
}

void PurchaseOrdersView::load_orders(std::optional<qint64> company) { load_rows(company); }

void PurchaseOrdersView::apply_permissions() {
    add_btn->setEnabled(can(QStringLiteral("create")));
    PagedListPage::apply_permissions();
}

void PurchaseOrdersView::before_load() {
    // The base call fills the rights for edit, print and delete, so leaving it out would keep
    // those buttons at their old state.
    PurchaseListPage::before_load();
    // Converting creates a purchase invoice: it needs that right as well as editing orders.
    may_convert_ = current_user && purchases::can_convert_po(current_user);
}

void PurchaseOrdersView::extra_row_actions(QHBoxLayout* cell, const Row& row) {
    const qint64 id = row.id;
    // The row's data holds the stored status text, so this comparison depends on that exact
    // spelling and case.
    const bool converted = row.data.toString() == QLatin1String("Converted");
    // A converted order keeps its button, but disabled and with another tooltip: for a user who
    // may convert, !true && true gives false, while an order in another status gives true.
    QToolButton* convert = action_button(cell, QStringLiteral("convert_btn"), QStringLiteral("fa5s.file-invoice"),
                                         QColor(0x00, 0x55, 0x00),
                                         converted ? QStringLiteral("Already converted to Invoice")
                                                   : QStringLiteral("Convert to Purchase Invoice"),
                                         !converted && may_convert_);
    connect(convert, &QToolButton::clicked, this, [this, id] { emit convert_to_pi_clicked(id); });
}

// True means at least one order was deleted, not that every id was.
bool PurchaseOrdersView::delete_records(const QList<qint64>& ids) {
    return purchases::delete_purchase_orders(ids, company_id, current_user) > 0;
}

}  // namespace orva::views
