// Numbers of the series that count their documents (vouchers, notes, expenses): 1 + the highest number
// written after the series prefix among the company's numbers of one table, whatever their type, so a
// delete or a change of type never makes a number come back. Numbers of the series that keep a
// counter (invoices, orders) are unique within the company: the counter moves on past numbers taken.
#pragma once
#include "core/db/database.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::numbering {

// Where a series keeps its numbers: table and number column, both named by the core, never by input.
struct Series {
    const char* table;
    const char* number_column;
};

// The series that count their documents, whose numbers carry the tail index below.
const std::vector<Series>& counted_series();

// The index that finds a series' highest number after a prefix without reading the series: the
// company, the number's stem (before its trailing digits), the value of those digits and their count.
QString tail_index_sql(const Series& series);

// The highest whole number (1 to 18 digits, leading zeros allowed) written after `prefix` in the
// company's numbers of the series; 0 when none.
qint64 highest_tail(Session& s, const Series& series, const QString& prefix, qint64 company_id);

// The prefix followed by 1 + highest_tail(), zero-filled to `digits`; a longer number is written whole.
QString next_number(Session& s, const Series& series, const QString& prefix, qint64 company_id, int digits);

// The id of the company's document of the series holding the number, other than `except`; nullopt
// when the number is free.
std::optional<qint64> number_owner(Session& s, const Series& series, qint64 company_id, const QString& number,
                                   std::optional<qint64> except = std::nullopt);

// The first counter from `counter` on whose number (the prefix and the counter zero-filled to
// `digits`) the company has not used yet.
qint64 first_free_counter(Session& s, const Series& series, const QString& prefix, qint64 counter, qint64 company_id,
                          int digits = 4);

// The number a new document of a counter series is stored under, and the counter it was drawn from
// (the series' counter then moves past it).
struct Issued {
    QString number;
    qint64 counter = 0;
};
// The choice at save: a proposal (or no number) becomes the first number from `counter` on that the
// company has not used, however long the form stood open; a typed number stays as typed, with the
// counter as it is, and is refused (nullopt) when the company already uses it. Numbers are the prefix
// and the counter zero-filled to four digits.
std::optional<Issued> issue_number(Session& s, const Series& series, const QString& prefix, qint64 counter,
                                   qint64 company_id, const QString& number, bool typed);

}  // namespace orva::numbering
