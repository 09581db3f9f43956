// The purchase invoice and purchase order as printed: the stored document read within its company
// and turned into one HTML document (no header repeated on every page; the item table starts a new
// page after every 25 lines), with a summary whose rows add up to the grand total.
#pragma once
#include "core/common/print_blocks.h"
#include "core/db/models.h"
#include "core/sales/line_math.h"
#include "core/sales/trade_print.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::purchases {

// A line as printed; a gone product prints "Unknown Product", a gone unit "PCS".
using PurchasePrintLine = sales::trade_print::PrintLine;

// Everything the print shows, read in one session; missing records stay empty and print their fallbacks.
struct PurchasePrintData : print::Letterhead {
    bool order = false;  // a purchase order, else a purchase invoice
    QString number;
    QDateTime date;
    QDateTime due_date;
    QString status;
    QString tax_type;
    double subtotal = 0, cgst = 0, sgst = 0, igst = 0, manual_discount = 0, previous_balance = 0,
           additional_charges = 0, tcs_amount = 0, paid_amount = 0, total = 0;
    std::vector<PurchasePrintLine> lines;
    std::optional<Supplier> supplier;
    std::optional<PurchaseOrder> source_order;  // the order an invoice was converted from, while it exists
};

// The document of the company; nullopt when the company holds no such document. Throws
// database::DbError when the file cannot be read.
std::optional<PurchasePrintData> read_purchase_invoice_print(qint64 invoice_id, qint64 company_id);
std::optional<PurchasePrintData> read_purchase_order_print(qint64 po_id, qint64 company_id);

// The summary rows: Subtotal − Manual Discount + tax rows + Other Charges + TCS = Grand Total. The
// discount shows the part actually taken where the total was floored at 0; the scheme flat amounts,
// already inside the subtotal, show unsigned as a note; "Paid:" and the balance follow the total.
QList<print::SummaryRow> purchase_summary_rows(const PurchasePrintData& data);

// The whole document.
QString purchase_print_html(const PurchasePrintData& data);
// "Purchase Invoice not found." or "Purchase Order not found." as the page shows it.
QString purchase_not_found_html(bool order);

}  // namespace orva::purchases
