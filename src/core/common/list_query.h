// Paged lists: a list counts the rows that match its filter and search, then reads only the rows of
// the one page it shows, so a list over a file of years costs one count and one short read.
#pragma once
#include "core/db/database.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace orva::list_query {

// The page sizes a list offers, and the one it starts with.
const QList<int>& rows_per_page_choices();
constexpr int DEFAULT_ROWS_PER_PAGE = 15;

// Where one page sits in the matching rows.
struct PageWindow {
    qint64 total = 0;       // matching rows
    int page = 1;           // the page shown, clamped into 1..total_pages
    int total_pages = 1;    // count / rows_per_page rounded up, at least 1
    int rows_per_page = DEFAULT_ROWS_PER_PAGE;
    qint64 offset() const { return qint64(page - 1) * rows_per_page; }
};
// The window of `page` over `total` rows; a page size below 1 counts as 1.
PageWindow window(qint64 total, int page, int rows_per_page);

// What one list reads. SQL text comes from the core only; values are bound.
struct Query {
    QString from;               // tables and joins: "invoice i LEFT JOIN customer c ON c.id = i.customer_id"
    QString count_from;         // tables for the count when the search needs none of the joins; empty: `from`
    QString where;              // the fixed filter, usually the company: "i.company_id = ?"
    QVariantList params;        // values of `where`
    QStringList search_columns; // a row is kept when any of them contains the search text (LIKE, literal % and _)
    QStringList count_search_columns;  // the same columns as `count_from` names them; empty: `search_columns`
    QString columns;            // what the rows read
    QString order_by;           // "i.id DESC"
};

// Counts the matches of `search` (trimmed; empty keeps every row of `where`).
qint64 count(Session& s, const Query& q, const QString& search);
// The sum of `expression` over the same matches (0 when none); the expression is the core's own SQL.
double sum(Session& s, const Query& q, const QString& search, const QString& expression);

// Counts, clamps the page, then hands each row of that page to `row` in the query's order.
PageWindow read_page(Session& s, const Query& q, const QString& search, int page, int rows_per_page,
                     const std::function<void(const QSqlQuery&)>& row);

template <class Row>
struct Page {
    PageWindow window;
    std::vector<Row> rows;
};

// read_page() into records: `read` turns the current row of the statement into a Row.
template <class Row>
Page<Row> fetch(const Query& q, const QString& search, int page, int rows_per_page,
                const std::function<Row(const QSqlQuery&)>& read) {
    Page<Row> out;
    Session s(Session::Access::Read);
    out.window = read_page(s, q, search, page, rows_per_page, [&](const QSqlQuery& r) { out.rows.push_back(read(r)); });
    return out;
}

}  // namespace orva::list_query
