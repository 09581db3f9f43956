/*
 * Configures the shared name-only page and dialog for categories: it supplies their texts and
 * record kind, and hands the page's company and user to the dialog.
 */
#include "views/catalog/categories_view.h"

namespace orva::views {

CategoryDialog::CategoryDialog(std::optional<qint64> record_id, qint64 company_id, QWidget* parent,
                                const std::optional<User>& user)
    : NameMasterDialog(
          masters::NameKind::Category,
          {QStringLiteral("Add Category"), QStringLiteral("Edit Category"), QStringLiteral("Category Name *")},
          record_id, company_id, parent, user) {}

CategoriesView::CategoriesView(QWidget* parent)
    : NameMasterView(
          masters::NameKind::Category,
          setup_of(QStringLiteral("categories"), QStringLiteral("Categories"), QStringLiteral("+ Add Category"),
                  QStringLiteral("Search categories..."), {{QStringLiteral("Category Name"), QHeaderView::Stretch}}),
          parent) {
    // Called in the body because the base has by then stored the record kind that fetch_rows
    // reads.
    load_categories();
}

void CategoriesView::load_categories(std::optional<qint64> company_id) { load(company_id); }

// No id opens the dialog for adding, an id for editing.
QDialog* CategoriesView::make_dialog(std::optional<qint64> id) { return new CategoryDialog(id, page_company(), this, current_user); }

}  // namespace orva::views
