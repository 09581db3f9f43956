// The sales invoice form: customer, dates and number over the shared document form, rows that sell
// from batches, loading a stored invoice, and the save through the core's one save operation.
#pragma once
#include "views/widgets/document_form_base.h"

#include <optional>

class QDateEdit;

namespace orva::views {

class InvoiceItemRowWidget;
class MUIComboBox;

class InvoiceFormView : public DocumentFormBase {
    Q_OBJECT
public:
    explicit InvoiceFormView(QWidget* parent = nullptr);
    ~InvoiceFormView() override;

    std::optional<qint64> current_invoice_id;
    std::vector<Customer> customers_list;

    MUIComboBox* customer_combo = nullptr;
    QDateEdit* date_input = nullptr;
    QDateEdit* due_input = nullptr;
    QLineEdit* num_input = nullptr;

    void load_invoice(std::optional<qint64> invoice_id, std::optional<qint64> company = std::nullopt);
    void clear_form();
    void on_customer_changed(int index);
    void save_invoice(const QString& status = QStringLiteral("Created"));
    InvoiceItemRowWidget* row_at(int index) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    DocumentLineRow* create_row() override;
    std::optional<qint64> selected_party_id() const override;
    void lookups_loaded(const sales::DocumentLookups& lookups) override;
};

}  // namespace orva::views
