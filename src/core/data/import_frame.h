// What every workbook import shares: the sheet read into row records by a table of header aliases,
// the cell terms the writes use, the state check, and the run that writes one record at a time in
// one transaction, each record in a savepoint of its own.
#pragma once
#include "core/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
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

// One data row: the raw value of each mapped cell (see workbook::Grid for the kinds).
struct Record {
    int row = 0;  // the sheet's row number, from 1
    QHash<QString, QVariant> cells;
    bool has(const QString& key) const { return cells.contains(key); }
    QVariant operator[](const QString& key) const { return cells.value(key); }
};

struct ReadResult {
    bool ok = false;
    QString error;  // why the file could not be read
    std::vector<Record> records;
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
    // Work that stays although the record then fails (a master the record names); may be empty.
    std::function<void(Session&)> prepare;
    // The record's own writes, inside its savepoint.
    std::function<void(Session&)> write;
    QString label;  // "Row 4", "Invoice 95": how the reasons name the record
};

// Writes the steps in order in one transaction that commits once at the end. A step that throws
// (RowRefused, a database error, any std::exception) is rolled back alone and its reason kept; the run
// goes on. Refusing a step before any write is throwing RowRefused from `prepare` or `write`.
RunResult run_units(int count, const std::function<Step(int index)>& unit_at, const Progress& progress = {});

// A run the acting user may not make: nothing written, every record failed, the refusal its one reason.
RunResult refused_run(int count, const QString& why);


}  // namespace orva::imports
