/*
 * Merges the company's documents and vouchers from eight tables into one newest-first list by
 * building a UNION ALL in SQL, and sums and deletes the same records. One table of sources holds
 * the SQL pieces for each stored table, and paging, summary, permission lookup and delete all
 * start from it. The SQL text and its bound values are built side by side, so each piece must
 * append its values in the order its question marks appear. The direction of a kind decides both
 * its colour and the total it counts in.
 */
#include "core/reports/daybook.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/purchases/purchase_delete.h"
#include "core/sales/invoice_delete.h"

#include <QLocale>
#include <algorithm>

namespace orva::reports::daybook {
namespace {

using database::Session;
using doc_kinds::Kind;

// How each stored table fills a daybook row. Tables, date, number and company columns come from the
// table of document kinds; what is shown as party, narration, amount and mode is the daybook's own.
struct Source {
    Kind kind;              // the first kind stored in the table
    QStringList types;      // the kind texts rows of this table can have
    QString type_sql;       // SQL giving the row's kind text
    QString party_sql;      // over "h" and the joined party "p"
    QString party_join;     // "customer" / "supplier" / empty
    QString narr_sql;
    QString amount_col;
    QString mode_sql;
    QString module;         // permission module of the kind's own list
    QString audit_module;
};

// Wraps a text as an SQL string literal, doubling each quote inside it. It is used here for the
// fixed kind and mode texts below; what the user enters is bound as a parameter instead.
QString lit(const QString& s) { return '\'' + QString(s).replace('\'', QStringLiteral("''")) + '\''; }

// The position in this list becomes column k of the union and settles ties between rows of the
// same time, so reordering the entries changes the order of the daybook.
const std::vector<Source>& sources() {
    // Built once and kept for the life of the program, which is why source_of can hand out
    // pointers into it.
    static const std::vector<Source> s = {
        {Kind::SalesInvoice, {"Sales Invoice"}, lit("Sales Invoice"), "COALESCE(p.name, '')", "customer", "''", "total",
         lit("Sales"), "invoices", "Invoices"},
        {Kind::SalesOrder, {"Sales Order"}, lit("Sales Order"), "COALESCE(p.name, '')", "customer", "''", "total",
         lit("Order"), "sales_orders", "Sales Orders"},
        {Kind::PurchaseInvoice, {"Purchase Invoice"}, lit("Purchase Invoice"), "COALESCE(p.name, '')", "supplier", "''",
         "total", lit("Purchase"), "purchase_invoices", "Purchase Invoices"},
        {Kind::PurchaseOrder, {"Purchase Order"}, lit("Purchase Order"), "COALESCE(p.name, '')", "supplier", "''", "total",
         lit("Order"), "purchase_orders", "Purchase Orders"},
        {Kind::Receipt, {"Receipt", "Payment"}, "h.voucher_type", "COALESCE(h.party_name, '')", "", "COALESCE(h.narration, '')",
         "amount", "COALESCE(h.cash_bank_name, '')", "payments", "Payments"},
        {Kind::CreditNoteProducts, {"Credit Note", "Debit Note"}, "h.voucher_type", "COALESCE(h.party_name, '')", "",
         "COALESCE(h.narration, '')", "net_amount", "COALESCE(h.party_type, '')", "credit_notes", "Credit Notes"},
        {Kind::FundTransfer, {"Fund Transfer"}, lit("Fund Transfer"),
         "COALESCE(h.from_account_name, '') || ' → ' || COALESCE(h.to_account_name, '')", "", "COALESCE(h.narration, '')",
         "amount", lit("Transfer"), "fund_transfers", "Fund Transfers"},
        {Kind::Expense, {"Expense"}, lit("Expense"), "COALESCE(h.expense_category_name, '')", "",
         "COALESCE(NULLIF(h.narration, ''), NULLIF(h.description, ''), '')", "net_amount",
         "COALESCE(h.paid_from_account_name, '')", "expenses", "Expenses"},
    };
    return s;
}

// Two kinds can share an entry: "Receipt" and "Payment" both find the payments source. An unknown
// or empty type gives null, which callers must test.
const Source* source_of(const QString& type) {
    for (const Source& s : sources())
        if (s.types.contains(type)) return &s;
    return nullptr;
}

// One SELECT per table, each newest first under its own limit (the newest rows of the union are
// among the newest of each table), glued and cut again outside. The date index of every table
// serves its window and order.
QString union_sql(qint64 company_id, const Query& q, int fetch, QVariantList* params, bool with_limits) {
    // With `with_limits` each part is a full row source for paging; without it the parts feed the
    // grouped summary and `fetch` is not used. `q.type` must be empty or one of the kind texts, as
    // no part is built for anything else.
    QStringList parts;
    // A search of blanks only counts as no search. The text is lowered here because the searched
    // columns go through lower() below.
    const QString pattern = q.search.trimmed().isEmpty() ? QString() : database::like_contains(q.search.trimmed().toLower());
    for (size_t i = 0; i < sources().size(); ++i) {
        const Source& src = sources()[i];
        // A chosen kind drops the tables that cannot hold it, so filtering on "Expense" reads one
        // table rather than eight.
        if (!q.type.isEmpty() && !src.types.contains(q.type)) continue;
        const doc_kinds::DocKind& k = doc_kinds::of(src.kind);
        // The window, the kind and the company, shared by both forms of the read.
        auto bound = [&] {
            // The company condition comes first and is there in each mode, so the later pieces can
            // all begin with AND.
            QString w = QStringLiteral(" WHERE h.%1 = ?").arg(k.company);
            *params << company_id;
            // There is a lower bound only: with `now` at 5 May 11:00, rows from 4 May 11:00
            // onwards match, including those dated after `now`. Last100 adds no condition here;
            // its cut is made in rows().
            if (q.mode == Mode::Last24Hours) {
                w += QStringLiteral(" AND h.%1 >= ?").arg(k.date);
                *params << db::datetime_to_text(q.now.addSecs(-24 * 3600));
            } else if (q.mode == Mode::DateRange) {
                // The end is exclusive, so a row stamped exactly at the period's end belongs to
                // the next period.
                w += QStringLiteral(" AND h.%1 >= ? AND h.%1 < ?").arg(k.date);
                *params << q.period.start() << q.period.end();
            }
            // Needed only where a table stores two kinds. For the single-kind tables the skip at
            // the top of the loop has already settled the type, and no such condition is added.
            if (!q.type.isEmpty() && src.types.size() > 1) {
                w += QStringLiteral(" AND h.voucher_type = ?");
                *params << q.type;
            }
            return w;
        };
        // Without a search the party join and the text columns would be read for nothing. A
        // searched summary takes the long form below, since the pattern looks into those columns.
        if (!with_limits && pattern.isEmpty()) {
            // The summary needs only the kind, the time and the amount.
            parts << QStringLiteral("SELECT %1 AS type, h.%2 AS dt, h.%3 AS amount FROM \"%4\" h")
                             .arg(src.type_sql, k.date, src.amount_col, k.header) +
                         bound();
            continue;
        }
        // row_of reads these nine columns by position, and the outer query sorts by the names k,
        // id and dt, so both must follow a change here.
        QString sql = QStringLiteral("SELECT %1 AS k, h.id AS id, h.%2 AS dt, %3 AS type, COALESCE(h.%4, '') AS voucher, "
                                     "%5 AS party, %6 AS narr, h.%7 AS amount, %8 AS mode FROM \"%9\" h ")
                          .arg(QString::number(i), k.date, src.type_sql, k.number, src.party_sql, src.narr_sql,
                               src.amount_col, src.mode_sql, k.header);
        // The company is part of the join condition, so a party id belonging to another company
        // shows an empty name while the document itself stays in the list.
        if (!src.party_join.isEmpty())
            sql += QStringLiteral("LEFT JOIN \"%1\" p ON p.id = h.%2 AND p.company_id = h.%3 ")
                       .arg(src.party_join, k.party, k.company);
        sql += bound();
        // The searched columns are joined with spaces into one lowered text, so a pattern may also
        // match across two neighbouring columns. The filter sits inside the limit, so `fetch`
        // counts matching rows.
        if (!pattern.isEmpty()) {
            sql += QStringLiteral(" AND lower(COALESCE(h.%1, '') || ' ' || %2 || ' ' || %3 || ' ' || CAST(h.%4 AS TEXT) || ' ' || "
                                  "%5 || ' ' || %6) LIKE ? ESCAPE '\\'")
                       .arg(k.number, src.party_sql, src.narr_sql, src.amount_col, src.mode_sql, src.type_sql);
            *params << pattern;
        }
        if (with_limits) {
            // SQLite takes no ORDER BY or LIMIT directly on a member of a UNION, hence the
            // wrapping SELECT. The inner order agrees with the outer one for rows of one table, so
            // the cut cannot drop a row that the page needs.
            sql = QStringLiteral("SELECT * FROM (%1 ORDER BY h.%2 DESC, h.id LIMIT ?)").arg(sql, k.date);
            *params << fetch;
        }
        parts << sql;
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// Column 0 is the source index, used for sorting only, so the fields start at column 1. A null
// date becomes an invalid QDateTime, which the summary leaves out of its time span.
Row row_of(const QSqlQuery& r) {
    Row out;
    out.id = r.value(1).toLongLong();
    out.dt = r.value(2).isNull() ? QDateTime() : db::datetime_from_text(r.value(2).toString());
    out.type = r.value(3).toString();
    out.voucher = r.value(4).toString();
    out.party = r.value(5).toString();
    out.narr = r.value(6).toString();
    out.amount = r.value(7).toDouble();
    out.mode = r.value(8).toString();
    return out;
}

}  // namespace

// Orders count as documents like invoices do, and expenses as money out. Notes, fund transfers and
// unknown texts end as Neither and add to the count but to no total.
Direction direction_of(const QString& type) {
    if (type == QLatin1String("Receipt")) return Direction::Inflow;
    if (type == QLatin1String("Payment") || type == QLatin1String("Expense")) return Direction::Outflow;
    if (type == QLatin1String("Sales Invoice") || type == QLatin1String("Sales Order")) return Direction::SalesDocument;
    if (type == QLatin1String("Purchase Invoice") || type == QLatin1String("Purchase Order")) return Direction::PurchaseDocument;
    return Direction::Neither;
}

QString colour_of(const QString& type) {
    switch (direction_of(type)) {
        case Direction::Inflow:
        case Direction::SalesDocument: return QStringLiteral("#004400");
        case Direction::Outflow:
        case Direction::PurchaseDocument: return QStringLiteral("#800000");
        case Direction::Neither: return {};
    }
    return {};
}

// These texts must match the `types` of the sources letter for letter, because the chosen one is
// compared with them. A new kind needs an entry in both lists, and in direction_of if its amount
// is to count.
const QStringList& kind_texts() {
    static const QStringList k = {"Sales Invoice", "Sales Order", "Purchase Invoice", "Purchase Order", "Receipt",
                                  "Payment",       "Credit Note", "Debit Note",       "Fund Transfer",  "Expense"};
    return k;
}

QString module_of(const QString& type) {
    const Source* s = source_of(type);
    return s ? s->module : QString();
}

// Each table is asked for offset + limit rows because, in the worst case, one table supplies the
// whole page. For offset 200 and limit 100, up to 300 rows come from each table, and the outer
// query keeps 100 of them.
std::vector<Row> rows(qint64 company_id, const Query& q, int offset, int limit) {
    if (q.mode == Mode::Last100) {
        // Cuts the page at the hundredth row: offset 60 with limit 50 leaves 40, and offset 100
        // leaves nothing, so the function returns before opening a session.
        limit = std::min(limit, LAST_COUNT - offset);
        if (limit <= 0) return {};
    }
    Session s(Session::Access::Read);
    QVariantList params;
    // Undated rows go last. The source index and the id make the order complete, so that
    // successive pages neither repeat nor skip rows that share a time.
    const QString sql = QStringLiteral("SELECT * FROM (%1) ORDER BY dt IS NULL, dt DESC, k, id LIMIT ? OFFSET ?")
                            .arg(union_sql(company_id, q, offset + limit, &params, true));
    // These two belong to the outer LIMIT and OFFSET and must follow the values that union_sql has
    // already added.
    params << limit << offset;
    std::vector<Row> out;
    QSqlQuery r = s.exec(sql, params);
    while (r.next()) out.push_back(row_of(r));
    return out;
}

Summary summary_of(const std::vector<Row>& rows) {
    Summary s;
    for (const Row& r : rows) {
        ++s.count;
        switch (direction_of(r.type)) {
            case Direction::Inflow: s.inflow += r.amount; break;
            case Direction::Outflow: s.outflow += r.amount; break;
            case Direction::SalesDocument: s.sales_documents += r.amount; break;
            case Direction::PurchaseDocument: s.purchase_documents += r.amount; break;
            case Direction::Neither: break;
        }
        if (r.dt.isValid()) {
            if (!s.oldest.isValid() || r.dt < s.oldest) s.oldest = r.dt;
            if (!s.newest.isValid() || r.dt > s.newest) s.newest = r.dt;
        }
    }
    return s;
}

// The hundred newest rows are a cut across all tables, so that mode loads them and adds them up in
// memory. The other modes let SQL return one row per kind.
Summary summary(qint64 company_id, const Query& q) {
    if (q.mode == Mode::Last100) return summary_of(rows(company_id, q, 0, LAST_COUNT));
    Session s(Session::Access::Read);
    QVariantList params;
    const QString sql = QStringLiteral("SELECT type, COUNT(*), COALESCE(SUM(amount), 0), MIN(dt), MAX(dt) FROM (%1) GROUP BY type")
                            .arg(union_sql(company_id, q, 0, &params, false));
    Summary out;
    QSqlQuery r = s.exec(sql, params);
    while (r.next()) {
        const QString type = r.value(0).toString();
        out.count += r.value(1).toLongLong();
        const double sum = r.value(2).toDouble();
        switch (direction_of(type)) {
            case Direction::Inflow: out.inflow += sum; break;
            case Direction::Outflow: out.outflow += sum; break;
            case Direction::SalesDocument: out.sales_documents += sum; break;
            case Direction::PurchaseDocument: out.purchase_documents += sum; break;
            case Direction::Neither: break;
        }
        // Columns 3 and 4 are the group's MIN and MAX. They are null when no row of the kind has a
        // date, and the kind's count and sum still enter the totals.
        for (int c : {3, 4}) {
            if (r.value(c).isNull()) continue;
            const QDateTime t = db::datetime_from_text(r.value(c).toString());
            if (!out.oldest.isValid() || t < out.oldest) out.oldest = t;
            if (!out.newest.isValid() || t > out.newest) out.newest = t;
        }
    }
    return out;
}

// A range without a start shows its end date on both sides. The C locale keeps the month names
// English whatever the system language is.
QString period_text(const Query& q, const Summary& s) {
    if (q.mode == Mode::DateRange) {
        const QString f = QStringLiteral("dd MMM yyyy");
        const QLocale c = QLocale::c();
        return c.toString(q.period.from.value_or(q.period.to), f) + QStringLiteral(" – ") + c.toString(q.period.to, f);
    }
    QString t = q.mode == Mode::Last24Hours ? QStringLiteral("Last 24 hours")
                                            : QStringLiteral("Last %1 transactions").arg(s.count);
    // Both summary functions set the oldest and the newest time together, so testing one is
    // enough.
    if (s.oldest.isValid()) {
        const QString f = QStringLiteral("dd MMM HH:mm");
        const QLocale c = QLocale::c();
        t += QStringLiteral("  (%1 – %2)").arg(c.toString(s.oldest, f), c.toString(s.newest, f));
    }
    return t;
}

// 1050 is first written as "1050" and gets ".0", as SQLite does when it casts a REAL to text;
// 1050.5 and exponent forms stay as they are.
QString search_amount(double amount) {
    QString t = QString::number(amount, 'g', 15);
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
    return t;
}

// The kind is resolved first, then the daybook's delete permission is checked, before any record
// is read. Sales invoices, purchase invoices and purchase orders go to their own deletes; sales
// orders, payments, notes, fund transfers and expenses are removed here.
DeleteResult delete_record(const QString& type, qint64 id, qint64 company_id, const std::optional<User>& user,
                           bool oversold_confirmed) {
    const Source* src = source_of(type);
    if (!src) return {false, QStringLiteral("This kind of record cannot be deleted here.")};
    if (auto a = access::guard("delete_record", user, company_id, "daybook", "delete", QStringLiteral("delete vouchers")); !a)
        return {false, a.error};
    QString why;
    if (src->kind == Kind::SalesInvoice) return {sales::delete_invoices({id}, company_id, user, &why) > 0, why};
    // Documents that move stock, batches or links go through their own deletes.
    if (src->kind == Kind::PurchaseInvoice) {
        const auto out = purchases::delete_purchase_invoices({id}, company_id, user, oversold_confirmed);
        return {out.deleted > 0, out.refusal, out.question};
    }
    if (src->kind == Kind::PurchaseOrder) return {purchases::delete_purchase_orders({id}, company_id, user, &why) > 0, why};

    const doc_kinds::DocKind& k = doc_kinds::of(src->kind);
    QString number;
    {
        // The block ends the session before the audit entry is logged, so an entry is written only
        // after the commit.
        Session s;
        QVariantList params{id, company_id};
        QString where = QStringLiteral("id = ? AND %1 = ?").arg(k.company);
        // Receipts and payments share a table, as do credit and debit notes. Matching the type as
        // well keeps an id from deleting the other kind and being logged under the wrong name.
        if (src->types.size() > 1) {
            where += QStringLiteral(" AND voucher_type = ?");
            params << type;
        }
        QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3").arg(k.number, k.header, where), params);
        // An empty result means not deleted and no message, which is how callers recognise a
        // record that had already gone.
        if (!q.next()) return {};
        // Read before the delete, since the audit text needs the number afterwards. This select
        // also ties the id to the company, which is why the deletes below can go by id alone.
        number = q.value(0).toString();
        if (!k.lines.isEmpty())
            s.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2 = ?").arg(k.lines, k.parent), {id});
        // The links from a payment to its invoices sit in a table of their own, apart from the
        // `lines` handled above.
        if (k.header == QLatin1String("payment"))
            s.exec(QStringLiteral("DELETE FROM paymentinvoicelink WHERE payment_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(k.header), {id});
        s.commit();
    }
    log_action(user, QStringLiteral("Delete"), src->audit_module, QStringLiteral("%1 %2").arg(type, number), company_id);
    return {true, {}};
}

}  // namespace orva::reports::daybook
