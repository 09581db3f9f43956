/*
 * Converts between Qt values and the text forms the database stores, and names the SQL type of
 * each column type. Writing yields fixed-width text, so reading back can pick the parts out by
 * position instead of parsing a format.
 */
#include "core/db/table.h"

namespace orva::db {

QString sql_type(ColType type) {
    switch (type) {
        case ColType::Integer: return QStringLiteral("INTEGER");
        case ColType::Real: return QStringLiteral("REAL");
        case ColType::Text: return QStringLiteral("TEXT");
        case ColType::Boolean: return QStringLiteral("BOOLEAN");
        case ColType::DateTime: return QStringLiteral("DATETIME");
        case ColType::Date: return QStringLiteral("DATE");
    }
    return QStringLiteral("TEXT");
}

QString datetime_to_text(const QDateTime& dt) {
    // Qt keeps milliseconds; the stored form has six fraction digits.
    return dt.date().toString(Qt::ISODate) + ' ' + dt.time().toString(QStringLiteral("HH:mm:ss.zzz")) + "000";
}

// Text under 10 characters or with an invalid date gives an invalid QDateTime, and a date without
// a full time gives midnight. The character between date and time is not checked.
QDateTime datetime_from_text(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 10) return {};
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid()) return {};
    if (t.size() < 19) return QDateTime(d, QTime(0, 0));
    QTime time(t.mid(11, 2).toInt(), t.mid(14, 2).toInt(), t.mid(17, 2).toInt());
    if (t.size() > 20 && t[19] == '.') {
        // Only milliseconds survive: "345678" becomes 345. Padding on the right keeps the scale,
        // so ".5" becomes "500", not 5 ms.
        QString frac = t.mid(20, 3);
        while (frac.size() < 3) frac += '0';
        time = time.addMSecs(frac.toInt());
    }
    return QDateTime(d, time);
}

QString date_to_text(const QDate& d) { return d.toString(Qt::ISODate); }

QDate date_from_variant(const QVariant& v) {
    if (v.isNull()) return {};
    const QString t = v.toString().trimmed();
    return QDate::fromString(t.left(10), Qt::ISODate);
}

}  // namespace orva::db
