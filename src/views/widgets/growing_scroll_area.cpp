/*
 * Reports the content's height, limited by a cap, as both preferred and minimum height, and asks
 * for a new layout when the content changes.
 */
#include "views/widgets/growing_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

namespace orva::views {

GrowingScrollArea::GrowingScrollArea(int max_height, QWidget* parent) : QScrollArea(parent), max_height_(max_height) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int GrowingScrollArea::wanted_height() const {
    const int content = widget() ? widget()->sizeHint().height() : 0;
    // With a cap of 250 and a one-pixel frame, content of 120 gives 122 and content of 300 gives
    // 250.
    return std::min(content + 2 * frameWidth(), max_height_);
}

QSize GrowingScrollArea::sizeHint() const {
    // The bar's width is counted even while it is hidden, leaving room for it when it appears.
    const int bar = verticalScrollBar()->sizeHint().width();
    const int content_width = widget() ? widget()->sizeHint().width() : 0;
    return {content_width + 2 * frameWidth() + bar, wanted_height()};
}

QSize GrowingScrollArea::minimumSizeHint() const { return {QScrollArea::minimumSizeHint().width(), wanted_height()}; }

// QScrollArea installs itself as an event filter on its content widget, so no extra installation
// is needed.
bool GrowingScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content's layout changed (a row came or went): the area asks its own layout for the new height.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace orva::views
