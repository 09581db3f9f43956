#include "core/reports/report_frame.h"

#include "core/common/file_names.h"
#include "core/common/money.h"
#include "core/db/table.h"

namespace orva::reports {

// Without a lower bound the empty text, which every stored time sorts after (never a null, which
// would compare as unknown).
QString Period::start() const { return from ? db::date_to_text(*from) : QStringLiteral(""); }
QString Period::end() const { return db::date_to_text(to.addDays(1)); }

bool Period::contains(const QDateTime& t) const {
    if (!t.isValid()) return false;
    if (from && t < QDateTime(*from, QTime(0, 0))) return false;
    return t < QDateTime(to.addDays(1), QTime(0, 0));
}

QString fmt(double value, const QString& zero_text) {
    if (value == 0.0) return zero_text;
    QString t = grouped(value, 2);
    // The shared grouping drops the sign of a value that rounds to zero; a report shows it.
    if (value < 0 && !t.startsWith(QLatin1Char('-'))) t.prepend(QLatin1Char('-'));
    return t;
}

QString strip_money(double value) { return money_text(value); }

QString day_text(const QDate& d) { return d.toString(QStringLiteral("dd-MM-yyyy")); }
QString generated_text(const QDateTime& t) { return t.toString(QStringLiteral("dd-MM-yyyy HH:mm")); }

QString dated_file_name(const QString& stem, const QDate& today) {
    return safe_file_name(stem + QLatin1Char('_') + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx"));
}

void ReportSheet::text(int row, int col, const QString& t, const workbook::Style& s) {
    cells_.push_back({row, col, col, {SheetCell::Kind::Text, t, 0.0, s}});
}
void ReportSheet::number(int row, int col, double v, const workbook::Style& s) {
    cells_.push_back({row, col, col, {SheetCell::Kind::Number, {}, v, s}});
}
void ReportSheet::blank(int row, int col, const workbook::Style& s) {
    cells_.push_back({row, col, col, {SheetCell::Kind::Blank, {}, 0.0, s}});
}
void ReportSheet::merge(int row, int first_col, int last_col, const QString& t, const workbook::Style& s) {
    cells_.push_back({row, first_col, last_col, {SheetCell::Kind::Text, t, 0.0, s}});
}

ReportSheet info_sheet(const QString& title, const QStringList& lines) {
    ReportSheet info(QStringLiteral("Report Info"));
    workbook::Style head;
    head.bold = true;
    head.font_size = 13;
    info.text(0, 0, title, head);
    for (int i = 0; i < lines.size(); ++i) info.text(i + 1, 0, lines[i]);
    return info;
}

bool write_book(const QString& path, const std::vector<ReportSheet>& sheets, QString* error) {
    workbook::Writer w(path);
    for (const ReportSheet& sheet : sheets) {
        w.add_sheet(sheet.name_);
        for (size_t c = 0; c < sheet.widths_.size(); ++c)
            if (sheet.widths_[c] > 0) w.set_column_width(int(c), sheet.widths_[c]);
        for (const auto& [row, h] : sheet.heights_) w.set_row_height(row, h);
        for (const auto& p : sheet.cells_) {
            const int st = p.cell.style == workbook::Style{} ? -1 : w.style(p.cell.style);
            if (p.last_col > p.col) {
                w.merge_text(p.row, p.col, p.last_col, p.cell.text, st);
                continue;
            }
            switch (p.cell.kind) {
                case SheetCell::Kind::Text: w.write_text(p.row, p.col, p.cell.text, st); break;
                case SheetCell::Kind::Number: w.write_number(p.row, p.col, p.cell.number, st); break;
                case SheetCell::Kind::Blank: w.write_blank(p.row, p.col, st); break;
            }
        }
        if (sheet.freeze_) w.freeze_panes(sheet.freeze_->first, sheet.freeze_->second);
    }
    return w.close(error);
}

namespace look {
namespace {
const QString BORDER = QStringLiteral("CCCCCC");
const QString AMOUNT_FORMAT = QStringLiteral("#,##0.00");
}  // namespace

workbook::Style header(const QString& fill) {
    workbook::Style s;
    s.bold = true;
    s.font_size = 11;
    s.font_color = QStringLiteral("FFFFFF");
    s.fill_color = fill;
    s.center = true;
    s.vcenter = true;
    s.border = true;
    s.border_color = BORDER;
    return s;
}
workbook::Style text(const QString& fill, bool bold, const QString& color) {
    workbook::Style s;
    s.bold = bold;
    s.font_color = color;
    s.fill_color = fill;
    s.left = true;
    s.border = true;
    s.border_color = BORDER;
    return s;
}
workbook::Style amount(const QString& fill, bool bold, const QString& color) {
    workbook::Style s = text(fill, bold, color);
    s.left = false;
    s.right = true;
    s.number_format = AMOUNT_FORMAT;
    return s;
}
workbook::Style centered(const QString& fill) {
    workbook::Style s = text(fill);
    s.left = false;
    s.center = true;
    return s;
}
workbook::Style title(const QString& color) {
    workbook::Style s;
    s.bold = true;
    s.font_size = 14;
    s.font_color = color;
    return s;
}
}  // namespace look

}  // namespace orva::reports
