// The memory a report page takes over the busy year's biggest results: each page asked for the whole
// year, looked through to its end, asked again (the new rows are computed while the old ones are still
// shown) and exported, in a process of its own that does only that. Each figure is the peak resident
// memory of that process after the step, beside the same rows computed by the core alone (what the
// page cannot do without) and an empty page (Qt, the fonts and the open file: the floor).
#include "busy_year.h"
#include "core/common/clock.h"
#include "core/reports/books.h"
#include "core/reports/daybook.h"
#include "core/reports/gst_reports.h"
#include "core/reports/scheme_report.h"
#include "core/reports/stock_position.h"
#include "views/reports/cash_bank_ledger_view.h"
#include "views/reports/daybook_view.h"
#include "views/reports/gst_report_view.h"
#include "views/reports/gst_summary_view.h"
#include "views/reports/scheme_report_view.h"
#include "views/reports/stock_position_report_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/page_worker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <cstdio>
#include <functional>
#include <memory>

using namespace orva;
using namespace orva::views;

namespace {

constexpr double TARGET_MB = 150.0;
// Windows of the daybook read while scrolling down its year (200 rows each).
constexpr int DAYBOOK_WINDOWS = 50;

// Peak resident memory of this process in MB, from /proc.
double peak_mb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0.0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

// Waits on the page's own signal for the result it asked for.
void settle(ReportFrame& page) {
    QSignalSpy settled(page.worker(), &PageWorker::settled);
    if (!page.worker()->busy()) return;
    if (!settled.wait(600000)) std::fprintf(stderr, "the page never settled\n");
}

QAbstractItemView* table_of(ReportFrame& page) {
    return page.view() ? static_cast<QAbstractItemView*>(page.view()) : page.table();
}
qsizetype rows_of(ReportFrame& page) { return table_of(page)->model()->rowCount(); }

// Paints the page at a normal size, scrolled to the end, as a user looking through it would.
void look_through(ReportFrame& page) {
    page.resize(1280, 800);
    page.show();
    QApplication::processEvents();
    table_of(page)->scrollToBottom();
    page.grab();
}

// One page of the benchmark: how it is built and asked for the year, and the core's own read of the
// same rows (none for the empty page).
struct Case {
    const char* key;
    const char* name;
    std::function<std::unique_ptr<ReportFrame>(qint64)> open;
    std::function<qsizetype(qint64)> core;
};

template <class Page>
void set_year(Page& page) {
    page.from_date->setDate(bench::YEAR.from.value());
    page.to_date->setDate(bench::YEAR.to);
}

std::unique_ptr<ReportFrame> gst_return(qint64 cid, gst::ReturnMode mode) {
    auto page = std::make_unique<GstReportView>();
    page->mode_combo->setCurrentIndex(int(mode));
    page->set_company_id(cid);  // this month first, as at sign-in
    settle(*page);
    set_year(*page);
    page->load_report();
    return page;
}

std::unique_ptr<ReportFrame> gst_summary(qint64 cid, gst::SummaryMode mode) {
    auto page = std::make_unique<GstSummaryView>();
    page->set_company_id(cid);
    set_year(*page);
    page->mode_combo->setCurrentIndex(int(mode));  // computes the mode chosen
    return page;
}

std::unique_ptr<ReportFrame> scheme_report(qint64 cid) {
    auto page = std::make_unique<SchemeReportView>();
    set_year(*page);
    page->load_report(cid);
    return page;
}

std::unique_ptr<ReportFrame> stock_with_batches(qint64 cid) {
    auto page = std::make_unique<StockPositionReportView>();
    page->as_of_date->setDate(bench::YEAR.to);
    {
        const QSignalBlocker quiet(page->show_batches_chk);
        page->show_batches_chk->setChecked(true);
    }
    page->load_report(cid);
    return page;
}

// The account with the most payments and receipts of the year.
qint64 busiest_account(qint64 cid) {
    Session s;
    return s.scalar(QStringLiteral("SELECT cash_bank_id FROM payment WHERE company_id = ? GROUP BY cash_bank_id "
                                   "ORDER BY COUNT(*) DESC LIMIT 1"),
                    {cid})
        .toLongLong();
}

std::unique_ptr<ReportFrame> cash_ledger(qint64 cid) {
    auto page = std::make_unique<CashBankLedgerView>();
    page->set_company_id(cid);
    page->account_combo->setCurrentIndex(page->account_combo->findData(QVariant(qlonglong(busiest_account(cid)))));
    set_year(*page);
    page->load_report();
    return page;
}

// The daybook reads 200 rows at a time: the year is scrolled down window by window.
std::unique_ptr<ReportFrame> daybook_scrolled(qint64 cid) {
    auto page = std::make_unique<DaybookView>();
    set_year(*page);
    page->set_company_id(cid);
    settle(*page);
    look_through(*page);
    QScrollBar* bar = page->table()->verticalScrollBar();
    for (int i = 1; i < DAYBOOK_WINDOWS; ++i) {
        bar->setValue(bar->maximum());
        settle(*page);
    }
    return page;
}

std::unique_ptr<ReportFrame> empty_page(qint64 cid) {
    auto page = std::make_unique<GstReportView>();
    page->company_id = cid;
    return page;
}

std::vector<Case> cases() {
    using gst::ReturnMode, gst::SummaryMode;
    const QDate from = bench::YEAR.from.value(), to = bench::YEAR.to;
    return {
        {"empty", "an empty report page", empty_page, {}},
        {"gstr1", "GSTR-1 year page", [](qint64 c) { return gst_return(c, ReturnMode::Gstr1); },
         [=](qint64 c) { return qsizetype(gst::compute_return(c, ReturnMode::Gstr1, from, to).rows.size()); }},
        {"gstr2", "GSTR-2 year page", [](qint64 c) { return gst_return(c, ReturnMode::Gstr2); },
         [=](qint64 c) { return qsizetype(gst::compute_return(c, ReturnMode::Gstr2, from, to).rows.size()); }},
        {"scheme", "scheme report year page", scheme_report,
         [](qint64 c) { return qsizetype(reports::scheme_rows(c, bench::YEAR).size()); }},
        {"hsn", "HSN summary year page", [](qint64 c) { return gst_summary(c, SummaryMode::Hsn); },
         [=](qint64 c) { return qsizetype(gst::compute_summary(c, SummaryMode::Hsn, from, to).rows.size()); }},
        {"party", "party-wise GST summary year page", [](qint64 c) { return gst_summary(c, SummaryMode::PartyWise); },
         [=](qint64 c) { return qsizetype(gst::compute_summary(c, SummaryMode::PartyWise, from, to).rows.size()); }},
        {"stock", "stock position with batches page", stock_with_batches,
         [](qint64 c) {
             reports::StockQuery q;
             q.as_of = bench::YEAR.to;
             q.batches = true;
             return qsizetype(reports::stock_position(c, q).size());
         }},
        {"ledger", "busiest cash or bank ledger year page", cash_ledger,
         [](qint64 c) { return qsizetype(reports::cash_bank_ledger(c, busiest_account(c), bench::YEAR)->movements.size()); }},
        {"daybook", "daybook year page, 10,000 rows scrolled", daybook_scrolled,
         [](qint64 c) {
             reports::daybook::Query q;
             q.period = bench::YEAR;
             return qsizetype(reports::daybook::rows(c, q, 0, 200 * DAYBOOK_WINDOWS).size());
         }},
    };
}

// The page side of one case: shown, asked again, exported. Prints
// "<shown MB> <asked again MB> <exported MB> <ms to show> <rows>".
int measure_page(const Case& c, qint64 cid) {
    QElapsedTimer t;
    t.start();
    std::unique_ptr<ReportFrame> page = c.open(cid);
    settle(*page);
    look_through(*page);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double shown = peak_mb();
    if (c.core) {
        page->refresh_button()->click();
        settle(*page);
        look_through(*page);
    }
    const double again = peak_mb();
    const QString path = QDir::temp().filePath(QStringLiteral("orva_memory_bench_%1.xlsx").arg(QCoreApplication::applicationPid()));
    if (c.core) {
        dialogs::Recorder answers;
        answers.save_path = path;
        page->export_excel();
        QFile::remove(path);
    }
    std::printf("%.1f %.1f %.1f %.0f %lld\n", shown, again, peak_mb(), ms, (long long)rows_of(*page));
    return 0;
}

// The core side of one case: "<peak MB> <ms> <rows>".
int measure_core(const Case& c, qint64 cid) {
    QElapsedTimer t;
    t.start();
    const qsizetype rows = c.core ? c.core(cid) : 0;
    std::printf("%.1f %.1f %.1f %.0f %lld\n", peak_mb(), peak_mb(), peak_mb(), double(t.nsecsElapsed()) / 1e6,
                (long long)rows);
    return 0;
}

struct Measured {
    double shown = 0, again = 0, exported = 0, ms = 0;
    long long rows = 0;
    double peak() const { return std::max({shown, again, exported}); }
};

Measured run_child(const char* key, const char* side) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::fromLatin1(key), QString::fromLatin1(side)});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last().split(' ');
    Measured m;
    if (parts.size() == 5) m = {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble(), parts[4].toLongLong()};
    else std::fprintf(stderr, "%s %s gave no figures\n", key, side);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 cid = bench::open_busy_year();
    clock::set_fixed_now(QDateTime(bench::YEAR.to, QTime(18, 0)));
    const std::vector<Case> all = cases();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--one")) {
        for (const Case& c : all)
            if (args[2] == QLatin1String(c.key)) return args[3] == QLatin1String("page") ? measure_page(c, cid) : measure_core(c, cid);
        return 1;
    }
    // Only the cases named on the command line, when any are.
    std::vector<std::pair<const Case*, std::pair<Measured, Measured>>> runs;
    for (const Case& c : all)
        if (args.size() < 2 || args.contains(QLatin1String(c.key)))
            runs.push_back({&c, {run_child(c.key, "page"), c.core ? run_child(c.key, "core") : Measured{}}});

    std::printf("\nPeak memory of the whole process, each page in a process of its own (MB):\n");
    for (const auto& [c, m] : runs) {
        const auto& [page, core] = m;
        std::printf("%s (%lld rows, shown in %.0f ms): shown %.1f, asked again %.1f, exported %.1f | the core's rows alone %.1f (%lld rows)\n",
                    c->name, page.rows, page.ms, page.shown, page.again, page.exported, core.shown, core.rows);
    }
    for (const auto& [c, m] : runs)
        std::printf("%s %.1f MB | target %.0f MB | x%.2f\n", c->name, m.first.peak(), TARGET_MB, m.first.peak() / TARGET_MB);
    return 0;
}
