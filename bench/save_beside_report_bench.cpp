// A save made while a long report reads on a worker, on the busy year: adding a unit on this thread
// while the year's HSN summary is computed over and over on another, beside the same save with the
// file to itself, and beside the same report with the file on a rollback journal (where a commit waits
// for the reader). With the write-ahead log the save never comes near the busy time-out.
#include "busy_year.h"
#include "timing.h"

#include "core/catalog/masters.h"
#include "core/reports/gst_reports.h"
#include "core/db/file_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace orva;

namespace {

// Saves one new unit and gives the time it took; a refused save ends the run.
double timed_unit_save(qint64 company, const std::optional<User>& owner, int n) {
    QElapsedTimer t;
    t.start();
    const auto r = masters::save_name(masters::NameKind::Unit, std::nullopt, company, QStringLiteral("BX%1").arg(n), owner);
    const double ms = t.nsecsElapsed() / 1e6;
    if (!r.saved) {
        std::fprintf(stderr, "the save failed: %s\n", qPrintable(r.error));
        std::exit(1);
    }
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double longest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

constexpr int SAVES = 30;

// SAVES unit saves on this thread, spread a little apart, while another thread computes the year's
// HSN summary again and again; the names start at `first`.
std::vector<double> saves_beside_report(qint64 company, const std::optional<User>& owner, int first) {
    std::atomic<bool> stop{false};
    std::atomic<int> reports{0};
    QElapsedTimer report_time;
    report_time.start();
    std::thread reader([&] {
        while (!stop) {
            gst::compute_summary(company, gst::SummaryMode::Hsn, bench::FIRST_DAY, bench::LAST_DAY);
            ++reports;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the report's read is open
    std::vector<double> beside;
    while (int(beside.size()) < SAVES) {
        beside.push_back(timed_unit_save(company, owner, first + int(beside.size())));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    stop = true;
    reader.join();
    std::fprintf(stderr, "%d year HSN summaries read meanwhile, %.0f ms each\n", reports.load(),
                 report_time.elapsed() / double(std::max(1, reports.load())));
    return beside;
}

// Puts the file back on a rollback journal, as builds before the write-ahead log kept it.
void use_rollback_journal(const QString& path) {
    database::use_database_file(QString());
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    database::use_database_file(path);  // opened without the schema step, which would take the log again
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString work = QDir::temp().filePath(QStringLiteral("orva_save_beside_report_work.ov"));
    QFile::remove(work);
    database::remove_side_files(work);
    QFile::copy(bench::busy_year_file(), work);
    database::use_database_file(work);
    database::create_db_and_tables();
    std::optional<User> owner;
    {
        Session s(Session::Access::Read);
        owner = database::first<User>(s, QStringLiteral("username = ?"), {bench::OWNER});
    }
    const qint64 company = *owner->company_id;

    std::vector<double> alone;
    for (int i = 0; i < SAVES; ++i) alone.push_back(timed_unit_save(company, owner, i));
    const std::vector<double> beside = saves_beside_report(company, owner, SAVES);
    use_rollback_journal(work);
    const std::vector<double> journal = saves_beside_report(company, owner, 2 * SAVES);

    bench::line("unit save beside a year HSN summary (median)", median(beside), "unit save alone (median)", median(alone));
    bench::line("unit save beside a year HSN summary (longest)", longest(beside),
                "the same beside it with a rollback journal (longest)", longest(journal));
    bench::line("unit save beside a year HSN summary (longest)", longest(beside), "the busy time-out", 5000.0);
    database::use_database_file(QString());
    QFile::remove(work);
    database::remove_side_files(work);
    return 0;
}
