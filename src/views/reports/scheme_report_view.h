// "Scheme Discount Report": every sales-invoice line of a period that carried a scheme, the percentage
// worked back into rupees, grouped by invoice on screen, searched by customer and product, with its
// workbook export.
#pragma once
#include "core/reports/scheme_report.h"
#include "views/widgets/report_frame.h"

#include <optional>
#include <vector>

class QDateEdit;
class QLineEdit;

namespace orva::views {

class SchemeReportView : public ReportFrame {
    Q_OBJECT
public:
    explicit SchemeReportView(QWidget* parent = nullptr);

    // Adopts the company when one is given, then reads the period's scheme lines and shows them.
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;

    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QLineEdit* cust_search = nullptr;
    QLineEdit* prod_search = nullptr;

    // The rows of the last load, before the searches; none before the first load.
    const std::optional<std::vector<reports::SchemeRow>>& rows() const { return rows_; }

protected:
    void load() override { load_report(); }

private:
    std::vector<reports::SchemeRow> visible() const;
    void render(std::vector<reports::SchemeRow> rows);

    std::optional<std::vector<reports::SchemeRow>> rows_;
    std::vector<reports::SchemeRow> shown_;  // the rows the searches leave, as the table shows them
    std::vector<bool> heads_;                // the first row of each invoice
    reports::Period computed_;
};

}  // namespace orva::views
