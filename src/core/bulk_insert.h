// Inserting many records of one type inside a session: the statement is prepared once from the
// record's column table and only the bound values change from row to row.
#pragma once
#include "core/database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orva::database {

template <class R>
class BulkInsert {
public:
    explicit BulkInsert(Session& s) : q_(s.connection()) {
        const auto& t = R::table();
        QStringList cols, marks;
        for (const auto& f : t.fields) {
            if (f.column.primary_key) continue;
            cols << f.column.name;
            marks << QStringLiteral("?");
        }
        const QString sql =
            QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(t.name, cols.join(", "), marks.join(", "));
        if (!q_.prepare(sql)) throw DbError(q_.lastError().text().toStdString() + " in: " + sql.toStdString());
    }

    // Inserts the record (its id, if any, is ignored) and stores the assigned id in it.
    qint64 insert(R& rec) {
        int i = 0;
        for (const auto& f : R::table().fields) {
            if (f.column.primary_key) continue;
            q_.bindValue(i++, f.get(rec));
        }
        if (!q_.exec()) throw DbError(q_.lastError().text().toStdString());
        rec.id = q_.lastInsertId().toLongLong();
        return *rec.id;
    }

private:
    QSqlQuery q_;
};

}  // namespace orva::database
