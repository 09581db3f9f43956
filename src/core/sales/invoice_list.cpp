#include "core/sales/invoice_list.h"

#include "core/common/money.h"
#include "core/db/database.h"

#include <QLocale>

namespace orva::sales {

list_query::Query invoice_list_query(qint64 company_id) {
    list_query::Query q;
    // Customers of the invoice's own company only: an id of another company reads as unknown.
    q.from = QStringLiteral("invoice i LEFT JOIN customer c ON c.id = i.customer_id AND c.company_id = i.company_id");
    q.count_from = QStringLiteral("invoice i");
    q.where = QStringLiteral("i.company_id = ?");
    q.params = {company_id};
    q.search_columns = {QStringLiteral("i.invoice_number"), QStringLiteral("c.name")};
    q.columns = QStringLiteral("i.id, i.invoice_number, c.name, c.id IS NULL, i.created_at, i.invoice_date, i.total, i.status");
    q.order_by = QStringLiteral("i.id DESC");
    return q;
}

list_query::Page<InvoiceListRow> invoice_list_page(qint64 company_id, const QString& search, int page,
                                                   int rows_per_page) {
    return list_query::fetch<InvoiceListRow>(
        invoice_list_query(company_id), search, page, rows_per_page, [](const QSqlQuery& r) {
            InvoiceListRow row;
            row.id = r.value(0).toLongLong();
            row.invoice_number = r.value(1).toString();
            row.customer = r.value(3).toBool() ? QStringLiteral("Unknown") : r.value(2).toString();
            row.date_text = list_date_text(db::datetime_from_text(r.value(4).toString()),
                                           db::datetime_from_text(r.value(5).toString()));
            row.total = r.value(6).toDouble();
            row.total_text = fmt2(row.total);
            row.status = r.value(7).toString();
            return row;
        });
}

QString list_date_text(const QDateTime& created_at, const QDateTime& document_date) {
    const QDateTime& shown = created_at.isValid() ? created_at : document_date;
    if (!shown.isValid()) return QStringLiteral("—");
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

bool eway_allowed(const ComplianceSwitches& s, double total) {
    return s.eway_bill_enabled && total >= s.eway_bill_threshold;
}

QString eway_tooltip(const ComplianceSwitches& s, double total) {
    if (!s.eway_bill_enabled) return QStringLiteral("e-Way Bill is disabled in Settings");
    if (total < s.eway_bill_threshold)
        return QStringLiteral("e-Way Bill (Invoice total is below threshold of ₹%1)").arg(grouped(s.eway_bill_threshold));
    return QStringLiteral("e-Way Bill");
}

QString einvoice_tooltip(const ComplianceSwitches& s) {
    return s.einvoice_enabled ? QStringLiteral("e-Invoice (IRN/Ack)") : QStringLiteral("e-Invoice is disabled in Settings");
}

}  // namespace orva::sales
