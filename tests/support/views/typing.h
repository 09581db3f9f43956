// Typing into pages as a user does, with real key events, and leaving fields the way a click does.
#pragma once
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace orva::testing {

// Shows the window and waits until it is active, so focus changes send their events.
void show_active(QWidget* window);
// Replaces the text of a line edit by typing: select all, erase, type.
void retype(QLineEdit* edit, const QString& text);
// Focuses an editable combo box as the Tab key does and replaces its text by typing.
void type_into(QComboBox* combo, const QString& text);
// Types into an editable combo box as type_into does and leaves it for
// `next` as a mouse click does (an open completion list closes first).
void type_and_leave(QComboBox* combo, const QString& text, QWidget* next);
// Picks an entry of a searchable box by typing. The box opens its list a moment after it gets the
// focus; typing starts once it is open, so a slow machine types into the same state as a fast one.
void pick(QComboBox* combo, const QString& text, QWidget* next);
// The field, or a part of it (an editable combo box's edit line), has the keyboard focus.
bool focused(QWidget* w);
// Moves the focus to `next` the way a click elsewhere does.
void leave_for(QWidget* next);
// Lets the event loop run until `done` holds or `ms` have passed; whether it holds.
bool wait_until(const std::function<bool()>& done, int ms = 10000);

}  // namespace orva::testing
