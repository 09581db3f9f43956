// The line row of the sales invoice (and of the note by products): the document line row with a
// batch button that offers the product's batches after each pick, and the product's stock.
#pragma once
#include "views/widgets/document_line_row.h"

class QLabel;
class QPushButton;

namespace orva::views {

class InvoiceItemRowWidget : public DocumentLineRow {
    Q_OBJECT
public:
    InvoiceItemRowWidget(std::shared_ptr<const std::vector<Product>> products, bool warehouse_enabled = false,
                         bool show_stock_column = false, bool batch_enabled = true, LineRowOwner* owner = nullptr,
                         QWidget* parent = nullptr, Caches caches = {});

    bool show_stock_column = false;
    bool batch_enabled = true;
    QString selected_batch_number;

    QPushButton* batch_btn = nullptr;
    QLabel* stock_lbl = nullptr;

    void open_batch_dialog();
    // "Batch: <number>" in the chosen look, as a stored line shows its batch.
    void show_stored_batch(const QString& number);
    QString batch_number() const override { return selected_batch_number; }

protected:
    void product_cleared() override;
    void product_chosen() override;
    void show_fresh_kind() override;
    QList<QWidget*> second_line_fields() const override;

private:
    void set_batch_look(bool chosen);
};

}  // namespace orva::views
