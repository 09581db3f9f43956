// The busy year's 10,000 products: the product list's first page (plain and searched, core and page)
// beside a hand-written count and first page, and the searchable combo box's typed filter, resolution
// on leaving and first-use installation over a model of as many rows.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "core/catalog/products.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/products_view.h"
#include "busy_year.h"
#include "hand_scan.h"
#include "timing.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

using namespace orva;

namespace {

constexpr int kProducts = bench::PRODUCTS;
const QString kSearch = QStringLiteral("0999");

// The busy year's company, opened once.
qint64 company() {
    static const qint64 id = bench::open_busy_year();
    return id;
}

// The first page by hand: with a search, the company's products in identifier order, those whose name
// or code holds the search text (ASCII letters in either case) counted in the same pass; then the
// page's rows and their names read through their keys in one statement.
void ref_first_page(const QString& search) {
    const QByteArray needle = search.toLower().toUtf8();
    auto holds = [&](const char* text, int bytes) {
        QByteArray t(text, bytes);
        return t.toLower().contains(needle);
    };
    qint64 total = 0;
    std::vector<qint64> page;
    if (needle.isEmpty()) {
        // Without a search the company's index counts the rows and the first keys are the page.
        bench::hand_scan("SELECT count(*) FROM product WHERE company_id = ?", {company()},
                         [&](const bench::HandRow& r) { total = r.integer(0); });
        bench::hand_scan("SELECT id FROM product WHERE company_id = ? ORDER BY id LIMIT 15", {company()},
                         [&](const bench::HandRow& r) { page.push_back(r.integer(0)); });
    } else {
        bench::hand_scan("SELECT id, name, code FROM product WHERE company_id = ? ORDER BY id", {company()},
                         [&](const bench::HandRow& r) {
                             if (!holds(r.text(1), r.bytes(1)) && !holds(r.text(2), r.bytes(2))) return;
                             ++total;
                             if (page.size() < 15) page.push_back(r.integer(0));
                         });
    }
    qint64 bytes = total;
    QStringList keys;
    for (qint64 id : page) keys << QString::number(id);
    const QByteArray rows = QStringLiteral("SELECT p.name, p.code, c.name, u.name, pc.name, p.sale_rate, p.mrp, p.hsn_code, "
                                           "p.tax_percentage, w.name FROM product p LEFT JOIN category c ON c.id = p.category_id "
                                           "LEFT JOIN unit u ON u.id = p.base_unit_id LEFT JOIN productcompany pc ON pc.id = "
                                           "p.product_company_id LEFT JOIN warehouse w ON w.id = p.warehouse_id WHERE p.id IN (%1)")
                                .arg(keys.join(','))
                                .toUtf8();
    bench::hand_scan(rows.constData(), {}, [&](const bench::HandRow& r) { bytes += r.bytes(0) + r.bytes(1) + r.bytes(2) + r.bytes(3); });
    benchmark::DoNotOptimize(bytes);
}

// The product rows of a document form: name, code, MRP and the stock tail.
QStandardItemModel* product_model() {
    auto* m = new QStandardItemModel(0, 1);
    m->appendRow(new QStandardItem(QString()));
    for (int i = 0; i < kProducts; ++i) {
        auto* item = new QStandardItem(QString("Product %1 %2 (%3) MRP %4 | Stock: %5 PCS")
                                           .arg(i, 5, 10, QChar('0'))
                                           .arg(i % 7 == 0 ? "Tea" : "Soap")
                                           .arg(100000000 + i)
                                           .arg(10 + i % 100)
                                           .arg(i % 50));
        item->setData(qlonglong(i + 1), Qt::UserRole);
        m->appendRow(item);
    }
    return m;
}

}  // namespace

static void BM_ProductListFirstPage(benchmark::State& state) {
    const QString search = state.range(0) ? kSearch : QString();
    for (auto _ : state) benchmark::DoNotOptimize(products::list_page(company(), search, 1, 15));
}
BENCHMARK(BM_ProductListFirstPage)->Arg(0)->Arg(1)->ArgNames({"searched"})->Unit(benchmark::kMillisecond);

static void BM_ProductsViewLoad(benchmark::State& state) {
    views::ProductsView page;
    for (auto _ : state) page.load_products(company());
}
BENCHMARK(BM_ProductsViewLoad)->Unit(benchmark::kMillisecond);

static void BM_ComboTypedFilter(benchmark::State& state) {
    std::unique_ptr<QStandardItemModel> model(product_model());
    views::MUIComboBox box;
    box.setup_lazy_model(model.get());
    box.showPopup();
    const QStringList typed = {"t", "te", "tea", "tea (1000", "soap (1000999"};
    int i = 0;
    for (auto _ : state) {
        // What the user waits for: the filter and the list shown with its first rows.
        box.comp->setCompletionPrefix(typed[i++ % typed.size()]);
        box.comp->complete();
        benchmark::DoNotOptimize(box.comp->completionModel()->rowCount());
    }
}
BENCHMARK(BM_ComboTypedFilter)->Unit(benchmark::kMillisecond);

static void BM_ComboResolveOnLeaving(benchmark::State& state) {
    std::unique_ptr<QStandardItemModel> model(product_model());
    views::MUIComboBox box;
    box.setup_lazy_model(model.get());
    box.showPopup();
    // Worst case: text that only the contains pass finds, near the end of the list.
    box.comp->popup()->hide();  // an open completion list holds the focus-out back until it closes
    const QString typed = state.range(0) ? QStringLiteral("09998 soap") : QStringLiteral("no such product");
    for (auto _ : state) {
        box.line_edit->setText(typed);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&box, &out);
    }
    if (box.count() != kProducts + 1 || (state.range(0) && box.currentIndex() != 9999))
        state.SkipWithError("the resolution did not find the row");
}
BENCHMARK(BM_ComboResolveOnLeaving)->Arg(1)->Arg(0)->ArgNames({"found"})->Unit(benchmark::kMillisecond);

static void BM_ComboFirstUseInstallsSharedModel(benchmark::State& state) {
    std::unique_ptr<QStandardItemModel> model(product_model());
    for (auto _ : state) {
        views::MUIComboBox box;
        box.setup_lazy_model(model.get());
        box.set_pending_selection(9000, QStringLiteral("Product 08999 Soap"));
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&box, &in);
        benchmark::DoNotOptimize(box.currentIndex());
    }
}
BENCHMARK(BM_ComboFirstUseInstallsSharedModel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    company();
    benchmark::RunSpecifiedBenchmarks();

    const int runs = 7;
    const double plain = bench::median_ms([] { benchmark::DoNotOptimize(products::list_page(company(), QString(), 1, 15)); }, runs);
    const double plain_ref = bench::median_ms([] { ref_first_page(QString()); }, runs);
    const double found = bench::median_ms([] { benchmark::DoNotOptimize(products::list_page(company(), kSearch, 1, 15)); }, runs);
    const double found_ref = bench::median_ms([] { ref_first_page(kSearch); }, runs);
    std::printf("\n");
    bench::line("product list first page of 10,000", plain, "hand-written count and first rows", plain_ref);
    bench::line("product list first page searched", found, "hand-written scan of names and codes", found_ref);
    return 0;
}
