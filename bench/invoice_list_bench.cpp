// The invoice list on the shared busy year (100,000 invoices): the first page with and without a search
// text, read by the list's query and shown by the page, each beside the same count and page written by hand.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "busy_year.h"
#include "core/sales/invoice_list.h"
#include "views/sales/invoices_view.h"
#include "views/widgets/page_worker.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orva;

namespace {

// Matches the ten customers 0120 to 0129 of the busy year.
const QString SEARCH = QStringLiteral("Customer 012");

qint64 g_company = 0;

void open_file() { g_company = bench::open_busy_year(); }

// The reference: the count and the page written out by hand, values read and nothing else.
int hand_written(const QString& search) {
    Session s;
    const QString from = QStringLiteral(
        "FROM invoice i LEFT JOIN customer c ON c.id = i.customer_id AND c.company_id = i.company_id "
        "WHERE i.company_id = ?");
    QVariantList params{g_company};
    QString where;
    if (!search.isEmpty()) {
        where = QStringLiteral(" AND (i.invoice_number LIKE ? ESCAPE '\\' OR c.name LIKE ? ESCAPE '\\')");
        params << "%" + search + "%" << "%" + search + "%";
    }
    const qint64 total = s.scalar((search.isEmpty() ? QStringLiteral("SELECT count(*) FROM invoice i WHERE i.company_id = ?")
                                                    : QStringLiteral("SELECT count(*) ") + from + where),
                                  params)
                             .toLongLong();
    QVariantList page = params;
    page << 15 << 0;
    QSqlQuery q = s.exec(QStringLiteral("SELECT i.id, i.invoice_number, c.name, i.created_at, i.invoice_date, i.total, "
                                        "i.status ") +
                             from + where + QStringLiteral(" ORDER BY i.id DESC LIMIT ? OFFSET ?"),
                         page);
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < 7; ++c) benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return total > 0 ? rows : 0;
}

int list_page(const QString& search) {
    return int(sales::invoice_list_page(g_company, search, 1, 15).rows.size());
}

views::InvoicesView* g_page = nullptr;
int page_load(const QString& search) {
    if (g_page->search_input->text() != search) g_page->search_input->setText(search);  // loads once
    g_page->load_invoices(g_company);
    // The page reads on a worker: it is loaded when its rows are shown.
    while (g_page->worker->busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return 15;
}

// The median of single runs, after one to warm the caches: steadier than a mean on a busy machine.
template <class F>
double median_ms(F&& f, int runs) {
    f();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_InvoiceListFirstPage(benchmark::State& state) {
    const QString search = state.range(0) ? SEARCH : QString();
    for (auto _ : state)
        if (list_page(search) != 15) state.SkipWithError("the page is not full");
}
BENCHMARK(BM_InvoiceListFirstPage)->Arg(0)->Arg(1)->ArgNames({"searched"})->Unit(benchmark::kMillisecond);

void BM_HandWrittenCountAndPage(benchmark::State& state) {
    const QString search = state.range(0) ? SEARCH : QString();
    for (auto _ : state)
        if (hand_written(search) != 15) state.SkipWithError("the page is not full");
}
BENCHMARK(BM_HandWrittenCountAndPage)->Arg(0)->Arg(1)->ArgNames({"searched"})->Unit(benchmark::kMillisecond);

void BM_InvoicesViewLoad(benchmark::State& state) {
    const QString search = state.range(0) ? SEARCH : QString();
    for (auto _ : state) page_load(search);
}
BENCHMARK(BM_InvoicesViewLoad)->Arg(0)->Arg(1)->ArgNames({"searched"})->Unit(benchmark::kMillisecond);

void line(const char* figure, double ms, const char* reference, double ref_ms) {
    std::printf("%s %.2f ms | %s %.2f ms | x%.2f\n", figure, ms, reference, ref_ms, ms / ref_ms);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    open_file();
    views::InvoicesView page;
    g_page = &page;
    benchmark::RunSpecifiedBenchmarks();

    const int runs = 31;
    const double ref_plain = median_ms([] { hand_written(QString()); }, runs);
    const double ref_search = median_ms([] { hand_written(SEARCH); }, runs);
    std::printf("\n");
    line("invoice list first page", median_ms([] { list_page(QString()); }, runs), "hand-written count and page",
         ref_plain);
    line("invoice list first page searched", median_ms([] { list_page(SEARCH); }, runs),
         "hand-written count and page searched", ref_search);
    line("invoice page load", median_ms([] { page_load(QString()); }, runs), "hand-written count and page", ref_plain);
    line("invoice page load searched", median_ms([] { page_load(SEARCH); }, runs), "hand-written count and page searched",
         ref_search);
    return 0;
}
