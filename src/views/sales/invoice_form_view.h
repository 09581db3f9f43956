// The sales invoice form: the customer document form with rows that sell from batches and from the
// warehouses, loading a stored invoice, and the save through the core's one save operation.
#pragma once
#include "views/sales/customer_document_form.h"

#include <optional>

namespace orva::views {

class InvoiceItemRowWidget;

class InvoiceFormView : public CustomerDocumentForm {
    Q_OBJECT
public:
    explicit InvoiceFormView(QWidget* parent = nullptr);
    ~InvoiceFormView() override;

    std::optional<qint64> current_invoice_id;

    void load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company = std::nullopt);
    void save_invoice(const QString& status = QStringLiteral("Created"));
    InvoiceItemRowWidget* row_at(int index) const;

protected:
    DocumentLineRow* create_row() override;
    QString proposed_number() const override;
};

}  // namespace orva::views
