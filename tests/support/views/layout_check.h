// Looking at a page the way a user sees it: the program's style sheet on it, and the widgets a user
// reads or works that are shown smaller than they need or cut off by the widget that holds them.
#pragma once
#include <QStringList>

class QWidget;

namespace orva::testing {

// Puts the program's style sheet (and its font stand-ins) on a window, as the main window does.
void apply_program_style(QWidget* window);
// The labels, buttons and inputs of `root` that are narrower or lower than their size hints allow, whose
// text does not fit inside a fixed-size button, or that a parent cuts off outside a scroll area; one
// line each, empty when there are none. `root` must be shown.
QStringList cramped_widgets(QWidget* root);

}  // namespace orva::testing
