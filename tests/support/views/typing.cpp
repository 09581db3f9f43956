#include "support/views/typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

namespace orva::testing {

void show_active(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window);
}

void retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
}

void pick(QComboBox* combo, const QString& text, QWidget* next) {
    QApplication::setActiveWindow(combo->window());
    combo->setFocus(Qt::TabFocusReason);
    QTest::qWait(120);
    // On a loaded machine the list can open later than that: wait for it, so that the typing never
    // meets the list opening half-way. A box with nothing to choose opens no list.
    const QCompleter* list = combo->completer();
    if (list && list->model() && list->model()->rowCount() > 1)
        (void)wait_until([&] { return list->popup() && list->popup()->isVisible(); }, 2000);
    type_and_leave(combo, text, next);
}

bool focused(QWidget* w) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

void leave_for(QWidget* next) {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
    QApplication::processEvents();
    // The offscreen platform does not hand activation back to the window when a popup closes.
    QApplication::setActiveWindow(next->window());
    next->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void type_into(QComboBox* combo, const QString& text) {
    QApplication::setActiveWindow(combo->window());
    combo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(combo, text);
}

void type_and_leave(QComboBox* combo, const QString& text, QWidget* next) {
    type_into(combo, text);
    leave_for(next);
}

bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
    return done();
}

}  // namespace orva::testing
