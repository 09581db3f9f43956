/*
 * A dialog that lists the batches of one product and lets the user pick one, by the Select button
 * or a double click. Both ways go through choose(), which sets selected_batch and then accepts the
 * dialog; Cancel rejects it without touching selected_batch. Table row r stands for batch r
 * throughout, so the table must keep the order of the list.
 */
#include "views/catalog/select_batch_dialog.h"
#include "views/widgets/column_fit.h"

#include "core/stock/batch_picker.h"
#include "views/widgets/no_focus_delegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {

SelectBatchDialog::SelectBatchDialog(const QString& product_name,
                                     const std::vector<batchsystem::BatchListEntry>& batches, QWidget* parent)
    : QDialog(parent), batches_(batches) {
    setWindowTitle(QStringLiteral("Select Batch — ") + product_name);
    setMinimumSize(840, 380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    heading_label = new QLabel(this);
    heading_label->setTextFormat(Qt::RichText);
    // The label reads its text as HTML, so the name is escaped: a name holding "<b>" would
    // otherwise change the formatting instead of being shown.
    heading_label->setText(QStringLiteral("<b>Batches for:</b> ") + product_name.toHtmlEscaped());
    heading_label->setStyleSheet(QStringLiteral("font-size: 14px; color: #1e293b;"));
    layout->addWidget(heading_label);

    const QStringList& titles = batch_picker::column_titles();
    table = new QTableWidget(int(batches.size()), int(titles.size()), this);
    fit_open_columns(table);  // widths the page gives below are the least its columns take
    table->setHorizontalHeaderLabels(titles);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setAlternatingRowColors(true);
    // A view does not take ownership of its delegate; the table is given as parent so that it is
    // freed with the table.
    table->setItemDelegate(new NoFocusDelegate(table));
    table->setStyleSheet(QStringLiteral(
        "QTableWidget { gridline-color: #e2e8f0; font-size: 12px; }"
        "QTableWidget::item:selected { background-color: #dbeafe; color: #1e293b; }"
        "QHeaderView::section { background-color: #f1f5f9; color: #334155; font-weight: bold; font-size: 12px;"
        " padding: 6px; border: none; border-bottom: 2px solid #cbd5e1; }"));
    for (int r = 0; r < int(batches.size()); ++r) {
        // The cells must come in the order of column_titles(), since they are placed by position
        // alone.
        const QStringList cells = batch_picker::cells(batches[size_t(r)]);
        for (int c = 0; c < cells.size(); ++c) table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    layout->addWidget(table);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    select_btn = new QPushButton(QStringLiteral("Select"), this);
    select_btn->setObjectName(QStringLiteral("batch_select_btn"));
    // The rules select by object name, so renaming the button without changing them would lose its
    // look.
    select_btn->setStyleSheet(QStringLiteral(
        "QPushButton#batch_select_btn { background-color: #2563eb; color: white; font-weight: bold; font-size: 13px;"
        " border: none; border-radius: 6px; }"
        "QPushButton#batch_select_btn:hover { background-color: #1d4ed8; }"));
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("batch_cancel_btn"));
    cancel_btn->setStyleSheet(QStringLiteral(
        "QPushButton#batch_cancel_btn { background-color: #e2e8f0; color: #334155; font-size: 13px;"
        " border: none; border-radius: 6px; }"
        "QPushButton#batch_cancel_btn:hover { background-color: #cbd5e1; }"));
    for (QPushButton* b : {select_btn, cancel_btn}) {
        b->setFixedSize(100, 34);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(select_btn, &QPushButton::clicked, this, [this] {
        // The current row decides, not the highlighted selection. With no batches there is no
        // valid index, and the click does nothing.
        const QModelIndex current = table->currentIndex();
        if (current.isValid()) choose(current.row());
    });
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);

    // The first batch starts as the current row, so pressing Select at once takes it. An empty
    // list has no row to set.
    if (!batches.empty()) {
        table->setCurrentCell(0, 0);
        table->selectRow(0);
    }
}

void SelectBatchDialog::choose(int row) {
    // Rows outside 0 to size minus 1 are ignored and the dialog stays open; with three batches,
    // row 3 is already refused.
    if (row < 0 || row >= int(batches_.size())) return;
    // Points into batches_, so it is valid only while that list lives unchanged. It is set before
    // accept(), so whoever handles the acceptance finds it filled.
    selected_batch = &batches_[size_t(row)];
    accept();
}

}  // namespace orva::views
