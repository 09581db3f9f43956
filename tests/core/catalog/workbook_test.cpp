// Workbooks written by the program read back cell by cell, and files of other writers read too.
#include "core/catalog/workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace orva::workbook;

namespace {

// A workbook as another program may store it: inline strings, rich shared strings, no row numbers.
void write_zip(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& entries) {
    // Minizip takes the path as bytes, so it is encoded the way the file system expects.
    const QByteArray name = QFile::encodeName(path);
    zipFile z = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    // A failed ASSERT returns from this helper only, not from the calling test, which would then
    // go on and fail at the read.
    ASSERT_TRUE(z);
    for (const auto& [entry, data] : entries) {
        // Each entry is deflated at level 6; the last argument leaves the large-file format off,
        // which small parts do not need.
        ASSERT_EQ(zipOpenNewFileInZip64(z, entry, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
        zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

}  // namespace

// Rows and columns count from 0, with the row first. The block ends the writer's life before the
// file is read back.
TEST(Workbook, WrittenCellsStylesAndLayoutReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    {
        Writer w(path);
        ASSERT_TRUE(w.add_sheet("Summary"));
        Style money;
        money.number_format = "#,##0.00";
        Style two;
        two.number_format = "0.00";
        two.fill_color = "F5F7FA";
        Style date;
        date.number_format = "dd-mm-yyyy";
        w.write_text(0, 0, "Name");
        w.write_text(1, 0, "चाय ₹ 250g");
        w.write_number(1, 1, 1234.5, w.style(money));
        w.write_number(1, 2, 0.125, w.style(two));
        // A date is stored as a plain serial number; the number format alone makes it show as a
        // date.
        w.write_number(1, 3, 46000, w.style(date));
        w.write_number(1, 4, -7);
        w.write_text(1, 5, "");  // no cell
        w.set_column_width(0, 30);
        w.freeze_panes(2, 1);
        ASSERT_TRUE(w.add_sheet("Second"));
        // Column 27 is the 28th, named AB, so this cell tests names of two letters and gives a
        // col_count of 28.
        w.write_text(2, 27, "far");
        QString error;
        ASSERT_TRUE(w.close(&error)) << error.toStdString();
    }
    QString error;
    auto book = read_workbook(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheets.size(), 2u);
    const Sheet& s = book->sheets[0];
    EXPECT_EQ(s.name, "Summary");
    EXPECT_EQ(s.text(1, 0), "चाय ₹ 250g");
    EXPECT_EQ(s.cell(1, 1)->type, Cell::Type::Number);
    EXPECT_DOUBLE_EQ(s.value(1, 1).toDouble(), 1234.5);
    EXPECT_EQ(s.cell(1, 1)->style.number_format, "#,##0.00");
    EXPECT_EQ(s.cell(1, 2)->style.number_format, "0.00");
    EXPECT_EQ(s.cell(1, 2)->style.fill_color, "F5F7FA");
    EXPECT_EQ(s.text(1, 2), "0.125");  // the stored value, not the shown one
    EXPECT_EQ(s.cell(1, 3)->style.number_format, "dd-mm-yyyy");
    EXPECT_EQ(s.text(1, 4), "-7");
    // A number written without a style reads back with the format "General".
    EXPECT_EQ(s.cell(1, 4)->style.number_format, "General");
    EXPECT_EQ(s.cell(1, 5), nullptr);
    EXPECT_FALSE(s.value(1, 5).isValid());
    EXPECT_EQ(s.frozen_rows, 2);
    EXPECT_EQ(s.frozen_cols, 1);
    // The width is compared with a tolerance of 1 because the stored width need not be exactly the
    // one asked for.
    EXPECT_NEAR(s.column_widths.at(0), 30, 1.0);
    const Sheet* second = book->sheet("Second");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(2, 27), "far");
    EXPECT_EQ(second->col_count, 28);
    EXPECT_EQ(column_name(27), "AB");
    EXPECT_EQ(column_name(0), "A");
}

// Covers two ways for a write to come to nothing, a refused sheet name and a writer dropped
// without close. In both, the file already at the path must survive.
TEST(Workbook, AFailedWriteLeavesTheTargetAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xlsx");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        Writer w(path);
        // Square brackets are not allowed in sheet names. The failure is remembered, so the later
        // close fails too and gives the reason.
        EXPECT_FALSE(w.add_sheet("bad[name]"));
        QString error;
        EXPECT_FALSE(w.close(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    {
        Writer w(path);  // dropped without close
        ASSERT_TRUE(w.add_sheet("S"));
        w.write_text(0, 0, "x");
    }
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "old");
    // Hidden files are counted as well, so a temporary file left behind by either writer would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(Workbook, ReadsInlineAndRichStringsOfOtherWriters) {
    QTemporaryDir dir;
    const QString path = dir.filePath("other.xlsx");
    // The first row and its cells have no positions and are counted from A1. The second row is
    // numbered 3 and its first cell is B3, so the unplaced cells after it are C3 and D3. The
    // sheet's Target starts with a slash and so counts from the root of the package.
    write_zip(path, {
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="worksheet" Target="/xl/worksheets/data.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml",
         R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><r><t>Bis</t></r><r><t xml:space="preserve">cuit &amp; Co</t></r><rPh><t>x</t></rPh></si></sst>)"},
        {"xl/styles.xml",
         R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="0.000"/></numFmts><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="4"/><xf numFmtId="164"/></cellXfs></styleSheet>)"},
        {"xl/worksheets/data.xml",
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row><c t="s"><v>0</v></c><c t="inlineStr"><is><t>inline</t></is></c><c t="b"><v>1</v></c></row><row r="3"><c r="B3" s="1"><v>12.5</v></c><c s="2"><v>3</v></c><c t="str"><v>formula text</v></c></row></sheetData></worksheet>)"},
    });
    QString error;
    auto book = read_workbook(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    const Sheet& s = book->sheets.at(0);
    // The runs "Bis" and "cuit & Co" are joined into one text, and the phonetic text "x" in rPh is
    // left out.
    EXPECT_EQ(s.text(0, 0), "Biscuit & Co");
    EXPECT_EQ(s.text(0, 1), "inline");
    EXPECT_EQ(s.cell(0, 2)->type, Cell::Type::Bool);
    EXPECT_EQ(s.text(0, 2), "TRUE");
    EXPECT_EQ(s.text(2, 1), "12.5");
    // s="1" is an index into cellXfs, whose entry has format 4. That one is built in and not
    // listed in numFmts, unlike 164, which is defined there as 0.000.
    EXPECT_EQ(s.cell(2, 1)->style.number_format, "#,##0.00");
    EXPECT_EQ(s.cell(2, 2)->style.number_format, "0.000");
    EXPECT_EQ(s.text(2, 3), "formula text");
    // Row 2 does not occur in the file but still counts, as the last row is numbered 3.
    EXPECT_EQ(s.row_count, 3);
}

TEST(Workbook, ReadsPartsWhoseNamesCarryAPrefix) {
    QTemporaryDir dir;
    const QString path = dir.filePath("prefixed.xlsx");
    // Element names carry the prefix x:, so they must be matched by namespace or local name. There
    // are no relationships and no styles either, so the sheet has to be found at
    // xl/worksheets/sheet1.xml without them.
    write_zip(path, {
        {"xl/workbook.xml",
         R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><x:sheets><x:sheet name="Data" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>)"},
        {"xl/sharedStrings.xml",
         "<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:si><x:t>Line 1\r\nLine 2</x:t></x:si></x:sst>"},
        {"xl/worksheets/sheet1.xml",
         R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row x:r="2"><x:c r="A2" t="s"><x:v>0</x:v></x:c><x:c r="C2"><x:v> 7.25</x:v></x:c><x:c r="D2" t="inlineStr"><x:is><x:t>R&amp;D &#8377;</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)"},
    });
    QString error;
    auto grid = read_active_sheet(path, &error);
    ASSERT_TRUE(grid) << error.toStdString();
    // The only stored row is numbered 2, so the grid keeps an empty row before it and rows stay at
    // their sheet positions.
    ASSERT_EQ(grid->rows.size(), 2u);
    // A2, C2 and D2 are stored; B2 is filled in as an invalid value, which makes four columns.
    ASSERT_EQ(grid->rows[1].size(), 4u);
    // XML turns a carriage return with line feed into a single line feed when it is read.
    EXPECT_EQ(grid->rows[1][0].toString(), "Line 1\nLine 2");
    EXPECT_FALSE(grid->rows[1][1].isValid());
    // The stored text has a leading space, which must not keep it from being read as a number.
    EXPECT_DOUBLE_EQ(grid->rows[1][2].toDouble(), 7.25);
    EXPECT_EQ(grid->rows[1][3].toString(), QString::fromUtf8("R&D ₹"));
}

// A missing file, a file that is no zip and a zip with a broken sheet must each give no workbook
// and a reason.
TEST(Workbook, FilesThatAreNoWorkbookAreRefusedWithAReason) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(read_workbook(dir.filePath("missing.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile text(dir.filePath("plain.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip at all");
    text.close();
    error.clear();
    EXPECT_FALSE(read_workbook(text.fileName(), &error));
    EXPECT_EQ(error, "The file is not an XLSX workbook.");
    const QString broken = dir.filePath("broken.xlsx");
    // This one is a valid zip with a workbook part, but its sheet breaks off before the row is
    // closed and its cell points at a shared string that does not exist. The failure therefore
    // comes only when the sheet itself is read.
    write_zip(broken, {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
                       {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c t=\"s\"><v>4</v></c>"}});
    error.clear();
    EXPECT_FALSE(read_workbook(broken, &error));
    EXPECT_FALSE(error.isEmpty());
}
