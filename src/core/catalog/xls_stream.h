// What libfreexl leaves out of an Excel 97-2003 workbook, read from its workbook stream through the
// compound-file container: the sheet that was active when it was saved, the size of that sheet, and
// the last result of each of its formulas.
#pragma once
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace orva::workbook::xls {

struct FormulaResult {
    int row = 0, col = 0;  // from 0
    QVariant value;        // double, QString or bool; invalid for an error or an empty result
    bool date_format = false;  // the cell's number format shows a date or a time
};

struct StreamFacts {
    int active_tab = 0;     // the index of the sheet among the workbook's sheets
    int sheet_count = 0;
    QString sheet_name;     // of the active sheet
    qint64 rows = 0;        // the active sheet's size as the file records it
    qint64 cols = 0;
    bool date1904 = false;  // serial days count from 1904
    std::vector<FormulaResult> formulas;  // of the active sheet, in file order
};

// nullopt with *error set when the file is no compound file or holds no readable workbook stream.
std::optional<StreamFacts> read_stream_facts(const QString& path, QString* error = nullptr);

}  // namespace orva::workbook::xls
