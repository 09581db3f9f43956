// A catalogue of 10,000 products: the product list's first page (plain and searched, core and page)
// and the searchable combo box's typed filter, resolution on leaving and first-use installation.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "core/catalog/products.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/products_view.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orva;

namespace {

constexpr int kProducts = 10000;

struct Catalogue {
    QTemporaryDir dir;
    qint64 company_id = 0;
    Catalogue() {
        database::use_database_file(dir.filePath("bench.ov"));
        database::create_db_and_tables();
        auth::register_user("bench", "b@x.in", "pw", "Bench", QString(), "Bench Traders");
        Session s;
        company_id = *database::first<User>(s, "username = 'bench'")->company_id;
        std::vector<qint64> categories;
        for (int i = 0; i < 40; ++i) {
            Category c;
            c.name = QString("Category %1").arg(i);
            c.company_id = company_id;
            database::insert(s, c);
            categories.push_back(*c.id);
        }
        const auto units = database::select<Unit>(s, "company_id = ?", {company_id});
        for (int i = 0; i < kProducts; ++i) {
            Product p;
            p.name = QString("Product %1 %2").arg(i, 5, 10, QChar('0')).arg(i % 7 == 0 ? "Tea" : "Soap");
            p.code = QString::number(100000000 + i);
            p.company_id = company_id;
            p.category_id = categories[size_t(i) % categories.size()];
            p.base_unit_id = units[size_t(i) % units.size()].id;
            p.sale_rate = 10 + i % 100;
            p.tax_percentage = 18;
            database::insert(s, p);
        }
        s.commit();
    }
    static Catalogue& get() {
        static Catalogue c;
        return c;
    }
};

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
    auto& c = Catalogue::get();
    const QString search = state.range(0) ? QStringLiteral("tea") : QString();
    for (auto _ : state) benchmark::DoNotOptimize(products::list_page(c.company_id, search, 1, 15));
}
BENCHMARK(BM_ProductListFirstPage)->Arg(0)->Arg(1)->ArgNames({"searched"})->Unit(benchmark::kMillisecond);

static void BM_ProductsViewLoad(benchmark::State& state) {
    auto& c = Catalogue::get();
    views::ProductsView page;
    for (auto _ : state) page.load_products(c.company_id);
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
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
