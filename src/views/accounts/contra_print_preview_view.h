// The contra voucher print document of a fund transfer.
#pragma once
#include "views/accounts/voucher_print_preview.h"

namespace orva::views {

class ContraPrintPreviewView : public VoucherPrintPreview {
    Q_OBJECT
public:
    explicit ContraPrintPreviewView(QWidget* parent = nullptr);
    void load_transfer(std::optional<qint64> transfer_id, std::optional<qint64> company = std::nullopt);
};

}  // namespace orva::views
