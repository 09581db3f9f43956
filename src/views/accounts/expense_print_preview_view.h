// The expense voucher print document.
#pragma once
#include "views/accounts/voucher_print_preview.h"

namespace orva::views {

// Adds an expense-specific load call to the shared voucher preview; both the expense and its
// company may be absent.
class ExpensePrintPreviewView : public VoucherPrintPreview {
    Q_OBJECT
public:
    explicit ExpensePrintPreviewView(QWidget* parent = nullptr);
    void load_expense(std::optional<qint64> expense_id, std::optional<qint64> company = std::nullopt);
};

}  // namespace orva::views
