/*
 * Computes one GST summary for the selected mode and period, shows it as a row of cards above a
 * table and exports the summary it holds. Changing the mode sets the new headers, drops the old
 * summary and its cards, and then loads, while setting the company starts no load. The table reads
 * its cells from the rows inside summary, so the model has to release them before summary is reset
 * or replaced.
 */
#include "views/reports/gst_summary_view.h"

#include "core/common/clock.h"
#include "views/reports/gst_table.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayoutItem>
#include <QTableView>
#include <QVBoxLayout>

namespace orva::views {

GstSummaryView::GstSummaryView(QWidget* parent)
    : ReportFrame(QStringLiteral("GST Summaries"), QStringLiteral("gst_summaries"), {}, parent) {
    mode_combo = new QComboBox;
    mode_combo->addItems(gst::summary_mode_entries());
    title_bar()->insertWidget(3, mode_combo);  // after the title, its busy label and the stretch
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From:"), reports::financial_year_start(today));
    to_date = add_date(QStringLiteral("To:"), today);
    filters()->addStretch(1);

    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("card"));
    cards_layout = new QHBoxLayout(strip);
    body()->addWidget(strip);

    add_view({}, -1);
    view()->setAlternatingRowColors(true);
    view()->verticalHeader()->setDefaultSectionSize(26);
    // The combo is already filled but its signal is connected only below, so this first call sets
    // mode and headers without starting a load.
    setup_table_for_mode();
    connect(mode_combo, &QComboBox::currentIndexChanged, this, [this] { on_mode_changed(); });
}

void GstSummaryView::set_company_id(qint64 cid) {
    if (cid != company_id) discard();  // figures of the company before are not shown
    company_id = cid;
}

// Takes the mode from the combo's index, so the entries must follow the enum's order; an index of
// -1 keeps the earlier mode. The headers go in before column 0 gets its own resize mode and width,
// because the column must exist by then.
void GstSummaryView::setup_table_for_mode() {
    const int index = mode_combo->currentIndex();
    if (index >= 0) current_mode = gst::SummaryMode(index);
    const QStringList headers = gst::summary_headers(current_mode);
    rows_model()->set_headers(headers);
    QTableView* t = view();
    auto* header = t->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    t->setColumnWidth(0, 230);
}

void GstSummaryView::clear_summary() {
    // takeAt() hands over the layout item, and deleting that does not delete the widget it holds,
    // so both are deleted. The trailing stretch is an item without a widget: deleting the null
    // pointer does nothing, and removing the item keeps stretches from piling up with each load.
    while (QLayoutItem* item = cards_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void GstSummaryView::add_card(const QString& label, const QString& value, const QString& color) {
    // Both labels are children of the card, so clear_summary() frees them by deleting the card.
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
    setup_table_for_mode();  // the model lets go of the rows before they go
    summary.reset();
    clear_summary();
    load_report();
}

void GstSummaryView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    const qint64 company = company_id;
    const gst::SummaryMode mode = current_mode;
    const QDate from = from_date->date(), to = to_date->date();
    compute<gst::Summary>([company, mode, from, to] { return gst::compute_summary(company, mode, from, to); },
                          [this](gst::Summary s) { show_summary(std::move(s)); });
}

void GstSummaryView::show_summary(gst::Summary s) {
    clear_summary();
    rows_model()->clear();  // the model lets go of the rows before they go
    summary = std::move(s);
    for (const gst::Card& c : summary->cards) add_card(c.label, c.value, c.color);
    // Placed after the cards, the stretch takes the spare width and keeps them together at the
    // start of the row.
    cards_layout->addStretch();
    gst_table::show(rows_model(), rows_model()->headers(), summary->rows, [](int col, const gst::Cell&) -> Qt::Alignment {
        return col == 0 ? Qt::AlignHCenter : Qt::AlignRight;
    });
}

void GstSummaryView::export_excel() {
    if (!summary || summary->rows.empty()) {
        dialogs::information(this, QStringLiteral("No Data"), QStringLiteral("Please Refresh first."));
        return;
    }
    // The suggested name follows the mode of the summary held, and an empty path ends the export
    // with nothing written.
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
