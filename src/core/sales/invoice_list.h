// What the invoice list shows: one page of a company's invoices newest first, searched by number or
// customer name, the texts of its cells, and the rules of its e-invoice and e-way bill buttons. The
// order and purchase lists read their documents through the same query.
#pragma once
#include "core/common/list_query.h"
#include "core/db/doc_kinds.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace orva::sales {

// One row of a trade document list (sales invoices and orders, purchase invoices and orders).
struct DocumentListRow {
    qint64 id = 0;
    QString number;
    QString party;       // "Unknown" when the customer or supplier record is missing
    QString date_text;   // creation time, else document date, as "05-Mar-2025 02:30 PM"; "—" without either
    QString total_text;  // two decimals, no separators, no sign
    QString status;
    double total = 0.0;
};
using InvoiceListRow = DocumentListRow;

// A trade document kind's list: the company's documents joined to their parties of the same company,
// newest first; the search matches the document number or the party's name.
list_query::Query document_list_query(doc_kinds::Kind kind, qint64 company_id);
list_query::Page<DocumentListRow> document_list_page(doc_kinds::Kind kind, qint64 company_id, const QString& search,
                                                     int page, int rows_per_page);

list_query::Query invoice_list_query(qint64 company_id);
list_query::Page<InvoiceListRow> invoice_list_page(qint64 company_id, const QString& search, int page, int rows_per_page);

// "%d-%b-%Y %I:%M %p" of the creation time, falling back to the document date; "—" for neither.
QString list_date_text(const QDateTime& created_at, const QDateTime& document_date);

// The company's compliance switches as the list reads them; without a settings row both are off
// and the threshold is 50000.00.
struct ComplianceSwitches {
    bool einvoice_enabled = false;
    bool eway_bill_enabled = false;
    double eway_bill_threshold = 50000.0;
};
ComplianceSwitches compliance_switches(qint64 company_id);

// The e-way bill button of a row: allowed when the switch is on and the total reaches the threshold
// (equal counts); its tooltip for each case.
bool eway_allowed(const ComplianceSwitches& s, double total);
QString eway_tooltip(const ComplianceSwitches& s, double total);
QString einvoice_tooltip(const ComplianceSwitches& s);

}  // namespace orva::sales
