/*
 * Builds the record of one stored invoice for its buyer and uploads it to the cloud document
 * store. share_invoice checks the user's right, has share_payload read everything in one session,
 * and uploads only when the company has a cloud code. share_payload fills the header map and calls
 * item_record for each line, which resolves names through name_of and the discount scheme through
 * scheme_record. Missing master records become empty texts, zeros or null instead of stopping the
 * share.
 */
#include "core/sales/invoice_share.h"

#include "core/cloud/firebase_service.h"
#include "core/access/guard.h"
#include "core/db/database.h"

namespace orva::sales {
namespace {

// A master's name by id, of the company or of none; "" when missing.
template <class R>
QString name_of(Session& s, const Id& id, qint64 company_id) {
    // An unset reference gives an empty name without a query.
    if (!id) return {};
    const auto rec = database::first<R>(s, QStringLiteral("id = ? AND (company_id = ? OR company_id IS NULL)"),
                                        {*id, company_id}, {});
    return rec ? rec->name : QString();
}

// The scheme as an object, or null when the product has no link, the company has no such scheme,
// or the scheme is switched off. Inactive schemes never get past that check, which is why
// is_active can be written as a constant true.
json::Value scheme_record(Session& s, qint64 product_id, qint64 company_id) {
    // Only the product's first link counts, whatever later links name.
    const auto link = database::first<SchemeProduct>(s, QStringLiteral("product_id = ?"), {product_id});
    if (!link) return nullptr;
    const auto scheme = database::get_in_company<Scheme>(s, link->scheme_id, company_id);
    if (!scheme || !scheme->is_active) return nullptr;
    return json::Object{{QStringLiteral("scheme_name"), scheme->name},
                        {QStringLiteral("is_active"), true},
                        {QStringLiteral("discount_type"), scheme->discount_type},
                        {QStringLiteral("discount_value"), scheme->discount_value},
                        {QStringLiteral("min_invoice_value"), scheme->min_invoice_value},
                        {QStringLiteral("scheme_category"), name_of<Category>(s, scheme->category_id, company_id)}};
}

// One line as an ordered object: the product's members, then the unit, then the line's own
// figures. The product part comes from the master as it stands now and the figures from the stored
// line, so sale_rate and rate may differ.
json::Value item_record(Session& s, const InvoiceItem& line, qint64 company_id) {
    const auto product = database::get_in_company<Product>(s, line.product_id, company_id);
    const QString unit_name = name_of<Unit>(s, line.unit_id, company_id);
    json::Object item;
    if (product) {
        QString base_unit = name_of<Unit>(s, product->base_unit_id, company_id);
        // Without a base unit name the billed unit's name stands in, which may itself be empty.
        if (base_unit.isEmpty()) base_unit = unit_name;
        json::Array units;
        for (const ProductMultiUnit& mu : database::select<ProductMultiUnit>(
                 s, QStringLiteral("product_id = ? AND (company_id = ? OR company_id IS NULL)"),
                 {*product->id, company_id}))
            units.push_back(json::Object{{QStringLiteral("unit_name"), name_of<Unit>(s, mu.unit_id, company_id)},
                                         {QStringLiteral("conversion_rate"), mu.conversion_rate},
                                         {QStringLiteral("sale_rate"), mu.sale_rate},
                                         {QStringLiteral("sale_rate_ex_gst"), mu.sale_rate_ex_gst}});
        // json::Object keeps insertion order and the written text follows it, so both branches
        // list the same members in the same order. A member added to one belongs in the other at
        // the same place.
        item = {{QStringLiteral("product_code"), product->code},
                {QStringLiteral("product_name"), product->name},
                {QStringLiteral("hsn_code"), product->hsn_code},
                {QStringLiteral("tax_percentage"), product->tax_percentage},
                {QStringLiteral("mrp"), product->mrp},
                {QStringLiteral("sale_rate"), product->sale_rate},
                {QStringLiteral("sale_rate_ex_gst"), product->sale_rate_ex_gst},
                {QStringLiteral("purchase_rate"), product->purchase_rate},
                {QStringLiteral("purchase_rate_ex_gst"), product->purchase_rate_ex_gst},
                {QStringLiteral("category_name"), name_of<Category>(s, product->category_id, company_id)},
                {QStringLiteral("product_company"), name_of<ProductCompany>(s, product->product_company_id, company_id)},
                {QStringLiteral("base_unit"), base_unit},
                {QStringLiteral("multi_units"), std::move(units)},
                {QStringLiteral("scheme"), scheme_record(s, *product->id, company_id)}};
    } else {
        // A deleted product: the buyer still gets the line, named by the product id.
        item = {{QStringLiteral("product_code"), QString()},
                {QStringLiteral("product_name"), QString::number(line.product_id)},
                {QStringLiteral("hsn_code"), QString()},
                {QStringLiteral("tax_percentage"), 0.0},
                {QStringLiteral("mrp"), 0.0},
                {QStringLiteral("sale_rate"), 0.0},
                {QStringLiteral("sale_rate_ex_gst"), 0.0},
                {QStringLiteral("purchase_rate"), line.rate},
                {QStringLiteral("purchase_rate_ex_gst"), 0.0},
                {QStringLiteral("category_name"), QString()},
                {QStringLiteral("product_company"), QString()},
                {QStringLiteral("base_unit"), QString()},
                {QStringLiteral("multi_units"), json::Array{}},
                {QStringLiteral("scheme"), nullptr}};
    }
    // Held as doubles, so a quantity of 18 is written as 18.0. The order of this table is the
    // order in the text.
    const std::pair<const char*, double> line_values[] = {
        {"quantity", line.quantity},       {"rate", line.rate},
        {"discount_percent", line.discount_percent}, {"scheme_disc_pct", line.scheme_disc_pct},
        {"scheme_flat_amt", line.scheme_flat_amt},   {"taxable_amount", line.taxable_amount},
        {"tax_rate", line.tax_rate},       {"cgst_rate", line.cgst_rate},
        {"cgst_amount", line.cgst_amount}, {"sgst_rate", line.sgst_rate},
        {"sgst_amount", line.sgst_amount}, {"igst_rate", line.igst_rate},
        {"igst_amount", line.igst_amount}, {"total", line.total}};
    // Appended after the branches because their assignments replace the whole object.
    item.emplace_back(QStringLiteral("unit"), unit_name);
    for (const auto& [key, value] : line_values) item.emplace_back(QString::fromLatin1(key), value);
    return item;
}

}  // namespace

// Drops a fraction made only of zeros: "2025-03-05 00:00:00.000000" ends up as "2025-03-05
// 00:00:00". Any other fraction stays whole, trailing zeros included, so "14:30:07.120000" is not
// shortened. An empty text stays empty.
QString shared_datetime_text(const QString& stored) {
    const QString t = stored.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0) return t;
    const QString fraction = t.mid(dot + 1);
    for (QChar c : fraction)
        if (c != QLatin1Char('0')) return t;
    // Reached when nothing after the dot differs from zero; a text that ends in the dot loses it
    // as well.
    return t.left(dot);
}

std::optional<SharePayload> share_payload(qint64 invoice_id, qint64 company_id) {
    Session s;
    // An invoice without a company matches too, so the lookups below use the company passed in and
    // not the invoice's own.
    const auto invoice = database::first<Invoice>(
        s, QStringLiteral("id = ? AND (company_id = ? OR company_id IS NULL)"), {invoice_id, company_id}, {});
    if (!invoice) return std::nullopt;
    SharePayload out;
    // A missing company record leaves both texts empty, and share_invoice then answers
    // NotRegistered.
    if (const auto company = database::get<Company>(s, company_id)) {
        out.company_code = company->company_code.trimmed();
        out.company_name = company->name;
    }
    QString buyer_code, buyer_gstin;
    if (const auto customer = database::get_in_company<Customer>(s, invoice->customer_id, company_id)) {
        out.customer_name = customer->name;
        buyer_code = customer->orva_code.trimmed();
        buyer_gstin = customer->gstin.trimmed();
    }

    // The dates as stored, so the buyer reads the same text the file holds.
    QSqlQuery dates = s.exec(QStringLiteral("SELECT invoice_date, due_date FROM invoice WHERE id = ?"), {invoice_id});
    // The query has to step onto its row before the values can be read. They are read by position:
    // 0 is the invoice date, 1 the due date, as the SELECT lists them.
    dates.next();
    // A QVariantMap sorts by key, so the order here carries no meaning, unlike in the item
    // records.
    out.header = {{QStringLiteral("invoice_number"), invoice->invoice_number},
                  {QStringLiteral("invoice_date"), shared_datetime_text(dates.value(0).toString())},
                  {QStringLiteral("due_date"), shared_datetime_text(dates.value(1).toString())},
                  {QStringLiteral("status"), invoice->status},
                  {QStringLiteral("tax_type"), invoice->tax_type},
                  {QStringLiteral("subtotal"), invoice->subtotal},
                  {QStringLiteral("manual_discount"), invoice->manual_discount},
                  {QStringLiteral("additional_charges"), invoice->additional_charges},
                  {QStringLiteral("tax"), invoice->tax},
                  {QStringLiteral("cgst"), invoice->cgst},
                  {QStringLiteral("sgst"), invoice->sgst},
                  {QStringLiteral("igst"), invoice->igst},
                  {QStringLiteral("total"), invoice->total},
                  {QStringLiteral("paid_amount"), invoice->paid_amount},
                  {QStringLiteral("previous_balance"), invoice->previous_balance},
                  {QStringLiteral("customer_orva_code"), buyer_code},
                  {QStringLiteral("customer_gstin"), buyer_gstin}};
    // A line whose product is gone still adds a record, so the item count equals the number of
    // stored lines.
    for (const InvoiceItem& line : database::select<InvoiceItem>(s, QStringLiteral("invoice_id = ?"), {invoice_id}))
        out.items.push_back(item_record(s, line, company_id));
    return out;
}

// The status starts as Failed, so the paths that set only an error text already carry the right
// status.
ShareOutcome share_invoice(qint64 invoice_id, qint64 company_id, const std::optional<User>& user) {
    ShareOutcome out;
    // The right is checked before anything is read, so a refused user does not learn whether the
    // invoice exists.
    if (auto a = access::guard("share_invoice", user, company_id, "invoices", "upload", QStringLiteral("upload invoices")); !a) {
        out.error = a.error;
        return out;
    }

    const auto payload = share_payload(invoice_id, company_id);
    if (!payload) {
        out.status = ShareOutcome::Status::NotFound;
        return out;
    }
    // Filled in before the cloud code is tested, so a NotRegistered outcome still names the
    // invoice.
    out.invoice_number = payload->header.value(QStringLiteral("invoice_number")).toString();
    out.company_code = payload->company_code;
    if (payload->company_code.isEmpty()) {
        out.status = ShareOutcome::Status::NotRegistered;
        return out;
    }
    // Only a cloud error from the upload becomes an outcome. The payload is read before this
    // block, so a database error there goes on to the caller.
    try {
        // The items travel as one JSON text with their count beside it. The status turns to Shared
        // only after the call has returned.
        out.doc_id = firebase::upload_invoice_to_firebase(payload->header, json::write(payload->items),
                                                          qint64(payload->items.size()), payload->company_code,
                                                          payload->customer_name, payload->company_name);
        out.status = ShareOutcome::Status::Shared;
    } catch (const firebase::FirebaseError& e) {
        out.error = e.message();
    }
    return out;
}

}  // namespace orva::sales
