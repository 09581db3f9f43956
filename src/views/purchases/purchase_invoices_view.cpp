/*
 * Shows the purchase invoices as a searchable list and turns the user's clicks into signals or
 * deletes. The setup built first gives the shared list its texts, columns and permission module;
 * the constructor then adds the two top buttons and starts the first load. Creating, editing,
 * printing and downloading are only announced by signals, while deleting is done here through the
 * core, with any question or refusal shown to the user.
 */
#include "views/purchases/purchase_invoices_view.h"

#include "core/purchases/purchase_delete.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orva::views {
namespace {

PagedListPage::Setup invoices_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("purchase_invoices");
    s.title = QStringLiteral("Purchase Invoices");
    s.search_placeholder = QStringLiteral("🔍 Search invoices by invoice number or supplier name...");
    s.search_width = 350;
    // The titles are read as UTF-8 because the rupee sign is not ASCII.
    for (const char* title : {"Invoice Number", "Supplier", "Invoice Date", "Total (₹)", "Status"})
        s.columns.push_back({QString::fromUtf8(title)});
    s.actions_width = 145;
    s.plural = QStringLiteral("purchase invoices");
    s.singular = QStringLiteral("purchase invoice");
    s.bulk_question = QStringLiteral("Delete %1 selected purchase invoice(s)?\nThis cannot be undone.");
    return s;
}

}  // namespace

PurchaseInvoicesView::PurchaseInvoicesView(QWidget* parent)
    : PurchaseListPage(invoices_setup(), doc_kinds::Kind::PurchaseInvoice,
                       QStringLiteral("Are you sure you want to delete this Purchase Invoice?"), parent) {
    download_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.cloud-download-alt"), QColor(0x7c, 0x3a, 0xed)),
                                   QStringLiteral("  Download Invoice"), this);
    download_btn->setObjectName(QStringLiteral("secondary_btn"));
    download_btn->setToolTip(QStringLiteral("Download a supplier's invoice from the Orva network"));
    add_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.file-invoice"), Qt::white), QStringLiteral("  Create Purchase Invoice"), this);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    top_bar->addWidget(download_btn);
    top_bar->addWidget(add_btn);
    connect(add_btn, &QPushButton::clicked, this, &PurchaseInvoicesView::add_invoice_clicked);
    connect(download_btn, &QPushButton::clicked, this, &PurchaseInvoicesView::download_invoice_clicked);
    // Loading comes last, once both buttons exist: apply_permissions uses them without a null
    // check.
    load_invoices(1);
}

void PurchaseInvoicesView::load_invoices(std::optional<qint64> company) { load_rows(company); }

void PurchaseInvoicesView::apply_permissions() {
    add_btn->setEnabled(can(QStringLiteral("create")));
    download_btn->setEnabled(can(QStringLiteral("download")));
    PagedListPage::apply_permissions();
}

// Returns true as soon as one document went: with three ids and one deleted, 1 > 0 holds.
bool PurchaseInvoicesView::delete_records(const QList<qint64>& ids) {
    // A delete that would leave a sold batch below zero is refused, or asked about first.
    auto out = purchases::delete_purchase_invoices(ids, company_id, current_user);
    // The first call runs without consent. If it comes back with a question and the user agrees,
    // the same ids are sent again with the flag set, and that second outcome replaces the first.
    // If the user declines, the first outcome stands and decides the result.
    if (!out.question.isEmpty() && dialogs::question(this, QStringLiteral("Confirm Delete"), out.question))
        out = purchases::delete_purchase_invoices(ids, company_id, current_user, true);
    if (!out.refusal.isEmpty()) dialogs::warning(this, QStringLiteral("Cannot Delete"), out.refusal);
    return out.deleted > 0;
}

}  // namespace orva::views
