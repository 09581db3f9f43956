// The GST returns page: GSTR-1, GSTR-2, GSTR-3B, GSTR-9 and GSTR-4 of the company for a period, each
// as a strip of five totals above its table, with an XLSX export of the rows of the last load.
#pragma once
#include "core/reports/gst_reports.h"
#include "views/widgets/report_frame.h"

#include <optional>
#include <vector>

namespace orva::views {

class GstReportView : public ReportFrame {
    Q_OBJECT
public:
    explicit GstReportView(QWidget* parent = nullptr);

    // Keeps the company and loads the current mode again.
    void set_company_id(qint64 company_id);
    void on_mode_changed(int index);
    // Reads the current mode for the From and To days and shows it.
    void load_report();
    void export_excel() override;

    gst::ReturnMode current_mode = gst::ReturnMode::Gstr1;
    // The rows of the last load, with the period they were computed for.
    std::optional<gst::ReturnReport> report;

    QComboBox* mode_combo;
    QDateEdit* from_date;
    QDateEdit* to_date;
    // "Taxable Value:", "Total CGST:", "Total SGST:", "Total IGST:", "Total GST Tax:"
    std::vector<QLabel*> strip;

protected:
    void load() override { load_report(); }

private:
    void show_report(gst::ReturnReport r);
};

}  // namespace orva::views
