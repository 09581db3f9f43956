/*
 * Shows one stored purchase order or purchase invoice as a printable page, the kind being fixed at
 * construction. Each request settles the company, reads the document and ends in one of three
 * ways: a failed read, a not-found page or the finished document.
 */
#include "views/purchases/purchase_print_preview.h"

#include "core/purchases/purchase_print.h"
#include "views/widgets/paginated_preview.h"

namespace orva::views {

PurchasePrintPreview::PurchasePrintPreview(bool order, QWidget* parent)
    : PrintPreviewFrame(order ? QStringLiteral("purchase_order") : QStringLiteral("purchase_invoice"), 24, parent),
      order_(order) {}

void PurchasePrintPreview::show_document(std::optional<qint64> id, std::optional<qint64> company) {
    const auto in_force = adopt_company(company);
    std::optional<purchases::PurchasePrintData> data;
    const QString unreadable = order_ ? QStringLiteral("The purchase order could not be read.")
                                      : QStringLiteral("The purchase invoice could not be read.");
    // The lambda skips reading when the id or company is missing; data then stays empty and the
    // not-found page follows.
    if (!read_for_print("purchase document", unreadable, [&] {
            if (id && in_force)
                data = order_ ? purchases::read_purchase_order_print(*id, *in_force)
                              : purchases::read_purchase_invoice_print(*id, *in_force);
        }))
        return;
    if (!data) {
        preview->setHtml(purchases::purchase_not_found_html(order_));
        return;
    }
    preview->setHtml(purchases::purchase_print_html(*data));
    // Set only once a document is shown, so the earlier exits do not reach it.
    set_document_number(data->number);
}

}  // namespace orva::views
