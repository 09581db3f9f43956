// What a form page's fields held when it was loaded or cleared, so that a single-letter shortcut of the
// workspace never throws away what the user has typed since.
#pragma once

class QWidget;

namespace orva::views {
enum class Page : int;
}

namespace orva::views::unsaved_changes {

// Whether the page is a form whose typed input a page switch would lose.
bool is_form_page(Page page);
// Takes what the fields of `page` hold now as its unchanged state, for a form page; on the next turn
// of the event loop, after the route that opened it has loaded it.
void page_shown(Page page, QWidget* widget);
// Takes what the fields hold now as the unchanged state of the form that holds `widget` (the form
// itself, or a part of it such as a settings tab): after a load, a clear or a save that stays on it.
void mark_clean(QWidget* widget);
// Leaves the fields inside `widget` out of what the page holds while `left_out` is set: a hidden line
// row a form keeps for its next document is no part of the one shown.
void set_left_out(QWidget* widget, bool left_out);
// Whether any field of `page` differs from its unchanged state; false for a page without one.
bool has_unsaved_changes(const QWidget* page);

}  // namespace orva::views::unsaved_changes
