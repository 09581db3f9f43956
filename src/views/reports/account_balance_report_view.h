// "Cash & Bank Account Balance Report": every cash and bank account's opening, movements by kind and
// closing over a period, narrowed to cash or bank accounts, with its workbook export.
#pragma once
#include "core/reports/books.h"
#include "views/widgets/report_frame.h"

#include <optional>

class QComboBox;
class QDateEdit;

namespace orva::views {

class AccountBalanceReportView : public ReportFrame {
    Q_OBJECT
public:
    explicit AccountBalanceReportView(QWidget* parent = nullptr);

    // Adopts the company when one is given, then computes and draws.
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;

    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QComboBox* type_combo = nullptr;

protected:
    void load() override { load_report(); }

private:
    void draw();
    std::vector<reports::AccountBalanceRow> visible() const;

    std::optional<std::vector<reports::AccountBalanceRow>> rows_;
    reports::Period computed_;  // the period the rows were computed for
    std::vector<QLabel*> strip_;
};

}  // namespace orva::views
