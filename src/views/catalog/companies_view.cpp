/*
 * Configures the shared name-only page and dialog for product companies, passing the record kind
 * that tells their rows from those of the other name masters.
 */
#include "views/catalog/companies_view.h"

namespace orva::views {

// Two ids that are easy to mix up: record_id is the product company being edited, empty when
// adding, while company_id is the company whose list it belongs to.
CompanyDialog::CompanyDialog(std::optional<qint64> record_id, qint64 company_id, QWidget* parent,
                              const std::optional<User>& user)
    : NameMasterDialog(
          masters::NameKind::ProductCompany,
          {QStringLiteral("Add Company"), QStringLiteral("Edit Company"), QStringLiteral("Company Name *")}, record_id,
          company_id, parent, user) {}

CompaniesView::CompaniesView(QWidget* parent)
    : NameMasterView(
          masters::NameKind::ProductCompany,
          setup_of(QStringLiteral("companies"), QStringLiteral("Product Companies"), QStringLiteral("+ Add Company"),
                  QStringLiteral("Search companies..."), {{QStringLiteral("Company Name"), QHeaderView::Stretch}}),
          parent) {
    load_companies();
}

void CompaniesView::load_companies(std::optional<qint64> company_id) { load(company_id); }

QDialog* CompaniesView::make_dialog(std::optional<qint64> id) { return new CompanyDialog(id, page_company(), this, current_user); }

}  // namespace orva::views
