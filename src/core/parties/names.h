// The names of a company's records by identifier, for the lists and forms that show what a record
// refers to.
#pragma once
#include "core/db/database.h"

#include <QHash>
#include <vector>

namespace orva::parties {

template <class R>
QHash<qint64, QString> names_by_id(database::Session& s, qint64 company_id) {
    QHash<qint64, QString> out;
    for (const R& r : database::select<R>(s, QStringLiteral("company_id = ?"), {company_id})) out.insert(*r.id, r.name);
    return out;
}

// The name of the referred record; empty when the reference is empty or names no record.
inline QString name_of(const QHash<qint64, QString>& names, const Id& id) { return id ? names.value(*id) : QString(); }

}  // namespace orva::parties

namespace orva::parties {

// Where other records may still hold the identifier of a deleted record: a column of a table, or a
// JSON list of identifiers in a text column.
struct IdReference {
    const char* table;
    const char* column;
    bool json_list = false;
};

// The identifier a new record of `table` gets: above every identifier the table holds and every one
// the references still carry, so a record that pointed at a deleted one never points at a newcomer.
qint64 fresh_id(database::Session& s, const QString& table, const std::vector<IdReference>& references);

}  // namespace orva::parties
