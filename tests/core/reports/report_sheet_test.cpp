// An export sheet reads back the same whichever way the book is written: row after row (cells in row
// order, no merged range) or whole (a merged range anywhere); rows drawn at write time land where they
// were added, with their looks and heights.
#include "core/catalog/workbook.h"
#include "core/reports/report_frame.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::reports;

namespace {

const workbook::Style HEAD{.bold = true, .fill_color = "1A237E"};
const workbook::Style MONEY{.right = true, .number_format = "#,##0.00"};
const workbook::Style BAND{.fill_color = "EEF2FF", .border = true};

// A title row, three drawn rows between a header and a total, heights placed out of row order, and
// `merged` a merged range on a row of its own below the rest (which stops the row-after-row write).
ReportSheet sample(bool merged, const std::vector<QString>& names) {
    ReportSheet sh(QStringLiteral("Sample"));
    sh.text(0, 0, QStringLiteral("Title"), HEAD);
    sh.text(2, 0, QStringLiteral("Name"), HEAD);
    sh.text(2, 1, QStringLiteral("Amount"), HEAD);
    sh.rows(3, int(names.size()), [&names](int i, int row, ReportSheet& out) {
        out.text(row, 0, names[size_t(i)], i % 2 ? BAND : workbook::Style{});
        out.number(row, 1, 10.5 * (i + 1), MONEY);
        if (i == 1) out.blank(row, 2, BAND);
        out.row_height(row, 18 + i);
    });
    const int total = 3 + int(names.size());
    sh.text(total, 0, QStringLiteral("TOTAL"), HEAD);
    sh.number(total, 1, 63, MONEY);
    sh.row_height(total, 22);
    sh.row_height(0, 25);  // after later rows: still the title's
    sh.row_height(1, 9);   // a row with no cell
    if (merged) sh.merge(total + 2, 0, 2, QStringLiteral("Note"), HEAD);
    sh.column_widths({14, 11});
    sh.freeze(3, 0);
    return sh;
}

TEST(ReportSheetWrite, RowAfterRowAndWholeReadBackAlike) {
    QTemporaryDir dir;
    const std::vector<QString> names = {QStringLiteral("Asha"), QStringLiteral("=1+2"), QStringLiteral("Ravi")};
    std::vector<workbook::Sheet> read;
    for (bool merged : {false, true}) {
        const QString path = dir.filePath(merged ? "whole.xlsx" : "rows.xlsx");
        ASSERT_TRUE(write_book(path, sample(merged, names)));
        auto book = workbook::read_workbook(path);
        ASSERT_TRUE(book);
        ASSERT_TRUE(book->sheet(QStringLiteral("Sample")));
        read.push_back(*book->sheet(QStringLiteral("Sample")));
    }
    const workbook::Sheet& rows = read[0];
    EXPECT_EQ(rows.text(0, 0), QStringLiteral("Title"));
    EXPECT_EQ(rows.cell(0, 0)->style.fill_color, QStringLiteral("1A237E"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.text(3 + i, 0), names[size_t(i)]);
        EXPECT_EQ(rows.cell(3 + i, 0)->type, workbook::Cell::Type::Text);  // never a formula
        EXPECT_DOUBLE_EQ(rows.value(3 + i, 1).toDouble(), 10.5 * (i + 1));
        EXPECT_EQ(rows.cell(3 + i, 1)->style.number_format, QStringLiteral("#,##0.00"));
        EXPECT_EQ(rows.cell(3 + i, 0)->style.fill_color, i % 2 ? QStringLiteral("EEF2FF") : QString());
        EXPECT_DOUBLE_EQ(rows.row_heights.at(3 + i), 18 + i);
    }
    EXPECT_TRUE(rows.cell(4, 2));  // the styled blank
    EXPECT_EQ(rows.text(6, 0), QStringLiteral("TOTAL"));
    EXPECT_DOUBLE_EQ(rows.row_heights.at(0), 25);
    EXPECT_DOUBLE_EQ(rows.row_heights.at(1), 9);
    EXPECT_DOUBLE_EQ(rows.row_heights.at(6), 22);
    EXPECT_EQ(rows.frozen_rows, 3);

    // The book written whole holds the same cells, looks and heights, and its merged note besides.
    const workbook::Sheet& whole = read[1];
    EXPECT_EQ(whole.text(8, 0), QStringLiteral("Note"));
    for (int r = 0; r <= 6; ++r) {
        for (int c = 0; c <= 2; ++c) {
            ASSERT_EQ(bool(rows.cell(r, c)), bool(whole.cell(r, c))) << r << "," << c;
            if (!rows.cell(r, c)) continue;
            EXPECT_EQ(rows.value(r, c), whole.value(r, c)) << r << "," << c;
            EXPECT_EQ(rows.cell(r, c)->style, whole.cell(r, c)->style) << r << "," << c;
        }
    }
    EXPECT_EQ(rows.row_heights, whole.row_heights);
    EXPECT_EQ(rows.column_widths, whole.column_widths);
}

}  // namespace
