// Small builders shared by the pages shown before sign-in: the logo, captions, the centred card.
#pragma once
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace orva::views::auth_widgets {

// icon.png from the program's folder scaled to fit size × size; empty when it cannot be read.
QLabel* logo(int size, QWidget* parent);
// A label with an object name the style sheet selects on.
QLabel* label(const QString& text, const char* object_name, QWidget* parent);
// A centred `auth_card` of the given width on `page`, in a scroll area that fills the page;
// returns the card's own layout.
QVBoxLayout* centred_card(QWidget* page, int width, int left, int top, int right, int bottom, int spacing,
                          QFrame** card_out = nullptr);
// Absolute path of a file that ships beside the program.
QString beside_program(const QString& file_name);

}  // namespace orva::views::auth_widgets
