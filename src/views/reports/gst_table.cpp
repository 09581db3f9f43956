/*
 * Fills a table model with a function that looks up a cell's text, alignment and bold colour in
 * the caller's rows, which are referenced and not copied.
 */
#include "views/reports/gst_table.h"

#include "views/widgets/row_model.h"

namespace orva::views::gst_table {

void show(RowModel* model, const QStringList& headers, const std::vector<gst::Row>& rows,
          const std::function<Qt::Alignment(int, const gst::Cell&)>& align, const QString& bold_color) {
    const QColor color = bold_color.isEmpty() ? QColor() : QColor(bold_color);
    model->reset(headers, int(rows.size()), [&rows, align, color](int r, int c) {
        const gst::Row& row = rows[size_t(r)];
        CellLook look;
        // A row may have fewer cells than there are headers: with 2 cells under 5 headers, columns
        // 2 to 4 get a default look.
        if (c >= int(row.cells.size())) return look;
        const gst::Cell& cell = row.cells[size_t(c)];
        look.text = cell.shown();
        look.align = align(c, cell);
        if (row.bold) {
            look.bold = true;
            look.color = color;
        }
        return look;
    });
}

}  // namespace orva::views::gst_table
