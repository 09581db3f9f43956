/*
 * Shows one stored note as a printable page, or a message when there is none to show. load_note
 * settles the company, reads the note for it and turns the data into HTML for the inherited
 * preview.
 */
#include "views/sales/credit_note_print_preview_view.h"

#include "core/sales/credit_note_print.h"
#include "views/widgets/paginated_preview.h"

namespace orva::views {

CreditNotePrintPreviewView::CreditNotePrintPreviewView(QWidget* parent)
    : PrintPreviewFrame(QStringLiteral("note"), 24, parent) {}

void CreditNotePrintPreviewView::load_note(std::optional<qint64> note_id, std::optional<qint64> company) {
    const auto in_force = adopt_company(company);
    cn_id = note_id;
    if (!note_id) {
        show_message(QStringLiteral("No note selected."), QStringLiteral("#888"));
        return;
    }
    std::optional<sales::NotePrintData> data;
    if (!read_for_print("note", QStringLiteral("The note could not be read."), [&] {
            if (in_force) data = sales::read_note_print(*note_id, *in_force);
        }))
        return;
    // Also reached when no company is in force, since the read above is then skipped and data
    // stays empty.
    if (!data) {
        show_message(QStringLiteral("Record not found."), QStringLiteral("red"));
        return;
    }
    preview->setHtml(sales::note_print_html(*data));
    set_document_number(data->note.cn_number);
}

}  // namespace orva::views
