/*
 * Builds a fixed list of document and voucher kinds once, then derives three lists of line tables
 * from it, so a table or sign is stated in one place. The builder functions fill a row per kind,
 * and all() holds the rows. line_tables() reduces them to distinct line tables and attaches SQL
 * for the stock direction; stock_line_tables() filters and orders that result, and
 * batch_line_tables() filters it again. Each list is built on first call and kept for the run, so
 * returned references stay valid.
 */
#include "core/db/doc_kinds.h"

#include <QStringList>
#include <algorithm>

namespace orva::doc_kinds {
namespace {

using S = StockEffect;

// Leaves party_type_column, voucher_type and note_type empty, which suits a kind that has its
// tables to itself; note() and voucher() start from this row and fill in what their shared tables
// need.
DocKind trade(Kind k, const char* name, const char* header, const char* lines, const char* parent,
              const char* line_word, const char* date, const char* number, const char* party, const char* party_table,
              S stock, bool batches) {
    DocKind d;
    d.kind = k;
    d.name = QString::fromLatin1(name);
    d.header = QString::fromLatin1(header);
    d.lines = QString::fromLatin1(lines);
    d.parent = QString::fromLatin1(parent);
    d.line_singular = QString::fromLatin1(line_word) + QStringLiteral(" line");
    d.line_plural = QString::fromLatin1(line_word) + QStringLiteral(" lines");
    d.date = QString::fromLatin1(date);
    d.number = QString::fromLatin1(number);
    d.company = QStringLiteral("company_id");
    d.party = QString::fromLatin1(party);
    d.party_table = QString::fromLatin1(party_table);
    d.stock = stock;
    d.batches = batches;
    return d;
}

// The comparison is exact: only "Products" gives the note a line table and parent column. With any
// other type both stay empty, so line_tables() passes the kind over.
DocKind note(Kind k, const char* voucher_type, const char* note_type, S stock) {
    const bool products = qstrcmp(note_type, "Products") == 0;
    DocKind d = trade(k, voucher_type, "creditnote", products ? "creditnoteitem" : "", products ? "cn_id" : "",
                      "credit note", "cn_date", "cn_number", "party_id", "", stock, false);
    if (!products) d.line_singular = d.line_plural = QString();
    d.party_type_column = QStringLiteral("party_type");
    d.voucher_type = QString::fromLatin1(voucher_type);
    d.note_type = QString::fromLatin1(note_type);
    return d;
}

DocKind voucher(Kind k, const char* name, const char* header, const char* date, const char* party,
                const char* voucher_type) {
    // The empty line word still yields " line" and " lines", so both texts are cleared afterwards.
    DocKind d = trade(k, name, header, "", "", "", date, "voucher_number", party, "", S::None, false);
    d.line_singular = d.line_plural = QString();
    if (*party) d.party_type_column = QStringLiteral("party_type");
    d.voucher_type = QString::fromLatin1(voucher_type);
    return d;
}

// Doubles embedded quotes so the value can stand as an SQL literal: O'Neil becomes 'O''Neil'. The
// replacement works on a copy because it edits in place.
QString quoted(const QString& value) { return '\'' + QString(value).replace('\'', QStringLiteral("''")) + '\''; }

// +1 / -1 for the table's lines. Where kinds of both directions share the table, the kinds that add
// are named by their voucher type and every other line (whatever its header says) takes.
QString sign_of(const QString& lines) {
    QStringList adds;
    bool any_adds = false, any_takes = false;
    for (const DocKind& d : all()) {
        if (d.lines != lines) continue;
        if (d.stock == S::Adds) {
            any_adds = true;
            if (!adds.contains(quoted(d.voucher_type))) adds << quoted(d.voucher_type);
        } else if (d.stock == S::Takes) {
            any_takes = true;
        }
    }
    if (!any_adds && !any_takes) return {};
    if (!any_takes) return QStringLiteral("1");
    if (!any_adds) return QStringLiteral("-1");
    // For creditnoteitem the only adding type is 'Credit Note', giving CASE WHEN h.voucher_type =
    // 'Credit Note' THEN 1 ELSE -1 END. A null type also falls to -1. In a table used both ways,
    // each adding kind therefore needs its own voucher type.
    const QString test = adds.size() == 1 ? QStringLiteral("= ") + adds.front() : QStringLiteral("IN (%1)").arg(adds.join(", "));
    return QStringLiteral("CASE WHEN h.voucher_type %1 THEN 1 ELSE -1 END").arg(test);
}

}  // namespace

const std::vector<DocKind>& all() {
    static const std::vector<DocKind> kinds = {
        trade(Kind::SalesInvoice, "Sales Invoice", "invoice", "invoiceitem", "invoice_id", "sales invoice",
              "invoice_date", "invoice_number", "customer_id", "customer", S::Takes, true),
        trade(Kind::SalesOrder, "Sales Order", "salesorder", "salesorderitem", "so_id", "sales order", "so_date",
              "so_number", "customer_id", "customer", S::None, false),
        trade(Kind::PurchaseOrder, "Purchase Order", "purchaseorder", "purchaseorderitem", "po_id", "purchase order",
              "po_date", "po_number", "supplier_id", "supplier", S::None, false),
        trade(Kind::PurchaseInvoice, "Purchase Invoice", "purchaseinvoice", "purchaseinvoiceitem", "pi_id",
              "purchase invoice", "pi_date", "pi_number", "supplier_id", "supplier", S::Adds, true),
        // Goods come back only on a note whose type is exactly "Credit Note"; every other note sends them out.
        note(Kind::CreditNoteProducts, "Credit Note", "Products", S::Adds),
        note(Kind::DebitNoteProducts, "Debit Note", "Products", S::Takes),
        note(Kind::CreditNoteAmount, "Credit Note", "Amount", S::None),
        note(Kind::DebitNoteAmount, "Debit Note", "Amount", S::None),
        voucher(Kind::Receipt, "Receipt", "payment", "payment_date", "party_id", "Receipt"),
        voucher(Kind::Payment, "Payment", "payment", "payment_date", "party_id", "Payment"),
        voucher(Kind::FundTransfer, "Fund Transfer", "fundtransfer", "transfer_date", "", ""),
        voucher(Kind::Expense, "Expense", "expense", "expense_date", "", ""),
    };
    return kinds;
}

// The search result is dereferenced unchecked, so every Kind must have a row in all(); a new
// enumerator needs its row added with it.
const DocKind& of(Kind kind) {
    const auto& kinds = all();
    return *std::find_if(kinds.begin(), kinds.end(), [&](const DocKind& d) { return d.kind == kind; });
}

const std::vector<LineTable>& line_tables() {
    static const std::vector<LineTable> tables = [] {
        std::vector<LineTable> out;
        for (const DocKind& d : all()) {
            if (d.lines.isEmpty()) continue;
            // The first kind naming a table supplies its header and wording, so kinds sharing a
            // line table must agree on them, as the two product notes do.
            if (std::any_of(out.begin(), out.end(), [&](const LineTable& t) { return t.lines == d.lines; })) continue;
            out.push_back({d.lines, d.parent, d.header, d.line_singular, d.line_plural, sign_of(d.lines)});
        }
        return out;
    }();
    return tables;
}

const std::vector<LineTable>& stock_line_tables() {
    static const std::vector<LineTable> tables = [] {
        auto rank = [](const LineTable& t) { return t.stock_sign == "1" ? 0 : t.stock_sign == "-1" ? 2 : 1; };
        std::vector<LineTable> out;
        for (const LineTable& t : line_tables())
            if (!t.stock_sign.isEmpty()) out.push_back(t);
        // The ranks give purchaseinvoiceitem (0), creditnoteitem (1), invoiceitem (2). The sort is
        // stable, so tables of equal rank would keep the order of all().
        std::stable_sort(out.begin(), out.end(), [&](const LineTable& a, const LineTable& b) { return rank(a) < rank(b); });
        return out;
    }();
    return tables;
}

const std::vector<LineTable>& batch_line_tables() {
    static const std::vector<LineTable> tables = [] {
        std::vector<LineTable> out;
        // One kind with batches set is enough to admit its table. This leaves purchaseinvoiceitem
        // and invoiceitem; creditnoteitem moves stock but drops out, since note() passes false.
        for (const LineTable& t : stock_line_tables())
            if (std::any_of(all().begin(), all().end(), [&](const DocKind& d) { return d.batches && d.lines == t.lines; }))
                out.push_back(t);
        return out;
    }();
    return tables;
}

}  // namespace orva::doc_kinds
