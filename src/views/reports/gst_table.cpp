#include "views/reports/gst_table.h"

#include "views/widgets/clickable_date_edit.h"
#include "views/widgets/no_focus_delegate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views::gst_table {

TopLine add_top_line(QWidget* page, QVBoxLayout* layout, const QString& title, const QStringList& modes) {
    auto* line = new QHBoxLayout;
    auto* caption = new QLabel(title, page);
    caption->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    line->addWidget(caption);
    line->addStretch();
    TopLine t;
    t.mode_combo = new QComboBox(page);
    t.mode_combo->addItems(modes);
    line->addWidget(t.mode_combo);
    t.refresh_btn = new QPushButton(QStringLiteral("⟳  Refresh"), page);
    t.refresh_btn->setObjectName(QStringLiteral("primary_btn"));
    line->addWidget(t.refresh_btn);
    t.export_btn = new QPushButton(QStringLiteral("Export Excel"), page);
    t.export_btn->setObjectName(QStringLiteral("secondary_btn"));
    line->addWidget(t.export_btn);
    layout->addLayout(line);
    return t;
}

DateCard add_date_card(QWidget* page, QVBoxLayout* layout, const QString& from_caption, const QString& to_caption,
                       const QDate& from, const QDate& to) {
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("card"));
    auto* row = new QHBoxLayout(card);
    auto field = [&](const QString& caption, const QDate& d) {
        row->addWidget(new QLabel(caption, card));
        auto* e = new ClickableDateEdit(card);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        e->setDate(d);
        row->addWidget(e);
        return e;
    };
    DateCard c;
    c.from = field(from_caption, from);
    c.to = field(to_caption, to);
    row->addStretch();
    layout->addWidget(card);
    return c;
}

QTableWidget* make_table(QWidget* page) {
    auto* t = new QTableWidget(page);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->setShowGrid(true);
    t->setAlternatingRowColors(true);
    t->setItemDelegate(new NoFocusDelegate(t));
    return t;
}

void fill(QTableWidget* table, const std::vector<gst::Row>& rows, const std::function<Qt::Alignment(int, const gst::Cell&)>& align,
          const QString& bold_color) {
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const gst::Row& row = rows[size_t(r)];
        for (int c = 0; c < int(row.cells.size()); ++c) {
            const gst::Cell& cell = row.cells[size_t(c)];
            auto* item = new QTableWidgetItem(cell.shown());
            item->setTextAlignment(align(c, cell) | Qt::AlignVCenter);
            if (row.bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                if (!bold_color.isEmpty()) item->setForeground(QColor(bold_color));
            }
            table->setItem(r, c, item);
        }
    }
}

}  // namespace orva::views::gst_table
