/*
 * Supplies the paged list with purchase documents of one kind and puts the action buttons on their
 * rows. Before a load the rights are read into one shared struct; a job then fetches the page of
 * documents, and each row's buttons are enabled from those rights. Clicks go to the page's own
 * edit and print handlers or to the delete with its question.
 */
#include "views/purchases/purchase_list_page.h"

#include "core/sales/invoice_list.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace orva::views {

PurchaseListPage::PurchaseListPage(Setup setup, doc_kinds::Kind kind, QString delete_question, QWidget* parent)
    : PagedListPage(std::move(setup), parent), kind_(kind), delete_question_(std::move(delete_question)) {}

// The order edit, print, remove must match the fields of Rights, since they are filled by
// position.
void PurchaseListPage::before_load() {
    rights = {can(QStringLiteral("edit")), can(QStringLiteral("print")), can(QStringLiteral("delete"))};
}

PagedListPage::RowsJob PurchaseListPage::fetch_rows(qint64 company, const QString& search, int page, int per_page) {
    // The job captures copies and not the page itself, so running it later touches no widget and
    // does not depend on the references passed in.
    return [kind = kind_, company, search, page, per_page] {
        const auto found = sales::document_list_page(kind, company, search, page, per_page);
        Rows out;
        out.window = found.window;
        out.rows.reserve(found.rows.size());
        // The status goes in twice: as the last visible column, and as the row's data, which a
        // page can test when it builds its buttons.
        for (const auto& r : found.rows)
            out.rows.push_back(Row{r.id, {r.number, r.party, r.date_text, r.total_text, r.status}, r.status});
        return out;
    };
}

void PurchaseListPage::add_row_actions(QHBoxLayout* cell, const Row& row) {
    // The id is copied because the click handlers outlive the row reference.
    const qint64 id = row.id;
    QToolButton* edit = action_button(cell, QStringLiteral("edit_btn"), QStringLiteral("fa5s.edit"), QColor(0x00, 0x57, 0xb8),
                                      QStringLiteral("Edit"), rights.edit);
    QToolButton* print = action_button(cell, QStringLiteral("print_btn"), QStringLiteral("fa5s.print"),
                                       QColor(0x1a, 0x6e, 0x38), QStringLiteral("Print Preview"), rights.print);
    // The call sits here because buttons appear in the order they are created.
    extra_row_actions(cell, row);
    QToolButton* del = action_button(cell, QStringLiteral("delete_btn"), QStringLiteral("fa5s.trash-alt"),
                                     QColor(0xb9, 0x1c, 0x1c), QStringLiteral("Delete"), rights.remove);
    connect(edit, &QToolButton::clicked, this, [this, id] { edit_requested(id); });
    connect(print, &QToolButton::clicked, this, [this, id] { print_requested(id); });
    connect(del, &QToolButton::clicked, this, [this, id] { delete_document(id); });
}

void PurchaseListPage::delete_document(qint64 id) { delete_one(id, delete_question_); }

}  // namespace orva::views
