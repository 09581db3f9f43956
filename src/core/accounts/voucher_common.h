// Small pieces the voucher saves of this folder share.
#pragma once
#include "core/common/list_query.h"
#include "core/db/database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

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

// One page of a voucher list: one statement counts the matches and adds up `sums` over all of them,
// a second reads the rows of the page in `order_by` order and hands each to `row`.
struct PagedRead {
    list_query::PageWindow window;
    std::vector<double> sums;
};
PagedRead read_paged(Session& s, const QString& table, const QString& where, const QVariantList& params,
                     const QStringList& sums, const QString& columns, const QString& order_by, int page,
                     int rows_per_page, const std::function<void(const QSqlQuery&)>& row);

// A list's "Date" column: when the record was created, else its own date.
QDateTime shown_time(const QVariant& created_at, const QVariant& own_date);

}  // namespace orva::accounts::detail
