// The sales order preview page: the preview frame with the whole order flowing over its pages, the
// company and bill-to bands on the first page only.
#pragma once
#include "views/widgets/print_preview_frame.h"

#include <optional>

namespace orva::views {

class SalesOrderPrintPreviewView : public PrintPreviewFrame {
    Q_OBJECT
public:
    explicit SalesOrderPrintPreviewView(QWidget* parent = nullptr);

    // Shows the order of the company (the one given, else the one last given); an order of another
    // company reads as not found.
    void load_so(std::optional<qint64> so_id, std::optional<qint64> company_id = std::nullopt);
};

}  // namespace orva::views
