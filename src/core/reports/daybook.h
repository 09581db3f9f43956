// The daybook's rows: every document and voucher kind of the company in one list, newest first, read
// one window at a time in SQL (window, kind, search text and a limit), with the direction each kind
// counts in, the summary of the window, and the one delete per kind behind the row's Delete.
#pragma once
#include "core/db/models.h"
#include "core/reports/report_frame.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orva::reports::daybook {

// Where a kind's amount counts. Only money that moved is inflow or outflow; sales and purchase
// documents show apart as document totals.
enum class Direction { Inflow, Outflow, SalesDocument, PurchaseDocument, Neither };

Direction direction_of(const QString& type);
// "#004400" for money in and sales documents, "#800000" for money out and purchase documents, empty
// for the kinds that count nowhere.
QString colour_of(const QString& type);

// The kind texts in the order of the type filter (after "All Types").
const QStringList& kind_texts();
// The permission module of a kind's own list ("invoices" for "Sales Invoice"); empty for none.
QString module_of(const QString& type);

struct Row {
    qint64 id = 0;
    QDateTime dt;
    QString type;
    QString voucher;
    QString party;
    QString narr;
    double amount = 0.0;
    QString mode;
};

enum class Mode { Last24Hours, Last100, DateRange };
inline constexpr int LAST_COUNT = 100;

struct Query {
    Mode mode = Mode::DateRange;
    QDateTime now;        // "Last 24 Hours" counts back from here
    Period period;        // "Date Range"
    QString type;         // empty: every kind
    QString search;       // matched in SQL against voucher, party, narration, amount, mode and type
};

// Up to `limit` rows of the query from `offset`, newest first (ties in the order of the kinds and
// then by identifier). "Last 100 Transactions" never reads past its 100 rows.
std::vector<Row> rows(qint64 company_id, const Query& q, int offset, int limit);

struct Summary {
    qint64 count = 0;
    double inflow = 0.0;
    double outflow = 0.0;
    double sales_documents = 0.0;
    double purchase_documents = 0.0;
    QDateTime oldest, newest;  // invalid without rows
};
// The summary of every row the query shows (in "Last 100 Transactions", of those 100).
Summary summary(qint64 company_id, const Query& q);
Summary summary_of(const std::vector<Row>& rows);

// The strip's period text: "Last 24 hours", "Last 7 transactions" or "05 Mar 2024 – 06 Mar 2024",
// the first two followed by "  (03 May 10:20 – 05 May 11:00)" when any row has a date.
QString period_text(const Query& q, const Summary& s);

// The amount as the search sees it: the shortest form that reads back, "1050.0" for whole values.
QString search_amount(double amount);

struct DeleteResult {
    bool deleted = false;
    QString message;  // why nothing was deleted, for the user; empty when the record had gone
    // Asked before a delete that would leave a batch below zero where negative stock billing is
    // allowed; nothing was deleted. A Yes repeats the delete with `oversold_confirmed`.
    QString question{};
};
// Deletes one record of the company through its kind's delete, with an audit entry under `user`:
// lines and links go with it, in one transaction. A record of another company counts as gone.
DeleteResult delete_record(const QString& type, qint64 id, qint64 company_id, const std::optional<User>& user,
                           bool oversold_confirmed = false);

}  // namespace orva::reports::daybook
