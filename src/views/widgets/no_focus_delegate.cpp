#include "views/widgets/no_focus_delegate.h"

#include <QStyle>

namespace orva::views {

NoFocusDelegate::NoFocusDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void NoFocusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
}

}  // namespace orva::views
