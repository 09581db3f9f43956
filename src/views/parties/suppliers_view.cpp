/*
 * Lists one company's suppliers page by page on top of PagedListPage, which calls back here for
 * the rows, the row buttons and the deletes. Reading, deleting and exporting are handed to the
 * party_list functions with PartyKind::Supplier. Adding, editing and importing are only announced
 * as signals, for the page's owner to act on.
 */
#include "views/parties/suppliers_view.h"

#include "views/parties/party_list_actions.h"

#include <QPushButton>
#include <QToolButton>

namespace orva::views {

using parties::PartyKind;

namespace {
PagedListPage::Setup supplier_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("suppliers");
    s.title = QStringLiteral("Suppliers");
    s.search_placeholder = QStringLiteral("🔍 Search suppliers by name or phone...");
    s.columns = {{QStringLiteral("Name")}, {QStringLiteral("Email")}, {QStringLiteral("Phone")}, {QStringLiteral("Address")}};
    s.check_column = false;
    s.plural = QStringLiteral("suppliers");
    s.singular = QStringLiteral("supplier");
    return s;
}
}  // namespace

// The three buttons are stored before the first load, because fetch_rows() calls
// apply_permissions(), which dereferences them. Add and import are wired signal to signal, so a
// click leaves the page without any work done here.
SuppliersView::SuppliersView(QWidget* parent) : PagedListPage(supplier_setup(), parent) {
    const party_list::TopButtons b = party_list::add_top_buttons(this, QStringLiteral("Add Supplier"));
    export_btn = b.export_btn;
    import_btn = b.import_btn;
    add_btn = b.add_btn;
    connect(add_btn, &QPushButton::clicked, this, &SuppliersView::add_supplier_clicked);
    connect(import_btn, &QPushButton::clicked, this, &SuppliersView::import_suppliers_clicked);
    connect(export_btn, &QPushButton::clicked, this, &SuppliersView::_export_excel);
    load_suppliers(1);
}

void SuppliersView::apply_permissions() {
    PagedListPage::apply_permissions();
    add_btn->setEnabled(can(QStringLiteral("create")));
    import_btn->setEnabled(can(QStringLiteral("import")));
    export_btn->setEnabled(can(QStringLiteral("export")));
}

// The rights are applied anew with every fetch. The returned job holds copies of its arguments and
// no pointer to the page, so it can run after this call has returned and touches no widget.
PagedListPage::RowsJob SuppliersView::fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) {
    apply_permissions();
    return [company, search, page, rows_per_page] {
        return party_list::rows_of(PartyKind::Supplier, company, search, page, rows_per_page);
    };
}

// The id is copied out of the row, since the click handlers outlive the reference. A missing right
// is passed on as false for that button.
void SuppliersView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    const qint64 id = row.id;
    QToolButton* edit = action_button(cell, QStringLiteral("edit_row_btn"), QStringLiteral("fa5s.edit"), QColor(0x00, 0x57, 0xb8),
                                      QStringLiteral("Edit"), can(QStringLiteral("edit")));
    QToolButton* del = action_button(cell, QStringLiteral("delete_row_btn"), QStringLiteral("fa5s.trash-alt"),
                                     QColor(0xb9, 0x1c, 0x1c), QStringLiteral("Delete"), can(QStringLiteral("delete")));
    connect(edit, &QToolButton::clicked, this, [this, id] { emit edit_supplier_clicked(id); });
    connect(del, &QToolButton::clicked, this, [this, id] { delete_supplier(id); });
}

void SuppliersView::delete_supplier(qint64 id) {
    party_list::delete_single(this, PartyKind::Supplier, id, QStringLiteral("Are you sure you want to delete this supplier?"));
}

bool SuppliersView::delete_records(const QList<qint64>& ids) {
    return party_list::delete_and_report(this, PartyKind::Supplier, ids);
}

void SuppliersView::_export_excel() {
    party_list::export_all(this, PartyKind::Supplier, QStringLiteral("Export Suppliers"), QStringLiteral("suppliers_export.xlsx"));
}

}  // namespace orva::views
