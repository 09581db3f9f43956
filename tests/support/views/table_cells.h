// What a page's table shows, read through its model: the same for a table widget and for a view
// over a row model, so a test reads either without knowing which one the page uses.
#pragma once
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>

namespace orva::testing {

inline int row_count(const QAbstractItemView* t) { return t->model()->rowCount(); }
inline int column_count(const QAbstractItemView* t) { return t->model()->columnCount(); }

inline QVariant cell_data(const QAbstractItemView* t, int r, int c, int role) {
    return t->model()->index(r, c).data(role);
}
// The cell's text; empty for a cell outside the table.
inline QString cell(const QAbstractItemView* t, int r, int c) { return cell_data(t, r, c, Qt::DisplayRole).toString(); }
inline QString header(const QAbstractItemView* t, int c) {
    return t->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
}
inline bool cell_bold(const QAbstractItemView* t, int r, int c) {
    return cell_data(t, r, c, Qt::FontRole).value<QFont>().bold();
}
// The text colour, invalid where the table's own is used.
inline QColor cell_color(const QAbstractItemView* t, int r, int c) {
    const QVariant v = cell_data(t, r, c, Qt::ForegroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}
// The background brush (Qt::NoBrush where the table's own is used).
inline QBrush cell_background(const QAbstractItemView* t, int r, int c) {
    return cell_data(t, r, c, Qt::BackgroundRole).value<QBrush>();
}
// Row `row` read as texts.
inline QStringList row_texts(const QAbstractItemView* t, int row) {
    QStringList out;
    for (int c = 0; c < column_count(t); ++c) out << cell(t, row, c);
    return out;
}

}  // namespace orva::testing
