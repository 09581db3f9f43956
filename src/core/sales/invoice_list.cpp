/*
 * Builds the list query for a kind of trade document, turns its rows into display texts and
 * decides the e-way bill and e-invoice button states. document_list_query describes the SQL,
 * list_query::fetch runs it with search and paging, and the row reader in document_list_page picks
 * the columns by position. The invoice functions are the same path with the kind fixed to sales
 * invoices. The button rules work on a ComplianceSwitches value read beforehand, so they need no
 * database access per row.
 */
#include "core/sales/invoice_list.h"

#include "core/common/money.h"
#include "core/db/database.h"

#include <QLocale>

namespace orva::sales {

// Table and column names come from the doc_kinds entry and are written into the SQL; the company
// id is bound as a parameter.
list_query::Query document_list_query(doc_kinds::Kind kind, qint64 company_id) {
    const doc_kinds::DocKind& k = doc_kinds::of(kind);
    list_query::Query q;
    // Parties of the document's own company only: an id of another company reads as unknown.
    q.from = QStringLiteral("\"%1\" h LEFT JOIN \"%2\" p ON p.id = h.%3 AND p.company_id = h.%4")
                 .arg(k.header, k.party_table, k.party, k.company);
    // The left join on the party's id adds no rows, so headers can be counted without it as long
    // as no search touches p.name.
    q.count_from = QStringLiteral("\"%1\" h").arg(k.header);
    q.where = QStringLiteral("h.%1 = ?").arg(k.company);
    q.params = {company_id};
    q.search_columns = {QStringLiteral("h.") + k.number, QStringLiteral("p.name")};
    // The reader in document_list_page takes these columns by number, 0 to 7; a change of order
    // has to be made in both places. The fourth tells a missing party from one whose name is null.
    q.columns = QStringLiteral("h.id, h.%1, p.name, p.id IS NULL, h.created_at, h.%2, h.total, h.status").arg(k.number, k.date);
    q.order_by = QStringLiteral("h.id DESC");
    return q;
}

list_query::Page<DocumentListRow> document_list_page(doc_kinds::Kind kind, qint64 company_id, const QString& search,
                                                     int page, int rows_per_page) {
    return list_query::fetch<DocumentListRow>(
        document_list_query(kind, company_id), search, page, rows_per_page, [](const QSqlQuery& r) {
            DocumentListRow row;
            row.id = r.value(0).toLongLong();
            row.number = r.value(1).toString();
            row.party = r.value(3).toBool() ? QStringLiteral("Unknown") : r.value(2).toString();
            row.date_text = list_date_text(db::datetime_from_text(r.value(4).toString()),
                                           db::datetime_from_text(r.value(5).toString()));
            row.total = r.value(6).toDouble();
            row.total_text = fmt2(row.total);
            row.status = r.value(7).toString();
            return row;
        });
}

list_query::Query invoice_list_query(qint64 company_id) {
    return document_list_query(doc_kinds::Kind::SalesInvoice, company_id);
}

list_query::Page<InvoiceListRow> invoice_list_page(qint64 company_id, const QString& search, int page,
                                                   int rows_per_page) {
    return document_list_page(doc_kinds::Kind::SalesInvoice, company_id, search, page, rows_per_page);
}

QString list_date_text(const QDateTime& created_at, const QDateTime& document_date) {
    const QDateTime& shown = created_at.isValid() ? created_at : document_date;
    if (!shown.isValid()) return QStringLiteral("—");
    // The C locale keeps month names English on every system. With AP in the format the hours run
    // to 12, so 14:30 shows as "02:30 PM".
    return QLocale::c().toString(shown, QStringLiteral("dd-MMM-yyyy hh:mm AP"));
}

ComplianceSwitches compliance_switches(qint64 company_id) {
    ComplianceSwitches out;
    Session s;
    if (const auto row = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id})) {
        out.einvoice_enabled = row->einvoice_enabled;
        out.eway_bill_enabled = row->eway_bill_enabled;
        out.eway_bill_threshold = row->eway_bill_threshold;
    }
    return out;
}

// With a threshold of 50000, a total of 50000.00 is allowed and 49999.99 is not.
bool eway_allowed(const ComplianceSwitches& s, double total) {
    return s.eway_bill_enabled && total >= s.eway_bill_threshold;
}

QString eway_tooltip(const ComplianceSwitches& s, double total) {
    // The switch is tested first, so a small invoice with the switch off names the setting and not
    // the threshold. The comparison below mirrors eway_allowed; change both together.
    if (!s.eway_bill_enabled) return QStringLiteral("e-Way Bill is disabled in Settings");
    if (total < s.eway_bill_threshold)
        return QStringLiteral("e-Way Bill (Invoice total is below threshold of ₹%1)").arg(grouped(s.eway_bill_threshold));
    return QStringLiteral("e-Way Bill");
}

QString einvoice_tooltip(const ComplianceSwitches& s) {
    return s.einvoice_enabled ? QStringLiteral("e-Invoice (IRN/Ack)") : QStringLiteral("e-Invoice is disabled in Settings");
}

}  // namespace orva::sales
