// Column widths for tables whose columns were given no width of their own: each such column is as wide
// as its header and the rows in view need (never measured over every row of a large result), and the
// stretch column takes what is left. Works on any table view, with an item model or a table widget's.
#pragma once
#include <vector>

class QTableView;

namespace orva::views {

// Keeps the `fitted` columns of `view` sized to what they show, again whenever rows arrive or the view
// is resized; `stretch_column` (or -1) fills the rest of the width, and is itself fitted when the others
// leave it too little, the table then scrolling sideways rather than cutting a cell. Columns not named
// keep the width and mode they were given. Calling it again replaces the earlier setting.
void fit_columns(QTableView* view, std::vector<int> fitted, int stretch_column = -1);
// The same for the columns that, by the first fit, were given neither a width nor a mode of their own;
// a column set to stretch by then is the stretch column.
void fit_open_columns(QTableView* view);

}  // namespace orva::views
