// "Expense Report": the company's expense vouchers of a period, narrowed to one head and one account,
// one row per voucher with a TOTAL row, four figures and its workbook export.
#pragma once
#include "core/reports/books.h"
#include "views/widgets/report_frame.h"

#include <optional>

class QComboBox;
class QDateEdit;

namespace orva::views {

class ExpenseReportView : public ReportFrame {
    Q_OBJECT
public:
    explicit ExpenseReportView(QWidget* parent = nullptr);

    // Stores the company and refills both lists; a new company also clears the drawn report.
    void set_company_id(qint64 company_id);
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;

    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QComboBox* category_combo = nullptr;
    QComboBox* account_combo = nullptr;

protected:
    void load() override { load_report(); }

private:
    void fill_lists();
    void clear();
    void draw();

    std::optional<std::vector<reports::ExpenseRow>> rows_;
    reports::Period computed_;
    reports::ExpenseFilter computed_filter_;
    std::vector<QLabel*> strip_;
};

}  // namespace orva::views
