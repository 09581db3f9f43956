// The Add/Edit Supplier page: the party form with the supplier's texts and the payable as its usual
// opening balance.
#pragma once
#include "views/parties/party_form_page.h"

namespace orva::views {

class SupplierFormView : public PartyFormPage {
    Q_OBJECT
public:
    explicit SupplierFormView(QWidget* parent = nullptr);

    void load_supplier(std::optional<qint64> supplier_id, std::optional<qint64> company_id = std::nullopt);
    void save_supplier();
};

}  // namespace orva::views
