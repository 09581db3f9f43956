// The report frame's reads on a worker, through a small report that counts the company's customers:
// the page says it is working, shows only the read asked for last, drops what comes back after the
// user moved on, and reports a failed read as every report does.
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/async_reads.h"
#include "views/shell/dialogs.h"
#include "views/widgets/report_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

class CountReport : public ReportFrame {
public:
    CountReport() : ReportFrame("Customers", "customers", {}, nullptr) { add_status(); }
    std::shared_ptr<QSemaphore> gate;  // when set, each read waits at it

protected:
    void load() override {
        const qint64 company = company_id;
        compute<int>(
            [company, gate = gate] {
                if (gate) gate->acquire();
                Session s(Session::Access::Read);
                QSqlQuery q = s.exec("SELECT COUNT(*) FROM customer WHERE company_id = ?", {company});
                q.next();
                return q.value(0).toInt();
            },
            [this](int n) { status()->setText(QString::number(n)); });
    }
};

class ReportFrameReads : public orva::testing::DbTest {
protected:
    void SetUp() override {
        shop = orva::testing::seed_company();
        other = orva::testing::seed_company("other", "Other Traders");
        for (int i = 0; i < 3; ++i)
            orva::testing::add_record<Customer>([&](Customer& c) {
                c.name = QString("Customer %1").arg(i);
                c.company_id = shop.company_id;
            });
    }
    orva::testing::SeededCompany shop, other;
};

}  // namespace

TEST_F(ReportFrameReads, OnlyTheLastReadAskedForIsShown) {
    CountReport page;
    page.company_id = shop.company_id;
    page.set_user(shop.owner);
    page.show();
    orva::testing::AsyncReads async;
    orva::testing::Gate gate;
    QSignalSpy settled(page.worker(), &PageWorker::settled), dropped(page.worker(), &PageWorker::dropped);

    // Refresh, then Refresh again for another company before the first read is back.
    page.gate = gate.pass;
    QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
    EXPECT_TRUE(page.busy_label()->isVisible());
    EXPECT_TRUE(page.refresh_button()->isEnabled());  // asking again stays possible
    page.gate.reset();
    page.company_id = other.company_id;
    QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
    ASSERT_TRUE(settled.wait(orva::testing::kReadWaitMs));
    EXPECT_EQ(page.status()->text(), "0");
    EXPECT_FALSE(page.busy_label()->isVisible());
    gate.open_one();
    ASSERT_TRUE(dropped.wait(orva::testing::kReadWaitMs));
    EXPECT_EQ(page.status()->text(), "0");  // the first company's 3 never shows
    EXPECT_EQ(settled.count(), 1);
}

TEST_F(ReportFrameReads, AReadEndingAfterTheUserLeftIsNotShown) {
    CountReport page;
    page.company_id = shop.company_id;
    page.set_user(shop.owner);
    orva::testing::AsyncReads async;
    orva::testing::Gate gate;
    QSignalSpy settled(page.worker(), &PageWorker::settled), dropped(page.worker(), &PageWorker::dropped);
    page.gate = gate.pass;
    QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
    page.set_user(other.owner);  // another user signs in on this window
    EXPECT_FALSE(page.worker()->busy());
    gate.open_one();
    ASSERT_TRUE(dropped.wait(orva::testing::kReadWaitMs));
    EXPECT_EQ(page.status()->text(), "");
    EXPECT_EQ(settled.count(), 0);
}

TEST_F(ReportFrameReads, AFailedReadIsReportedAndThePageKeepsWhatItShowed) {
    CountReport page;
    page.company_id = shop.company_id;
    page.set_user(shop.owner);
    orva::testing::AsyncReads async;
    QSignalSpy settled(page.worker(), &PageWorker::settled);
    QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
    ASSERT_TRUE(settled.wait(orva::testing::kReadWaitMs));
    EXPECT_EQ(page.status()->text(), "3");
    {
        Session s;
        s.exec("DROP TABLE customer");  // a damaged file
        s.commit();
    }
    dialogs::Recorder rec;
    QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
    ASSERT_TRUE(settled.wait(orva::testing::kReadWaitMs));
    EXPECT_FALSE(settled.last().at(0).toBool());
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Database Error");
    EXPECT_EQ(rec.shown[0].text, "The report could not be read from the database.");
    EXPECT_EQ(page.status()->text(), "3");
    EXPECT_FALSE(page.worker()->busy());
}
