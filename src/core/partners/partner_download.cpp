/*
 * Copies a partner's catalogue or discount schemes, fetched through the Firebase service, into the
 * database of one company. Both downloads pass the access guard, take the company's busy mark,
 * fetch, and only then write. Writing runs in an outer session with a nested one for each entry,
 * so a database error costs that entry alone and becomes a line in the result's errors. Masters
 * are stored before products, because products refer to them by name and look up their
 * identifiers; schemes add the masters they lack themselves. The counts gathered on the way feed
 * the summary texts at the end.
 */
#include "core/partners/partner_download.h"

#include "core/access/guard.h"
#include "core/cloud/firebase_service.h"
#include "core/db/database.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <cmath>
#include <tuple>

namespace orva::partners {

namespace {

// One download per company at a time: a dialog closed mid-way lets its worker finish, and a new
// dialog must not write the same records beside it.
QMutex g_busy_mutex;
// Companies with a download running, read and changed only under g_busy_mutex. Product and scheme
// downloads share it, so they also exclude each other within a company.
QSet<qint64> g_busy;

// Marks the company busy for the guard's lifetime. The mutex is held only while the set is
// touched, not during the download, so different companies can download at the same time.
class BusyGuard {
public:
    explicit BusyGuard(qint64 company_id) : company_id_(company_id) {
        QMutexLocker lock(&g_busy_mutex);
        // Throwing from the constructor means the destructor never runs for this object, so the
        // mark of the download already running stays in place.
        if (g_busy.contains(company_id)) throw DownloadBusy();
        g_busy.insert(company_id);
    }
    ~BusyGuard() {
        QMutexLocker lock(&g_busy_mutex);
        g_busy.remove(company_id_);
    }
    // A copy would clear the mark when the first of the two is destroyed, while the download is
    // still running.
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    qint64 company_id_;
};

// ---- checks of remote values

constexpr int MAX_NAME = 200;
constexpr int MAX_MASTER_NAME = 100;
constexpr int MAX_CODE = 100;
constexpr int MAX_HSN = 20;
constexpr double MAX_RATE = 1e9;

// Why a remote text cannot be stored, or empty.
QString text_problem(const QString& text, int max_length, const char* what) {
    // QString::size counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two.
    if (text.size() > max_length)
        return QStringLiteral("%1 is longer than %2 characters").arg(QString::fromLatin1(what)).arg(max_length);
    if (database::holds_nul(text)) return QStringLiteral("%1 holds a character that cannot be stored").arg(QString::fromLatin1(what));
    return {};
}

// Both ends are included; NaN and the infinities fail.
bool in_range(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

// A number of a remote list entry: the default when absent, nothing when it is not a number.
std::optional<double> number_of(const QVariantMap& map, const QString& key, double fallback) {
    // A missing key gives an invalid QVariant and so the fallback. A value that is present but of
    // another type, even the text "12", gives nullopt instead of being converted.
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull()) return fallback;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

// Returns the first problem found, or an empty string when the product may be written. It must run
// before write_product, which relies on its checks of the further units.
QString product_problem(const QVariantMap& p, const QString& code) {
    const QString name = p.value(QStringLiteral("name")).toString();
    if (name.trimmed().isEmpty()) return QStringLiteral("the product has no name");
    // A missing field reads as empty text and passes here; the name's own presence was tested
    // above. The code arrives already trimmed, the other texts are measured as received.
    for (const auto& [text, max, what] : {std::tuple{name, MAX_NAME, "the name"},
                                          std::tuple{code, MAX_CODE, "the code"},
                                          std::tuple{p.value(QStringLiteral("category_name")).toString(), MAX_MASTER_NAME, "the category"},
                                          std::tuple{p.value(QStringLiteral("base_unit_name")).toString(), MAX_MASTER_NAME, "the unit"},
                                          std::tuple{p.value(QStringLiteral("product_company_name")).toString(), MAX_MASTER_NAME, "the product company"},
                                          std::tuple{p.value(QStringLiteral("hsn_code")).toString(), MAX_HSN, "the HSN code"}})
        if (const QString problem = text_problem(text, max, what); !problem.isEmpty()) return problem;
    // An absent rate reads as 0, which is within the range.
    for (const char* key : {"sale_rate", "sale_rate_ex_gst", "purchase_rate", "purchase_rate_ex_gst", "mrp"})
        if (!in_range(p.value(QString::fromLatin1(key)).toDouble(), 0.0, MAX_RATE))
            return QStringLiteral("%1 is not a rate from 0 to %2").arg(QString::fromLatin1(key)).arg(MAX_RATE, 0, 'f', 0);
    if (!in_range(p.value(QStringLiteral("tax_percentage")).toDouble(), 0.0, 100.0))
        return QStringLiteral("tax_percentage is not a number from 0 to 100");
    for (const QVariant& item : p.value(QStringLiteral("multi_units")).toList()) {
        // toMap() on any other type would give an empty map, and that would pass the checks below
        // with the defaults 1, 0 and 0.
        if (item.typeId() != QMetaType::QVariantMap) return QStringLiteral("a further unit is not readable");
        const QVariantMap m = item.toMap();
        const auto conversion = number_of(m, QStringLiteral("conversion_rate"), 1.0);
        const auto rate = number_of(m, QStringLiteral("sale_rate"), 0.0);
        const auto rate_ex = number_of(m, QStringLiteral("sale_rate_ex_gst"), 0.0);
        // Zero is refused here although in_range accepts it. An absent conversion rate becomes 1
        // and passes, 0 is refused, and a text gives nullopt and is refused.
        if (!conversion || !(*conversion > 0.0) || !in_range(*conversion, 0.0, MAX_RATE))
            return QStringLiteral("a further unit has no valid conversion rate");
        if (!rate || !rate_ex || !in_range(*rate, 0.0, MAX_RATE) || !in_range(*rate_ex, 0.0, MAX_RATE))
            return QStringLiteral("a further unit has no valid rate");
    }
    return {};
}

// The counterpart of product_problem for schemes: the first problem found, or empty. The name is
// the trimmed one that will be stored, and store_scheme has already turned away blank ones.
QString scheme_problem(const QVariantMap& e, const QString& name) {
    for (const auto& [text, max, what] :
         {std::tuple{name, MAX_NAME, "the name"},
          std::tuple{e.value(QStringLiteral("category_name")).toString(), MAX_MASTER_NAME, "the category"},
          std::tuple{e.value(QStringLiteral("customer_type_name")).toString(), MAX_MASTER_NAME, "the customer type"}})
        if (const QString problem = text_problem(text, max, what); !problem.isEmpty()) return problem;
    const QString type = e.value(QStringLiteral("discount_type")).toString();
    const double value = e.value(QStringLiteral("discount_value")).toDouble();
    if (type == QLatin1String("percentage")) {
        // 0 is refused and 100 is accepted.
        if (!(value > 0.0) || !in_range(value, 0.0, 100.0)) return QStringLiteral("the discount is not a percentage above 0 and at most 100");
    } else if (type == QLatin1String("flat")) {
        if (!(value > 0.0) || !in_range(value, 0.0, 99999.0)) return QStringLiteral("the discount is not an amount above 0 and at most 99999");
    } else {
        return QStringLiteral("the discount type is neither percentage nor flat");
    }
    if (!in_range(e.value(QStringLiteral("min_invoice_value")).toDouble(), 0.0, 9999999.0))
        return QStringLiteral("the minimum invoice value is not a number from 0 to 9999999");
    // An expiry date is optional: blank text passes and is later stored as a null date. Given text
    // must be a real day, so 2025-02-30 is refused. take_remote_terms parses with the same
    // trimming and format, so the two must change together.
    const QString expiry = e.value(QStringLiteral("expiry_date")).toString().trimmed();
    if (!expiry.isEmpty() && !QDate::fromString(expiry, QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("the expiry date is not a date");
    const QVariantList codes = e.value(QStringLiteral("product_codes")).toList();
    if (codes.size() > firebase::QUERY_LIMIT) return QStringLiteral("it names too many products");
    // named_products compares codes as text, so an entry of another type is refused here rather
    // than converted.
    for (const QVariant& code : codes)
        if (code.typeId() != QMetaType::QString || code.toString().size() > MAX_CODE)
            return QStringLiteral("a product code is not readable");
    return {};
}

// Names of one master table of the company to identifiers; for equal names the later record wins.
QHash<QString, qint64> ids_by_name(Session& s, const QString& table, qint64 company_id,
                                   const QString& column = QStringLiteral("name")) {
    // Rows come in rising id order and insert() overwrites, so with ids 4 and 9 under one name the
    // map holds 9. Table and column are written into the SQL because identifiers cannot be bound;
    // they must come from the program, never from remote data. Keys match exactly, including case.
    QHash<QString, qint64> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, \"%2\" FROM \"%1\" WHERE company_id = ? ORDER BY id").arg(table, column),
                         {company_id});
    while (q.next()) out.insert(q.value(1).toString(), q.value(0).toLongLong());
    return out;
}

// Reports the whole part of done / count * 100, computed in double precision.
class Steps {
public:
    // The count must not be zero, since done() divides by it; both downloads return before
    // building Steps when nothing was fetched. The callback is held by reference and must outlive
    // this object.
    Steps(int count, const DownloadProgress& progress) : count_(count), progress_(progress) {}
    void done(const char* message) {
        // The message needs the places %1 and %2 for the position and the total. With 3 of 8
        // entries done the callback gets 37, the whole part of 37.5.
        ++done_;
        if (progress_)
            progress_(int(std::floor(double(done_) / double(count_) * 100.0)),
                      QString::fromUtf8(message).arg(done_).arg(count_));
    }
    // Moves the count on without a report, so a skipped entry still takes its share and the next
    // report includes it.
    void skip() { ++done_; }

private:
    int count_;
    int done_ = 0;
    const DownloadProgress& progress_;
};

// Works for record types with a name and a company_id. It does not commit: the new record stands
// or falls with the session passed in.
template <class R>
qint64 add_named(Session& s, const QString& name, qint64 company_id) {
    R rec;
    rec.name = name;
    rec.company_id = company_id;
    return database::insert(s, rec);
}

QString db_reason(const database::DbError& e) { return QString::fromStdString(e.reason()); }

// The company's masters as the product writes find them, read once after the masters are stored.
struct CatalogueIds {
    QHash<QString, qint64> categories, units, companies;
    // Kept as whole records, not as a name map, because products are matched to a tax rate by
    // percentage.
    std::vector<TaxRate> tax_rates;
};

// Call this after store_masters has committed, or products would not find the masters added in the
// same download.
CatalogueIds catalogue_ids(Session& s, qint64 company_id) {
    return {ids_by_name(s, Category::table().name, company_id), ids_by_name(s, Unit::table().name, company_id),
            ids_by_name(s, ProductCompany::table().name, company_id),
            database::select<TaxRate>(s, QStringLiteral("company_id = ?"), {company_id})};
}

// A missing name gives an empty Id, which callers use to tell "not in this company" from a real
// identifier.
Id id_named(const QHash<QString, qint64>& map, const QString& name) {
    const auto it = map.constFind(name);
    return it == map.constEnd() ? Id{} : Id{*it};
}

// One list of names: each missing name is added once, in its own savepoint.
template <class R>
void add_missing_names(Session& s, qint64 company_id, const QStringList& names, const char* label, const char* message,
                       int& added, Steps& steps, QStringList& errors) {
    // Read once and then kept up to date in the loop, so a name that the partner lists twice is
    // added only the first time.
    QHash<QString, qint64> have = ids_by_name(s, R::table().name, company_id);
    for (const QString& name : names) {
        if (const QString problem = text_problem(name, MAX_MASTER_NAME, "the name"); !problem.isEmpty()) {
            errors << QStringLiteral("%1 '%2': %3").arg(QString::fromLatin1(label), name.left(MAX_MASTER_NAME), problem);
        } else if (!have.contains(name)) {
            try {
                // The nested session is destroyed before the catch block runs, so a failed insert
                // ends uncommitted and the loop goes on with the next name.
                Session entry;
                const qint64 id = add_named<R>(entry, name, company_id);
                entry.commit();
                // Only after the commit: if that throws, the name is not taken for present, and a
                // repeat of it in the list is tried again.
                have.insert(name, id);
                ++added;
            } catch (const database::DbError& e) {
                errors << QStringLiteral("%1 '%2': %3").arg(QString::fromLatin1(label), name, db_reason(e));
            }
        }
        // Reached for added, present and refused names alike, so the progress count matches the
        // total given to Steps.
        steps.done(message);
    }
}

// Works like add_missing_names but also carries a percentage. A rate whose name the company
// already has is left alone, even if the partner's percentage differs.
void add_missing_tax_rates(Session& s, qint64 company_id, const QList<QVariantMap>& remote_rates, Steps& steps,
                           ProductDownloadResult& r) {
    QHash<QString, qint64> rates = ids_by_name(s, TaxRate::table().name, company_id);
    for (const QVariantMap& rate : remote_rates) {
        const QString name = rate.value(QStringLiteral("name")).toString();
        const double percentage = rate.value(QStringLiteral("percentage")).toDouble();
        QString problem = text_problem(name, MAX_MASTER_NAME, "the name");
        if (problem.isEmpty() && !in_range(percentage, 0.0, 100.0))
            problem = QStringLiteral("the percentage is not a number from 0 to 100");
        if (!problem.isEmpty()) {
            r.errors << QStringLiteral("TaxRate '%1': %2").arg(name.left(MAX_MASTER_NAME), problem);
        } else if (!rates.contains(name)) {
            try {
                Session entry;
                TaxRate t;
                t.name = name;
                t.percentage = percentage;
                t.company_id = company_id;
                rates.insert(name, database::insert(entry, t));
                entry.commit();
                ++r.tax_rates_added;
            } catch (const database::DbError& e) {
                r.errors << QStringLiteral("TaxRate '%1': %2").arg(name, db_reason(e));
            }
        }
        steps.done("Importing tax rates… (%1/%2)");
    }
}

// One outer session spans the four lists, and the savepoints inside it last only through the
// commit at the end. The counts and errors go straight into the result.
void store_masters(qint64 company_id, const firebase::MasterData& masters, Steps& steps, ProductDownloadResult& r) {
    Session s;
    add_missing_names<Category>(s, company_id, masters.categories, "Category", "Importing categories… (%1/%2)",
                                r.categories_added, steps, r.errors);
    add_missing_names<Unit>(s, company_id, masters.units, "Unit", "Importing units… (%1/%2)", r.units_added, steps,
                            r.errors);
    add_missing_names<ProductCompany>(s, company_id, masters.product_companies, "ProductCompany",
                                      "Importing product companies… (%1/%2)", r.companies_added, steps, r.errors);
    add_missing_tax_rates(s, company_id, masters.tax_rates, steps, r);
    s.commit();
}

// The partner's figures over the stored product; a master the company lacks keeps the stored one.
void take_remote_fields(Product& prod, const QVariantMap& p, const CatalogueIds& ids, bool existing) {
    // Expects a product that has passed product_problem. It leaves the code, the company and the
    // opening stock untouched.
    prod.name = p.value(QStringLiteral("name")).toString();
    const Id category = id_named(ids.categories, p.value(QStringLiteral("category_name")).toString());
    const Id unit = id_named(ids.units, p.value(QStringLiteral("base_unit_name")).toString());
    const Id maker = id_named(ids.companies, p.value(QStringLiteral("product_company_name")).toString());
    // A master that is found replaces the stored one. One that is not found, because the name is
    // empty or its insert failed, leaves an existing product's reference as it was and a new
    // product's empty. The same holds for the unit and the maker.
    if (category || !existing) prod.category_id = category;
    if (unit || !existing) prod.base_unit_id = unit;
    if (maker || !existing) prod.product_company_id = maker;
    // Unlike the references, the rates are always overwritten, so an absent remote rate sets the
    // stored one to 0.
    prod.sale_rate = p.value(QStringLiteral("sale_rate")).toDouble();
    prod.sale_rate_ex_gst = p.value(QStringLiteral("sale_rate_ex_gst")).toDouble();
    prod.purchase_rate = p.value(QStringLiteral("purchase_rate")).toDouble();
    prod.purchase_rate_ex_gst = p.value(QStringLiteral("purchase_rate_ex_gst")).toDouble();
    prod.mrp = p.value(QStringLiteral("mrp")).toDouble();
    const QString hsn = p.value(QStringLiteral("hsn_code")).toString();
    // An empty HSN code from the partner does not wipe one the company has already entered.
    if (!hsn.isEmpty()) prod.hsn_code = hsn;
    else if (!existing) prod.hsn_code = QString();
    prod.tax_percentage = p.value(QStringLiteral("tax_percentage")).toDouble();
    Id rate;
    // Percentages are compared with a tolerance because they are doubles: 18.0 matches a stored
    // 18.005 but not 18.5. The first match in the order of the select wins, whatever its name.
    for (const TaxRate& t : ids.tax_rates)
        if (std::fabs(t.percentage - prod.tax_percentage) < 0.01) {
            rate = t.id;
            break;
        }
    // With no matching rate an existing product keeps its reference, though its tax_percentage has
    // already been replaced above.
    if (rate || !existing) prod.tax_rate_id = rate;
}

// The product's further units become the partner's, those in units the company lacks left out.
int replace_multi_units(Session& entry, qint64 product_id, const QVariantMap& p, const CatalogueIds& ids,
                        qint64 company_id) {
    // The old rows go first and the new ones follow in the caller's savepoint, so a failing insert
    // brings the old rows back along with the product.
    database::remove_where<ProductMultiUnit>(entry, QStringLiteral("product_id = ?"), {product_id});
    int added = 0;
    for (const QVariant& item : p.value(QStringLiteral("multi_units")).toList()) {
        const QVariantMap m = item.toMap();
        const Id unit_id = id_named(ids.units, m.value(QStringLiteral("unit_name")).toString());
        // A row in an unknown unit is dropped without an error line; it just does not count in the
        // returned number.
        if (!unit_id) continue;
        ProductMultiUnit row;
        row.product_id = product_id;
        row.unit_id = *unit_id;
        // Dereferencing is valid only because product_problem tested the same keys and refused
        // non-numbers. A key added here needs its check there.
        row.conversion_rate = *number_of(m, QStringLiteral("conversion_rate"), 1.0);
        row.sale_rate = *number_of(m, QStringLiteral("sale_rate"), 0.0);
        row.sale_rate_ex_gst = *number_of(m, QStringLiteral("sale_rate_ex_gst"), 0.0);
        row.company_id = company_id;
        database::insert(entry, row);
        ++added;
    }
    return added;
}

// One checked product and its further units, in a savepoint of their own.
void write_product(const QVariantMap& p, const QString& code, const QString& shown, qint64 company_id,
                   const CatalogueIds& ids, ProductDownloadResult& r) {
    try {
        Session entry;
        // Products are matched by code within the company, so a changed name updates the product
        // instead of adding a second one.
        auto existing = database::first<Product>(entry, QStringLiteral("company_id = ? AND code = ?"), {company_id, code});
        Product prod = existing ? *existing : Product{};
        if (!existing) {
            prod.code = code;
            prod.company_id = company_id;
            // Set for new products only; an update leaves the company's own opening stock as it
            // is.
            prod.opening_stock_qty = 0.0;
        }
        take_remote_fields(prod, p, ids, existing.has_value());
        // Must come before the further units: they need prod.id, which a new product gets from
        // being saved.
        database::save(entry, prod);
        const int added_units = replace_multi_units(entry, *prod.id, p, ids, company_id);
        entry.commit();
        // Counted after the commit, so a product that failed adds nothing to the totals.
        // `existing` still shows the state before the save and picks the counter.
        ++(existing ? r.products_updated : r.products_added);
        r.multi_units_added += added_units;
    } catch (const database::DbError& e) {
        r.errors << QStringLiteral("Product '%1': %2").arg(shown, db_reason(e));
    }
}

// Walks the fetched products in one outer session: those without a code or with a problem are
// reported and left out, the rest go to write_product.
void store_products(qint64 company_id, const QList<QVariantMap>& products, Steps& steps, ProductDownloadResult& r) {
    Session s;
    const CatalogueIds ids = catalogue_ids(s, company_id);
    for (const QVariantMap& p : products) {
        // The name for error lines only: "?" when there is none, and cut so that an overlong
        // remote name cannot flood the message.
        const QString shown = p.value(QStringLiteral("name")).toString().isEmpty()
                                  ? QStringLiteral("?")
                                  : p.value(QStringLiteral("name")).toString().left(MAX_NAME);
        const QString code = p.value(QStringLiteral("code")).toString().trimmed();
        // The code is what a later download matches on, so a product without one cannot be stored.
        if (code.isEmpty()) {
            r.errors << QStringLiteral("Product '%1' has no code — skipped.").arg(shown);
            steps.skip();
            continue;
        }
        if (const QString problem = product_problem(p, code); !problem.isEmpty())
            r.errors << QStringLiteral("Product '%1': %2 — skipped.").arg(shown, problem);
        else
            write_product(p, code, shown, company_id, ids, r);
        steps.done("Importing products… (%1/%2)");
    }
    s.commit();
}

// The company's masters and products as the scheme writes find them; masters a scheme adds join
// the maps only once its savepoint is committed.
struct SchemeLookups {
    // Passed by reference from scheme to scheme, so a category or customer type added for one
    // scheme is found by the next in the same run.
    QHash<QString, qint64> categories, types;
    QHash<QString, qint64> products;  // by code
};

// The company's products a scheme names, each once, in the order named.
QList<qint64> named_products(const QVariantList& codes, const QHash<QString, qint64>& products) {
    // Unknown codes are dropped. For A, B, A where the company lacks B, the result holds the
    // identifier of A once.
    QList<qint64> out;
    for (const QVariant& code : codes) {
        const auto it = products.constFind(code.toString());
        if (it != products.constEnd() && !out.contains(*it)) out << *it;
    }
    return out;
}

// Masters one scheme's savepoint adds: found by name first, remembered for the maps on commit.
class NewMasters {
public:
    // The session must be the one the scheme is written in, so that masters added for a scheme
    // that fails are undone with it.
    NewMasters(Session& entry, qint64 company_id) : entry_(entry), company_id_(company_id) {}
    template <class R>
    Id named(QHash<QString, qint64>& map, const QString& name) {
        // No name means no restriction to a master, so nothing is added and the reference stays
        // empty.
        if (name.isEmpty()) return {};
        if (const auto it = map.constFind(name); it != map.constEnd()) return *it;
        const qint64 id = add_named<R>(entry_, name, company_id_);
        // The map itself is not changed yet, so asking again for the same new name before keep()
        // would insert it twice; write_scheme asks each map once. The stored pointer requires the
        // map to outlive this object.
        added_.push_back({&map, name, id});
        return id;
    }
    // Call only after the savepoint is committed. Earlier, a failure would leave identifiers of
    // undone records in the maps, and later schemes would refer to them.
    void keep() const {
        for (const Added& a : added_) a.map->insert(a.name, a.id);
    }

private:
    struct Added {
        QHash<QString, qint64>* map;
        QString name;
        qint64 id;
    };
    Session& entry_;
    qint64 company_id_;
    std::vector<Added> added_;
};

// Returned as a set so that the comparison with the new links ignores order.
QSet<qint64> linked_products(Session& entry, qint64 scheme_id) {
    QSet<qint64> out;
    for (const SchemeProduct& link : database::select<SchemeProduct>(entry, QStringLiteral("scheme_id = ?"), {scheme_id}))
        out.insert(link.product_id);
    return out;
}

// Remote terms are not applied unseen: only an unchanged scheme the user had active stays active.
bool keeps_its_terms(const Scheme& before, const Scheme& after, const QSet<qint64>& old_links,
                     const QSet<qint64>& new_links) {
    // Values are compared exactly, so any difference counts as a change. The name is left out
    // because it is what the two were matched by.
    return before.category_id == after.category_id && before.customer_type_id == after.customer_type_id &&
           before.min_invoice_value == after.min_invoice_value && before.discount_type == after.discount_type &&
           before.discount_value == after.discount_value && before.expiry_date == after.expiry_date &&
           old_links == new_links;
}

// Expects terms that scheme_problem has accepted. A blank expiry date gives a null QDate, which
// also clears a date stored before.
void take_remote_terms(Scheme& sc, const QVariantMap& e) {
    sc.min_invoice_value = e.value(QStringLiteral("min_invoice_value")).toDouble();
    sc.discount_type = e.value(QStringLiteral("discount_type")).toString();
    sc.discount_value = e.value(QStringLiteral("discount_value")).toDouble();
    sc.expiry_date = QDate::fromString(e.value(QStringLiteral("expiry_date")).toString().trimmed(),
                                       QStringLiteral("yyyy-MM-dd"));
}

// Deletes and inserts in the caller's savepoint, so a failure leaves the old links. An empty list
// leaves the scheme with no links at all.
void replace_links(Session& entry, qint64 scheme_id, const QList<qint64>& product_ids) {
    database::remove_where<SchemeProduct>(entry, QStringLiteral("scheme_id = ?"), {scheme_id});
    for (qint64 product_id : product_ids) {
        SchemeProduct link;
        link.scheme_id = scheme_id;
        link.product_id = product_id;
        database::insert(entry, link);
    }
}

// One checked scheme, its masters and its links, in a savepoint of their own.
void write_scheme(const QVariantMap& e, const QString& name, const QString& shown, const QList<qint64>& product_ids,
                  qint64 company_id, SchemeLookups& ids, SchemeDownloadResult& r) {
    try {
        Session entry;
        NewMasters masters(entry, company_id);
        // Unlike products, which only look masters up, a scheme creates a missing category or
        // customer type, within its own savepoint.
        const Id category = masters.named<Category>(ids.categories, e.value(QStringLiteral("category_name")).toString());
        const Id type = masters.named<CustomerType>(ids.types, e.value(QStringLiteral("customer_type_name")).toString());
        // Matched by the trimmed name within the company, so a scheme renamed by the partner
        // arrives as a new one.
        const auto existing = database::first<Scheme>(entry, QStringLiteral("company_id = ? AND name = ?"), {company_id, name});
        // A copy, so that *existing still holds the old terms when they are compared with the new
        // ones below.
        Scheme sc = existing ? *existing : Scheme{};
        QSet<qint64> old_links;
        if (existing) {
            // Read before replace_links deletes these rows; afterwards the old links could no
            // longer be compared.
            old_links = linked_products(entry, *sc.id);
        } else {
            sc.name = name;
            sc.company_id = company_id;
        }
        // Set even when empty, so a scheme the partner no longer ties to a category loses its
        // stored one.
        sc.category_id = category;
        sc.customer_type_id = type;
        take_remote_terms(sc, e);
        const QSet<qint64> new_links(product_ids.begin(), product_ids.end());
        // A new scheme is stored inactive. An existing one stays active only if it was active,
        // nothing changed and the partner has it active: a discount going from 10 to 12 switches
        // it off. Testing `existing` first also protects the dereferences after it.
        sc.is_active = existing && keeps_its_terms(*existing, sc, old_links, new_links) && existing->is_active &&
                       e.value(QStringLiteral("is_active")).toBool();
        database::save(entry, sc);
        replace_links(entry, *sc.id, product_ids);
        entry.commit();
        // After the commit and before the next scheme, so the maps gain only masters that were
        // really stored.
        masters.keep();
        ++(existing ? r.schemes_updated : r.schemes_added);
        r.links_created += int(product_ids.size());
        // Counts schemes that are inactive after the save, including those that were inactive
        // before it.
        if (!sc.is_active) ++r.stored_inactive;
    } catch (const database::DbError& err) {
        r.errors << QStringLiteral("Scheme '%1': %2").arg(shown, db_reason(err));
    }
}

// Checks one remote scheme and writes it, or reports why it is skipped.
void store_scheme(const QVariantMap& e, qint64 company_id, SchemeLookups& ids, Steps& steps, SchemeDownloadResult& r) {
    const QString received = e.value(QStringLiteral("name")).toString();
    const QString name = received.trimmed();
    const QString shown = received.isEmpty() ? QStringLiteral("?") : received.left(MAX_NAME);
    // A blank name is passed over without an error line, and only the progress count moves on.
    if (name.isEmpty()) {
        steps.skip();
        return;
    }
    if (const QString problem = scheme_problem(e, name); !problem.isEmpty()) {
        r.errors << QStringLiteral("Scheme '%1': %2 — skipped.").arg(shown, problem);
    } else {
        const QVariantList codes = e.value(QStringLiteral("product_codes")).toList();
        // If only some of the codes are known, the scheme is written for those products alone. An
        // empty code list is let through and gives a scheme without links.
        const QList<qint64> product_ids = named_products(codes, ids.products);
        // A scheme meant for some products must never reach all of them.
        if (!codes.isEmpty() && product_ids.isEmpty())
            r.errors << QStringLiteral("Scheme '%1': none of its %2 product(s) is in this company — skipped.")
                            .arg(shown)
                            .arg(codes.size());
        else
            write_scheme(e, name, shown, product_ids, company_id, ids, r);
    }
    steps.done("Importing schemes… (%1/%2)");
}

}  // namespace

// Lists the suppliers that carry a partner code, through a read-only session. Sorting by id after
// name keeps the order of equal names stable.
QList<PartnerSupplier> partner_suppliers(qint64 company_id) {
    Session s(Session::Access::Read);
    QList<PartnerSupplier> out;
    for (const Supplier& sup : database::select<Supplier>(s, QStringLiteral("company_id = ? AND orva_code IS NOT NULL"),
                                                          {company_id}, QStringLiteral("name, id")))
        out << PartnerSupplier{sup.name, sup.orva_code};
    return out;
}

// False when the run produced only errors or nothing at all; product_summary uses this to decide
// whether there is a success to report.
bool ProductDownloadResult::stored_anything() const {
    return categories_added + units_added + companies_added + tax_rates_added + products_added + products_updated +
               multi_units_added >
           0;
}

ProductDownloadResult download_partner_products(const QString& partner_code, qint64 company_id,
                                                const std::optional<User>& user, const DownloadProgress& progress) {
    // A refusal comes back as an error line in an otherwise empty result, before the busy mark is
    // taken or anything is fetched.
    if (auto a = access::guard("download_partner_products", user, company_id, "products", "download",
                               QStringLiteral("download products"));
        !a) {
        ProductDownloadResult refused;
        refused.errors << a.error;
        return refused;
    }
    // Throws DownloadBusy to the caller if the company already has a download running; otherwise
    // the mark lasts until this function returns.
    BusyGuard busy(company_id);
    auto report = [&](int position, const QString& message) {
        if (progress) progress(position, message);
    };
    report(0, QStringLiteral("Downloading master data…"));
    // Both fetches finish before the first write, so a failure while fetching leaves the database
    // as it was.
    const firebase::MasterData masters = firebase::fetch_master_data_from_firebase(partner_code);
    report(5, QStringLiteral("Downloading products…"));
    const QList<QVariantMap> products = firebase::fetch_products_from_firebase(partner_code);

    ProductDownloadResult r;
    // Spans the masters and the products, because one Steps object counts through both store
    // functions. Leaving a list out would push the progress past 100.
    const int count = int(masters.categories.size() + masters.units.size() + masters.product_companies.size() +
                          masters.tax_rates.size() + products.size());
    if (count == 0) return r;
    Steps steps(count, progress);
    // Must commit before store_products, which reads the identifiers of these masters.
    store_masters(company_id, masters, steps, r);
    store_products(company_id, products, steps, r);
    if (progress) progress(100, QStringLiteral("Done!"));
    return r;
}

// Follows the same path as the product download, but with a single fetch and a single outer
// session for all schemes.
SchemeDownloadResult download_partner_schemes(const QString& partner_code, qint64 company_id,
                                              const std::optional<User>& user, const DownloadProgress& progress) {
    if (auto a = access::guard("download_partner_schemes", user, company_id, "schemes", "download",
                               QStringLiteral("download schemes"));
        !a) {
        SchemeDownloadResult refused;
        refused.errors << a.error;
        return refused;
    }
    BusyGuard busy(company_id);

    if (progress) progress(0, QStringLiteral("Downloading schemes from cloud…"));
    const QList<QVariantMap> entries = firebase::fetch_schemes_from_firebase(partner_code);
    SchemeDownloadResult r;
    if (entries.isEmpty()) return r;
    Steps steps(int(entries.size()), progress);

    Session s;
    // Read once for the whole run. Products are keyed by code here, since that is how schemes name
    // them, so the products should be downloaded before the schemes that refer to them.
    SchemeLookups ids{ids_by_name(s, Category::table().name, company_id), ids_by_name(s, CustomerType::table().name, company_id),
                      ids_by_name(s, Product::table().name, company_id, QStringLiteral("code"))};
    for (const QVariantMap& e : entries) store_scheme(e, company_id, ids, steps, r);
    s.commit();
    if (progress) progress(100, QStringLiteral("Done!"));
    return r;
}

// The heading gives the full number, but only the first five errors are listed: with seven errors
// it says 7 and shows 5. No errors give an empty string.
QString error_lines(const QStringList& errors) {
    if (errors.isEmpty()) return {};
    QStringList lines{QStringLiteral("⚠️ %1 error(s):").arg(errors.size())};
    for (const QString& e : errors.mid(0, 5)) lines << QStringLiteral("  • ") + e;
    return lines.join('\n');
}

namespace {
// Lines with a count of zero are left out. The empty second entry makes a blank line under the
// heading, and each text needs a %1 for its number.
QString summary(const QList<std::pair<int, const char*>>& counts, const QStringList& errors) {
    QStringList lines{QStringLiteral("✅  Download complete!"), QString()};
    for (const auto& [n, text] : counts)
        if (n != 0) lines << QString::fromUtf8(text).arg(n);
    QString out = lines.join('\n');
    if (!errors.isEmpty()) out += QStringLiteral("\n\n") + error_lines(errors);
    return out;
}
}  // namespace

// Empty when nothing was stored, even if there are errors; error_lines puts those into text by
// itself.
QString product_summary(const ProductDownloadResult& r) {
    if (!r.stored_anything()) return {};
    return summary({{r.products_added, "  🆕 %1 new product(s) added"},
                    {r.products_updated, "  🔄 %1 product(s) updated"},
                    {r.multi_units_added, "  📐 %1 multi-unit(s) imported"},
                    {r.categories_added, "  📁 %1 categor(ies) added"},
                    {r.units_added, "  📏 %1 unit(s) added"},
                    {r.companies_added, "  🏢 %1 product company(ies) added"},
                    {r.tax_rates_added, "  💰 %1 tax rate(s) added"}},
                   r.errors);
}

// Testing the two scheme counts is enough, since links and inactive schemes are counted only
// together with a stored scheme.
QString scheme_summary(const SchemeDownloadResult& r) {
    if (r.schemes_added + r.schemes_updated == 0) return {};
    return summary({{r.schemes_added, "  🆕 %1 new scheme(s) added"},
                    {r.schemes_updated, "  🔄 %1 scheme(s) updated"},
                    {r.links_created, "  🔗 %1 product mapping(s) resolved"},
                    {r.stored_inactive, "  ⏸ %1 scheme(s) stored inactive: check and activate them in the Scheme Master"}},
                   r.errors);
}

}  // namespace orva::partners
