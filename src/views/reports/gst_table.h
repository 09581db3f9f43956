// What the two GST pages share: the page's top line and date card, and the filling of a report
// table from the rows a core computation returned.
#pragma once
#include "core/reports/gst_reports.h"

#include <QString>
#include <functional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace orva::views::gst_table {

struct TopLine {
    QComboBox* mode_combo;
    QPushButton* refresh_btn;
    QPushButton* export_btn;
};
// Title, mode selector, "⟳  Refresh" and "Export Excel", added to the page's layout.
TopLine add_top_line(QWidget* page, QVBoxLayout* layout, const QString& title, const QStringList& modes);

struct DateCard {
    QDateEdit* from;
    QDateEdit* to;
};
// The filter card with two dd-MM-yyyy date fields with a calendar pop-up.
DateCard add_date_card(QWidget* page, QVBoxLayout* layout, const QString& from_caption, const QString& to_caption,
                       const QDate& from, const QDate& to);

// A read-only report table: no edit triggers, whole-row single selection, no row numbers, grid,
// alternating colours, the delegate without a focus frame.
QTableWidget* make_table(QWidget* page);

// Fills the table with the rows; `align` gives each column's alignment; bold rows are bold and
// take `bold_color` when it is given.
void fill(QTableWidget* table, const std::vector<gst::Row>& rows, const std::function<Qt::Alignment(int, const gst::Cell&)>& align,
          const QString& bold_color = {});

}  // namespace orva::views::gst_table
