/*
 * Turns workbook rows into stored customers and suppliers, and marks beforehand which rows would
 * update an existing party. Preview and import use the same match. An import checks access, then
 * hands run_units one Step per record; the step matches its record at write time, merges it over
 * the party found or an empty one, and stores the result. The prepared statements and the customer
 * type cache belong to the import function and are shared by its steps by reference, so they must
 * outlive the run.
 */
#include "core/data/party_import.h"

#include "core/access/guard.h"
#include "core/catalog/workbook.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"

namespace orva::imports {

namespace {

using database::first;
using database::get_in_company;

// Pairs each header spelling with the record key it fills; "pin code", "pincode" and "pin" all
// give pin_code. The rec[...] lookups below use the second member, so a key renamed here must be
// renamed there too.
std::vector<std::pair<QString, QString>> party_aliases(bool with_type) {
    std::vector<std::pair<QString, QString>> a = {
        {"id", "id"},           {"name", "name"},       {"email", "email"},
        {"phone", "phone"},     {"address", "address"}, {"city", "city"},
        {"state", "state"},     {"state code", "state_code"},
        {"pin code", "pin_code"}, {"pincode", "pin_code"}, {"pin", "pin_code"},
        {"country", "country"}, {"gstin", "gstin"},     {"pan", "pan"},
        {"opening balance", "opening_balance"},         {"balance", "opening_balance"},
    };
    if (with_type) {
        a.emplace_back("customer type", "customer_type");
        a.emplace_back("type", "customer_type");
    }
    return a;
}

// The statements an import runs for every record, prepared once on the run's connection.
template <class P>
struct PartyStatements {
    // Stays empty until a record has to be matched by phone, so a run matched wholly by id never
    // prepares it.
    std::optional<database::Statement> by_phone;
    std::optional<database::BulkInsert<P>> add;
};

// An id cell that is not a whole number, or names a party outside the company, does not end the
// search: the phone is tried next. With `run` the phone query is the run's prepared one; without
// it, as in the preview, the lookup goes through first().
template <class P>
std::optional<P> find_party(Session& s, qint64 company_id, const Record& rec, PartyStatements<P>* run = nullptr) {
    const QVariant id = rec["id"];
    if (!is_blank(id))
        if (const auto n = whole_of(id))
            if (auto p = get_in_company<P>(s, *n, company_id)) return p;
    const QString phone = trimmed_text(rec["phone"]);
    // Without this test a row lacking a phone would be looked up by an empty text and could match
    // a party stored with one.
    if (phone.isEmpty()) return std::nullopt;
    // The unary plus keeps SQLite from using an index on company_id for this term, so an index on
    // phone, if there is one, is preferred. The rows found are the same either way.
    const QString where = QStringLiteral("phone = ? AND +company_id = ?");
    if (!run) return first<P>(s, where, {phone, company_id});
    if (!run->by_phone)
        run->by_phone.emplace(s, QStringLiteral("SELECT id FROM \"%1\" WHERE %2 ORDER BY id LIMIT 1").arg(P::table().name, where));
    const QVariant found = run->by_phone->scalar({phone, company_id});
    if (found.isNull()) return std::nullopt;
    return database::get<P>(s, found.toLongLong());
}

// Writes the party: a new one through the run's prepared insert.
template <class P>
void store_party(Session& s, P& p, PartyStatements<P>& run) {
    // A party that was found carries its id and a fresh one has none, which decides between update
    // and insert.
    if (p.id) {
        database::update(s, p);
        return;
    }
    if (!run.add) run.add.emplace(s);
    run.add->add(p);
}

// A text field: a new party takes the cell; a stored one keeps its value when the cell is blank.
QString merged(const Record& rec, const char* key, const QString& stored, bool matched) {
    // With "Pune " stored and a blank cell, a matched party ends up with "Pune"; a new party never
    // looks at `stored`.
    const QVariant v = rec[QLatin1String(key)];
    if (!matched || !is_blank(v)) return text_or_null(trimmed_text(v));
    return text_or_null(stored.trimmed());
}

// The fields customers and suppliers share, set on `p` from the record.
template <class P>
void fill_party(P& p, const Record& rec, bool matched) {
    p.name = trimmed_text(rec["name"]);
    p.email = merged(rec, "email", p.email, matched);
    p.phone = merged(rec, "phone", p.phone, matched);
    p.address = merged(rec, "address", p.address, matched);
    p.city = merged(rec, "city", p.city, matched);
    p.state = merged(rec, "state", p.state, matched);
    // p.state has to be merged before this, because the code is checked against the state the
    // party will have. When the row gives only one of the two, the stored other half of a matched
    // party takes part in the check; when it gives neither, the stored code is kept without one.
    const QString code = merged(rec, "state_code", p.state_code, matched);
    if (!is_blank(rec["state"]) || !is_blank(rec["state_code"]))
        p.state_code = text_or_null(checked_state_code(p.state, code));
    else
        p.state_code = code;
    p.pin_code = merged(rec, "pin_code", p.pin_code, matched);
    p.gstin = merged(rec, "gstin", p.gstin, matched);
    p.pan = merged(rec, "pan", p.pan, matched);
    const QVariant country = rec["country"];
    if (!is_blank(country)) p.country = trimmed_text(country);
    else if (!matched || p.country.trimmed().isEmpty()) p.country = QStringLiteral("India");
    else p.country = p.country.trimmed();
    // A new party without a balance starts at 0. A matched one changes only when the sheet has the
    // column and the cell is filled, so a sheet without balances leaves the stored ones alone.
    if (!matched) p.opening_balance = number_of(rec["opening_balance"], 0.0, QStringLiteral("Opening Balance"));
    else if (rec.has("opening_balance") && !is_empty(rec["opening_balance"]))
        p.opening_balance = number_of(rec["opening_balance"], 0.0, QStringLiteral("Opening Balance"));
    // Looks at the final value, typed or kept, and throws before store_party is reached.
    if (auto why = bounds::Check().balance(QStringLiteral("Opening Balance"), p.opening_balance).refusal())
        throw RowRefused(*why);
}

// Nothing is written here, so rows are not matched with each other: two rows with the same new
// phone are both marked false, while the import finds the first one when it writes the second.
template <class P>
std::vector<bool> preview(qint64 company_id, const Records& records) {
    Session s;
    std::vector<bool> out;
    out.reserve(records.size());
    for (const Record r : records) out.push_back(find_party<P>(s, company_id, r).has_value());
    return out;
}

// A cell that trims to nothing also counts as blank, so the name is never empty and a type can be
// looked up or made by it.
QString type_name_of(const Record& rec) {
    const QVariant v = rec["customer_type"];
    const QString t = trimmed_text(v);
    return is_blank(v) || t.isEmpty() ? QStringLiteral("Retail") : t;
}

}  // namespace

const Layout& customer_layout() {
    static const Layout l{party_aliases(true), false, {QStringLiteral("name")}, true};
    return l;
}
const Layout& supplier_layout() {
    static const Layout l{party_aliases(false), false, {QStringLiteral("name")}, true};
    return l;
}

std::optional<Customer> find_existing_customer(Session& s, qint64 company_id, const Record& rec) {
    return find_party<Customer>(s, company_id, rec);
}
std::optional<Supplier> find_existing_supplier(Session& s, qint64 company_id, const Record& rec) {
    return find_party<Supplier>(s, company_id, rec);
}

std::vector<bool> preview_customers(qint64 company_id, const Records& records) {
    return preview<Customer>(company_id, records);
}
std::vector<bool> preview_suppliers(qint64 company_id, const Records& records) {
    return preview<Supplier>(company_id, records);
}

RunResult import_customers(const Records& records, qint64 company_id, const std::optional<User>& user,
                           const Progress& progress) {
    if (auto a = access::guard("import_customers", user, company_id, "customers", "import", QStringLiteral("import customers")); !a)
        return refused_run(int(records.size()), a.error);
    PartyStatements<Customer> statements;
    // Customer types by name, as earlier records of the run stored them.
    QHash<QString, qint64> types;
    // Taken once, so the customers of one run share the same updated_at.
    const QDateTime now = clock::now_local();
    return run_units(
        int(records.size()),
        [&](int i) {
            const Record rec = records[size_t(i)];
            const QString type_name = type_name_of(rec);
            // Holds the cached id, or 0 while the name is not cached; prepare then fills it in and
            // write reads it. The closures are separate objects that outlive this call, so they
            // share the value through a pointer.
            auto type_id = std::make_shared<qint64>(types.value(type_name));
            Step u;
            u.label = QStringLiteral("Row %1").arg(rec.row);
            if (!types.contains(type_name)) {
                // Made inside the record's savepoint: a record that fails keeps no type of its own.
                u.prepare = [type_name, company_id, type_id](Session& s) {
                    // A name missing from the cache may still be stored from before the run, so it
                    // is looked up before a type is added.
                    auto t = first<CustomerType>(s, QStringLiteral("name = ? AND +company_id = ?"), {type_name, company_id});
                    if (!t) {
                        CustomerType nt;
                        nt.name = type_name;
                        nt.company_id = company_id;
                        database::insert(s, nt);
                        t = nt;
                    }
                    *type_id = *t->id;
                };
                // Cached here and not in prepare, so that the id of a type undone with its failed
                // record is not handed to later records.
                u.written = [&types, type_name, type_id] { types.insert(type_name, *type_id); };
            }
            u.write = [rec, &statements, &now, type_name, type_id, company_id](Session& s) {
                // Matched now rather than when the step is built, so a customer added by an
                // earlier row with the same phone is updated instead of added again.
                auto found = find_party<Customer>(s, company_id, rec, &statements);
                Customer c = found.value_or(Customer{});
                fill_party(c, rec, found.has_value());
                c.customer_type = type_name;
                c.customer_type_id = *type_id;
                if (!found) c.company_id = company_id;
                c.orva_uploaded = false;
                c.updated_at = now;
                store_party(s, c, statements);
            };
            return u;
        },
        progress);
}

RunResult import_suppliers(const Records& records, qint64 company_id, const std::optional<User>& user,
                           const Progress& progress) {
    if (auto a = access::guard("import_suppliers", user, company_id, "suppliers", "import", QStringLiteral("import suppliers")); !a)
        return refused_run(int(records.size()), a.error);
    PartyStatements<Supplier> statements;
    return run_units(
        int(records.size()),
        [&](int i) {
            const Record rec = records[size_t(i)];
            Step u;
            u.label = QStringLiteral("Row %1").arg(rec.row);
            // Suppliers have no type to make first, so the step sets neither prepare nor written.
            // `rec` is copied because the closure outlives this call.
            u.write = [rec, &statements, company_id](Session& s) {
                auto found = find_party<Supplier>(s, company_id, rec, &statements);
                Supplier p = found.value_or(Supplier{});
                fill_party(p, rec, found.has_value());
                if (!found) p.company_id = company_id;
                store_party(s, p, statements);
            };
            return u;
        },
        progress);
}

// Cells go by position, so each row must list its values in header order. State codes are texts,
// which keeps the leading zero of "07".
bool write_customer_sample(const QString& path, QString* error) {
    // After the example customer, the two parties the invoice sample bills, so that the samples
    // imported in turn (customers, products, invoices) land every invoice.
    return write_sample_sheet(path, QStringLiteral("Customers"),
                        {"Name", "Email", "Phone", "Address", "City", "State", "State Code", "PIN Code", "Country",
                         "GSTIN", "PAN", "Customer Type", "Opening Balance"},
                        {{"Rahul Sharma", "rahul@example.com", "9876543210", "12 Connaught Place", "Delhi", "Delhi", "07",
                          "110001", "India", "07ABCDE1234F1Z5", "ABCDE1234F", "Retail", 0.0},
                         {"Sharma Stores", "sharma.stores@example.com", "9876543211", "4 Chandni Chowk", "Delhi", "Delhi",
                          "07", "110006", "India", "07AAAPS1234C1Z2", "AAAPS1234C", "Retail", 0.0},
                         {"Gupta Traders", "gupta.traders@example.com", "9876543212", "18 Karol Bagh", "Delhi", "Delhi",
                          "07", "110005", "India", "07AAAPG5678D1Z9", "AAAPG5678D", "Wholesale", 0.0}},
                        error);
}

bool write_supplier_sample(const QString& path, QString* error) {
    return write_sample_sheet(path, QStringLiteral("Suppliers"),
                        {"Name", "Email", "Phone", "Address", "City", "State", "State Code", "PIN Code", "Country",
                         "GSTIN", "PAN", "Opening Balance"},
                        {{"Mehta Trading Co", "sales@example.com", "9123456780", "45 Marine Lines", "Mumbai",
                          "Maharashtra", "27", "400001", "India", "27ABCDE1234F1Z5", "ABCDE1234F", 0.0}},
                        error);
}

}  // namespace orva::imports
