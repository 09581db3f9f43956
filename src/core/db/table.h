// The column-table mechanism: each record type is a plain struct plus one table of its columns,
// which drives table creation, the upgrade check, inserts, updates and reads.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <variant>
#include <vector>

namespace orva::db {

enum class ColType { Integer, Real, Text, Boolean, DateTime, Date };

// Column flags.
enum : unsigned { NONE = 0, PK = 1, REQ = 2, IDX = 4, UNIQ = 8 };

// One column's declaration as plain data, free of the record's C++ type. The four booleans are the
// unpacked flags that field() receives.
struct Column {
    QString name;
    ColType type;
    bool primary_key = false;
    bool required = false;
    bool index = false;
    bool unique = false;
    QString foreign_table;  // empty when the column declares no foreign key
};

// A table as the schema code sees it, independent of the record's C++ type.
struct TableSchema {
    QString name;
    std::vector<Column> columns;
    // Child tables whose rows are deleted with a parent row: (table, column naming the parent).
    std::vector<std::pair<QString, QString>> cascades;
};

QString sql_type(ColType type);

// Storage forms: date-times "YYYY-MM-DD HH:MM:SS.ffffff", dates "YYYY-MM-DD", booleans 0 or 1.
QString datetime_to_text(const QDateTime& dt);
// Digits past the millisecond are dropped, so a stored ".345678" would be written back as
// ".345000". Code that must compare a stored time exactly has to keep the raw column value.
QDateTime datetime_from_text(const QString& text);
QString date_to_text(const QDate& d);
// Reads the first ten characters only, so a full date-time text gives its date. Null or unreadable
// input gives an invalid QDate.
QDate date_from_variant(const QVariant& v);

// The closed set of member types a record may have. A new type needs an alternative here and its
// own branch in Field::get, Field::set and col_type_of, since the last branch of each takes
// whatever is left to be a QDate.
template <class R>
using MemberPtr = std::variant<qint64 R::*, std::optional<qint64> R::*, double R::*, std::optional<double> R::*,
                               QString R::*, bool R::*, QDateTime R::*, QDate R::*>;

// Ties a column to the struct member that holds its value, so generic code can move values between
// a record and a row without knowing the member's type.
template <class R>
struct Field {
    Column column;
    MemberPtr<R> member;

    // Gives the value to bind for this column. An empty optional, a null QString and an invalid
    // date become typed SQL nulls, while an empty but non-null QString stays an empty text.
    QVariant get(const R& rec) const {
        return std::visit(
            [&](auto ptr) -> QVariant {
                using T = std::decay_t<decltype(rec.*ptr)>;
                const T& v = rec.*ptr;
                if constexpr (std::is_same_v<T, qint64>) return QVariant(qlonglong(v));
                else if constexpr (std::is_same_v<T, std::optional<qint64>>)
                    return v ? QVariant(qlonglong(*v)) : QVariant(QMetaType(QMetaType::LongLong));
                else if constexpr (std::is_same_v<T, double>) return QVariant(v);
                else if constexpr (std::is_same_v<T, std::optional<double>>)
                    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
                else if constexpr (std::is_same_v<T, QString>)
                    return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v);
                else if constexpr (std::is_same_v<T, bool>) return QVariant(v ? 1 : 0);
                else if constexpr (std::is_same_v<T, QDateTime>)
                    return v.isValid() ? QVariant(datetime_to_text(v)) : QVariant(QMetaType(QMetaType::QString));
                else return v.isValid() ? QVariant(date_to_text(v)) : QVariant(QMetaType(QMetaType::QString));
            },
            member);
    }

    // The reverse of get. A database null resets the member instead of leaving its old value:
    // optionals become empty, plain numbers 0, booleans false. A plain member therefore cannot
    // tell null from zero and writes 0 on the next save; use an optional where the difference
    // matters.
    void set(R& rec, const QVariant& value) const {
        std::visit(
            [&](auto ptr) {
                using T = std::decay_t<decltype(rec.*ptr)>;
                T& v = rec.*ptr;
                const bool null = value.isNull();
                if constexpr (std::is_same_v<T, qint64>) v = null ? 0 : value.toLongLong();
                else if constexpr (std::is_same_v<T, std::optional<qint64>>)
                    v = null ? std::nullopt : std::optional<qint64>(value.toLongLong());
                else if constexpr (std::is_same_v<T, double>) v = null ? 0.0 : value.toDouble();
                else if constexpr (std::is_same_v<T, std::optional<double>>)
                    v = null ? std::nullopt : std::optional<double>(value.toDouble());
                else if constexpr (std::is_same_v<T, QString>) v = null ? QString() : value.toString();
                else if constexpr (std::is_same_v<T, bool>) v = null ? false : value.toLongLong() != 0;
                else if constexpr (std::is_same_v<T, QDateTime>)
                    v = null ? QDateTime() : datetime_from_text(value.toString());
                else v = date_from_variant(value);
            },
            member);
    }
};

// An optional maps to the same column type as its plain form; whether the column is required comes
// from the REQ flag, not from the member's type.
template <class T> constexpr ColType col_type_of() {
    if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, std::optional<qint64>>) return ColType::Integer;
    else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::optional<double>>) return ColType::Real;
    else if constexpr (std::is_same_v<T, QString>) return ColType::Text;
    else if constexpr (std::is_same_v<T, bool>) return ColType::Boolean;
    else if constexpr (std::is_same_v<T, QDateTime>) return ColType::DateTime;
    else return ColType::Date;
}

// Builds one table entry, deducing the column type from the member pointer so that the two cannot
// disagree. Flags combine by bits: PK | REQ is 3, which sets primary_key and required and leaves
// index and unique false. Without fk the foreign table stays empty.
template <class R, class T>
Field<R> field(const char* name, T R::*member, unsigned flags, const char* fk = nullptr) {
    Column c{QString::fromLatin1(name), col_type_of<T>(), bool(flags & PK), bool(flags & REQ), bool(flags & IDX),
             bool(flags & UNIQ), fk ? QString::fromLatin1(fk) : QString()};
    return Field<R>{c, MemberPtr<R>(member)};
}

template <class R>
struct TableDef {
    QString name;
    std::vector<Field<R>> fields;
    std::vector<std::pair<QString, QString>> cascades = {};

    // Copies the columns in field order and drops the member pointers, which leaves a description
    // that code without the record type R can use.
    TableSchema schema() const {
        TableSchema s{name, {}, cascades};
        for (const auto& f : fields) s.columns.push_back(f.column);
        return s;
    }
    // Comma-separated column list in table order, for SELECT statements.
    QString column_list(const QString& alias = {}) const {
        QStringList cols;
        // With alias "c", columns id and name give "c.id, c.name"; without one, "id, name".
        for (const auto& f : fields) cols << (alias.isEmpty() ? f.column.name : alias + '.' + f.column.name);
        return cols.join(", ");
    }
};

}  // namespace orva::db
