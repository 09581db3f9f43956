// "Cash / Bank Ledger": one account's statement over a period with an opening line, its movements
// and a running balance, a closing line, four figures and its workbook export.
#pragma once
#include "core/reports/books.h"
#include "views/widgets/report_frame.h"

#include <optional>

class QComboBox;
class QDateEdit;

namespace orva::views {

class CashBankLedgerView : public ReportFrame {
    Q_OBJECT
public:
    explicit CashBankLedgerView(QWidget* parent = nullptr);

    // Stores the company and refills the account list; a new company also clears the drawn ledger.
    void set_company_id(qint64 company_id);
    // Adopts and refills for a given company, then computes the chosen account's ledger.
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;

    QComboBox* account_combo = nullptr;
    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;

protected:
    void load() override { load_report(); }

private:
    void fill_accounts();
    void clear();
    void draw();

    std::optional<reports::Ledger> ledger_;
    reports::Period computed_;
    std::vector<QLabel*> strip_;
};

}  // namespace orva::views
