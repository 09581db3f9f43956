#include "views/reports/gst_report_view.h"

#include "core/access/user_permission.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "views/reports/gst_table.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {

GstReportView::GstReportView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    const auto top = gst_table::add_top_line(this, layout, QStringLiteral("GST Tax Reports"), gst::return_mode_entries());
    mode_combo = top.mode_combo;
    refresh_btn = top.refresh_btn;
    export_btn = top.export_btn;
    const QDate today = clock::today();
    const auto dates = gst_table::add_date_card(this, layout, QStringLiteral("From Date:"), QStringLiteral("To Date:"),
                                                QDate(today.year(), today.month(), 1), today);
    from_date = dates.from;
    to_date = dates.to;

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("card"));
    auto* strip_row = new QHBoxLayout(strip);
    auto figure = [&](const QString& caption) {
        strip_row->addWidget(new QLabel(caption, strip));
        auto* value = new QLabel(QStringLiteral("0.00"), strip);
        value->setStyleSheet(QStringLiteral("font-weight: bold;"));
        strip_row->addWidget(value);
        strip_row->addSpacing(16);
        return value;
    };
    taxable_label = figure(QStringLiteral("Taxable Value:"));
    cgst_label = figure(QStringLiteral("Total CGST:"));
    sgst_label = figure(QStringLiteral("Total SGST:"));
    igst_label = figure(QStringLiteral("Total IGST:"));
    tax_label = figure(QStringLiteral("Total GST Tax:"));
    strip_row->addStretch();
    layout->addWidget(strip);

    table = gst_table::make_table(this);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(table, 1);

    connect(mode_combo, &QComboBox::currentIndexChanged, this, &GstReportView::on_mode_changed);
    connect(refresh_btn, &QPushButton::clicked, this, [this] { load_report(); });
    connect(export_btn, &QPushButton::clicked, this, &GstReportView::export_excel);
    load_report();
}

void GstReportView::set_company_id(qint64 cid) {
    company_id = cid;
    load_report();
}

void GstReportView::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    apply_permissions();
}

void GstReportView::apply_permissions() {
    export_btn->setEnabled(UserPermission::can(current_user, QStringLiteral("gst_report"), QStringLiteral("export")));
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
        // The page keeps what it showed; the console gets the detail.
        qWarning() << "Reading the GST return failed:" << e.what();
        dialogs::warning(this, QStringLiteral("GST Tax Reports"), QStringLiteral("The report could not be read."));
        return;
    }
    table->clear();
    table->setColumnCount(r.headers.size());
    table->setHorizontalHeaderLabels(r.headers);
    gst_table::fill(table, r.rows,
                    [](int, const gst::Cell& c) { return c.is_number() ? Qt::AlignRight : Qt::AlignLeft; },
                    QStringLiteral("#0057b8"));
    taxable_label->setText(gst::fmt(r.strip.taxable));
    cgst_label->setText(gst::fmt(r.strip.cgst));
    sgst_label->setText(gst::fmt(r.strip.sgst));
    igst_label->setText(gst::fmt(r.strip.igst));
    tax_label->setText(gst::fmt(r.strip.tax));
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
