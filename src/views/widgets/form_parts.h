// Small parts that the data-entry pages share: the scrolled page body, cards, captioned fields, the id a
// combo box entry carries, the Return key, the first focus, and the form's foot (error line, Cancel and Save).
#pragma once
#include <QString>
#include <QtGlobal>
#include <initializer_list>
#include <optional>

class QComboBox;
class QEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orva::views {

// Fills `page` with a frameless vertical scroll area and returns the layout of its content widget.
QVBoxLayout* scrolled_body(QWidget* page, int margin_x = 20, int margin_y = 16, int spacing = 12);
// A frame styled as a card of the form.
QFrame* form_card(QWidget* parent);
// The look of a small button of a fixed size (Back, Save PDF, Remove): 11-px text with little padding,
// so its caption fits the size it is given.
void small_button_look(QPushButton* button);

class MUIComboBox;

// A caption above its field, as one column of a card's row.
void add_field(QHBoxLayout* row, const QString& text, QWidget* field, QWidget* parent);
// The id the chosen entry carries; nothing for no entry or an entry without data.
std::optional<qint64> data_id(const QComboBox* box);
// Return or Enter pressed.
bool is_enter(const QEvent* event);
// An open list of one of the boxes takes Return to choose its entry.
bool a_list_is_open(std::initializer_list<MUIComboBox*> boxes);
// Gives `field` the keyboard focus once its page shows: a form is loaded just before the workspace
// shows it, and without this the focus stays where the list left it, so typed letters would act as
// the workspace's shortcuts instead of filling the form.
void focus_when_shown(QWidget* field);

// Keeps `edit` at least as wide as its placeholder needs to read whole in the font and padding it is
// drawn with (known once the style sheet is on it); a fixed width grows with it, a narrower layout
// share stops at it.
void keep_placeholder_whole(QLineEdit* edit);

// The hidden red error line, then Cancel and the save button on the right.
struct Foot {
    QLabel* error = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
};
Foot add_foot(QVBoxLayout* page, QWidget* content, const QString& save_text = QStringLiteral("Save"));

}  // namespace orva::views
