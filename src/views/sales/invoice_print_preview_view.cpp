/*
 * Reads one invoice for the company in force, renders it to header and body HTML and hands both to
 * the paginated preview. A missing id or an invoice that is not found ends in a message instead.
 */
#include "views/sales/invoice_print_preview_view.h"

#include "core/sales/invoice_print.h"
#include "views/widgets/paginated_preview.h"

namespace orva::views {

InvoicePrintPreviewView::InvoicePrintPreviewView(QWidget* parent)
    : PrintPreviewFrame(QStringLiteral("invoice"), 0, parent) {}

void InvoicePrintPreviewView::load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company) {
    const auto in_force = adopt_company(company);
    if (!invoice_id) {
        show_message(QStringLiteral("No invoice selected."), QStringLiteral("#888"));
        return;
    }
    std::optional<sales::InvoicePrintData> data;
    // False ends the load here. With no company in force the read is skipped and data stays empty,
    // which then shows as not found.
    if (!read_for_print("invoice", QStringLiteral("The invoice could not be read."), [&] {
            if (in_force) data = sales::read_invoice_print(*invoice_id, *in_force);
        }))
        return;
    if (!data) {
        show_message(QStringLiteral("Invoice not found."), QStringLiteral("red"));
        return;
    }
    const auto docs = sales::invoice_print_html(*data);
    preview->setContent(docs.header_html, docs.body_html);
    set_document_number(data->invoice.invoice_number);
}

}  // namespace orva::views
