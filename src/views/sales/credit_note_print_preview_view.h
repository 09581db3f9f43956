// The credit and debit note preview page: the preview frame in its body-only mode around the note's
// one document, the summary of a note by amount or the item table of a note by products.
#pragma once
#include "views/widgets/print_preview_frame.h"

#include <optional>

namespace orva::views {

class CreditNotePrintPreviewView : public PrintPreviewFrame {
    Q_OBJECT
public:
    explicit CreditNotePrintPreviewView(QWidget* parent = nullptr);

    std::optional<qint64> cn_id;

    // Shows the note of the company (the one given, else the one last given); a note of another
    // company reads as not found.
    void load_note(std::optional<qint64> note_id, std::optional<qint64> company_id = std::nullopt);
    QString voucher_number() const { return document_number(); }
};

}  // namespace orva::views
