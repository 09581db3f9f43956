// A list delegate that draws an entry with a second line (its text at UserRole + 1) under the first,
// for combo box pop-ups that show a detail beneath each name.
#pragma once
#include <QStyledItemDelegate>

namespace orva::views {

class TwoLineComboBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int SECOND_LINE_ROLE = Qt::UserRole + 1;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace orva::views
