#include "core/data/import_frame.h"

#include "core/catalog/workbook.h"
#include "core/common/india_states.h"

#include <QDateTime>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orva::imports {

QString normalise_header(const QString& text, bool hyphens_as_blanks) {
    QString h = text.trimmed().toLower();
    h.replace('_', ' ');
    if (hyphens_as_blanks) h.replace('-', ' ');
    return h.trimmed();
}

ReadResult read_records(const QString& path, const Layout& layout) {
    ReadResult out;
    QString error;
    const auto grid = workbook::read_active_sheet(path, &error);
    if (!grid) {
        out.error = error;
        return out;
    }
    if (grid->rows.empty() || grid->rows.front().empty()) {
        out.error = QStringLiteral("The sheet has no header row.");
        return out;
    }
    QHash<QString, QString> alias;
    for (const auto& [h, key] : layout.aliases) alias.insert(h, key);
    // Column -> key; a later column of the same key wins.
    QHash<QString, int> column_of;
    const auto& header = grid->rows.front();
    for (int c = 0; c < int(header.size()); ++c) {
        const QString key = alias.value(normalise_header(text_of(header[size_t(c)]), layout.hyphens_as_blanks));
        if (!key.isEmpty()) column_of[key] = c;
    }
    for (size_t r = 1; r < grid->rows.size(); ++r) {
        const auto& row = grid->rows[r];
        bool any = false;
        for (const auto& v : row) any = any || !is_empty(v);
        if (!any) continue;
        Record rec;
        rec.row = int(r) + 1;
        for (auto it = column_of.cbegin(); it != column_of.cend(); ++it) {
            const bool within = it.value() < int(row.size());
            if (within) rec.cells.insert(it.key(), row[size_t(it.value())]);
            else if (layout.keep_every_key) rec.cells.insert(it.key(), QVariant());
        }
        bool keep = true;
        for (const auto& key : layout.required) keep = keep && !is_blank(rec[key]);
        if (keep) out.records.push_back(std::move(rec));
    }
    out.ok = true;
    return out;
}

bool is_empty(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool is_blank(const QVariant& v) {
    if (is_empty(v)) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isEmpty();
    case QMetaType::LongLong:
    case QMetaType::Int: return v.toLongLong() == 0;
    case QMetaType::Double: return v.toDouble() == 0.0;
    case QMetaType::Bool: return !v.toBool();
    default: return false;
    }
}

QString text_of(const QVariant& v) {
    if (is_empty(v)) return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(v.toLongLong());
    case QMetaType::Double: {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        QString t = QString::fromLatin1(buf, int(res.ptr - buf));
        if (!t.contains('.') && !t.contains('e') && !t.contains('n') && !t.contains('i')) t += QStringLiteral(".0");
        return t;
    }
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

QString trimmed_text(const QVariant& v) { return text_of(v).trimmed(); }

std::optional<double> parse_number(const QString& text) {
    static const QRegularExpression plain(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!plain.match(text).hasMatch()) return std::nullopt;
    const QByteArray t = text.trimmed().toLatin1();
    const char* b = t.constData();
    if (*b == '+') ++b;
    double out = 0;
    const auto res = std::from_chars(b, t.constData() + t.size(), out);
    if (res.ec != std::errc()) return std::nullopt;
    return out;
}

double number_of(const QVariant& v, double when_empty, const QString& column) {
    if (is_empty(v)) return when_empty;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: return v.toDouble();
    case QMetaType::Bool: return v.toBool() ? 1.0 : 0.0;
    default: break;
    }
    const QString t = text_of(v);
    if (t.isEmpty()) return when_empty;
    if (const auto n = parse_number(t)) return *n;
    throw RowRefused(QStringLiteral("%1 '%2' is not a number.").arg(column, t));
}

std::optional<qint64> whole_of(const QVariant& v) {
    if (is_empty(v)) return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9e18) return std::nullopt;
        return qint64(std::trunc(d));
    }
    case QMetaType::QString: {
        static const QRegularExpression digits(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
        const QString t = v.toString();
        if (!digits.match(t).hasMatch()) return std::nullopt;
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

QString text_or_null(const QString& trimmed) { return trimmed.isEmpty() ? QString() : trimmed; }

QString padded_state_code(const QString& code) {
    const QString c = code.trimmed();
    if (c.size() == 1 && c[0].isDigit()) return QStringLiteral("0") + c;
    return c;
}

QString checked_state_code(const QString& state, const QString& code) {
    const QString padded = padded_state_code(code);
    if (padded.isEmpty()) return padded;
    const QString named = india_states::state_name_for(padded);
    if (named.isEmpty()) throw RowRefused(QStringLiteral("State code %1 is not in the state list.").arg(code.trimmed()));
    const QString s = state.trimmed();
    if (!s.isEmpty()) {
        const QString expected = india_states::state_code_for(s);
        if (expected != padded)
            throw RowRefused(QStringLiteral("State code %1 does not match the state '%2'.").arg(code.trimmed(), s));
    }
    return padded;
}

RunResult run_units(int count, const std::function<Step(int index)>& unit_at, const Progress& progress) {
    RunResult out;
    Session run;
    for (int i = 0; i < count; ++i) {
        const Step unit = unit_at(i);
        try {
            if (unit.prepare) {
                // Kept whatever the record does next.
                Session kept;
                unit.prepare(kept);
                kept.commit();
            }
            Session record;
            unit.write(record);
            record.commit();
            ++out.successes;
        } catch (const std::exception& e) {
            ++out.failures;
            const QString why = QString::fromStdString(e.what());
            out.reasons << QStringLiteral("%1: %2").arg(unit.label, why);
            if (dynamic_cast<const RowRefused*>(&e)) {
                ++out.refused;
                out.refused_labels << unit.label;
            } else
                std::fprintf(stderr, "Error importing %s: %s\n", qPrintable(unit.label), e.what());
        }
        if (progress) progress(i + 1, count);
    }
    run.commit();
    return out;
}

RunResult refused_run(int count, const QString& why) {
    RunResult r;
    r.failures = count;
    r.reasons << why;
    return r;
}

}  // namespace orva::imports
