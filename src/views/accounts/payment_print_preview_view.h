// The payment and receipt voucher print document.
#pragma once
#include "views/accounts/voucher_print_preview.h"

namespace orva::views {

class PaymentPrintPreviewView : public VoucherPrintPreview {
    Q_OBJECT
public:
    explicit PaymentPrintPreviewView(QWidget* parent = nullptr);
    void load_payment(std::optional<qint64> payment_id, std::optional<qint64> company = std::nullopt);
};

}  // namespace orva::views
