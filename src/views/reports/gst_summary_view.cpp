#include "views/reports/gst_summary_view.h"

#include "core/access/user_permission.h"
#include "core/common/clock.h"
#include "views/reports/gst_table.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {

GstSummaryView::GstSummaryView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    const auto top = gst_table::add_top_line(this, layout, QStringLiteral("GST Summaries"), gst::summary_mode_entries());
    mode_combo = top.mode_combo;
    refresh_btn = top.refresh_btn;
    export_btn = top.export_btn;
    const QDate today = clock::today();
    const int fy = today.month() >= 4 ? today.year() : today.year() - 1;
    const auto dates = gst_table::add_date_card(this, layout, QStringLiteral("From:"), QStringLiteral("To:"), QDate(fy, 4, 1), today);
    from_date = dates.from;
    to_date = dates.to;

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("card"));
    cards_layout = new QHBoxLayout(strip);
    layout->addWidget(strip);

    table = gst_table::make_table(this);
    table->verticalHeader()->setDefaultSectionSize(26);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(table, 1);
    setup_table_for_mode();

    connect(mode_combo, &QComboBox::currentIndexChanged, this, [this] { on_mode_changed(); });
    connect(refresh_btn, &QPushButton::clicked, this, [this] { load_report(); });
    connect(export_btn, &QPushButton::clicked, this, &GstSummaryView::export_excel);
}

void GstSummaryView::set_company_id(qint64 cid) { company_id = cid; }

void GstSummaryView::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    apply_permissions();
}

void GstSummaryView::apply_permissions() {
    export_btn->setEnabled(UserPermission::can(current_user, QStringLiteral("gst_summaries"), QStringLiteral("export")));
}

void GstSummaryView::setup_table_for_mode() {
    const int index = mode_combo->currentIndex();
    if (index >= 0) current_mode = gst::SummaryMode(index);
    const QStringList headers = gst::summary_headers(current_mode);
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    auto* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    table->setColumnWidth(0, 230);
}

void GstSummaryView::clear_summary() {
    while (QLayoutItem* item = cards_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void GstSummaryView::add_card(const QString& label, const QString& value, const QString& color) {
    auto* card = new QFrame;
    auto* col = new QVBoxLayout(card);
    auto* caption = new QLabel(label, card);
    caption->setObjectName(QStringLiteral("card_caption"));
    caption->setStyleSheet(QStringLiteral("color: #666; font-size: 11px;"));
    auto* figure = new QLabel(value, card);
    figure->setObjectName(QStringLiteral("card_value"));
    figure->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 16px;").arg(color));
    col->addWidget(caption);
    col->addWidget(figure);
    cards_layout->addWidget(card);
}

void GstSummaryView::on_mode_changed() {
    table->setRowCount(0);
    summary.reset();
    setup_table_for_mode();
    clear_summary();
    load_report();
}

void GstSummaryView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    gst::Summary s;
    try {
        s = gst::compute_summary(company_id, current_mode, from_date->date(), to_date->date());
    } catch (const std::exception& e) {
        qWarning() << "Reading the GST summary failed:" << e.what();
        dialogs::warning(this, QStringLiteral("Error"), QStringLiteral("Failed to load data:\nThe summary could not be read."));
        return;
    }
    clear_summary();
    table->setRowCount(0);
    for (const gst::Card& c : s.cards) add_card(c.label, c.value, c.color);
    cards_layout->addStretch();
    gst_table::fill(table, s.rows, [](int col, const gst::Cell&) -> Qt::Alignment {
        return col == 0 ? Qt::AlignHCenter : Qt::AlignRight;
    });
    summary = std::move(s);
}

void GstSummaryView::export_excel() {
    if (!summary || summary->rows.empty()) {
        dialogs::information(this, QStringLiteral("No Data"), QStringLiteral("Please Refresh first."));
        return;
    }
    const QString path = dialogs::save_file(this, QStringLiteral("Save Excel"), gst::summary_file_name(summary->mode),
                                            QStringLiteral("Excel Files (*.xlsx)"));
    if (path.isEmpty()) return;
    QString error;
    if (!gst::export_summary(*summary, path, &error)) {
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Could not save:\n") + error);
        return;
    }
    dialogs::information(this, QStringLiteral("Exported"), QStringLiteral("Saved to:\n") + path);
}

}  // namespace orva::views
