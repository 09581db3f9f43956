// The workbook reader on files from outside: every kind of cell, the active sheet, files written by
// LibreOffice in both formats, and the files it must refuse (damaged, a zip bomb, a DTD).
#include "core/catalog/workbook.h"
#include "core/catalog/xls_stream.h"
#include "core/catalog/xml_scan.h"
#include "core/data/import_frame.h"
#include "core/data/invoice_import.h"
#include "core/data/party_import.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace orva;

namespace {

// Writes a package of the given parts; deflated unless stored.
void write_zip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts) {
    // Append mode 0 creates the file anew, so writing to a path used before replaces the earlier
    // package. Several tests rely on this.
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), 0);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : parts) {
        zip_fileinfo info{};
        // The zeroed info leaves the entry without a date. Level 9 keeps the large filler parts of
        // later tests small on disk, and the final 1 turns on zip64 for the entry.
        ASSERT_EQ(zipOpenNewFileInZip64(z, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, data.constData(), unsigned(data.size())), ZIP_OK);
        zipCloseFileInZip(z);
    }
    // Closing writes the central directory at the end of the file, without which no reader can
    // find the parts.
    zipClose(z, nullptr);
}

QByteArray sheet_xml(const QByteArray& rows, const QByteArray& prolog = {}) {
    // The prolog goes between the XML declaration and the root element, the place where a document
    // type declaration may stand. Rows are inserted as they are, so the caller must supply
    // well-formed, escaped XML.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + prolog +
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

std::vector<std::pair<QString, QByteArray>> package(const QByteArray& first_sheet, const QByteArray& second_sheet,
                                                    int active_tab, const QByteArray& book_prolog = {}) {
    // The active tab counts from zero and is not checked against the two sheets, so a test can
    // point it past the end. Each sheet names a relationship id, which the relationships part
    // turns into a file.
    const QByteArray book = "<?xml version=\"1.0\"?>" + book_prolog +
                            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<bookViews><workbookView activeTab=\"" + QByteArray::number(active_tab) +
                            "\"/></bookViews><sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/>"
                            "<sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
        "Target=\"worksheets/sheet2.xml\"/></Relationships>";
    // Cells refer to these entries by position from 0. Entry 1 is split into two formatted runs,
    // "00" and "7", which must be joined to 007. Entry 2 is a text that merely looks like a
    // formula.
    const QByteArray shared =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>Name</t></si><si><r><t>00</t></r><r><t>7</t></r></si><si><t>=1+1</t></si></sst>";
    // Style 1 shows dates (built-in 14), style 2 a custom date and time, style 3 money in quotes.
    const QByteArray styles =
        "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ hh:mm\"/><numFmt numFmtId=\"165\" "
        "formatCode=\"&quot;Rs&quot;\\ #,##0.00\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
        "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";
    // Has no content types part and no root relationships, which the reader under test does
    // without; LibreOffice gets the fuller package built further down.
    return {{"xl/workbook.xml", book},         {"xl/_rels/workbook.xml.rels", rels}, {"xl/sharedStrings.xml", shared},
            {"xl/styles.xml", styles},         {"xl/worksheets/sheet1.xml", first_sheet},
            {"xl/worksheets/sheet2.xml", second_sheet}};
}

// One cell of each kind in row 1. Row 2 is missing and row 3 begins at column B, so the reader
// must fill gaps in both directions. The formula cells carry their stored results, for example
// 110001 + 12.5 = 110013.5.
const QByteArray KINDS_ROWS =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
    "<c r=\"D1\"><v>110001</v></c><c r=\"E1\"><v>12.5</v></c><c r=\"F1\" t=\"b\"><v>1</v></c>"
    "<c r=\"G1\" s=\"1\"><v>44503</v></c><c r=\"H1\" s=\"2\"><v>44503.75</v></c><c r=\"I1\" s=\"3\"><v>1200</v></c>"
    "<c r=\"J1\"><f>SUM(D1:E1)</f><v>110013.5</v></c><c r=\"K1\" t=\"str\"><f>A1&amp;\"x\"</f><v>Namex</v></c>"
    "<c r=\"L1\" t=\"s\"><v>2</v></c></row><row r=\"3\"><c r=\"B3\"><v>9876543210</v></c></row>";

}  // namespace

TEST(WorkbookReading, EveryKindOfCellOnTheActiveSheet) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kinds.xlsx");
    // Tab 1 is the second sheet. The first holds a single number, so reading the wrong one fails
    // on the sheet name and on the number of cells.
    write_zip(path, package(sheet_xml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), sheet_xml(KINDS_ROWS), 1));
    QString error;
    const auto grid = workbook::read_active_sheet(path, &error);
    ASSERT_TRUE(grid) << error.toStdString();
    EXPECT_EQ(grid->sheet_name, "Second");
    const auto& r = grid->rows[0];
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[0], QVariant(QStringLiteral("Name")));
    EXPECT_EQ(r[1].typeId(), QMetaType::QString);  // text stays text, leading zeros and all
    EXPECT_EQ(r[1].toString(), "007");
    EXPECT_EQ(r[2].toString(), "inline");
    // A number without a fraction arrives as an integer and one with a fraction, such as 12.5, as
    // a double. A code like 110001 thus keeps its plain form as text.
    EXPECT_EQ(r[3].typeId(), QMetaType::LongLong);
    EXPECT_EQ(r[3].toLongLong(), 110001);
    EXPECT_EQ(r[4].typeId(), QMetaType::Double);
    EXPECT_EQ(r[5].typeId(), QMetaType::Bool);
    // Serial dates count days: 44197 is 1 January 2021, and 306 days later, at 44503, it is 3
    // November.
    EXPECT_EQ(r[6].toDateTime(), QDateTime(QDate(2021, 11, 3), QTime(0, 0)));
    // The fraction is the part of the day: 0.75 of 24 hours is 18:00.
    EXPECT_EQ(r[7].toDateTime(), QDateTime(QDate(2021, 11, 3), QTime(18, 0)));
    EXPECT_EQ(r[8].typeId(), QMetaType::LongLong);  // a money format is no date
    // The result is the one stored in the file beside the formula.
    EXPECT_DOUBLE_EQ(r[9].toDouble(), 110013.5);
    EXPECT_EQ(r[10].toString(), "Namex");
    // A text starting with an equals sign stays text and is not taken for a formula.
    EXPECT_EQ(r[11].toString(), "=1+1");
    // The missing row 2 keeps its place as an empty row, so an index in the grid is the sheet's
    // row number less one.
    EXPECT_TRUE(grid->rows[1].empty());
    // This is B3, with the gap at A3 holding its place. The number does not fit into 32 bits and
    // must still come out in plain digits, without an exponent.
    EXPECT_EQ(imports::text_of(grid->rows[2][1]), "9876543210");

    // Without an active tab marked (or one past the sheets) the first sheet is read.
    write_zip(path, package(sheet_xml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), sheet_xml(KINDS_ROWS), 7));
    const auto first = workbook::read_active_sheet(path, &error);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sheet_name, "First");
}

TEST(WorkbookReading, FilesFromOutsideAreRefusedWithAReason) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        // Builds the file at the path given, which lets a case damage a finished package or write
        // something that is no package at all.
        std::function<void(const QString&)> make;
        // A fragment of the expected message, enough to show that the file was refused for its own
        // reason and not another.
        const char* says;
    };
    const Case cases[] = {
        {"damaged.xlsx",
         [](const QString& p) {
             write_zip(p, package(sheet_xml(KINDS_ROWS), sheet_xml(KINDS_ROWS), 0));
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             QByteArray bytes = f.readAll();
             // XOR with a non-zero value changes each byte it touches. The range lies near the
             // front, in the compressed parts, while the directory at the end stays readable, so
             // the file still opens as a zip and fails on its content.
             for (int i = 200; i < 600 && i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5a);
             // Reading left the position at the end; without going back, the write would append to
             // the file instead of replacing its bytes.
             f.seek(0);
             f.write(bytes);
         },
         "damaged"},
        {"not_a_zip.xlsx",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("Name,Phone\nA,1\n");
         },
         "not an XLSX workbook"},
        {"bomb.xlsx",
         [](const QString& p) {
             // A sheet that unpacks to far more than any workbook of a shop: blanks compress to nothing.
             QByteArray filler(200 << 20, ' ');
             write_zip(p, package(sheet_xml(KINDS_ROWS + filler), sheet_xml(KINDS_ROWS), 0));
         },
         "unpacks to more than"},
        {"dtd.xlsx",
         [](const QString& p) {
             // The entity would pull a file of the machine into a cell's text. The expected reason
             // names the declaration itself, so such a part is refused whatever its entities hold.
             const QByteArray dtd = "<!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>";
             write_zip(p, package(sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>", dtd),
                                  sheet_xml(KINDS_ROWS), 0));
         },
         "document type declaration"},
        {"dtd_book.xlsx",
         [](const QString& p) {
             // Here the declaration stands in the workbook part instead of a sheet, so the rule
             // has to cover both. The nested entities grow on expansion: five times ten letters is
             // already 50.
             write_zip(p, package(sheet_xml(KINDS_ROWS), sheet_xml(KINDS_ROWS), 0,
                                  "<!DOCTYPE workbook [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"));
         },
         "document type declaration"},
        {"not_ole.xls",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             // Plain text under the legacy ending gets a sentence of its own, different from the
             // one for an .xlsx name.
             f.write("Name\tPhone\nA\t1\n");
         },
         "not an Excel 97-2003 workbook"},
        {"wide.xlsx",
         [](const QString& p) {
             // XFE is column 24*676 + 6*26 + 5 = 16385, one past XFD, the last column an Excel
             // sheet can have.
             write_zip(p, package(sheet_xml("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), sheet_xml(KINDS_ROWS), 0));
         },
         "columns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        c.make(path);
        QString error;
        EXPECT_FALSE(workbook::read_active_sheet(path, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        // The import layer must pass the refusal on as a failed read with a message, even with a
        // layout of a single column.
        const auto read = imports::read_records(path, imports::Layout{{{"name", "name"}}, false, {}, false});
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.error.isEmpty());
    }
}

TEST(WorkbookReading, LibreOfficeWorkbooksInBothFormats) {
    QTemporaryDir dir;
    const QString source = dir.filePath("customers.xlsx");
    {
        // The source comes from the program's own writer, so this test also shows that LibreOffice
        // can open what it writes.
        workbook::Writer w(source);
        w.add_sheet("Customers");
        const QStringList head = {"Name", "Phone", "State Code", "Opening Balance", "Joined"};
        for (int c = 0; c < head.size(); ++c) w.write_text(0, c, head[c]);
        w.write_text(1, 0, "Asha Traders");
        w.write_number(1, 1, 9876543210.0);
        // Written as text, since a number would lose the leading zero.
        w.write_text(1, 2, "07");
        w.write_number(1, 3, -250.75);
        workbook::Style date;
        date.number_format = "dd/mm/yyyy";
        // The date is stored as a bare serial number; the style alone makes it a date for the
        // reader.
        w.write_number(1, 4, 44503, w.style(date));
        ASSERT_TRUE(w.close());
    }
    for (const char* format : {"xls", "xlsx"}) {
        SCOPED_TRACE(format);
        // Each format has its own output folder. The source is itself customers.xlsx, and
        // converting to .xlsx beside it would collide with it.
        const QString out = dir.filePath(QStringLiteral("lo_%1").arg(format));
        QDir().mkpath(out);
        QProcess soffice;
        // A profile inside the temporary folder keeps the conversion apart from the user's own
        // LibreOffice settings and from any instance already running.
        soffice.start("soffice", {QStringLiteral("-env:UserInstallation=file://%1/profile").arg(dir.path()), "--headless",
                                  "--convert-to", format, "--outdir", out, source});
        ASSERT_TRUE(soffice.waitForFinished(120000));
        const QString converted = out + "/customers." + format;
        // The existence of the file is the proof of success, as soffice can finish without having
        // written one; its error output then explains the failure.
        ASSERT_TRUE(QFile::exists(converted)) << soffice.readAllStandardError().toStdString();
        QString error;
        const auto grid = workbook::read_active_sheet(converted, &error);
        ASSERT_TRUE(grid) << error.toStdString();
        // A minimum is enough here: it makes the indexing below valid.
        ASSERT_GE(grid->rows.size(), 2u);
        const auto& r = grid->rows[1];
        ASSERT_GE(r.size(), 5u);
        EXPECT_EQ(r[0].toString(), "Asha Traders");
        EXPECT_EQ(imports::text_of(r[1]), "9876543210");
        // The type is checked as well as the text, because a number read back and padded would
        // also print as 07.
        EXPECT_EQ(r[2].typeId(), QMetaType::QString);
        EXPECT_EQ(r[2].toString(), "07");
        EXPECT_DOUBLE_EQ(r[3].toDouble(), -250.75);
        EXPECT_EQ(r[4].toDateTime().date(), QDate(2021, 11, 3));
    }
}

TEST(WorkbookReading, CellTerms) {
    struct Case {
        QVariant value;
        bool blank;
        QString text;
    };
    // Being blank and having a text are separate matters: zeros and false are blank but still
    // print, while two spaces are not blank. An integer prints without a fraction and a whole
    // double keeps its ".0", as 110001 and 110001.0 show.
    const Case cases[] = {
        {QVariant(), true, ""},
        {QString(""), true, ""},
        {QString("  "), false, "  "},
        {qint64(0), true, "0"},
        {0.0, true, "0.0"},
        {false, true, "False"},
        {qint64(110001), false, "110001"},
        {110001.0, false, "110001.0"},
        {0.1, false, "0.1"},
        {QDateTime(QDate(2021, 11, 3), QTime(9, 5)), false, "2021-11-03 09:05:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(imports::is_blank(c.value), c.blank) << c.text.toStdString();
        EXPECT_EQ(imports::text_of(c.value), c.text);
    }
    // Surrounding spaces, a sign, an exponent and a missing digit on one side of the point are all
    // accepted.
    for (const char* ok : {"12", " -1.5 ", "+3", "1e3", ".5", "5."}) EXPECT_TRUE(imports::parse_number(ok)) << ok;
    // Group separators, currency signs, trailing letters, hexadecimal and nan are refused and not
    // partly read: "12abc" does not become 12.
    for (const char* bad : {"1,200", "₹100", "12abc", "", "0x10", "nan"}) EXPECT_FALSE(imports::parse_number(bad)) << bad;
    // Headings are trimmed, put in lower case and have underscores turned into spaces. A hyphen
    // becomes a space only when the flag is true, so "E-mail" keeps its own under false.
    EXPECT_EQ(imports::normalise_header(" Opening_Balance ", false), "opening balance");
    EXPECT_EQ(imports::normalise_header("E-mail", false), "e-mail");
    EXPECT_EQ(imports::normalise_header("Item-Code", true), "item code");
}

TEST(WorkbookReading, EachLimitIsRefusedWithItsOwnSentence) {
    QTemporaryDir dir;
    // Two rows by two columns, four cells in all; the limits of the last three cases lie just
    // below these counts.
    const QByteArray row = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
                           "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>4</v></c></row>";
    // A cell of filler text that compresses to nothing.
    auto filler = [](int bytes) {
        // Goes into row 3, after the two rows above, and makes the sheet part as large as a case
        // needs.
        return "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>" + QByteArray(bytes, 'x') + "</t></is></c></row>";
    };
    struct Case {
        const char* name;
        QByteArray sheet;
        QByteArray shared_padding;  // more text in the shared strings part
        workbook::Limits limits;
        const char* says;
    };
    // Sets all five bounds in the order part, whole file, rows, columns, cells, so that no case
    // depends on a default.
    const auto limits = [](qint64 part, qint64 total, int rows, int cols, qint64 cells) {
        workbook::Limits l;
        l.max_entry_bytes = part;
        l.max_total_bytes = total;
        l.max_rows = rows;
        l.max_cols = cols;
        l.max_cells = cells;
        return l;
    };
    const qint64 mb = 1 << 20;
    // Each case breaks one bound and leaves the others roomy. A part of 1.5 MB is over 1 MB but
    // well under the total of 8. For the whole file, two parts of 0.8 MB each pass alone, yet
    // together make 1.6 MB against 1.5.
    const Case cases[] = {
        {"part", sheet_xml(row + filler(int(1.5 * mb))), {}, limits(mb, 8 * mb, 100, 100, 100),
         "The workbook's part xl/worksheets/sheet1.xml unpacks to more than 1 MB, the most one part may hold, and is not read."},
        {"whole file", sheet_xml(row + filler(int(0.8 * mb))), QByteArray(int(0.8 * mb), 'y'), limits(mb, mb + mb / 2, 100, 100, 100),
         "The workbook unpacks to more than 1.5 MB in all, the most a whole file may hold, and is not read."},
        {"rows", sheet_xml(row), {}, limits(mb, 8 * mb, 1, 100, 100),
         "The sheet First holds more than 1 rows, the most a sheet may hold, and is not read."},
        {"columns", sheet_xml(row), {}, limits(mb, 8 * mb, 100, 1, 100),
         "The sheet First holds more than 1 columns, the most a sheet may hold, and is not read."},
        {"cells", sheet_xml(row), {}, limits(mb, 8 * mb, 100, 100, 3),
         "The sheet First holds more than 3 cells, the most a sheet may hold, and is not read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parts = package(c.sheet, sheet_xml(KINDS_ROWS), 0);
        // The padding is added as a last entry, so the indexes of the existing shared strings do
        // not move.
        if (!c.shared_padding.isEmpty())
            for (auto& [name, data] : parts)
                if (name == "xl/sharedStrings.xml") data.replace("</sst>", "<si><t>" + c.shared_padding + "</t></si></sst>");
        const QString path = dir.filePath("limit.xlsx");
        write_zip(path, parts);
        QString error;
        EXPECT_FALSE(workbook::read_active_sheet(path, &error, c.limits));
        // Compares the whole sentence, so a change to its wording or to the way the number is
        // formatted fails here.
        EXPECT_EQ(error, QLatin1String(c.says));
    }
    // The bounds a workbook is read under by default, as the sentences give them.
    const workbook::Limits defaults;
    // Ties the default bounds to the text shown to the user: changing a default fails this check.
    // The total of 192 MB equals two parts at their full 96 MB.
    EXPECT_EQ(workbook::part_too_large("xl/worksheets/sheet1.xml", defaults.max_entry_bytes),
              "The workbook's part xl/worksheets/sheet1.xml unpacks to more than 96 MB, the most one part may hold, and is not read.");
    EXPECT_EQ(workbook::file_too_large(defaults.max_total_bytes),
              "The workbook unpacks to more than 192 MB in all, the most a whole file may hold, and is not read.");
}

namespace {

// A cell of a hand-made sheet: a number, a text, or a formula with the result the file keeps for it.
struct SheetCell {
    // What stands inside the cell element. When it is empty, rows_xml writes no cell and leaves a
    // gap.
    QByteArray xml;
    QByteArray type;  // the cell's t attribute, empty for a number
    bool date = false;  // under a date format
};
// 17 significant digits carry a double through text and back unchanged.
SheetCell num(double v) { return {"<v>" + QByteArray::number(v, 'g', 17) + "</v>", {}}; }
// The text goes in unescaped, so the caller must write an ampersand as &amp;.
SheetCell text(const QByteArray& t) { return {"<is><t>" + t + "</t></is>", "inlineStr"}; }
// The caller supplies the result and nothing here works it out, so it has to agree with the
// formula.
SheetCell formula(const QByteArray& f, double result) {
    return {"<f>" + f + "</f><v>" + QByteArray::number(result, 'g', 17) + "</v>", {}};
}
// The type "str" marks the stored result as text; without it the value would be read as a number.
SheetCell text_formula(const QByteArray& f, const QByteArray& result) { return {"<f>" + f + "</f><v>" + result + "</v>", "str"}; }
SheetCell date_formula(const QByteArray& f, double serial) {
    SheetCell c = formula(f, serial);
    // Leads to style 1 in rows_xml, the date style of the workbook written below.
    c.date = true;
    return c;
}

QByteArray rows_xml(const std::vector<std::vector<SheetCell>>& rows) {
    QByteArray out;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Row and column references come from the position in the vectors, counted from 1. An
        // empty inner vector therefore still gives a numbered row without cells.
        out += "<row r=\"" + QByteArray::number(qulonglong(r + 1)) + "\">";
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QByteArray& x = rows[r][c].xml;
            if (x.isEmpty()) continue;
            const QByteArray type = rows[r][c].type.isEmpty() ? QByteArray() : " t=\"" + rows[r][c].type + "\"";
            const QByteArray style = rows[r][c].date ? " s=\"1\"" : "";
            // For r = 0 and c = 1 the reference is B1.
            out += "<c r=\"" + workbook::column_name(int(c)).toLatin1() + QByteArray::number(qulonglong(r + 1)) + "\"" + type + style +
                   ">" + x + "</c>";
        }
        out += "</row>";
    }
    return out;
}

// A package LibreOffice opens: two sheets, "Notes" and the given one, the second active.
void write_two_sheet_book(const QString& path, const QByteArray& second_name, const QByteArray& second_rows) {
    // Unlike the smaller package above, this one has relationship types, root relationships and
    // content types, which LibreOffice goes by to open it. The sheet name is inserted unescaped.
    const QByteArray book =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><bookViews><workbookView activeTab=\"1\"/>"
        "</bookViews><sheets><sheet name=\"Notes\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"" + second_name +
        "\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
    // The ids rId1 and rId2 must agree with those in the workbook part, or a sheet would lead
    // nowhere.
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    // Style 1 shows dates.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts><fills count=\"1\"><fill><patternFill "
        "patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/>"
        "</cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" xfId=\"0\"/><xf numFmtId=\"14\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "</cellXfs></styleSheet>";
    // The entry point of the package: it leads from the root to the workbook part.
    const QByteArray root =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>";
    // The inactive sheet has a valid "Name" heading and one row, so reading the wrong sheet would
    // give a plausible record whose text gives the mistake away.
    const QByteArray notes = rows_xml({{text("Name")}, {text("WRONG SHEET ROW")}});
    write_zip(path, {{"[Content_Types].xml", types},
                     {"_rels/.rels", root},
                     {"xl/workbook.xml", book},
                     {"xl/_rels/workbook.xml.rels", rels},
                     {"xl/worksheets/sheet1.xml", sheet_xml(notes)},
                     {"xl/worksheets/sheet2.xml", sheet_xml(second_rows)},
                     {"xl/styles.xml", styles}});
}

// LibreOffice saves each source as .xls and as .xlsx; the paths of both, per source.
std::vector<std::pair<QString, QString>> saved_by_libreoffice(const QTemporaryDir& dir, const QStringList& sources) {
    std::vector<std::pair<QString, QString>> out;
    for (const char* format : {"xls", "xlsx"}) {
        const QString to = dir.filePath(QStringLiteral("lo_%1").arg(format));
        QDir().mkpath(to);
        QProcess soffice;
        // One run converts all the sources, whose paths follow the options. There are thus two
        // runs in total, one per format, however many workbooks are given.
        soffice.start("soffice", QStringList{QStringLiteral("-env:UserInstallation=file://%1/profile").arg(dir.path()), "--headless",
                                             "--convert-to", format, "--outdir", to} + sources);
        // Allows up to three minutes, as starting LibreOffice can be slow.
        EXPECT_TRUE(soffice.waitForFinished(180000));
    }
    for (const QString& s : sources) {
        const QString base = QFileInfo(s).completeBaseName();
        // The pairs keep the order of the sources, which the caller uses as an index. The paths
        // are put together from names and not looked up, so the caller must check that the files
        // exist.
        out.emplace_back(dir.filePath("lo_xls/" + base + ".xls"), dir.filePath("lo_xlsx/" + base + ".xlsx"));
    }
    return out;
}

// Every record's row and every key's value, written out with its kind.
QStringList fields_of(const imports::Records& records, const QStringList& keys) {
    QStringList out;
    for (const imports::Record r : records) {
        // The row number comes first, so two readings with equal values on different rows still
        // differ.
        QStringList f{QString::number(r.row)};
        for (const QString& k : keys) {
            const QVariant v = r[k];
            // A field reads like "name=QString:Asha Traders". With the type name in it, the text
            // 07 and a number printing alike do not compare equal; a value without a type is
            // written as "none".
            f << k + "=" + QString::fromLatin1(v.typeName() ? v.typeName() : "none") + ":" + imports::text_of(v);
        }
        out << f.join(" | ");
    }
    return out;
}

}  // namespace

TEST(WorkbookReading, LegacyWorkbooksReadTheActiveSheetAndFormulaResults) {
    QTemporaryDir dir;
    const QString customers = dir.filePath("customers.xlsx");
    // Phones come as numbers and as a formula, cities as text and as a formula, and an empty row
    // lies between two customers. The ampersand is escaped because the formulas go straight into
    // XML.
    write_two_sheet_book(customers, "Customers",
                         rows_xml({{text("Name"), text("Phone"), text("City"), text("State Code"), text("Opening Balance")},
                                   {text("Asha Traders"), num(9876543210), text_formula("\"New \"&amp;\"Delhi\"", "New Delhi"), text("07"), num(-250.75)},
                                   {text("Bala Stores"), num(9876543211), text("Pune"), text("27"), formula("100*2.5", 250)},
                                   {},
                                   {text_formula("\"Chand \"&amp;\"Bros\"", "Chand Bros"), formula("9876543000+12", 9876543012), text(""), text("07"), num(0)}}));
    // The text results the file keeps: LibreOffice works them out again on saving.
    const QString invoices = dir.filePath("invoices.xlsx");
    // Two lines of one invoice with formulas in quantity, rate and date. The second line has no
    // date, so a missing cell at the end of a row is covered as well.
    write_two_sheet_book(invoices, "Invoices",
                         rows_xml({{text("Invoice No."), text("Party Name"), text("Item Code"), text("Qty"), text("Rate"), text("Date")},
                                   {num(95), text("Asha Traders"), text("P1"), formula("2+1", 3), formula("45*1", 45),
                                    date_formula("DATE(2021,11,3)", 44503)},
                                   {num(95), text("Asha Traders"), text("P2"), formula("1/4", 0.25), formula("10.5*2", 21)}}));
    const auto saved = saved_by_libreoffice(dir, {customers, invoices});
    struct Book {
        const imports::Layout& layout;
        QStringList keys;
        // Written without a trailing ".0", which the comparison below cuts off.
        std::vector<QStringList> expected;  // per record: key texts in keys' order
    };
    // The order must be that of the sources passed to LibreOffice above, as both lists share one
    // index.
    const Book books[] = {
        {imports::customer_layout(),
         {"name", "phone", "city", "state_code", "opening_balance"},
         {{"Asha Traders", "9876543210", "New Delhi", "07", "-250.75"},
          {"Bala Stores", "9876543211", "Pune", "27", "250"},
          {"Chand Bros", "9876543012", "", "07", "0"}}},
        {imports::invoice_layout(),
         {"invoice_number", "party_name", "item_code", "qty", "rate", "date"},
         {{"95", "Asha Traders", "P1", "3", "45", "2021-11-03 00:00:00"}, {"95", "Asha Traders", "P2", "0.25", "21", ""}}},
    };
    for (size_t b = 0; b < saved.size(); ++b) {
        const auto& [xls, xlsx] = saved[b];
        SCOPED_TRACE(xls.toStdString());
        ASSERT_TRUE(QFile::exists(xls));
        ASSERT_TRUE(QFile::exists(xlsx));
        // The legacy file holds the second sheet as the active one and real formulas, not their values.
        const auto facts = workbook::xls::read_stream_facts(xls);
        ASSERT_TRUE(facts);
        // Makes sure that the conversion kept the second sheet active; otherwise the reading below
        // would prove nothing about choosing it.
        EXPECT_EQ(facts->active_tab, 1);
        // Formulas must have survived the conversion, or the check of their results would be
        // testing plain values.
        EXPECT_GE(facts->formulas.size(), 2u);
        const auto from_xls = imports::read_records(xls, books[b].layout);
        const auto from_xlsx = imports::read_records(xlsx, books[b].layout);
        ASSERT_TRUE(from_xls.ok) << from_xls.error.toStdString();
        ASSERT_TRUE(from_xlsx.ok) << from_xlsx.error.toStdString();
        // Field by field, kinds and all.
        EXPECT_EQ(fields_of(*from_xls.records, books[b].keys), fields_of(*from_xlsx.records, books[b].keys));
        // The customers sheet has four rows below its heading but gives three records, since the
        // empty one is passed over. The count must hold before the records are indexed.
        ASSERT_EQ(from_xls.records->size(), books[b].expected.size());
        for (size_t r = 0; r < books[b].expected.size(); ++r)
            for (int k = 0; k < books[b].keys.size(); ++k) {
                // Looking at the legacy file is enough here, because the comparison above already
                // holds it against the .xlsx reading.
                QString t = imports::text_of((*from_xls.records)[r][books[b].keys[k]]);
                // For example, "250.0" becomes "250"; other fractions such as "0.25" are left
                // alone.
                if (t.endsWith(".0")) t.chop(2);  // a real number with no fraction, as LibreOffice may store it
                EXPECT_EQ(t, books[b].expected[r][k]) << r << " " << books[b].keys[k].toStdString();
            }
    }
}

TEST(WorkbookReading, ASheetLargerThanTheReadingWindowArrivesWhole) {
    // About four times the window the sheet streams through, with texts that a window may cut through
    // (a reference, a character of several bytes) in every row.
    QTemporaryDir dir;
    constexpr int rows = 400'000;
    QByteArray xml;
    // Set aside at once, since growing the buffer step by step would copy many megabytes again and
    // again.
    xml.reserve(40 << 20);
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        // The escape bytes are the rupee sign, three bytes in UTF-8. With &amp; beside it, each
        // row holds two places where a cut between windows could spoil the text.
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>R&amp;D \xe2\x82\xb9" + n + "</t></is></c><c r=\"B" + n +
               "\"><v>" + n + ".5</v></c></row>";
    }
    // Guards the test itself: if the window were made larger, the sheet might fit into it and no
    // longer be cut.
    ASSERT_GT(xml.size(), 4 * workbook::XmlScan::LONGEST_TOKEN);
    const QString path = dir.filePath("large.xlsx");
    write_zip(path, package(sheet_xml(xml), sheet_xml(KINDS_ROWS), 0));
    int seen = 0;
    bool in_order = true;
    QString error;
    ASSERT_TRUE(workbook::scan_active_sheet(
        path,
        [&](int row, std::vector<QVariant>& values) {
            // Counted before the comparison, so the row expected is seen - 1, with rows numbered
            // from zero.
            ++seen;
            // Row 0 must hold "R&D ₹1" and 1.5. One flag gathers the result, so a fault gives a
            // single failure at the end instead of up to 400,000 messages.
            in_order = in_order && row == seen - 1 && values.size() == 2 &&
                       values[0].toString() == QStringLiteral("R&D ₹%1").arg(row + 1) && values[1].toDouble() == row + 1.5;
        },
        nullptr, &error))
        << error.toStdString();
    // The flag alone would miss rows lost at the end, as those that did arrive would still be in
    // order; the count catches that.
    EXPECT_EQ(seen, rows);
    EXPECT_TRUE(in_order);
}
