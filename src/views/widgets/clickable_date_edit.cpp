#include "views/widgets/clickable_date_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace orva::views {

ClickableDateEdit::ClickableDateEdit(QWidget* parent) : QDateEdit(parent) { setCalendarPopup(true); }

void ClickableDateEdit::open_calendar() {
    setFocus(Qt::MouseFocusReason);
    QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier));
}

void ClickableDateEdit::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        QDateEdit::mousePressEvent(event);
        return;
    }
    open_calendar();
    event->accept();
}

}  // namespace orva::views
