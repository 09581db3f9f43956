/*
 * Gathers a company's pending customers, sends them to the cloud store and marks those sent. Each
 * record travels with the update time read from its row, and the mark applies only if that time is
 * unchanged. The bulk upload ties these steps together and turns failures into a message, and the
 * worker thread runs it and reports through a signal. The flag orva_uploaded is the shared state:
 * 0 means the customer is still to go.
 */
#include "core/parties/customer_upload.h"

#include "core/access/guard.h"
#include "core/db/database.h"

#include <QHash>
#include <QSqlQuery>

namespace orva::parties {

using database::Session;

namespace {

// Loads the company's records of one kind at once, so that resolving names takes a single query
// per table, not one per customer.
template <class R>
QHash<qint64, R> by_id(Session& s, qint64 company_id) {
    QHash<qint64, R> out;
    for (const R& r : database::select<R>(s, QStringLiteral("company_id = ?"), {company_id})) out.insert(*r.id, r);
    return out;
}

}  // namespace

CompanyInfo company_info(qint64 company_id) {
    try {
        Session s(Session::Access::Read);
        if (auto c = database::get<Company>(s, company_id)) return {c->company_code.trimmed(), c->name};
    } catch (const database::DbError&) {
        // An unreadable company is an unregistered one for the upload.
    }
    return {};
}

std::vector<PendingCustomer> customers_to_upload(qint64 company_id, const CompanyInfo& company, std::optional<qint64> only) {
    Session s;
    // Asking for one customer drops the pending condition but keeps the company, so another
    // company's identifier finds nothing.
    const QString where = only ? QStringLiteral("company_id = ? AND id = ?") : QStringLiteral("company_id = ? AND orva_uploaded = 0");
    const QVariantList params = only ? QVariantList{company_id, *only} : QVariantList{company_id};
    const auto beats = by_id<Beat>(s, company_id);
    const auto areas = by_id<Area>(s, company_id);
    const auto zones = by_id<Zone>(s, company_id);
    // The update time as stored (microseconds and all): the mark compares it with IS.
    QHash<qint64, QVariant> stored;
    // Read separately because a QDateTime member holds only milliseconds: a stored ".345678" would
    // come back as ".345000" and the mark would not match. The same condition and parameters
    // select the same customers as the loop below.
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, updated_at FROM customer WHERE ") + where, params);
    while (q.next()) stored.insert(q.value(0).toLongLong(), q.value(1));

    std::vector<PendingCustomer> out;
    for (const Customer& c : database::select<Customer>(s, where, params)) {
        firebase::CustomerUpload r;
        r.customer_id = *c.id;
        r.name = c.name;
        r.email = c.email;
        r.phone = c.phone;
        r.address = c.address;
        r.city = c.city;
        r.state = c.state;
        r.gstin = c.gstin;
        r.pan = c.pan;
        r.customer_type = c.customer_type;
        // A beat, area or zone that is unset or not among the company's records leaves its name
        // empty; the customer is still sent.
        if (c.beat_id && beats.contains(*c.beat_id)) {
            const Beat& b = beats[*c.beat_id];
            r.beat_name = b.name;
            if (b.area_id && areas.contains(*b.area_id)) r.area_name = areas[*b.area_id].name;
            if (b.zone_id && zones.contains(*b.zone_id)) r.zone_name = zones[*b.zone_id].name;
        }
        r.company_code = company.code;
        r.company_name = company.name;
        const QVariant version = stored.value(*c.id);
        r.updated_at = firebase::iso_of_stored_time(version);
        out.push_back({std::move(r), version});
    }
    return out;
}

qint64 pending_customer_count(qint64 company_id) {
    Session s;
    return database::count<Customer>(s, QStringLiteral("company_id = ? AND orva_uploaded = 0"), {company_id});
}

bool mark_customer_uploaded(qint64 customer_id, const QVariant& version, qint64 company_id, const std::optional<User>& user) {
    if (!access::guard("mark_customer_uploaded", user, company_id, "customers", "upload", QStringLiteral("upload customers")))
        return false;
    Session s;
    // IS treats two nulls as equal, where = would match no row with a null time. If the customer
    // was saved after the read, the times differ, no row changes and the result is false.
    QSqlQuery q = s.exec(
        QStringLiteral("UPDATE customer SET orva_uploaded = 1 WHERE id = ? AND company_id = ? AND updated_at IS ?"),
        {customer_id, company_id, version});
    const bool marked = q.numRowsAffected() > 0;
    s.commit();
    return marked;
}

// The count is of records sent: a customer changed on the way is counted, yet stays pending for
// the next run.
std::pair<int, QString> upload_pending_customers(qint64 company_id, const QString& company_code,
                                                 const QString& company_name, const std::optional<User>& user) {
    if (auto a = access::guard("upload_pending_customers", user, company_id, "customers", "upload",
                               QStringLiteral("upload customers"));
        !a)
        return {0, a.error};
    try {
        // The reading session ends inside this call, so it is not held open during the network
        // calls that follow.
        const auto pending = customers_to_upload(company_id, {company_code, company_name});
        int count = 0;
        for (const PendingCustomer& p : pending) {
            // Sending comes before marking, so a customer whose upload throws stays pending. If
            // the third of five fails, the first two are already marked, the last two are not
            // tried, and the caller gets 0 with the message.
            firebase::upload_customer_to_firestore(p.record);
            mark_customer_uploaded(p.record.customer_id, p.version, company_id, user);
            ++count;
        }
        return {count, QString()};
    } catch (const firebase::FirebaseError& e) {
        return {0, e.message()};
    } catch (const std::exception& e) {
        return {0, QString::fromUtf8(e.what())};
    }
}

CustomerOrvaUploadWorker::CustomerOrvaUploadWorker(qint64 company_id, const QString& company_code,
                                                   const QString& company_name, const std::optional<User>& user,
                                                   QObject* parent)
    : QThread(parent), company_id_(company_id), company_code_(company_code), company_name_(company_name), user_(user) {}


// Runs on the new thread and uses only the copies taken by the constructor, so the caller's
// arguments need not outlive the call.
void CustomerOrvaUploadWorker::run() {
    const auto [count, error] = upload_pending_customers(company_id_, company_code_, company_name_, user_);

    emit result_ready(count, error);
}

}  // namespace orva::parties
