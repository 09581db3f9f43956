// XLSX workbooks: writing styled sheets through libxlsxwriter and reading cells, styles and sheet
// layout back through minizip and an XML stream reader. Every export and import of the program uses it.
#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orva::workbook {

// The look of a cell. Colours are six hex digits ("2E4057"); empty means the default.
// number_format empty means "General".
struct Style {
    bool bold = false;
    double font_size = 0;  // 0: the default size
    QString font_color{};
    QString fill_color{};  // a solid fill
    bool center = false;   // centred across
    bool right = false;    // right-aligned (ignored when centred)
    bool left = false;     // left-aligned (ignored when centred or right-aligned)
    bool italic = false;
    QString font_name{};     // empty: the default font
    bool vcenter = false;  // centred down
    bool border = false;   // a thin border on all four sides
    QString border_color{};
    QString number_format{};

    bool operator==(const Style&) const = default;
};

// Writes one workbook. Nothing reaches the target path before close() succeeds: the file is built
// beside it under a temporary name and moved into place at the end.
class Writer {
public:
    // `rows_in_order`: every sheet is written row after row (a row's cells and height before any later
    // row's, no merged ranges); each row then goes to disk as the next begins, so a sheet of a million
    // cells takes no memory for them.
    explicit Writer(const QString& path, bool rows_in_order = false);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds a sheet and makes it the one the writes below go to. False for a name the format refuses.
    bool add_sheet(const QString& name);
    // A style handle for the writes below; equal styles share one handle.
    int style(const Style& s);

    // Rows and columns count from 0. style -1 is the default look.
    void write_text(int row, int col, const QString& text, int style = -1);
    void write_number(int row, int col, double value, int style = -1);
    void write_blank(int row, int col, int style = -1);
    void set_row_height(int row, double height);
    void set_column_width(int col, double width);
    // Merges the cells from (row, first_col) to (row, last_col) and writes the text into them.
    void merge_text(int row, int first_col, int last_col, const QString& text, int style = -1);
    // Keeps the rows above `row` and the columns left of `col` in view.
    void freeze_panes(int row, int col);

    // Writes the file. On failure *error holds the reason and the target path is untouched.
    bool close(QString* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The look every list export shares: a bold white header on 2E4057, centred, and data cells centred
// down, all with thin CCCCCC borders; `banded` is a data cell on the F5F7FA fill.
struct ListStyles {
    int header = -1;
    int plain = -1;
    int banded = -1;
};
ListStyles list_styles(Writer& w);

struct Cell {
    enum class Type { Empty, Number, Text, Bool, Error };
    Type type = Type::Empty;
    QVariant value;  // double for numbers, QString for texts and errors, bool for booleans
    Style style;
};

struct Sheet {
    QString name;
    std::map<std::pair<int, int>, Cell> cells;  // (row, col) from 0
    int row_count = 0;                          // one past the last row holding a cell
    int col_count = 0;
    int frozen_rows = 0;
    int frozen_cols = 0;
    std::map<int, double> column_widths;  // only columns the file sizes
    std::map<int, double> row_heights;    // only rows the file sizes

    const Cell* cell(int row, int col) const;
    // A cell's value, or an invalid QVariant for an empty cell.
    QVariant value(int row, int col) const;
    // A cell's value as text: numbers in their shortest form (12 not 12.0), empty for none.
    QString text(int row, int col) const;
};

struct Book {
    std::vector<Sheet> sheets;
    const Sheet* sheet(const QString& name) const;
};

// Reads every sheet of an XLSX file; nullopt with *error set when the file is not a readable workbook.
std::optional<Book> read_workbook(const QString& path, QString* error = nullptr);

// ---- reading one sheet for an import

// Bounds a workbook from outside must keep: an entry or the whole file may not unpack to more bytes,
// and a sheet may not hold more rows, columns or cells than these.
struct Limits {
    qint64 max_entry_bytes = 96ll << 20;
    qint64 max_total_bytes = 192ll << 20;
    int max_rows = 1'048'576;
    int max_cols = 16'384;
    qint64 max_cells = 4'000'000;
};

// The values of one sheet, row by row from the sheet's first row. A value is an invalid QVariant for an
// empty cell, a QString for text (a text cell stays text, whatever it reads like), a qint64 for a number
// without a fraction, a double for any other number, a QDateTime (local, no zone) for a number under a
// date or time format, and a bool. Formulas give the value the file last computed for them.
struct Grid {
    QString sheet_name;
    std::vector<std::vector<QVariant>> rows;  // a row the file leaves out is an empty vector
};

// Reads the sheet that was active when the workbook was saved (the first when none is marked), of an
// .xlsx or an .xls file. A document type declaration anywhere in the file, a damaged entry and
// anything beyond `limits` refuse the whole file with *error set.
std::optional<Grid> read_active_sheet(const QString& path, QString* error = nullptr, const Limits& limits = {});

// The same sheet handed on row by row as it is read, so that no copy of the whole sheet is kept: the
// row's number from 0 and its values as in Grid (the sink may take them). Rows without a value are
// not handed on. False with *error set where read_active_sheet gives nothing.
using RowSink = std::function<void(int row, std::vector<QVariant>& values)>;
bool scan_active_sheet(const QString& path, const RowSink& sink, QString* sheet_name = nullptr, QString* error = nullptr,
                       const Limits& limits = {});

// The sentences of the refusals, one per bound, each with its own figure. beyond_limits is empty when
// a sheet of that many rows, columns and cells keeps the bounds.
QString part_too_large(const QString& part, qint64 bound);
QString file_too_large(qint64 bound);
QString beyond_limits(const QString& sheet, qint64 rows, qint64 cols, qint64 cells, const Limits& limits);

// True for a number format that shows dates or times ("dd/mm/yyyy", "h:mm", built-in 14 to 22, ...).
bool is_date_format(const QString& number_format);
// A serial day number of a workbook as a local date-time; the 1904 system when `date1904`.
QDateTime serial_to_datetime(double serial, bool date1904 = false);

// The text of a column letter for messages and tests: 0 -> "A", 27 -> "AB".
QString column_name(int col);

}  // namespace orva::workbook
