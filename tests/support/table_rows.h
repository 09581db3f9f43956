// Every row of some tables as text, to show that a refused or failed write left the file as it was:
// the same text before and after means nothing in those tables changed.
#pragma once
#include "core/db/database.h"

#include <QSqlRecord>
#include <initializer_list>

namespace orva::testing {

inline QString table_rows(std::initializer_list<const char*> tables) {
    QString out;
    Session s(Session::Access::Read);
    for (const char* t : tables) {
        QSqlQuery q = s.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(QLatin1String(t)));
        while (q.next()) {
            out += QLatin1String(t) + QLatin1Char(':');
            for (int c = 0; c < q.record().count(); ++c) out += q.value(c).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

}  // namespace orva::testing
