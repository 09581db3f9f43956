// The memory a report page takes over the year's biggest result: the GST returns page showing GSTR-1
// for the whole busy year, and the scheme report over the same year, each beside the rows of the
// same report computed by the core alone (what the page cannot do without). The peak resident set
// is reset before each figure, so each is measured on its own in one run.
#include "busy_year.h"
#include "core/common/clock.h"
#include "core/reports/gst_reports.h"
#include "core/reports/scheme_report.h"
#include "views/reports/gst_report_view.h"
#include "views/reports/scheme_report_view.h"
#include "views/widgets/page_worker.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTableView>
#include <cstdio>
#include <functional>
#include <memory>

using namespace orva;
using namespace orva::views;

namespace {

// Resident and peak resident memory of this process in MB, from /proc.
double status_mb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0.0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}
void reset_peak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Runs `step` and returns the peak resident memory it reached above what was resident before it.
template <class Step>
double peak_above_start(Step step, double* elapsed_ms = nullptr, double* process_peak = nullptr) {
    reset_peak();
    const double start = status_mb("VmRSS:");
    QElapsedTimer t;
    t.start();
    step();
    if (elapsed_ms) *elapsed_ms = double(t.nsecsElapsed()) / 1e6;
    if (process_peak) *process_peak = status_mb("VmHWM:");
    return status_mb("VmHWM:") - start;
}

// Waits on the page's own signal for the result it asked for.
void settle(ReportFrame& page) {
    QSignalSpy settled(page.worker(), &PageWorker::settled);
    if (!settled.wait(600000)) std::fprintf(stderr, "the page never settled\n");
}

// Paints the page at a normal size, scrolled to the end, as a user looking through it would.
void look_through(ReportFrame& page) {
    page.resize(1280, 800);
    page.show();
    QApplication::processEvents();
    page.view()->scrollToBottom();
    page.grab();
}

struct Figure {
    QString name;
    double page_mb, page_ms, process_mb = 0;
    QString reference;
    double reference_mb, reference_ms;
    qsizetype rows;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = bench::busy_year_file();
    database::use_database_file(path);
    const QDate from = bench::YEAR.from.value(), to = bench::YEAR.to;
    clock::set_fixed_now(QDateTime(to, QTime(18, 0)));
    std::vector<Figure> figures;
    // A page's figure beside the core's: `rows` computes the report alone and counts its rows, `open`
    // builds the page, asks for the year and waits for it.
    auto measure = [&](const QString& name, const std::function<qsizetype()>& rows,
                       const std::function<std::unique_ptr<ReportFrame>()>& open) {
        Figure f{name, 0, 0, 0, QStringLiteral("core rows alone"), 0, 0, 0};
        f.reference_mb = peak_above_start([&] { f.rows = rows(); }, &f.reference_ms);
        f.page_mb = peak_above_start(
            [&] {
                std::unique_ptr<ReportFrame> page = open();
                look_through(*page);
            },
            &f.page_ms, &f.process_mb);
        figures.push_back(f);
    };
    measure(
        QStringLiteral("GSTR-1 year page"),
        [&] { return qsizetype(gst::compute_return(1, gst::ReturnMode::Gstr1, from, to).rows.size()); },
        [&] {
            auto page = std::make_unique<GstReportView>();
            page->set_company_id(1);
            settle(*page);
            page->from_date->setDate(from);
            page->to_date->setDate(to);
            page->load_report();
            settle(*page);
            return std::unique_ptr<ReportFrame>(std::move(page));
        });
    measure(
        QStringLiteral("scheme report year page"), [&] { return qsizetype(reports::scheme_rows(1, bench::YEAR).size()); },
        [&] {
            auto page = std::make_unique<SchemeReportView>();
            page->company_id = 1;
            page->from_date->setDate(from);
            page->to_date->setDate(to);
            page->load_report();
            settle(*page);
            return std::unique_ptr<ReportFrame>(std::move(page));
        });

    std::printf("\nPeak memory above the resident start, and the whole process's peak meanwhile (target: under 150 MB):\n");
    for (const Figure& f : figures)
        std::printf("%s (%lld rows) %.1f MB, process %.1f MB, in %.0f ms | %s %.1f MB in %.0f ms\n", qPrintable(f.name),
                    (long long)f.rows, f.page_mb, f.process_mb, f.page_ms, qPrintable(f.reference), f.reference_mb,
                    f.reference_ms);
    for (const Figure& f : figures)
        std::printf("%s %.1f MB | %s %.1f MB | x%.2f\n", qPrintable(f.name), f.page_mb, qPrintable(f.reference),
                    f.reference_mb, f.reference_mb > 0 ? f.page_mb / f.reference_mb : 0.0);
    return 0;
}
