/*
 * Measures the laid-out widgets of a window and reports what a user could not read or reach, one
 * line of text per finding; an empty list means nothing was found. The checks walk the children of
 * the given widget and compare actual geometry with what texts, size hints and headers need. They
 * read sizes as they stand, so the window has to be styled, sized and shown first, which
 * show_at_the_default_size does. unreadable_texts judges only what is in view, while
 * cramped_widgets also judges widgets scrolled out of sight.
 */
#include "support/views/layout_check.h"

#include "views/shell/icons.h"
#include "views/shell/styles.h"
#include "views/widgets/date_typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace orva::testing {
namespace {

// Asks the parent, since a viewport is a plain widget that only its scroll area can identify.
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
    // An explicit minimum wins even over a larger hint. The clamp to 0 is for widgets without a
    // hint, which report -1.
    auto pick = [](int explicit_min, bool may_shrink, int hint_dim, int min_hint_dim) {
        if (explicit_min > 0) return explicit_min;
        return may_shrink ? std::max(min_hint_dim, 0) : std::max(hint_dim, 0);
    };
    // A button with the hint 80x24, no minimum and a policy without the shrink flag must get
    // 80x24; if its width may shrink and its minimum hint is 40 wide, 40 is enough.
    return {pick(w->minimumWidth(), policy.horizontalPolicy() & QSizePolicy::ShrinkFlag, hint.width(), min_hint.width()),
            pick(w->minimumHeight(), policy.verticalPolicy() & QSizePolicy::ShrinkFlag, hint.height(), min_hint.height())};
}

QString shown_text(QString text) {
    // A single "&" marks a mnemonic and is not drawn; "&&" draws one.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // The pairs have to be set aside before this line, or they would vanish with the single marks:
    // "Save && &Print" ends as "Save & Print".
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

QString describe(const QWidget* w) {
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    else if (const auto* e = qobject_cast<const QLineEdit*>(w)) text = e->placeholderText();
    // The position is relative to the parent widget, not to the window.
    const QRect g = w->geometry();
    return QStringLiteral("%1 '%2' \"%3\" at %4,%5 %6x%7")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40))
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

// Picks the widgets whose size matters to a reader. A label with neither text nor picture is left
// out, as it often serves as a spacer or an empty message line; buttons and inputs count even when
// empty.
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
    // Starts at the parent, so the box itself is still checked while the line edit inside it is
    // not.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
    return false;
}

// A caption Qt reads for a mnemonic shows a lone "&" as an underline under the next letter.
bool swallows_an_ampersand(const QString& text) {
    // "R&D" is caught and "R&&D" is not. A deliberate mnemonic such as "&Save" is caught too, so
    // the checked captions must carry none.
    QString t = text;
    t.replace(QStringLiteral("&&"), QString());
    return t.contains(u'&');
}

// isVisible stays true for a widget its parents clip away completely; only the empty region tells.
// A widget partly in view counts as shown.
bool really_shown(const QWidget* w) {
    if (!w->isVisible()) return false;
    // Inside a scroll area, a widget scrolled out of the viewport is not looked at here.
    return !w->visibleRegion().isEmpty();
}

QString header_title(const QHeaderView* h, int section) {
    return h->model() ? h->model()->headerData(section, h->orientation(), Qt::DisplayRole).toString() : QString();
}

// Works in two passes: the first measures each column in view over the rows in view, the second
// reports cut cells. The second needs the finished widths of all those columns, because a cut cell
// is a finding only when another column has room to give.
void check_table(QTableView* view, QStringList& out) {
    const QAbstractItemModel* m = view->model();
    QHeaderView* header = view->horizontalHeader();
    if (!m || !header) return;
    const QString name = describe(view);
    if (view->horizontalScrollBar()->value() != view->horizontalScrollBar()->minimum())
        out << QStringLiteral("%1: opens scrolled sideways").arg(name);
    const int rows = m->rowCount(view->rootIndex());
    // rowAt gives -1 where no row lies, which becomes row 0 here.
    const int top = rows ? std::max(0, view->rowAt(0)) : 0;
    // Five rows of 30 px in a viewport 300 px high leave nothing at y 299, so rowAt gives -1 and
    // the last row, 4, becomes the bottom.
    int bottom = view->rowAt(view->viewport()->height() - 1);
    if (bottom < 0) bottom = rows - 1;
    // The grid line takes one pixel of the section's width, which the cell's size hint does not
    // include.
    const int grid = view->showGrid() ? 1 : 0;
    // `need` grows to the widest of the header and the measured cells; `cut_text` keeps the first
    // cell found cut, as an example for the message.
    struct Col {
        int column, width, need;
        bool cut;
        QString cut_text;
    };
    std::vector<Col> cols;
    const int left = header->logicalIndexAt(0);
    for (int c = 0; c < header->count(); ++c) {
        if (view->isColumnHidden(c) || header->isSectionHidden(c)) continue;
        const int x = header->sectionViewportPosition(c);
        // Such a column is neither judged nor counted as having room to spare.
        if (x + header->sectionSize(c) <= 0 || x >= view->viewport()->width()) continue;  // scrolled out
        Col col{c, header->sectionSize(c), header->isVisible() ? header->sectionSizeHint(c) : 0, false, {}};
        if (header->isVisible() && col.width < col.need)
            out << QStringLiteral("%1: header \"%2\" needs %3 px, has %4").arg(name, header_title(header, c)).arg(col.need).arg(col.width);
        for (int r = top; r <= bottom && r < rows; ++r) {
            if (view->isRowHidden(r)) continue;
            const QModelIndex index = m->index(r, c, view->rootIndex());
            // Cell widgets are looked at as widgets; a cell with no text (a check mark alone) cuts nothing.
            if (view->indexWidget(index) || view->columnSpan(r, c) > 1 || index.data(Qt::DisplayRole).toString().isEmpty())
                continue;
            const int need = view->sizeHintForIndex(index).width() + grid;
            col.need = std::max(col.need, need);
            // One pixel of shortfall is tolerated: in a column 80 px wide a need of 81 passes and
            // 82 is cut.
            if (need > col.width + 1 && !col.cut) {
                col.cut = true;
                col.cut_text = index.data(Qt::DisplayRole).toString();
            }
        }
        cols.push_back(col);
    }
    (void)left;
    for (const Col& cut : cols) {
        if (!cut.cut) continue;
        for (const Col& other : cols) {
            // Less than 16 px to spare does not count as room: a column 100 px wide that needs 84
            // is named, one that needs 85 is not.
            if (other.column == cut.column || other.width - other.need < 16) continue;
            out << QStringLiteral("%1: cell \"%2\" of column \"%3\" is cut (%4 px of %5) while \"%6\" has %7 px to spare")
                       .arg(name, cut.cut_text.left(30), header_title(header, cut.column))
                       .arg(cut.width)
                       .arg(cut.need)
                       .arg(header_title(header, other.column))
                       .arg(other.width - other.need);
            // One line per cut column is enough, naming the first column with room. Where no
            // column has room the cut goes unreported, as the table is simply too narrow.
            break;
        }
    }
}

}  // namespace

// Each widget takes the first branch that fits its class, and each branch measures in the way that
// suits that class. Shortcut marks are checked along with the widths, since a swallowed "&" also
// changes what is read.
QStringList unreadable_texts(QWidget* root) {
    QStringList out;
    const auto add = [&out](const QWidget* w, const QString& what) { out << QStringLiteral("%1: %2").arg(describe(w), what); };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!really_shown(w) || is_part_of_an_input(w)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (swallows_an_ampersand(b->text())) add(w, QStringLiteral("a lone & is taken for a shortcut mark"));
            if (b->text().isEmpty()) continue;
            // Check boxes and radio buttons say in their size hint what their text needs; a tool button's
            // hint also holds room for a menu mark the bar's buttons do not draw, so its text is measured.
            if ((qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) && w->width() < w->sizeHint().width())
                add(w, QStringLiteral("text needs %1 px, has %2").arg(w->sizeHint().width()).arg(w->width()));
            if (auto* t = qobject_cast<QToolButton*>(w)) {
                // A text of 60 px beside a 16 px icon needs 76. The gap between them is not
                // counted, so this is a lower bound.
                int need = t->fontMetrics().horizontalAdvance(shown_text(t->text()));
                if (!t->icon().isNull() && t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) need += t->iconSize().width();
                if (t->width() < need) add(w, QStringLiteral("text needs %1 px, has %2").arg(need).arg(t->width()));
            }
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A label reads "&" as a mnemonic only when it has a buddy; without one the sign is
            // drawn as it is.
            if (l->buddy() && swallows_an_ampersand(l->text())) add(w, QStringLiteral("a lone & is taken for a shortcut mark"));
            if (l->text().isEmpty() || !l->pixmap().isNull()) continue;
            if (l->wordWrap()) {
                if (l->hasHeightForWidth() && l->height() < l->heightForWidth(l->width()))
                    add(w, QStringLiteral("wrapped text needs %1 px high").arg(l->heightForWidth(l->width())));
            } else {
                // A plain text is measured itself: a label's size hint grows with a minimum width it is given.
                const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
                const QMargins m = l->contentsMargins();
                // Markup would be measured as if it were drawn, so rich text falls back on the
                // size hint. A plain text of 50 px with a margin of 2 and no contents margins
                // needs 54.
                const int need = rich ? l->sizeHint().width()
                                      : l->fontMetrics().horizontalAdvance(l->text()) + m.left() + m.right() + 2 * l->margin();
                if (l->width() < need) add(w, QStringLiteral("text needs %1 px, has %2").arg(need).arg(l->width()));
            }
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (swallows_an_ampersand(g->title())) add(w, QStringLiteral("a lone & is taken for a shortcut mark"));
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i) {
                if (swallows_an_ampersand(t->tabText(i))) add(w, QStringLiteral("tab \"%1\": a lone & is taken for a shortcut mark").arg(t->tabText(i)));
                const int need = t->fontMetrics().horizontalAdvance(shown_text(t->tabText(i)));
                // A tab can be wide enough and still lie partly outside the bar when the tabs
                // together do not fit.
                if (t->tabRect(i).width() < need || !t->rect().contains(t->tabRect(i)))
                    add(w, QStringLiteral("tab \"%1\" is cut").arg(t->tabText(i)));
            }
        } else if (auto* v = qobject_cast<QTableView*>(w)) {
            check_table(v, out);
        }
    }
    // Actions are not widgets, so the loop above does not meet them. They are checked whether or
    // not their menu is open.
    for (const QAction* a : root->findChildren<QAction*>())
        if (!a->isSeparator() && swallows_an_ampersand(a->text()))
            out << QStringLiteral("action \"%1\": a lone & is taken for a shortcut mark").arg(a->text());
    return out;
}

QStringList scrolled_sideways(QWidget* root) {
    QStringList out;
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        // The line grid of a document form scrolls its columns sideways as a table does; the page does not.
        if (!really_shown(area) || area->objectName() == QLatin1String("line_grid")) continue;
        const QScrollBar* bar = area->horizontalScrollBar();
        // The maximum is how far the content overhangs: content 900 px wide in a viewport of 840
        // gives 60. It is set even when the bar itself is switched off, so hidden overflow is
        // found too.
        if (bar->maximum() > 0)
            out << QStringLiteral("%1: needs a horizontal scroll bar (%2 px more)").arg(describe(area)).arg(bar->maximum());
    }
    return out;
}

// Each pair holds a header's text and the field that should stand under it. The two must share the
// same left edge and width to the pixel, and a hidden field must have no visible header.
QStringList off_their_headers(QWidget* form, const std::vector<std::pair<QString, QWidget*>>& columns) {
    QStringList out;
    const auto* grid = form->findChild<QScrollArea*>(QStringLiteral("line_grid"));
    if (!grid) return {QStringLiteral("no line grid")};
    // Header and field have different parents, so both are mapped to the window before they are
    // compared.
    const auto left_of = [](const QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).x(); };
    for (const auto& [text, field] : columns) {
        const QLabel* header = nullptr;
        for (const QLabel* l : grid->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == text) header = l;
        // Settled before the positions are compared, since a hidden field's geometry may be stale.
        if (!field->isVisible()) {
            if (header) out << QStringLiteral("\"%1\" stands over a hidden field").arg(text);
            continue;
        }
        if (!header) {
            out << QStringLiteral("\"%1\": no header over its field").arg(text);
        } else if (left_of(header) != left_of(field) || header->width() != field->width()) {
            out << QStringLiteral("\"%1\": header at x %2, %3 wide; field at x %4, %5 wide")
                       .arg(text)
                       .arg(left_of(header))
                       .arg(header->width())
                       .arg(left_of(field))
                       .arg(field->width());
        }
    }
    return out;
}

// Fonts and paddings from the style sheet change size hints and text widths, so measurements taken
// without this would not match the program.
void apply_program_style(QWidget* window) {
    orva::views::init_resources();
    orva::views::install_font_substitutes();
    orva::views::install_date_typing();
    window->setStyleSheet(orva::views::MAIN_STYLE);
}

// Styles before showing, so that the first layout already uses the final metrics. The wait's
// result is dropped: a platform that never activates the window costs time but fails nothing here.
void show_at_the_default_size(QWidget* window) {
    apply_program_style(window);
    window->resize(1200, 750);
    window->show();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window);
}

QStringList cramped_widgets(QWidget* root) {
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Uses isVisible rather than really_shown, so the lower part of a long scrolled form is
        // checked as well.
        if (!w->isVisible() || !is_checked_kind(w) || is_part_of_an_input(w)) continue;
        const QSize least = least_size(w);
        if (w->width() < least.width() || w->height() < least.height())
            out << QStringLiteral("%1: smaller than %2x%3").arg(describe(w)).arg(least.width()).arg(least.height());
        // The height of a wrapped text depends on the width the label really got, which the fixed
        // hints above do not reflect.
        if (const auto* l = qobject_cast<const QLabel*>(w); l && l->wordWrap() && l->hasHeightForWidth()) {
            const int needed = l->heightForWidth(l->width());
            if (l->height() < needed) out << QStringLiteral("%1: wrapped text needs %2 px").arg(describe(w)).arg(needed);
        }
        if (const auto* b = qobject_cast<const QPushButton*>(w); b && !b->text().isEmpty()) {
            // The style is asked for the area left inside border and padding. A button 100 px wide
            // with 12 px of padding on each side and no border has 76 for its text, so a text of
            // 80 is reported although it is narrower than the button.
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
            // Skips only this step; the climb goes on from the viewport, so a scroll area that is
            // itself cut by its parent is still found.
            if (is_viewport(p)) continue;
            if (!p->rect().contains(c->geometry())) {
                // When an ancestor rather than the widget itself sticks out, the message names
                // that ancestor after "through".
                out << QStringLiteral("%1: cut by %2").arg(describe(w), describe(p)) +
                           (c != w ? QStringLiteral(" (through %1)").arg(describe(c)) : QString());
                // The nearest cut is reported once; parents further up would mostly repeat it.
                break;
            }
        }
    }
    return out;
}

}  // namespace orva::testing
