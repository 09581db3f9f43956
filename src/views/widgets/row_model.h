// A read-only table model over the rows a core computation returned. The page gives the headers, the
// row count and how one cell looks; a cell is worked out when the view paints it and nothing is kept
// per cell, so memory and fill time follow what is on screen, not the number of rows.
#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <functional>

namespace orva::views {

struct CellLook {
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color;       // text colour; invalid: the table's own
    QColor background;  // invalid: the table's own
    bool bold = false;
};

class RowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellFn = std::function<CellLook(int row, int column)>;

    explicit RowModel(QObject* parent = nullptr);

    // Shows `rows` rows drawn by `cell` under `headers`; the function must stay valid until the next reset.
    void reset(const QStringList& headers, int rows, CellFn cell);
    void clear() { reset(headers_, 0, {}); }
    void set_headers(const QStringList& headers) { reset(headers, 0, {}); }
    const QStringList& headers() const { return headers_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const CellLook& look(int row, int column) const;

    QStringList headers_;
    int rows_ = 0;
    CellFn cell_;
    // The view asks for several roles of one cell in a row: the cell is worked out once for them.
    mutable int cached_row_ = -1, cached_column_ = -1;
    mutable CellLook cached_;
};

}  // namespace orva::views
