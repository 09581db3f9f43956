/*
 * Answers a view's questions about rows that exist only as a count and a cell function. reset()
 * installs both, and data() picks the requested role out of the CellLook that look() obtains. Only
 * the last cell computed is remembered.
 */
#include "views/widgets/row_model.h"

#include <QBrush>
#include <QFont>

namespace orva::views {

RowModel::RowModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowModel::reset(const QStringList& headers, int rows, CellFn cell) {
    beginResetModel();
    headers_ = headers;
    // Without a cell function the row count is forced to 0, so look() is never led to call an
    // empty function.
    rows_ = cell ? rows : 0;
    cell_ = std::move(cell);
    // Without this, a cell at the same position could still show the previous result.
    cached_row_ = cached_column_ = -1;
    cached_ = {};
    endResetModel();
}

// A valid parent is a cell, and cells of a flat table have no children.
int RowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int RowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(headers_.size()); }

const CellLook& RowModel::look(int row, int column) const {
    if (row != cached_row_ || column != cached_column_) {
        // The position is recorded only after the function returns, so if it throws, the cache
        // still matches its old position. The returned reference is overwritten by the next
        // different cell.
        cached_ = cell_(row, column);
        cached_row_ = row;
        cached_column_ = column;
    }
    return cached_;
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= headers_.size()) return {};
    switch (role) {
        case Qt::DisplayRole: return look(index.row(), index.column()).text;
        case Qt::TextAlignmentRole: return QVariant::fromValue(look(index.row(), index.column()).align | Qt::AlignVCenter);
        case Qt::ForegroundRole: {
            const QColor& c = look(index.row(), index.column()).color;
            return c.isValid() ? QVariant(QBrush(c)) : QVariant();
        }
        case Qt::BackgroundRole: {
            const QColor& c = look(index.row(), index.column()).background;
            return c.isValid() ? QVariant(QBrush(c)) : QVariant();
        }
        case Qt::FontRole: {
            if (!look(index.row(), index.column()).bold) return {};
            QFont f;
            f.setBold(true);
            return f;
        }
        default: return {};
    }
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace orva::views
