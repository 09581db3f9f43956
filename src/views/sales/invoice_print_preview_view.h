// The sales invoice preview page: the preview frame with the invoice's header on every page and its
// items, totals and footer flowing under it.
#pragma once
#include "views/widgets/print_preview_frame.h"

#include <optional>

namespace orva::views {

class InvoicePrintPreviewView : public PrintPreviewFrame {
    Q_OBJECT
public:
    explicit InvoicePrintPreviewView(QWidget* parent = nullptr);

    // Shows the invoice of the company (the one given, else the one last given); an invoice of another
    // company reads as not found.
    void load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company_id = std::nullopt);
};

}  // namespace orva::views
