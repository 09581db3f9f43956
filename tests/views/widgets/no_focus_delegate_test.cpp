#include "views/widgets/no_focus_delegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <gtest/gtest.h>

using orva::views::NoFocusDelegate;

namespace {

// Paints one cell through the delegate with the given state and returns the picture.
QImage paint_cell(QStyledItemDelegate& delegate, QTableView& view, QStyle::State state) {
    QImage image(120, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, 120, 30);
    option.state = state;
    delegate.paint(&painter, option, view.model()->index(0, 0));
    painter.end();
    return image;
}

}  // namespace

// A focused cell comes out exactly like the same cell without focus, whatever the style draws for focus.
TEST(NoFocusDelegate, FocusedItemPaintsLikeAnUnfocusedOne) {
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Soaps")));
    QTableView view;
    view.setModel(&model);
    NoFocusDelegate delegate(&view);
    view.setItemDelegate(&delegate);

    QStyledItemDelegate standard;
    for (QStyle::State base : {QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected,
                               QStyle::State(QStyle::State_Enabled)}) {
        // The style does draw a focus frame with the standard delegate, so the comparison means something.
        ASSERT_NE(paint_cell(standard, view, base | QStyle::State_HasFocus), paint_cell(standard, view, base));
        EXPECT_EQ(paint_cell(delegate, view, base | QStyle::State_HasFocus), paint_cell(delegate, view, base));
        EXPECT_EQ(paint_cell(delegate, view, base), paint_cell(standard, view, base));
    }
    EXPECT_EQ(view.itemDelegate(), &delegate);
    EXPECT_EQ(delegate.parent(), &view);
}

// Size hints stay those of the standard delegate.
TEST(NoFocusDelegate, SizeHintIsTheStandardOne) {
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("A longer category name")));
    QTableView view;
    view.setModel(&model);
    NoFocusDelegate delegate(&view);
    QStyledItemDelegate standard;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    const QModelIndex index = model.index(0, 0);
    EXPECT_EQ(delegate.sizeHint(option, index), standard.sizeHint(option, index));
}
