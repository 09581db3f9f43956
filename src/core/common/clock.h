// The one source of "now" and "today" for the whole program, so tests can fix the clock.
#pragma once
#include <QDate>
#include <QDateTime>
#include <functional>

namespace orva::clock {

// Local wall-clock time without a time zone, as stored in the database.
QDateTime now_local();
// Current UTC time as a UTC value (stored as naive text): built from a UTC clock, so it exists in
// every zone, also in the hour a local clock skips.
QDateTime now_utc();
QDate today();

// Tests replace the clock; pass an invalid QDateTime to restore the system clock.
// The fixed value is taken as local time; UTC is derived by the system's offset.
void set_fixed_now(const QDateTime& local_now);

}  // namespace orva::clock
