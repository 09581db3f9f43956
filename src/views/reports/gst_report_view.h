// The GST returns page: GSTR-1, GSTR-2, GSTR-3B, GSTR-9 and GSTR-4 of the company for a period, each
// as a strip of five totals above its table, with an XLSX export of the rows of the last load.
#pragma once
#include "core/db/models.h"
#include "core/reports/gst_reports.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace orva::views {

class GstReportView : public QWidget {
    Q_OBJECT
public:
    explicit GstReportView(QWidget* parent = nullptr);

    // Keeps the company and loads the current mode again.
    void set_company_id(qint64 company_id);
    void set_user(const std::optional<orva::User>& user);
    void apply_permissions();
    void on_mode_changed(int index);
    // Reads the current mode for the From and To days and shows it.
    void load_report();
    void export_excel();

    qint64 company_id = 1;
    gst::ReturnMode current_mode = gst::ReturnMode::Gstr1;
    std::optional<orva::User> current_user;
    // The rows of the last load, with the period they were computed for.
    std::optional<gst::ReturnReport> report;

    QComboBox* mode_combo;
    QPushButton* refresh_btn;
    QPushButton* export_btn;
    QDateEdit* from_date;
    QDateEdit* to_date;
    QLabel* taxable_label;
    QLabel* cgst_label;
    QLabel* sgst_label;
    QLabel* igst_label;
    QLabel* tax_label;
    QTableWidget* table;
};

}  // namespace orva::views
