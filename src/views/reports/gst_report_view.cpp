#include "views/reports/gst_report_view.h"

#include "core/common/clock.h"
#include "views/reports/gst_table.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace orva::views {

GstReportView::GstReportView(QWidget* parent)
    : ReportFrame(QStringLiteral("GST Tax Reports"), QStringLiteral("gst_report"), {}, parent) {
    mode_combo = new QComboBox;
    mode_combo->addItems(gst::return_mode_entries());
    title_bar()->insertWidget(2, mode_combo);  // after the title and its stretch, before the buttons
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From Date:"), QDate(today.year(), today.month(), 1));
    to_date = add_date(QStringLiteral("To Date:"), today);
    filters()->addStretch(1);
    strip = add_strip({QStringLiteral("Taxable Value:"), QStringLiteral("Total CGST:"), QStringLiteral("Total SGST:"),
                       QStringLiteral("Total IGST:"), QStringLiteral("Total GST Tax:")});
    for (QLabel* value : strip) value->setText(QStringLiteral("0.00"));
    add_table({}, -1);
    table()->setAlternatingRowColors(true);
    connect(mode_combo, &QComboBox::currentIndexChanged, this, &GstReportView::on_mode_changed);
    // Nothing is computed before the page is handed its company.
}

void GstReportView::set_company_id(qint64 cid) {
    company_id = cid;
    load_report();
}

void GstReportView::on_mode_changed(int index) {
    if (index < 0 || index > int(gst::ReturnMode::Gstr4)) return;
    current_mode = gst::ReturnMode(index);
    load_report();
}

void GstReportView::load_report() {
    gst::ReturnReport r;
    try {
        r = gst::compute_return(company_id, current_mode, from_date->date(), to_date->date());
    } catch (const std::exception& e) {
        show_read_error(e);  // the page keeps what it showed
        return;
    }
    QTableWidget* t = table();
    t->clear();
    t->setColumnCount(int(r.headers.size()));
    t->setHorizontalHeaderLabels(r.headers);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gst_table::fill(t, r.rows, [](int, const gst::Cell& c) { return c.is_number() ? Qt::AlignRight : Qt::AlignLeft; },
                    QStringLiteral("#0057b8"));
    const double figures[] = {r.strip.taxable, r.strip.cgst, r.strip.sgst, r.strip.igst, r.strip.tax};
    for (size_t i = 0; i < strip.size(); ++i) strip[i]->setText(gst::fmt(figures[i]));
    report = std::move(r);
}

void GstReportView::export_excel() {
    const QString title = QStringLiteral("Export GST Report");
    if (!report || report->rows.empty()) {
        dialogs::warning(this, title, QStringLiteral("No data available to export."));
        return;
    }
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
