/*
 * Runs the count-then-page query pair behind the voucher lists and picks the date that such a list
 * shows.
 */
#include "core/accounts/voucher_common.h"

namespace orva::accounts::detail {

PagedRead read_paged(Session& s, const QString& table, const QString& where, const QVariantList& params,
                     const QStringList& sums, const QString& columns, const QString& order_by, int page,
                     int rows_per_page, const std::function<void(const QSqlQuery&)>& row) {
    QStringList figures{QStringLiteral("count(*)")};
    // coalesce turns the null that SQL's sum gives over no rows into 0.
    for (const QString& sum : sums) figures << QStringLiteral("coalesce(sum(%1), 0)").arg(sum);
    QSqlQuery totals = s.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(figures.join(QStringLiteral(", ")), table, where),
                              params);
    totals.next();
    PagedRead out;
    // The count is column 0, so the sum at index i is read from column i + 1; the window is worked
    // out from that count and the page asked for.
    out.window = list_query::window(totals.value(0).toLongLong(), page, rows_per_page);
    for (int i = 0; i < sums.size(); ++i) out.sums.push_back(totals.value(i + 1).toDouble());
    QVariantList page_params = params;
    // These two values go last because LIMIT ? and OFFSET ? follow the placeholders of the WHERE
    // clause.
    page_params << out.window.rows_per_page << out.window.offset();
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT ? OFFSET ?").arg(columns, table, where, order_by),
                         page_params);
    while (q.next()) row(q);
    return out;
}

QDateTime shown_time(const QVariant& created_at, const QVariant& own_date) {
    const QString created = created_at.toString();
    return db::datetime_from_text(created.isEmpty() ? own_date.toString() : created);
}

}  // namespace orva::accounts::detail
