/*
 * Clears the focus flag on a copy of the style option before standard painting, and gives a cell's
 * editor the full cell rectangle.
 */
#include "views/widgets/no_focus_delegate.h"

#include <QStyle>
#include <QWidget>

namespace orva::views {

NoFocusDelegate::NoFocusDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void NoFocusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The option comes in const; selection and the other state bits stay as they were.
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
}

void NoFocusDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

}  // namespace orva::views
