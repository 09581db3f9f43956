// The invoice list on a file of 100,000 invoices: the first page with and without a search text, read
// by the list's query and shown by the page, each beside the same count and page written by hand.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "generated_file.h"
#include "core/sales/invoice_list.h"
#include "views/sales/invoices_view.h"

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

constexpr int INVOICES = 100000;
constexpr int CUSTOMERS = 2000;
constexpr int GENERATOR_VERSION = 1;
const QString SEARCH = QStringLiteral("sharma");

qint64 g_company = 0;

void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    auth::register_user("bench", "b@x.in", "pw", "Bench", QString(), "Bench Traders");
    Session s;
    const qint64 company = *database::first<User>(s, "username = 'bench'")->company_id;
    std::vector<qint64> customers;
    database::BulkInsert<Customer> add_customer(s);
    const char* surnames[] = {"Patel", "Reddy", "Iyer", "Gupta", "Khan", "Das", "Nair", "Singh", "Rao", "Sharma"};
    for (int i = 0; i < CUSTOMERS; ++i) {
        Customer c;
        c.name = QString("%1 Traders %2").arg(QLatin1String(surnames[i % 10])).arg(i);
        c.company_id = company;
        customers.push_back(add_customer.add(c));
    }
    database::BulkInsert<Invoice> add_invoice(s);
    const QDateTime start(QDate(2025, 4, 1), QTime(9, 0));
    for (int i = 0; i < INVOICES; ++i) {
        Invoice inv;
        inv.invoice_number = QString("INV-%1").arg(i + 1, 6, 10, QChar('0'));
        inv.customer_id = customers[size_t(i * 7) % customers.size()];
        inv.company_id = company;
        inv.invoice_date = inv.due_date = inv.created_at = start.addSecs(qint64(i) * 300);
        inv.total = 100.0 + (i % 997) * 13.25;
        add_invoice.add(inv);
    }
    s.commit();
}

void open_file() {
    const QString path = bench::generated_file(QStringLiteral("orva_invoice_list_bench"), GENERATOR_VERSION, generate);
    database::use_database_file(path);
    database::create_db_and_tables();
    Session s;
    g_company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
}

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
