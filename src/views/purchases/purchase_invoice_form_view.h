// The purchase invoice form: the purchase form with an editable number, rows that receive batches
// (number, dates, MRP), the order an invoice came from kept through edits, and the save through the
// core's purchase invoice save.
#pragma once
#include "views/purchases/purchase_form_base.h"

namespace orva::views {

class PIItemRowWidget;

class PurchaseInvoiceFormView : public PurchaseFormBase {
    Q_OBJECT
public:
    explicit PurchaseInvoiceFormView(QWidget* parent = nullptr);
    ~PurchaseInvoiceFormView() override;

    std::optional<qint64> source_po_id;
    QList<QLabel*> batch_headers;

    void load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company = std::nullopt);
    void save_invoice(const QString& status = QStringLiteral("Created")) { save_document(status); }
    PIItemRowWidget* row_at(int index) const;

protected:
    DocumentLineRow* create_row() override;
    QString proposed_number() const override;
    purchases::SaveOutcome save_draft(const purchases::PurchaseDraft& draft) override;
    void complete_line(DocumentLineRow* row, purchases::PurchaseLineDraft& line) override;
    QWidget* last_header_input() const override;
    void lookups_loaded(const sales::DocumentLookups& lookups) override;
    SchemeMessages scheme_messages() const override;
};

}  // namespace orva::views
