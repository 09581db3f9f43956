// What the two GST pages share: the filling of a report table from the rows a core computation
// returned.
#pragma once
#include "core/reports/gst_reports.h"

#include <QString>
#include <functional>
#include <vector>

class QTableWidget;

namespace orva::views::gst_table {

// Fills the table with the rows; `align` gives each column's alignment; bold rows are bold and
// take `bold_color` when it is given.
void fill(QTableWidget* table, const std::vector<gst::Row>& rows, const std::function<Qt::Alignment(int, const gst::Cell&)>& align,
          const QString& bold_color = {});

}  // namespace orva::views::gst_table
