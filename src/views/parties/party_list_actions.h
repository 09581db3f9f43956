// What the customers and suppliers lists do alike: the top-bar buttons, one page of rows, the
// refused-delete report and the workbook export with its messages.
#pragma once
#include "core/parties/party_list.h"
#include "views/widgets/paged_list_page.h"

#include <functional>

class QPushButton;

namespace orva::views::party_list {

struct TopButtons {
    QPushButton* export_btn = nullptr;
    QPushButton* import_btn = nullptr;
    QPushButton* add_btn = nullptr;
};
TopButtons add_top_buttons(PagedListPage* page, const QString& add_text);

PagedListPage::Rows rows_of(parties::PartyKind kind, qint64 company, const QString& search, int page, int rows_per_page);

// Deletes the parties; refused ones are listed in a "Cannot Delete" warning. True when one went.
bool delete_and_report(PagedListPage* page, parties::PartyKind kind, const QList<qint64>& ids);

// A row's Delete: refused at once with the count while records use the party, else asked and done.
void delete_single(PagedListPage* page, parties::PartyKind kind, qint64 id, const QString& question);

// Asks for the file, then writes every party of the company; `plural` is "customers" or "suppliers".
void export_all(PagedListPage* page, parties::PartyKind kind, const QString& caption, const QString& file_name);

}  // namespace orva::views::party_list
