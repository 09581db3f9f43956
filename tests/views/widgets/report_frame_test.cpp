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
#include <QThreadPool>
#include <gtest/gtest.h>
#include <optional>

using namespace orva;
using namespace orva::views;

namespace {

class CountReport : public ReportFrame {
public:
    CountReport() : ReportFrame("Customers", "customers", {}, nullptr) { add_status(); }
    std::shared_ptr<QSemaphore> gate;  // when set, each read waits at it
    bool writes = false;               // the read wrongly writes a customer first

protected:
    void load() override {
        const qint64 company = company_id;
        compute<int>(
            [company, gate = gate, writes = writes] {
                if (gate) gate->acquire();
                if (writes) {
                    Session w;
                    Customer c;
                    c.name = QStringLiteral("Written by a read");
                    c.company_id = company;
                    database::insert(w, c);
                    w.commit();
                }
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

// A read that asks for a write session is refused it at once and reported as any failed read, and
// nothing is written; whether it ran on a worker or, while every worker was busy, on the interface
// thread itself, which takes write sessions again afterwards.
TEST_F(ReportFrameReads, AReadAskingForAWriteSessionIsReportedAndWritesNothing) {
    for (const bool on_this_thread : {false, true}) {
        SCOPED_TRACE(on_this_thread ? "run by the waiting interface thread" : "run on a worker");
        CountReport page;
        page.company_id = shop.company_id;
        page.set_user(shop.owner);
        page.writes = true;
        std::optional<orva::testing::AsyncReads> async;
        if (!on_this_thread) async.emplace();
        // Every pool thread held, so that the page's wait runs the read itself.
        QSemaphore hold;
        QThreadPool* pool = QThreadPool::globalInstance();
        const int held = on_this_thread ? pool->maxThreadCount() : 0;
        for (int i = 0; i < held; ++i) pool->start([&hold] { hold.acquire(); });
        dialogs::Recorder rec;
        QSignalSpy settled(page.worker(), &PageWorker::settled);
        QTest::mouseClick(page.refresh_button(), Qt::LeftButton);
        hold.release(held);
        pool->waitForDone();
        if (settled.isEmpty()) {
            ASSERT_TRUE(settled.wait(orva::testing::kReadWaitMs));
        }
        EXPECT_FALSE(settled.last().at(0).toBool());
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Database Error");
        EXPECT_EQ(page.status()->text(), "");
        Session s;
        EXPECT_EQ(database::count<Customer>(s, "company_id = ?", {shop.company_id}), 3);
        s.commit();
    }
}
