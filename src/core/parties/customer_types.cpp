/*
 * Lists, saves and deletes a company's customer types. Both changes run the same way: the access
 * guard comes first, then a session opens, the rules are checked against the stored rows, and the
 * commit comes last. A refusal returns before anything is written and carries its reason in the
 * outcome. Customers are matched to a type by its name when deleting, while new identifiers also
 * respect references held by identifier.
 */
#include "core/parties/customer_types.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/parties/names.h"
#include "core/db/database.h"

namespace orva::customer_types {

using database::Session;
using masters::DeleteOutcome;
using masters::DeleteStatus;
using masters::SaveOutcome;

std::vector<CustomerType> list_types(qint64 company_id, const QString& search) {
    Session s;
    const QString text = search.trimmed();
    if (text.isEmpty()) return database::select<CustomerType>(s, QStringLiteral("company_id = ?"), {company_id});
    // The ESCAPE clause makes a backslash in the pattern turn a following % or _ into a plain
    // character.
    return database::select<CustomerType>(s, QStringLiteral("company_id = ? AND name LIKE ? ESCAPE '\\'"),
                                          {company_id, database::like_contains(text)});
}

std::optional<CustomerType> read_type(qint64 id, qint64 company_id) {
    Session s;
    return database::get_in_company<CustomerType>(s, id, company_id);
}

SaveOutcome save_type(std::optional<qint64> id, qint64 company_id, const QString& typed, const std::optional<User>& user) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return {false, masters::NAME_REQUIRED, id};
    // The same word serves as the right to check and as the verb in the guard's text, so adding
    // and renaming are judged separately.
    const char* right = access::create_or_edit(bool(id));
    if (auto a = access::guard("save_type", user, company_id, "customer_types", right,
                               QStringLiteral("%1 customer types").arg(right));
        !a)
        return {false, a.error, id};
    Session s;
    // = on text is case-sensitive in SQLite: "retail" is another name than "Retail".
    auto same = database::first<CustomerType>(s, QStringLiteral("company_id = ? AND name = ?"), {company_id, name});
    // Finding the record itself is no duplicate, so saving a type under its unchanged name passes.
    // A new type has no identifier yet, and any match refuses it.
    if (same && (!id || *same->id != *id)) return {false, DUPLICATE_NAME, id};
    CustomerType rec;
    if (id) {
        auto found = database::get_in_company<CustomerType>(s, *id, company_id);
        if (!found) return {false, masters::RECORD_GONE, id};
        // Starts from the stored record so that the update, which is given a whole record, keeps
        // the fields other than the name.
        rec = *found;
    } else {
        rec.company_id = company_id;
        // Customers and schemes keep the identifier of a deleted type: a new type never takes it.
        rec.id = parties::fresh_id(s, CustomerType::table().name,
                                   {{"customer", "customer_type_id"}, {"scheme", "customer_type_id"}});
    }
    rec.name = name;
    // A new type carries its chosen identifier already: it is inserted, not updated.
    if (id) database::update(s, rec);
    else database::insert(s, rec);
    s.commit();
    return {true, {}, rec.id};
}

DeleteOutcome delete_type(qint64 id, qint64 company_id, const std::optional<User>& user) {
    if (auto a = access::guard("delete_type", user, company_id, "customer_types", "delete", QStringLiteral("delete customer types"));
        !a)
        return masters::denied(a.error);
    Session s;

    auto type = database::get_in_company<CustomerType>(s, id, company_id);
    if (!type) return {DeleteStatus::Gone, {}, {}};
    // Customers hold the type's name as text, so the count compares names, within this company
    // only.
    const qint64 n =
        database::count<Customer>(s, QStringLiteral("company_id = ? AND customer_type = ?"), {company_id, type->name});
    if (n > 0) {
        masters::Usage usage;
        usage.parts.push_back({QStringLiteral("customer"), QStringLiteral("customers"), n});
        return {DeleteStatus::InUse, std::move(usage),
                QStringLiteral("\"%1\" is used by one or more customers.\nReassign them before deleting this type.")
                    .arg(type->name)};
    }
    database::remove<CustomerType>(s, id);
    log_action(user, QStringLiteral("Delete"), QStringLiteral("Customer Types"),
               QStringLiteral("Customer type '%1' was deleted.").arg(type->name), company_id);
    // Reached only when the type exists and no customer carries its name.
    s.commit();
    return {DeleteStatus::Deleted, {}, {}};
}

}  // namespace orva::customer_types
