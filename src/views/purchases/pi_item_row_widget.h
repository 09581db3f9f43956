// The line row of the purchase invoice form: a purchase line with the received batch (number,
// manufacture and expiry dates, MRP), whose inputs are hidden while the batch system is off but still
// hold their values.
#pragma once
#include "views/purchases/purchase_line_row.h"

#include <QDate>

class QDateEdit;

namespace orva::views {

class PIItemRowWidget : public PurchaseLineRow {
    Q_OBJECT
public:
    PIItemRowWidget(std::shared_ptr<const std::vector<Product>> products, bool warehouse_enabled = false,
                    bool batch_enabled = true, LineRowOwner* owner = nullptr, QWidget* parent = nullptr,
                    Caches caches = {});

    bool batch_enabled = true;
    QLineEdit* batch_input = nullptr;
    QDateEdit* mfg_input = nullptr;
    QDateEdit* expiry_input = nullptr;
    QLineEdit* mrp_input = nullptr;

    QString batch_number() const override;
    QDate mfg_date() const;
    QDate expiry_date() const;

protected:
    void product_chosen() override;
    void show_fresh_kind() override;
    QWidget* last_input() const override;
    QWidget* vertical_input(QObject* watched) const override;
    QList<QWidget*> second_line_fields() const override;
};

}  // namespace orva::views
