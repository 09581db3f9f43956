/*
 * Builds and runs the two statements behind a paged list. read_page() counts the matches, lets
 * window() clamp the requested page to that count, then selects only that page's rows. Both
 * statements get their filter from where_clause(), which keeps SQL text and bound values together
 * so that placeholders and parameters stay in step.
 */
#include "core/common/list_query.h"

#include <algorithm>

namespace orva::list_query {
namespace {

struct Clause {
    QString sql;
    QVariantList params;
};

// The fixed filter and, for a search text, "(a LIKE ? ESCAPE '\' OR b LIKE ? ...)".
Clause where_clause(const Query& q, const QStringList& columns, const QString& search) {
    // The fixed filter's values come first because its placeholders stand first in the SQL; one
    // pattern per search column follows.
    Clause c{q.where, q.params};
    const QString text = search.trimmed();
    if (text.isEmpty() || columns.isEmpty()) return c;
    const QString pattern = database::like_contains(text);
    QStringList parts;
    for (const QString& col : columns) {
        parts << col + QStringLiteral(" LIKE ? ESCAPE '\\'");
        c.params << pattern;
    }
    const QString any = QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    // The fixed filter is joined without parentheses, so a top-level OR in it must bring its own.
    c.sql = c.sql.isEmpty() ? any : c.sql + QStringLiteral(" AND ") + any;
    return c;
}

QString with_where(const QString& sql, const Clause& c) {
    return c.sql.isEmpty() ? sql : sql + QStringLiteral(" WHERE ") + c.sql;
}

}  // namespace

const QList<int>& rows_per_page_choices() {
    static const QList<int> choices{10, 15, 25, 50};
    return choices;
}

PageWindow window(qint64 total, int page, int rows_per_page) {
    PageWindow w;
    w.total = std::max<qint64>(0, total);
    w.rows_per_page = std::max(1, rows_per_page);
    // Rounds up: 31 rows at 15 a page give (31 + 14) / 15 = 3 pages; no rows still give one page.
    w.total_pages = int(std::max<qint64>(1, (w.total + w.rows_per_page - 1) / w.rows_per_page));
    w.page = std::clamp(page, 1, w.total_pages);
    return w;
}

qint64 count(Session& s, const Query& q, const QString& search) {
    // The smaller table list serves a search only when its own column names are given, since the
    // ordinary search columns may belong to a joined table.
    const bool own_from = !q.count_from.isEmpty() && (search.trimmed().isEmpty() || !q.count_search_columns.isEmpty());
    const QString from = own_from ? q.count_from : q.from;
    const QStringList& columns = own_from && !q.count_search_columns.isEmpty() ? q.count_search_columns : q.search_columns;
    const Clause c = where_clause(q, columns, search);
    return s.scalar(with_where(QStringLiteral("SELECT count(*) FROM ") + from, c), c.params).toLongLong();
}

PageWindow read_page(Session& s, const Query& q, const QString& search, int page, int rows_per_page,
                     const std::function<void(const QSqlQuery&)>& row) {
    const PageWindow w = window(count(s, q, search), page, rows_per_page);
    if (w.total == 0) return w;
    Clause c = where_clause(q, q.search_columns, search);
    QString sql = with_where(QStringLiteral("SELECT ") + q.columns + QStringLiteral(" FROM ") + q.from, c);
    if (!q.order_by.isEmpty()) sql += QStringLiteral(" ORDER BY ") + q.order_by;
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    // LIMIT and OFFSET are the last placeholders, so their values go last: page 3 at 15 rows binds
    // 15 and 30.
    c.params << w.rows_per_page << w.offset();
    QSqlQuery r = s.exec(sql, c.params);
    while (r.next()) row(r);
    return w;
}

}  // namespace orva::list_query
