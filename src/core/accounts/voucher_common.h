// Small pieces the voucher saves of this folder share.
#pragma once
#include "core/db/database.h"

#include <QString>
#include <optional>

namespace orva::accounts::detail {

// A typed text trimmed; an empty one is stored as no value.
inline QString trimmed_or_null(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : t;
}

// The first prefix settings row of the company, if any.
inline std::optional<PrefixSettings> prefixes(Session& s, qint64 company_id) {
    return database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
}

}  // namespace orva::accounts::detail
