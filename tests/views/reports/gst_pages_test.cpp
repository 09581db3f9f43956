// The GST returns and summaries pages over the quarter fixture: what they show is what the core
// computed, the two pages give the same outward and inward tax per head, the export writes the rows
// and period of the last load, and the export button follows the user's right.
#include "core/catalog/workbook.h"
#include "core/common/clock.h"
#include "support/gst_quarter.h"
#include "support/views/async_reads.h"
#include "support/views/table_cells.h"
#include "views/reports/gst_report_view.h"
#include "views/reports/gst_summary_view.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using namespace orva::testing;
using namespace orva::testing::gst_quarter;

namespace {

// Drives the two GST pages as a user would, by dates, mode and clicks, and compares what they draw
// with a direct core call for the same company, mode and days. The fixture freezes the clock and
// then builds the quarter, so default dates, file names and the "Generated on" line can be checked
// exactly. A dialogs::Recorder has to exist before an action that opens a dialog: it supplies the
// save path and collects the messages. Reads finish within the click or mode change, except in the
// last test, which switches to asynchronous reads and waits for the worker's signals.
const QDate FROM(2026, 4, 1), TO(2026, 6, 30);

class GstPages : public orva::testing::DbTest {
protected:
    // The clock is frozen before build() runs, so the data and the pages made later in the test
    // see the same moment, 3 July 2026 at 10:30. That day lies just after the quarter under test,
    // so the default dates of the returns page never match FROM and TO by accident.
    void SetUp() override {
        clock::set_fixed_now(QDateTime(QDate(2026, 7, 3), QTime(10, 30)));
        q = build();
    }
    // The frozen time outlives the fixture object, so a null QDateTime is handed back here;
    // otherwise later tests in the same process would still run on 3 July.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }
    Quarter q;
};


using orva::testing::row_texts;  // of the page's table; this one reads the core's row

// A function declared in this namespace hides the same name brought in by a using-directive, which
// is why the table version is named in the using-declaration above. The arguments then pick the
// overload: a view and a row number read the screen, a gst::Row reads the core's result.
QStringList row_texts(const gst::Row& row) {
    QStringList out;
    for (const auto& c : row.cells) out << c.shown();
    return out;
}

// The cards are found by the object name of their value labels, at whatever depth they sit. The
// summaries test compares the list in order, so the labels must come out in the order of the
// core's cards.
QStringList card_values(GstSummaryView& page) {
    QStringList out;
    for (auto* label : page.findChildren<QLabel*>(QStringLiteral("card_value"))) out << label->text();
    return out;
}

TEST_F(GstPages, ReturnsPageShowsEachModeAndExportsTheRowsOfItsLastLoad) {
    GstReportView page;
    EXPECT_EQ(page.from_date->date(), QDate(2026, 7, 1));  // the 1st of the current month
    EXPECT_EQ(page.to_date->date(), QDate(2026, 7, 3));
    page.set_company_id(q.cid);
    page.from_date->setDate(FROM);
    page.to_date->setDate(TO);
    // The combo index is cast straight to ReturnMode, so the entries of the combo must stand in
    // the order of the enum.
    for (int mode = 0; mode < 5; ++mode) {
        page.mode_combo->setCurrentIndex(mode);
        // setCurrentIndex sends no signal when the index is already current, so the click makes
        // sure that each mode, the first included, is loaded with the quarter's dates.
        QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
        const auto want = gst::compute_return(q.cid, gst::ReturnMode(mode), FROM, TO);
        // This must stop the test when it fails, because the loops below use the core's row
        // numbers to index the table.
        ASSERT_EQ(row_count(page.view()), int(want.rows.size())) << mode;
        for (int c = 0; c < want.headers.size(); ++c)
            EXPECT_EQ(header(page.view(), c), want.headers[c]);
        for (int r = 0; r < int(want.rows.size()); ++r) {
            EXPECT_EQ(row_texts(page.view(), r), row_texts(want.rows[size_t(r)])) << mode << " row " << r;
            EXPECT_EQ(cell_bold(page.view(), r, 0), want.rows[size_t(r)].bold);
        }
        EXPECT_EQ(page.strip[4]->text(), gst::fmt(want.strip.tax)) << mode;
        EXPECT_EQ(page.strip[0]->text(), gst::fmt(want.strip.taxable)) << mode;
    }

    // Export GSTR-1, then move the To day without a refresh: the sheet keeps the loaded period.
    page.mode_combo->setCurrentIndex(0);
    // No Refresh is clicked from here to the export. The mode change above has already loaded
    // GSTR-1 with 30 June as the To day, so moving the day to 2 July must leave both the rows and
    // the exported period as they were.
    page.to_date->setDate(QDate(2026, 7, 2));
    QTemporaryDir dir;
    dialogs::Recorder rec;
    rec.save_path = dir.filePath("gstr1.xlsx");
    QTest::mouseClick(page.export_button(), Qt::LeftButton);
    // The date in the name is the day of the export, 3 July, and not a day of the period.
    EXPECT_EQ(rec.save_suggested, "GSTR-1_Report_03_07_2026.xlsx");
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Export GST Report");
    EXPECT_EQ(rec.shown[0].text, "Report successfully exported to:\n" + rec.save_path);
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    const auto& sh = book->sheets.at(0);
    EXPECT_EQ(sh.text(1, 0), "Period: 01-04-2026 to 30-06-2026");
    EXPECT_EQ(sh.text(2, 0), "Generated on: 2026-07-03 10:30:00");
    // Table row 0 is sheet row 5, counted from 0, below the heading lines. Column 4 holds a number
    // in the sheet and formatted text on screen, so the number goes through gst::fmt before the
    // two are compared.
    for (int r = 0; r < row_count(page.view()); ++r) {
        EXPECT_EQ(sh.text(r + 5, 1), cell(page.view(), r, 1));
        EXPECT_EQ(gst::fmt(sh.value(r + 5, 4).toDouble()), cell(page.view(), r, 4));
    }

    // An empty period: no rows, zero strip, nothing to export.
    page.from_date->setDate(QDate(2027, 1, 1));
    page.to_date->setDate(QDate(2027, 1, 31));
    QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
    EXPECT_EQ(row_count(page.view()), 0);
    EXPECT_EQ(page.strip[4]->text(), "0.00");
    // Emptied so that the count of one below can come only from the next click and not from the
    // export message above.
    rec.shown.clear();
    QTest::mouseClick(page.export_button(), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "No data available to export.");
}

TEST_F(GstPages, BothPagesGiveTheSameOutwardAndInwardTaxPerHead) {
    GstReportView returns;
    returns.set_company_id(q.cid);
    returns.from_date->setDate(FROM);
    returns.to_date->setDate(TO);
    // Choosing the mode is what fills the table here; Refresh is not clicked, so company and dates
    // have to be set first.
    returns.mode_combo->setCurrentIndex(int(gst::ReturnMode::Gstr3b));

    GstSummaryView summaries;
    summaries.from_date->setDate(FROM);
    summaries.to_date->setDate(TO);
    summaries.load_report(q.cid);
    // Switches the one shared summaries page to a mode and reads three neighbouring cells of its
    // first row, starting at column first. Each call replaces what the page shows, so results are
    // kept as strings and not read again later.
    auto heads_of = [&](gst::SummaryMode mode, int first) {
        summaries.mode_combo->setCurrentIndex(int(mode));
        return QStringList{cell(summaries.view(), 0, first), cell(summaries.view(), 0, first + 1),
                           cell(summaries.view(), 0, first + 2)};
    };
    // In GSTR-3B row 0 is the outward supply and row 1 the inward one, with the tax heads in
    // columns 2 to 4. The summaries put the same heads elsewhere: from column 2 for output, from 3
    // for input, and from 1 and 4 on the liability row.
    const QStringList out = {cell(returns.view(), 0, 2), cell(returns.view(), 0, 3), cell(returns.view(), 0, 4)};
    const QStringList in = {cell(returns.view(), 1, 2), cell(returns.view(), 1, 3), cell(returns.view(), 1, 4)};
    EXPECT_EQ(heads_of(gst::SummaryMode::OutputGst, 2), out);
    EXPECT_EQ(heads_of(gst::SummaryMode::InputGst, 3), in);
    // and on the liability row, the same input heads again
    const QStringList liab = heads_of(gst::SummaryMode::GstLiability, 1);
    EXPECT_EQ(liab, out);
    EXPECT_EQ(heads_of(gst::SummaryMode::GstLiability, 4), in);
}

TEST_F(GstPages, SummariesPageCardsRowsAndExportFromTheRowData) {
    GstSummaryView page;
    EXPECT_EQ(page.from_date->date(), QDate(2026, 4, 1));  // the financial year's 1 April
    EXPECT_EQ(row_count(page.view()), 0);                  // nothing is read at construction
    QTemporaryDir dir;
    dialogs::Recorder rec;
    QTest::mouseClick(page.export_button(), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Please Refresh first.");

    // The From day is left at its default, which the check above has shown to equal FROM, so
    // setting the To day completes the quarter.
    page.to_date->setDate(TO);
    page.load_report(q.cid);
    ASSERT_EQ(row_count(page.view()), 1);
    EXPECT_EQ(cell(page.view(), 0, 0), "01-04-2026 to 30-06-2026");
    EXPECT_TRUE(cell_bold(page.view(), 0, 1));
    const auto want = gst::compute_summary(q.cid, gst::SummaryMode::GstSummary, FROM, TO);
    QStringList want_cards;
    for (const auto& c : want.cards) want_cards << c.value;
    EXPECT_EQ(card_values(page), want_cards);

    for (int mode = 0; mode < gst::summary_mode_entries().size(); ++mode) {
        page.mode_combo->setCurrentIndex(mode);
        const auto w = gst::compute_summary(q.cid, gst::SummaryMode(mode), FROM, TO);
        ASSERT_EQ(row_count(page.view()), int(w.rows.size())) << mode;
        ASSERT_EQ(column_count(page.view()), w.headers.size());
        for (int r = 0; r < int(w.rows.size()); ++r) EXPECT_EQ(row_texts(page.view(), r), row_texts(w.rows[size_t(r)]));
        // Just the number of cards is compared for each mode; their values were compared for the
        // GstSummary mode above.
        EXPECT_EQ(card_values(page).size(), int(w.cards.size()));
    }

    page.mode_combo->setCurrentIndex(int(gst::SummaryMode::Hsn));
    rec.shown.clear();
    rec.save_path = dir.filePath("hsn.xlsx");
    QTest::mouseClick(page.export_button(), Qt::LeftButton);
    EXPECT_EQ(rec.save_suggested, "GST_Summary_HSN_Summary.xlsx");
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Exported");
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book);
    const auto& sh = book->sheets.at(0);
    EXPECT_EQ(sh.name, "HSN Summary");
    for (int r = 0; r < row_count(page.view()); ++r) {
        // A code with a leading zero has to be stored as text, since a numeric cell would turn
        // "0401" into 401. The data rows of this workbook start at sheet row 4, one higher than in
        // the returns export.
        EXPECT_EQ(sh.cell(r + 4, 0)->type, workbook::Cell::Type::Text);
        EXPECT_EQ(sh.text(r + 4, 0), cell(page.view(), r, 0));  // "0401" stays "0401"
        EXPECT_EQ(sh.text(r + 4, 1), cell(page.view(), r, 1));
    }
    EXPECT_EQ(sh.text(4, 0), "0401");
}

TEST_F(GstPages, ExportFollowsTheUsersRight) {
    // The Session is a temporary that ends with this statement, so the test holds no session open
    // while the pages are built.
    auto owner = database::first<User>(*std::make_unique<Session>(), "company_id = ?", {q.cid});
    ASSERT_TRUE(owner);
    GstReportView returns;
    GstSummaryView summaries;
    EXPECT_TRUE(returns.export_button()->isEnabled());  // before the first user
    // Passing no user is different from never having called set_user: a new page leaves the button
    // enabled, while an explicit nullopt disables it.
    returns.set_user(std::nullopt);
    summaries.set_user(std::nullopt);
    EXPECT_FALSE(returns.export_button()->isEnabled());
    EXPECT_FALSE(summaries.export_button()->isEnabled());
    returns.set_user(*owner);
    summaries.set_user(*owner);
    EXPECT_TRUE(returns.export_button()->isEnabled());
    EXPECT_TRUE(summaries.export_button()->isEnabled());
}

}  // namespace

TEST_F(GstPages, TheReturnsPageShowsTheModeChosenLastAndKeepsItsRowsWhenARereadFails) {
    GstReportView page;
    page.set_company_id(q.cid);
    page.from_date->setDate(FROM);
    page.to_date->setDate(TO);
    orva::testing::AsyncReads async;
    // The spies are connected before the first click, or a signal sent early would be missed.
    // settled reports a read whose result was taken up, dropped one that was overtaken by a newer
    // request.
    QSignalSpy settled(page.worker(), &PageWorker::settled), dropped(page.worker(), &PageWorker::dropped);
    // GSTR-1 is asked for, then GSTR-3B before it is shown: only GSTR-3B reaches the table.
    QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
    page.mode_combo->setCurrentIndex(int(gst::ReturnMode::Gstr3b));
    ASSERT_TRUE(settled.wait(kReadWaitMs));
    // The two signals may come in either order. QSignalSpy::wait waits for a new emission, so it
    // is called only when dropped has not been seen yet; otherwise it would run into its time
    // limit.
    if (dropped.isEmpty()) { ASSERT_TRUE(dropped.wait(kReadWaitMs)); }
    EXPECT_EQ(settled.count(), 1);
    const auto want = gst::compute_return(q.cid, gst::ReturnMode::Gstr3b, FROM, TO);
    ASSERT_EQ(row_count(page.view()), int(want.rows.size()));
    for (int r = 0; r < int(want.rows.size()); ++r) EXPECT_EQ(row_texts(page.view(), r), row_texts(want.rows[size_t(r)]));
    ASSERT_TRUE(page.report);
    EXPECT_EQ(page.report->mode, gst::ReturnMode::Gstr3b);

    {
        // The inner block closes this session before the page reads again. The expected rows were
        // computed above, while the tables still existed, so they can be compared after the
        // failure.
        Session s;
        s.exec("DROP TABLE invoiceitem");  // a damaged file
        s.exec("DROP TABLE invoice");
        s.commit();
    }
    dialogs::Recorder rec;
    QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
    ASSERT_TRUE(settled.wait(kReadWaitMs));
    // The first argument of settled tells whether the read succeeded. On failure the page shows
    // one message and leaves both the table and page.report from the earlier GSTR-3B load.
    EXPECT_FALSE(settled.last().at(0).toBool());
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Database Error");
    EXPECT_EQ(row_count(page.view()), int(want.rows.size()));
    EXPECT_EQ(page.report->mode, gst::ReturnMode::Gstr3b);
}
