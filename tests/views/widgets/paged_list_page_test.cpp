// The paged list base through a small page over customers: paging and clamping, search, the
// check-box column with Select All and Delete Selected, and the delete right.
#include "core/access/auth.h"
#include "support/records.h"
#include "support/views/async_reads.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"
#include "views/widgets/paged_list_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

// A minimal concrete page over the customer table: it supplies the column setup, the read, the
// per-row delete button and the delete itself, and leaves paging, search and selection to the
// base.
class NamesPage : public PagedListPage {
public:
    // The first load is started here, not in the base constructor, because virtual calls reach
    // this class's fetch_rows only once the base part is built. No gate is set yet, so this read
    // doesn't wait.
    NamesPage() : PagedListPage(make_setup(), nullptr) { load_rows(1); }
    static Setup make_setup() {
        Setup s;
        s.module_key = "customers";
        s.title = "Names";
        s.search_placeholder = "Search...";
        s.columns = {{"Name"}};
        // Both words end up in messages the tests compare, such as "No names selected." and "10
        // selected name(s)".
        s.plural = "names";
        s.singular = "name";
        return s;
    }
    QList<qint64> deleted;
    std::shared_ptr<QSemaphore> gate;  // when set, each read waits at it

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int per_page) override {
        // The job captures copies and not the page, as it may run on a worker. The gate is copied
        // when the read is asked for, so resetting the member later frees only later reads, not
        // one already waiting.
        return [company, search, page, per_page, gate = gate] {
            if (gate) gate->acquire();
            list_query::Query q;
            q.from = "customer";
            q.where = "company_id = ?";
            q.params = {company};
            q.search_columns = {"name"};
            q.columns = "id, name";
            q.order_by = "id";
            // Values are taken by position, so this must follow the order of q.columns: 0 is the
            // id, 1 the name.
            const auto p = list_query::fetch<Row>(q, search, page, per_page, [](const QSqlQuery& r) {
                return Row{r.value(0).toLongLong(), {r.value(1).toString()}, {}};
            });
            return Rows{p.window, p.rows, {}};
        };
    }
    void add_row_actions(QHBoxLayout* cell, const Row& row) override {
        // The right is checked when the row is built, so after a change of user the button is out
        // of date until the rows are loaded again.
        auto* del = action_button(cell, "delete_btn", "fa5s.trash-alt", QColor(0xb9, 0x1c, 0x1c), "Delete",
                                  can("delete"));
        // The id is copied because row is only a reference, while the click comes long after this
        // call.
        connect(del, &QToolButton::clicked, this, [this, id = row.id] { delete_one(id, "Delete this name?"); });
    }
    // All ids go in one session with one commit, and they are recorded in deleted only after that
    // commit.
    bool delete_records(const QList<qint64>& ids) override {
        Session s;
        for (qint64 id : ids) database::remove<Customer>(s, id);
        s.commit();
        deleted << ids;
        return true;
    }
};

class PagedList : public orva::testing::DbTest {
protected:
    void SetUp() override { seeded = orva::testing::seed_company(); }
    void add_names(int n) {
        for (int i = 1; i <= n; ++i)
            orva::testing::add_record<Customer>([&](Customer& c) {
                // Numbers are padded to two digits, so 1 gives "Name 01". A search for "Name 1"
                // therefore finds 10 and up but not 01.
                c.name = QString("Name %1").arg(i, 2, 10, QChar('0'));
                c.company_id = seeded.company_id;
            });
    }
    // The user is set before the load because the row buttons depend on the rights. The page is
    // shown because isVisible() is false for any child of a hidden window.
    std::unique_ptr<NamesPage> page() {
        auto p = std::make_unique<NamesPage>();
        p->set_user(seeded.owner);
        p->load_rows(seeded.company_id);
        p->show();
        return p;
    }
    orva::testing::SeededCompany seeded;
};

}  // namespace

// Sixteen names at 15 a page make pages of 15 and 1. Without AsyncReads the results are there as
// soon as a click returns.
TEST_F(PagedList, PagesClampAndReturnToTheFirstPage) {
    add_names(16);
    auto p = page();
    EXPECT_EQ(p->page_label->text(), "Page 1 of 2");
    EXPECT_EQ(p->table->rowCount(), 15);
    EXPECT_FALSE(p->prev_btn->isEnabled());
    QTest::mouseClick(p->last_btn, Qt::LeftButton);
    EXPECT_EQ(p->page_label->text(), "Page 2 of 2");
    ASSERT_EQ(p->table->rowCount(), 1);
    // Column 0 holds the check box, so the name is in column 1.
    EXPECT_EQ(p->table->item(0, 1)->text(), "Name 16");
    EXPECT_FALSE(p->next_btn->isEnabled());

    // Deleting the only row of the last page reloads onto the new last page.
    dialogs::Recorder rec;
    QTest::mouseClick(p->row_button(0, "delete_btn"), Qt::LeftButton);
    EXPECT_EQ(p->page_label->text(), "Page 1 of 1");
    EXPECT_EQ(p->table->rowCount(), 15);

    QTest::mouseClick(p->last_btn, Qt::LeftButton);  // one page only: stays
    p->rows_combo->setCurrentText("10");
    EXPECT_EQ(p->page_label->text(), "Page 1 of 2");
    QTest::mouseClick(p->next_btn, Qt::LeftButton);
    EXPECT_EQ(p->current_page, 2);
    // Typed on page 2, the search has to go back to page 1. Name 16 was deleted above, which
    // leaves six matches.
    QTest::keyClicks(p->search_input, "Name 1");
    EXPECT_EQ(p->current_page, 1);
    EXPECT_EQ(p->table->rowCount(), 6);  // Name 10 .. Name 15
    // No match still counts as one page, not zero.
    p->search_input->setText("nothing");
    EXPECT_EQ(p->page_label->text(), "Page 1 of 1");
    for (QPushButton* b : {p->first_btn, p->prev_btn, p->next_btn, p->last_btn}) EXPECT_FALSE(b->isEnabled());
}

TEST_F(PagedList, SelectAllAndDeleteSelected) {
    add_names(12);
    auto p = page();
    p->rows_combo->setCurrentText("10");
    EXPECT_FALSE(p->select_all_check->isVisible());
    p->table->item(2, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(p->select_all_check->isVisible());
    EXPECT_EQ(p->delete_selected_btn->text(), "Delete Selected (1)");
    // Select All covers the page shown, 10 of the 12 names.
    QTest::mouseClick(p->select_all_check, Qt::LeftButton);
    EXPECT_EQ(p->delete_selected_btn->text(), "Delete Selected (10)");

    dialogs::Recorder rec;
    rec.answer_yes = false;
    QTest::mouseClick(p->delete_selected_btn, Qt::LeftButton);
    EXPECT_TRUE(p->deleted.isEmpty());
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown.back().text, "Are you sure you want to delete 10 selected name(s)?\nThis cannot be undone.");

    rec.answer_yes = true;
    // The refused attempt left the ten rows checked, so the same button now deletes them and 2 of
    // 12 remain.
    QTest::mouseClick(p->delete_selected_btn, Qt::LeftButton);
    EXPECT_EQ(p->deleted.size(), 10);
    // The reload leaves nothing checked and the controls hidden.
    EXPECT_EQ(p->table->rowCount(), 2);
    EXPECT_FALSE(p->select_all_check->isChecked());
    EXPECT_FALSE(p->delete_selected_btn->isVisible());
    // Called directly, since the hidden button can't be clicked.
    p->delete_selected();
    EXPECT_EQ(rec.shown.back().text, "No names selected.");
}

TEST_F(PagedList, NoCheckColumnWithoutTheDeleteRight) {
    add_names(3);
    auto p = page();
    EXPECT_FALSE(p->table->isColumnHidden(0));
    p->set_user(std::nullopt);
    EXPECT_TRUE(p->table->isColumnHidden(0));
    // A check set from code in the hidden column must not bring the delete controls back.
    p->table->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(p->select_all_check->isVisible());
    EXPECT_FALSE(p->delete_selected_btn->isVisible());
    p->load_rows();
    EXPECT_FALSE(p->row_button(0, "delete_btn")->isEnabled());
}

TEST_F(PagedList, OnlyTheLastReadAskedForIsShownAndAFailedReadIsReported) {
    add_names(16);
    auto p = page();
    // Created after page(), so the first 15 rows are already in the table before reads become
    // asynchronous.
    orva::testing::AsyncReads async;
    orva::testing::Gate gate;
    QSignalSpy settled(p->worker, &PageWorker::settled), dropped(p->worker, &PageWorker::dropped);

    // The user types one search, and another before the first read has come back.
    p->gate = gate.pass;
    p->search_input->setText("Name 1");
    EXPECT_TRUE(p->busy_label->isVisible());
    EXPECT_EQ(p->table->rowCount(), 15);  // the page stays as it was meanwhile, and usable
    // Only the page's pointer is cleared. The first read keeps its own copy and stays blocked,
    // while the second runs without a gate and finishes first.
    p->gate.reset();
    p->search_input->setText("Name 0");
    ASSERT_TRUE(settled.wait(orva::testing::kReadWaitMs));
    EXPECT_EQ(p->table->rowCount(), 9);  // Name 01 .. Name 09
    EXPECT_FALSE(p->busy_label->isVisible());
    // The first read ends late: it is dropped and the page keeps the second.
    gate.open_one();
    ASSERT_TRUE(dropped.wait(orva::testing::kReadWaitMs));
    EXPECT_EQ(p->table->rowCount(), 9);
    EXPECT_EQ(settled.count(), 1);

    // Signing out while a read is held: what comes back is not shown.
    p->gate = gate.pass;
    p->search_input->setText("Name 1");
    // The held search would have shown seven rows, Name 10 to Name 16, so the nine rows checked
    // below prove it was dropped.
    p->set_user(std::nullopt);
    EXPECT_FALSE(p->busy_label->isVisible());
    gate.open_one();
    ASSERT_TRUE(dropped.wait(orva::testing::kReadWaitMs));
    EXPECT_EQ(p->table->rowCount(), 9);
    // Otherwise the next read would block at the gate and the wait for settled would time out.
    p->gate.reset();

    // A failed read says so and leaves the rows shown.
    {
        Session s;
        s.exec("DROP TABLE customer");
        // The drop must be committed before the search below, whose read runs in another session.
        s.commit();
    }
    dialogs::Recorder rec;
    p->search_input->setText("Name");
    ASSERT_TRUE(settled.wait(orva::testing::kReadWaitMs));
    // A failed read settles too, with false as the signal's first argument.
    EXPECT_FALSE(settled.last().at(0).toBool());
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Database Error");
    EXPECT_EQ(rec.shown[0].text, "The names could not be read or changed. Please try again.");
    EXPECT_EQ(p->table->rowCount(), 9);
    EXPECT_FALSE(p->busy_label->isVisible());
}
