// Turning a supplier's shared invoice, as the download dialog hands it over, into a purchase invoice
// of the buyer's company: the checks of sender, addressee, number and contents, then the invoice,
// its lines and the products, units, masters and schemes it needs, in one transaction.
#pragma once
#include "core/db/models.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace orva::purchases {

// A supplier of the company that carries a partner code (an empty text counts as carrying one).
struct ConnectedSupplier {
    qint64 id = 0;
    QString name;
    QString orva_code;
};
// By name, in the file's plain text order.
std::vector<ConnectedSupplier> connected_suppliers(qint64 company_id);
// The supplier's partner code as stored now, trimmed; nullopt when the supplier is gone or belongs to
// another company.
std::optional<QString> supplier_orva_code(qint64 supplier_id, qint64 company_id);

struct SharedImportOutcome {
    bool ok = false;
    bool cancelled = false;  // the user declined a document that names no addressee; nothing said
    QString error;           // why nothing was imported, for the user
    qint64 invoice_id = 0;
    QString invoice_number;
    QString supplier_company;  // the seller's company name as shared
    double total = 0.0;
    int line_count = 0;
    QStringList created_products;  // "{name} [{code}]", in creation order
};

// Asked when the document carries neither the buyer's partner code nor GSTIN (an older sender):
// given the customer name the seller wrote on it, whether to import it as this company's all the same.
using ConfirmAddressee = std::function<bool(const QString& customer_name)>;

// `data` is the download dialog's map: "header", "items" and "supplier_id". Imports only when the
// document comes from the chosen supplier's partner code, is made out to this company, was not
// imported before (per supplier and number) and every value reads as what it should be; needs the
// user's "create" right on purchase invoices, and on products and schemes where it creates them.
SharedImportOutcome import_shared_invoice(const QVariantMap& data, qint64 company_id, const std::optional<User>& user,
                                          const ConfirmAddressee& confirm);

// The shared date text: its first 19 characters as "YYYY-MM-DD HH:MM:SS", else as a day at midnight,
// else (empty or unreadable) the local time now.
QDateTime _parse_date(const QString& text);

// The rich text of the success box; every shared text in it is escaped.
QString import_success_html(const SharedImportOutcome& outcome);

}  // namespace orva::purchases
