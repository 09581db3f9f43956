// Small workbooks the import tests write: a header row and rows of values (texts as string cells,
// numbers as numbers, date-times as numbers under a date format, an invalid QVariant as no cell).
#pragma once
#include "core/catalog/workbook.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace orva::testing {

inline bool write_sheet(const QString& path, const QStringList& headers, const std::vector<QVariantList>& rows,
                        const QString& sheet = QStringLiteral("Sheet1")) {
    workbook::Writer w(path);
    w.add_sheet(sheet);
    workbook::Style date;
    date.number_format = QStringLiteral("dd/mm/yyyy hh:mm");
    const int date_style = w.style(date);
    for (int c = 0; c < headers.size(); ++c) w.write_text(0, c, headers[c]);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c) {
            const QVariant& v = rows[size_t(r)][c];
            if (!v.isValid()) continue;
            if (v.typeId() == QMetaType::QString) w.write_text(r + 1, c, v.toString());
            else if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                const double serial = QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
                w.write_number(r + 1, c, serial, date_style);
            } else
                w.write_number(r + 1, c, v.toDouble());
        }
    return w.close();
}

}  // namespace orva::testing
