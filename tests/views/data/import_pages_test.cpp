// The import pages clicked through: a workbook picked through the drop zone, its preview, the import
// on its worker with the result box, the refused drags, unreadable files, and the signals.
#include "views/data/import_customers_view.h"
#include "views/data/import_invoices_view.h"
#include "views/data/import_products_view.h"
#include "views/data/import_suppliers_view.h"

#include "core/data/invoice_import.h"
#include "support/import_fixture.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

using namespace orva;
using namespace orva::views;
using namespace orva::testing;

namespace {

class ImportPages : public DbTest {
protected:
    void SetUp() override { company = seed_company().company_id; }
    // Picks the file through the drop zone's dialog.
    void pick(ImportPage& page, const QString& path) {
        rec.open_path = path;
        QSignalSpy read(&page, &ImportPage::file_read);
        QTest::mouseClick(page.drop_zone, Qt::LeftButton);
        EXPECT_FALSE(page.drop_zone->isEnabled());  // read on a worker
        ASSERT_TRUE(read.wait(20000));
        EXPECT_TRUE(page.drop_zone->isEnabled());
    }
    void run(ImportPage& page) {
        QSignalSpy done(&page, &ImportPage::import_finished);
        QTest::mouseClick(page.start_btn, Qt::LeftButton);
        EXPECT_FALSE(page.start_btn->isEnabled());  // the worker runs; the page stays responsive
        ASSERT_TRUE(done.wait(20000));
    }
    dialogs::Recorder rec;
    qint64 company = 0;
};

// The products page whose import, once its first record is written, waits until the page is going away.
class HeldProductsImport : public ImportProductsView {
public:
    std::shared_ptr<std::atomic<bool>> first_written = std::make_shared<std::atomic<bool>>(false);

protected:
    std::function<QString(const imports::Progress&)> make_run() override {
        auto real = ImportProductsView::make_run();
        return [this, real, first = first_written](const imports::Progress& report) {
            return real([this, first, &report](int done, int total) {
                if (done == 1) {
                    first->store(true);
                    while (!stopping()) QThread::yieldCurrentThread();
                }
                report(done, total);
            });
        };
    }
};

}  // namespace

TEST_F(ImportPages, APageClosedWhileItsImportRunsStoresNothingOfIt) {
    auto page = std::make_unique<HeldProductsImport>();
    page->clear_preview(company);
    page->current_user = orva::testing::owner_of(company);
    rec.save_path = db.dir() + "/products_sample.xlsx";
    QTest::mouseClick(page->sample_btn, Qt::LeftButton);
    pick(*page, rec.save_path);
    ASSERT_EQ(page->table->rowCount(), 4);
    const size_t boxes = rec.shown.size();
    QTest::mouseClick(page->start_btn, Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    while (!page->first_written->load() && waited.elapsed() < 20000) QThread::yieldCurrentThread();
    ASSERT_TRUE(page->first_written->load());
    QSignalSpy finished(page.get(), &ImportPage::import_finished);
    page.reset();  // the first product is written in the import's open transaction
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(rec.shown.size(), boxes);  // no result box from a page that has gone
    QCoreApplication::processEvents();  // a progress report queued before the end finds no bar
    Session s(Session::Access::Read);
    EXPECT_EQ(database::count<Product>(s, "company_id = ?", {company}), 0);
}

TEST_F(ImportPages, CustomersPreviewThenImport) {
    add_record<Customer>([&](Customer& c) {
        c.name = "Known";
        c.phone = "555";
        c.company_id = company;
    });
    const QString path = db.dir() + "/c.xlsx";
    ASSERT_TRUE(write_sheet(path, {"Name", "Phone", "State", "State Code", "Opening Balance"},
                            {{"Known Again", "555", "Delhi", 7.0, 10.0}, {"Fresh", "666", "Delhi", "27", 0.0}, {"Third", "777"}}));
    ImportCustomersView page;
    page.load(company);
    page.current_user = orva::testing::owner_of(company);
    page.show();
    pick(page, path);
    EXPECT_TRUE(page.drop_zone->isHidden());
    ASSERT_EQ(page.table->rowCount(), 3);
    EXPECT_EQ(page.table->item(0, 0)->text(), "UPDATE");
    EXPECT_EQ(page.table->item(1, 0)->text(), "CREATE");
    EXPECT_EQ(page.table->item(0, 7)->text(), "7");
    EXPECT_EQ(page.table->item(1, 13)->text(), "");  // a zero balance shows empty
    EXPECT_EQ(page.info_label->text(), "3 rows loaded");
    EXPECT_EQ(page.badges[0]->text(), "1 will be UPDATED");
    EXPECT_EQ(page.badges[1]->text(), "2 will be CREATED");
    {
        Session s;
        EXPECT_EQ(database::count<Customer>(s), 1);  // nothing written by the preview
    }
    run(page);
    ASSERT_FALSE(rec.shown.empty());
    const auto& box = rec.shown.back();
    EXPECT_EQ(box.title, "Import Completed");
    EXPECT_TRUE(box.text.startsWith("Successfully imported 2 customers.\nFailed: 1.")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("Row 3: State code 27 does not match the state 'Delhi'."));
    EXPECT_FALSE(page.drop_zone->isHidden());
    EXPECT_EQ(page.table->rowCount(), 0);
    Session s;
    const auto known = database::first<Customer>(s, "phone = '555'");
    EXPECT_EQ(known->name, "Known Again");
    EXPECT_EQ(known->state_code, "07");
    EXPECT_EQ(database::count<Customer>(s), 2);
}

TEST_F(ImportPages, UnreadableFilesAndEmptySheetsStoreNothing) {
    const QString broken = db.dir() + "/broken.xlsx";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 not really a workbook");
    }
    const QString empty = db.dir() + "/empty.xlsx";
    ASSERT_TRUE(write_sheet(empty, {"Name", "Phone"}, {{QVariant(), "1"}}));
    ImportSuppliersView page;
    page.load(company);
    page.current_user = orva::testing::owner_of(company);
    pick(page, broken);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Import Error");
    EXPECT_TRUE(rec.shown[0].text.startsWith("Failed to parse file:\n"));
    pick(page, empty);
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].title, "No Data");
    EXPECT_EQ(rec.shown[1].text, "No valid rows found in the file.");
    EXPECT_TRUE(page.parsed_data->empty());
    QSignalSpy back(&page, &ImportPage::cancelled);
    QTest::mouseClick(page.back_btn, Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
    Session s;
    EXPECT_EQ(database::count<Supplier>(s), 0);
}

TEST_F(ImportPages, TheDropZoneTakesOneWorkbook) {
    struct Case {
        QStringList files;
        bool taken;
    };
    const Case cases[] = {{{"/tmp/a.xlsx"}, true},  {{"/tmp/a.xls"}, true},          {{"/tmp/a.XLSX"}, false},
                          {{"/tmp/a.csv"}, false},  {{"/tmp/a.xlsx", "/tmp/b.xlsx"}, false}, {{}, false}};
    for (const auto& c : cases) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const auto& f : c.files) urls << QUrl::fromLocalFile(f);
        if (!urls.isEmpty()) mime.setUrls(urls);
        EXPECT_EQ(DropZone::accepts(&mime), c.taken) << c.files.join(",").toStdString();
    }
}

TEST_F(ImportPages, TheThreeSamplesInTurnLandEveryRow) {
    ImportCustomersView customers;
    customers.load(company);
    customers.current_user = orva::testing::owner_of(company);
    rec.save_path = db.dir() + "/customers_sample.xlsx";
    QTest::mouseClick(customers.sample_btn, Qt::LeftButton);
    pick(customers, rec.save_path);
    ASSERT_EQ(customers.table->rowCount(), 3);
    run(customers);
    EXPECT_TRUE(rec.shown.back().text.startsWith("Successfully imported 3 customers.\nFailed: 0.")) << rec.shown.back().text.toStdString();

    ImportProductsView products;
    products.clear_preview(company);
    products.current_user = orva::testing::owner_of(company);
    rec.save_path = db.dir() + "/products_sample.xlsx";
    QTest::mouseClick(products.sample_btn, Qt::LeftButton);
    EXPECT_EQ(rec.save_suggested, "products_sample.xlsx");
    pick(products, rec.save_path);
    ASSERT_EQ(products.table->rowCount(), 4);
    EXPECT_EQ(products.table->item(0, 2)->text(), "PRD001");
    run(products);
    EXPECT_TRUE(rec.shown.back().text.startsWith("Successfully imported 4 products.\nFailed to import 0 products."));

    ImportInvoicesView invoices;
    invoices.clear_preview(company);
    invoices.current_user = orva::testing::owner_of(company);
    rec.save_path = db.dir() + "/invoices_sample.xlsx";
    QTest::mouseClick(invoices.sample_btn, Qt::LeftButton);
    pick(invoices, rec.save_path);
    ASSERT_EQ(invoices.table->rowCount(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(invoices.table->item(r, 0)->text(), "CREATE") << r;
    EXPECT_EQ(invoices.badges[1]->text(), "2 Invoices to be CREATED");
    EXPECT_EQ(invoices.badges[2]->text(), "0 Items to be SKIPPED");
    run(invoices);
    const QString text = rec.shown.back().text;
    EXPECT_EQ(text, "Successfully imported 2 invoices.");
    Session s;
    EXPECT_EQ(database::count<Invoice>(s), 2);
    EXPECT_EQ(database::count<InvoiceItem>(s), 3);
}

TEST_F(ImportPages, ASkipReasonReadsWholeInTheActionColumn) {
    const QString path = db.dir() + "/unknown.xlsx";
    ASSERT_TRUE(write_sheet(path, {"Invoice No.", "Party Name", "Item Name"}, {{"1", "Nobody", "Nothing"}}));
    ImportInvoicesView page;
    page.clear_preview(company);
    page.resize(900, 600);
    page.show();
    pick(page, path);
    const QTableWidgetItem* action = page.table->item(0, 0);
    const QString reason = "SKIP (Party & Product Missing)";
    EXPECT_EQ(action->text(), reason);
    EXPECT_EQ(action->toolTip(), reason);
    // The column is wide enough for the text beside the cell's margins.
    EXPECT_GE(page.table->columnWidth(0), page.table->fontMetrics().horizontalAdvance(reason) + 8);
}
