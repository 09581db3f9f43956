// The audit log of the busy year, as the saves of that year wrote it: the masters set up before the
// year by the owner, every document created (and some updated again) by the user who keyed it, and
// each user's sign-in and sign-out on every working day. Entries are written in time order, as the
// program appends them.
#pragma once
#include "core/common/money.h"
#include "core/db/database.h"

#include <QDateTime>
#include <algorithm>
#include <random>
#include <vector>

namespace orva::bench::busy_detail {

// The shop's users: the owner and four staff, by what they key.
enum Staff { OWNER_USER, ACCOUNTS, COUNTER_A, COUNTER_B, STORE, STAFF_COUNT };
inline const char* const STAFF_NAMES[] = {"bench", "asha", "ravi", "meera", "store"};

struct LogEvent {
    QDateTime at;
    int user;
    bool update;
    QString module;
    QString details;  // without the closing "was created/updated successfully."
};

class AuditTrail {
public:
    // A document saved at `at` by `user`; one in `every` is saved again a little later.
    void saved(const QDateTime& at, int user, const QString& module, const QString& what, int every, std::mt19937& rng) {
        events_.push_back({at, user, false, module, what});
        if (every > 0 && std::uniform_int_distribution<int>(0, every - 1)(rng) == 0)
            events_.push_back({at.addSecs(std::uniform_int_distribution<int>(120, 5400)(rng)), user, true, module, what});
    }
    void document(const QDateTime& at, int user, const QString& module, const QString& noun, const QString& number,
                  double total, int every, std::mt19937& rng) {
        saved(at, user, module, QStringLiteral("%1 '%2' (Total: \u20b9%3)").arg(noun, number, fmt2(total)), every, rng);
    }

    // Writes the entries with the users' sign-ins of every working day from `first` to `last`.
    void write(database::Session& s, qint64 company, const std::vector<qint64>& user_ids, const QDate& first,
               const QDate& last, std::mt19937& rng) {
        std::uniform_int_distribution<int> minutes(0, 40);
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            if (d.dayOfWeek() == Qt::Sunday) continue;
            for (int u = 0; u < STAFF_COUNT; ++u) {
                const QString name = QString::fromLatin1(STAFF_NAMES[u]);
                events_.push_back({QDateTime(d, QTime(7, 50).addSecs(60 * minutes(rng))), u, false, QStringLiteral("Security"),
                                     QStringLiteral("User '%1' logged in successfully.").arg(name)});
                events_.push_back({QDateTime(d, QTime(21, 5).addSecs(60 * minutes(rng))), u, true, QStringLiteral("Security"),
                                     QStringLiteral("User '%1' logged out successfully.").arg(name)});
            }
        }
        std::stable_sort(events_.begin(), events_.end(), [](const LogEvent& a, const LogEvent& b) { return a.at < b.at; });
        database::BulkInsert<AuditLog> ins(s);
        for (const LogEvent& e : events_) {
            AuditLog a;
            a.timestamp = e.at;
            a.user_id = user_ids[size_t(e.user)];
            a.username = QString::fromLatin1(STAFF_NAMES[e.user]);
            a.module = e.module;
            const bool session = e.module == QLatin1String("Security");
            a.action = session ? (e.update ? QStringLiteral("Logout") : QStringLiteral("Login"))
                               : (e.update ? QStringLiteral("Update") : QStringLiteral("Create"));
            a.details = session ? e.details
                                : e.details + (e.update ? QStringLiteral(" was updated successfully.")
                                                        : QStringLiteral(" was created successfully."));
            a.company_id = company;
            ins.add(a);
        }
    }

private:
    std::vector<LogEvent> events_;
};

}  // namespace orva::bench::busy_detail
