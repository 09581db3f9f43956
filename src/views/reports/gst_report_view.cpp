/*
 * Computes one GST return for the chosen mode, company and period and shows its rows in a table
 * with five totals above it. A new company, a new mode or a refresh goes through load_report(),
 * which passes copies of the inputs to the computation and hands the result to show_report(). The
 * table draws straight from the rows held in report, so the model must be emptied before report is
 * replaced. The export writes that same held report.
 */
#include "views/reports/gst_report_view.h"

#include "core/common/clock.h"
#include "views/reports/gst_table.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace orva::views {

GstReportView::GstReportView(QWidget* parent)
    : ReportFrame(QStringLiteral("GST Tax Reports"), QStringLiteral("gst_report"), {}, parent) {
    mode_combo = new QComboBox;
    mode_combo->addItems(gst::return_mode_entries());
    title_bar()->insertWidget(3, mode_combo);  // after the title, its busy label and the stretch, before the buttons
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From Date:"), QDate(today.year(), today.month(), 1));
    to_date = add_date(QStringLiteral("To Date:"), today);
    filters()->addStretch(1);
    strip = add_strip({QStringLiteral("Taxable Value:"), QStringLiteral("Total CGST:"), QStringLiteral("Total SGST:"),
                       QStringLiteral("Total IGST:"), QStringLiteral("Total GST Tax:")});
    for (QLabel* value : strip) value->setText(QStringLiteral("0.00"));
    add_view({}, -1);
    view()->setAlternatingRowColors(true);
    // Connected after the combo is filled, because adding the first entries moves its index from
    // -1 to 0 and would start a load during construction.
    connect(mode_combo, &QComboBox::currentIndexChanged, this, &GstReportView::on_mode_changed);
    // Nothing is computed before the page is handed its company.
}

void GstReportView::set_company_id(qint64 cid) {
    company_id = cid;
    load_report();
}

void GstReportView::on_mode_changed(int index) {
    // A combo without a selection reports -1. The index is cast directly to the enum, so the
    // entries have to follow the enum's order, with Gstr4 last.
    if (index < 0 || index > int(gst::ReturnMode::Gstr4)) return;
    current_mode = gst::ReturnMode(index);
    load_report();
}

void GstReportView::load_report() {
    const qint64 cid = company_id;
    const gst::ReturnMode mode = current_mode;
    const QDate from = from_date->date(), to = to_date->date();
    compute<gst::ReturnReport>([cid, mode, from, to] { return gst::compute_return(cid, mode, from, to); },
                               [this](gst::ReturnReport r) { show_report(std::move(r)); });
}

void GstReportView::show_report(gst::ReturnReport r) {
    rows_model()->clear();  // the model lets go of the rows before they go
    report = std::move(r);
    gst_table::show(rows_model(), report->headers, report->rows,
                    [](int, const gst::Cell& c) { return c.is_number() ? Qt::AlignRight : Qt::AlignLeft; },
                    QStringLiteral("#0057b8"));
    view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    const gst::Heads& h = report->strip;
    // In the order of the captions given to add_strip(): strip[i] takes figures[i], so a caption
    // added there needs its figure here.
    const double figures[] = {h.taxable, h.cgst, h.sgst, h.igst, h.tax};
    for (size_t i = 0; i < strip.size(); ++i) strip[i]->setText(gst::fmt(figures[i]));
}

void GstReportView::export_excel() {
    const QString title = QStringLiteral("Export GST Report");
    if (!report || report->rows.empty()) {
        dialogs::warning(this, title, QStringLiteral("No data available to export."));
        return;
    }
    // The name comes from the mode stored in the report, not from current_mode, which may already
    // be ahead while a newly chosen return is being computed.
    const QString path = dialogs::save_file(this, QStringLiteral("Save GST Report"),
                                            gst::return_file_name(report->mode, clock::today()),
                                            QStringLiteral("Excel Worksheets (*.xlsx)"));
    if (path.isEmpty()) return;
    QString error;
    if (!gst::export_return(*report, path, clock::now_local(), &error)) {
        dialogs::critical(this, QStringLiteral("Export Error"), QStringLiteral("Could not export report to Excel:\n") + error);
        return;
    }
    dialogs::information(this, title, QStringLiteral("Report successfully exported to:\n") + path);
}

}  // namespace orva::views
