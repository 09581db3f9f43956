// The preview page both purchase documents share: the print frame showing one stored purchase
// invoice or purchase order as a single document, without a header repeated on every page.
#pragma once
#include "views/widgets/print_preview_frame.h"

#include <optional>

namespace orva::views {

class PurchasePrintPreview : public PrintPreviewFrame {
    Q_OBJECT
protected:
    PurchasePrintPreview(bool order, QWidget* parent);
    // Shows the document of the company (the one given, else the one last given); a document of
    // another company reads as not found and keeps the proposed PDF name.
    void show_document(std::optional<qint64> id, std::optional<qint64> company);

private:
    bool order_;
};

}  // namespace orva::views
