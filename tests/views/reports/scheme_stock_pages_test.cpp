// The scheme discount and stock position pages over a real database: Refresh draws what the core
// computes, the searches and ticks re-filter, the export rule follows the user, exports are read back,
// and the warehouse list is always the signed-in company's.
#include "core/catalog/workbook.h"
#include "core/reports/scheme_report.h"
#include "core/reports/stock_position.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"
#include "support/views/table_cells.h"
#include "views/reports/scheme_report_view.h"
#include "views/reports/stock_position_report_view.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;

namespace {


// Writes companies, products, invoices and purchases into the test database and checks the scheme
// and stock pages against figures worked out by hand from those records. A load reads the rows for
// a company and its dates; searches then choose among the loaded rows, and the table, the status
// line and the export follow that choice. On the stock page the warehouse list and the batch tick
// read again, while the unit tick, the category and the search do not. The export names the period
// of the last load, and a Recorder has to be in place before it runs. Rights are tested by handing
// a page different users.
User owner_of(qint64 cid) {
    User u;
    u.is_owner = true;
    u.company_id = cid;
    return u;
}

// The members are initialised in the order they are declared. The company comes first because the
// unit and both products take its id.
class SchemePage : public DbTest {
protected:
    qint64 cid = *add_record<Company>([](Company& c) { c.name = "Scheme Traders"; }).id;
    qint64 unit = *add_record<Unit>([&](Unit& u) {
                       u.name = "PCS";
                       u.company_id = cid;
                   }).id;
    qint64 tea = add_product(cid, [](Product& p) { p.name = "Tea 250g"; });
    qint64 soap = add_product(cid, [](Product& p) { p.name = "Soap Bar"; });

    // Percentage, flat amount, taxable amount and total are stored exactly as given, whatever the
    // fixed 1 and 100 passed for the line would come to. Each test line can therefore carry round
    // figures that are easy to check.
    void scheme_line(qint64 inv, qint64 product, double pct, double flat, double taxable, double total) {
        add_invoice_line(inv, product, unit, 1, 100, [&](InvoiceItem& l) {
            l.scheme_disc_pct = pct;
            l.scheme_flat_amt = flat;
            l.taxable_amount = taxable;
            l.total = total;
        });
    }
};

TEST_F(SchemePage, RefreshDrawsGroupedLinesAndTheSearchesRefilter) {
    const qint64 ravi = add_customer(cid, QStringLiteral("Ravi Stores")), meena = add_customer(cid, QStringLiteral("Meena Mart"));
    const qint64 a = add_invoice(cid, "INV-A", ravi, 0, [](Invoice& i) { i.invoice_date = QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
    // This invoice is stamped 23:00 on the last day of the period, so it appears only if the To
    // day is counted to its end.
    const qint64 b = add_invoice(cid, "INV-B", meena, 0, [](Invoice& i) { i.invoice_date = QDateTime(QDate(2026, 3, 31), QTime(23, 0)); });
    add_invoice(cid, "INV-LATE", meena, 0, [](Invoice& i) { i.invoice_date = QDateTime(QDate(2026, 4, 1), QTime(0, 0)); });
    scheme_line(a, tea, 10, 50, 850, 1003);
    scheme_line(a, soap, 0, 25, 475, 560.5);
    scheme_line(a, tea, 10, 0, 900, 1062);
    scheme_line(b, soap, 5, 0, 190, 224.2);

    dialogs::Recorder rec;
    SchemeReportView v;
    v.show();
    EXPECT_EQ(v.status()->text(), QStringLiteral("Press Refresh to load report."));
    v.set_user(owner_of(cid));
    EXPECT_TRUE(v.export_button()->isEnabled());
    // The owner has the right to export, so what stops it here is that nothing has been loaded
    // yet.
    v.export_excel();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, QStringLiteral("No Data"));
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Load the report first (click Refresh)."));

    // The company is set as a plain field, which reads nothing; the click on Refresh below does
    // the reading.
    v.company_id = cid;
    v.from_date->setDate(QDate(2026, 3, 1));
    v.to_date->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(v.refresh_button(), Qt::LeftButton);
    QTableView* t = v.view();
    ASSERT_EQ(row_count(t), 4);
    // Newest invoice first; its one line is a head row, then INV-A's three lines.
    EXPECT_EQ(cell(t, 0, 0), QStringLiteral("INV-B"));
    EXPECT_EQ(cell(t, 1, 0), QStringLiteral("INV-A"));
    EXPECT_EQ(cell(t, 3, 0), QStringLiteral("INV-A"));
    EXPECT_EQ(cell(t, 1, 1), QStringLiteral("10-03-2026"));
    EXPECT_EQ(cell(t, 1, 7), QStringLiteral("10.00%"));
    EXPECT_EQ(cell(t, 1, 8), QStringLiteral("100.00"));  // (850 + 50) / 0.9 x 0.1
    EXPECT_EQ(cell(t, 1, 10), QStringLiteral("150.00"));
    // This line has a flat amount and no percentage, so the percentage part is drawn as a dash and
    // not as 0.00.
    EXPECT_EQ(cell(t, 2, 8), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(t, 2, 9), QStringLiteral("25.00"));
    // The first visible line of an invoice is its head, bold and on a tinted background. The next
    // line of the same invoice has neither.
    EXPECT_TRUE(cell_bold(t, 1, 0));
    EXPECT_EQ(cell_background(t, 1, 5).color(), QColor("#EEF2FF"));
    EXPECT_FALSE(cell_bold(t, 2, 0));
    EXPECT_EQ(cell_background(t, 2, 5).style(), Qt::NoBrush);
    EXPECT_EQ(cell_color(t, 2, 10), QColor("#c62828"));
    // The percentage part is worked back from the taxable amount. INV-A gives 100 + 50, then 25,
    // then 900 / 0.9 x 0.1 = 100; INV-B gives 190 / 0.95 x 0.05 = 10. Together that is 285. The
    // net total is 1003 + 560.50 + 1062 + 224.20 = 2849.70.
    EXPECT_EQ(v.status()->text(),
              QStringLiteral("4 line(s) across 2 invoice(s)   |   Total Scheme Discount: ₹285.00   |   "
                             "Net Invoice Total: ₹2,849.70"));

    // Typing re-filters from memory: later rows of an invoice become its head when the first is hidden.
    QTest::keyClicks(v.prod_search, QStringLiteral("TEA"));
    // The two tea lines both belong to INV-A; INV-B has a soap line alone and disappears, which
    // leaves one invoice in the status line.
    ASSERT_EQ(row_count(t), 2);
    EXPECT_TRUE(cell_bold(t, 0, 0));
    EXPECT_EQ(v.status()->text().left(31), QStringLiteral("2 line(s) across 1 invoice(s)  "));
    v.prod_search->clear();
    QTest::keyClicks(v.cust_search, QStringLiteral("nobody"));
    EXPECT_EQ(row_count(t), 0);
    EXPECT_EQ(v.status()->text(), QStringLiteral("0 line(s) across 0 invoice(s)   |   Total Scheme Discount: ₹0.00   |   "
                                                 "Net Invoice Total: ₹0.00"));

    // The load found lines, so the export stays open: a header and a TOTAL row of zeros.
    rec.save_path = db.dir() + "/scheme.xlsx";
    v.export_excel();
    EXPECT_TRUE(rec.save_suggested.startsWith(QStringLiteral("scheme_report_")));
    EXPECT_EQ(rec.shown.back().title, QStringLiteral("Exported"));
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Scheme report saved to:\n") + rec.save_path);
    auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    const auto* sh = book->sheet(QStringLiteral("Scheme Report"));
    ASSERT_TRUE(sh);
    // With the rows filtered away, TOTAL comes directly under the header, on sheet row 1.
    EXPECT_EQ(sh->text(1, 0), QStringLiteral("TOTAL"));
    EXPECT_DOUBLE_EQ(sh->value(1, 10).toDouble(), 0.0);
    // Changed dates do not change the period the export names until the next Refresh.
    v.cust_search->clear();
    // Clearing the search has brought the four lines back, so TOTAL moves to sheet row 5. The
    // second export writes to the same path, and the workbook must be read again to see it.
    v.from_date->setDate(QDate(2026, 1, 1));
    v.export_excel();
    book = workbook::read_workbook(rec.save_path);
    EXPECT_EQ(book->sheet(QStringLiteral("Report Info"))->text(2, 0), QStringLiteral("Period: 01-03-2026 \u2014 31-03-2026"));
    EXPECT_EQ(book->sheet(QStringLiteral("Scheme Report"))->text(5, 0), QStringLiteral("TOTAL"));

    // Rights: a clerk without "export" and a signed-out page cannot export.
    v.set_user(add_role_user(cid, QStringLiteral("clerk"), {{"scheme_discount", {"view"}}}));
    EXPECT_FALSE(v.export_button()->isEnabled());
    v.set_user(std::nullopt);
    EXPECT_FALSE(v.export_button()->isEnabled());
    v.set_user(add_role_user(cid, QStringLiteral("exporter"), {{"scheme_discount", {"view", "export"}}}));
    EXPECT_TRUE(v.export_button()->isEnabled());

    // Another company's page shows none of these lines.
    const qint64 other = *add_record<Company>([](Company& c) { c.name = "Next Door"; }).id;
    // load_report stores the company on the page as well as reading for it, so a later Refresh
    // stays with the new company.
    v.load_report(other);
    EXPECT_EQ(v.company_id, other);
    EXPECT_EQ(row_count(t), 0);
}

// Two companies use warehouses and have warehouses of their own, while the units belong to the
// first. The ids are made by member initialisers, so both companies must be declared before the
// units and warehouses that refer to them.
class StockPage : public DbTest {
protected:
    qint64 a = company("Alpha Traders", true);
    qint64 b = company("Beta Traders", true);
    qint64 pcs = *add_record<Unit>([&](Unit& u) {
                      u.name = "PCS";
                      u.company_id = a;
                  }).id;
    qint64 box = *add_record<Unit>([&](Unit& u) {
                      u.name = "BOX";
                      u.company_id = a;
                  }).id;
    qint64 main_wh = warehouse("Main", a), north = warehouse("North", a), beta_wh = warehouse("Beta Store", b);

    // The settings record is what switches warehouses on or off for the company, so it is written
    // together with the company itself.
    static qint64 company(const char* name, bool warehouses) {
        const qint64 id = *add_record<Company>([&](Company& c) { c.name = name; }).id;
        add_record<InvoiceSettings>([&](InvoiceSettings& s) {
            s.company_id = id;
            s.warehouse_enabled = warehouses;
        });
        return id;
    }
    static qint64 warehouse(const char* name, qint64 cid) {
        return *add_record<Warehouse>([&](Warehouse& w) {
                    w.name = name;
                    w.company_id = cid;
                }).id;
    }
    static QStringList items(QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    // Adds a purchase of the first company dated 2 April 2026. The number is built from the
    // quantity, so calls within a test should use different quantities to keep the numbers apart.
    void purchase(qint64 product, qint64 unit, double qty, qint64 wh, const QString& batch = {}) {
        Session s;
        PurchaseInvoice pi;
        pi.pi_number = QStringLiteral("P-%1").arg(qty);
        pi.supplier_id = 1;
        pi.pi_date = QDateTime(QDate(2026, 4, 2), QTime(10, 0));
        pi.company_id = a;
        // The invoice is inserted before its line because the insert gives it the id that the line
        // refers to. One commit then stores both.
        database::insert(s, pi);
        PurchaseInvoiceItem li;
        li.pi_id = *pi.id;
        li.product_id = product;
        li.unit_id = unit;
        li.quantity = qty;
        li.warehouse_id = wh;
        // Without a batch the field is left unset, and the page draws a dash for it.
        if (!batch.isEmpty()) li.batch_number = batch;
        database::insert(s, li);
        s.commit();
    }
};

TEST_F(StockPage, WarehouseListFollowsTheSignedInCompany) {
    StockPositionReportView v;
    // isVisible is true only when the parent window is shown too. Without this call the later
    // checks that the list is hidden would pass for the wrong reason.
    v.show();
    v.load_report(a);
    EXPECT_TRUE(v.wh_combo->isVisible());
    EXPECT_EQ(items(v.wh_combo), (QStringList{"All Warehouses", "Main", "North"}));
    EXPECT_EQ(header(v.view(), 4), QStringLiteral("Warehouse"));
    v.wh_combo->setCurrentIndex(2);
    v.load_report(a);
    EXPECT_EQ(v.wh_combo->currentText(), QStringLiteral("North"));  // the choice survives a reload

    // Another company signs in: its own warehouses, and no choice of the first company's.
    v.load_report(b);
    EXPECT_EQ(items(v.wh_combo), (QStringList{"All Warehouses", "Beta Store"}));
    // The first company's choice was at index 2, which does not exist in this shorter list, so the
    // page must go back to "All Warehouses".
    EXPECT_EQ(v.wh_combo->currentIndex(), 0);
    // A warehouse added meanwhile is listed at the next load.
    warehouse("Beta Annex", b);
    QTest::mouseClick(v.refresh_button(), Qt::LeftButton);
    EXPECT_EQ(items(v.wh_combo), (QStringList{"All Warehouses", "Beta Store", "Beta Annex"}));

    // A company without warehouses in use shows neither the list nor the column.
    const qint64 plain = company("Plain Traders", false);
    v.load_report(plain);
    EXPECT_FALSE(v.wh_combo->isVisible());
    EXPECT_FALSE(v.wh_label->isVisible());
    // With the warehouse column gone, the columns after it move up by one and "Opening" takes its
    // place.
    EXPECT_EQ(header(v.view(), 4), QStringLiteral("Opening"));
    EXPECT_EQ(v.status()->text(), QStringLiteral("0 product(s)   |   Total Closing Stock Value: \u2014 (in respective base units)"));
    dialogs::Recorder rec;
    // This company was loaded but has no products, and the export treats that like a page that was
    // never loaded.
    v.export_excel();
    EXPECT_EQ(rec.texts(), QStringList{"Load the report first (click Refresh)."});
}

TEST_F(StockPage, TicksFiltersAndExport) {
    const qint64 cat = *add_record<Category>([&](Category& c) {
                           c.name = "Drinks";
                           c.company_id = a;
                       }).id;
    const qint64 juice = add_product(a, [&](Product& p) {
        p.name = "Juice";
        p.code = "J-1";
        p.base_unit_id = pcs;
        p.opening_stock_qty = 6;
        p.warehouse_id = main_wh;
        p.category_id = cat;
    });
    const qint64 nuts = add_product(a, [&](Product& p) {
        p.name = "Nuts";
        p.code = "N-1";
        p.base_unit_id = pcs;
        p.warehouse_id = north;
    });
    // One box holds 12 pieces. Nuts get no such record, so they have no larger unit to be shown
    // in.
    add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
        m.product_id = juice;
        m.unit_id = box;
        m.conversion_rate = 12;
        m.company_id = a;
    });
    // Two boxes are 24 pieces; with the 6 pieces of opening stock Juice closes at 30. Nuts have no
    // opening stock and close at the 5 pieces bought.
    purchase(juice, box, 2, main_wh, QStringLiteral("LOT-7"));
    purchase(nuts, pcs, 5, north);

    dialogs::Recorder rec;
    StockPositionReportView v;
    v.show();
    v.set_user(owner_of(a));
    // The day lies after both purchases of 2 April, so they count towards the closing stock.
    v.as_of_date->setDate(QDate(2026, 4, 30));
    v.load_report(a);
    QTableView* t = v.view();
    ASSERT_EQ(row_count(t), 2);
    // Product, Code, Category, Base Unit, Warehouse, Opening, Purchases, Sales, CN, DN, Closing.
    EXPECT_EQ(cell(t, 0, 0), QStringLiteral("Juice"));
    EXPECT_EQ(cell(t, 0, 3), QStringLiteral("PCS"));
    EXPECT_EQ(cell(t, 0, 4), QStringLiteral("Main"));
    EXPECT_EQ(cell(t, 0, 6), QStringLiteral("24.00"));
    EXPECT_EQ(cell(t, 0, 7), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(t, 0, 10), QStringLiteral("30.00"));
    EXPECT_EQ(cell_color(t, 0, 10), QColor("#1b5e20"));
    EXPECT_TRUE(cell_bold(t, 0, 10));

    // Largest units re-filter without reading: the heading and the figures change.
    QTest::mouseClick(v.largest_unit_chk, Qt::LeftButton);
    EXPECT_EQ(header(t, 3), QStringLiteral("Display Unit"));
    EXPECT_EQ(cell(t, 0, 3), QStringLiteral("BOX"));
    // 30 pieces divided by 12 are 2.50 boxes, while Nuts stay at 5 pieces. The status line still
    // adds base units, 30 + 5 = 35, because boxes and pieces cannot be summed.
    EXPECT_EQ(cell(t, 0, 10), QStringLiteral("2.50"));
    EXPECT_EQ(cell(t, 1, 10), QStringLiteral("5.00"));
    EXPECT_EQ(v.status()->text(), QStringLiteral("2 product(s)   |   Total Closing Stock Value: 35.00 (in respective base units)"));

    // Choosing a warehouse reloads: Juice's opening is held elsewhere, only North's lines count.
    v.wh_combo->setCurrentIndex(v.wh_combo->findText(QStringLiteral("North")));
    // Juice keeps its row although nothing of it is in North: the opening stock and the purchase
    // belong to Main. Its zero closing is drawn as a grey dash.
    EXPECT_EQ(cell(t, 0, 5), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(t, 0, 10), QStringLiteral("\u2014"));
    EXPECT_EQ(cell_color(t, 0, 10), QColor("#888888"));
    EXPECT_EQ(cell(t, 1, 10), QStringLiteral("5.00"));
    v.wh_combo->setCurrentIndex(0);

    // The category list and the search narrow the rows.
    v.cat_combo->setCurrentIndex(v.cat_combo->findText(QStringLiteral("Drinks")));
    EXPECT_EQ(row_count(t), 1);
    v.cat_combo->setCurrentIndex(0);
    // The text typed is a product code in lower case, so the search has to cover the code as well
    // as the name and ignore case.
    QTest::keyClicks(v.search_input, QStringLiteral("n-1"));
    ASSERT_EQ(row_count(t), 1);
    EXPECT_EQ(cell(t, 0, 0), QStringLiteral("Nuts"));
    v.search_input->clear();

    // Batches reload with the three batch columns; a search by batch number finds the row on
    // screen, but the workbook leaves it out.
    QTest::mouseClick(v.largest_unit_chk, Qt::LeftButton);
    // Largest units were switched off just before, so the figures are in pieces again. The batch
    // columns go in at position 2 and push "Category" from there to position 5.
    QTest::mouseClick(v.show_batches_chk, Qt::LeftButton);
    EXPECT_EQ(header(t, 2), QStringLiteral("Batch No"));
    EXPECT_EQ(header(t, 5), QStringLiteral("Category"));
    ASSERT_EQ(row_count(t), 2);
    EXPECT_EQ(cell(t, 0, 2), QStringLiteral("LOT-7"));
    EXPECT_EQ(cell(t, 1, 2), QStringLiteral("\u2014"));
    QTest::keyClicks(v.search_input, QStringLiteral("lot"));
    ASSERT_EQ(row_count(t), 1);
    rec.save_path = db.dir() + "/stock.xlsx";
    v.export_excel();
    EXPECT_TRUE(rec.save_suggested.startsWith(QStringLiteral("stock_position_")));
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Stock report saved to:\n") + rec.save_path);
    auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    // TOTAL directly under the header and a count of 0 show that the row found by its batch number
    // was not written.
    EXPECT_EQ(book->sheet(QStringLiteral("Stock Position"))->text(1, 0), QStringLiteral("TOTAL"));
    EXPECT_EQ(book->sheet(QStringLiteral("Report Info"))->text(4, 0), QStringLiteral("Products shown: 0"));

    // Without a batch search the batch rows are written under their product's name and code.
    v.search_input->clear();
    v.export_excel();
    book = workbook::read_workbook(rec.save_path);
    const auto* sh = book->sheet(QStringLiteral("Stock Position"));
    // The workbook keeps the layout without batch columns even while the screen shows them, so
    // "Category" is in column 2 here and purchases are in column 6, at 2 x 12 = 24.
    EXPECT_EQ(sh->text(0, 2), QStringLiteral("Category"));
    EXPECT_EQ(sh->text(1, 0), QStringLiteral("Juice"));
    EXPECT_EQ(sh->text(1, 1), QStringLiteral("J-1"));
    EXPECT_DOUBLE_EQ(sh->value(1, 6).toDouble(), 24.0);

    // Rights follow the user.
    v.set_user(add_role_user(a, QStringLiteral("viewer"), {{"stock_position", {"view"}}}));
    // The rows are still loaded and could be exported; it is the missing "export" right that
    // closes the button.
    EXPECT_FALSE(v.export_button()->isEnabled());
}

}  // namespace
