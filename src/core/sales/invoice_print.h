// The sales invoice as the customer receives it: the stored invoice read within its company and
// turned into the two HTML documents of its print, a header repeated on every page and a body that
// flows over the pages under it.
#pragma once
#include "core/common/print_blocks.h"
#include "core/db/models.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::sales {

// Everything the print shows, read in one session. Missing records stay empty and print their
// fallbacks; a line's product and unit names are "Unknown" and "—" when they are gone.
struct InvoicePrintData : print::DocumentLines<InvoiceItem> {
    Invoice invoice;
    std::optional<Customer> customer;
    std::optional<SalesOrder> sales_order;
};

// The invoice and what it names, all within the company; nullopt when the company holds no such
// invoice. Throws database::DbError when the file cannot be read.
std::optional<InvoicePrintData> read_invoice_print(qint64 invoice_id, qint64 company_id);

struct PrintDocuments {
    QString header_html;
    QString body_html;
};
PrintDocuments invoice_print_html(const InvoicePrintData& data);

// The three lines the e-invoice QR code carries: "IRN: ...", "Ack No: ...", "Ack Date: 05-Mar-2025",
// each missing value "—".
QString invoice_qr_text(const Invoice& invoice);
// The image source of a QR code of the text, encoded here; empty when it cannot be made (the image is
// then left out).
QString get_qrcode_base64(const QString& data_str);

}  // namespace orva::sales
