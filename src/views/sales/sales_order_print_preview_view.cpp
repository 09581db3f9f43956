/*
 * Reads one sales order for the company in force, renders it as a single HTML document and shows
 * it in the preview, with a message when no order is selected or found.
 */
#include "views/sales/sales_order_print_preview_view.h"

#include "core/sales/sales_order_print.h"
#include "views/widgets/paginated_preview.h"

namespace orva::views {

SalesOrderPrintPreviewView::SalesOrderPrintPreviewView(QWidget* parent)
    : PrintPreviewFrame(QStringLiteral("sales_order"), 0, parent) {}

void SalesOrderPrintPreviewView::load_so(std::optional<qint64> so_id, std::optional<qint64> company) {
    const auto in_force = adopt_company(company);
    if (!so_id) {
        show_message(QStringLiteral("No sales order selected."), QStringLiteral("#888"));
        return;
    }
    std::optional<sales::SalesOrderPrintData> data;
    // The lambda fills data by reference. With no company in force it reads nothing, and the order
    // then shows as not found.
    if (!read_for_print("sales order", QStringLiteral("The sales order could not be read."), [&] {
            if (in_force) data = sales::read_sales_order_print(*so_id, *in_force);
        }))
        return;
    if (!data) {
        show_message(QStringLiteral("Sales Order not found."), QStringLiteral("red"));
        return;
    }
    preview->setHtml(sales::sales_order_print_html(*data));
    set_document_number(data->order.so_number);
}

}  // namespace orva::views
