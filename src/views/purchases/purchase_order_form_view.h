// The purchase order form: the purchase form with a number that is proposed and not typed, rows
// without batches, and the save through the core's purchase order save. Orders move no stock.
#pragma once
#include "views/purchases/purchase_form_base.h"

namespace orva::views {

class POItemRowWidget;

class PurchaseOrderFormView : public PurchaseFormBase {
    Q_OBJECT
public:
    explicit PurchaseOrderFormView(QWidget* parent = nullptr);
    ~PurchaseOrderFormView() override;

    void load_po(std::optional<qint64> po_id, std::optional<qint64> company = std::nullopt);
    void save_po(const QString& status = QStringLiteral("Created")) { save_document(status); }
    POItemRowWidget* row_at(int index) const;

protected:
    DocumentLineRow* create_row() override;
    QString proposed_number() const override;
    purchases::SaveOutcome save_draft(const purchases::PurchaseDraft& draft) override;
    QWidget* last_header_input() const override;
    SchemeMessages scheme_messages() const override;
};

}  // namespace orva::views
