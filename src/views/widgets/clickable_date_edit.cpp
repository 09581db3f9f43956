#include "views/widgets/clickable_date_edit.h"

#include "core/common/bounds.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace orva::views {

void bound_dates(QDateEdit* edit) { edit->setDateRange(bounds::first_date(), bounds::last_date()); }

ClickableDateEdit::ClickableDateEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    bound_dates(this);
}

void ClickableDateEdit::open_calendar() {
    setFocus(Qt::MouseFocusReason);
    // The pop-up opens on a press of the field's arrow (a posted Alt+Down does not open it here), so
    // the press goes to the arrow, wherever the user clicked.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), QPointF(mapToGlobal(arrow)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

void ClickableDateEdit::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QDateEdit::mousePressEvent(event);
        return;
    }
    open_calendar();
    event->accept();
}

}  // namespace orva::views
