// What the voucher lists on the paged base share: their setup, the create button and the Edit, Print
// Preview and Delete buttons of a voucher row.
#pragma once
#include "core/accounts/settlement.h"
#include "views/shell/icons.h"
#include "views/widgets/paged_list_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace orva::views::voucher_list {

inline const Qt::Alignment RIGHT = Qt::AlignRight | Qt::AlignVCenter;

// The plural is the singular with an "s" added, so "expense" gives "expenses". A name that needs
// more than that must have its plural set on the returned setup, as PaymentsView does in its own
// for "payments/receipts".
inline PagedListPage::Setup voucher_list_setup(const QString& key, const QString& title, const QString& placeholder,
                                        std::vector<PagedListPage::Column> columns, const QString& singular) {
    PagedListPage::Setup s;
    s.module_key = key;
    s.title = title;
    s.search_placeholder = placeholder;
    s.columns = std::move(columns);
    s.plural = singular + QStringLiteral("s");
    s.singular = singular;
    s.search_delay_ms = 250;
    s.totals_line = true;
    return s;
}

// The page owns the button and the bar only places it; connecting the click is left to the caller.
inline QPushButton* create_button(PagedListPage* page, QHBoxLayout* bar, const QString& icon, const QString& text) {
    auto* b = new QPushButton(fa_icon(icon, Qt::white), text, page);
    b->setObjectName(QStringLiteral("primary_btn"));
    bar->addWidget(b);
    return b;
}

inline QString when(const QDateTime& t) { return accounts::list_time_text(t); }

// Edit, Print Preview and Delete on a voucher row, with the rights of the page's module.
template <class Page, class Edit, class Print, class Delete>
void voucher_row_actions(Page* page, QHBoxLayout* cell, qint64 id, QToolButton* (Page::*make)(QHBoxLayout*, const QString&,
                         const QString&, const QColor&, const QString&, bool), Edit edit, Print print, Delete del) {
    // The button maker arrives as a member pointer, which this free function can call even if the
    // member itself is not accessible to it. The rights are read once, when the row is built.
    QToolButton* e = (page->*make)(cell, QStringLiteral("edit_btn"), QStringLiteral("fa5s.edit"), QColor(0x00, 0x57, 0xb8),
                                   QStringLiteral("Edit"), page->can(QStringLiteral("edit")));
    QToolButton* p = (page->*make)(cell, QStringLiteral("print_btn"), QStringLiteral("fa5s.print"), QColor(0x1a, 0x6e, 0x38),
                                   QStringLiteral("Print Preview"), page->can(QStringLiteral("print")));
    QToolButton* d = (page->*make)(cell, QStringLiteral("delete_btn"), QStringLiteral("fa5s.trash-alt"),
                                   QColor(0xb9, 0x1c, 0x1c), QStringLiteral("Delete"), page->can(QStringLiteral("delete")));
    // The handlers keep their own copies of the id and callbacks, so a callback must not hold
    // references to the caller's locals. With the page as context, the connections end when it is
    // destroyed.
    QObject::connect(e, &QToolButton::clicked, page, [=] { edit(id); });
    QObject::connect(p, &QToolButton::clicked, page, [=] { print(id); });
    QObject::connect(d, &QToolButton::clicked, page, [=] { del(id); });
}

}  // namespace orva::views::voucher_list
