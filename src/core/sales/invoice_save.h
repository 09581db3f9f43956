// Saving a sales invoice: the stock check over plain figures, and the one operation that takes what
// the form holds and the acting user and writes header, lines, counter, batch counters and audit
// entry in one transaction, or nothing.
#pragma once
#include "core/db/models.h"
#include "core/sales/line_math.h"
#include "core/stock/stock_alert.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <optional>
#include <vector>

namespace orva::trade {
struct Saved;
}

namespace orva::sales {

// ---- stock check

// One line as the stock check sees it: its product, batch (empty for none) and base quantity.
struct StockNeed {
    qint64 product_id = 0;
    QString batch_number;
    double base_qty = 0.0;
};

// What can be billed, without the document's own stored lines: per product over all warehouses,
// and per (product, batch).
struct StockAvailable {
    QHash<qint64, double> product;
    QHash<QPair<qint64, QString>, double> batch;
};

struct StockShortfall {
    enum Kind { BatchShort, StockExhausted, QuantityExceeds };
    size_t row = 0;  // index into the needs
    Kind kind = StockExhausted;
    double available = 0.0;
    std::optional<double> attempted;  // the billed sum of the product (or of the batch)
};

// The first line, in order, that the stock does not cover. Batch lines are compared with the sum of
// every line of that batch, lines without batch with the sum of every line of the product.
std::optional<StockShortfall> check_stock(const std::vector<StockNeed>& needs, const StockAvailable& available);

// ---- saving

struct LineDraft {
    std::optional<qint64> product_id;
    std::optional<qint64> unit_id;
    QString batch_number;                 // empty for none
    std::optional<qint64> warehouse_id;   // the row's choice when warehouses are on
    LineTexts texts;
};

struct InvoiceDraft {
    std::optional<qint64> invoice_id;  // none for a new invoice
    qint64 company_id = 1;
    std::optional<qint64> customer_id;
    QString number;  // the proposed number (new invoices only)
    QDate invoice_date;
    QDate due_date;
    FooterTexts footer;
    std::vector<LineDraft> lines;
    QString status = QStringLiteral("Created");
};

struct SaveOutcome {
    bool ok = false;
    QString title;    // of the refusal: "Validation Error", "Error", "Access Denied"
    QString message;
    std::optional<stock_alert::Texts> stock;  // a stock refusal, shown by the stock alert
    qint64 invoice_id = 0;
    QString invoice_number;
    double total = 0.0;
};

// Validates, checks rights and stock, and writes the invoice as one transaction: on any refusal or
// database error nothing is changed. The audit entry names `user`.
SaveOutcome save_invoice(const InvoiceDraft& draft, const std::optional<User>& user);

// The outcome of a save through the trade documents' save path, as the invoice and purchase forms read it.
SaveOutcome outcome_of(const trade::Saved& saved);

}  // namespace orva::sales
