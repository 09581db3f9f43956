// Saving a sales order: the one operation that takes an order (typed on the order form, or taken
// over from the salesman app) and the acting user and writes header, lines, counter and audit entry
// in one transaction, or nothing. An order moves no stock and names no batch.
#pragma once
#include "core/db/models.h"
#include "core/sales/line_math.h"

#include <QDate>
#include <QDateTime>
#include <optional>
#include <vector>

namespace orva::sales {

struct SalesOrderLineDraft {
    std::optional<qint64> product_id;
    std::optional<qint64> unit_id;
    LineTexts texts;  // as typed: the save works the line's money out of them
    // Figures stored as they stand (an order taken over from the salesman app); the texts are unused.
    std::optional<LineMoney> as_given;
};

// What an order taken over from the salesman app brings along and keeps as it stands: its source,
// salesman, date-times and header amounts. Its lines keep no warehouse.
struct TakenOverOrder {
    QString source = QStringLiteral("Orva Force");
    QString salesman_name;
    QDateTime so_date;  // stored as written
    QDateTime due_date;
    DocumentTotals totals;  // subtotal, cgst, sgst, igst, tax, tcs_amount and total
    QString tax_type = QStringLiteral("CGST_SGST");
    QString cloud_order_id;  // the app's document id, so that the order is taken over only once
};

struct SalesOrderDraft {
    std::optional<qint64> so_id;  // none for a new order
    qint64 company_id = 1;
    std::optional<qint64> customer_id;
    // As shown on the form: the proposal, or a number typed over it. Empty: the series' next number.
    QString number;
    // Whether `number` is the user's own text; otherwise it is the proposal the form was given, which
    // the save replaces by the series' next free number when it was issued meanwhile.
    bool number_typed = false;
    QDate so_date;   // stored with the time of day of the moment of saving
    QDate due_date;  // stored at midnight
    FooterTexts footer;
    std::vector<SalesOrderLineDraft> lines;
    QString status = QStringLiteral("Created");
    std::optional<TakenOverOrder> taken_over;  // new orders only
};

struct SalesOrderOutcome {
    bool ok = false;
    QString title;  // of the refusal: "Validation Error", "Error", "Access Denied"
    QString message;
    qint64 so_id = 0;
    QString so_number;
    double total = 0.0;
};

// The number the company's order series offers next: the order prefix (none without a prefix row)
// and the counter, four digits at least. Throws database::DbError.
QString propose_sales_order_number(qint64 company_id);

// Validates, checks the acting user's right on sales orders ("create" for a new order, "edit" for a
// stored one) and writes the order as one transaction; on any refusal or database error nothing is
// changed. Numbers are unique within the company: a proposed number moves on to the next free one,
// a typed number in use is refused. A converted order stays converted when saved again.
// Opened inside another session, the save joins it as a savepoint.
SalesOrderOutcome save_sales_order(const SalesOrderDraft& draft, const std::optional<User>& user);

}  // namespace orva::sales
