/*
 * Supplies what reports have in common: period bounds, money and date texts, sums split at the
 * start of a period, and sheets collected in memory before a workbook is written. A ReportSheet
 * first takes cells, heights and drawn blocks in call order; write_book() then checks whether the
 * rows only move downwards, opens the writer accordingly and replays each sheet. Looks are kept
 * once per sheet and named by index, which writing translates into the writer's own numbers.
 */
#include "core/reports/report_frame.h"

#include "core/common/file_names.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/table.h"

#include <algorithm>
#include <limits>

namespace orva::reports {

// Without a lower bound the empty text, which every stored time sorts after (never a null, which
// would compare as unknown).
QString Period::start() const { return from ? db::date_to_text(*from) : QStringLiteral(""); }
QString Period::end() const { return db::date_to_text(to.addDays(1)); }

// The in-memory counterpart of the two text bounds, at local midnight. An invalid time is outside
// even a period without a lower bound.
bool Period::contains(const QDateTime& t) const {
    if (!t.isValid()) return false;
    if (from && t < QDateTime(*from, QTime(0, 0))) return false;
    return t < QDateTime(to.addDays(1), QTime(0, 0));
}

// 15 February 2024 lies in the year begun on 1 April 2023; 1 April 2024 already starts its own.
QDate financial_year_start(const QDate& day) { return QDate(day.month() >= 4 ? day.year() : day.year() - 1, 4, 1); }

// The date index bounds the read at the later of the period's two ends, so an empty period still
// rolls its opening forward.
QHash<qint64, Split> split_sums(database::Session& s, const QString& table, const QString& key, const QString& date,
                                const QString& amount, const QString& where, const QVariantList& params, qint64 company_id,
                                const Period& period) {
    const QString start = period.start();
    const QString end = period.end();
    // With a first day of 10 May and a last day of 5 May, start is the 10th and end the 6th.
    // Stopping at end would lose the rows of the 6th to the 9th from the opening, while no row can
    // meet both tests of the inner sum.
    const QString upper = std::max(start, end);
    const QString sql = QStringLiteral(
                            "SELECT %2, COALESCE(SUM(CASE WHEN %3 < ? THEN %4 END), 0), "
                            "COALESCE(SUM(CASE WHEN %3 >= ? AND %3 < ? THEN %4 END), 0) "
                            "FROM \"%1\" WHERE company_id = ? AND %3 < ? %5 GROUP BY %2")
                            .arg(table, key, date, amount, where.isEmpty() ? QString() : QStringLiteral("AND ") + where);
    // In the order of the question marks: one for the opening, two for the period, then company
    // and upper bound. The caller's values come last because `where` closes the filter; it is
    // joined by a bare AND, so a condition with OR needs its own brackets.
    QVariantList all{start, start, end, company_id, upper};
    all += params;
    QHash<qint64, Split> out;
    QSqlQuery q = s.exec(sql, all);
    while (q.next()) {
        // Rows without a key form a group of their own, which toLongLong() would turn into key 0.
        if (q.value(0).isNull()) continue;
        out.insert(q.value(0).toLongLong(), {q.value(1).toDouble(), q.value(2).toDouble()});
    }
    return out;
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
// Ten characters are the length of a YYYY-MM-DD day, so the time behind it is cut off unread; a
// shorter text, the empty one included, gives an invalid date.
QDate day_from_text(const QString& stored) {
    const QString t = stored.trimmed();
    return t.size() < 10 ? QDate() : QDate::fromString(t.left(10), Qt::ISODate);
}
QString generated_text(const QDateTime& t) { return t.toString(QStringLiteral("dd-MM-yyyy HH:mm")); }

QString dated_file_name(const QString& stem, const QDate& today) {
    return safe_file_name(stem + QLatin1Char('_') + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx"));
}

// Stores a cell with its look as an index into styles_, adding a look only when no equal one is
// there. A default look keeps -1 and leaves last_style_ alone.
void ReportSheet::place(Placed p, const workbook::Style& s) {
    if (!(s == workbook::Style{})) {
        // Cells of one look mostly come together: the last look is tried first.
        if (last_style_ < 0 || !(styles_[size_t(last_style_)] == s)) {
            const auto it = std::find(styles_.begin(), styles_.end(), s);
            // The index is taken before push_back(), which may invalidate `it`. For a new look it
            // equals the old size, the place push_back() then fills.
            last_style_ = int(it - styles_.begin());
            if (it == styles_.end()) styles_.push_back(s);
        }
        p.style = last_style_;
    }
    cells_.push_back(std::move(p));
}

void ReportSheet::text(int row, int col, const QString& t, const workbook::Style& s) {
    place({t, 0.0, row, col, col, -1, Kind::Text}, s);
}
void ReportSheet::number(int row, int col, double v, const workbook::Style& s) {
    place({{}, v, row, col, col, -1, Kind::Number}, s);
}
void ReportSheet::blank(int row, int col, const workbook::Style& s) { place({{}, 0.0, row, col, col, -1, Kind::Blank}, s); }
void ReportSheet::merge(int row, int first_col, int last_col, const QString& t, const workbook::Style& s) {
    place({t, 0.0, row, first_col, last_col, -1, Kind::Text}, s);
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

// Walks cells and blocks in the order write_to() sends them. Rows may repeat, since a row has
// several cells, but never go back: 4, 4, 5 passes and 5, 4 fails. A block counts with its whole
// span.
bool ReportSheet::rows_in_order() const {
    int last = -1;
    auto after = [&last](int first, int final_row) {
        if (first < last) return false;
        last = final_row;
        return true;
    };
    size_t b = 0;
    // Runs one step past the last cell so that blocks added after it are seen too; blocks_ is
    // ordered by `at` because cells_ only grows while a sheet is filled.
    for (size_t i = 0; i <= cells_.size(); ++i) {
        for (; b < blocks_.size() && blocks_[b].at == i; ++b)
            if (blocks_[b].count > 0 && !after(blocks_[b].first_row, blocks_[b].first_row + blocks_[b].count - 1)) return false;
        if (i == cells_.size()) break;
        if (cells_[i].last_col > cells_[i].col || !after(cells_[i].row, cells_[i].row)) return false;
    }
    return true;
}

// `looks` must come from the styles_ of the sheet that placed the cell, as p.style indexes that
// list. A merged range is written as text whatever its kind.
void ReportSheet::write_cell(workbook::Writer& w, const Placed& p, const std::vector<int>& looks) {
    const int st = p.style < 0 ? -1 : looks[size_t(p.style)];
    if (p.last_col > p.col) return w.merge_text(p.row, p.col, p.last_col, p.text, st);
    switch (p.kind) {
        case Kind::Text: w.write_text(p.row, p.col, p.text, st); break;
        case Kind::Number: w.write_number(p.row, p.col, p.number, st); break;
        case Kind::Blank: w.write_blank(p.row, p.col, st); break;
    }
}

// The block's rows are drawn one at a time into a scratch sheet whose looks stay known to the writer.
void ReportSheet::write_block(workbook::Writer& w, const Block& block, const std::function<void(int)>& heights_to) const {
    ReportSheet line(name_);
    std::vector<int> looks;
    for (int k = 0; k < block.count; ++k) {
        const int row = block.first_row + k;
        // Cells and heights go, styles_ stays: its indexes remain valid from row to row, and
        // `looks` needs only the new looks appended.
        line.cells_.clear();
        line.heights_.clear();
        block.draw(k, row, line);
        while (looks.size() < line.styles_.size()) looks.push_back(w.style(line.styles_[looks.size()]));
        heights_to(row);
        for (const auto& [r, h] : line.heights_) w.set_row_height(r, h);
        for (const Placed& p : line.cells_) write_cell(w, p, looks);
    }
}

// Cells in the order placed, each block of drawn rows where it was added, and each row's height just
// before the first cell at or below it, as a book written row after row needs.
void ReportSheet::write_to(workbook::Writer& w) const {
    w.add_sheet(name_);
    for (size_t c = 0; c < widths_.size(); ++c)
        if (widths_[c] > 0) w.set_column_width(int(c), widths_[c]);
    // A sorted copy, as the sheet is const here. The stable sort keeps two heights for one row in
    // call order, so the later call is also sent last.
    auto heights = heights_;
    std::stable_sort(heights.begin(), heights.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t next_height = 0;
    const std::function<void(int)> heights_to = [&](int row) {
        for (; next_height < heights.size() && heights[next_height].first <= row; ++next_height)
            w.set_row_height(heights[next_height].first, heights[next_height].second);
    };
    std::vector<int> looks;
    for (const workbook::Style& s : styles_) looks.push_back(w.style(s));
    size_t b = 0;
    for (size_t i = 0; i <= cells_.size(); ++i) {
        for (; b < blocks_.size() && blocks_[b].at == i; ++b) write_block(w, blocks_[b], heights_to);
        if (i == cells_.size()) break;
        heights_to(cells_[i].row);
        write_cell(w, cells_[i], looks);
    }
    heights_to(std::numeric_limits<int>::max());
    if (freeze_) w.freeze_panes(freeze_->first, freeze_->second);
}

bool write_book(const QString& path, const std::vector<ReportSheet>& sheets, QString* error) {
    // The writer takes the mode when it is opened, so all sheets are checked first. One merged
    // range in a single sheet, such as the title of the profit and loss sheet, turns row-by-row
    // writing off for the whole book.
    const bool in_order = std::all_of(sheets.begin(), sheets.end(), [](const ReportSheet& s) { return s.rows_in_order(); });
    workbook::Writer w(path, in_order);
    for (const ReportSheet& sheet : sheets) sheet.write_to(w);
    return w.close(error);
}

bool write_book(const QString& path, ReportSheet&& sheet, QString* error) {
    std::vector<ReportSheet> book;
    // An initializer list would copy the sheet with all its cells; this moves it.
    book.push_back(std::move(sheet));
    return write_book(path, book, error);
}

ReportSheet statement_sheet(const StatementLayout& layout, double opening, const std::vector<LedgerMovement>& lines,
                            const Period& period, const QDateTime& generated) {
    const QString navy = QStringLiteral("1A237E");
    ReportSheet sh(layout.sheet);
    sh.text(0, 0, layout.title, look::title(navy));
    sh.text(1, 0, QStringLiteral("Period: ") + (period.from ? day_text(*period.from) : QString()) + QStringLiteral(" to ") +
                      day_text(period.to) + QStringLiteral("   |   Generated: ") + generated_text(generated));
    for (int c = 0; c < layout.headers.size(); ++c) sh.text(3, c, layout.headers[c], look::header(navy));
    sh.row_height(3, 22);

    const QString purple = QStringLiteral("4A148C"), lilac = QStringLiteral("EDE7F6");
    auto ot = look::text(lilac, true, purple);
    auto oa = look::amount(lilac, true, purple);
    if (!layout.opening_format) {
        ot.vcenter = oa.vcenter = true;
        oa.number_format.clear();
    }
    // A signed opening goes to one side: -250 gives debit 0 and credit 250, while the balance
    // column shows -250.
    const double opening_dr = opening > 0 ? opening : 0.0, opening_cr = opening < 0 ? -opening : 0.0;
    sh.blank(4, 0, ot);
    sh.text(4, 1, QStringLiteral("Opening Balance"), ot);
    sh.blank(4, 2, ot);
    sh.text(4, 3, QStringLiteral("B/F"), ot);
    sh.number(4, 4, round2(opening_dr), oa);
    sh.number(4, 5, round2(opening_cr), oa);
    sh.number(4, 6, round2(opening), oa);

    int row = 5;
    // The column totals start from the opening, so debit less credit matches the balance: opening
    // 100, debit 50 and credit 30 give 150 - 30 = 120. These sums stay unrounded and only the
    // cells are rounded, so rounding does not build up over the lines.
    double balance = opening, dr = opening_dr, cr = opening_cr;
    for (const auto& m : lines) {
        balance += m.dr - m.cr;
        dr += m.dr;
        cr += m.cr;
        sh.text(row, 0, m.date.isValid() ? m.date.toString(QStringLiteral("dd-MM-yyyy")) : QString(), look::text());
        sh.text(row, 1, m.type, look::text());
        sh.text(row, 2, m.vno, look::text());
        sh.text(row, 3, m.part, look::text());
        if (m.dr != 0.0) sh.number(row, 4, round2(m.dr), look::amount({}, false, QStringLiteral("1B237E")));
        else sh.blank(row, 4, look::amount());
        if (m.cr != 0.0) sh.number(row, 5, round2(m.cr), look::amount({}, false, layout.credit_color));
        else sh.blank(row, 5, look::amount());
        sh.number(row, 6, round2(balance),
                  look::amount({}, true, balance < 0 ? QStringLiteral("C62828") : QStringLiteral("000000")));
        sh.row_height(row, 18);
        ++row;
    }
    // By now `row` stands just below the last movement, or at 5 when there are none. A balance of
    // exactly zero takes the second pair of colours.
    const bool below = balance < 0;
    const QString fill = below ? QStringLiteral("FFEBEE") : QStringLiteral("E8F5E9");
    const QString color = below ? QStringLiteral("B71C1C") : QStringLiteral("1B5E20");
    const auto ct = look::text(fill, true, color);
    const auto ca = look::amount(fill, true, color);
    sh.blank(row, 0, ct);
    sh.text(row, 1, QStringLiteral("Closing Balance"), ct);
    sh.blank(row, 2, ct);
    sh.blank(row, 3, ct);
    sh.number(row, 4, round2(dr), ca);
    sh.number(row, 5, round2(cr), ca);
    sh.number(row, 6, round2(balance), ca);
    sh.column_widths(layout.widths);
    sh.freeze(4, 0);
    return sh;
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
// Built on text(), so a change to its border or font settings shows here too; its left alignment
// has to be cleared before right is set.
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
