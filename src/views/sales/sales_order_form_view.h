// The sales order form: the customer document form with its own series and rows that name no batch,
// stock or warehouse, loading a stored order, and the save through the core's one order save.
#pragma once
#include "views/sales/customer_document_form.h"

#include <optional>

namespace orva::views {

class SOItemRowWidget;

class SalesOrderFormView : public CustomerDocumentForm {
    Q_OBJECT
public:
    explicit SalesOrderFormView(QWidget* parent = nullptr);
    ~SalesOrderFormView() override;

    std::optional<qint64> current_so_id;

    void load_so(std::optional<qint64> so_id, std::optional<qint64> company = std::nullopt);
    void save_so(const QString& status = QStringLiteral("Created"));
    SOItemRowWidget* row_at(int index) const;

protected:
    DocumentLineRow* create_row() override;
    QString proposed_number() const override;
    void lookups_loaded(const sales::DocumentLookups& lookups) override;

private:
    void drop_stock_columns();
};

}  // namespace orva::views
