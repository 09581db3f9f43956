// Small parts that the data-entry pages share: the scrolled page body, cards and captions.
#pragma once
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace orva::views {

// Fills `page` with a frameless vertical scroll area and returns the layout of its content widget.
QVBoxLayout* scrolled_body(QWidget* page, int margin_x = 20, int margin_y = 16, int spacing = 12);
// A frame styled as a card of the form.
QFrame* form_card(QWidget* parent);

}  // namespace orva::views
