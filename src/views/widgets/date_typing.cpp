#include "views/widgets/date_typing.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace orva::views {
namespace {

const char* kMovedOn = "orva_moved_on";

bool is_separator(const QString& text) {
    return text.size() == 1 && !text.at(0).isLetterOrNumber() && !text.at(0).isSpace() && text.at(0).isPrint();
}

// The date field whose calendar pop-up holds `w`, if any.
QDateTimeEdit* field_of_calendar(QObject* w) {
    bool in_calendar = false;
    for (QObject* o = w; o; o = o->parent()) {
        if (qobject_cast<QCalendarWidget*>(o)) in_calendar = true;
        if (auto* edit = qobject_cast<QDateTimeEdit*>(o)) return in_calendar ? edit : nullptr;
    }
    return nullptr;
}

// The date field a key or click is for: the field itself or its own edit line.
QDateTimeEdit* field_of(QObject* w) {
    if (auto* edit = qobject_cast<QDateTimeEdit*>(w)) return edit;
    if (w && qobject_cast<QLineEdit*>(w)) return qobject_cast<QDateTimeEdit*>(w->parent());
    return nullptr;
}

class DateTyping : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (QDateTimeEdit* edit = field_of(watched)) return typed(edit, static_cast<QKeyEvent*>(event));
            if (QDateTimeEdit* edit = field_of_calendar(watched)) return typed_in_calendar(edit, static_cast<QKeyEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            if (QDateTimeEdit* edit = field_of(watched)) {
                // The whole part under the click is selected, so what is typed replaces it.
                QTimer::singleShot(0, edit, [e = QPointer<QDateTimeEdit>(edit)] {
                    if (e && e->hasFocus() && !(e->calendarPopup() && e->calendarWidget() && e->calendarWidget()->isVisible()))
                        e->setSelectedSection(e->currentSection());
                });
            }
            break;
        case QEvent::FocusOut:
            if (QDateTimeEdit* edit = field_of(watched)) edit->setProperty(kMovedOn, false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool typed(QDateTimeEdit* edit, QKeyEvent* key) {
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString text = key->text();
        const bool moved_on = edit->property(kMovedOn).toBool();
        edit->setProperty(kMovedOn, false);
        // The part was typed whole and Qt already moved on: this separator is the one it stood for.
        if (is_separator(text) && moved_on) return true;
        if (text.size() != 1 || !text.at(0).isDigit()) return false;
        const int before = edit->currentSectionIndex();
        static_cast<QObject*>(edit)->event(key);  // the field's own handling, past this filter
        edit->setProperty(kMovedOn, edit->currentSectionIndex() != before);
        return true;
    }

    // A digit typed while the calendar is open starts a typed date in the field itself.
    bool typed_in_calendar(QDateTimeEdit* edit, QKeyEvent* key) {
        const QString text = key->text();
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        if (text.size() != 1 || !text.at(0).isDigit()) return false;
        if (QCalendarWidget* calendar = edit->calendarWidget()) calendar->window()->hide();
        edit->setFocus(Qt::OtherFocusReason);
        edit->setCurrentSectionIndex(0);
        edit->setSelectedSection(edit->sectionAt(0));
        QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), text);
        typed(edit, &again);
        return true;
    }
};

}  // namespace

void install_date_typing() {
    static DateTyping* filter = nullptr;
    if (filter || !qApp) return;
    filter = new DateTyping(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace orva::views
