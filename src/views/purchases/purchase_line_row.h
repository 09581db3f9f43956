// The line row of the purchase forms: the document line row defaulting to the purchase rates, with
// the keyboard hand-over at the row's last shown input. The invoice row adds the received batch.
#pragma once
#include "views/widgets/document_line_row.h"

namespace orva::views {

class PurchaseLineRow : public DocumentLineRow {
    Q_OBJECT
public:
    PurchaseLineRow(std::shared_ptr<const std::vector<Product>> products, bool warehouse_enabled, LineRowOwner* owner,
                    QWidget* parent = nullptr, Caches caches = {});

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    std::optional<double> unit_default_rate(qint64 unit_id) const override;
    // Tab in the last shown input hands the row over to the form.
    virtual QWidget* last_input() const;
    // Further inputs in which Up and Down are taken (and announced) rather than acted on.
    virtual QWidget* vertical_input(QObject* watched) const { Q_UNUSED(watched); return nullptr; }
};

}  // namespace orva::views
