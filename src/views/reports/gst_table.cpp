#include "views/reports/gst_table.h"

#include <QTableWidget>

namespace orva::views::gst_table {

void fill(QTableWidget* table, const std::vector<gst::Row>& rows, const std::function<Qt::Alignment(int, const gst::Cell&)>& align,
          const QString& bold_color) {
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const gst::Row& row = rows[size_t(r)];
        for (int c = 0; c < int(row.cells.size()); ++c) {
            const gst::Cell& cell = row.cells[size_t(c)];
            auto* item = new QTableWidgetItem(cell.shown());
            item->setTextAlignment(align(c, cell) | Qt::AlignVCenter);
            if (row.bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                if (!bold_color.isEmpty()) item->setForeground(QColor(bold_color));
            }
            table->setItem(r, c, item);
        }
    }
}

}  // namespace orva::views::gst_table
