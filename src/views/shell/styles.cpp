/*
 * Holds the style sheet text for the program's widgets and two helpers that make it take effect as
 * intended. install_font_substitutes registers replacements for the two leading font families
 * where they are not installed. repolish makes a widget match its rules again after a property
 * named in a selector has changed. The sheet ties itself to widgets by class, by object name and
 * by the "active" property, so renaming an object or property in code silently drops its rules.
 */
#include "views/shell/styles.h"

#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QWidget>

namespace orva::views {

// The "*" rule gives every widget a background, which is why labels, check boxes and navigation
// buttons set theirs back to transparent. An id selector outranks a plain :disabled one, so the
// disabled rule repeats #primary_btn and #secondary_btn; without that a disabled primary button
// would stay blue. Between equally specific rules the later wins: hovering the selected tab shows
// the hover colours. Calendar cells reset the padding that the general table rule adds. The last
// number in rgba runs to 255, so 51 is 20 percent white. The arrow images must exist as resources
// under :/icons.
const QString MAIN_STYLE = QStringLiteral(R"CSS(
* {
    font-family: "Segoe UI", "Arial", "DejaVu Sans", "Liberation Sans", sans-serif;
    font-size: 13px;
    color: #1a1f2e;
    background-color: #f3f4f8;
}
QScrollArea { border: none; background: transparent; }
QScrollArea > QWidget > QWidget { background-color: #f3f4f8; }
QScrollBar:vertical { width: 10px; border: none; background: #eaecf0; margin: 0; }
QScrollBar:horizontal { height: 10px; border: none; background: #eaecf0; margin: 0; }
QScrollBar::handle:vertical { background: #b0b8c8; min-height: 28px; border-radius: 0; }
QScrollBar::handle:horizontal { background: #b0b8c8; min-width: 28px; border-radius: 0; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover { background: #0057b8; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QLineEdit, QTextEdit, QPlainTextEdit, QDateEdit, QSpinBox, QDoubleSpinBox {
    background-color: #ffffff;
    border: 1px solid #c9cdd4;
    border-radius: 0;
    padding: 4px 7px;
    color: #1a1f2e;
    selection-background-color: #d6e4f7;
    selection-color: #1a1f2e;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QDateEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus {
    border: 1px solid #0057b8;
    background-color: #f8faff;
    outline: none;
}
QDateEdit::drop-down, QSpinBox::up-button, QSpinBox::down-button,
QDoubleSpinBox::up-button, QDoubleSpinBox::down-button {
    border: none;
    background-color: #edf0f5;
    width: 20px;
}
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/icons/chevron-up.png); width: 9px; height: 9px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(:/icons/chevron-down.png); width: 9px; height: 9px; }
QDateEdit::down-arrow { image: none; }

QComboBox {
    background-color: #ffffff;
    border: 1px solid #c9cdd4;
    border-radius: 0;
    padding: 4px 7px;
    color: #1a1f2e;
}
QComboBox:focus { border: 1px solid #0057b8; background-color: #f8faff; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QDateEdit:disabled, QSpinBox:disabled,
QDoubleSpinBox:disabled, QComboBox:disabled {
    background-color: #f0f1f4;
    color: #a0a8b8;
    border: 1px solid #d8dce6;
}
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: top right;
    width: 22px;
    border-left: 1px solid #c9cdd4;
    background-color: #edf0f5;
}
QComboBox::down-arrow { image: url(:/icons/chevron-down.png); width: 10px; height: 10px; }
QComboBox QAbstractItemView {
    background-color: #ffffff;
    color: #1a1f2e;
    selection-background-color: #0057b8;
    selection-color: #ffffff;
    border: 1px solid #c9cdd4;
    outline: none;
}

QPushButton {
    background-color: #edf0f5;
    color: #1a1f2e;
    border: 1px solid #b8bec9;
    border-radius: 0;
    padding: 5px 14px;
    font-weight: 500;
}
QPushButton:hover { background-color: #dde3ee; border: 1px solid #8a96aa; }
QPushButton:pressed { background-color: #cdd5e4; border: 1px solid #6a7588; }

QPushButton#primary_btn {
    background-color: #0057b8;
    color: #ffffff;
    border: 1px solid #004da0;
    border-radius: 0;
    font-weight: 600;
}
QPushButton#primary_btn:hover { background-color: #0066d4; }
QPushButton#primary_btn:pressed { background-color: #004da0; }
QPushButton#secondary_btn {
    background-color: #ffffff;
    color: #1a1f2e;
    border: 1px solid #b8bec9;
    border-radius: 0;
}
QPushButton#secondary_btn:hover { background-color: #f0f3f8; border: 1px solid #8a96aa; }

QPushButton:disabled, QPushButton#primary_btn:disabled, QPushButton#secondary_btn:disabled {
    background-color: #f0f1f4;
    color: #a0a8b8;
    border: 1px solid #d8dce6;
}

QLabel { background: transparent; color: #1a1f2e; }
QLabel#title_label { font-size: 20px; font-weight: 700; color: #1a1f2e; }
QLabel#subtitle_label { font-size: 12px; color: #5a6070; }
QLabel#form_label { font-size: 12px; font-weight: 600; color: #374151; margin-bottom: 2px; }
QLabel#error_label { color: #b91c1c; font-size: 12px; font-weight: 600; }
QLabel#success_label { color: #1a6e38; font-size: 12px; font-weight: 600; }

QMenuBar {
    background-color: #1c3a6b;
    color: #c8d8f0;
    font-size: 13px;
    border: none;
    padding: 0;
    spacing: 0;
}
QMenuBar::item { background: transparent; padding: 6px 14px; color: #c8d8f0; }
QMenuBar::item:selected { color: #ffffff; background-color: rgba(255, 255, 255, 38); }
QMenuBar::item:pressed { color: #ffffff; background-color: rgba(255, 255, 255, 51); }

QMenu {
    background-color: #ffffff;
    border: 1px solid #c9cdd4;
    border-radius: 0;
    padding: 4px 0;
}
QMenu::item {
    padding: 6px 22px 6px 16px;
    background: transparent;
    color: #1a1f2e;
    font-size: 13px;
}
QMenu::item:selected { background-color: #0057b8; color: #ffffff; }
QMenu::separator { height: 1px; background: #dde1e8; margin: 4px 0; }
QMenu::icon { padding-left: 8px; }

QTableWidget, QTableView {
    background-color: #ffffff;
    border: 1px solid #c9cdd4;
    gridline-color: #e6e9ef;
    font-size: 13px;
    outline: none;
    alternate-background-color: #f8f9fc;
}
QTableWidget::item, QTableView::item {
    padding: 4px 10px;
    color: #1a1f2e;
    background-color: #ffffff;
    border: none;
}
QTableWidget::item:alternate, QTableView::item:alternate { background-color: #f8f9fc; }
QTableWidget::item:selected, QTableView::item:selected { background-color: #d6e4f7; color: #1a1f2e; }
QHeaderView::section {
    background-color: #edf0f5;
    color: #374151;
    padding: 6px 10px;
    border: none;
    border-right: 1px solid #c9cdd4;
    border-bottom: 2px solid #b0b8c8;
    font-weight: 700;
    font-size: 12px;
}
QHeaderView::section:first { border-left: none; }
QHeaderView::section:last { border-right: none; }

QCalendarWidget QTableView {
    border: none;
    font-size: 12px;
    selection-background-color: #0057b8;
    selection-color: #ffffff;
    alternate-background-color: #edf0f5;
}
QCalendarWidget QTableView::item { padding: 0; border: none; background-color: transparent; }
QCalendarWidget QTableView::item:selected { background-color: #0057b8; color: #ffffff; }
QCalendarWidget QTableView:disabled { color: #a0a8b8; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #edf0f5; }
QCalendarWidget QToolButton { background: transparent; border: none; padding: 2px 6px; font-weight: 600; }
QCalendarWidget QToolButton:hover { background-color: #dde3ee; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }
QCalendarWidget QSpinBox { padding: 0 2px; }

QGroupBox {
    border: 1px solid #c9cdd4;
    border-radius: 0;
    margin-top: 10px;
    font-weight: 600;
    color: #374151;
    background-color: #ffffff;
}
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; padding: 0 6px; color: #374151; }

QTabWidget::pane { border: 1px solid #c9cdd4; background-color: #ffffff; }
QTabBar::tab {
    background-color: #edf0f5;
    color: #5a6070;
    border: 1px solid #c9cdd4;
    border-bottom: none;
    padding: 6px 16px;
    font-weight: 500;
}
QTabBar::tab:selected { background-color: #ffffff; color: #0057b8; border-top: 2px solid #0057b8; font-weight: 700; }
QTabBar::tab:hover { background-color: #dde3ee; color: #1a1f2e; }

QCheckBox, QRadioButton { color: #1a1f2e; background: transparent; spacing: 6px; }
QCheckBox::indicator, QRadioButton::indicator {
    width: 14px;
    height: 14px;
    border: 1px solid #9aa0b0;
    background-color: #ffffff;
    border-radius: 0;
}
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: #0057b8; border: 1px solid #0057b8; }

QSplitter::handle { background-color: #c9cdd4; width: 1px; height: 1px; }

QToolTip {
    background-color: #1c3a6b;
    color: #ffffff;
    border: none;
    padding: 4px 8px;
    font-size: 12px;
    border-radius: 0;
}

QProgressBar {
    border: 1px solid #c9cdd4;
    background-color: #edf0f5;
    text-align: center;
    color: #1a1f2e;
    border-radius: 0;
}
QProgressBar::chunk { background-color: #0057b8; }

QFrame#navbar { background-color: #1c3a6b; border: none; }
QFrame#card, QFrame#auth_card { background-color: #ffffff; border: 1px solid #c9cdd4; border-radius: 0; }

QToolButton#nav_tool_btn {
    background: transparent;
    color: #c8d8f0;
    border: none;
    border-radius: 0;
    padding: 0 10px;
    font-size: 13px;
    font-weight: 500;
}
QToolButton#nav_tool_btn::menu-indicator { image: none; width: 0; }
QToolButton#nav_tool_btn:hover { color: #ffffff; background-color: rgba(255, 255, 255, 31); }
QToolButton#nav_tool_btn:pressed, QToolButton#nav_tool_btn:checked { color: #ffffff; background-color: rgba(255, 255, 255, 51); }
QToolButton#nav_icon_btn {
    background: transparent;
    color: #c8d8f0;
    border: none;
    border-radius: 0;
    padding: 6px 8px;
    font-size: 13px;
}
QToolButton#nav_icon_btn:hover { color: #ffffff; background-color: rgba(255, 255, 255, 31); }
QToolButton#nav_icon_btn:pressed { color: #ffffff; background-color: rgba(255, 255, 255, 51); }

QPushButton#settings_tab_btn {
    background: transparent;
    color: #374151;
    border: none;
    border-bottom: 2px solid transparent;
    border-radius: 0;
    padding: 4px 14px;
    font-size: 13px;
    font-weight: 500;
}
QPushButton#settings_tab_btn:hover { background-color: #dde3ee; color: #1a1f2e; }
QPushButton#settings_tab_btn[active="true"] {
    color: #0057b8;
    font-weight: 700;
    border-bottom: 2px solid #0057b8;
    background-color: #ffffff;
}
)CSS");

// Finds which of three free fonts are installed and registers them, in order, for "Segoe UI" and
// "Arial", each only if that family is missing. With just DejaVu Sans installed, a request for
// either name ends up there; with both families present nothing changes. QFont substitutions hold
// for the whole process, so they also reach fonts asked for by name in code, beyond the fallback
// list written in the style sheet.
void install_font_substitutes() {
    // The font database needs the QGuiApplication object, so call this after the application has
    // been created. The list is read once and serves both the search for fallbacks and the checks
    // for missing families.
    const QStringList families = QFontDatabase::families();
    QStringList fallbacks;
    // The order is the order of preference. Liberation Sans and Arimo share Arial's character
    // widths, so text keeps its measure with them; DejaVu Sans is wider and comes last. The
    // comparison takes the full family name, case included.
    for (const char* f : {"Liberation Sans", "Arimo", "DejaVu Sans"})
        if (families.contains(QLatin1String(f))) fallbacks << QLatin1String(f);
    // With none of the three installed there is nothing useful to register, and Qt's own font
    // matching decides.
    if (fallbacks.isEmpty()) return;
    // A family that is present is left alone. The two checks are independent, so a machine with
    // Arial but without Segoe UI gets a substitution for Segoe UI only, and that one names the
    // free fonts, not Arial.
    if (!families.contains(QStringLiteral("Segoe UI"))) QFont::insertSubstitutions(QStringLiteral("Segoe UI"), fallbacks);
    if (!families.contains(QStringLiteral("Arial"))) QFont::insertSubstitutions(QStringLiteral("Arial"), fallbacks);
}

// Call this after setProperty on a property that a selector tests, since Qt does not evaluate such
// selectors again by itself. For a settings_tab_btn whose "active" turns to true, the text goes
// from #374151 at weight 500 to #0057b8 at weight 700 with a blue underline. The widget must not
// be null, and only the widget passed in is handled: call it again for each other widget whose
// look should change.
void repolish(QWidget* widget) {
    // Unpolishing comes first so that the style lets go of what it worked out for the old property
    // value; polishing then matches the rules afresh.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // Schedules a repaint for the event loop instead of painting at once, so several changes in a
    // row cost one paint.
    widget->update();
}

}  // namespace orva::views
