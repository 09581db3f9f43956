// The item delegate of every table in the program: paints items as the standard delegate does, but
// never the keyboard-focus frame of the current item, which looks like a stray border in read-only lists.
#pragma once
#include <QStyledItemDelegate>

namespace orva::views {

class NoFocusDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Construct it with the table as parent and install it as the table's item delegate.
    explicit NoFocusDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A widget put into a cell (the row's action buttons) takes the whole cell: the sheet's cell
    // padding is for texts and would cut the buttons off.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace orva::views
