/*
 * Serves the current time from the system clock unless a fixed value is set; the readers and the
 * setter share that value under one mutex.
 */
#include "core/common/clock.h"

#include <atomic>
#include <mutex>

namespace orva::clock {
namespace {
std::mutex g_mutex;
QDateTime g_fixed;

// Rebuilding from the date and time parts keeps the wall-clock digits and drops any zone or offset
// the value carried.
QDateTime naive(const QDateTime& dt) { return QDateTime(dt.date(), dt.time()); }
}  // namespace

QDateTime now_local() {
    {
        std::lock_guard lock(g_mutex);
        if (g_fixed.isValid()) return g_fixed;
    }
    return naive(QDateTime::currentDateTime());
}

QDateTime now_utc() {
    {
        std::lock_guard lock(g_mutex);
        if (g_fixed.isValid()) return QDateTime(g_fixed.date(), g_fixed.time(), Qt::LocalTime).toUTC();
    }
    return QDateTime::currentDateTimeUtc();
}

QDate today() { return now_local().date(); }

void set_fixed_now(const QDateTime& local_now) {
    std::lock_guard lock(g_mutex);
    g_fixed = local_now.isValid() ? naive(local_now) : QDateTime();
}

}  // namespace orva::clock
