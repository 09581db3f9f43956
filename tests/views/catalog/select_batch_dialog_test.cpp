#include "core/stock/batch_picker.h"
#include "core/stock/batchsystem.h"
#include "core/db/database.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"
#include "views/catalog/select_batch_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using batchsystem::BatchListEntry;
using orva::testing::DbTest;

namespace {

BatchListEntry general(double qty) {
    BatchListEntry e;
    e.batch_number = batchsystem::GENERAL_STOCK_LABEL;
    e.is_general = true;
    e.mrp = 50.0;
    e.sale_rate = 45.0;
    e.stock_qty = qty;
    e.stock_str = QStringLiteral("%1 PCS").arg(qty, 0, 'f', 2);
    return e;
}

BatchListEntry batch(const char* number) {
    BatchListEntry e;
    e.batch_number = QString::fromLatin1(number);
    e.mrp = 52.5;
    e.sale_rate = 47.125;
    e.stock_qty = 12.0;
    e.stock_str = QStringLiteral("1.00 BOX");
    e.warehouse = QStringLiteral("Main Warehouse, North");
    e.mfg_date = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
    e.expiry_date = QDateTime(QDate(2027, 12, 31), QTime(0, 0));
    return e;
}

QStringList row_texts(const QTableWidget* t, int row) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c) out << t->item(row, c)->text();
    return out;
}

QPoint cell_centre(QTableWidget* t, int row) { return t->visualRect(t->model()->index(row, 0)).center(); }

}  // namespace

TEST(BatchPicker, CellsAndTheirFallbacks) {
    EXPECT_EQ(batch_picker::column_titles(),
              QStringList({"Batch No", "Stock", "Warehouse", "MRP (₹)", "Rate (₹)", "Mfg Date", "Expiry Date"}));
    BatchListEntry bare;
    bare.batch_number = QStringLiteral("B-7");
    bare.stock_qty = 3.5;
    struct Case {
        BatchListEntry entry;
        QStringList cells;
    } cases[] = {
        {batch("B-1"), {"B-1", "1.00 BOX", "Main Warehouse, North", "52.50", "47.12", "05-01-2026", "31-12-2027"}},
        // No stock text: the base quantity; no warehouse or dates: dashes.
        {bare, {"B-7", "3.50", "—", "0.00", "0.00", "—", "—"}},
        {BatchListEntry{}, {"", "0.00", "—", "0.00", "0.00", "—", "—"}},
    };
    for (const auto& c : cases) EXPECT_EQ(batch_picker::cells(c.entry), c.cells);
}

TEST(SelectBatchDialog, OpensOnTheFirstRowAndSelectReturnsThatVeryEntry) {
    const std::vector<BatchListEntry> list{general(5.0), batch("B-1"), batch("B-2")};
    SelectBatchDialog d(QStringLiteral("Soap & Co"), list);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Batch — Soap & Co"));
    EXPECT_TRUE(d.heading_label->text().contains(QStringLiteral("Soap &amp; Co")));
    EXPECT_GE(d.minimumWidth(), 840);
    ASSERT_EQ(d.table->rowCount(), 3);
    EXPECT_EQ(row_texts(d.table, 0),
              QStringList({"General Stock (No Batch)", "5.00 PCS", "—", "50.00", "45.00", "—", "—"}));
    EXPECT_EQ(d.table->currentRow(), 0);
    EXPECT_FALSE(d.table->verticalHeader()->isVisible());
    EXPECT_EQ(d.selected_batch, nullptr);

    QTest::mouseClick(d.select_btn, Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    ASSERT_EQ(d.selected_batch, &list[0]);
    EXPECT_TRUE(d.selected_batch->is_general);
}

TEST(SelectBatchDialog, ClickedRowsThenCancelChooseNothingAndDoubleClickChooses) {
    const std::vector<BatchListEntry> list{general(0.0), batch("B-1"), batch("B-2")};
    {
        SelectBatchDialog d(QStringLiteral("Soap"), list);
        d.show();
        QTest::mouseClick(d.table->viewport(), Qt::LeftButton, {}, cell_centre(d.table, 2));
        EXPECT_EQ(d.table->currentRow(), 2);
        QTest::mouseClick(d.cancel_btn, Qt::LeftButton);
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        EXPECT_EQ(d.selected_batch, nullptr);
    }
    {
        SelectBatchDialog d(QStringLiteral("Soap"), list);
        d.show();
        QTest::mouseClick(d.table->viewport(), Qt::LeftButton, {}, cell_centre(d.table, 1));
        QTest::mouseDClick(d.table->viewport(), Qt::LeftButton, {}, cell_centre(d.table, 1));
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        ASSERT_EQ(d.selected_batch, &list[1]);
        EXPECT_EQ(d.selected_batch->batch_number, QStringLiteral("B-1"));
        EXPECT_DOUBLE_EQ(d.selected_batch->sale_rate, 47.125);
    }
    {
        // Down arrow and Select: the keyboard reaches the same choice.
        SelectBatchDialog d(QStringLiteral("Soap"), list);
        d.show();
        d.table->setFocus();
        QTest::keyClick(d.table, Qt::Key_Down);
        QTest::keyClick(d.table, Qt::Key_Down);
        QTest::mouseClick(d.select_btn, Qt::LeftButton);
        ASSERT_EQ(d.selected_batch, &list[2]);
    }
}

TEST(SelectBatchDialog, AnEmptyListOnlyCloses) {
    const std::vector<BatchListEntry> none;
    SelectBatchDialog d(QStringLiteral("Soap"), none);
    d.show();
    EXPECT_EQ(d.table->rowCount(), 0);
    QTest::mouseClick(d.select_btn, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.selected_batch, nullptr);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(d.selected_batch, nullptr);
}

// Run the way a line row runs it: through the dialog seam, with the list the caller keeps.
TEST(SelectBatchDialog, RunsThroughTheSeam) {
    const std::vector<BatchListEntry> list{general(2.0), batch("B-9")};
    dialogs::Recorder rec;
    rec.on_exec = [](QDialog* d) {
        auto* picker = qobject_cast<SelectBatchDialog*>(d);
        EXPECT_NE(picker, nullptr);
        picker->show();
        picker->table->selectRow(1);
        QTest::mouseClick(picker->select_btn, Qt::LeftButton);
        return picker->result();
    };
    SelectBatchDialog d(QStringLiteral("Soap"), list);
    ASSERT_EQ(dialogs::exec(&d), int(QDialog::Accepted));
    EXPECT_EQ(d.selected_batch, &list[1]);
}

// With the list the stock code builds, the general stock comes first and is the choice of an
// immediate Select; a batch without dates shows dashes.
TEST_F(DbTest, TheRealBatchListOpensOnGeneralStock) {
    auto owner = orva::testing::seed_company();
    const qint64 cid = owner.company_id;
    const qint64 product_id = orva::testing::add_product(cid, [](Product& p) {
        p.mrp = 50.0;
        p.sale_rate = 45.0;
        p.opening_stock_qty = 5.0;
    });
    const qint64 pi = *orva::testing::add_record<PurchaseInvoice>([&](PurchaseInvoice& p) {
                           p.pi_number = QStringLiteral("PI-1");
                           p.company_id = cid;
                       }).id;
    orva::testing::add_record<PurchaseInvoiceItem>([&](PurchaseInvoiceItem& l) {
        l.pi_id = pi;
        l.product_id = product_id;
        l.quantity = 10.0;
        l.batch_number = QStringLiteral("B1");
    });
    const auto batches = batchsystem::get_product_batches_with_realtime_stock(product_id, cid);
    ASSERT_EQ(batches.size(), 2u);
    SelectBatchDialog d(QStringLiteral("Soap"), batches);
    d.show();
    EXPECT_EQ(d.table->item(0, 0)->text(), batchsystem::GENERAL_STOCK_LABEL);
    EXPECT_EQ(d.table->item(1, 0)->text(), QStringLiteral("B1"));
    EXPECT_EQ(d.table->item(1, 5)->text(), QStringLiteral("—"));
    EXPECT_EQ(d.table->item(1, 6)->text(), QStringLiteral("—"));
    QTest::mouseClick(d.select_btn, Qt::LeftButton);
    ASSERT_EQ(d.selected_batch, &batches[0]);
    EXPECT_TRUE(d.selected_batch->is_general);
    EXPECT_DOUBLE_EQ(d.selected_batch->stock_qty, 5.0);
}
