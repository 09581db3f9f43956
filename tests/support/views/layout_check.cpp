#include "support/views/layout_check.h"

#include "views/shell/icons.h"
#include "views/shell/styles.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace orva::testing {
namespace {

bool is_viewport(const QWidget* w) {
    const auto* area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// The least size a layout may give the widget: its own minimum where one is set, its size hint where
// its policy does not let it shrink, else its minimum size hint.
QSize least_size(const QWidget* w) {
    const QSize hint = w->sizeHint();
    const QSize min_hint = w->minimumSizeHint();
    const QSizePolicy policy = w->sizePolicy();
    auto pick = [](int explicit_min, bool may_shrink, int hint_dim, int min_hint_dim) {
        if (explicit_min > 0) return explicit_min;
        return may_shrink ? std::max(min_hint_dim, 0) : std::max(hint_dim, 0);
    };
    return {pick(w->minimumWidth(), policy.horizontalPolicy() & QSizePolicy::ShrinkFlag, hint.width(), min_hint.width()),
            pick(w->minimumHeight(), policy.verticalPolicy() & QSizePolicy::ShrinkFlag, hint.height(), min_hint.height())};
}

QString shown_text(QString text) {
    // A single "&" marks a mnemonic and is not drawn; "&&" draws one.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

QString describe(const QWidget* w) {
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    else if (const auto* e = qobject_cast<const QLineEdit*>(w)) text = e->placeholderText();
    const QRect g = w->geometry();
    return QStringLiteral("%1 '%2' \"%3\" at %4,%5 %6x%7")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40))
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

bool is_checked_kind(const QWidget* w) {
    if (qobject_cast<const QLabel*>(w)) {
        const auto* l = static_cast<const QLabel*>(w);
        return !l->text().isEmpty() || !l->pixmap().isNull();
    }
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// The parts of a combo box or spin box are that box's own business.
bool is_part_of_an_input(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
    return false;
}

}  // namespace

void apply_program_style(QWidget* window) {
    orva::views::init_resources();
    orva::views::install_font_substitutes();
    window->setStyleSheet(orva::views::MAIN_STYLE);
}

QStringList cramped_widgets(QWidget* root) {
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !is_checked_kind(w) || is_part_of_an_input(w)) continue;
        const QSize least = least_size(w);
        if (w->width() < least.width() || w->height() < least.height())
            out << QStringLiteral("%1: smaller than %2x%3").arg(describe(w)).arg(least.width()).arg(least.height());
        if (const auto* l = qobject_cast<const QLabel*>(w); l && l->wordWrap() && l->hasHeightForWidth()) {
            const int needed = l->heightForWidth(l->width());
            if (l->height() < needed) out << QStringLiteral("%1: wrapped text needs %2 px").arg(describe(w)).arg(needed);
        }
        if (const auto* b = qobject_cast<const QPushButton*>(w); b && !b->text().isEmpty()) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            opt.icon = b->icon();
            opt.iconSize = b->iconSize();
            const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            int needed = b->fontMetrics().horizontalAdvance(shown_text(b->text()));
            if (!b->icon().isNull()) needed += b->iconSize().width();
            if (contents.width() < needed)
                out << QStringLiteral("%1: text needs %2 px, has %3").arg(describe(w)).arg(needed).arg(contents.width());
        }
        // Cut off by a parent, up to the page; a scroll area's content may be larger than what it shows.
        for (QWidget* c = w; c != root && c->parentWidget(); c = c->parentWidget()) {
            QWidget* p = c->parentWidget();
            if (is_viewport(p)) continue;
            if (!p->rect().contains(c->geometry())) {
                out << QStringLiteral("%1: cut by %2").arg(describe(w), describe(p));
                break;
            }
        }
    }
    return out;
}

}  // namespace orva::testing
