// The shared style sheet of the whole program, set once on the main window.
#pragma once
#include <QString>

class QWidget;

namespace orva::views {

// The sheet text. The font family list ends in families that exist on Linux desktops.
extern const QString MAIN_STYLE;

// Re-polishes a widget after a dynamic property that the sheet selects on (such as "active") changed.
void repolish(QWidget* widget);

// Where the sheet's first families are missing (Linux), fall back to metric-compatible ones
// instead of whatever the system picks first.
void install_font_substitutes();

}  // namespace orva::views
