// What every workbook import shares: the sheet read into row records by a table of header aliases,
// the cell terms the writes use, the state check, and the run that writes one record at a time in
// one transaction, each record in a savepoint of its own.
#pragma once
#include "core/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QAnyStringView>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orva::imports {

// Lookups by name, code, phone or number write "+company_id" so that SQLite searches the index of the
// looked-up column and filters by company, rather than walking every record of the company for each
// row of a large workbook.

// A record that cannot be written; what() is the reason the result box shows.
class RowRefused : public std::runtime_error {
public:
    explicit RowRefused(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// How a page reads its sheet.
struct Layout {
    std::vector<std::pair<QString, QString>> aliases;  // normalised header text -> field key
    bool hyphens_as_blanks = false;
    QStringList required;         // a record whose cell of one of these keys is blank is dropped
    bool keep_every_key = false;  // every mapped key in every record, also past the end of a short row
};

class Records;

// One data row as a light view into its Records: the raw value of each mapped cell (see
// workbook::Grid for the kinds), made on request.
struct Record {
    const Records* set = nullptr;
    size_t index = 0;
    int row = 0;  // the sheet's row number, from 1
    // True when the record holds the key: its column lies within the row (every mapped key when the
    // layout keeps every key).
    bool has(QAnyStringView key) const;
    QVariant operator[](QAnyStringView key) const;
};

// The rows of one workbook in compact form: per row its sheet row number and one small typed value per
// cell it holds, texts kept once in a pool. The preview and the run share one set rather than copies.
class Records {
public:
    Records() = default;
    Records(const QStringList& keys, std::vector<int> columns, bool keep_every_key);

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    Record operator[](size_t i) const { return Record{this, i, rows_[i]}; }
    Record front() const { return (*this)[0]; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Record;
        const_iterator(const Records* set, size_t i) : set_(set), i_(i) {}
        Record operator*() const { return (*set_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const Records* set_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Building: a row of values in the layout's column order, the keys in slot order.
    void add(int row, const std::vector<QVariant>& row_values);
    // Takes the last row out again (a row the reader drops).
    void drop_last();
    // Gives back what building kept for itself; called once the last row is in.
    void finish();

    bool has(size_t i, QAnyStringView key) const;
    QVariant value(size_t i, QAnyStringView key) const;

private:
    enum class Kind : quint8 { Text, Whole, Real, DateTime, Bool };
    struct Stored {
        Kind kind;
        quint8 slot;
        quint16 spare;
        quint32 text;  // index into texts_
        union {
            qint64 whole;
            double real;
            qint64 msecs;  // local date-time since the epoch of QDateTime
            bool truth;
        };
    };
    static_assert(sizeof(Stored) == 16);
    int slot_of(QAnyStringView key) const;

    QStringList keys_;
    std::vector<int> columns_;  // the sheet column of each slot
    bool keep_every_key_ = false;
    std::vector<int> rows_;
    std::vector<quint16> widths_;  // one past the row's last column holding a value
    std::vector<quint32> begins_{0};  // row i's values are stored_[begins_[i] .. begins_[i + 1])
    // In blocks: growing a million rows never copies what is stored.
    std::deque<Stored> stored_;
    std::vector<QString> texts_;
    QHash<QString, quint32> text_at_;  // while building only: equal texts stored once
};

using SharedRecords = std::shared_ptr<const Records>;

struct ReadResult {
    bool ok = false;
    QString error;  // why the file could not be read
    SharedRecords records = std::make_shared<Records>();
};

// Trimmed, lower case, underscores (and, when asked, hyphens) read as blanks, trimmed again.
QString normalise_header(const QString& text, bool hyphens_as_blanks);
ReadResult read_records(const QString& path, const Layout& layout);

// ---- cell terms

bool is_empty(const QVariant& v);
// Empty, empty text, the number zero or false.
bool is_blank(const QVariant& v);
// Text unchanged, whole numbers in digits, other numbers in their shortest round-trip form,
// date-times as "yyyy-MM-dd HH:mm:ss"; empty for an empty cell.
QString text_of(const QVariant& v);
QString trimmed_text(const QVariant& v);
// A number in plain decimal notation (sign, digits, point, exponent, blanks around); nullopt otherwise.
std::optional<double> parse_number(const QString& text);
// The number of a cell; `when_empty` for an empty cell. Text that is no number refuses the record.
double number_of(const QVariant& v, double when_empty, const QString& column);
// A whole number from a cell: whole numbers, reals cut to their whole part, digit texts.
std::optional<qint64> whole_of(const QVariant& v);
// The trimmed text, or a null text (no value) when that is empty.
QString text_or_null(const QString& trimmed);

// A sample workbook: the headers in row 1, then the rows, texts as text cells and numbers as number
// cells; an invalid value leaves its cell out, so an empty list is an empty row.
bool write_sample_sheet(const QString& path, const QString& sheet, const QStringList& headers,
                        const std::vector<QVariantList>& rows, QString* error);

// ---- the state and its GST code

// A numeric code of one digit padded to two ("7" -> "07"); other texts trimmed and unchanged.
QString padded_state_code(const QString& code);
// Checks the pair a record stores: a code must be one of the state table, and name the state beside
// it when that state is in the table. The padded code, or the record is refused with the reason.
QString checked_state_code(const QString& state, const QString& code);

// ---- the run

struct RunResult {
    int successes = 0;
    int failures = 0;     // every record not written, the refused ones included
    int refused = 0;      // of those, the ones refused for what they hold (not for a system error)
    QStringList refused_labels;
    QStringList reasons;  // one line per failed record: where it was and why
};

// Called after each record with how many are done.
using Progress = std::function<void(int done, int total)>;

struct Step {
    // The masters the record needs (a category, a unit, a customer type); may be empty.
    std::function<void(Session&)> prepare;
    // The record's own writes.
    std::function<void(Session&)> write;
    // Called once the record is written, to remember what it made (a cache of masters); may be empty.
    std::function<void()> written;
    QString label;  // "Row 4", "Invoice 95": how the reasons name the record
};

// Writes the steps in order in one transaction that commits once at the end. A step's `prepare` and
// `write` share one savepoint: a step that throws (RowRefused, a database error, any std::exception)
// is rolled back whole, the masters made for it too, and its reason kept; the run goes on.
RunResult run_units(int count, const std::function<Step(int index)>& unit_at, const Progress& progress = {});

// A run the acting user may not make: nothing written, every record failed, the refusal its one reason.
RunResult refused_run(int count, const QString& why);


}  // namespace orva::imports
