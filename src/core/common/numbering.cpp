#include "core/common/numbering.h"

#include <algorithm>
#include <array>

namespace orva::numbering {
namespace {

bool is_digit(QChar c) { return c >= u'0' && c <= u'9'; }

// A number splits into its stem (the text before its trailing digits) and that run of digits. The
// index over each series holds the stem, the run's value (for runs of 1 to 18 digits) and its length,
// so the highest number after a prefix is one probe of the index, not a read of the whole series.
QString stem_sql(const QString& col) { return QStringLiteral("rtrim(%1, '0123456789')").arg(col); }
QString run_length_sql(const QString& col) { return QStringLiteral("(length(%1) - length(%2))").arg(col, stem_sql(col)); }
QString run_value_sql(const QString& col) {
    return QStringLiteral("(CASE WHEN %1 BETWEEN 1 AND 18 THEN CAST(substr(%2, length(%3) + 1) AS INTEGER) END)")
        .arg(run_length_sql(col), col, stem_sql(col));
}

constexpr std::array<qint64, 19> POW10 = [] {
    std::array<qint64, 19> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// The tail after `prefix` when it is 1 to 18 digits; -1 otherwise.
qint64 digit_tail(const QString& number, const QString& prefix) {
    if (!number.startsWith(prefix)) return -1;
    const QStringView tail = QStringView(number).mid(prefix.size());
    if (tail.isEmpty() || tail.size() > 18 || !std::all_of(tail.begin(), tail.end(), is_digit)) return -1;
    return tail.toLongLong();
}

}  // namespace

const std::vector<Series>& counted_series() {
    static const std::vector<Series> all = {
        {"payment", "voucher_number"}, {"creditnote", "cn_number"}, {"fundtransfer", "voucher_number"}, {"expense", "voucher_number"}};
    return all;
}

QString tail_index_sql(const Series& series) {
    const QString col = QLatin1String(series.number_column);
    return QStringLiteral("CREATE INDEX IF NOT EXISTS nx_%1_%2_tail ON \"%1\" (company_id, %3, %4, %5)")
        .arg(QLatin1String(series.table), col, stem_sql(col), run_value_sql(col), run_length_sql(col));
}

qint64 highest_tail(Session& s, const Series& series, const QString& prefix, qint64 company_id) {
    const QString col = QLatin1String(series.number_column);
    const QString table = QLatin1String(series.table);
    // The prefix's own trailing digits start the run of every number that continues it.
    qsizetype stem_size = prefix.size();
    while (stem_size > 0 && is_digit(prefix[stem_size - 1])) --stem_size;
    const QString stem = prefix.left(stem_size);
    const QString lead = prefix.mid(stem_size);
    const int k = int(lead.size());
    const QString in_series = QStringLiteral("FROM \"%1\" WHERE company_id = ? AND %2 = ?").arg(table, stem_sql(col));
    qint64 best = 0;
    if (k == 0) {
        const QVariant v = s.scalar(QStringLiteral("SELECT %1 %2 AND %1 IS NOT NULL ORDER BY %1 DESC LIMIT 1")
                                        .arg(run_value_sql(col), in_series),
                                    {company_id, stem});
        return v.isNull() ? 0 : v.toLongLong();
    }
    // A run of the lead and L more digits has, at its fixed length, a value between lead * 10^L and
    // (lead + 1) * 10^L - 1; the tail is what lies above lead * 10^L.
    const qint64 lead_value = k <= 17 ? lead.toLongLong() : 0;
    for (int L = 1; k <= 17 && k + L <= 18; ++L) {
        const qint64 lo = lead_value * POW10[size_t(L)];
        const qint64 hi = lo + POW10[size_t(L)] - 1;
        const QVariant v = s.scalar(QStringLiteral("SELECT %1 %2 AND %1 BETWEEN ? AND ? AND %3 = ? ORDER BY %1 DESC LIMIT 1")
                                        .arg(run_value_sql(col), in_series, run_length_sql(col)),
                                    {company_id, stem, lo, hi, k + L});
        if (!v.isNull()) best = std::max(best, v.toLongLong() - lo);
    }
    // Runs longer than 18 digits hold no value in the index; the few numbers with one are read whole.
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1 %2 AND %3 IS NULL AND %4 > 18").arg(col, in_series, run_value_sql(col), run_length_sql(col)),
                         {company_id, stem});
    while (q.next()) best = std::max(best, digit_tail(q.value(0).toString(), prefix));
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
