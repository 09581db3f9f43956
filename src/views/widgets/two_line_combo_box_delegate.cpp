/*
 * Paints list entries in two lines when they carry text under SECOND_LINE_ROLE, and leaves other
 * entries to the standard delegate. paint() and sizeHint() test the same role, so the taller row
 * and the two-line drawing go together.
 */
#include "views/widgets/two_line_combo_box_delegate.h"

#include <QApplication>
#include <QPainter>

namespace orva::views {

void TwoLineComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QString second = index.data(SECOND_LINE_ROLE).toString();
    if (second.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With the text cleared, the style draws the background and selection but not the standard
    // single line, which would otherwise lie under the two lines drawn below.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QRect area = option.rect.adjusted(6, 2, -6, -2);
    painter->save();
    QFont first_font = option.font;
    first_font.setBold(true);
    first_font.setPointSize(9);
    painter->setFont(first_font);
    painter->setPen(selected ? Qt::white : Qt::black);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    QFont second_font = option.font;
    second_font.setPointSize(8);
    painter->setFont(second_font);
    painter->setPen(selected ? QColor(0xd0, 0xd0, 0xd0) : QColor(0x6c, 0x75, 0x7d));
    painter->drawText(area.adjusted(0, 16, 0, 0), Qt::AlignLeft | Qt::AlignTop, second);
    painter->restore();
}

QSize TwoLineComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!index.data(SECOND_LINE_ROLE).toString().isEmpty()) size.setHeight(36);
    return size;
}

}  // namespace orva::views
