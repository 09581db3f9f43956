#include "core/common/numbering.h"

#include <algorithm>

namespace orva::numbering {

qint64 highest_tail(Session& s, const Series& series, const QString& prefix, qint64 company_id) {
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM %2 WHERE company_id = ? AND substr(%1, 1, ?) = ?")
                             .arg(QLatin1String(series.number_column), QLatin1String(series.table)),
                         {company_id, qlonglong(prefix.size()), prefix});
    qint64 best = 0;
    while (q.next()) {
        const QString tail = q.value(0).toString().mid(prefix.size());
        if (tail.isEmpty() || tail.size() > 18) continue;
        if (!std::all_of(tail.begin(), tail.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) continue;
        best = std::max(best, tail.toLongLong());
    }
    return best;
}

QString next_number(Session& s, const Series& series, const QString& prefix, qint64 company_id, int digits) {
    return prefix + QString::number(highest_tail(s, series, prefix, company_id) + 1).rightJustified(digits, u'0');
}

std::optional<qint64> number_owner(Session& s, const Series& series, qint64 company_id, const QString& number,
                                   std::optional<qint64> except) {
    // "+": the number's index finds the document, not the company's (which holds every document).
    const QVariant id = s.scalar(QStringLiteral("SELECT id FROM %1 WHERE +company_id = ? AND %2 = ? AND id IS NOT ? LIMIT 1")
                                     .arg(QLatin1String(series.table), QLatin1String(series.number_column)),
                                 {company_id, number, except ? QVariant(*except) : QVariant()});
    if (id.isNull()) return std::nullopt;
    return id.toLongLong();
}

qint64 first_free_counter(Session& s, const Series& series, const QString& prefix, qint64 counter, qint64 company_id,
                          int digits) {
    while (number_owner(s, series, company_id, prefix + QString::number(counter).rightJustified(digits, u'0'))) ++counter;
    return counter;
}

std::optional<Issued> issue_number(Session& s, const Series& series, const QString& prefix, qint64 counter,
                                   qint64 company_id, const QString& number, bool typed) {
    const QString own = number.trimmed();
    if (typed && !own.isEmpty()) {
        if (number_owner(s, series, company_id, own)) return std::nullopt;
        return Issued{own, counter};
    }
    const qint64 free = first_free_counter(s, series, prefix, counter, company_id);
    return Issued{prefix + QString::number(free).rightJustified(4, u'0'), free};
}

}  // namespace orva::numbering
