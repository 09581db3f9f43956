// The GST summaries page: eight tax-wise summaries of the period and the summaries by HSN code, tax
// rate, state, party and reverse charge, each as a row of cards above a table, with an XLSX export.
#pragma once
#include "core/reports/gst_reports.h"
#include "views/widgets/report_frame.h"

#include <optional>

namespace orva::views {

class GstSummaryView : public ReportFrame {
    Q_OBJECT
public:
    explicit GstSummaryView(QWidget* parent = nullptr);

    // Keeps the company; loads nothing.
    void set_company_id(qint64 company_id);
    // Adopts the company when one is given, then computes and shows the current mode.
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void on_mode_changed();
    void setup_table_for_mode();
    void clear_summary();
    void add_card(const QString& label, const QString& value, const QString& color = QStringLiteral("#222"));
    void export_excel() override;

    gst::SummaryMode current_mode = gst::SummaryMode::GstSummary;
    // What the page shows: the last successful load of the current mode.
    std::optional<gst::Summary> summary;

    QComboBox* mode_combo;
    QDateEdit* from_date;
    QDateEdit* to_date;
    QHBoxLayout* cards_layout;

protected:
    void load() override { load_report(); }

private:
    void show_summary(gst::Summary s);
};

}  // namespace orva::views
