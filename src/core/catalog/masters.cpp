/*
 * Reads, saves and deletes a company's master records: categories, units, product companies, tax
 * rates and warehouses. Saves and deletes first pass the access guard, then work in one session
 * and commit only at the end, so an early return leaves before the commit. Before deleting a
 * category, unit, product company or warehouse, the code runs a list of counting statements over
 * the records that may point at it, and refuses with a readable summary if any are found. Tax
 * rates are matched to products by percentage value instead of by id. Categories, units and
 * product companies share one set of functions that choose the record type from a kind value.
 */
#include "core/catalog/masters.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/common/money.h"

#include <charconv>
#include <cmath>

namespace orva::masters {

using database::Session;

// ---- usage

qint64 Usage::total() const {
    qint64 sum = 0;
    for (const auto& p : parts) sum += p.count;
    return sum;
}

namespace {

// One takes the singular and every other number the plural, so 1 gives "1 product" and 3 gives "3
// products".
QString counted(qint64 n, const QString& singular, const QString& plural) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? singular : plural);
}

// One kind of record that may point at a master row: the statement counts them for (id, company).
struct Reference {
    // Needs exactly two placeholders, the record id first and the company second, because
    // count_references binds them by position.
    QString sql;
    QString singular;
    QString plural;
};

// Runs in the caller's session, so a delete can count and remove within the same one. Kinds with a
// count of zero are left out, which is why callers may read an empty Usage as "nothing points at
// this record".
Usage count_references(Session& s, const std::vector<Reference>& refs, qint64 id, qint64 company_id) {
    Usage u;
    for (const auto& r : refs) {
        const qint64 n = s.scalar(r.sql, {id, company_id}).toLongLong();
        if (n > 0) u.parts.push_back({r.singular, r.plural, n});
    }
    return u;
}

// Products of the company whose `column` holds the id.
Reference product_ref(const QString& column) {
    // The column name becomes part of the SQL text and is not bound, so pass only fixed names from
    // the code, never typed text.
    return {QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2 = ? AND company_id = ?")
                .arg(Product::table().name, column),
            QStringLiteral("product"), QStringLiteral("products")};
}

// Document lines of the company's documents whose `column` holds the id, one count per line table.
// Lines carry no company of their own, so the header decides.
std::vector<Reference> document_line_refs(const QString& column) {
    std::vector<Reference> refs;
    // The count is of lines, not documents: one document with three lines in the same unit adds 3.
    // Each line table joins its own header through its parent column, and the placeholders keep
    // the order id, company.
    for (const auto& t : doc_kinds::line_tables())
        refs.push_back({QStringLiteral("SELECT count(*) FROM \"%1\" l JOIN \"%2\" h ON h.id = l.%3 "
                                       "WHERE l.%4 = ? AND h.company_id = ?")
                            .arg(t.lines, t.header, t.parent, column),
                        t.singular, t.plural});
    return refs;
}

// Lists where a record of the kind can be referenced; both name_usage and delete_name depend on
// it. A new column that points at one of these records must be added here, or a delete will not
// notice its use.
std::vector<Reference> name_refs(NameKind kind) {
    switch (kind) {
    case NameKind::Category:
        return {product_ref(QStringLiteral("category_id")),
                {QStringLiteral("SELECT count(*) FROM \"%1\" WHERE category_id = ? AND company_id = ?")
                     .arg(Scheme::table().name),
                 QStringLiteral("scheme"), QStringLiteral("schemes")}};
    case NameKind::Unit: {
        // A unit can be a product's base unit, one of its further units, or the unit on a document
        // line. The further units are reached through their product, which supplies the company
        // for the check.
        std::vector<Reference> refs{
            product_ref(QStringLiteral("base_unit_id")),
            {QStringLiteral("SELECT count(*) FROM \"%1\" m JOIN \"%2\" p ON p.id = m.product_id "
                            "WHERE m.unit_id = ? AND p.company_id = ?")
                 .arg(ProductMultiUnit::table().name, Product::table().name),
             QStringLiteral("further unit of a product"), QStringLiteral("further units of products")}};
        for (auto& r : document_line_refs(QStringLiteral("unit_id"))) refs.push_back(std::move(r));
        return refs;
    }
    case NameKind::ProductCompany:
        return {product_ref(QStringLiteral("product_company_id"))};
    }
    // Reached only by a kind without a case above. An empty list makes a record look unused and so
    // deletable, so a new kind needs its own case.
    return {};
}

QString in_use_message(const QString& what, const Usage& usage) {
    // Both texts go into one arg call, which fills the places in a single pass; a percent sign and
    // digit inside an inserted text are not taken for another place.
    return QStringLiteral("This %1 is used by %2.\nUpdate those records before deleting it.").arg(what, usage.describe());
}

// The search condition shared by every master list: the company, and the name containing the text.
struct Filter {
    QString where;
    QVariantList params;
};
Filter name_filter(qint64 company_id, const QString& search) {
    const QString text = search.trimmed();
    // The added "AND 0" makes the condition false for every row, so a search text holding a NUL
    // character finds nothing. The company is still bound because its placeholder remains.
    if (database::holds_nul(text)) return {QStringLiteral("company_id = ? AND 0"), {company_id}};
    if (text.isEmpty()) return {QStringLiteral("company_id = ?"), {company_id}};
    // The backslash is declared as the escape character for the pattern built by like_contains;
    // the pattern and this clause have to agree on it.
    return {QStringLiteral("company_id = ? AND name LIKE ? ESCAPE '\\'"), {company_id, database::like_contains(text)}};
}

// Trimmed, and null (stored as NULL) when nothing is left.
QString trimmed_or_null(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : t;
}

// Runs f with the record type of the kind.
template <class F>
auto with_kind(NameKind kind, F&& f) {
    // The empty record passed to f serves only to carry its type, which callers recover with
    // decltype. f must return the same type for each record type, since this function has a single
    // deduced return type. Category is handled after the switch, so a value without a case also
    // ends up there.
    switch (kind) {
    case NameKind::Unit: return f(Unit{});
    case NameKind::ProductCompany: return f(ProductCompany{});
    case NameKind::Category: break;
    }
    return f(Category{});
}

QString kind_word(NameKind kind) {
    switch (kind) {
    case NameKind::Unit: return QStringLiteral("unit");
    case NameKind::ProductCompany: return QStringLiteral("product company");
    case NameKind::Category: break;
    }
    return QStringLiteral("category");
}

// The module key of the kind and its word in a refusal.
const char* kind_module(NameKind kind) {
    switch (kind) {
    case NameKind::Unit: return "units";
    // The rights key is not the same as the wording shown to users: product companies are guarded
    // under "companies". Changing it would make the guard ask about another module.
    case NameKind::ProductCompany: return "companies";
    case NameKind::Category: break;
    }
    return "categories";
}
// The module its audit entries name, as the menus name its page.
QString kind_audit_module(NameKind kind) {
    switch (kind) {
    case NameKind::Unit: return QStringLiteral("Units");
    case NameKind::ProductCompany: return QStringLiteral("Product Companies");
    case NameKind::Category: break;
    }
    return QStringLiteral("Categories");
}

// "Unit 'BOX' was deleted.": the audit details of a deleted master record.
QString deleted_text(QString word, const QString& name) {
    // The word is taken by value so that its first letter can be raised here, while kind_word
    // stays lower case for use inside sentences. The empty check protects the access to the first
    // character.
    if (!word.isEmpty()) word[0] = word[0].toUpper();
    return QStringLiteral("%1 '%2' was deleted.").arg(word, name);
}

QString kind_plural(NameKind kind) {
    switch (kind) {
    case NameKind::Unit: return QStringLiteral("units");
    case NameKind::ProductCompany: return QStringLiteral("product companies");
    case NameKind::Category: break;
    }
    return QStringLiteral("categories");
}

}  // namespace

// Shared by the delete functions when the guard refuses: the usage stays empty and the guard's own
// text becomes the message.
DeleteOutcome denied(const QString& why) { return {DeleteStatus::Denied, {}, why}; }

// A single kind is named directly, as in "3 products". With several, the total comes first: 3
// products and 1 scheme give "4 records (3 products, 1 scheme)".
QString Usage::describe() const {
    if (parts.empty()) return QStringLiteral("no records");
    if (parts.size() == 1) return counted(parts[0].count, parts[0].singular, parts[0].plural);
    QStringList each;
    for (const auto& p : parts) each << counted(p.count, p.singular, p.plural);
    return QStringLiteral("%1 records (%2)").arg(total()).arg(each.join(QStringLiteral(", ")));
}

// ---- categories, units and product companies

QString stored_name(NameKind kind, const QString& typed) {
    const QString name = typed.trimmed();
    // Only units are upper-cased, so " box " is stored as "BOX", while a category of the same text
    // keeps its case as "box".
    return kind == NameKind::Unit ? name.toUpper() : name;
}

std::vector<NamedRow> list_names(NameKind kind, qint64 company_id, const QString& search) {
    return with_kind(kind, [&](auto tag) {
        using R = decltype(tag);
        Session s;
        const Filter f = name_filter(company_id, search);
        std::vector<NamedRow> rows;
        for (const R& r : database::select<R>(s, f.where, f.params, QStringLiteral("id"))) rows.push_back({*r.id, r.name});
        return rows;
    });
}

std::optional<QString> read_name(NameKind kind, qint64 id, qint64 company_id) {
    // The return type is spelled out because the two returns, a name and nullopt, would otherwise
    // deduce different types.
    return with_kind(kind, [&](auto tag) -> std::optional<QString> {
        using R = decltype(tag);
        Session s;
        if (auto r = database::get_in_company<R>(s, id, company_id)) return r->name;
        return std::nullopt;
    });
}

SaveOutcome save_name(NameKind kind, std::optional<qint64> id, qint64 company_id, const QString& typed,
                      const std::optional<User>& user) {
    // The checks below run on the form that will be stored, so a name of spaces alone counts as
    // empty.
    const QString name = stored_name(kind, typed);
    if (name.isEmpty()) return {false, NAME_REQUIRED, id};
    if (database::holds_nul(name)) return {false, NAME_HAS_NUL, id};
    // Whether an id was given decides which right is asked for, and the same word goes into the
    // text handed to the guard.
    const char* right = access::create_or_edit(bool(id));
    if (auto a = access::guard("save_name", user, company_id, kind_module(kind), right,
                               QStringLiteral("%1 %2").arg(right, kind_plural(kind)));
        !a)
        return {false, a.error, id};
    return with_kind(kind, [&](auto tag) -> SaveOutcome {
        using R = decltype(tag);
        Session s;
        R rec;
        if (id) {
            // Looking the record up by id and company together keeps an id of another company from
            // being changed; it is reported as gone.
            auto found = database::get_in_company<R>(s, *id, company_id);
            if (!found) return {false, RECORD_GONE, id};
            // Starting from the stored record keeps its other fields as they were; only the name
            // is replaced before the save.
            rec = *found;
        } else {
            rec.company_id = company_id;
        }
        rec.name = name;
        database::save(s, rec);
        s.commit();
        return {true, {}, rec.id};
    });
}

Usage name_usage(NameKind kind, qint64 id, qint64 company_id) {
    Session s;
    return count_references(s, name_refs(kind), id, company_id);
}

DeleteOutcome delete_name(NameKind kind, qint64 id, qint64 company_id, const std::optional<User>& user) {
    if (auto a = access::guard("delete_name", user, company_id, kind_module(kind), "delete",
                               QStringLiteral("delete ") + kind_plural(kind));
        !a)
        return denied(a.error);
    return with_kind(kind, [&](auto tag) -> DeleteOutcome {
        using R = decltype(tag);
        Session s;
        // The removal below goes by id alone, so this lookup is what ties the delete to the
        // company. It also keeps the name for the audit entry, which is written after the row has
        // been removed.
        const auto record = database::get_in_company<R>(s, id, company_id);
        if (!record) return {DeleteStatus::Gone, {}, {}};
        Usage usage = count_references(s, name_refs(kind), id, company_id);
        if (!usage.empty()) {
            // The message must be built before the return, because the usage is moved into the
            // outcome ahead of the message there.
            const QString message = in_use_message(kind_word(kind), usage);
            return {DeleteStatus::InUse, std::move(usage), message};
        }
        database::remove<R>(s, id);
        log_action(user, QStringLiteral("Delete"), kind_audit_module(kind), deleted_text(kind_word(kind), record->name),
                   company_id);
        s.commit();
        return {DeleteStatus::Deleted, {}, {}};
    });
}

// ---- tax rates

namespace {
// The finite check is needed because infinity equals its own truncation and would otherwise pass
// as whole.
bool is_whole(double v) { return std::isfinite(v) && v == std::trunc(v); }
}  // namespace

bool valid_tax_percentage(double percentage) { return std::isfinite(percentage) && percentage >= 0.0 && percentage <= 100.0; }

QString percentage_text(double percentage) {
    // Whole values are shown without decimals and others with two: 18 gives "18%", 12.5 gives
    // "12.50%".
    return (is_whole(percentage) ? fixed(percentage, 0) : fixed(percentage, 2)) + QLatin1Char('%');
}

QString percentage_short(double percentage) {
    char buf[64];
    // Writes the shortest digits that read back as the same double, so no rounding enters the
    // text. 12.5 stays "12.5", while 18 comes out as "18" and gets ".0" below. Text with an
    // exponent, infinity or NaN is left without that suffix. The buffer is well above the longest
    // such form, so the result code is not looked at.
    auto res = std::to_chars(buf, buf + sizeof buf, percentage);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    if (!text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan"))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QString> automatic_tax_name(const QString& current_name, double percentage) {
    const QString name = current_name.trimmed();
    // Nothing returned means the current name should stay. An empty name or one starting with "GST
    // " is replaced, so "GST 5%" at 12 becomes "GST 12%", whereas "Local 5%" is kept. The trailing
    // space in the prefix matters: "GSTX" is not matched.
    if (!name.isEmpty() && !name.startsWith(QStringLiteral("GST "))) return std::nullopt;
    return QStringLiteral("GST ") + percentage_text(percentage);
}

std::vector<TaxRate> list_tax_rates(qint64 company_id, const QString& search) {
    Session s;
    const Filter f = name_filter(company_id, search);
    // Sorted by percentage, with the id settling the order of rates that share one.
    return database::select<TaxRate>(s, f.where, f.params, QStringLiteral("percentage, id"));
}

std::optional<TaxRate> read_tax_rate(qint64 id, qint64 company_id) {
    Session s;
    return database::get_in_company<TaxRate>(s, id, company_id);
}

SaveOutcome save_tax_rate(std::optional<qint64> id, qint64 company_id, const QString& typed_name, double percentage,
                          const std::optional<User>& user) {
    const QString name = typed_name.trimmed();
    if (name.isEmpty()) return {false, NAME_REQUIRED, id};
    if (database::holds_nul(name)) return {false, NAME_HAS_NUL, id};
    if (!valid_tax_percentage(percentage)) return {false, TAX_PERCENTAGE_RANGE, id};
    const char* right = access::create_or_edit(bool(id));
    if (auto a = access::guard("save_tax_rate", user, company_id, "tax_master", right, QStringLiteral("%1 tax rates").arg(right));
        !a)
        return {false, a.error, id};
    Session s;
    // Exact comparison: = on text in SQLite is case-sensitive.
    auto same = database::first<TaxRate>(s, QStringLiteral("company_id = ? AND name = ?"), {company_id, name});
    // Finding the record itself is no conflict: saving rate 7 under its unchanged name finds id 7
    // and passes, while a new rate, having no id, is refused on any match.
    if (same && (!id || *same->id != *id))
        return {false, QStringLiteral("A tax rate with this name already exists."), id};
    TaxRate rec;
    if (id) {
        auto found = database::get_in_company<TaxRate>(s, *id, company_id);
        if (!found) return {false, RECORD_GONE, id};
        rec = *found;
    } else {
        rec.company_id = company_id;
    }
    rec.name = name;
    rec.percentage = percentage;
    database::save(s, rec);
    s.commit();
    return {true, {}, rec.id};
}

namespace {
qint64 products_with_percentage(Session& s, qint64 company_id, double percentage) {
    // Compares the percentage stored on the product, as an exact number; no rate id is involved.
    // Two rates of 18 in one company therefore both count the same products.
    return database::count<Product>(s, QStringLiteral("company_id = ? AND tax_percentage = ?"), {company_id, percentage});
}
}  // namespace

qint64 products_with_tax_percentage(qint64 company_id, double percentage) {
    Session s;
    return products_with_percentage(s, company_id, percentage);
}

DeleteOutcome delete_tax_rate(qint64 id, qint64 company_id, const std::optional<User>& user) {
    if (auto a = access::guard("delete_tax_rate", user, company_id, "tax_master", "delete", QStringLiteral("delete tax rates")); !a)
        return denied(a.error);
    Session s;
    auto rate = database::get_in_company<TaxRate>(s, id, company_id);
    if (!rate) return {DeleteStatus::Gone, {}, {}};
    // Since use is judged by percentage, a rate is held back by any product with that value, even
    // when another rate of the same percentage exists.
    const qint64 n = products_with_percentage(s, company_id, rate->percentage);
    if (n > 0) {
        Usage usage;
        usage.parts.push_back({QStringLiteral("product"), QStringLiteral("products"), n});
        // The fixed sentence first, then how many products carry the percentage.
        const QString count = n == 1 ? QStringLiteral("1 product carries this percentage.")
                                     : QStringLiteral("%1 products carry this percentage.").arg(n);
        // The percent sign after the first place is literal text, so a rate of 18 reads "Tax rate
        // 18.0%". The count is a finished sentence, already in singular or plural.
        const QString message = QStringLiteral("Tax rate %1% is used by one or more products. %2\n"
                                               "Update those products before deleting this rate.")
                                    .arg(percentage_short(rate->percentage), count);
        return {DeleteStatus::InUse, std::move(usage), message};
    }
    database::remove<TaxRate>(s, id);
    log_action(user, QStringLiteral("Delete"), QStringLiteral("Tax Master"), deleted_text(QStringLiteral("tax rate"), rate->name),
               company_id);
    s.commit();
    return {DeleteStatus::Deleted, {}, {}};
}

// ---- warehouses

QString warehouse_name_cell(const Warehouse& warehouse) {
    QStringList tags;
    // Both tags can apply at once, giving for example "Main (Default, Inactive)"; an active
    // warehouse that is not the default shows its bare name.
    if (warehouse.is_default) tags << QStringLiteral("Default");
    if (!warehouse.is_active) tags << QStringLiteral("Inactive");
    if (tags.isEmpty()) return warehouse.name;
    return QStringLiteral("%1 (%2)").arg(warehouse.name, tags.join(QStringLiteral(", ")));
}

std::vector<Warehouse> list_warehouses(qint64 company_id, const QString& search) {
    Session s;
    const Filter f = name_filter(company_id, search);
    return database::select<Warehouse>(s, f.where, f.params, QStringLiteral("id"));
}

std::optional<Warehouse> read_warehouse(qint64 id, qint64 company_id) {
    Session s;
    return database::get_in_company<Warehouse>(s, id, company_id);
}

namespace {
// With `except` set, that warehouse is left out, which answers whether any other default exists.
qint64 defaults_of(Session& s, qint64 company_id, std::optional<qint64> except = std::nullopt) {
    if (except)
        return database::count<Warehouse>(s, QStringLiteral("company_id = ? AND is_default = 1 AND id != ?"),
                                          {company_id, *except});
    return database::count<Warehouse>(s, QStringLiteral("company_id = ? AND is_default = 1"), {company_id});
}

std::vector<Reference> warehouse_refs() {
    std::vector<Reference> refs{product_ref(QStringLiteral("warehouse_id"))};
    for (auto& r : document_line_refs(QStringLiteral("warehouse_id"))) refs.push_back(std::move(r));
    return refs;
}

// Used both for the question asked beforehand and inside the delete itself, so the two apply the
// same rules. Allowed means only that nothing stands in the way; no row is removed here. The
// default is tested before use, so a default warehouse that is also in use gets the default
// message.
DeleteOutcome warehouse_delete_check(Session& s, qint64 id, qint64 company_id) {
    auto w = database::get_in_company<Warehouse>(s, id, company_id);
    if (!w) return {DeleteStatus::Gone, {}, {}};
    if (w->is_default)
        return {DeleteStatus::IsDefault, {},
                QStringLiteral("This is the company's default warehouse and cannot be deleted. "
                               "Set a different warehouse as default first.")};
    Usage usage = count_references(s, warehouse_refs(), id, company_id);
    if (!usage.empty()) {
        const QString message = in_use_message(QStringLiteral("warehouse"), usage);
        return {DeleteStatus::InUse, std::move(usage), message};
    }
    return {DeleteStatus::Allowed, {}, {}};
}
}  // namespace

qint64 default_warehouse_count(qint64 company_id) {
    Session s;
    return defaults_of(s, company_id);
}

SaveOutcome save_warehouse(std::optional<qint64> id, qint64 company_id, const WarehouseFields& fields,
                           const std::optional<User>& user) {
    const QString name = fields.name.trimmed();
    if (name.isEmpty()) return {false, NAME_REQUIRED, id};
    if (database::holds_nul(name)) return {false, NAME_HAS_NUL, id};
    const char* right = access::create_or_edit(bool(id));
    if (auto a = access::guard("save_warehouse", user, company_id, "warehouses", right, QStringLiteral("%1 warehouses").arg(right));
        !a)
        return {false, a.error, id};
    Session s;
    Warehouse rec;
    if (id) {
        auto found = database::get_in_company<Warehouse>(s, *id, company_id);
        if (!found) return {false, {}, id};
        rec = *found;
        // Clearing the mark is refused when no other warehouse of the company holds it, so an edit
        // cannot leave the company without a default. The comparison is with the stored record, so
        // it must come before the fields are copied over.
        if (rec.is_default && !fields.is_default && defaults_of(s, company_id, id) == 0)
            return {false, DEFAULT_REQUIRED, id};
    } else {
        rec.company_id = company_id;
    }
    rec.name = name;
    // Optional contact fields made only of spaces are stored as NULL, not as empty text.
    rec.address = trimmed_or_null(fields.address);
    rec.phone = trimmed_or_null(fields.phone);
    rec.email = trimmed_or_null(fields.email);
    rec.is_active = fields.is_active;
    // A company that has no default at all (older data) takes this warehouse as its default.
    rec.is_default = fields.is_default || defaults_of(s, company_id, rec.id) == 0;
    database::save(s, rec);
    // Runs after the save because a new warehouse has its id only then, and that id is what spares
    // it from the update. Both writes precede the commit, so the new default and the clearing of
    // the old one are committed together.
    if (rec.is_default)
        s.exec(QStringLiteral("UPDATE \"%1\" SET is_default = 0 WHERE company_id = ? AND id != ? AND is_default = 1")
                   .arg(Warehouse::table().name),
               {company_id, *rec.id});
    s.commit();
    return {true, {}, rec.id};
}

Usage warehouse_usage(qint64 id, qint64 company_id) {
    Session s;
    return count_references(s, warehouse_refs(), id, company_id);
}

// Only reads, and its answer can be out of date by the time of the delete; delete_warehouse
// therefore runs the check again in its own session.
DeleteOutcome check_warehouse_delete(qint64 id, qint64 company_id) {
    Session s;
    return warehouse_delete_check(s, id, company_id);
}

DeleteOutcome delete_warehouse(qint64 id, qint64 company_id, const std::optional<User>& user) {
    if (auto a = access::guard("delete_warehouse", user, company_id, "warehouses", "delete", QStringLiteral("delete warehouses")); !a)
        return denied(a.error);
    Session s;

    DeleteOutcome check = warehouse_delete_check(s, id, company_id);
    // Gone, default and in-use outcomes go back unchanged, with their message and usage.
    if (check.status != DeleteStatus::Allowed) return check;
    // The name must be read before the row is removed, as the audit entry needs it. The check has
    // just found the row in this session, so the result is used without another test.
    const QString name = database::get_in_company<Warehouse>(s, id, company_id)->name;
    database::remove<Warehouse>(s, id);
    log_action(user, QStringLiteral("Delete"), QStringLiteral("Warehouses"), deleted_text(QStringLiteral("warehouse"), name),
               company_id);
    s.commit();
    return {DeleteStatus::Deleted, {}, {}};
}

}  // namespace orva::masters
