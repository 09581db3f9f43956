// The memory a report page takes over the year's biggest result: the GST returns page showing GSTR-1
// for the whole busy year, and the scheme report over the same year, each beside the rows of the
// same report computed by the core alone (what the page cannot do without). Each figure is the peak
// resident memory of a process of its own that does only that.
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
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <cstdio>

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

// One figure, measured in a process of its own so that nothing freed before it counts: the page
// (`page`) or the core alone (`core`) over the year's rows of one report. Prints "<peak MB> <ms> <rows>".
int measure_one(const QString& report, bool page_side) {
    const QDate from = bench::YEAR.from.value(), to = bench::YEAR.to;
    QElapsedTimer t;
    t.start();
    qsizetype rows = 0;
    if (report == QLatin1String("gstr1")) {
        if (!page_side) {
            rows = qsizetype(gst::compute_return(1, gst::ReturnMode::Gstr1, from, to).rows.size());
        } else {
            GstReportView page;
            page.set_company_id(1);
            settle(page);
            page.from_date->setDate(from);
            page.to_date->setDate(to);
            page.load_report();
            settle(page);
            look_through(page);
            rows = page.rows_model()->rowCount();
        }
    } else {
        if (!page_side) {
            rows = qsizetype(reports::scheme_rows(1, bench::YEAR).size());
        } else {
            SchemeReportView page;
            page.company_id = 1;
            page.from_date->setDate(from);
            page.to_date->setDate(to);
            page.load_report();
            settle(page);
            look_through(page);
            rows = page.rows_model()->rowCount();
        }
    }
    std::printf("%.1f %.0f %lld\n", status_mb("VmHWM:"), double(t.nsecsElapsed()) / 1e6, (long long)rows);
    return 0;
}

struct Measured {
    double mb = 0, ms = 0;
    long long rows = 0;
};
Measured run_child(const QString& report, const char* side) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), report, QString::fromLatin1(side)});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last().split(' ');
    Measured m;
    if (parts.size() == 3) {
        m.mb = parts[0].toDouble();
        m.ms = parts[1].toDouble();
        m.rows = parts[2].toLongLong();
    }
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = bench::busy_year_file();
    database::use_database_file(path);
    clock::set_fixed_now(QDateTime(bench::YEAR.to, QTime(18, 0)));
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--one")) return measure_one(args[2], args[3] == QLatin1String("page"));

    struct Row {
        const char* name;
        QString report;
        Measured page, core;
    };
    std::vector<Row> rows = {{"GSTR-1 year page", QStringLiteral("gstr1"), {}, {}},
                             {"scheme report year page", QStringLiteral("scheme"), {}, {}}};
    for (Row& r : rows) {
        r.page = run_child(r.report, "page");
        r.core = run_child(r.report, "core");
    }
    std::printf("\nPeak memory of the whole process (target: a page under 150 MB), each in a process of its own:\n");
    for (const Row& r : rows)
        std::printf("%s (%lld rows) %.1f MB, shown in %.0f ms | the same rows by the core alone %.1f MB in %.0f ms\n", r.name,
                    r.page.rows, r.page.mb, r.page.ms, r.core.mb, r.core.ms);
    for (const Row& r : rows)
        std::printf("%s %.1f MB | core rows alone %.1f MB | x%.2f\n", r.name, r.page.mb, r.core.mb,
                    r.core.mb > 0 ? r.page.mb / r.core.mb : 0.0);
    return 0;
}
