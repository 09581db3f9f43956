// What the benchmarks' references are written with: a statement prepared and stepped straight
// through SQLite on the benchmark's own connection, each row handed to the caller, as a hand-written
// program reads the rows it needs. None of the program's query code is used.
#pragma once
#include "core/db/database.h"

#include <QVariant>
#include <sqlite3.h>
#include <stdexcept>

namespace orva::bench {

struct HandRow {
    sqlite3_stmt* st;
    qint64 integer(int c) const { return sqlite3_column_int64(st, c); }
    double real(int c) const { return sqlite3_column_double(st, c); }
    bool null(int c) const { return sqlite3_column_type(st, c) == SQLITE_NULL; }
    const char* text(int c) const { return reinterpret_cast<const char*>(sqlite3_column_text(st, c)); }
    int bytes(int c) const { return sqlite3_column_bytes(st, c); }
};

template <class F>
void hand_scan(const char* sql, const QVariantList& params, F&& row) {
    Session s;
    sqlite3* db = database::sqlite_handle(s.connection());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    const HandRow r{st};
    while (sqlite3_step(st) == SQLITE_ROW) row(r);
    sqlite3_finalize(st);
}

}  // namespace orva::bench
