/*
 * Picks a new record's identifier by taking the highest one found in the table and its references,
 * then adding one.
 */
#include "core/parties/names.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <algorithm>

namespace orva::parties {

qint64 fresh_id(database::Session& s, const QString& table, const std::vector<IdReference>& references) {
    qint64 high = s.scalar(QStringLiteral("SELECT coalesce(max(id), 0) FROM \"%1\"").arg(table)).toLongLong();
    for (const IdReference& r : references) {
        if (!r.json_list) {
            high = std::max(high, s.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM \"%2\"")
                                               .arg(QLatin1String(r.column), QLatin1String(r.table)))
                                      .toLongLong());
            continue;
        }
        QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM \"%2\" WHERE %1 IS NOT NULL")
                                 .arg(QLatin1String(r.column), QLatin1String(r.table)));
        // Text that is not a JSON array adds nothing, and an element that is not an integer counts
        // as 0. With 4 in the table, 7 in a column and [3, 9] in a list, the result is 10.
        while (q.next())
            for (const QJsonValue& v : QJsonDocument::fromJson(q.value(0).toString().toUtf8()).array())
                high = std::max(high, v.toInteger(0));
    }
    return high + 1;
}

}  // namespace orva::parties
