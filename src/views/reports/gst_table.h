// What the two GST pages share: the table model drawn over the rows a core computation returned.
#pragma once
#include "core/reports/gst_reports.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orva::views {
class RowModel;
}

namespace orva::views::gst_table {

// Shows the rows under the headers; `align` gives each column's alignment; bold rows are bold and
// take `bold_color` when it is given. The rows must stay where they are until the model's next reset.
void show(RowModel* model, const QStringList& headers, const std::vector<gst::Row>& rows,
          const std::function<Qt::Alignment(int, const gst::Cell&)>& align, const QString& bold_color = {});

}  // namespace orva::views::gst_table
