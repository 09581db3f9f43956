/*
 * Builds the shortcut panel once, in the constructor, and from then on changes only its width. The
 * header, a scrolling list filled from SHORTCUTS() and the footer are stacked in one layout
 * without gaps. The slots expand, collapse and toggle set _expanded and pass a target width to
 * animate_to, which moves the minimum and maximum width together. _expanded therefore tells where
 * the panel is heading, not how wide it is at the moment.
 */
#include "views/shell/shortcuts_sidebar_view.h"

#include "views/shell/icons.h"
#include "views/shell/page_registry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orva::views {

namespace {

// The fixed size gives the keys one column, so the labels beside them start at the same x whatever
// the key's text.
QLabel* key_chip(const QString& key, QWidget* parent) {
    auto* chip = new QLabel(key, parent);
    chip->setFixedSize(28, 24);
    chip->setAlignment(Qt::AlignCenter);
    chip->setStyleSheet(QStringLiteral(
        "QLabel { background: #334155; color: #e2e8f0; border: 1px solid #475569; border-bottom: 2px solid #1e293b;"
        " border-radius: 4px; font-size: 12px; font-weight: bold; font-family: Consolas, monospace; }"));
    return chip;
}

}  // namespace

ShortcutsSidebarView::ShortcutsSidebarView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shortcuts_sidebar"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the panel's colour and left border would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#shortcuts_sidebar {  background: #1e293b;  border-left: 1px solid #334155;}"));
    // Fixes minimum and maximum width alike at 0, so the panel starts closed without being hidden;
    // animate_to later moves the same two bounds.
    setFixedWidth(COLLAPSED_W);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header_bar());

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which lets long labels wrap instead of running out
    // of sight, as there is no horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { width: 5px; background: #1e293b; }"
        "QScrollBar::handle:vertical { background: #334155; border-radius: 2px; }"));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("shortcuts_content"));
    content->setStyleSheet(QStringLiteral("QWidget#shortcuts_content { background: transparent; }"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(10, 10, 10, 16);
    list->setSpacing(3);
    list_shortcuts(list, content);
    // Takes up the spare height, so a short list stays packed at the top.
    list->addStretch(1);
    scroll->setWidget(content);
    // The stretch factor hands the scroll area the height that the header and footer leave.
    outer->addWidget(scroll, 1);

    auto* footer = new QLabel(QStringLiteral("Press  ?  to toggle"), this);
    footer->setAlignment(Qt::AlignCenter);
    footer->setStyleSheet(QStringLiteral("color: #334155; font-size: 10px; background: #0f172a; padding: 6px;"
                                         " border-top: 1px solid #334155;"));
    outer->addWidget(footer);
}

// The title with the close button.
QFrame* ShortcutsSidebarView::header_bar() {
    auto* header = new QFrame(this);
    header->setFixedHeight(40);
    header->setStyleSheet(QStringLiteral("QFrame { background: #0f172a; border-bottom: 1px solid #334155; }"));
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(12, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("\u2328  Shortcuts"), header);
    // QLabel is a QFrame, so the header's QFrame rule reaches this label too; "border: none" keeps
    // a second line from being drawn under the title.
    title->setStyleSheet(QStringLiteral("color: #94a3b8; font-size: 12px; font-weight: 600; background: transparent; border: none;"));
    header_row->addWidget(title);
    header_row->addStretch(1);
    auto* close_btn = new QToolButton(header);
    close_btn->setObjectName(QStringLiteral("sidebar_close_btn"));
    close_btn->setIcon(fa_icon(QStringLiteral("fa5s.times"), QColor(0x64, 0x74, 0x8b)));
    close_btn->setFixedSize(24, 24);
    close_btn->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 4px; }"
                                            "QToolButton:hover { background: #334155; }"));
    connect(close_btn, &QToolButton::clicked, this, &ShortcutsSidebarView::collapse);
    header_row->addWidget(close_btn);
    return header;
}

// Each section's heading and rule, then its keys with what they open.
void ShortcutsSidebarView::list_shortcuts(QVBoxLayout* list, QWidget* content) {
    bool first_section = true;
    for (const ShortcutRow& row : SHORTCUTS()) {
        if (row.section()) {
            // The gap goes between sections, so the first heading gets none.
            if (!first_section) list->addSpacing(6);
            first_section = false;
            auto* heading = new QLabel(row.key.toUpper(), content);
            heading->setObjectName(QStringLiteral("shortcut_section"));
            heading->setStyleSheet(QStringLiteral("color: #475569; font-size: 10px; font-weight: 700; letter-spacing: 1px;"
                                                  " padding-top: 8px; background: transparent;"));
            list->addWidget(heading);
            auto* line = new QFrame(content);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #334155; border: none;"));
            list->addWidget(line);
            continue;
        }
        // Made without a parent: addLayout below hands the row to the list, while the chip and
        // label belong to the content widget.
        auto* entry = new QHBoxLayout;
        entry->setSpacing(8);
        entry->setContentsMargins(0, 1, 0, 1);
        entry->addWidget(key_chip(row.key, content));
        auto* label = new QLabel(row.label, content);
        label->setObjectName(QStringLiteral("shortcut_label"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: #94a3b8; font-size: 12px; background: transparent;"));
        // The label takes what the chip leaves: of 220 pixels, 20 go to the list's margins, 28 to
        // the chip and 8 to the spacing, so at most 164 remain before it wraps.
        entry->addWidget(label, 1);
        list->addLayout(entry);
    }
}

void ShortcutsSidebarView::expand() {
    _expanded = true;
    animate_to(EXPANDED_W);
}

void ShortcutsSidebarView::collapse() {
    _expanded = false;
    animate_to(COLLAPSED_W);
}

void ShortcutsSidebarView::toggle() {
    // Goes by the target state, so a toggle in mid-animation turns the panel round.
    if (_expanded) collapse();
    else expand();
}

// Starts from the present width, not from the opposite end, so a reversal does not jump: closing
// at 130 pixels runs from 130 to 0. The duration stays ANIMATION_MS however short the way is.
void ShortcutsSidebarView::animate_to(int target) {
    // Both bounds move together, so the width follows them and the page stack takes the rest.
    const int from = width();
    // The old pair must go first, or two animations would write the same property in turn. Before
    // the first run both pointers are null, which the check and delete accept; deleting a finished
    // one clears its QPointer.
    for (QPointer<QPropertyAnimation>* slot : {&min_anim_, &max_anim_}) {
        if (*slot) (*slot)->stop();
        delete slot->data();
    }
    min_anim_ = new QPropertyAnimation(this, "minimumWidth", this);
    max_anim_ = new QPropertyAnimation(this, "maximumWidth", this);
    // Same start, end, duration and curve for both bounds, so the layout has no slack to choose
    // another width on the way.
    for (QPropertyAnimation* a : {min_anim_.data(), max_anim_.data()}) {
        a->setDuration(ANIMATION_MS);
        a->setEasingCurve(QEasingCurve::OutCubic);
        a->setStartValue(from);
        a->setEndValue(target);
        a->start();
    }
}

}  // namespace orva::views
