// What the credit and debit note list shows: a company's notes newest first, filtered by type, sub-type
// and party type, searched by number or party name, a page at a time; the count and net total of every
// match for the footer; and the delete of notes with their product lines.
#pragma once
#include "core/common/list_query.h"
#include "core/db/models.h"

#include <QList>
#include <QString>
#include <optional>

namespace orva::credit_notes {

// An empty field keeps every value.
struct ListFilter {
    QString voucher_type;  // "Credit Note" or "Debit Note"
    QString note_type;     // "Amount" or "Products"
    QString party_type;    // "Customer" or "Supplier"
};

struct ListRow {
    qint64 id = 0;
    QString cn_number;
    QString voucher_type;
    QString note_type;
    QString party_type;
    QString party_name;
    QString date_text;  // creation time, else note date, as "05-Mar-2025 02:30 PM"
    QString net_text;   // "₹1,000.00"
    double net_amount = 0;
};

// The company's notes passing the filter, newest note date first (then newest stored first).
list_query::Query list_query_for(qint64 company_id, const ListFilter& filter);
list_query::Page<ListRow> list_page(qint64 company_id, const ListFilter& filter, const QString& search, int page,
                                    int rows_per_page);

// Every note passing the filter and the search, not only one page: credit and debit notes add alike.
struct ListTotals {
    qint64 count = 0;
    double net = 0;
};
ListTotals list_totals(qint64 company_id, const ListFilter& filter, const QString& search);
// "2 record(s)   Total Net: ₹1,500.00".
QString footer_text(const ListTotals& totals);

// Deletes the company's notes among `ids` with their product lines and one "Delete" audit entry each
// under `user`, all in one transaction. Needs the user's "delete" right on "credit_notes" (without it
// nothing is changed); notes of other companies and missing ones are skipped. Returns how many were
// deleted. Throws database::DbError; then nothing is changed.
int delete_notes(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal = nullptr);

}  // namespace orva::credit_notes
