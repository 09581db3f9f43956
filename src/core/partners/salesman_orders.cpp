/*
 * Takes a salesman's fetched order over as a local sales order and then marks its cloud document
 * as downloaded. import_order_to_db asks for the user's right, take_over checks and saves within
 * one session, and mark makes the cloud call only after the commit, so a cloud failure can't undo
 * a stored order. The helpers that read the remote values throw Refusal, which leaves take_over
 * before its commit. A repeated import is recognised by the cloud document id that is handed to
 * the save with the order.
 */
#include "core/partners/salesman_orders.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/catalog/products.h"
#include "core/cloud/firebase_service.h"
#include "core/cloud/remote_values.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/sales/sales_order_save.h"

#include <algorithm>
#include <cstdio>

namespace orva::partners {
namespace {

constexpr double kHuge = 1e15;
// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// counts as two.
constexpr int kMaxText = 200;

// Thrown by the checks with a text meant for the user. It is no std::exception, so
// import_order_to_db can pass its message on unchanged while other failures get a general text.
struct Refusal {
    QString message;
};

QString text_field(const QVariantMap& m, const char* key, const QString& place) {
    const auto t = remote::text(m, QString::fromLatin1(key));
    if (!t) throw Refusal{QStringLiteral("%1: %2 is not a text.").arg(place, QLatin1String(key))};
    if (t->size() > kMaxText)
        throw Refusal{QStringLiteral("%1: %2 is longer than %3 characters.").arg(place, QLatin1String(key)).arg(kMaxText)};
    return *t;
}

// Both bounds are inclusive: with a range of 0 to 100, a rate of 100 passes and 100.5 is refused.
// The default lower bound refuses negative amounts.
double number_field(const QVariantMap& m, const char* key, const QString& place, double low = 0.0, double high = kHuge) {
    const auto n = remote::number(m, QString::fromLatin1(key), 0.0);
    if (!n) throw Refusal{QStringLiteral("%1: %2 is not a number.").arg(place, QLatin1String(key))};
    if (*n < low || *n > high)
        throw Refusal{QStringLiteral("%1: %2 is out of range (%3).").arg(place, QLatin1String(key), plain_decimal(*n))};
    return *n;
}

// Only a successful mark sets ok. An order that is stored but could not be marked therefore
// reports ok = false with the error, while so_number is already filled in by the caller.
void mark(const QString& doc_id, OrderImport& out) {
    try {
        firebase::mark_salesman_order_as_downloaded(doc_id, true);
        out.ok = true;
    } catch (const firebase::FirebaseError& e) {
        // The sales order stays; the order stays pending in the cloud, and the next import of it
        // repeats only this mark.
        out.ok = false;
        out.error = e.message();
    }
}

}  // namespace

QString company_code_of(qint64 company_id) {
    Session s(Session::Access::Read);
    const auto company = database::get<Company>(s, company_id);
    return company ? company->company_code.trimmed() : QString();
}

void sort_orders(QList<QVariantMap>& orders) {
    std::stable_sort(orders.begin(), orders.end(), [](const QVariantMap& a, const QVariantMap& b) {
        // Text order equals time order only among dates written in the same form: "2024-05-02" is
        // placed ahead of "2024-04-30".
        return a.value(QStringLiteral("order_date")).toString() > b.value(QStringLiteral("order_date")).toString();
    });
}

bool is_downloaded(const QVariantMap& order) {
    const QVariant v = order.value(QStringLiteral("downloaded"));
    // Only a real boolean counts. A text "true" or a number 1 reads as not downloaded, and
    // settle_earlier then repeats the mark.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

std::optional<QDateTime> local_order_time(const QString& iso) {
    const QString t = iso.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (!day.isValid()) return std::nullopt;
        return QDateTime(day, QTime(0, 0));
    }
    // On a machine at UTC+5:30, "2024-05-02T20:00:00Z" becomes 01:30 on 3 May, so the conversion
    // can move the order to another day.
    if (dt.timeSpec() != Qt::LocalTime) dt = dt.toLocalTime();
    return QDateTime(dt.date(), dt.time());
}

namespace {

// Only the company's own salesman accounts send orders to it.
void check_salesman(Session& s, const QVariantMap& order, qint64 company_id, const QString& order_id) {
    // The comparison ignores case and surrounding spaces on both sides. An empty e-mail is refused
    // before the query runs; otherwise it would match a salesman account whose own e-mail is
    // blank.
    const QString email = text_field(order, "salesman_email", QStringLiteral("The order")).trimmed();
    if (email.isEmpty() ||
        s.scalar(QStringLiteral("SELECT 1 FROM user WHERE company_id = ? AND is_salesman = 1 AND "
                                "lower(trim(email)) = lower(?) LIMIT 1"),
                 {company_id, email})
            .isNull())
        throw Refusal{QStringLiteral("Order %1 was not entered by a salesman of this company (%2).")
                          .arg(order_id, email.isEmpty() ? QStringLiteral("no e-mail") : email)};
}

// The customer: by its id within the company, else by its exact name within the company.
Customer customer_of(Session& s, const QVariantMap& order, qint64 company_id, const QString& order_id) {
    const QString customer_name = text_field(order, "customer_name", QStringLiteral("The order"));
    // An absent or null id is allowed and leads to the search by name; an id that is present but
    // not a whole number is refused instead of being ignored.
    const QVariant raw_customer = order.value(QStringLiteral("customer_id"));
    std::optional<Customer> customer;
    if (raw_customer.isValid() && !raw_customer.isNull()) {
        const auto id = remote::whole_number(raw_customer);
        if (!id) throw Refusal{QStringLiteral("Order %1: customer_id \"%2\" is not a whole number.")
                                   .arg(order_id, raw_customer.toString())};
        customer = database::get_in_company<Customer>(s, *id, company_id);
    }
    // Also reached when an id was given but belongs to no customer of this company, so the exact
    // name gets a second chance before the refusal.
    if (!customer && !customer_name.isEmpty())
        customer = database::first<Customer>(s, QStringLiteral("company_id = ? AND name = ?"), {company_id, customer_name});
    if (!customer)
        throw Refusal{QStringLiteral("Retailer '%1' (ID: %2) is not registered locally. Please sync customers first.")
                          .arg(customer_name, raw_customer.isNull() ? QStringLiteral("N/A") : raw_customer.toString())};
    return *customer;
}

// One order line: its product by code and its unit among the product's, the figures as the salesman's
// device worked them out.
sales::SalesOrderLineDraft line_of(Session& s, const QVariantMap& m_in, qint64 company_id, const QString& at) {
    const QString code = text_field(m_in, "product_code", at);
    const QString name = text_field(m_in, "product_name", at);
    const QString unit_name = text_field(m_in, "unit", at);
    const auto product = database::first<Product>(s, QStringLiteral("company_id = ? AND code = ?"), {company_id, code});
    if (!product)
        throw Refusal{QStringLiteral("Product '%1' (Code: %2) is not registered locally. Please sync products first.")
                          .arg(name, code)};
    // The unit is looked up for this product, so a unit that exists in the company but is not set
    // up for the product is refused as well.
    const auto unit_id = products::unit_named(s, *product, unit_name);
    if (!unit_id)
        throw Refusal{QStringLiteral("Unit '%1' for product '%2' (Code: %3) is not configured locally. Please "
                                     "verify product units setup.")
                          .arg(unit_name, name, code)};
    // The figures are range-checked but not worked out again from quantity and rate, so the local
    // order shows the amounts the salesman's device showed.
    sales::LineMoney m;
    m.qty = number_field(m_in, "quantity", at);
    m.rate = number_field(m_in, "rate", at);
    m.taxable = number_field(m_in, "taxable_amount", at);
    m.tax_rate = number_field(m_in, "tax_rate", at, 0, 100);
    m.cgst_rate = number_field(m_in, "cgst_rate", at, 0, 100);
    m.cgst_amount = number_field(m_in, "cgst_amount", at);
    m.sgst_rate = number_field(m_in, "sgst_rate", at, 0, 100);
    m.sgst_amount = number_field(m_in, "sgst_amount", at);
    m.igst_rate = number_field(m_in, "igst_rate", at, 0, 100);
    m.igst_amount = number_field(m_in, "igst_amount", at);
    // The line's tax is derived, not read: CGST 9 and SGST 9 with no IGST give 18.
    m.tax = m.cgst_amount + m.sgst_amount + m.igst_amount;
    m.total = number_field(m_in, "amount", at);
    // number_field lets 0 through for the quantity, so zero has to be refused here.
    if (m.qty <= 0) throw Refusal{at + QStringLiteral(": the quantity must be greater than zero.")};
    sales::SalesOrderLineDraft line;
    line.product_id = *product->id;
    line.unit_id = *unit_id;
    line.as_given = m;
    return line;
}

std::vector<sales::SalesOrderLineDraft> lines_of(Session& s, const QVariantMap& order, qint64 company_id,
                                                 const QString& order_id) {
    // Absent or null items pass this check and give an empty list of lines; only a value of
    // another type is refused.
    const QVariant raw_items = order.value(QStringLiteral("items"));
    if (raw_items.isValid() && !raw_items.isNull() && raw_items.typeId() != QMetaType::QVariantList)
        throw Refusal{QStringLiteral("Order %1: items is not a list.").arg(order_id)};
    std::vector<sales::SalesOrderLineDraft> lines;
    int row = 0;
    for (const QVariant& raw : raw_items.toList()) {
        // Counts from 1, so that messages name the line as a user would count it.
        const QString at = QStringLiteral("Order %1, line %2").arg(order_id).arg(++row);
        if (raw.typeId() != QMetaType::QVariantMap) throw Refusal{at + QStringLiteral(" is not a line record.")};
        lines.push_back(line_of(s, raw.toMap(), company_id, at));
    }
    return lines;
}

// The order's header as the salesman's device sent it: its date, totals and salesman.
sales::TakenOverOrder taken_over_of(const QVariantMap& order, const QString& doc_id) {
    const QString place = QStringLiteral("The order");
    sales::TakenOverOrder taken;
    taken.source = QString::fromLatin1(ORVA_FORCE_SOURCE);
    // A date text that can't be read does not refuse the order; the current local time takes its
    // place.
    taken.so_date = local_order_time(text_field(order, "order_date", place)).value_or(clock::now_local());
    // The due date is derived from the order date and not read from the order: 20 May gives 4
    // June.
    taken.due_date = taken.so_date.addDays(15);
    // The totals come from the order's own header and are not summed from its lines.
    taken.totals.subtotal = number_field(order, "subtotal", place);
    taken.totals.tax = number_field(order, "tax_amount", place);
    taken.totals.cgst = number_field(order, "cgst_amount", place);
    taken.totals.sgst = number_field(order, "sgst_amount", place);
    taken.totals.igst = number_field(order, "igst_amount", place);
    taken.totals.total = number_field(order, "total_amount", place);
    // Any IGST amount above zero makes the whole order IGST; an order without tax falls under
    // CGST_SGST.
    taken.tax_type = taken.totals.igst > 0 ? QStringLiteral("IGST") : QStringLiteral("CGST_SGST");
    // Only an absent or null name gets the placeholder; a name of the wrong kind or too long still
    // refuses the order.
    const QVariant salesman = order.value(QStringLiteral("salesman_name"));
    taken.salesman_name = salesman.isValid() && !salesman.isNull() ? text_field(order, "salesman_name", place)
                                                                    : QStringLiteral("Unknown Salesman");
    taken.cloud_order_id = doc_id;
    return taken;
}

// An order taken over before: only the cloud mark can still be missing.
void settle_earlier(const SalesOrder& earlier, const QVariantMap& order, const QString& order_id, const QString& doc_id,
                    OrderImport& out) {
    out.so_number = earlier.so_number;
    // Looks at the order as it was fetched. If it already carries the mark nothing is left to do,
    // and the user is told the earlier number with ok left false.
    if (is_downloaded(order)) {
        out.error = QStringLiteral("Order %1 has already been imported as %2.").arg(order_id, earlier.so_number);
        return;
    }
    // Set before the call, so it stays true even when the repeated mark fails.
    out.retried_mark = true;
    mark(doc_id, out);
}

// Checks the order and saves it as a sales order; false when an earlier take-over settled it.
bool take_over(const QVariantMap& order, const QString& doc_id, qint64 company_id, const std::optional<User>& user,
               OrderImport& out) {
    const QString place = QStringLiteral("The order");
    const QString order_id = text_field(order, "order_id", place);
    // Without the id the document could neither be marked nor be recognised in a later import.
    if (doc_id.isEmpty()) throw Refusal{QStringLiteral("The order has no cloud document id.")};

    Session s;
    const auto company = database::get<Company>(s, company_id);
    const QString own_code = company ? company->company_code.trimmed() : QString();
    // A company without a code refuses every order; otherwise an order with an empty code would
    // match it.
    if (own_code.isEmpty() || text_field(order, "company_code", place).trimmed() != own_code)
        throw Refusal{QStringLiteral("Order %1 belongs to another company.").arg(order_id)};
    // Comes before the salesman, customer and product checks, so a missing mark can still be
    // repeated after one of those records was changed or removed.
    if (const auto earlier = database::first<SalesOrder>(s, QStringLiteral("company_id = ? AND cloud_order_id = ?"),
                                                         {company_id, doc_id})) {
        // Ends the transaction first, because settle_earlier may wait on the network.
        s.rollback();
        settle_earlier(*earlier, order, order_id, doc_id, out);
        return false;
    }
    check_salesman(s, order, company_id, order_id);
    sales::SalesOrderDraft draft;
    draft.company_id = company_id;
    draft.customer_id = *customer_of(s, order, company_id, order_id).id;
    draft.lines = lines_of(s, order, company_id, order_id);
    draft.taken_over = taken_over_of(order, doc_id);
    // The save joins this transaction, so the check for an earlier take-over above and the writes
    // are one unit.
    const sales::SalesOrderOutcome saved = sales::save_sales_order(draft, user);
    // Thrown so that the reason reaches the user and the commit below is skipped.
    if (!saved.ok) throw Refusal{saved.message};
    s.commit();
    out.so_number = saved.so_number;
    return true;
}

}  // namespace

OrderImport import_order_to_db(const QVariantMap& order, qint64 company_id, const std::optional<User>& user) {
    OrderImport out;
    if (auto a = access::guard("import_order_to_db", user, company_id, "sales_orders", "create",
                               QStringLiteral("create sales orders"));
        !a) {
        out.error = a.error;
        return out;
    }
    const QString doc_id = order.value(QStringLiteral("id")).toString();
    try {
        // False means settle_earlier has already filled in the result and tried any mark that was
        // due, so mark must not run again below.
        if (!take_over(order, doc_id, company_id, user, out)) return out;
    } catch (const Refusal& r) {
        out.error = r.message;
        return out;
    } catch (const std::exception& e) {
        // The technical text goes to stderr only; the user gets a general message.
        std::fprintf(stderr, "Importing the salesman order failed: %s\n", e.what());
        out.error = QStringLiteral("The order could not be imported. Nothing was changed.");
        return out;
    }
    // Reached only after the commit in take_over.
    mark(doc_id, out);
    return out;
}

}  // namespace orva::partners
