/*
 * Fits the shared party import page to suppliers by supplying the texts, columns, layout, matching
 * and import call, while PartyImportPage draws the preview from them.
 */
#include "views/data/import_suppliers_view.h"

#include "core/data/party_import.h"

namespace orva::views {

// Suppliers have one column beyond the shared ones, Opening Balance at 12, which must stay in step
// with the key added in preview_keys().
ImportSuppliersView::ImportSuppliersView(QWidget* parent)
    : PartyImportPage(party_texts(QStringLiteral("Suppliers"), QStringLiteral("suppliers"), QStringLiteral("Back to Suppliers")),
                      {"Action", "Name", "Email", "Phone", "Address", "City", "State", "State Code", "PIN Code", "Country",
                       "GSTIN", "PAN", "Opening Balance"},
                      28, party_badges(), {}, parent) {}

const imports::Layout& ImportSuppliersView::layout() const { return imports::supplier_layout(); }
QStringList ImportSuppliersView::preview_keys() const { return party_keys() + QStringList{"opening_balance"}; }
std::vector<bool> ImportSuppliersView::matches() const { return imports::preview_suppliers(company_id, *parsed_data); }
std::function<QString(const imports::Progress&)> ImportSuppliersView::make_run() {
    // The records handle, company and user are captured when the job is made, so changing the
    // page's company afterwards does not redirect it.
    return [records = parsed_data, company = company_id, user = current_user](const imports::Progress& p) {
        return party_result(imports::import_suppliers(*records, company, user, p), QStringLiteral("suppliers"));
    };
}
bool ImportSuppliersView::write_sample(const QString& path, QString* error) { return imports::write_supplier_sample(path, error); }

}  // namespace orva::views
