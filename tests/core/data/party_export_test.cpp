// The customer and supplier workbooks read back cell by cell: header look, widths, banding, frozen
// panes, the defaults of empty fields, and texts that stay texts.
#include "core/data/party_export.h"

#include "core/catalog/workbook.h"

#include <QDir>
#include <QTemporaryDir>
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace orva;
using orva::workbook::Cell;

namespace {
// Exports parties to a workbook in a temporary folder, opens it again with the workbook reader and
// compares values, cell types and styles. Going through the file shows what was really saved, such
// as a code kept as text or a default put in for an empty field. Rows and columns count from 0, so
// row 0 is the header and party n of the list is row n. The supplier test covers what differs from
// customers and an export that cannot write its file.
constexpr double kPadding = 0.7109375;
}  // namespace

TEST(PartyExport, CustomersSheetReadsBackCellByCell) {
    QTemporaryDir dir;
    const QString path = dir.filePath("customers_export.xlsx");
    Customer a;
    a.id = 7;
    // A text starting with "=" could be taken for a formula, so its cell type is checked below as
    // well as its words.
    a.name = "=HYPERLINK(\"http://x\")";  // stays a text
    a.email = "a@x.in";
    a.state = "Assam";
    a.state_code = "18";
    // Empty on purpose, like the type below: the sheet is expected to show "India" and "Retail" in
    // their place.
    a.country = "";
    a.customer_type = "";
    a.opening_balance = -1234.5;
    Customer b;
    b.id = 9;
    b.name = "Bee";
    b.pin_code = "781001";
    b.pan = "ABCDE1234F";
    b.customer_type = "Wholesale";
    // A third row is needed for the banding check: rows 1 and 3 are shaded and row 2 is plain.
    Customer c = b;
    c.id = 11;
    export_customers_to_excel({a, b, c}, path);

    const auto book = workbook::read_workbook(path);
    ASSERT_TRUE(book);
    const workbook::Sheet* sheet = book->sheet("Customers");
    ASSERT_TRUE(sheet);
    // The header and three parties.
    EXPECT_EQ(sheet->row_count, 4);
    for (int col = 0; col < customer_export_headers().size(); ++col) {
        EXPECT_EQ(sheet->text(0, col), customer_export_headers()[col]);
        const Cell* head = sheet->cell(0, col);
        ASSERT_TRUE(head);
        EXPECT_TRUE(head->style.bold);
        EXPECT_EQ(head->style.font_color, "FFFFFF");
        EXPECT_EQ(head->style.fill_color, "2E4057");
        EXPECT_EQ(head->style.font_size, 10);
        EXPECT_TRUE(head->style.center);
        EXPECT_EQ(head->style.border_color, "CCCCCC");
    }
    EXPECT_EQ(customer_export_headers().size(), 14);
    // In the order of the headers. The padding is 5/7 cut down to a whole 1/256: 5/7 x 256 is
    // 182.86, and 182/256 = 0.7109375. A width of 6 is therefore read back as 6.7109375.
    const double widths[] = {6, 28, 28, 16, 32, 16, 16, 10, 10, 12, 20, 14, 16, 16};
    // The file stores a width with the cell padding the format adds (5 pixels of a 7-pixel digit).
    for (int col = 0; col < 14; ++col) EXPECT_NEAR(sheet->column_widths.at(col), widths[col] + kPadding, 0.001) << col;
    EXPECT_NEAR(sheet->row_heights.at(0), 22, 0.01);
    EXPECT_EQ(sheet->frozen_rows, 1);
    EXPECT_EQ(sheet->frozen_cols, 0);

    EXPECT_EQ(sheet->value(1, 0).toDouble(), 7.0);
    EXPECT_EQ(sheet->cell(1, 1)->type, Cell::Type::Text);
    EXPECT_EQ(sheet->text(1, 1), a.name);
    EXPECT_EQ(sheet->text(1, 6), "Assam");
    EXPECT_EQ(sheet->cell(1, 7)->type, Cell::Type::Text);  // "18" is a code, not a number
    EXPECT_EQ(sheet->text(1, 7), "18");
    EXPECT_EQ(sheet->text(1, 8), "");
    EXPECT_EQ(sheet->text(1, 9), "India");
    EXPECT_EQ(sheet->text(1, 12), "Retail");
    EXPECT_EQ(sheet->value(1, 13).toDouble(), -1234.5);
    // A PIN code has to be text too, or a spreadsheet would treat it as an amount.
    EXPECT_EQ(sheet->cell(2, 8)->type, Cell::Type::Text);
    EXPECT_EQ(sheet->text(2, 8), "781001");
    EXPECT_EQ(sheet->text(2, 11), "ABCDE1234F");
    EXPECT_EQ(sheet->text(2, 12), "Wholesale");
    // No balance was set on this customer, and the cell reads as 0.
    EXPECT_EQ(sheet->value(2, 13).toDouble(), 0.0);
    // The first data row is shaded, then every second; every data cell is bordered and centred down.
    for (int row = 1; row <= 3; ++row)
        for (int col = 0; col < 14; ++col) {
            // Empty fields need a cell as well, or the shading and borders would have gaps, as at
            // the PIN code of the first customer.
            const Cell* cell = sheet->cell(row, col);
            ASSERT_TRUE(cell) << row << "," << col;
            EXPECT_EQ(cell->style.fill_color, row % 2 == 1 ? "F5F7FA" : "") << row << "," << col;
            EXPECT_TRUE(cell->style.vcenter);
            EXPECT_TRUE(cell->style.border);
            EXPECT_FALSE(cell->style.bold);
        }
}

TEST(PartyExport, SuppliersSheetHasNoTypeAndAFailureReachesTheCaller) {
    QTemporaryDir dir;
    const QString path = dir.filePath("suppliers_export.xlsx");
    Supplier s;
    s.id = 3;
    s.name = "Mill";
    s.opening_balance = 2500;
    export_suppliers_to_excel({s}, path);
    const auto book = workbook::read_workbook(path);
    ASSERT_TRUE(book);
    const workbook::Sheet* sheet = book->sheet("Suppliers");
    ASSERT_TRUE(sheet);
    // One column fewer than for customers: without the type, the opening balance moves from column
    // 13 to column 12.
    EXPECT_EQ(sheet->col_count, 13);
    EXPECT_EQ(sheet->text(0, 12), "Opening Balance");
    EXPECT_EQ(sheet->value(1, 12).toDouble(), 2500.0);
    EXPECT_NEAR(sheet->column_widths.at(12), 16 + kPadding, 0.001);
    // No width is left over for the fourteenth column that the customer sheet has.
    EXPECT_EQ(sheet->column_widths.count(13), 0u);

    // The folders do not exist, so the file cannot be created. The caller must get an exception,
    // since the export returns nothing that could tell of the failure.
    const QString unwritable = dir.filePath("missing/folder/suppliers.xlsx");
    EXPECT_THROW(export_suppliers_to_excel({s}, unwritable), ExportError);
    EXPECT_FALSE(QFile::exists(unwritable));
}
