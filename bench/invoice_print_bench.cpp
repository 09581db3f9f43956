// The invoice preview of a 200-line invoice on a year of a busy shop (100,000 invoices with a
// million lines, 10,000 products): the records read, the documents built and laid out, and the PDF
// written. The generated file is kept in the temporary folder under a versioned name and reused.
#include "core/db/database.h"
#include "core/db/file_log.h"
#include "core/sales/invoice_print.h"
#include "views/sales/invoice_print_preview_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/paginated_preview.h"
#include "views/widgets/print_preview_frame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <random>

using namespace orva;

namespace {

const QString BENCH_FILE = QDir::temp().filePath(QStringLiteral("orva_invoice_print_bench_v1.ov"));
constexpr int PRODUCTS = 10000;
constexpr int INVOICES = 100000;
constexpr int LINES_PER_INVOICE = 10;
constexpr int LONG_LINES = 200;

struct Shop {
    qint64 company = 0;
    qint64 long_invoice = 0;
} g_shop;

void generate(const QString& path) {
    QFile::remove(path);
    database::remove_side_files(path);
    database::use_database_file(path);
    database::create_db_and_tables();
    std::mt19937 rng(20261226);
    std::uniform_int_distribution<int> product(1, PRODUCTS);
    Session s;
    Company company;
    company.name = QStringLiteral("Bench Traders");
    const qint64 cid = database::insert(s, company);
    InvoiceSettings settings;
    settings.company_id = cid;
    settings.show_bank_details = settings.show_signature_line = settings.show_gst_in_print = true;
    settings.einvoice_enabled = true;
    database::insert(s, settings);
    Unit pcs;
    pcs.name = QStringLiteral("PCS");
    pcs.company_id = cid;
    const qint64 unit = database::insert(s, pcs);
    Customer c;
    c.name = QStringLiteral("Asha Stores");
    c.company_id = cid;
    const qint64 customer = database::insert(s, c);
    {
        database::BulkInsert<Product> ins(s);
        for (int i = 0; i < PRODUCTS; ++i) {
            Product p;
            p.name = QStringLiteral("Product %1").arg(i);
            p.code = QString::number(100000000 + i);
            p.company_id = cid;
            ins.add(p);
        }
    }
    database::BulkInsert<Invoice> head(s);
    database::BulkInsert<InvoiceItem> line(s);
    for (int i = 0; i < INVOICES; ++i) {
        const bool is_long = i == INVOICES / 2;
        Invoice inv;
        inv.invoice_number = QStringLiteral("INV-%1").arg(i + 1);
        inv.customer_id = customer;
        inv.invoice_date = QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime(10, 0));
        inv.total = 1180.0 * (is_long ? LONG_LINES : LINES_PER_INVOICE);
        inv.einvoice_irn = QString(64, QChar('a' + i % 6));
        inv.company_id = cid;
        const qint64 id = head.add(inv);
        if (is_long) g_shop.long_invoice = id;
        for (int l = 0; l < (is_long ? LONG_LINES : LINES_PER_INVOICE); ++l) {
            InvoiceItem it;
            it.invoice_id = id;
            it.product_id = product(rng);
            it.unit_id = unit;
            it.quantity = 2;
            it.rate = 590;
            it.taxable_amount = 1000;
            it.cgst_rate = it.sgst_rate = 9;
            it.cgst_amount = it.sgst_amount = 90;
            it.total = 1180;
            line.add(it);
        }
    }
    s.commit();
    g_shop.company = cid;
}

void open_shop() {
    if (QFile::exists(BENCH_FILE)) {
        database::use_database_file(BENCH_FILE);
        Session s;
        if (database::count<Invoice>(s) == INVOICES) {
            g_shop.company = database::first<Company>(s)->id.value();
            g_shop.long_invoice =
                database::first<Invoice>(s, QStringLiteral("invoice_number = ?"), {QStringLiteral("INV-%1").arg(INVOICES / 2 + 1)})
                    ->id.value();
            return;
        }
    }
    QElapsedTimer t;
    t.start();
    generate(BENCH_FILE);
    std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(BENCH_FILE), t.elapsed() / 1000.0);
}

double mean_ms(const std::function<void()>& f, int runs) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) f();
    return t.nsecsElapsed() / 1e6 / runs;
}

// What the page does on a print request: read, build, lay out.
void load_long_invoice(views::InvoicePrintPreviewView& view) { view.load_invoice(g_shop.long_invoice, g_shop.company); }

// The floor under it: the text engine laying out the same two documents once, at their page sizes,
// with nothing read, built or measured.
void lay_out_alone(const sales::PrintDocuments& docs) {
    QTextDocument header, body;
    header.setPageSize(QSizeF(794, 100000));
    header.setHtml(docs.header_html);
    body.setPageSize(QSizeF(794, 800));
    body.setHtml(docs.body_html);
    benchmark::DoNotOptimize(header.pageCount() + body.pageCount());
}

void BM_LoadInvoice200Lines(benchmark::State& state) {
    views::InvoicePrintPreviewView view;
    for (auto _ : state) load_long_invoice(view);
    state.counters["pages"] = view.preview->pageCount();
}
BENCHMARK(BM_LoadInvoice200Lines)->Unit(benchmark::kMillisecond);

void BM_ReadAndBuild200Lines(benchmark::State& state) {
    for (auto _ : state) {
        auto data = sales::read_invoice_print(g_shop.long_invoice, g_shop.company);
        benchmark::DoNotOptimize(sales::invoice_print_html(*data));
    }
}
BENCHMARK(BM_ReadAndBuild200Lines)->Unit(benchmark::kMillisecond);

void BM_SavePdf200Lines(benchmark::State& state) {
    views::InvoicePrintPreviewView view;
    load_long_invoice(view);
    QTemporaryDir dir;
    views::dialogs::Recorder rec;
    rec.save_path = dir.filePath(QStringLiteral("bench.pdf"));
    for (auto _ : state) view.save_as_pdf();
}
BENCHMARK(BM_SavePdf200Lines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    open_shop();
    benchmark::RunSpecifiedBenchmarks();

    views::InvoicePrintPreviewView view;
    const auto docs = sales::invoice_print_html(*sales::read_invoice_print(g_shop.long_invoice, g_shop.company));
    const double load = mean_ms([&] { load_long_invoice(view); }, 5);
    const double layout = mean_ms([&] { lay_out_alone(docs); }, 5);
    QTemporaryDir dir;
    views::dialogs::Recorder rec;
    rec.save_path = dir.filePath(QStringLiteral("bench.pdf"));
    const double pdf = mean_ms([&] { view.save_as_pdf(); }, 3);
    const double paint_only = mean_ms(
        [&] {
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(QStringLiteral("plain.pdf")));
            printer.setPageLayout(views::print_page_layout(QStringLiteral("A4")));
            views::paint_paged(&printer, view.preview->headerDocument(), view.preview->document());
        },
        3);
    std::printf("\nload_invoice of %d lines on %d invoices %.1f ms | laying out its documents alone %.1f ms | x%.2f\n",
                LONG_LINES, INVOICES, load, layout, load / layout);
    std::printf("Save PDF of %d pages %.1f ms | painting the same pages to a PDF %.1f ms | x%.2f\n",
                view.preview->pageCount(), pdf, paint_only, pdf / paint_only);
    return 0;
}
