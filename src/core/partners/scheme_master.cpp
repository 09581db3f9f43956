/*
 * Lists, loads, saves and deletes a company's discount schemes and uploads them to the cloud.
 * load_scheme returns the same SchemeInput that save_scheme accepts, and a save replaces the
 * scheme's product links together with its fields. Uploading takes two steps: scheme_upload_plan
 * gathers everything from the database into plain values, and send_scheme_upload makes the network
 * call without opening a session. Saving and deleting ask access::guard for the user's right
 * before they open their write session.
 */
#include "core/partners/scheme_master.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/cloud/firebase_service.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/money.h"
#include "core/db/database.h"

#include <QHash>
#include <QSet>

namespace orva::partners {

namespace {
const QString MODULE_KEY = QStringLiteral("schemes");
const QString AUDIT_MODULE = QStringLiteral("Schemes");

// Reads all names with one query, so the loops over schemes need no lookup of their own. A table
// name can't be a bound parameter and is put into the SQL text, so callers must pass only names
// from the models' table().
QHash<qint64, QString> names_by_id(Session& s, const QString& table, qint64 company_id) {
    QHash<qint64, QString> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name FROM \"%1\" WHERE company_id = ?").arg(table), {company_id});
    while (q.next()) out.insert(q.value(0).toLongLong(), q.value(1).toString());
    return out;
}
}  // namespace

std::vector<SchemeRow> list_schemes(qint64 company_id, const QString& search) {
    Session s(Session::Access::Read);
    const QString text = search.trimmed();
    std::vector<Scheme> schemes;
    // save_scheme refuses names with such a character, so the search ends here without a query.
    if (database::holds_nul(text)) return {};
    if (text.isEmpty())
        schemes = database::select<Scheme>(s, QStringLiteral("company_id = ?"), {company_id}, QStringLiteral("name, id"));
    else
        schemes = database::select<Scheme>(s, QStringLiteral("company_id = ? AND name LIKE ? ESCAPE '\\'"),
                                           {company_id, database::like_contains(text)}, QStringLiteral("name, id"));
    const auto categories = names_by_id(s, Category::table().name, company_id);
    const auto types = names_by_id(s, CustomerType::table().name, company_id);
    std::vector<SchemeRow> out;
    out.reserve(schemes.size());
    for (Scheme& sc : schemes) {
        SchemeRow row;
        // value() gives an empty text for an id that is not in the map, so a category that no
        // longer exists shows as blank.
        row.category = sc.category_id ? categories.value(*sc.category_id) : QString();
        row.customer_type = sc.customer_type_id ? types.value(*sc.customer_type_id) : QString();
        // Moved last, because the two lines above still read the ids from sc.
        row.scheme = std::move(sc);
        out.push_back(std::move(row));
    }
    return out;
}

// An invalid date means the scheme has no expiry. The expiry day itself still counts as valid: on
// 1 June, 31 May is Expired, 1 to 8 June are Soon and 9 June is Plain.
ExpiryState expiry_state(const QDate& expiry, const QDate& today) {
    if (!expiry.isValid()) return ExpiryState::Never;
    if (expiry < today) return ExpiryState::Expired;
    if (today.daysTo(expiry) <= 7) return ExpiryState::Soon;
    return ExpiryState::Plain;
}

QString min_value_text(double min_invoice_value) {
    return min_invoice_value > 0.0 ? QStringLiteral("₹") + fixed(min_invoice_value, 0) : QStringLiteral("—");
}

QString discount_text(const QString& discount_type, double discount_value) {
    // save_scheme writes only "percentage" or "flat", so for its schemes the fall-through below is
    // the flat amount.
    if (discount_type == QLatin1String("percentage")) return fmt2(discount_value) + QStringLiteral("%");
    return QStringLiteral("₹") + fmt2(discount_value) + QStringLiteral(" flat");
}

SchemeChoices scheme_choices(qint64 company_id) {
    Session s(Session::Access::Read);
    auto named = [&](const QString& table, bool with_code) {
        QList<NamedId> out;
        // The code column is selected only on request; without it the row has two columns, which
        // is why value(2) is read under the same condition.
        QSqlQuery q = s.exec(QStringLiteral("SELECT id, name%2 FROM \"%1\" WHERE company_id = ? ORDER BY name, id")
                                 .arg(table, with_code ? QStringLiteral(", code") : QString()),
                             {company_id});
        while (q.next()) out << NamedId{q.value(0).toLongLong(), q.value(1).toString(), with_code ? q.value(2).toString() : QString()};
        return out;
    };
    return {named(Category::table().name, false), named(CustomerType::table().name, false),
            named(Product::table().name, true)};
}

std::optional<SchemeInput> load_scheme(qint64 company_id, qint64 scheme_id) {
    Session s(Session::Access::Read);
    // The id of another company's scheme gives nullopt, just like an unknown one.
    const auto sc = database::get_in_company<Scheme>(s, scheme_id, company_id);
    if (!sc) return std::nullopt;
    SchemeInput in;
    in.id = sc->id;
    in.name = sc->name;
    in.is_active = sc->is_active;
    in.category_id = sc->category_id;
    in.customer_type_id = sc->customer_type_id;
    in.min_invoice_value = sc->min_invoice_value;
    in.discount_type = sc->discount_type;
    in.discount_value = sc->discount_value;
    in.expiry_date = sc->expiry_date;
    // Needs no company filter, since the scheme was found within the company above.
    for (const SchemeProduct& link : database::select<SchemeProduct>(s, QStringLiteral("scheme_id = ?"), {scheme_id}))
        in.product_ids << link.product_id;
    return in;
}

SaveOutcome save_scheme(qint64 company_id, const SchemeInput& input, const std::optional<User>& user) {
    const QString name = input.name.trimmed();
    if (name.isEmpty()) return {NAME_REQUIRED};
    if (database::holds_nul(name)) return {QStringLiteral("The name holds a character that cannot be stored.")};
    // Written as a negation so that NaN is refused too; a test for <= 0 would let it through.
    if (!(input.discount_value > 0.0)) return {VALUE_REQUIRED};
    const bool flat = input.discount_type == QLatin1String("flat");
    // A flat discount may reach 99999 and a percentage 100, so 150 passes as flat and is refused
    // as a percentage. The negated test of the minimum value again catches NaN.
    if (input.discount_value > (flat ? 99999.0 : 100.0) || !(input.min_invoice_value >= 0.0) ||
        input.min_invoice_value > 9999999.0)
        return {QStringLiteral("The discount or minimum value is out of range.")};
    if (auto why = bounds::Check().date(QStringLiteral("Expiry Date"), input.expiry_date).refusal()) return {*why};
    // The right asked for depends on whether the input carries an id: with one it is an edit,
    // without one a create.
    if (auto a = access::guard("save_scheme", user, company_id, "schemes", access::create_or_edit(bool(input.id)),
                               QStringLiteral("save schemes"));
        !a)
        return {a.error};

    Session s;
    const auto clash = database::first<Scheme>(s, QStringLiteral("company_id = ? AND name = ?"), {company_id, name});
    // Finding the scheme itself is no clash: saving scheme 7 under its unchanged name finds row 7
    // and goes on.
    if (clash && (!input.id || *clash->id != *input.id)) return {NAME_TAKEN};
    // Masters and products named by identifier must be the company's own.
    auto own = [&](const QString& table, const Id& id) {
        // An unset id passes, because a scheme need not be tied to a category or customer type.
        return !id || s.scalar(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ? AND company_id = ?").arg(table),
                               {*id, company_id})
                          .isValid();
    };
    if (!own(Category::table().name, input.category_id) || !own(CustomerType::table().name, input.customer_type_id))
        return {QStringLiteral("The chosen category or customer type no longer exists.")};

    Scheme sc;
    if (input.id) {
        const auto stored = database::get_in_company<Scheme>(s, *input.id, company_id);
        if (!stored) return {QStringLiteral("This scheme no longer exists.")};
        // Starts from the stored row, so that columns which SchemeInput does not carry keep their
        // values.
        sc = *stored;
        // All links go and are rebuilt from product_ids below, so a product missing from the input
        // ends up unlinked. Removal and rebuilding share the transaction that the commit ends.
        database::remove_where<SchemeProduct>(s, QStringLiteral("scheme_id = ?"), {*sc.id});
    } else {
        sc.company_id = company_id;
    }
    sc.name = name;
    sc.is_active = input.is_active;
    sc.category_id = input.category_id;
    sc.customer_type_id = input.customer_type_id;
    sc.min_invoice_value = input.min_invoice_value;
    // Any type other than "flat" is stored as "percentage", in line with the limit applied above.
    sc.discount_type = flat ? QStringLiteral("flat") : QStringLiteral("percentage");
    sc.discount_value = input.discount_value;
    sc.expiry_date = input.expiry_date;
    // Must run before the links are written, because a new scheme has no id until then and each
    // link needs it.
    database::save(s, sc);
    QSet<qint64> linked;
    for (qint64 product_id : input.product_ids) {
        // Unlike a foreign category, a foreign product is skipped without a refusal. Ids 5, 5 and
        // 9, with 9 belonging to another company, give one link.
        if (linked.contains(product_id) || !own(Product::table().name, product_id)) continue;
        linked.insert(product_id);
        SchemeProduct link;
        link.scheme_id = *sc.id;
        link.product_id = product_id;
        database::insert(s, link);
    }
    log_action(user, input.id ? QStringLiteral("Update") : QStringLiteral("Create"), AUDIT_MODULE,
               QStringLiteral("Scheme: ") + name, company_id);
    s.commit();
    // An empty text stands for success; the returns above put their refusal in that place.
    return {{}, *sc.id};
}

bool delete_scheme(qint64 company_id, qint64 scheme_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_scheme", user, company_id, "schemes", "delete", QStringLiteral("delete schemes")); !a) {
        // The caller may pass no pointer and learn only that nothing was deleted.
        if (refusal) *refusal = a.error;
        return false;
    }
    Session s;

    const auto sc = database::get_in_company<Scheme>(s, scheme_id, company_id);
    // Returns false without touching `refusal`, so a missing scheme can be told from a denied
    // right by the absent text.
    if (!sc) return false;
    // The links go before the scheme they refer to. They are removed by scheme id alone, which
    // relies on the company check above.
    database::remove_where<SchemeProduct>(s, QStringLiteral("scheme_id = ?"), {scheme_id});
    database::remove<Scheme>(s, scheme_id);
    log_action(user, QStringLiteral("Delete"), AUDIT_MODULE, QStringLiteral("Scheme: ") + sc->name, company_id);
    s.commit();
    return true;
}

SchemeUploadPlan scheme_upload_plan(qint64 company_id) {
    Session s(Session::Access::Read);
    SchemeUploadPlan plan;
    const auto company = database::get<Company>(s, company_id);
    // A missing company or one without a code gives an empty plan, with neither code nor entries.
    if (!company || company->company_code.trimmed().isEmpty()) return plan;
    plan.company_code = company->company_code.trimmed();
    const auto categories = names_by_id(s, Category::table().name, company_id);
    const auto types = names_by_id(s, CustomerType::table().name, company_id);
    const auto codes = [&] {
        QHash<qint64, QString> out;
        QSqlQuery q = s.exec(QStringLiteral("SELECT id, code FROM product WHERE company_id = ?"), {company_id});
        while (q.next()) out.insert(q.value(0).toLongLong(), q.value(1).toString());
        return out;
    }();
    QHash<qint64, QStringList> linked;
    // The join limits the links to this company's schemes, and the order by link id keeps each
    // scheme's product codes in the order they were linked.
    QSqlQuery links = s.exec(QStringLiteral("SELECT sp.scheme_id, sp.product_id FROM schemeproduct sp "
                                            "JOIN scheme sc ON sc.id = sp.scheme_id WHERE sc.company_id = ? "
                                            "ORDER BY sp.id"),
                             {company_id});
    while (links.next()) {
        const auto code = codes.constFind(links.value(1).toLongLong());
        // A link whose product is not among this company's products is left out.
        if (code != codes.constEnd()) linked[links.value(0).toLongLong()] << *code;
    }
    for (const Scheme& sc : database::select<Scheme>(s, QStringLiteral("company_id = ?"), {company_id})) {
        // Category, customer type and products go out by name or code, because row ids mean
        // something only in this database.
        QVariantMap entry{
            {QStringLiteral("name"), sc.name},
            {QStringLiteral("is_active"), sc.is_active},
            {QStringLiteral("category_name"), sc.category_id ? categories.value(*sc.category_id) : QString()},
            {QStringLiteral("customer_type_name"), sc.customer_type_id ? types.value(*sc.customer_type_id) : QString()},
            {QStringLiteral("min_invoice_value"), sc.min_invoice_value},
            {QStringLiteral("discount_type"), sc.discount_type},
            {QStringLiteral("discount_value"), sc.discount_value},
            {QStringLiteral("product_codes"), QVariant(linked.value(*sc.id))}};
        // A scheme without expiry leaves the key out instead of sending an empty date.
        if (sc.expiry_date.isValid())
            entry.insert(QStringLiteral("expiry_date"), sc.expiry_date.toString(QStringLiteral("yyyy-MM-dd")));
        plan.entries << entry;
    }
    return plan;
}

SchemeUploadOutcome send_scheme_upload(const SchemeUploadPlan& plan) {
    SchemeUploadOutcome out;
    try {
        const firebase::UploadResult r = firebase::upload_schemes_to_firebase(plan.entries, plan.company_code);
        out.uploaded = r.uploaded;
        out.errors = r.errors;
        // Only a complete failure becomes the main error. If 3 of 5 schemes go up, `error` stays
        // empty and the failures are found in `errors`.
        if (r.uploaded == 0 && !r.first_failure.isEmpty()) out.error = r.first_failure;
    } catch (const firebase::FirebaseError& e) {
        // Failures of the call are turned into text here, so the caller reads the outcome and
        // needs no handler of its own for them.
        out.error = e.message();
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

}  // namespace orva::partners
