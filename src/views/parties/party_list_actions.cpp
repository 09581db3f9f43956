/*
 * Carries out what the customers and suppliers lists have in common, with a PartyKind choosing
 * between them. The parties functions read and delete the records; the code here turns their
 * results into list rows, files and dialogs. A single delete passes through permission, check,
 * question, deletion and reload, and shares delete_and_report with deletions of several ids.
 * Exceptions are caught in delete_single and export_all, while rows_of and delete_and_report pass
 * them on to their caller.
 */
#include "views/parties/party_list_actions.h"

#include "core/data/party_export.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orva::views::party_list {

using parties::PartyKind;

// The buttons belong to the page and come back unconnected; the caller attaches their actions.
TopButtons add_top_buttons(PagedListPage* page, const QString& add_text) {
    TopButtons b;
    const QColor ink(0x1a, 0x1f, 0x2e);
    b.export_btn = new QPushButton(state_icon(QStringLiteral("fa5s.file-export"), ink, 16), QStringLiteral("Export"), page);
    b.import_btn = new QPushButton(state_icon(QStringLiteral("fa5s.file-import"), ink, 16), QStringLiteral("Import"), page);
    b.add_btn = new QPushButton(add_text, page);
    b.add_btn->setObjectName(QStringLiteral("primary_btn"));
    for (QPushButton* w : {b.export_btn, b.import_btn, b.add_btn}) page->top_bar->addWidget(w);
    return b;
}

PagedListPage::Rows rows_of(PartyKind kind, qint64 company, const QString& search, int page, int rows_per_page) {
    const auto found = parties::party_page(kind, company, search, page, rows_per_page);
    PagedListPage::Rows out;
    out.window = found.window;
    for (const parties::PartyRow& r : found.rows) {
        // Cells go by position, so their order must match the list's columns: four for a supplier,
        // eight for a customer.
        QStringList cells{r.name, r.email, r.phone, r.address};
        if (kind == PartyKind::Customer) cells << r.type << r.beat << r.area << r.zone;
        out.rows.push_back({r.id, cells, {}});
    }
    return out;
}

// Returns true if at least one record was deleted, even when others were refused.
bool delete_and_report(PagedListPage* page, PartyKind kind, const QList<qint64>& ids) {
    const parties::DeleteResult r = parties::delete_parties(kind, ids, page->company_id, page->current_user);
    if (!r.error.isEmpty()) dialogs::warning(page, QStringLiteral("Cannot Delete"), r.error);
    if (!r.refused.isEmpty()) {

        const QString word = kind == PartyKind::Customer ? QStringLiteral("customer") : QStringLiteral("supplier");
        // One id shows the bare reason; three refusals out of ten read "3 customer(s) were kept:"
        // and the reasons. Word and reasons are filled in by one call, so a "%1" inside a name is
        // not taken for a placeholder.
        const QString text = ids.size() == 1 ? r.refused.join('\n')
                                             : QStringLiteral("%1 %2(s) were kept:\n%3").arg(r.refused.size()).arg(word, r.refused.join('\n'));
        dialogs::warning(page, QStringLiteral("Cannot Delete"), text);
    }
    return r.deleted > 0;
}

void delete_single(PagedListPage* page, PartyKind kind, qint64 id, const QString& question) {
    if (!page->can(QStringLiteral("delete"))) return;
    masters::DeleteOutcome check;
    try {
        // Asked before the question, so nobody confirms a deletion that would then be refused.
        check = parties::check_party_delete(kind, id, page->company_id);
    } catch (const std::exception& e) {
        dialogs::critical(page, QStringLiteral("Database Error"), QStringLiteral("The record could not be read. Please try again."));
        return;
    }
    if (check.refused()) {
        dialogs::warning(page, QStringLiteral("Cannot Delete"), check.message);
        return;
    }
    if (!dialogs::question(page, QStringLiteral("Confirm Delete"), question)) return;
    try {
        delete_and_report(page, kind, {id});
    } catch (const std::exception& e) {
        dialogs::critical(page, QStringLiteral("Database Error"), QStringLiteral("The record could not be deleted. Please try again."));
    }
    // Runs after a failed or refused deletion too, so the list shows what is really stored.
    page->load_rows();
}

// Exports all records of the company, regardless of the list's search and page. With none, no file
// is written.
void export_all(PagedListPage* page, PartyKind kind, const QString& caption, const QString& file_name) {
    const QString path = dialogs::save_file(page, caption, file_name, QStringLiteral("Excel Files (*.xlsx)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    const bool customers = kind == PartyKind::Customer;
    const QString plural = customers ? QStringLiteral("customers") : QStringLiteral("suppliers");
    try {
        int count = 0;
        if (customers) {
            const auto all = parties::all_customers(page->company_id);
            count = int(all.size());
            if (count > 0) export_customers_to_excel(all, path);
        } else {
            const auto all = parties::all_suppliers(page->company_id);
            count = int(all.size());
            if (count > 0) export_suppliers_to_excel(all, path);
        }
        if (count == 0) {
            dialogs::information(page, QStringLiteral("Export"), QStringLiteral("No %1 to export.").arg(plural));
            return;
        }
        dialogs::information(page, QStringLiteral("Export Complete"),
                             QStringLiteral("Exported %1 %2 to:\n%3").arg(count).arg(plural, path));
    } catch (const std::exception& e) {
        dialogs::critical(page, QStringLiteral("Export Error"), QString::fromUtf8(e.what()));
    }
}

}  // namespace orva::views::party_list
