/*
 * Supplies the unit texts, column and NameKind::Unit to the shared name master classes, which do
 * the listing and editing; the page's make_dialog connects the two classes here.
 */
#include "views/catalog/units_view.h"

namespace orva::views {

UnitDialog::UnitDialog(std::optional<qint64> record_id, qint64 company_id, QWidget* parent,
                        const std::optional<User>& user)
    : NameMasterDialog(masters::NameKind::Unit,
                       {QStringLiteral("Add Unit"), QStringLiteral("Edit Unit"), QStringLiteral("Unit Name *")},
                       record_id, company_id, parent, user) {}

UnitsView::UnitsView(QWidget* parent)
    : NameMasterView(masters::NameKind::Unit,
                     setup_of(QStringLiteral("units"), QStringLiteral("Units"), QStringLiteral("+ Add Unit"),
                             QStringLiteral("Search units..."), {{QStringLiteral("Unit Name"), QHeaderView::Stretch}}),
                     parent) {
    // Called here and not in a base constructor, where virtual calls would not yet reach
    // UnitsView's overrides.
    load_units();
}

void UnitsView::load_units(std::optional<qint64> company_id) { load(company_id); }

// No id opens the dialog for a new unit, an id for that record, under the page's present company
// and user.
QDialog* UnitsView::make_dialog(std::optional<qint64> id) { return new UnitDialog(id, page_company(), this, current_user); }

}  // namespace orva::views
