// The customer and supplier lists: their pages, the records that still use a party, deletes that
// those records refuse, and every record of the company for the workbook export.
#pragma once
#include "core/catalog/masters.h"
#include "core/common/list_query.h"
#include "core/db/models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace orva::parties {

enum class PartyKind { Customer, Supplier };

// One row of a list; missing values read as empty texts. Beat, area and zone are those of the
// customer's beat (the zone stored on the beat), empty where the record is not there.
struct PartyRow {
    qint64 id = 0;
    QString name, email, phone, address;
    QString type, beat, area, zone;  // customers only
};

// One page of the company's parties whose name or phone contains the search text, in identifier order.
list_query::Page<PartyRow> party_page(PartyKind kind, qint64 company_id, const QString& search, int page,
                                      int rows_per_page);

// Documents and payments of the company that name the party: invoices, sales orders, notes and
// payments for a customer; purchase orders, purchase invoices, notes and payments for a supplier.
masters::Usage party_usage(PartyKind kind, qint64 id, qint64 company_id);

// Whether the party may be deleted, before the user is asked; the refusal carries the warning's text.
masters::DeleteOutcome check_party_delete(PartyKind kind, qint64 id, qint64 company_id);

struct DeleteResult {
    int deleted = 0;
    QString error;        // the refusal of the whole delete (nothing deleted)

    QStringList refused;  // one line per party kept because records still use it
};
// Deletes the company's parties among `ids` in one transaction with an audit entry each under
// `user`; a party that records still use is kept and reported, one that has gone is skipped.
DeleteResult delete_parties(PartyKind kind, const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user);

// Every party of the company in identifier order, for the export.
std::vector<Customer> all_customers(qint64 company_id);
std::vector<Supplier> all_suppliers(qint64 company_id);

}  // namespace orva::parties
