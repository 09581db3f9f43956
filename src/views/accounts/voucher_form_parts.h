// What the voucher forms of this folder share beyond the common form parts: the form's head, the
// card with the voucher number and date, the Tab chain and the fields that pass Return to the form.
#pragma once
#include "core/common/clock.h"
#include "views/widgets/clickable_date_edit.h"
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
#include <initializer_list>
#include <optional>

namespace orva::views::voucher_form {

using views::a_list_is_open;
using views::add_field;
using views::add_foot;
using views::data_id;
using views::Foot;
using views::is_enter;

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
    bound_dates(out.date);
    out.date->setCalendarPopup(true);
    out.date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    out.date->setDate(clock::today());
    add_field(row, QStringLiteral("Voucher No"), out.number, card);
    add_field(row, date_caption, out.date, card);
    page->addWidget(card);
    return out;
}

// Tab moves through `fields` in the order given.
inline void chain_tabs(std::initializer_list<QWidget*> fields) {
    QWidget* previous = nullptr;
    for (QWidget* field : fields) {
        if (previous) QWidget::setTabOrder(previous, field);
        previous = field;
    }
}

// Return pressed in any of `fields`, or in the edit line of any of `boxes`, reaches `form`'s event filter.
inline void watch_keys(QObject* form, std::initializer_list<QWidget*> fields, std::initializer_list<MUIComboBox*> boxes) {
    for (QWidget* field : fields) field->installEventFilter(form);
    for (MUIComboBox* box : boxes) box->line_edit->installEventFilter(form);
}

}  // namespace orva::views::voucher_form
