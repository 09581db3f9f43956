/*
 * Lists customers and suppliers page by page and deletes those that no document or payment names.
 * One table of references per kind drives both the check made before a delete and the delete
 * itself, through usage_in, so the two apply the same rule. The helpers taking a Session let a
 * caller do its lookups, counts and removals in one session; the public functions open their own.
 * PartyKind picks the tables, the wording and the right at each step.
 */
#include "core/parties/party_list.h"
#include "core/access/guard.h"

#include "core/common/audit.h"
#include "core/db/database.h"

namespace orva::parties {

using database::Session;
using masters::DeleteOutcome;
using masters::DeleteStatus;
using masters::Usage;

namespace {

// One place where a party can be named: the table to count in, the condition, and the words for
// the message. The two placeholders in `where` must keep their order, since usage_in binds the
// same list for each reference.
struct Reference {
    QString table;
    QString where;  // binds (party id, company id)
    const char* singular;
    const char* plural;
};

template <class R>
Reference by_column(const char* column, const char* singular, const char* plural) {
    // The column name is spliced into the SQL text, because a placeholder can stand only for a
    // value. It must therefore stay a literal from the code.
    return {R::table().name, QStringLiteral("%1 = ? AND company_id = ?").arg(QLatin1String(column)), singular, plural};
}

template <class R>
Reference by_party(const char* party_type, const char* singular, const char* plural) {
    // For tables shared by both kinds of party. Without the type, customer 5 would appear to be
    // used by the payments of supplier 5. The type is written into the text so that the
    // placeholders stay the same two as in by_column.
    return {R::table().name,
            QStringLiteral("party_type = '%1' AND party_id = ? AND company_id = ?").arg(QLatin1String(party_type)),
            singular, plural};
}

// The lists are built on first use and live until the program ends, so returning a reference is
// sound. A new table that names a party needs an entry here, or deletes will not notice its
// records.
const std::vector<Reference>& references(PartyKind kind) {
    static const std::vector<Reference> customer = {
        by_column<Invoice>("customer_id", "sales invoice", "sales invoices"),
        by_column<SalesOrder>("customer_id", "sales order", "sales orders"),
        by_party<CreditNote>("Customer", "credit or debit note", "credit and debit notes"),
        by_party<Payment>("Customer", "payment", "payments"),
    };
    static const std::vector<Reference> supplier = {
        by_column<PurchaseOrder>("supplier_id", "purchase order", "purchase orders"),
        by_column<PurchaseInvoice>("supplier_id", "purchase invoice", "purchase invoices"),
        by_party<CreditNote>("Supplier", "credit or debit note", "credit and debit notes"),
        by_party<Payment>("Supplier", "payment", "payments"),
    };
    return kind == PartyKind::Customer ? customer : supplier;
}

Usage usage_in(Session& s, PartyKind kind, qint64 id, qint64 company_id) {
    Usage u;
    for (const Reference& r : references(kind)) {
        const qint64 n =
            s.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(r.table, r.where), {id, company_id}).toLongLong();
        // Zero counts are left out, so an empty Usage means that nothing names the party.
        if (n > 0) u.parts.push_back({QString::fromLatin1(r.singular), QString::fromLatin1(r.plural), n});
    }
    return u;
}

QString word_of(PartyKind kind) { return kind == PartyKind::Customer ? QStringLiteral("customer") : QStringLiteral("supplier"); }

// The party's name, or nullopt when it is not the company's.
std::optional<QString> name_in(Session& s, PartyKind kind, qint64 id, qint64 company_id) {
    if (kind == PartyKind::Customer) {
        // When no customer matches, control goes on to nullopt: the else belongs to the outer
        // test, so suppliers are not searched for a customer's id.
        if (auto c = database::get_in_company<Customer>(s, id, company_id)) return c->name;
    } else if (auto p = database::get_in_company<Supplier>(s, id, company_id)) {
        return p->name;
    }
    return std::nullopt;
}

}  // namespace

list_query::Page<PartyRow> party_page(PartyKind kind, qint64 company_id, const QString& search, int page,
                                      int rows_per_page) {
    list_query::Query q;
    q.params = {company_id};
    // The id is unique, so rows keep a settled order from one page to the next; ordering by name
    // alone would leave equal names unsettled.
    q.order_by = QStringLiteral("p.id");
    q.search_columns = {QStringLiteral("p.name"), QStringLiteral("p.phone")};
    const QString party_columns = QStringLiteral("p.id, p.name, p.email, p.phone, p.address");
    if (kind == PartyKind::Customer) {
        // The names come from the company's own records only; a missing one joins to nothing.
        q.from = QStringLiteral(
            "customer p LEFT JOIN beat b ON b.id = p.beat_id AND b.company_id = p.company_id "
            "LEFT JOIN area a ON a.id = b.area_id AND a.company_id = p.company_id "
            "LEFT JOIN zone z ON z.id = b.zone_id AND z.company_id = p.company_id");
        // Counting can skip the joins: each matches on an id and adds no rows, and the search
        // reads only columns of p.
        q.count_from = QStringLiteral("customer p");
        q.count_search_columns = q.search_columns;
        q.columns = party_columns + QStringLiteral(", p.customer_type, b.name, a.name, z.name");
    } else {
        q.from = QStringLiteral("supplier p");
        q.columns = party_columns;
    }
    q.where = QStringLiteral("p.company_id = ?");
    // Reads columns by position, so the numbers must follow the order of q.columns. Positions 5 to
    // 8 exist only in the customer query; a NULL reads as an empty text.
    return list_query::fetch<PartyRow>(q, search, page, rows_per_page, [kind](const QSqlQuery& r) {
        PartyRow row;
        row.id = r.value(0).toLongLong();
        row.name = r.value(1).toString();
        row.email = r.value(2).toString();
        row.phone = r.value(3).toString();
        row.address = r.value(4).toString();
        if (kind == PartyKind::Customer) {
            row.type = r.value(5).toString();
            row.beat = r.value(6).toString();
            row.area = r.value(7).toString();
            row.zone = r.value(8).toString();
        }
        return row;
    });
}

Usage party_usage(PartyKind kind, qint64 id, qint64 company_id) {
    Session s;
    return usage_in(s, kind, id, company_id);
}

DeleteOutcome check_party_delete(PartyKind kind, qint64 id, qint64 company_id) {
    Session s;
    if (!name_in(s, kind, id, company_id)) return {DeleteStatus::Gone, {}, {}};
    Usage u = usage_in(s, kind, id, company_id);
    if (u.empty()) return {DeleteStatus::Allowed, {}, {}};
    // The message is built first because the return below moves the usage away.
    const QString message =
        QStringLiteral("This %1 is used by %2.\nUpdate those records before deleting it.").arg(word_of(kind), u.describe());
    return {DeleteStatus::InUse, std::move(u), message};
}

DeleteResult delete_parties(PartyKind kind, const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user) {
    DeleteResult out;
    const char* key = kind == PartyKind::Customer ? "customers" : "suppliers";
    // The right is asked once for the whole list, before the session is opened; a refusal leaves
    // deleted at 0 and refused empty.
    if (auto a = access::guard("delete_parties", user, company_id, key, "delete", QStringLiteral("delete %1").arg(key)); !a) {

        out.error = a.error;
        return out;
    }
    Session s;

    QString word = word_of(kind);
    const QString module = kind == PartyKind::Customer ? QStringLiteral("Customers") : QStringLiteral("Suppliers");
    for (qint64 id : ids) {
        const auto name = name_in(s, kind, id, company_id);
        // This also covers an id listed twice: the second time its record is already gone, so it
        // is counted once.
        if (!name) continue;
        // Counted again here, because records may have been added since check_party_delete
        // answered. A party in use does not stop the others: of three ids with one in use, deleted
        // ends at 2 and refused holds one line.
        const Usage u = usage_in(s, kind, id, company_id);
        if (!u.empty()) {
            out.refused << QStringLiteral("%1 '%2' is used by %3 and cannot be deleted.")
                               .arg(word.at(0).toUpper() + word.mid(1), *name, u.describe());
            continue;
        }
        if (kind == PartyKind::Customer) database::remove<Customer>(s, id);
        else database::remove<Supplier>(s, id);
        log_action(user, QStringLiteral("Delete"), module,
                   QStringLiteral("%1 '%2' was deleted.").arg(word.at(0).toUpper() + word.mid(1), *name), company_id);
        ++out.deleted;
    }
    // A single commit after the loop makes the deletes take effect together; committing inside it
    // could leave the list half done.
    s.commit();
    return out;
}

std::vector<Customer> all_customers(qint64 company_id) {
    Session s;
    // No order is passed, so the identifier order promised in the header rests on select's
    // default.
    return database::select<Customer>(s, QStringLiteral("company_id = ?"), {company_id});
}

std::vector<Supplier> all_suppliers(qint64 company_id) {
    Session s;
    return database::select<Supplier>(s, QStringLiteral("company_id = ?"), {company_id});
}

}  // namespace orva::parties
