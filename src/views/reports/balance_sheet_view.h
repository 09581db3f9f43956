// "Balance Sheet": assets against liabilities and equity as of a day, in two tables, with the
// balanced line and its workbook export.
#pragma once
#include "core/reports/books.h"
#include "views/widgets/report_frame.h"

#include <optional>

class QDateEdit;

namespace orva::views {

class BalanceSheetView : public ReportFrame {
    Q_OBJECT
public:
    explicit BalanceSheetView(QWidget* parent = nullptr);

    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;

    QDateEdit* as_of_date = nullptr;
    QTableWidget* assets_table = nullptr;
    QTableWidget* liabilities_table = nullptr;

protected:
    void load() override { load_report(); }

private:
    void show_sheet(reports::BalanceSheet sheet, const QDate& as_of);

    std::optional<reports::BalanceSheet> sheet_;
    QDate computed_;
};

}  // namespace orva::views
