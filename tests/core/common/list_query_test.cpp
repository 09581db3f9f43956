// The paged list query: page arithmetic and clamping, and a search that takes % and _ literally.
#include "core/common/list_query.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using orva::testing::add_record;

TEST(ListWindow, PagesAreCountedUpAndThePageIsClamped) {
    struct Case {
        qint64 total;
        int page, per_page;
        int want_page, want_pages;
        qint64 want_offset;
    } cases[] = {
        {0, 1, 15, 1, 1, 0},     // nothing: still one page
        {15, 1, 15, 1, 1, 0},    // exactly full
        {16, 2, 15, 2, 2, 15},   // one row over
        {16, 9, 15, 2, 2, 15},   // beyond the end: the last page
        {16, 0, 15, 1, 2, 0},    // before the start: the first page
        {100, 3, 25, 3, 4, 50},
        {5, 1, 0, 1, 5, 0},      // a page size below one counts as one
    };
    for (const Case& c : cases) {
        const auto w = list_query::window(c.total, c.page, c.per_page);
        EXPECT_EQ(w.page, c.want_page) << c.total << " " << c.page;
        EXPECT_EQ(w.total_pages, c.want_pages) << c.total << " " << c.page;
        EXPECT_EQ(w.offset(), c.want_offset) << c.total << " " << c.page;
    }
}

class ListQueryDb : public orva::testing::DbTest {};

// Count and page follow the company filter, the order and the search; % and _ match themselves only,
// and letters A to Z match in any case.
TEST_F(ListQueryDb, CountsAndReadsOnePageOfTheMatches) {
    const QStringList names{"Asha 50% Stores", "Asha 50x Stores", "Bala_Traders", "BalaXTraders", "Chitra", "chitra two"};
    for (const QString& n : names) add_record<Customer>([&](Customer& c) { c.name = n; c.company_id = 1; });
    add_record<Customer>([](Customer& c) { c.name = "Chitra elsewhere"; c.company_id = 2; });

    list_query::Query q;
    q.from = "customer";
    q.where = "company_id = ?";
    q.params = {1};
    q.search_columns = {"name"};
    q.columns = "name";
    q.order_by = "id DESC";
    auto read = [](const QSqlQuery& r) { return r.value(0).toString(); };

    struct Case {
        QString search;
        int page, per_page;
        QStringList want;
        int want_pages;
    } cases[] = {
        {"", 1, 4, {"chitra two", "Chitra", "BalaXTraders", "Bala_Traders"}, 2},
        {"", 2, 4, {"Asha 50x Stores", "Asha 50% Stores"}, 2},
        {"  ", 5, 4, {"Asha 50x Stores", "Asha 50% Stores"}, 2},  // blank search, clamped page
        {"50%", 1, 15, {"Asha 50% Stores"}, 1},
        {"a_t", 1, 15, {"Bala_Traders"}, 1},
        {"CHITRA", 1, 15, {"chitra two", "Chitra"}, 1},
        {"nobody", 3, 15, {}, 1},
    };
    for (const Case& c : cases) {
        const auto page = list_query::fetch<QString>(q, c.search, c.page, c.per_page, read);
        EXPECT_EQ(QStringList(page.rows.begin(), page.rows.end()), c.want) << c.search.toStdString();
        EXPECT_EQ(page.window.total_pages, c.want_pages) << c.search.toStdString();
    }
}
