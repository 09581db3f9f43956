/*
 * Holds the steps of a conversion that need no record types, so the templates in the header can
 * share them. Rights are checked before convert opens its session; free_counter then picks the
 * invoice number, and finish_conversion closes the work with that same counter once header and
 * lines are written. None of these functions commits; convert does so after the last step.
 */
#include "core/trade/order_conversion.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"

#include <cstdio>

namespace orva::trade {

ConversionResult conversion_refused(const QString& error) {
    ConversionResult r;
    r.error = error;
    return r;
}

// An empty result means allowed. The invoice right is asked for only when the order right is held,
// so the first refusal is the one returned.
std::optional<ConversionResult> check_conversion_rights(const ConversionRules& rules, qint64 company_id,
                                                        const std::optional<User>& user) {
    auto a = access::guard(rules.operation, user, company_id, rules.order_module, "edit", rules.rights_text);
    if (a) a = access::guard(rules.operation, user, company_id, rules.invoice_module, "create", rules.rights_text);
    if (!a) return conversion_refused(a.error);
    return std::nullopt;
}

// Must test the same two rights as check_conversion_rights, or the two will disagree.
bool may_convert(const ConversionRules& rules, const std::optional<User>& user) {
    return UserPermission::can(user, QString::fromLatin1(rules.order_module), QStringLiteral("edit")) &&
           UserPermission::can(user, QString::fromLatin1(rules.invoice_module), QStringLiteral("create"));
}

qint64 free_counter(Session& s, const ConversionRules& rules, const std::optional<InvoiceSettings>& settings,
                    qint64 company_id, QString& number) {
    const auto prefixes = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    const QString prefix = prefixes ? (*prefixes).*rules.prefix : rules.prefix_without_row;
    // Without a settings row the search starts at 1 each time, since finish_conversion then has
    // nowhere to store the next counter.
    const qint64 from = settings ? (*settings).*rules.counter : 1;
    const qint64 counter = numbering::first_free_counter(s, rules.series, prefix, from, company_id);
    number = sales::document_number(prefix, counter);
    return counter;
}

void finish_conversion(Session& s, const ConversionRules& rules, const std::optional<InvoiceSettings>& settings,
                       qint64 counter, qint64 order_id, const QString& details, qint64 company_id,
                       const std::optional<User>& user) {
    if (settings) {
        InvoiceSettings next = *settings;
        // Counts on from the number used, not the stored one: with 7 stored and 9 found free, 10
        // is kept.
        next.*rules.counter = counter + 1;
        database::update(s, next);
    }
    // refused_order compares against this exact text to stop a second conversion. The table name
    // is put into the text because SQL cannot bind it; the id is bound.
    s.write_cached(QStringLiteral("UPDATE \"%1\" SET status = 'Converted' WHERE id = ?")
                       .arg(doc_kinds::of(rules.order_kind).header),
                   {order_id});
    log_action(user, QStringLiteral("Create"), rules.audit_module, details, company_id);
}

ConversionResult conversion_failed(const ConversionRules& rules, const std::exception& e) {
    // The exception's text goes only to stderr; the caller gets the general message.
    std::fprintf(stderr, "Converting the %s failed: %s\n", rules.failure_noun.toUtf8().constData(), e.what());
    return conversion_refused(QStringLiteral("The %1 could not be converted. Nothing was changed.").arg(rules.failure_noun));
}

}  // namespace orva::trade
