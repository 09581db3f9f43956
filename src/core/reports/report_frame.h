// What every report shares below its page: the period a report covers, the money and date texts of
// report tables and strips, the proposed export file names, and a styled sheet that an export fills
// in the core (so a test reads it without a widget) and writes as one workbook.
#pragma once
#include "core/catalog/workbook.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace orva::database {
class Session;
}

namespace orva::reports {

inline const QString EM_DASH = QString(QChar(0x2014));

// One copy of each text that a long result repeats (a customer's name on each of its invoices, a
// day on each of its documents): the rows share it instead of holding a copy each.
class SharedTexts {
public:
    QString operator()(const QString& text) { return *seen_.insert(text); }

private:
    QSet<QString> seen_;
};

// A half-open range of stored times: from 00:00 of the first day (or the beginning of the file)
// up to, not including, 00:00 of the day after the last day. A record at 23:59:59.5 on the last day
// is inside; one at 00:00 of the next day is not. A first day after the last gives an empty period.
struct Period {
    std::optional<QDate> from;  // none: no lower bound (a balance "as of" a day)
    QDate to;

    static Period days(const QDate& from, const QDate& to) { return {from, to}; }
    static Period up_to(const QDate& as_of) { return {std::nullopt, as_of}; }

    // Bound values for "col >= ? AND col < ?" over stored "YYYY-MM-DD HH:MM:SS.ffffff" texts: a bare
    // day sorts before every time of that day. start() is "" without a lower bound.
    QString start() const;
    QString end() const;
    bool contains(const QDateTime& t) const;
    bool empty() const { return from && *from > to; }
};

// The first day of the financial year (1 April to the next 1 April) holding `day`.
QDate financial_year_start(const QDate& day);

// Sums of one amount per key over one company's rows of a table, split into what lies before the
// period and what lies inside it: the openings that roll forward and the movements of the period, in
// one grouped read. `where` narrows the rows further (bound values in `params`); rows without a key
// are left out.
struct Split {
    double before = 0.0;
    double in = 0.0;
};
QHash<qint64, Split> split_sums(database::Session& s, const QString& table, const QString& key, const QString& date,
                                const QString& amount, const QString& where, const QVariantList& params, qint64 company_id,
                                const Period& period);

// The money text of report table cells: `zero_text` for exactly zero (also -0.0), otherwise two
// decimals correctly rounded from the stored double, a comma every three integer digits, a leading
// "-" for negatives (so -0.004 gives "-0.00"), no currency sign.
QString fmt(double value, const QString& zero_text);
inline QString fmt_dash(double value) { return fmt(value, EM_DASH); }
inline QString fmt_zero(double value) { return fmt(value, QStringLiteral("0.00")); }
// Strip and card figures: "₹" and the grouped number, zero included ("₹0.00", "₹-1,234.50").
QString strip_money(double value);

// "05-03-2024", the form periods are written back in.
QString day_text(const QDate& d);
// The day of a stored date or time ("YYYY-MM-DD" and anything after it); invalid for a text that
// holds none. Rows that show only the day keep it so: a local time of day would cost a look at the
// system's time zone for every row.
QDate day_from_text(const QString& stored);
// "05-03-2024 14:07", the "Generated:" time of exports.
QString generated_text(const QDateTime& t);
// "<stem>_<yyyy-MM-dd>.xlsx" with the characters no file name may hold replaced by "-".
QString dated_file_name(const QString& stem, const QDate& today);

// A sheet of an export as plain cells, filled by each report's core and written by write_book().
class ReportSheet {
public:
    explicit ReportSheet(QString name) : name_(std::move(name)) {}
    // Texts are always string cells, never formulas, whatever they begin with.
    void text(int row, int col, const QString& t, const workbook::Style& s = {});
    void number(int row, int col, double v, const workbook::Style& s = {});
    void blank(int row, int col, const workbook::Style& s);
    void merge(int row, int first_col, int last_col, const QString& t, const workbook::Style& s);
    void row_height(int row, double h) { heights_.push_back({row, h}); }
    void column_widths(const std::vector<double>& widths) { widths_ = widths; }
    void freeze(int row, int col) { freeze_ = {row, col}; }
    // Rows `first_row` to `first_row + count - 1`, after the cells placed so far: `draw(index, row, out)`
    // puts row `row` into `out` (text(), number(), blank(), row_height(); no merged ranges) only when
    // the book is written, one row at a time, so a year's rows are never held as cells. What `draw`
    // reads must outlive the write.
    using RowDraw = std::function<void(int index, int row, ReportSheet& out)>;
    void rows(int first_row, int count, RowDraw draw) { blocks_.push_back({cells_.size(), first_row, count, std::move(draw)}); }

    const QString& name() const { return name_; }

private:
    friend bool write_book(const QString&, const std::vector<ReportSheet>&, QString*);
    enum class Kind : char { Text, Number, Blank };
    // A year's export is a million cells: each names its look by number among the sheet's few.
    struct Placed {
        QString text;
        double number = 0.0;
        int row = 0, col = 0, last_col = 0;  // last_col > col: a merged range
        int style = -1;                      // in styles_; -1: the default look
        Kind kind = Kind::Blank;
    };
    struct Block {
        size_t at;  // drawn after the first `at` cells
        int first_row, count;
        RowDraw draw;
    };
    void place(Placed p, const workbook::Style& s);
    // True when every row comes after the ones before it and nothing is merged: the book can then be
    // written row after row.
    bool rows_in_order() const;
    void write_to(workbook::Writer& w) const;
    void write_block(workbook::Writer& w, const Block& block, const std::function<void(int)>& heights_to) const;
    static void write_cell(workbook::Writer& w, const Placed& p, const std::vector<int>& looks);

    QString name_;
    std::deque<Placed> cells_;  // grows without moving what it holds
    std::vector<workbook::Style> styles_;
    int last_style_ = -1;
    std::vector<Block> blocks_;
    std::vector<std::pair<int, double>> heights_;
    std::vector<double> widths_;
    std::optional<std::pair<int, int>> freeze_;
};

// The "Report Info" sheet of an export: the report's title in bold 13 point, then one text a row, all
// in column A.
ReportSheet info_sheet(const QString& title, const QStringList& lines);

// Writes the sheets as one workbook; on failure *error holds the reason and the path is untouched.
bool write_book(const QString& path, const std::vector<ReportSheet>& sheets, QString* error = nullptr);
// The same for a book of one sheet.
bool write_book(const QString& path, ReportSheet&& sheet, QString* error = nullptr);

// One movement of a statement with a running balance (the cash and bank ledger, the party ledger).
struct LedgerMovement {
    QDateTime date;
    QString type;  // "Receipt", "Payment", "Transfer In", "Transfer Out", "Expense"
    QString vno;
    QString part;
    double dr = 0.0;
    double cr = 0.0;
};

// The sheet of a statement with a running balance (the cash and bank ledger, the party ledger): title
// and period lines, the headers on row 4, the opening row, one row per movement and the closing row,
// panes frozen below the headers.
struct StatementLayout {
    QString sheet;
    QString title;
    QStringList headers;
    QString credit_color;  // of non-zero credits
    bool opening_format;   // the opening row's numbers as "#,##0.00"; else unformatted, centred down
    std::vector<double> widths;
};
ReportSheet statement_sheet(const StatementLayout& layout, double opening, const std::vector<LedgerMovement>& lines,
                            const Period& period, const QDateTime& generated);

// The cell looks of the exports that share the plain layout (account balances, ledger, expenses):
// thin borders in "CCCCCC", amounts right-aligned as "#,##0.00".
namespace look {
workbook::Style header(const QString& fill);
workbook::Style text(const QString& fill = {}, bool bold = false, const QString& color = {});
workbook::Style amount(const QString& fill = {}, bool bold = false, const QString& color = {});
workbook::Style centered(const QString& fill = {});
workbook::Style title(const QString& color);
}  // namespace look

}  // namespace orva::reports
