/*
 * Finds the discount schemes that fit one document line and folds them into a percentage and a
 * flat amount. get_applicable_schemes drops the active schemes that fail a test; its list feeds
 * calculate_compound_discounts, and the same list with the resulting figures suits
 * build_scheme_tooltip. The first two functions each read the database in a session of their own,
 * the last two work on their arguments alone. get_applicable_schemes does not look at the
 * schemes_enabled switch, so callers have to ask for that separately.
 */
#include "core/sales/schemes.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/db/database.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace orva::sales {

bool schemes_enabled(qint64 company_id) {
    try {
        Session s;
        const auto row = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        return row && row->schemes_enabled;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<Scheme> get_applicable_schemes(qint64 company_id, qint64 product_id, std::optional<qint64> category_id,
                                           std::optional<qint64> customer_type_id, double invoice_total,
                                           bool ignore_customer_type) {
    Session s;
    const auto active = database::select<Scheme>(s, QStringLiteral("is_active = 1 AND company_id = ?"), {company_id},
                                                 QStringLiteral("id ASC"));
    if (active.empty()) return {};
    QHash<qint64, QSet<qint64>> linked;
    QSqlQuery links = s.exec(QStringLiteral("SELECT sp.scheme_id, sp.product_id FROM schemeproduct sp "
                                            "JOIN scheme sc ON sc.id = sp.scheme_id "
                                            "WHERE sc.is_active = 1 AND sc.company_id = ?"),
                             {company_id});
    while (links.next()) linked[links.value(0).toLongLong()].insert(links.value(1).toLongLong());

    const QDate today = clock::today();
    std::vector<Scheme> out;
    for (const Scheme& sc : active) {
        const auto products = linked.constFind(*sc.id);
        // A scheme without linked products has no entry in the hash and is open to every product.
        if (products != linked.constEnd() && !products->isEmpty() && !products->contains(product_id)) continue;
        // These are optionals, so a line without a category never meets a scheme that names one.
        if (sc.category_id && sc.category_id != category_id) continue;
        if (!ignore_customer_type && sc.customer_type_id && sc.customer_type_id != customer_type_id) continue;
        // A total equal to the minimum qualifies: with a minimum of 1000, 1000 passes and 999.99
        // does not.
        if (sc.min_invoice_value > 0.0 && invoice_total < sc.min_invoice_value) continue;
        // The scheme still applies on its expiry date; without a valid date it does not expire.
        if (sc.expiry_date.isValid() && sc.expiry_date < today) continue;
        out.push_back(sc);
    }
    return out;
}

CompoundDiscount calculate_compound_discounts(const std::vector<Scheme>& schemes) {
    CompoundDiscount out;
    double remaining = 1.0;
    bool any_percentage = false;
    QStringList flat_steps;
    double flat = 0.0;
    for (const Scheme& sc : schemes) {
        if (sc.discount_type == QLatin1String("percentage")) {
            any_percentage = true;
            // Each percentage cuts what the earlier ones left: 50 and 10 take remaining to 0.5 and
            // then 0.45, which gives 55 and not 60.
            remaining *= 1.0 - sc.discount_value / 100.0;
            out.steps << QStringLiteral("  %1: -%2%").arg(sc.name, fmt2(sc.discount_value));
        } else if (sc.discount_type == QLatin1String("flat")) {
            flat += sc.discount_value;
            flat_steps << QStringLiteral("  %1: -₹%2 flat").arg(sc.name, fmt2(sc.discount_value));
        }
    }
    out.percentage = any_percentage ? round_to((1.0 - remaining) * 100.0, 6) : 0.0;
    out.flat = round2(flat);
    out.steps += flat_steps;
    return out;
}

QString build_scheme_tooltip(const std::vector<Scheme>& schemes, double disc_pct, double flat_amt) {
    if (schemes.empty()) return QStringLiteral("No schemes applied");
    QStringList lines{QStringLiteral("Applied Schemes:")};
    for (const Scheme& sc : schemes) {
        if (sc.discount_type == QLatin1String("percentage"))
            lines << QStringLiteral("  • %1: %2%").arg(sc.name, fmt2(sc.discount_value));
        else
            lines << QStringLiteral("  • %1: ₹%2 flat").arg(sc.name, fmt2(sc.discount_value));
    }
    // Both totals are the caller's figures, not recomputed from the list.
    if (disc_pct != 0.0) lines << QStringLiteral("  Effective % (compound): %1%").arg(fixed(disc_pct, 4));
    if (flat_amt != 0.0) lines << QStringLiteral("  Total flat: ₹%1").arg(fmt2(flat_amt));
    return lines.join('\n');
}

}  // namespace orva::sales
