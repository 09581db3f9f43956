// "Stock Position Summary": every product's opening stock, purchases, sales, returns both ways and
// closing stock at the end of a chosen day, by warehouse, in base or largest units, or per batch
// number, with its workbook export.
#pragma once
#include "core/reports/stock_position.h"
#include "views/widgets/report_frame.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace orva::views {

class StockPositionReportView : public ReportFrame {
    Q_OBJECT
public:
    explicit StockPositionReportView(QWidget* parent = nullptr);

    // Adopts the company when one is given, refreshes its lists, reads the stock and shows it.
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;

    bool warehouse_enabled = false;

    QLineEdit* search_input = nullptr;
    QComboBox* cat_combo = nullptr;
    QLabel* wh_label = nullptr;
    QComboBox* wh_combo = nullptr;
    QDateEdit* as_of_date = nullptr;
    QComboBox* show_combo = nullptr;
    QCheckBox* largest_unit_chk = nullptr;
    QCheckBox* in_stock_only_chk = nullptr;
    QCheckBox* show_batches_chk = nullptr;

    // The rows of the last load, before the filters; none before the first load.
    const std::optional<std::vector<reports::StockRow>>& rows() const { return rows_; }

protected:
    void load() override { load_report(); }

private:
    void refresh_categories();
    void refresh_warehouses();
    void setup_table_headers();
    reports::StockFilter current_filter(bool match_batch_number) const;
    void apply_filter();
    void populate_table(std::vector<reports::StockRow> rows);

    std::optional<std::vector<reports::StockRow>> rows_;
    std::vector<reports::StockRow> shown_;  // the rows the filters leave, as the table shows them
    bool batch_rows_ = false;  // whether the rows held are batch rows
    QDate computed_as_of_;
};

}  // namespace orva::views
