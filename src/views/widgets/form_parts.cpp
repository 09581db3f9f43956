/*
 * Builds and sizes the common pieces of entry forms and answers small questions about their input,
 * such as which id a combo box holds or whether a key event confirms. These are independent free
 * functions that keep no state between calls. The one lasting object is an event filter attached
 * to a line edit, which measures the placeholder again when the style or font may have changed and
 * widens the edit if needed.
 */
#include "views/widgets/form_parts.h"

#include "views/widgets/master_list_page.h"
#include "views/widgets/mui_combo_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orva::views {

// The page must not have a layout yet, as this installs one. The margins go on the inner layout,
// not the outer, so the scroll bar sits at the page's edge and the margins scroll with the
// content.
QVBoxLayout* scrolled_body(QWidget* page, int margin_x, int margin_y, int spacing) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(margin_x, margin_y, margin_x, margin_y);
    body->setSpacing(spacing);
    return body;
}

void small_button_look(QPushButton* button) {
    button->setStyleSheet(QStringLiteral("QPushButton { font-size: 11px; padding: 2px 4px; }"));
}

QFrame* form_card(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("card"));
    return f;
}

void add_field(QHBoxLayout* row, const QString& text, QWidget* field, QWidget* parent) {
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(form_label(text, parent));
    col->addWidget(field);
    // Each column gets stretch 1, so the fields added to one row share its width evenly.
    row->addLayout(col, 1);
}

// An id of 0 is returned as a value; only a missing selection or missing data gives nullopt.
std::optional<qint64> data_id(const QComboBox* box) {
    const QVariant v = box->currentData();
    if (box->currentIndex() < 0 || !v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

void focus_when_shown(QWidget* field) {
    // Runs after the workspace has switched to the page; the timer goes with the field.
    QTimer::singleShot(0, field, [field] {
        // A field whose page is still hidden, or hidden again by then, does not take the focus.
        if (field->isVisible()) field->setFocus(Qt::OtherFocusReason);
    });
}

bool is_enter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the keypad. The type is checked first
    // because the cast holds only for key events.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A box can show two lists: its own drop-down and its completer's suggestions. The completer may
// be null, the boxes may not.
bool a_list_is_open(std::initializer_list<MUIComboBox*> boxes) {
    for (MUIComboBox* box : boxes)
        if (box->view()->isVisible() || (box->completer() && box->completer()->popup()->isVisible())) return true;
    return false;
}

namespace {

// The width at which `edit` draws its whole placeholder: the style's border and padding, the text
// margins, the two-pixel inner margin of every line edit, and room for a button inside it (clear).
int placeholder_width(QLineEdit* edit) {
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    // The style is asked to lay out an imaginary edit 2000 pixels wide; what it leaves out of the
    // contents is border and padding. With contents of 1976, no margins or buttons and a text of
    // 150, the result is 24 + 4 + 150 + 2 = 180.
    constexpr int probe = 2000;
    opt.rect = QRect(0, 0, probe, edit->sizeHint().height());
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    const QMargins margins = edit->textMargins();
    int buttons = 0;
    for (const QToolButton* b : edit->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        buttons += b->sizeHint().width() + 8;
    return probe - contents.width() + margins.left() + margins.right() + 2 * 2 + buttons +
           edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 2;
}

// A child of the edit it watches, so it is deleted along with it and needs no other owner. The
// filter returns false, so the edit still handles its events as usual.
class PlaceholderFit : public QObject {
public:
    explicit PlaceholderFit(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t == QEvent::Polish || t == QEvent::StyleChange || t == QEvent::FontChange || t == QEvent::Show) fit();
        return false;
    }

private:
    void fit() {
        const int need = placeholder_width(edit_);
        if (edit_->minimumWidth() >= need) return;
        // Equal bounds mean a fixed width, so both must move: fixed at 120 with a need of 150
        // becomes fixed at 150, while a minimum of 80 becomes 150 with the maximum left alone. The
        // width never shrinks here.
        if (edit_->minimumWidth() == edit_->maximumWidth()) edit_->setFixedWidth(need);
        else edit_->setMinimumWidth(need);
    }

    QLineEdit* edit_;
};

}  // namespace

void keep_placeholder_whole(QLineEdit* edit) { new PlaceholderFit(edit); }

// Call this last: the closing stretch takes the spare height below the buttons. The widgets belong
// to `content`; the returned pointers are only for access.
Foot add_foot(QVBoxLayout* page, QWidget* content, const QString& save_text) {
    Foot f;
    f.error = new QLabel(content);
    f.error->setObjectName(QStringLiteral("error_label"));
    f.error->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    f.error->setWordWrap(true);
    f.error->hide();
    page->addWidget(f.error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    f.cancel = new QPushButton(QStringLiteral("Cancel"), content);
    f.cancel->setObjectName(QStringLiteral("secondary_btn"));
    f.save = new QPushButton(save_text, content);
    f.save->setObjectName(QStringLiteral("primary_btn"));
    buttons->addWidget(f.cancel);
    buttons->addWidget(f.save);
    page->addLayout(buttons);
    page->addStretch(1);
    return f;
}

}  // namespace orva::views
