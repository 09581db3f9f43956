/*
 * Works out what a party still owes and what credit it holds, and stores payment and receipt
 * vouchers with links that say how much went to which invoice. Balances and credit are summed from
 * the voucher and link rows at each read, so a save or delete only has to keep those rows right. A
 * form takes its figures from settlement_for(), can spread an amount with auto_fill(), and hands
 * the ticked rows to save_payment(). The save parses the typed values, checks the user's right,
 * then checks again against the database before it writes. Public functions that read or write
 * open their own Session; the helpers take the caller's, so their reads and writes share it.
 */
#include "core/accounts/settlement.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/common/numbering.h"
#include "core/common/record_save.h"
#include "core/accounts/voucher_common.h"
#include "core/db/database.h"

#include <QLocale>
#include <algorithm>
#include <cstdio>

namespace orva::accounts {

namespace {

// Payments and receipts live in one table and one number column, so both voucher types draw on
// this series and differ only by prefix.
const numbering::Series kVouchers{"payment", "voucher_number"};
// Bound to "id <> ?" when no voucher is to be left out. A NULL there would make the comparison
// unknown for every row and empty the sums, so a number that matches no voucher id is needed.
constexpr qint64 kNoVoucher = -1;

// The invoice table of a party type: table, number column, date column, party column.
struct InvoiceTable {
    const char* table;
    const char* number;
    const char* date;
    const char* party;
};
// The names are pasted into SQL text, since a placeholder cannot stand for a table or column; they
// must stay literals and never come from input. Any party type other than CUSTOMER gets the
// purchase table.
InvoiceTable invoice_table(const QString& party_type) {
    if (party_type == CUSTOMER) return {"invoice", "invoice_number", "invoice_date", "customer_id"};
    return {"purchaseinvoice", "pi_number", "pi_date", "supplier_id"};
}

// Only a missing settings row brings the defaults; a stored prefix is returned as it stands.
QString prefix_in(Session& s, const QString& voucher_type, qint64 company_id) {
    const bool payment = voucher_type == PAYMENT;
    if (auto p = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id}))
        return payment ? p->payment_prefix : p->receipt_prefix;
    return payment ? QStringLiteral("PAY") : QStringLiteral("RCP");
}

// Takes the caller's session so that write_payment() reads the highest number in the same session
// that stores the voucher.
QString next_number_in(Session& s, const QString& voucher_type, qint64 company_id) {
    return numbering::next_number(s, kVouchers, prefix_in(s, voucher_type, company_id), company_id, 5);
}

// A link counts where its invoice still exists in the voucher's company; a link left behind by an
// invoice removed some other way consumes nothing.
const char* const kLinkInvoiceExists =
    "((l.invoice_type = 'Sales' AND EXISTS (SELECT 1 FROM invoice i WHERE i.id = l.invoice_id AND i.company_id = p.company_id)) "
    "OR (l.invoice_type = 'Purchase' AND EXISTS (SELECT 1 FROM purchaseinvoice i WHERE i.id = l.invoice_id AND i.company_id = p.company_id)))";

// Vouchers in the party's favour count plus, the opposite type minus, and what is linked to
// existing invoices comes off. A customer with receipts of 1000, a refund payment of 200 and 500
// applied has 1000 - 200 - 500 = 300. For a supplier the signs of the two voucher types swap.
double credit_in(Session& s, const QString& party_type, qint64 party_id, qint64 company_id, qint64 excluding) {
    // The voucher type that gives the party credit: receipts for customers, payments for suppliers.
    const QString adds = party_type == CUSTOMER ? RECEIPT : PAYMENT;
    // A sum over no rows is NULL in SQL; coalesce turns it into 0 for a party without vouchers.
    const double vouchers =
        s.scalar(QStringLiteral("SELECT coalesce(sum(CASE WHEN voucher_type = ? THEN amount ELSE -amount END), 0) "
                                "FROM payment WHERE company_id = ? AND party_type = ? AND party_id = ? AND id <> ?"),
                 {adds, company_id, party_type, party_id, excluding})
            .toDouble();
    // Links are picked by the party of their voucher, not of the invoice. The aliases l and p must
    // keep these names, because kLinkInvoiceExists refers to both.
    const double applied =
        s.scalar(QStringLiteral("SELECT coalesce(sum(l.amount_applied), 0) FROM paymentinvoicelink l, payment p "
                                "WHERE p.id = l.payment_id AND l.payment_id IN (SELECT id FROM payment "
                                "WHERE company_id = ? AND party_type = ? AND party_id = ? AND id <> ?) AND ") +
                     QLatin1String(kLinkInvoiceExists),
                 {company_id, party_type, party_id, excluding})
            .toDouble();
    // Left signed and unrounded: party_credit() reports it raw, while the callers that spend it
    // pass it through drawable() first.
    return vouchers - applied;
}

// What a voucher may draw on: the party's credit, or nothing when the party owes (a refund paid out
// beyond what it had); what it owes stays in its balance, not in the pool of the next receipt.
double drawable(double credit) { return std::max(credit, 0.0); }

// Lists the party's invoices whose balance is above 0.001, oldest first, plus those named in
// `keep` whatever their balance. The links of voucher `excluding` do not count as applied, so an
// edited voucher's invoices show the balance they have without it.
std::vector<OpenInvoice> invoices_in(Session& s, const QString& party_type, qint64 party_id, qint64 company_id,
                                     qint64 excluding, const std::map<qint64, double>& keep) {
    const InvoiceTable t = invoice_table(party_type);
    const QString kind = invoice_type_for(party_type);
    // One statement: every invoice of the party with the sum of the company's links to it, read through
    // the links' invoice index.
    const QString sql =
        QStringLiteral("SELECT i.id, i.%1, i.%2, coalesce(i.total, 0), "
                       "(SELECT coalesce(sum(l.amount_applied), 0) FROM paymentinvoicelink l JOIN payment p ON p.id = l.payment_id "
                       "WHERE l.invoice_type = ? AND l.invoice_id = i.id AND p.company_id = ? AND p.id <> ?) "
                       "FROM %3 i WHERE i.company_id = ? AND i.%4 = ? ORDER BY i.%2, i.id")
            .arg(QLatin1String(t.number), QLatin1String(t.date), QLatin1String(t.table), QLatin1String(t.party));
    // Values bind in the order of the question marks in the text: the three of the inner link sum
    // come first because it stands in the select list, then the company and party of the outer
    // WHERE.
    QSqlQuery q = s.exec(sql, {kind, company_id, excluding, company_id, party_id});
    std::vector<OpenInvoice> out;
    while (q.next()) {
        OpenInvoice inv;
        inv.invoice_type = kind;
        inv.id = q.value(0).toLongLong();
        inv.total = q.value(3).toDouble();
        inv.applied = q.value(4).toDouble();
        inv.balance = round2(inv.total - inv.applied);
        // An invoice linked by the edited voucher stays even when nothing is open. With a total of
        // 500 and 500 applied by other vouchers the balance is 0, and without `keep` the edited
        // voucher's own link would have no row to show in.
        if (inv.balance <= 0.001 && !keep.count(inv.id)) continue;
        inv.number = q.value(1).toString();
        inv.date = db::date_from_variant(q.value(2));
        out.push_back(std::move(inv));
    }
    return out;
}

// Several links of one voucher to the same invoice are added up, so 100 and 50 give one entry of
// 150. The kind matters because sales and purchase invoices have separate tables and their ids can
// coincide.
std::map<qint64, double> own_links_in(Session& s, qint64 payment_id, const QString& kind) {
    std::map<qint64, double> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT invoice_id, amount_applied FROM paymentinvoicelink "
                                        "WHERE payment_id = ? AND invoice_type = ? ORDER BY id"),
                         {payment_id, kind});
    while (q.next()) out[q.value(0).toLongLong()] += q.value(1).toDouble();
    return out;
}

}  // namespace

bool settles_invoices(const QString& voucher_type, const QString& party_type) {
    return (voucher_type == RECEIPT && party_type == CUSTOMER) || (voucher_type == PAYMENT && party_type == SUPPLIER);
}

QString invoice_type_for(const QString& party_type) {
    return party_type == CUSTOMER ? QStringLiteral("Sales") : QStringLiteral("Purchase");
}

QString voucher_prefix(const QString& voucher_type, qint64 company_id) {
    Session s;
    return prefix_in(s, voucher_type, company_id);
}

// A preview that reserves nothing. save_payment() reads the number again when it stores a new
// voucher, so the stored number can differ from the one returned here.
QString next_voucher_number(const QString& voucher_type, qint64 company_id) {
    Session s;
    return next_number_in(s, voucher_type, company_id);
}

// Credit is filled in for every combination of types, but a voucher that settles nothing returns
// before the invoices are read. Own links are read ahead of the invoices because they serve as the
// `keep` set of that listing.
Settlement settlement_for(const QString& voucher_type, const QString& party_type, qint64 party_id, qint64 company_id,
                          std::optional<qint64> editing_payment_id) {
    Session s;
    const qint64 excluding = editing_payment_id.value_or(kNoVoucher);
    Settlement out;
    out.settles = settles_invoices(voucher_type, party_type);
    out.credit = drawable(credit_in(s, party_type, party_id, company_id, excluding));
    if (!out.settles) return out;
    if (editing_payment_id) out.own_links = own_links_in(s, *editing_payment_id, invoice_type_for(party_type));
    out.invoices = invoices_in(s, party_type, party_id, company_id, excluding, out.own_links);
    return out;
}

double party_credit(const QString& party_type, qint64 party_id, qint64 company_id, std::optional<qint64> excluding) {
    Session s;
    return credit_in(s, party_type, party_id, company_id, excluding.value_or(kNoVoucher));
}

// Passes an empty `keep`, so a fully settled invoice is left out even if the excluded voucher
// links to it.
std::vector<OpenInvoice> open_invoices(const QString& party_type, qint64 party_id, qint64 company_id,
                                       std::optional<qint64> excluding) {
    Session s;
    return invoices_in(s, party_type, party_id, company_id, excluding.value_or(kNoVoucher), {});
}

// Fills each balance in turn until the pool is spent. An amount of 500 with a credit of 100 over
// balances 250, 400 and 300 gives 250, 350 and 0 with nothing remaining. The result has one entry
// per balance, so the caller can match the two by index.
AutoFill auto_fill(double amount, double credit, const std::vector<double>& balances) {
    AutoFill out;
    out.applied.assign(balances.size(), 0.0);
    double remaining = round2(amount + drawable(credit));
    for (size_t i = 0; i < balances.size(); ++i) {
        // Less than a tenth of a paisa counts as spent. Together with the rounding after each
        // subtraction this keeps binary residue from being applied to the next invoice.
        if (remaining <= 0.001) break;
        const double apply = round2(std::min(remaining, balances[i]));
        remaining = round2(remaining - apply);
        out.applied[i] = apply;
    }
    out.remaining = remaining;
    return out;
}

QString credit_notice(double credit) {
    if (credit <= 0.001) return {};
    return QStringLiteral("\u26a0 Previously unallocated credit: \u20b9%1  (from earlier payments not yet linked to invoices)")
        .arg(grouped(credit));
}

// The remainder decides first: without one only the earlier credit is worth telling. With one, the
// text depends on whether earlier credit was part of the pool.
QString auto_fill_notice(double credit, double remaining) {
    if (remaining <= 0.001) return credit_notice(credit);
    if (credit > 0.001)
        return QStringLiteral("\u26a0 Previously unallocated credit: \u20b9%1\nThis payment has \u20b9%2 unallocated (no matching invoice).")
            .arg(grouped(credit), grouped(remaining));
    return QStringLiteral("\u26a0 Unallocated amount after filling: \u20b9%1  (will be saved as credit for this party)")
        .arg(grouped(remaining));
}

// Adds the balances as listed, so invoices kept for an edited voucher count in both the number and
// the sum.
QString outstanding_hint(const std::vector<OpenInvoice>& invoices) {
    if (invoices.empty()) return QStringLiteral("No outstanding invoices.");
    double due = 0;
    for (const auto& inv : invoices) due += inv.balance;
    return QStringLiteral("%1 outstanding invoice(s) \u2014 Total due: \u20b9%2").arg(invoices.size()).arg(grouped(due));
}

namespace {

// The typed values' refusal, checked before the rights.
std::optional<QString> typed_refusal(const PaymentInput& in, double* amount) {
    // Parsing comes first because the last check reads the number. The id checks are also what
    // lets the later steps dereference party_id and cash_bank_id without asking again.
    if (!parse_decimal(in.amount_text, amount)) return QStringLiteral("Invalid amount.");
    if (!in.party_id) return QStringLiteral("Please select a party.");
    if (!in.cash_bank_id) return QStringLiteral("Please select a Cash/Bank account.");
    // Zero passes here: a voucher without new money may still apply earlier credit, which
    // pool_refusal() decides once the links are known.
    if (*amount < 0) return QStringLiteral("Amount cannot be negative.");
    return std::nullopt;
}

// The party and the account must be the company's own, the date and the amount within bounds.
std::optional<QString> stored_refusal(Session& s, const PaymentInput& in, double amount) {
    const qint64 company = in.company_id;
    const bool customer = in.party_type == CUSTOMER;
    // Customers and suppliers are separate record types, so the party type picks where the id is
    // looked up. An id from another company gets the same answer as no selection.
    if (customer ? !database::get_in_company<Customer>(s, *in.party_id, company)
                 : !database::get_in_company<Supplier>(s, *in.party_id, company))
        return QStringLiteral("Please select a party.");
    if (!database::get_in_company<CashBank>(s, *in.cash_bank_id, company))
        return QStringLiteral("Please select a Cash/Bank account.");
    return bounds::Check().date(QStringLiteral("Date"), in.date).amount(QStringLiteral("Amount"), amount).refusal();
}

// An accepted row: the invoice was found for this party and the amount is above zero.
struct Link {
    qint64 invoice_id;
    QString number;
    double amount;
};

// The ticked rows with a positive amount, for invoices that are still the party's; *applied gets
// their sum.
std::vector<Link> ticked_links(Session& s, const PaymentInput& in, double* applied) {
    // Turns the page's rows into links. The caller must start *applied at 0, since amounts are
    // added to it; when the voucher settles nothing it stays untouched and the list is empty.
    std::vector<Link> links;
    if (!settles_invoices(in.voucher_type, in.party_type)) return links;
    const InvoiceTable t = invoice_table(in.party_type);
    std::map<qint64, QString> numbers;
    // One query fetches the numbers of all the party's invoices. The map then serves both as the
    // ownership check and as the source of the number stored in the link, so the page's rows need
    // only carry ids.
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, %1 FROM %2 WHERE company_id = ? AND %3 = ?")
                             .arg(QLatin1String(t.number), QLatin1String(t.table), QLatin1String(t.party)),
                         {in.company_id, *in.party_id});
    while (q.next()) numbers[q.value(0).toLongLong()] = q.value(1).toString();
    for (const LinkRow& row : in.rows) {
        double value = 0;
        // A row that is not ticked, does not parse or is not above zero is passed over; it does
        // not refuse the voucher.
        if (!row.ticked || !parse_decimal(row.apply_text, &value) || value <= 0) continue;
        auto it = numbers.find(row.invoice_id);
        // The invoice may have been deleted since the page was loaded, or belong to another party;
        // its row is dropped and does not count towards the applied sum.
        if (it == numbers.end()) continue;
        links.push_back({row.invoice_id, it->second, value});
        *applied += value;
    }
    return links;
}

// What is applied may not pass the amount and the party's unallocated credit together.
std::optional<QString> pool_refusal(Session& s, const PaymentInput& in, double amount, double applied) {
    // Either part alone is enough: an amount without links becomes credit, and links without an
    // amount draw on earlier credit.
    if (amount <= 0 && applied <= 0) return QStringLiteral("Enter an amount or allocate invoices using unallocated credit.");
    // On an edit the voucher itself is left out, or its money would count twice. For a stored
    // receipt of 1000 with 800 applied, entered again at 1000, the pool would be 1000 + 200 = 1200
    // instead of 1000.
    const double credit =
        round2(drawable(credit_in(s, in.party_type, *in.party_id, in.company_id, in.payment_id.value_or(kNoVoucher))));
    const double pool = round2(amount + credit);
    // With 500 received and a credit of 100, up to 600 may be applied. The margin absorbs
    // floating-point sums: 0.1 + 0.2 comes out slightly above 0.3 and must still fit a pool of
    // 0.3.
    if (applied > pool + 0.001)
        return QStringLiteral("Total applied (\u20b9%1) exceeds available pool (amount \u20b9%2 + unallocated \u20b9%3 = \u20b9%4).")
            .arg(grouped(applied), grouped(amount), grouped(credit), grouped(pool));
    return std::nullopt;
}

// Copies the input over a new or stored voucher. The number is not touched, so an edit keeps it
// even when the voucher type changes.
void fill_payment(Payment& p, const PaymentInput& in, double amount) {
    p.voucher_type = in.voucher_type;
    p.party_type = in.party_type;
    p.party_id = *in.party_id;
    p.party_name = in.party_name;
    p.cash_bank_id = *in.cash_bank_id;
    // Cuts the type off the listed text, so "Main (Cash)" is stored as "Main"; text without " ("
    // is kept whole.
    const qsizetype cut = in.cash_bank_text.indexOf(QStringLiteral(" ("));
    p.cash_bank_name = cut < 0 ? in.cash_bank_text : in.cash_bank_text.left(cut);
    p.amount = amount;
    // The form gives only a date; the current time of day is added, so vouchers of one day sort by
    // when they were saved. An edit therefore renews the time too.
    p.payment_date = QDateTime(in.date, clock::now_local().time());
    p.reference = detail::trimmed_or_null(in.reference);
    p.narration = detail::trimmed_or_null(in.narration);
}

// The voucher's links replace the ones it had.
void write_links(Session& s, qint64 payment_id, const QString& party_type, const std::vector<Link>& links) {
    // Clearing first means an edit needs no comparison of old and new rows, and a row no longer
    // ticked loses its link. For a new voucher it matches nothing.
    s.exec(QStringLiteral("DELETE FROM paymentinvoicelink WHERE payment_id = ?"), {payment_id});
    for (const Link& l : links) {
        PaymentInvoiceLink link;
        link.payment_id = payment_id;
        link.invoice_type = invoice_type_for(party_type);
        link.invoice_id = l.invoice_id;
        link.invoice_number = l.number;
        link.amount_applied = l.amount;
        database::insert(s, link);
    }
}

// The voucher, its links and its audit entry in one transaction; the refusal when it is not written.
std::optional<QString> write_payment(const PaymentInput& in, double amount, const std::optional<User>& user, SaveResult& r) {
    // Checks, then writes, all on one session. Each refusal returns before the voucher or its
    // links are saved, and an exception on the way skips the commit.
    Session s;
    if (auto why = stored_refusal(s, in, amount)) return why;
    double applied = 0;
    const std::vector<Link> links = ticked_links(s, in, &applied);
    if (auto why = pool_refusal(s, in, amount, applied)) return why;
    auto p = record_save::stored_or_new<Payment>(s, in.payment_id, in.company_id);
    if (!p) return QStringLiteral("Record not found.");
    // Only a new voucher draws a number, and only after the refusals above.
    if (!in.payment_id) p->voucher_number = next_number_in(s, in.voucher_type, in.company_id);
    fill_payment(*p, in, amount);
    // Must come before write_links(), which needs the voucher's id; a new voucher has none until
    // it is saved.
    database::save(s, *p);
    write_links(s, *p->id, in.party_type, links);
    record_save::log_saved(user, bool(in.payment_id), QStringLiteral("Payments"),
                           QStringLiteral("Payment/Receipt '%1' (%2, Amount: \u20b9%3)")
                               .arg(p->voucher_number, p->voucher_type, fixed(p->amount)),
                           in.company_id);
    s.commit();
    // Set only after the commit, so a caller never sees ok with an id or number of a voucher that
    // was not stored.
    r.ok = true;
    r.id = p->id;
    r.number = p->voucher_number;
    return std::nullopt;
}

}  // namespace

// Runs from the cheapest check to the dearest: typed values without the database, then the user's
// right, then the write. Every outcome comes back in SaveResult, with ok left false on a refusal.
SaveResult save_payment(const PaymentInput& in, const std::optional<User>& user) {
    SaveResult r;
    double amount = 0;
    if (auto why = typed_refusal(in, &amount)) {
        r.error = *why;
        return r;
    }
    // The same word names the right to check and fills the guard's message, so it follows whether
    // a voucher id was given.
    const char* right = access::create_or_edit(bool(in.payment_id));
    if (auto a = access::guard("save_payment", user, in.company_id, "payments", right, QStringLiteral("%1 vouchers").arg(right)); !a) {
        r.error = a.error;
        return r;
    }
    // The lambda puts a business refusal into r.error itself; the text passed here is for a write
    // that fails.
    record_save::write_or_refuse(r, "voucher", QStringLiteral("The voucher could not be saved."), [&] {
        if (auto why = write_payment(in, amount, user, r)) r.error = *why;
    });
    return r;
}

std::optional<Payment> read_payment(qint64 payment_id, qint64 company_id) {
    Session s;
    return database::get_in_company<Payment>(s, payment_id, company_id);
}

// The inner query ties the links to the company, so another company's voucher gives an empty list,
// just like a voucher without links.
std::vector<PaymentInvoiceLink> payment_links(qint64 payment_id, qint64 company_id) {
    Session s;
    return database::select<PaymentInvoiceLink>(
        s, QStringLiteral("payment_id = ? AND payment_id IN (SELECT id FROM payment WHERE company_id = ?)"),
        {payment_id, company_id});
}

// The right is checked once for the whole batch, and `refusal` may be null. A return of 0 means
// either no permission or no matching voucher; only *refusal tells them apart.
int delete_payments(const std::vector<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_payments", user, company_id, "payments", "delete", QStringLiteral("delete payments")); !a) {
        if (refusal) *refusal = a.error;
        return 0;
    }
    Session s;

    int deleted = 0;
    for (qint64 id : ids) {
        // Read before the deletes because the audit text needs the number, type and amount. Ids
        // not found in the company are skipped, which also keeps the two deletes below, filtered
        // by id alone, within it.
        const auto p = database::get_in_company<Payment>(s, id, company_id);
        if (!p) continue;
        // Links go before their voucher so none is left pointing at a missing one. With them gone,
        // the invoices' balances rise again at the next read without any correction.
        s.exec(QStringLiteral("DELETE FROM paymentinvoicelink WHERE payment_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM payment WHERE id = ?"), {id});
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Payments"),
                   QStringLiteral("Payment/Receipt '%1' (%2, Amount: \u20b9%3) was deleted.")
                       .arg(p->voucher_number, p->voucher_type, fixed(p->amount)),
                   company_id);
        ++deleted;
    }
    s.commit();
    return deleted;
}

// Builds the filter piece by piece. Each value must be appended to params in the same order as its
// question mark, and the search comes last because folded_contains() receives params after the
// other filters.
PaymentList list_payments(qint64 company_id, const QString& search, const QString& voucher_type,
                          const QString& party_type, int page, int rows_per_page) {
    QVariantList params{company_id};
    QString where = QStringLiteral("company_id = ?");
    if (!voucher_type.isEmpty()) {
        where += QStringLiteral(" AND voucher_type = ?");
        params << voucher_type;
    }
    if (!party_type.isEmpty()) {
        where += QStringLiteral(" AND party_type = ?");
        params << party_type;
    }
    where += QStringLiteral(" AND ") +
             database::folded_contains({QStringLiteral("party_name"), QStringLiteral("voucher_number")}, search, params);
    Session s(Session::Access::Read);
    PaymentList out;
    // The two expressions split one amount column into the sums used below, payments first. The
    // quoted 'Payment' must equal the PAYMENT constant. Anything else counts as a receipt.
    const auto read = detail::read_paged(
        s, QStringLiteral("payment"), where, params,
        {QStringLiteral("CASE WHEN voucher_type = 'Payment' THEN amount END"),
         QStringLiteral("CASE WHEN voucher_type = 'Payment' THEN 0 ELSE amount END")},
        QStringLiteral("id, voucher_number, voucher_type, party_type, party_name, cash_bank_name, amount, created_at, payment_date"),
        QStringLiteral("payment_date DESC, id DESC"), page, rows_per_page, [&](const QSqlQuery& q) {
            // Columns are read by position, so this block must follow the order of the select list
            // above.
            PaymentRow row;
            row.id = q.value(0).toLongLong();
            row.voucher_number = q.value(1).toString();
            row.voucher_type = q.value(2).toString();
            row.party_type = q.value(3).toString();
            row.party_name = q.value(4).toString();
            row.cash_bank_name = q.value(5).toString();
            row.amount = q.value(6).toDouble();
            row.shown_at = detail::shown_time(q.value(7), q.value(8));
            out.rows.push_back(std::move(row));
        });
    out.window = read.window;
    out.payments = read.sums[0];
    out.receipts = read.sums[1];
    return out;
}

// Net is money in minus money out: receipts of 1000 and payments of 300 give 700, and it turns
// negative when more was paid than received.
QString payment_totals_text(const PaymentList& list) {
    return QStringLiteral("Total Payments: \u20b9%1   |   Total Receipts: \u20b9%2   |   Net: \u20b9%3")
        .arg(grouped(list.payments), grouped(list.receipts), grouped(list.receipts - list.payments));
}

QString list_time_text(const QDateTime& when) {
    if (!when.isValid()) return {};
    // The fixed English locale keeps month names and AM/PM the same whatever the system language.
    return QLocale(QLocale::English).toString(when, QStringLiteral("dd-MMM-yyyy hh:mm AP"));
}

}  // namespace orva::accounts
