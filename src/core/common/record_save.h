// What the saves of one record with its audit entry share (vouchers, expenses, notes by amount,
// products): the record an edit names or a new one of the company, the audit entry's wording, and
// the fixed sentence a database error becomes.
#pragma once
#include "core/db/database.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace orva::record_save {

// The company's stored record an edit names, or a new one of the company when `id` is empty;
// nothing when the edited record is gone or belongs to another company.
template <class R>
std::optional<R> stored_or_new(database::Session& s, const std::optional<qint64>& id, qint64 company_id) {
    if (id) return database::get_in_company<R>(s, *id, company_id);
    R r;
    r.company_id = company_id;
    return r;
}

// The audit entry of a record just written: `what` names the record as the trail shows it, and
// `updated` says whether it was stored before ("Update") or is new ("Create").
void log_saved(const std::optional<User>& user, bool updated, const QString& module, const QString& what,
               qint64 company_id);

// Runs the writes of a save. A database error refuses `result` with `failure` for the page, and the
// console gets the detail after "Error saving <what>: ".
template <class Result, class Write>
void write_or_refuse(Result& result, const char* what, const QString& failure, Write&& write) {
    try {
        write();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error saving %s: %s\n", what, e.what());
        result.error = failure;
    }
}

}  // namespace orva::record_save
