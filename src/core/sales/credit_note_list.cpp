/*
 * Builds one query for a company's notes and uses it for the visible page as well as for the
 * footer's count and sum, so both agree on which notes match. The filter becomes conditions in
 * list_query_for, while the search text is handed to list_query together with that query. Deleting
 * goes its own way: the right is checked first, then notes, lines and audit entries are handled in
 * one session with a single commit at the end.
 */
#include "core/sales/credit_note_list.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/sales/invoice_list.h"

namespace orva::credit_notes {

list_query::Query list_query_for(qint64 company_id, const ListFilter& filter) {
    list_query::Query q;
    q.from = QStringLiteral("creditnote n");
    q.where = QStringLiteral("n.company_id = ?");
    q.params = {company_id};
    // Column names come from this fixed table, and the filter's texts are only bound as
    // parameters, so they do not become part of the SQL.
    const std::pair<const char*, const QString*> fixed_columns[] = {
        {"n.voucher_type", &filter.voucher_type}, {"n.note_type", &filter.note_type}, {"n.party_type", &filter.party_type}};
    for (const auto& [column, value] : fixed_columns) {
        if (value->isEmpty()) continue;
        // Each condition adds one placeholder and, below, its value, in step after the company id.
        // A filter on "Credit Note" and "Customer" gives "n.company_id = ? AND n.voucher_type = ?
        // AND n.party_type = ?" with three values.
        q.where += QStringLiteral(" AND ") + QLatin1String(column) + QStringLiteral(" = ?");
        q.params << *value;
    }
    q.search_columns = {QStringLiteral("n.cn_number"), QStringLiteral("n.party_name")};
    // list_page reads these columns by position, 0 to 8, so a change in their order has to be made
    // there too.
    q.columns = QStringLiteral("n.id, n.cn_number, n.voucher_type, n.note_type, n.party_type, n.party_name, "
                               "n.created_at, n.cn_date, n.net_amount");
    // The id breaks ties of one date so that pages neither repeat nor skip a note.
    q.order_by = QStringLiteral("n.cn_date DESC, n.id DESC");
    return q;
}

list_query::Page<ListRow> list_page(qint64 company_id, const ListFilter& filter, const QString& search, int page,
                                    int rows_per_page) {
    return list_query::fetch<ListRow>(list_query_for(company_id, filter), search, page, rows_per_page,
                                      [](const QSqlQuery& r) {
                                          ListRow row;
                                          row.id = r.value(0).toLongLong();
                                          row.cn_number = r.value(1).toString();
                                          row.voucher_type = r.value(2).toString();
                                          row.note_type = r.value(3).toString();
                                          row.party_type = r.value(4).toString();
                                          row.party_name = r.value(5).toString();
                                          row.date_text = sales::list_date_text(db::datetime_from_text(r.value(6).toString()),
                                                                                db::datetime_from_text(r.value(7).toString()));
                                          row.net_amount = r.value(8).toDouble();
                                          row.net_text = QStringLiteral("\u20b9") + grouped(row.net_amount);
                                          return row;
                                      });
}

ListTotals list_totals(qint64 company_id, const ListFilter& filter, const QString& search) {
    const list_query::Query q = list_query_for(company_id, filter);
    Session s(Session::Access::Read);
    ListTotals t;
    t.count = list_query::count(s, q, search);
    // Rounded once after adding, so the binary residue of many amounts does not reach the footer.
    t.net = round2(list_query::sum(s, q, search, QStringLiteral("n.net_amount")));
    return t;
}

QString footer_text(const ListTotals& totals) {
    return QStringLiteral("%1 record(s)   Total Net: \u20b9%2").arg(totals.count).arg(grouped(totals.net));
}

int delete_notes(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_notes", user, company_id, "credit_notes", "delete", QStringLiteral("delete notes")); !a) {
        // Zero is also returned when none of the ids is found, so this text is how a caller
        // recognises a refusal.
        if (refusal) *refusal = a.error;
        return 0;
    }

    Session s;
    int deleted = 0;
    QStringList details;
    for (qint64 id : ids) {
        // The company is checked here because the two deletes below go by id alone. The loaded
        // note also supplies the audit text once its row is gone.
        const auto note = database::get_in_company<CreditNote>(s, id, company_id);
        if (!note) continue;
        // Lines go before their note, so at no point does a line name a note that no longer
        // exists.
        s.exec(QStringLiteral("DELETE FROM creditnoteitem WHERE cn_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM creditnote WHERE id = ?"), {id});
        details << QStringLiteral("%1 '%2' (%3, Net: %4) was deleted.")
                       .arg(note->voucher_type, note->cn_number, note->note_type, money_plain(note->net_amount));
        ++deleted;
    }
    // Inside the transaction: the entries are written with the delete or not at all.
    for (const QString& text : details) log_action(user, QStringLiteral("Delete"), QStringLiteral("Credit Notes"), text, company_id);
    s.commit();
    return deleted;
}

}  // namespace orva::credit_notes
