// Looking at a page the way a user sees it: the program's style sheet on it, and the widgets a user
// reads or works that are shown smaller than they need or cut off by the widget that holds them.
#pragma once
#include <QStringList>
#include <utility>
#include <vector>

class QWidget;

namespace orva::testing {

// Puts the program's style sheet (and its font stand-ins) on a window, as the main window does.
void apply_program_style(QWidget* window);
// The window under the program's style at the size the program opens at, shown and active.
void show_at_the_default_size(QWidget* window);
// The labels, buttons and inputs of `root` that are narrower or lower than their size hints allow, whose
// text does not fit inside a fixed-size button, or that a parent cuts off outside a scroll area; one
// line each, empty when there are none. `root` must be shown.
QStringList cramped_widgets(QWidget* root);
// The texts of `root` a user cannot read whole: a button, check box, label or tab whose text is wider
// than it is, a word-wrapped label lower than its text, a table header narrower than its title, a
// caption that Qt reads for a shortcut mark and that would swallow a single "&", and a table whose
// visible cells are cut while another of its columns has room to spare or that opens scrolled sideways.
QStringList unreadable_texts(QWidget* root);
// The scroll areas of `root` that need a horizontal scroll bar; tables, and the line grid of a document
// form, scroll their columns sideways by design and are not counted.
QStringList scrolled_sideways(QWidget* root);
// The columns of a document form's line grid, as (header text, a row's field), whose shown field does
// not stand under a shown header of that text as wide as it, or whose header stands over a hidden field.
QStringList off_their_headers(QWidget* form, const std::vector<std::pair<QString, QWidget*>>& columns);

}  // namespace orva::testing
