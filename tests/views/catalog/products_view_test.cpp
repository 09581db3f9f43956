// The product list page: paging, search, permissions, deletes and the export, through its buttons.
#include "core/db/database.h"
#include "core/catalog/workbook.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "views/shell/dialogs.h"
#include "views/catalog/products_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

// Drives the product list page over a temporary database and checks its table, buttons, messages
// and exported workbook. Tests that need products store them with add_product or add_many, which
// commit on their own, and then call page, which sets the user, loads the company's products and
// shows the widget. The helpers cell and row_button read the table, while product_count asks the
// database, so a delete can be checked on both sides. A dialogs::Recorder created before an action
// answers its questions and keeps its messages.
class ProductList : public orva::testing::DbTest {
protected:
    void SetUp() override { seeded = orva::testing::seed_company(); }

    // Commits before returning, so the page and later sessions see the row. The fixed rates 10.5
    // and 12 reappear as 10.50 and 12.00 in the list and as plain numbers in the export.
    qint64 add_product(const QString& name, const QString& code, double tax = 0.0) {
        Session s;
        Product p;
        p.name = name;
        p.code = code;
        p.company_id = seeded.company_id;
        p.tax_percentage = tax;
        p.sale_rate = 10.5;
        p.mrp = 12;
        database::insert(s, p);
        s.commit();
        return *p.id;
    }
    void add_many(int n) {
        Session s;
        for (int i = 1; i <= n; ++i) {
            Product p;
            // The number is padded to three digits, so the sixteenth product is Item 016, the name
            // the paging test expects at the top of page 2.
            p.name = QString("Item %1").arg(i, 3, 10, QChar('0'));
            p.code = QString("C%1").arg(i);
            p.company_id = seeded.company_id;
            database::insert(s, p);
        }
        s.commit();
    }
    // The user is set before the products load, so the first rows already follow that user's
    // permissions. Passing nullopt gives a page without a user.
    std::unique_ptr<ProductsView> page(const std::optional<User>& user) {
        auto v = std::make_unique<ProductsView>();
        v->set_user(user);
        v->load_products(seeded.company_id);
        v->show();
        return v;
    }
    // A cell without an item reads as an empty string, so a wrong row or column fails a comparison
    // instead of crashing.
    static QString cell(ProductsView* v, int row, int col) {
        auto* item = v->table->item(row, col);
        return item ? item->text() : QString();
    }
    // The row's buttons sit in a widget in the last column and are found by object name. The
    // column is computed because the optional warehouse column moves the actions from index 10 to
    // 11.
    static QPushButton* row_button(ProductsView* v, int row, const char* name) {
        return v->table->cellWidget(row, v->table->columnCount() - 1)->findChild<QPushButton*>(name);
    }
    qint64 product_count() {
        Session s;
        return database::count<Product>(s, "company_id = ?", {seeded.company_id});
    }

    orva::testing::SeededCompany seeded;
};

}  // namespace

TEST_F(ProductList, PagesOfFifteenAndTheRowsPerPageChoice) {
    // At 15 rows a page, 37 products make pages of 15, 15 and 7.
    add_many(37);
    auto v = page(seeded.owner);
    EXPECT_EQ(v->page_label->text(), "Page 1 of 3");
    EXPECT_EQ(v->table->rowCount(), 15);
    EXPECT_FALSE(v->first_btn->isEnabled());
    EXPECT_FALSE(v->prev_btn->isEnabled());
    EXPECT_TRUE(v->next_btn->isEnabled());
    QTest::mouseClick(v->next_btn, Qt::LeftButton);
    EXPECT_EQ(v->page_label->text(), "Page 2 of 3");
    EXPECT_EQ(cell(v.get(), 0, 1), "Item 016");
    QTest::mouseClick(v->last_btn, Qt::LeftButton);
    EXPECT_EQ(v->page_label->text(), "Page 3 of 3");
    EXPECT_EQ(v->table->rowCount(), 7);
    EXPECT_FALSE(v->next_btn->isEnabled());
    EXPECT_FALSE(v->last_btn->isEnabled());
    QTest::mouseClick(v->prev_btn, Qt::LeftButton);
    EXPECT_EQ(v->page_label->text(), "Page 2 of 3");
    QTest::mouseClick(v->first_btn, Qt::LeftButton);
    EXPECT_EQ(v->page_label->text(), "Page 1 of 3");
    // Choosing 50 rows reloads at once, and all 37 products fit on one page.
    v->rows_combo->setCurrentText("50");
    EXPECT_EQ(v->page_label->text(), "Page 1 of 1");
    EXPECT_EQ(v->table->rowCount(), 37);
}

TEST_F(ProductList, PagingButtonsShowTheirTextsInTheProgramsLook) {
    add_many(40);
    auto v = page(seeded.owner);
    // The style goes on before anything is measured, since its padding and fonts decide whether a
    // text fits a 30 by 30 button.
    orva::testing::apply_program_style(v.get());
    v->resize(950, 600);
    // With 40 products this is page 2 of 3, a middle page, where all four paging buttons have
    // somewhere to go.
    v->page_next();
    // Lets pending layout and style events run before sizes are read.
    QTest::qWait(10);
    for (QPushButton* b : {v->first_btn, v->prev_btn, v->next_btn, v->last_btn}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_EQ(b->size(), QSize(30, 30));
    }
    // Every text of the page fits where it is drawn, the paging texts "|<", "<", ">", ">|" among them.
    const QStringList cramped = orva::testing::cramped_widgets(v.get());
    EXPECT_TRUE(cramped.isEmpty()) << cramped.join('\n').toStdString();
}

TEST_F(ProductList, NoProductsShowPageOneOfOneWithEveryPagingButtonOff) {
    auto v = page(seeded.owner);
    // An empty list still counts as one page, so the label never reads "of 0".
    EXPECT_EQ(v->page_label->text(), "Page 1 of 1");
    EXPECT_EQ(v->table->rowCount(), 0);
    for (auto* b : {v->first_btn, v->prev_btn, v->next_btn, v->last_btn}) EXPECT_FALSE(b->isEnabled());
}

TEST_F(ProductList, RowsShowNamesDashesAndGstTexts) {
    qint64 kg = 0, wid = 0;
    {
        Session s;
        kg = *database::first<Unit>(s, "company_id = ? AND name = 'KG'", {seeded.company_id})->id;
        wid = *database::first<Warehouse>(s, "company_id = ?", {seeded.company_id})->id;
    }
    const qint64 rice = add_product("Rice", "R1", 18);
    add_product("Salt", "S1", 0);
    {
        Session s;
        // Sets the columns that add_product leaves alone. Salt keeps them empty, so its row shows
        // the dashes.
        s.exec("UPDATE product SET base_unit_id = ?, hsn_code = '1006', warehouse_id = ? WHERE id = ?", {kg, wid, rice});
        s.commit();
    }
    auto v = page(seeded.owner);
    EXPECT_EQ(v->table->columnCount(), 11);
    EXPECT_EQ(v->table->horizontalHeaderItem(10)->text(), "Actions");
    EXPECT_EQ(cell(v.get(), 0, 1), "Rice");
    EXPECT_EQ(cell(v.get(), 0, 3), "-");
    EXPECT_EQ(cell(v.get(), 0, 4), "KG");
    EXPECT_EQ(cell(v.get(), 0, 6), "10.50");
    EXPECT_EQ(cell(v.get(), 0, 7), "12.00");
    EXPECT_EQ(cell(v.get(), 0, 8), "1006");
    // A tax rate is shown with one decimal, but zero is written as a bare 0%.
    EXPECT_EQ(cell(v.get(), 0, 9), "18.0%");
    EXPECT_EQ(cell(v.get(), 1, 8), "-");
    EXPECT_EQ(cell(v.get(), 1, 9), "0%");
    {
        Session s;
        s.exec("UPDATE invoicesettings SET warehouse_enabled = 1 WHERE company_id = ?", {seeded.company_id});
        s.commit();
    }
    // Called without a company, it reloads the current one and reads the warehouse setting again.
    // The new column goes in before Actions, which raises the count from 11 to 12.
    v->load_products();
    EXPECT_EQ(v->table->columnCount(), 12);
    EXPECT_EQ(v->table->horizontalHeaderItem(10)->text(), "Warehouse");
    EXPECT_EQ(cell(v.get(), 0, 10), "Main Warehouse");
    EXPECT_EQ(cell(v.get(), 1, 10), "-");
}

TEST_F(ProductList, SearchMatchesNameOrCodeAndTakesWildcardsLiterally) {
    add_product("Green Tea", "GT-1");
    add_product("TEA DUST", "TD");
    add_product("100% Juice", "J_1");
    add_product("1000 Juice", "JX1");
    auto v = page(seeded.owner);
    struct Case {
        QString typed;
        QStringList names;
    };
    // In an SQL LIKE pattern % and _ are wildcards. Unescaped, "100%" would also find 1000 Juice
    // and "j_" would also find the code JX1. The other cases cover letter case, a match on the
    // code alone, no match, and blanks, which count as no search.
    const Case cases[] = {
        {"tea", {"Green Tea", "TEA DUST"}},
        {"gt-", {"Green Tea"}},
        {"100%", {"100% Juice"}},
        {"j_", {"100% Juice"}},
        {"zz", {}},
        {"  ", {"Green Tea", "TEA DUST", "100% Juice", "1000 Juice"}},
    };
    for (const auto& c : cases) {
        // Key clicks add to what is already in the field, so the last search has to be cleared
        // first.
        v->search_input->clear();
        QTest::keyClicks(v->search_input, c.typed);
        QStringList shown;
        for (int r = 0; r < v->table->rowCount(); ++r) shown << cell(v.get(), r, 1);
        // Compares the order as well as the names, and the expected order is that of insertion.
        EXPECT_EQ(shown, c.names) << c.typed.toStdString();
        EXPECT_EQ(v->current_page, 1);
    }
}

TEST_F(ProductList, PermissionsGateEveryAction) {
    const qint64 rice = add_product("Rice", "R1");
    auto nobody = page(std::nullopt);
    for (auto* b : {nobody->add_btn, nobody->import_btn, nobody->export_btn, nobody->upload_btn, nobody->download_btn})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // Column 0 holds the tick boxes for the bulk delete, so it is hidden from users who may not
    // delete.
    EXPECT_TRUE(nobody->table->isColumnHidden(0));
    EXPECT_FALSE(row_button(nobody.get(), 0, "delete_row_btn")->isEnabled());

    qint64 role_id = 0;
    {
        Session s;
        Role r;
        r.name = "Clerk";
        r.company_id = seeded.company_id;
        // Only view, edit and create are granted. Adding and editing therefore work for the clerk,
        // while delete, export and upload stay off.
        r.can_view = r.can_edit = r.can_create = true;
        database::insert(s, r);
        role_id = *r.id;
        s.commit();
    }
    // The clerk is a copy of the owner with is_owner cleared, so that the role decides. As an
    // owner, the same user would have every action enabled.
    User clerk = seeded.owner;
    clerk.is_owner = false;
    clerk.role_id = role_id;
    auto v = page(clerk);
    EXPECT_TRUE(v->add_btn->isEnabled());
    EXPECT_FALSE(v->export_btn->isEnabled());
    EXPECT_TRUE(v->table->isColumnHidden(0));
    EXPECT_TRUE(row_button(v.get(), 0, "edit_row_btn")->isEnabled());
    EXPECT_FALSE(row_button(v.get(), 0, "delete_row_btn")->isEnabled());
    EXPECT_FALSE(row_button(v.get(), 0, "upload_row_btn")->isEnabled());

    auto owner = page(seeded.owner);
    for (auto* b : {owner->add_btn, owner->import_btn, owner->export_btn, owner->upload_btn, owner->download_btn})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    EXPECT_FALSE(owner->table->isColumnHidden(0));
    QSignalSpy add(owner.get(), &ProductsView::add_product_clicked);
    QSignalSpy edit(owner.get(), &ProductsView::edit_product_clicked);
    QSignalSpy import(owner.get(), &ProductsView::import_clicked);
    QTest::mouseClick(owner->add_btn, Qt::LeftButton);
    QTest::mouseClick(owner->import_btn, Qt::LeftButton);
    QTest::mouseClick(row_button(owner.get(), 0, "edit_row_btn"), Qt::LeftButton);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(import.count(), 1);
    ASSERT_EQ(edit.count(), 1);
    // The edit signal carries the product's database id, not its row number.
    EXPECT_EQ(edit.at(0).at(0).toLongLong(), rice);
}

TEST_F(ProductList, DeletingOneAsksAndTakesItsFurtherUnits) {
    const qint64 id = add_product("Rice", "R1");
    {
        Session s;
        ProductMultiUnit m;
        m.product_id = id;
        m.unit_id = 1;
        m.conversion_rate = 25;
        database::insert(s, m);
        s.commit();
    }
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    // With the answer No, the click must end at the question and leave the product in place.
    rec.answer_yes = false;
    QTest::mouseClick(row_button(v.get(), 0, "delete_row_btn"), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Confirm Delete");
    EXPECT_EQ(rec.shown[0].text, "Are you sure you want to delete this product? This cannot be undone.");
    EXPECT_EQ(product_count(), 1);
    rec.answer_yes = true;
    // The button is looked up again instead of being kept from the first click, so the test does
    // not depend on the row's widgets surviving.
    QTest::mouseClick(row_button(v.get(), 0, "delete_row_btn"), Qt::LeftButton);
    EXPECT_EQ(product_count(), 0);
    EXPECT_EQ(v->table->rowCount(), 0);
    Session s;
    // The further units must go with their product, or rows pointing to a deleted product would
    // stay behind.
    EXPECT_EQ(database::count<ProductMultiUnit>(s, "product_id = ?", {id}), 0);
}

TEST_F(ProductList, AProductOnDocumentLinesIsKeptAndTheCountIsSaid) {
    const qint64 used = add_product("Rice", "R1");
    add_product("Salt", "S1");
    {
        Session s;
        // Two invoice lines here and one purchase order line below give the 3 document lines named
        // in the message, so the count runs across both tables.
        for (int i = 0; i < 2; ++i) {
            InvoiceItem line;
            line.invoice_id = 1;
            line.product_id = used;
            database::insert(s, line);
        }
        PurchaseOrderItem po;
        po.po_id = 1;
        po.product_id = used;
        database::insert(s, po);
        s.commit();
    }
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    QTest::mouseClick(row_button(v.get(), 0, "delete_row_btn"), Qt::LeftButton);
    EXPECT_EQ(product_count(), 2);
    // The first message is the confirmation, which the recorder answers with yes by default, and
    // the second is the refusal. Usage is thus checked after the question.
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].title, "Cannot Delete");
    EXPECT_EQ(rec.shown[1].text, "Product 'Rice' is used by 3 document line(s) and cannot be deleted.");

    // In a bulk delete the free ones go and the used one stays.
    v->table->item(0, 0)->setCheckState(Qt::Checked);
    v->table->item(1, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(v->delete_selected_btn, Qt::LeftButton);
    EXPECT_EQ(product_count(), 1);
    // A bulk delete is not all or nothing: Salt is gone, and the kept product is listed with the
    // same reason as in a single delete.
    EXPECT_EQ(rec.shown.back().text, "1 product(s) were kept:\nProduct 'Rice' is used by 3 document line(s) and cannot be deleted.");
}

TEST_F(ProductList, TickingShowsTheBulkDeleteWhichReloadsOnTheNewLastPage) {
    add_many(17);
    auto v = page(seeded.owner);
    QTest::mouseClick(v->last_btn, Qt::LeftButton);
    // 17 products leave 2 on the second page.
    ASSERT_EQ(v->table->rowCount(), 2);
    EXPECT_FALSE(v->delete_selected_btn->isVisibleTo(v.get()));
    v->table->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(v->delete_selected_btn->isVisibleTo(v.get()));
    EXPECT_TRUE(v->select_all_check->isVisibleTo(v.get()));
    EXPECT_EQ(v->delete_selected_btn->text(), "Delete Selected (1)");
    // Select all covers the rows of the current page only, so the button counts 2 and not 17.
    v->select_all_check->setChecked(true);
    EXPECT_EQ(v->delete_selected_btn->text(), "Delete Selected (2)");
    v->select_all_check->setChecked(false);
    EXPECT_FALSE(v->delete_selected_btn->isVisibleTo(v.get()));
    v->select_all_check->setChecked(true);

    dialogs::Recorder rec;
    QTest::mouseClick(v->delete_selected_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Are you sure you want to delete 2 selected product(s)?\nThis cannot be undone.");
    // Deleting both rows empties page 2. The 15 products left fill a single page, so the view has
    // to fall back to page 1 instead of showing an empty one.
    EXPECT_EQ(product_count(), 15);
    EXPECT_EQ(v->page_label->text(), "Page 1 of 1");
    EXPECT_EQ(v->table->rowCount(), 15);
    EXPECT_FALSE(v->delete_selected_btn->isVisibleTo(v.get()));
    EXPECT_FALSE(v->select_all_check->isVisibleTo(v.get()));
    // The button is hidden when nothing is ticked, so the method is called directly to reach its
    // own check for an empty selection.
    v->delete_selected();
    EXPECT_EQ(rec.shown.back().text, "No products selected.");
}

TEST_F(ProductList, ExportWritesEveryProductWithItsFurtherUnitsStyled) {
    qint64 box = 0, ltr = 0, pcs = 0;
    {
        Session s;
        box = *database::first<Unit>(s, "company_id = ? AND name = 'BOX'", {seeded.company_id})->id;
        ltr = *database::first<Unit>(s, "company_id = ? AND name = 'LTR'", {seeded.company_id})->id;
        pcs = *database::first<Unit>(s, "company_id = ? AND name = 'PCS'", {seeded.company_id})->id;
    }
    const qint64 oil = add_product("Oil 1L", "OIL", 5);
    add_product("Soap", "SP");
    {
        Session s;
        Category c;
        c.name = "Grocery";
        c.company_id = seeded.company_id;
        database::insert(s, c);
        s.exec("UPDATE product SET category_id = ?, base_unit_id = ?, purchase_rate = 9.25, hsn_code = '1511' "
               "WHERE id = ?",
               {*c.id, pcs, oil});
        // BOX comes twice with different conversion rates, so the export has to write one row per
        // further unit and not merge them by unit.
        const std::pair<qint64, double> units[] = {{box, 12}, {ltr, 1}, {box, 24}};
        for (const auto& [u, conv] : units) {
            ProductMultiUnit m;
            m.product_id = oil;
            m.unit_id = u;
            m.conversion_rate = conv;
            m.sale_rate = conv * 10.5;
            database::insert(s, m);
        }
        s.commit();
    }
    auto v = page(seeded.owner);
    QTest::keyClicks(v->search_input, "soap");  // the export ignores the search
    dialogs::Recorder rec;
    // The recorder hands this path to the page as the answer of the save dialog.
    rec.save_path = QDir(db.dir()).filePath("products_export.xlsx");
    QTest::mouseClick(v->export_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Export Successful");
    EXPECT_EQ(rec.shown[0].text, "Exported 2 products to:\n" + rec.save_path);

    QString error;
    // Reads the file back from disk, so the checks cover what was really written.
    auto book = workbook::read_workbook(rec.save_path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheets.size(), 1u);
    const auto& sheet = book->sheets[0];
    EXPECT_EQ(sheet.name, "Products");
    // One header row, three rows for the oil and one for the soap make 5.
    EXPECT_EQ(sheet.row_count, 5);
    EXPECT_EQ(sheet.col_count, 14);
    const QStringList headers = {"ID",       "Name",          "Code", "Category Name", "Base Unit Name",
                                 "Sale Rate", "Purchase Rate", "MRP",  "HSN Code",      "Company Name",
                                 "Tax Percentage", "Alternate Unit", "Conversion Rate", "Alternate Sale Rate"};
    const double widths[] = {6, 30, 12, 18, 14, 12, 14, 10, 12, 20, 12, 14, 14, 18};
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(sheet.text(0, c), headers[c]);
        const auto* h = sheet.cell(0, c);
        // Stops the test if the cell is missing, because the next lines read its style through the
        // pointer.
        ASSERT_TRUE(h);
        EXPECT_TRUE(h->style.bold);
        EXPECT_EQ(h->style.font_color, "FFFFFF");
        EXPECT_DOUBLE_EQ(h->style.font_size, 10);
        EXPECT_EQ(h->style.fill_color, "2E4057");
        EXPECT_TRUE(h->style.center && h->style.vcenter);
        EXPECT_TRUE(h->style.border);
        EXPECT_EQ(h->style.border_color, "CCCCCC");
        ASSERT_TRUE(sheet.column_widths.count(c));
        EXPECT_NEAR(sheet.column_widths.at(c), widths[c], 1.0);  // the format adds a little padding
    }
    EXPECT_DOUBLE_EQ(sheet.row_heights.at(0), 22);
    EXPECT_EQ(sheet.frozen_rows, 1);
    EXPECT_EQ(sheet.frozen_cols, 0);

    // Three further units give three rows repeating A to K.
    const QStringList a_to_k = {QString::number(oil), "Oil 1L", "OIL", "Grocery", "PCS", "10.5", "9.25", "12",
                                "1511", "", "5"};
    // Unit, conversion rate and alternate sale rate, in the order stored. The last is the
    // conversion rate times 10.5, so 12 gives 126 and 24 gives 252.
    const QStringList units[] = {{"BOX", "12", "126"}, {"LTR", "1", "10.5"}, {"BOX", "24", "252"}};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 0; c < 11; ++c) EXPECT_EQ(sheet.text(r, c), a_to_k[c]) << r << "," << c;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(sheet.text(r, 11 + c), units[r - 1][c]);
    }
    // A product without further units still gets one row, with the alternate unit left empty.
    EXPECT_EQ(sheet.text(4, 1), "Soap");
    EXPECT_EQ(sheet.text(4, 11), "");
    // Numbers are numbers without a number format; texts stay texts.
    for (int c : {0, 5, 6, 7, 10, 12, 13}) {
        EXPECT_EQ(sheet.cell(1, c)->type, workbook::Cell::Type::Number) << c;
        EXPECT_EQ(sheet.cell(1, c)->style.number_format, "General") << c;
    }
    // The HSN code is made of digits but is stored as text, so a code with leading zeros would
    // keep them.
    EXPECT_EQ(sheet.cell(1, 8)->type, workbook::Cell::Type::Text);
    // Data rows: bordered, centred down, even sheet rows shaded.
    for (int r = 1; r <= 4; ++r) {
        const auto* c = sheet.cell(r, 9);  // an empty text cell keeps its look too
        ASSERT_TRUE(c) << r;
        EXPECT_TRUE(c->style.border);
        EXPECT_TRUE(c->style.vcenter);
        EXPECT_FALSE(c->style.bold);
        // Here r counts from 0 and sheet rows from 1: r = 1 is sheet row 2 and shaded, r = 2 is
        // sheet row 3 and has no fill.
        EXPECT_EQ(c->style.fill_color, (r + 1) % 2 == 0 ? "F5F7FA" : "") << r;
    }
}

TEST_F(ProductList, ExportWithoutProductsWritesNothing) {
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    rec.save_path = QDir(db.dir()).filePath("empty.xlsx");
    v->export_products();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Export");
    EXPECT_EQ(rec.shown[0].text, "No products to export.");
    EXPECT_FALSE(QFile::exists(rec.save_path));
    rec.save_path.clear();  // a cancelled file dialog
    v->export_products();
    // The count stays at 1. The empty path ends the export before the check for products, which
    // would have added a second message.
    EXPECT_EQ(rec.shown.size(), 1u);
}

TEST_F(ProductList, ExportIntoAMissingFolderSaysWhy) {
    // Without a product the export would stop at "No products to export." and never try to write
    // the file.
    add_product("Rice", "R1");
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    rec.save_path = QDir(db.dir()).filePath("no/such/folder/x.xlsx");
    v->export_products();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Critical);
    EXPECT_EQ(rec.shown[0].title, "Export Error");
    EXPECT_TRUE(rec.shown[0].text.startsWith("Failed to export:\n"));
}

TEST_F(ProductList, ASpreadsheetProgramReadsTheExport) {
    // Looks for libreoffice first and falls back to soffice, as the program may be installed under
    // either name.
    const QString office = QStandardPaths::findExecutable("libreoffice").isEmpty()
                               ? QStandardPaths::findExecutable("soffice")
                               : QStandardPaths::findExecutable("libreoffice");
    // The package list installs it everywhere the tests run.
    ASSERT_FALSE(office.isEmpty()) << "libreoffice-calc-nogui is not installed (scripts/packages.txt)";
    // The comma and the quotes need escaping in CSV: the field is put in quotes and each inner
    // quote is doubled, which gives "Oil, refined ""1L""".
    add_product("Oil, refined \"1L\"", "OIL", 5);
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    rec.save_path = QDir(db.dir()).filePath("products_export.xlsx");
    v->export_products();
    QProcess p;
    p.setWorkingDirectory(db.dir());
    // A profile inside the temporary folder keeps the run apart from the user's own settings and
    // from an instance that is already open.
    p.start(office, {"--headless", "-env:UserInstallation=file://" + db.dir() + "/lo-profile", "--convert-to", "csv",
                     "--outdir", db.dir(), rec.save_path});
    // Allows two minutes for the conversion. If the program ends without writing the file, the
    // open below fails.
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile csv(QDir(db.dir()).filePath("products_export.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("ID,Name,Code,Category Name,Base Unit Name,Sale Rate"));
    EXPECT_TRUE(lines[1].contains("\"Oil, refined \"\"1L\"\"\",OIL")) << lines[1].toStdString();
}

TEST_F(ProductList, UploadNeedsACompanyCodeAndSomethingToSend) {
    add_product("Rice", "R1");
    auto v = page(seeded.owner);
    dialogs::Recorder rec;
    // The seeded company has no company code yet, so the upload stops before anything is sent.
    QTest::mouseClick(v->upload_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Upload Failed");
    EXPECT_EQ(rec.shown[0].text, "Company code not found. Please register your company first in Settings.");
    QTest::mouseClick(row_button(v.get(), 0, "upload_row_btn"), Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().text, "Company code not found. Please register company first in Settings.");
    {
        Session s;
        s.exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {seeded.company_id});
        // Marks every product as uploaded, so with the code now present the only thing left to
        // refuse is an empty upload.
        s.exec("UPDATE product SET orva_uploaded = 1");
        s.commit();
    }
    QTest::mouseClick(v->upload_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, "Upload");
    EXPECT_EQ(rec.shown.back().text, "No new or updated products to upload.");
    // The refusal comes before a worker is started, so the page must not count as uploading.
    EXPECT_FALSE(v->upload_running());
}
