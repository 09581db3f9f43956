// What the voucher forms of this folder share: a captioned field, the id a combo box entry carries,
// the Return key, and the form's head and foot.
#pragma once
#include "core/common/clock.h"
#include "views/widgets/form_parts.h"
#include "views/widgets/master_list_page.h"
#include "views/widgets/mui_combo_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace orva::views::voucher_form {

inline void add_field(QHBoxLayout* row, const QString& text, QWidget* field, QWidget* parent) {
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(form_label(text, parent));
    col->addWidget(field);
    row->addLayout(col, 1);
}

inline std::optional<qint64> data_id(const QComboBox* box) {
    const QVariant v = box->currentData();
    if (box->currentIndex() < 0 || !v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

inline bool is_enter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// An open list of one of the boxes takes Return to choose its entry.
inline bool a_list_is_open(std::initializer_list<MUIComboBox*> boxes) {
    for (MUIComboBox* box : boxes)
        if (box->view()->isVisible() || (box->completer() && box->completer()->popup()->isVisible())) return true;
    return false;
}

struct Head {
    QPushButton* back = nullptr;
    QLabel* title = nullptr;
};
inline Head add_head(QVBoxLayout* page, QWidget* content, const QString& title) {
    Head h;
    auto* row = new QHBoxLayout;
    h.back = new QPushButton(QStringLiteral("< Back"), content);
    h.back->setObjectName(QStringLiteral("secondary_btn"));
    h.title = new QLabel(title, content);
    h.title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    row->addWidget(h.back);
    row->addWidget(h.title);
    row->addStretch(1);
    page->addLayout(row);
    return h;
}

// A card with the read-only voucher number and the date field (today, calendar pop-up).
struct NumberAndDate {
    QLineEdit* number = nullptr;
    QDateEdit* date = nullptr;
};
inline NumberAndDate add_number_and_date(QVBoxLayout* page, QWidget* content, const QString& date_caption) {
    NumberAndDate out;
    QFrame* card = form_card(content);
    auto* row = new QHBoxLayout(card);
    out.number = new QLineEdit(card);
    out.number->setReadOnly(true);
    out.number->setFocusPolicy(Qt::NoFocus);
    out.date = new QDateEdit(card);
    out.date->setCalendarPopup(true);
    out.date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    out.date->setDate(clock::today());
    add_field(row, QStringLiteral("Voucher No"), out.number, card);
    add_field(row, date_caption, out.date, card);
    page->addWidget(card);
    return out;
}

struct Foot {
    QLabel* error = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
};
inline Foot add_foot(QVBoxLayout* page, QWidget* content, const QString& save_text) {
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

}  // namespace orva::views::voucher_form
