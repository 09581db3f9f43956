// "Profit & Loss (P&L) Statement": net sales, net purchases, gross profit, expenses by head and
// net profit of a period on four cards and a particulars table, with its workbook export.
#pragma once
#include "core/reports/profit_loss.h"
#include "views/widgets/report_frame.h"

#include <optional>

class QDateEdit;

namespace orva::views {

class ProfitLossView : public ReportFrame {
    Q_OBJECT
public:
    explicit ProfitLossView(QWidget* parent = nullptr);

    // Adopts the company when one is given, then computes and draws.
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;

    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QPushButton* export_btn = nullptr;
    QLabel* lbl_rev = nullptr;
    QLabel* lbl_cogs = nullptr;
    QLabel* lbl_exp = nullptr;
    QLabel* lbl_profit = nullptr;

    const std::vector<reports::PlRow>& rows() const { return rows_; }

protected:
    void load() override { load_report(); }

private:
    void show_statement(const reports::ProfitLoss& pl, const reports::Period& p);
    QLabel* add_card(class QHBoxLayout* row, const QString& caption, const QString& tint);

    std::vector<reports::PlRow> rows_;
    reports::Period computed_;
};

}  // namespace orva::views
