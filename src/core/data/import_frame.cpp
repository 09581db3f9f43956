/*
 * Turns a workbook into compact row records and writes records to the database one by one.
 * read_records maps the header row to field keys through the layout's aliases, then streams each
 * later row into a Records set and takes it out again if a required cell is blank. The cell
 * functions turn raw values into texts and numbers, and those that meet unusable input throw
 * RowRefused. run_units catches that for each step, so one bad record costs only itself while the
 * rest go on inside the same outer transaction.
 */
#include "core/data/import_frame.h"

#include "core/catalog/workbook.h"
#include "core/common/india_states.h"

#include <QDateTime>
#include <algorithm>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orva::imports {

// The second trim removes blanks made from outer underscores: "_Bill_No " becomes "bill no". Inner
// runs of blanks are kept, and aliases must be written in this normalised form to match.
QString normalise_header(const QString& text, bool hyphens_as_blanks) {
    QString h = text.trimmed().toLower();
    h.replace('_', ' ');
    if (hyphens_as_blanks) h.replace('-', ' ');
    return h.trimmed();
}

// Keys and columns run in parallel: a slot is an index into both.
Records::Records(const QStringList& keys, std::vector<int> columns, bool keep_every_key)
    : keys_(keys), columns_(std::move(columns)), keep_every_key_(keep_every_key) {}

// Appends only the mapped cells that hold something. begins_ keeps one entry more than rows_, so
// rows of 3 and 2 stored values give 0, 3, 5, and each row's range is found from two neighbouring
// entries.
void Records::add(int row, const std::vector<QVariant>& values) {
    for (size_t slot = 0; slot < columns_.size(); ++slot) {
        const int col = columns_[slot];
        // A row may be shorter than the header, so the column is checked before the cell is read.
        // A zero is stored, which keeps it apart from a missing cell.
        if (col >= int(values.size()) || is_empty(values[size_t(col)])) continue;
        const QVariant& v = values[size_t(col)];
        Stored st{};
        st.slot = quint8(slot);
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            st.kind = Kind::Whole;
            st.whole = v.toLongLong();
            break;
        case QMetaType::Double:
            st.kind = Kind::Real;
            st.real = v.toDouble();
            break;
        case QMetaType::QDateTime:
            st.kind = Kind::DateTime;
            st.msecs = v.toDateTime().toMSecsSinceEpoch();
            break;
        case QMetaType::Bool:
            st.kind = Kind::Bool;
            st.truth = v.toBool();
            break;
        default: {
            st.kind = Kind::Text;
            const QString t = v.toString();
            // Each distinct text enters the pool once and cells hold its index, so a name repeated
            // over thousands of rows costs one string.
            auto it = text_at_.constFind(t);
            if (it == text_at_.cend()) {
                it = text_at_.insert(t, quint32(texts_.size()));
                texts_.push_back(t);
            }
            st.text = it.value();
            break;
        }
        }
        stored_.push_back(st);
    }
    rows_.push_back(row);
    // Capped because the field has 16 bits: a width of 65536 would otherwise wrap to 0 and make
    // has() deny every column.
    widths_.push_back(quint16(std::min<size_t>(values.size(), 65535)));
    begins_.push_back(quint32(stored_.size()));
}

void Records::drop_last() {
    if (rows_.empty()) return;
    // Popping first leaves the previous row's end at the back, the size stored_ must shrink to: 0,
    // 3, 5 becomes 0, 3 and two values go. Texts the row added stay in the pool, where they do no
    // harm to other indexes.
    begins_.pop_back();
    stored_.resize(begins_.back());
    rows_.pop_back();
    widths_.pop_back();
}

void Records::finish() {
    // The lookup table serves building alone; reading goes by index into texts_. A row added after
    // this would still be stored correctly, but its texts would be pooled anew.
    text_at_ = {};
    texts_.shrink_to_fit();
    rows_.shrink_to_fit();
    widths_.shrink_to_fit();
    begins_.shrink_to_fit();
}

int Records::slot_of(QAnyStringView key) const {
    for (int i = 0; i < keys_.size(); ++i)
        if (QAnyStringView::equal(key, keys_[i])) return i;
    return -1;
}

// Tells whether the row reaches the column, not whether the cell is filled. In a row of width 4,
// an empty cell at column 2 counts as held although value() returns nothing, while column 5 does
// not unless every key is kept.
bool Records::has(size_t i, QAnyStringView key) const {
    const int slot = slot_of(key);
    if (slot < 0) return false;
    return keep_every_key_ || columns_[size_t(slot)] < int(widths_[i]);
}

// Scans the row's own few values for the slot. The index must be below size(), as it is not
// checked; an unknown key and an empty cell both give an invalid variant.
QVariant Records::value(size_t i, QAnyStringView key) const {
    const int slot = slot_of(key);
    if (slot < 0) return {};
    for (quint32 k = begins_[i]; k < begins_[i + 1]; ++k) {
        const Stored& st = stored_[k];
        if (st.slot != slot) continue;
        switch (st.kind) {
        case Kind::Text: return texts_[st.text];
        case Kind::Whole: return st.whole;
        case Kind::Real: return st.real;
        case Kind::DateTime: return QDateTime::fromMSecsSinceEpoch(st.msecs);
        case Kind::Bool: return st.truth;
        }
    }
    return {};
}

// A Record points into its set and owns nothing, so the set must outlive it. One built by default
// has no set and answers as if empty.
bool Record::has(QAnyStringView key) const { return set && set->has(index, key); }
QVariant Record::operator[](QAnyStringView key) const { return set ? set->value(index, key) : QVariant(); }

ReadResult read_records(const QString& path, const Layout& layout) {
    ReadResult out;
    QHash<QString, QString> alias;
    // If two aliases share the same header text, the later one replaces the earlier.
    for (const auto& [h, key] : layout.aliases) alias.insert(h, key);
    std::shared_ptr<Records> records;
    bool header_seen = false;
    QString error;
    // The header makes the set: one slot per mapped key, at the column that wins it (the later one).
    const bool ok = workbook::scan_active_sheet(
        path,
        [&](int row, std::vector<QVariant>& values) {
            if (!header_seen) {
                header_seen = true;
                // The first row delivered must be the sheet's top row. Otherwise no set is made,
                // all later rows are passed over, and the read ends with the missing header error.
                if (row != 0) return;  // no header row: nothing maps
                QStringList keys;
                std::vector<int> columns;
                for (int c = 0; c < int(values.size()); ++c) {
                    const QString key = alias.value(normalise_header(text_of(values[size_t(c)]), layout.hyphens_as_blanks));
                    if (key.isEmpty()) continue;
                    const qsizetype at = keys.indexOf(key);
                    // With two headers for one key, say at columns 2 and 5, the key keeps its slot
                    // and that slot now reads column 5.
                    if (at >= 0) columns[size_t(at)] = c;
                    else {
                        keys << key;
                        columns.push_back(c);
                    }
                }
                records = std::make_shared<Records>(keys, std::move(columns), layout.keep_every_key);
                return;
            }
            if (!records) return;
            bool any = false;
            for (const auto& v : values) any = any || !is_empty(v);
            if (!any) return;
            // The scan counts rows from 0 and the sheet from 1, so the first row under the header
            // is recorded as 2.
            records->add(row + 1, values);
            const Record rec = records->operator[](records->size() - 1);
            bool keep = true;
            // The row is stored before this test so that required cells can be looked up by key.
            // is_blank counts a zero as blank, and a required key that no header maps to is blank
            // in each row, which leaves an empty set but a successful read.
            for (const auto& key : layout.required) keep = keep && !is_blank(rec[key]);
            if (!keep) records->drop_last();
        },
        nullptr, &error);
    if (!ok) {
        out.error = error;
        return out;
    }
    if (!records) {
        out.error = QStringLiteral("The sheet has no header row.");
        return out;
    }
    records->finish();
    out.records = std::move(records);
    out.ok = true;
    return out;
}

// Means no value at all; is_blank below is the wider test that also takes in zero, false and empty
// text.
bool is_empty(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool is_blank(const QVariant& v) {
    if (is_empty(v)) return true;
    switch (v.typeId()) {
    // Text made only of spaces is not blank here, since nothing is trimmed.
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
        // A real that prints like a whole number gets ".0", so 12.0 reads "12.0" while the whole
        // number 12 reads "12". The letters tested leave exponent forms, "nan" and "inf" as they
        // are.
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
    // The pattern is checked first because from_chars alone would accept "inf" and "nan" and stop
    // quietly at trailing text, reading "12abc" as 12. "1,200" is refused as well.
    static const QRegularExpression plain(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!plain.match(text).hasMatch()) return std::nullopt;
    const QByteArray t = text.trimmed().toLatin1();
    const char* b = t.constData();
    // from_chars takes a minus sign but not a plus, so the plus is stepped over.
    if (*b == '+') ++b;
    double out = 0;
    const auto res = std::from_chars(b, t.constData() + t.size(), out);
    // A number outside the range of a double, such as "1e999", matches the pattern but fails here.
    if (res.ec != std::errc()) return std::nullopt;
    return out;
}

// Empty text counts as an empty cell, but text of blanks alone does not and is refused. A
// date-time is refused too, since its text form is no number. The column name serves the message
// only.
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
        // The limit stays below the largest qint64, about 9.22e18, because casting a real beyond
        // that range is undefined. Within it the fraction is cut toward zero: 7.9 gives 7 and -7.9
        // gives -7.
        if (!std::isfinite(d) || std::fabs(d) > 9e18) return std::nullopt;
        return qint64(std::trunc(d));
    }
    case QMetaType::QString: {
        static const QRegularExpression digits(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
        const QString t = v.toString();
        // Only digits with an optional sign pass, so the text "12.0" gives no value although the
        // real 12.0 gives 12. Digits too long for a qint64 fail in the conversion below.
        if (!digits.match(t).hasMatch()) return std::nullopt;
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

QString text_or_null(const QString& trimmed) { return trimmed.isEmpty() ? QString() : trimmed; }

bool write_sample_sheet(const QString& path, const QString& sheet, const QStringList& headers,
                        const std::vector<QVariantList>& rows, QString* error) {
    workbook::Writer w(path);
    w.add_sheet(sheet);
    for (int c = 0; c < headers.size(); ++c) w.write_text(0, c, headers[c]);
    // Data starts one row below the headers. A skipped invalid value still uses up its column, so
    // the cells after it stay under their own headers.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c) {
            const QVariant& v = rows[size_t(r)][c];
            if (v.typeId() == QMetaType::QString) w.write_text(r + 1, c, v.toString());
            else if (v.isValid()) w.write_number(r + 1, c, v.toDouble());
        }
    return w.close(error);
}

QString padded_state_code(const QString& code) {
    const QString c = code.trimmed();
    if (c.size() == 1 && c[0].isDigit()) return QStringLiteral("0") + c;
    return c;
}

QString checked_state_code(const QString& state, const QString& code) {
    const QString padded = padded_state_code(code);
    // A blank code is accepted whatever the state says, and comes back as empty text.
    if (padded.isEmpty()) return padded;
    // The code is looked up before it is compared with the state, so an unknown code gets its own
    // message. Both messages quote the code as it was entered, without the padding.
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
    // Opened before any record's session, so those nest inside it as savepoints. Moving it into
    // the loop would make each record a transaction of its own.
    Session run;
    for (int i = 0; i < count; ++i) {
        // This call stands outside the try, so an exception from it ends the whole run before the
        // final commit. Refusals belong in prepare or write.
        const Step unit = unit_at(i);
        try {
            // Declared inside the try so that a throw destroys it, uncommitted, before the handler
            // runs and the next step begins.
            Session record;
            if (unit.prepare) unit.prepare(record);
            unit.write(record);
            record.commit();
            // Comes after the commit, so a cache never remembers a master that was rolled back
            // with its record.
            if (unit.written) unit.written();
            ++out.successes;
        } catch (const std::exception& e) {
            ++out.failures;
            const QString why = QString::fromStdString(e.what());
            out.reasons << QStringLiteral("%1: %2").arg(unit.label, why);
            // Both kinds of failure count in failures, and a refusal counts in refused as well.
            // With three steps of which the second is refused, the result is 2 successes, 1
            // failure and 1 refused. Other errors also go to stderr.
            if (dynamic_cast<const RowRefused*>(&e)) {
                ++out.refused;
                out.refused_labels << unit.label;
            } else
                std::fprintf(stderr, "Error importing %s: %s\n", qPrintable(unit.label), e.what());
        }
        if (progress) progress(i + 1, count);
    }
    // Reached even when some records failed, so those that succeeded are kept.
    run.commit();
    return out;
}

// The number of failures here does not match the number of reasons, and refused stays 0, since no
// single record was judged.
RunResult refused_run(int count, const QString& why) {
    RunResult r;
    r.failures = count;
    r.reasons << why;
    return r;
}

}  // namespace orva::imports
