// What the purchase invoice and purchase order lists share on the paged base: one page of the kind's
// documents read in SQL, the rights of a load taken once, and the Edit, Print Preview and Delete
// buttons of a row, with room for a page's own buttons before Delete.
#pragma once
#include "core/db/doc_kinds.h"
#include "views/widgets/paged_list_page.h"

namespace orva::views {

class PurchaseListPage : public PagedListPage {
    Q_OBJECT
protected:
    PurchaseListPage(Setup setup, doc_kinds::Kind kind, QString delete_question, QWidget* parent);

    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void before_load() override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;

    // A row's Edit and Print Preview: the page emits its own signal.
    virtual void edit_requested(qint64 id) = 0;
    virtual void print_requested(qint64 id) = 0;
    // Buttons of the page's own between Print Preview and Delete.
    virtual void extra_row_actions(QHBoxLayout*, const Row&) {}

    // The user's rights on the page's module, as the current load took them.
    struct Rights {
        bool edit = false;
        bool print = false;
        bool remove = false;
    };
    Rights rights;

public:
    // Asks the page's question and deletes the one document through the core delete.
    void delete_document(qint64 id);

private:
    doc_kinds::Kind kind_;
    QString delete_question_;
};

}  // namespace orva::views
