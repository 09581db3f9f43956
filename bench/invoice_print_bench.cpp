// The invoice preview of the busy year's 200-line wholesale order (among 100,000 invoices with a million
// lines and 10,000 products): the records read, the documents built and laid out, and the PDF written.
// The preview is set beside reading the same rows by hand and laying out its two documents once; the
// PDF beside painting the already laid-out pages straight onto the printer.
#include "busy_year.h"
#include "core/sales/invoice_print.h"
#include "hand_scan.h"
#include "views/sales/invoice_print_preview_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/paginated_preview.h"
#include "views/widgets/print_preview_frame.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

using namespace orva;

namespace {

constexpr int W = views::PaginatedPreview::logical_width, H = views::PaginatedPreview::logical_height;

struct Shop {
    qint64 company = 0;
    qint64 long_invoice = 0;
} g_shop;

void open_shop() {
    g_shop.company = bench::open_busy_year();
    Session s;
    g_shop.long_invoice = s.scalar("SELECT id FROM invoice WHERE company_id = ? AND invoice_number = ?",
                                   {g_shop.company, QStringLiteral("INV-%1").arg(bench::LONG_INVOICE + 1, 6, 10, QChar('0'))})
                              .toLongLong();
}

double mean_ms(const std::function<void()>& f, int runs) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) f();
    return t.nsecsElapsed() / 1e6 / runs;
}

// What the page does on a print request: read, build, lay out.
void load_long_invoice(views::InvoicePrintPreviewView& view) { view.load_invoice(g_shop.long_invoice, g_shop.company); }

// Every column of a statement's rows touched, as a program copying them out would.
double touch(const char* sql, const QVariantList& params) {
    double acc = 0;
    bench::hand_scan(sql, params, [&](const bench::HandRow& r) {
        const int n = sqlite3_column_count(r.st);
        for (int c = 0; c < n; ++c) acc += r.null(c) ? 0 : r.bytes(c) + r.real(c);
    });
    return acc;
}

// The rows the print shows, read by hand: the header, its customer, the company, its settings and bank
// account, and the lines with their products' names and codes and their units.
double read_by_hand() {
    const QVariantList inv{g_shop.long_invoice, g_shop.company}, company{g_shop.company};
    double acc = touch("SELECT * FROM invoice WHERE id = ? AND company_id = ?", inv);
    acc += touch("SELECT c.* FROM invoice i JOIN customer c ON c.id = i.customer_id WHERE i.id = ? AND i.company_id = ?", inv);
    acc += touch("SELECT * FROM company WHERE id = ?", company);
    acc += touch("SELECT * FROM invoicesettings WHERE company_id = ?", company);
    acc += touch("SELECT * FROM cashbank WHERE company_id = ? AND account_type = 'Bank' ORDER BY id LIMIT 1", company);
    acc += touch("SELECT li.*, p.name, p.code, p.hsn_code, u.name FROM invoiceitem li LEFT JOIN product p ON p.id = li.product_id "
                 "LEFT JOIN unit u ON u.id = li.unit_id WHERE li.invoice_id = ? ORDER BY li.id",
                 {g_shop.long_invoice});
    return acc;
}

// The two documents laid out once from their markup at the preview's page sizes.
struct LaidOut {
    std::unique_ptr<QTextDocument> header = std::make_unique<QTextDocument>(), body = std::make_unique<QTextDocument>();
    double header_h = 0, body_h = 0;
    explicit LaidOut(const sales::PrintDocuments& docs) {
        for (QTextDocument* d : {header.get(), body.get()}) {
            d->setDocumentMargin(0);
            QTextOption o = d->defaultTextOption();
            o.setWrapMode(QTextOption::WordWrap);
            d->setDefaultTextOption(o);
        }
        header->setPageSize(QSizeF(W, views::PaginatedPreview::header_page_height));
        header->setHtml(docs.header_html);
        header_h = header->documentLayout()->frameBoundingRect(header->rootFrame()).height();
        body_h = std::max<double>(views::PaginatedPreview::min_body_height, H - header_h);
        body->setPageSize(QSizeF(W, body_h));
        body->setHtml(docs.body_html);
        benchmark::DoNotOptimize(body->pageCount());
    }
};

// Every page painted straight onto a PDF printer: the header at the top, the page's slice of the body under it.
void paint_by_hand(const LaidOut& docs, const QString& path) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(views::print_page_layout(QStringLiteral("A4")));
    QPainter p(&printer);
    const double s = printer.pageLayout().paintRectPixels(printer.resolution()).width() / double(W);
    p.scale(s, s);
    const int pages = std::max(1, docs.body->pageCount());
    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer.newPage();
        p.save();
        docs.header->drawContents(&p, QRectF(0, 0, W, docs.header_h));
        p.translate(0, docs.header_h - page * docs.body_h);
        docs.body->drawContents(&p, QRectF(0, page * docs.body_h, W, docs.body_h));
        p.restore();
    }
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
    const auto data = sales::read_invoice_print(g_shop.long_invoice, g_shop.company);
    if (!data || data->items.size() != size_t(bench::LONG_LINES)) {
        std::fprintf(stderr, "the busy year has no %d-line invoice\n", bench::LONG_LINES);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();

    views::InvoicePrintPreviewView view;
    const auto docs = sales::invoice_print_html(*data);
    const double load = mean_ms([&] { load_long_invoice(view); }, 5);
    const double load_ref = mean_ms(
        [&] {
            benchmark::DoNotOptimize(read_by_hand());
            LaidOut once(docs);
        },
        5);
    QTemporaryDir dir;
    views::dialogs::Recorder rec;
    rec.save_path = dir.filePath(QStringLiteral("bench.pdf"));
    const double pdf = mean_ms([&] { view.save_as_pdf(); }, 3);
    const LaidOut laid(docs);
    const double paint = mean_ms([&] { paint_by_hand(laid, dir.filePath(QStringLiteral("plain.pdf"))); }, 3);
    std::printf("\n%d pages\n", view.preview->pageCount());
    bench::line("invoice preview of the 200-line order", load, "its rows read by hand and its documents laid out once", load_ref);
    bench::line("Save PDF of the 200-line order", pdf, "painting its laid-out pages straight to a PDF", paint);
    return 0;
}
