// The workspace's conversions and downloads: a sales order to an invoice, a purchase order to a
// purchase invoice, a partner's products and a supplier's shared invoice, each with the lists it
// changes read again.
#include "views/shell/workspace_view.h"

#include "views/catalog/products_view.h"
#include "views/catalog/stock_warning_dialog.h"
#include "views/partners/partner_download_dialog.h"
#include "views/purchases/download_invoice_dialog.h"
#include "views/shell/dialogs.h"

namespace orva::views {

namespace {

// The real stock dialog may take the attempted quantity as an optional or as a plain text.
template <class D>
void show_stock_alert(const ConversionResult& r, const QString& message, QWidget* parent) {
    if constexpr (requires { D::show_alert(r.product_name, r.available_stock, r.attempted_qty, message, parent); })
        D::show_alert(r.product_name, r.available_stock, r.attempted_qty, message, parent);
    else
        D::show_alert(r.product_name, r.available_stock, r.attempted_qty.value_or(QString()), message, parent);
}

}  // namespace

void WorkspaceView::on_convert_so_to_invoice(qint64 so_id) {
    const ConversionResult r = so_converter(so_id, company_id, current_user);
    if (r.ok) {
        dialogs::information(this, QStringLiteral("Converted"),
                             QStringLiteral("Sales Order converted to Invoice %1 successfully.").arg(r.invoice_number));
        load_page(Page::SalesOrders);
        // Without the right to view invoices the user stays on the orders, read again.
        if (!may_open(Page::Invoices)) return;
        load_page(Page::Invoices);
        show_page(Page::Invoices);
    } else if (r.error_type == QLatin1String("stock_error")) {
        show_stock_alert<StockWarningDialog>(r, STOCK_CONVERT_MESSAGE, this);
    } else {
        dialogs::warning(this, QStringLiteral("Conversion Failed"), r.error);
    }
}

void WorkspaceView::on_convert_po_to_pi(qint64 po_id) {
    const ConversionResult r = po_converter(po_id, company_id, current_user);
    if (r.ok) {
        dialogs::information(this, QStringLiteral("Converted"),
                             QStringLiteral("Purchase Order converted to Purchase Invoice %1 successfully.").arg(r.invoice_number));
        load_page(Page::PurchaseOrders);
        if (!may_open(Page::PurchaseInvoices)) return;
        load_page(Page::PurchaseInvoices);
        show_page(Page::PurchaseInvoices);
    } else {
        dialogs::warning(this, QStringLiteral("Conversion Failed"), r.error);
    }
}

void WorkspaceView::show_download_products() {
    // Kept by the product list while its download runs, also after it is closed.
    auto* dialog = new DownloadProductsDialog(company_id, current_user, products_view);
    dialog->release_when_done();
    connect(dialog, &PartnerDownloadDialog::download_complete, products_view, [this] { products_view->load_products(); });
    dialogs::exec(dialog);
}

void WorkspaceView::open_download_invoice_dialog() {
    DownloadInvoiceDialog dialog(company_id, this);
    bool imported = false;
    connect(&dialog, &DownloadInvoiceDialog::invoice_ready, &dialog, [&](const QVariantMap& data) {
        imported = import_shared_into_purchases(&dialog, data, current_user) || imported;
    });
    dialogs::exec(&dialog);
    if (imported) load_page(Page::PurchaseInvoices);
}

}  // namespace orva::views
