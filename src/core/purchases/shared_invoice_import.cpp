/*
 * Imports an invoice that another company shared as a purchase invoice of this company. The data
 * is first read into plain structs and checked, then sender, addressee and duplicates are checked
 * in a read session, the user may be asked to confirm, and one transaction writes everything.
 * Reading functions return an optional message, where none means go on; code inside the write
 * throws Refusal, so the session ends uncommitted. Header and line figures are stored as shared,
 * while products, units and schemes are matched with this company's records or added to them.
 */
#include "core/purchases/shared_invoice_import.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/catalog/products.h"
#include "core/cloud/firebase_service.h"
#include "core/cloud/remote_values.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/data/product_import.h"
#include "core/db/database.h"
#include "core/purchases/purchase_save.h"
#include "core/trade/document_save.h"

#include <QSet>
#include <cstdio>
#include <vector>

namespace orva::purchases {
namespace {

using imports::master_named;

// Longest texts taken from another company's document.
constexpr int kMaxNumber = 64;
// Also caps the tax type, the GSTIN and the scheme's discount type. A text over its cap is
// refused, not cut.
constexpr int kMaxCode = 64;
// Also caps the date texts, which are shortened only later by _parse_date.
constexpr int kMaxName = 200;
constexpr int kMaxUnit = 50;

// A refusal found while writing: thrown to roll the transaction back, then shown.
struct Refusal {
    // Shown to the user as it stands, so it has to be a complete sentence. The struct is no
    // std::exception and therefore needs a catch clause of its own.
    QString message;
};

// A further unit of the product as the seller sent it. It carries only a name; the matching unit
// record of this company is looked up during the write.
struct MultiUnitIn {
    QString unit_name;
    double conversion_rate = 1.0;
    double sale_rate = 0.0;
    double sale_rate_ex_gst = 0.0;
};

// discount_type decides how discount_value reads: a percentage of at most 100, or a flat amount.
struct SchemeIn {
    QString name;
    QString category;
    QString discount_type;
    double discount_value = 0.0;
    double min_invoice_value = 0.0;
};

// A shared line in two parts: what describes the product, and the figures of the invoice line in
// item. HSN code, tax percentage, MRP and the product's rates are stored only when the product has
// to be created; a product already held keeps its own.
struct LineIn {
    QString code, name, base_unit, unit, category, maker, hsn;
    double tax_percentage = 0, mrp = 0, sale_rate = 0, sale_rate_ex_gst = 0, purchase_rate = 0,
           purchase_rate_ex_gst = 0;
    std::vector<MultiUnitIn> multi_units;
    std::optional<SchemeIn> scheme;
    PurchaseInvoiceItem item;  // the line's own figures; product and unit come later
};

// The customer fields serve only to check the addressee and to word the question to the user; they
// are not stored. company_code and number together form the shared document's id.
struct HeaderIn {
    QString number;
    QString tax_type;
    QString company_name;
    QString company_code;
    QString customer_name;
    QString customer_code;
    QString customer_gstin;
    QDateTime date, due_date;
    double subtotal = 0, manual_discount = 0, additional_charges = 0, tax = 0, cgst = 0, sgst = 0, igst = 0,
           total = 0, previous_balance = 0;
};

// Reads one member by the rules of remote values, naming the place on a refusal.
class Reader {
public:
    Reader(const QVariantMap& map, QString place) : map_(map), place_(std::move(place)) {}

    // A failed read does not stop the caller: it records the error and returns an empty text, so
    // the caller can read all members in a row and ask error() once. Length is measured after
    // trimming, so surrounding spaces do not count towards the limit.
    QString text(const char* key, int max_length) {
        const auto t = remote::text(map_, QString::fromLatin1(key));
        if (!t) {
            fail(QStringLiteral("%1: %2 is not a text.").arg(place_, QLatin1String(key)));
            return {};
        }
        const QString v = t->trimmed();
        if (v.size() > max_length)
            fail(QStringLiteral("%1: %2 is longer than %3 characters.").arg(place_, QLatin1String(key)).arg(max_length));
        return v;
    }
    // `low` and `high` bound the value (inclusive); a quantity asks for more than zero instead.
    double number(const char* key, double fallback, double low, double high, bool above_low = false) {
        // The fallback stands in for a missing member, while a value that is present but not
        // numeric is refused.
        const auto n = remote::number(map_, QString::fromLatin1(key), fallback);
        if (!n) {
            fail(QStringLiteral("%1: %2 is not a number.").arg(place_, QLatin1String(key)));
            return 0.0;
        }
        // With a low of 0, both 0 and -1 are refused here and 0.5 goes on to pass the range test.
        // The message speaks of zero, so above_low suits only a lower bound of 0.
        if (above_low && *n <= low)
            fail(QStringLiteral("%1: %2 must be greater than zero.").arg(place_, QLatin1String(key)));
        else if (*n < low || *n > high)
            fail(QStringLiteral("%1: %2 is out of range (%3).").arg(place_, QLatin1String(key), plain_decimal(*n)));
        return *n;
    }
    // Must be asked before the values are used, since a failed read returns an empty text or 0
    // that looks like real data.
    const std::optional<QString>& error() const { return error_; }

private:
    void fail(const QString& message) {
        // Only the first failure is kept, so the user is told about the first bad member in
        // reading order.
        if (!error_) error_ = message;
    }
    const QVariantMap& map_;
    QString place_;
    std::optional<QString> error_;
};

// A coarse first limit for amounts; shared_bounds later applies the limits that documents here
// keep to. Whole numbers up to this size are still exact in a double.
constexpr double kHuge = 1e15;

// Fills out and returns the refusal, or nothing when the header is usable. Additional charges,
// total and previous balance may be negative; the other amounts start at 0.
std::optional<QString> read_header(const QVariantMap& h, HeaderIn& out) {
    Reader r(h, QStringLiteral("The invoice"));
    out.number = r.text("invoice_number", kMaxNumber);
    out.tax_type = r.text("tax_type", kMaxCode);
    out.company_name = r.text("company_name", kMaxName);
    out.company_code = r.text("company_code", kMaxCode);
    out.customer_name = r.text("customer_name", kMaxName);
    out.customer_code = r.text("customer_orva_code", kMaxCode);
    out.customer_gstin = r.text("customer_gstin", kMaxCode);
    // A date that cannot be read does not refuse the invoice, because _parse_date then gives the
    // present time. The same holds for the due date.
    out.date = _parse_date(r.text("invoice_date", kMaxName));
    out.due_date = _parse_date(r.text("due_date", kMaxName));
    out.subtotal = r.number("subtotal", 0.0, 0, kHuge);
    out.manual_discount = r.number("manual_discount", 0.0, 0, kHuge);
    out.additional_charges = r.number("additional_charges", 0.0, -kHuge, kHuge);
    out.tax = r.number("tax", 0.0, 0, kHuge);
    out.cgst = r.number("cgst", 0.0, 0, kHuge);
    out.sgst = r.number("sgst", 0.0, 0, kHuge);
    out.igst = r.number("igst", 0.0, 0, kHuge);
    out.total = r.number("total", 0.0, -kHuge, kHuge);
    out.previous_balance = r.number("previous_balance", 0.0, -kHuge, kHuge);
    if (r.error()) return r.error();
    // The number is required because both duplicate checks and the shared document's id are built
    // on it.
    if (out.number.isEmpty()) return QStringLiteral("The shared invoice carries no invoice number.");
    // Compared exactly, so "igst" in small letters is refused. No default is assumed, since the
    // tax type is stored on the invoice as shared.
    if (out.tax_type != QLatin1String("CGST_SGST") && out.tax_type != QLatin1String("IGST"))
        return out.tax_type.isEmpty()
                   ? QStringLiteral("The shared invoice names no tax type.")
                   : QStringLiteral("The shared invoice names an unknown tax type \"%1\".").arg(out.tax_type);
    return std::nullopt;
}

std::optional<QString> read_further_units(const QVariant& units, const QString& place, LineIn& out) {
    // A missing or null list means the product has no further units, which is no error; a value of
    // another type is.
    if (!units.isValid() || units.isNull()) return std::nullopt;
    if (units.typeId() != QMetaType::QVariantList) return place + QStringLiteral(": multi_units is not a list.");
    for (const QVariant& u : units.toList()) {
        if (u.typeId() != QMetaType::QVariantMap) return place + QStringLiteral(": a further unit is not a record.");
        Reader ur(u.toMap(), place + QStringLiteral(", further unit"));
        MultiUnitIn mu;
        mu.unit_name = ur.text("unit_name", kMaxUnit);
        mu.conversion_rate = ur.number("conversion_rate", 1.0, 0, kHuge, true);
        mu.sale_rate = ur.number("sale_rate", 0.0, 0, kHuge);
        mu.sale_rate_ex_gst = ur.number("sale_rate_ex_gst", 0.0, 0, kHuge);
        if (ur.error()) return ur.error();
        // A unit without a name could not be matched to a unit record, so it is left out without
        // refusing the line.
        if (!mu.unit_name.isEmpty()) out.multi_units.push_back(mu);
    }
    return std::nullopt;
}

std::optional<QString> read_scheme(const QVariant& scheme, const QString& place, LineIn& out) {
    // Most of the record is optional: a line without a scheme passes, and a scheme without a name
    // is dropped at the end.
    if (!scheme.isValid() || scheme.isNull()) return std::nullopt;
    if (scheme.typeId() != QMetaType::QVariantMap) return place + QStringLiteral(": scheme is not a record.");
    Reader sr(scheme.toMap(), place + QStringLiteral(", scheme"));
    SchemeIn in;
    in.name = sr.text("scheme_name", kMaxName);
    in.category = sr.text("scheme_category", kMaxName);
    in.discount_type = sr.text("discount_type", kMaxCode);
    if (in.discount_type.isEmpty()) in.discount_type = QStringLiteral("percentage");
    // Settled before the value is read, because it sets the upper bound: 150 is refused as a
    // percentage but allowed as a flat amount.
    const bool percentage = in.discount_type == QLatin1String("percentage");
    in.discount_value = sr.number("discount_value", 0.0, 0, percentage ? 100.0 : kHuge);
    in.min_invoice_value = sr.number("min_invoice_value", 0.0, 0, kHuge);
    if (sr.error()) return sr.error();
    if (!percentage && in.discount_type != QLatin1String("flat"))
        return place + QStringLiteral(": the scheme's discount type \"%1\" is unknown.").arg(in.discount_type);
    if (!in.name.isEmpty()) out.scheme = in;
    return std::nullopt;
}

std::optional<QString> read_line(const QVariant& raw, int row, LineIn& out) {
    const QString place = QStringLiteral("Line %1").arg(row);
    if (raw.typeId() != QMetaType::QVariantMap) return place + QStringLiteral(" is not a line record.");
    const QVariantMap m = raw.toMap();
    Reader r(m, place);
    out.code = r.text("product_code", kMaxCode);
    out.name = r.text("product_name", kMaxName);
    out.base_unit = r.text("base_unit", kMaxUnit);
    out.unit = r.text("unit", kMaxUnit);
    out.category = r.text("category_name", kMaxName);
    out.maker = r.text("product_company", kMaxName);
    out.hsn = r.text("hsn_code", kMaxCode);
    out.tax_percentage = r.number("tax_percentage", 0.0, 0, 100);
    out.mrp = r.number("mrp", 0.0, 0, kHuge);
    out.sale_rate = r.number("sale_rate", 0.0, 0, kHuge);
    out.sale_rate_ex_gst = r.number("sale_rate_ex_gst", 0.0, 0, kHuge);
    PurchaseInvoiceItem& i = out.item;
    // A line without a quantity counts as one piece, while a quantity given as 0 is refused.
    i.quantity = r.number("quantity", 1.0, 0, kHuge, true);
    // Must be read before the purchase rate, which takes it as fallback: a rate of 80 with no
    // purchase_rate gives a purchase rate of 80.
    i.rate = r.number("rate", 0.0, 0, kHuge);
    // A missing product purchase rate falls back to the line's rate.
    out.purchase_rate = r.number("purchase_rate", i.rate, 0, kHuge);
    out.purchase_rate_ex_gst = r.number("purchase_rate_ex_gst", 0.0, 0, kHuge);
    i.discount_percent = r.number("discount_percent", 0.0, 0, 100);
    i.scheme_disc_pct = r.number("scheme_disc_pct", 0.0, 0, 100);
    i.scheme_flat_amt = r.number("scheme_flat_amt", 0.0, 0, kHuge);
    i.taxable_amount = r.number("taxable_amount", 0.0, 0, kHuge);
    i.tax_rate = r.number("tax_rate", 0.0, 0, 100);
    i.cgst_rate = r.number("cgst_rate", 0.0, 0, 100);
    i.cgst_amount = r.number("cgst_amount", 0.0, 0, kHuge);
    i.sgst_rate = r.number("sgst_rate", 0.0, 0, 100);
    i.sgst_amount = r.number("sgst_amount", 0.0, 0, kHuge);
    i.igst_rate = r.number("igst_rate", 0.0, 0, 100);
    i.igst_amount = r.number("igst_amount", 0.0, 0, kHuge);
    i.total = r.number("total", 0.0, 0, kHuge);
    // The invoice line gets no warehouse, batch or MRP. The shared MRP stays in out.mrp, from
    // where it can reach a newly created product.
    i.warehouse_id = std::nullopt;
    i.batch_number = QString();
    i.mrp = 0.0;
    if (r.error()) return r.error();
    // Either one is enough, because product_of looks a product up by code and then by name.
    if (out.code.isEmpty() && out.name.isEmpty()) return place + QStringLiteral(" names no product code or name.");
    // Either one is enough here too: item_of and unit_of take the base unit when the line names no
    // unit.
    if (out.unit.isEmpty() && out.base_unit.isEmpty()) return place + QStringLiteral(" names no unit.");

    if (auto why = read_further_units(m.value(QStringLiteral("multi_units")), place, out)) return why;
    if (auto why = read_scheme(m.value(QStringLiteral("scheme")), place, out)) return why;
    return std::nullopt;
}

// Ignores letter case and surrounding spaces, so differences in typing do not make an invoice look
// as if it belonged to someone else.
bool same_gstin(const QString& a, const QString& b) { return a.trimmed().toUpper() == b.trimmed().toUpper(); }

// The figures the invoice brings that this company could not have typed: out of the bounds every
// document here keeps to.
std::optional<QString> shared_bounds(const HeaderIn& h, const std::vector<LineIn>& lines) {
    // One check object gathers all lines, dates and totals, and is asked for its refusal once at
    // the end of the chain.
    bounds::Check check(QStringLiteral("line"));
    for (size_t k = 0; k < lines.size(); ++k) {
        const LineIn& l = lines[k];
        const PurchaseInvoiceItem& i = l.item;
        // Counted from 1 like the rows in read_line, so both kinds of message name the same line.
        const int row = int(k) + 1;
        check.line(i.quantity, i.rate, i.discount_percent, i.scheme_disc_pct, i.scheme_flat_amt, row)
            .amount(QStringLiteral("MRP"), l.mrp, row)
            .amount(QStringLiteral("Sale Rate"), l.sale_rate, row)
            .amount(QStringLiteral("Purchase Rate"), l.purchase_rate, row);
        for (const MultiUnitIn& mu : l.multi_units)
            check.quantity(QStringLiteral("Conversion Rate"), mu.conversion_rate, row)
                .amount(QStringLiteral("Sale Rate"), mu.sale_rate, row);
    }
    return check.date(QStringLiteral("Invoice Date"), h.date)
        .date(QStringLiteral("Due Date"), h.due_date)
        .footer(h.manual_discount, h.previous_balance, h.additional_charges, 0.0)
        .document(h.subtotal + h.tax, h.total)
        .refusal();
}

// Whether the shared document was imported into the company already, through whichever supplier
// record: by the id kept on the purchase invoice, or, for invoices imported before that id was kept,
// by the id rebuilt from their supplier's partner code and their number.
bool shared_document_taken(Session& s, qint64 company_id, const QString& doc_id) {
    // Invoices that keep the id are settled by this query alone; the slower loop below runs only
    // when it finds nothing.
    if (!s.scalar(QStringLiteral("SELECT 1 FROM purchaseinvoice WHERE company_id = ? AND shared_doc_id = ? LIMIT 1"),
                  {company_id, doc_id})
             .isNull())
        return true;
    // The id is formed by a C++ function, so SQL cannot compare it and each candidate row has to
    // be fetched. The candidates are limited to invoices without a stored id whose supplier has a
    // code. The code goes into invoice_doc_id before the number, the same order as in
    // import_shared_invoice.
    QSqlQuery q = s.exec(QStringLiteral("SELECT p.pi_number, s.orva_code FROM purchaseinvoice p "
                                        "JOIN supplier s ON s.id = p.supplier_id AND s.company_id = p.company_id "
                                        "WHERE p.company_id = ? AND p.shared_doc_id IS NULL AND trim(s.orva_code) <> ''"),
                         {company_id});
    while (q.next())
        if (firebase::invoice_doc_id(q.value(1).toString(), q.value(0).toString()) == doc_id) return true;
    return false;
}

// Sets the error text only; the other members keep their defaults.
SharedImportOutcome refused(const QString& message) {
    SharedImportOutcome out;
    out.error = message;
    return out;
}

// The invoice as shared, every value read and checked, before anything is looked up or written.
struct SharedInvoice {
    HeaderIn header;
    std::vector<LineIn> lines;
    // The supplier record of this company picked for the sender. Its code is compared with the
    // header's company_code before anything is written.
    qint64 supplier_id = 0;
};

// Works on the data alone, without the database, and stops at the first refusal. Bounds are
// checked after all lines have been read, so a malformed line is reported before a figure that is
// out of bounds.
std::optional<QString> read_shared(const QVariantMap& data, SharedInvoice& out) {
    if (data.value(QStringLiteral("header")).typeId() != QMetaType::QVariantMap)
        return QStringLiteral("The shared invoice has no header.");
    if (auto why = read_header(data.value(QStringLiteral("header")).toMap(), out.header)) return why;
    const QVariant raw_items = data.value(QStringLiteral("items"));
    if (raw_items.typeId() != QMetaType::QVariantList || raw_items.toList().isEmpty())
        return QStringLiteral("The shared invoice holds no lines.");
    int row = 0;
    for (const QVariant& raw : raw_items.toList()) {
        LineIn line;
        if (auto why = read_line(raw, ++row, line)) return why;
        out.lines.push_back(std::move(line));
    }
    if (auto why = shared_bounds(out.header, out.lines)) return why;
    const auto supplier_id = remote::whole_number(data.value(QStringLiteral("supplier_id")));
    if (!supplier_id) return QStringLiteral("No supplier was chosen.");
    out.supplier_id = *supplier_id;
    return std::nullopt;
}

// Both rights are needed. The second is asked only once the first is granted, so the message names
// the first one missing.
std::optional<QString> rights_refusal(const std::optional<User>& user, qint64 company_id) {
    auto a = access::guard("import_shared_invoice", user, company_id, "purchase_invoices", "create",
                           QStringLiteral("create purchase invoices"));
    if (a)
        a = access::guard("import_shared_invoice", user, company_id, "purchase_invoices", "download",
                          QStringLiteral("download shared invoices"));
    if (!a) return a.error;
    return std::nullopt;
}

// Used by the check before the question and by the one inside the write, so the user reads the
// same text whichever finds the duplicate.
QString already_imported(const HeaderIn& h, const Supplier& supplier) {
    return QStringLiteral("Invoice %1 of %2 has already been imported.").arg(h.number, supplier.name);
}

// Sender, addressee and number, read before the user may be asked (no write lock is held while a
// question is open).
std::optional<QString> sender_or_addressee_refusal(Session& s, qint64 company_id, const SharedInvoice& in,
                                                   const QString& doc_id, std::optional<Supplier>& supplier) {
    const HeaderIn& h = in.header;
    // Looked up within the company, so an id that belongs to another company counts as not found.
    // The record is handed back to the caller, which needs it for the write.
    supplier = database::get_in_company<Supplier>(s, in.supplier_id, company_id);
    if (!supplier) return QStringLiteral("The chosen supplier was not found.");
    const QString code = supplier->orva_code.trimmed();
    // The empty test comes first because two empty codes would otherwise count as a match. Letter
    // case matters here, unlike with the GSTIN.
    if (code.isEmpty() || code != h.company_code)
        return QStringLiteral("This invoice was shared by the company with code %1, not by %2 (code %3).")
            .arg(h.company_code.isEmpty() ? QStringLiteral("—") : h.company_code, supplier->name,
                 code.isEmpty() ? QStringLiteral("—") : code);
    const auto company = database::get<Company>(s, company_id);
    // If the company record is missing, both own values are empty, so an invoice that names any
    // customer code or GSTIN is refused.
    const QString own_code = company ? company->company_code.trimmed() : QString();
    const QString own_gstin = company ? company->gstin : QString();
    // Code and GSTIN are each checked only when the invoice carries them, and when it carries
    // both, both must match. An invoice with neither passes here and leads to the confirmation
    // question.
    if (!h.customer_code.isEmpty() && h.customer_code != own_code)
        return QStringLiteral("This invoice was made out to another company (code %1).").arg(h.customer_code);
    if (!h.customer_gstin.isEmpty() && !same_gstin(h.customer_gstin, own_gstin))
        return QStringLiteral("This invoice was made out to another company (GSTIN %1).").arg(h.customer_gstin);
    // The first test finds the number under this supplier record; the second finds the same shared
    // document imported through another record of that supplier.
    if (supplier_number_taken(s, company_id, in.supplier_id, h.number) || shared_document_taken(s, company_id, doc_id))
        return already_imported(h, *supplier);
    return std::nullopt;
}

// Turns the shared lines into this company's: each line's product (made when missing and allowed),
// its further units, its unit and its scheme, all inside the import's transaction.
class SharedLines {
public:
    // The rights to create are asked once here and hold for all lines. The session and the outcome
    // are kept by reference and must outlive this object.
    SharedLines(Session& s, qint64 company_id, const std::optional<User>& user, SharedImportOutcome& out)
        : s_(s),
          company_id_(company_id),
          out_(out),
          may_create_products_(UserPermission::can(user, QStringLiteral("products"), QStringLiteral("create"))),
          may_create_schemes_(UserPermission::can(user, QStringLiteral("schemes"), QStringLiteral("create"))) {}

    // The order of steps matters. Units, category and maker come first because a new product
    // stores their ids. Further units are added before unit_of looks for the line's unit: a line
    // in BOX for a product known only in PCS is accepted when the shared line also brings BOX as a
    // further unit.
    PurchaseInvoiceItem item_of(const LineIn& line, int row) {
        const Id base_unit = master_named<Unit>(s_, company_id_, line.base_unit);
        const Id line_unit = line.unit.isEmpty() ? base_unit : master_named<Unit>(s_, company_id_, line.unit);
        const Id category = master_named<Category>(s_, company_id_, line.category);
        const Id maker = master_named<ProductCompany>(s_, company_id_, line.maker);
        const Product product = product_of(line, row, base_unit, category, maker);
        add_missing_units(line, product);
        const qint64 unit_id = unit_of(line, row, product, line_unit);
        if (line.scheme) link_scheme(*line.scheme, row, *product.id, category);
        // A copy of the shared figures in which only product and unit are replaced by this
        // company's ids.
        PurchaseInvoiceItem item = line.item;
        item.product_id = *product.id;
        item.unit_id = unit_id;
        return item;
    }

private:
    // The code is tried before the name, so a product with the same code is used even if its name
    // differs. A product that is found is returned as it is: shared prices, tax and HSN code do
    // not overwrite its own.
    Product product_of(const LineIn& line, int row, const Id& base_unit, const Id& category, const Id& maker) {
        std::optional<Product> product;
        if (!line.code.isEmpty())
            product = database::first<Product>(s_, QStringLiteral("code = ? AND company_id = ?"), {line.code, company_id_});
        if (!product && !line.name.isEmpty())
            product = database::first<Product>(s_, QStringLiteral("name = ? AND company_id = ?"), {line.name, company_id_});
        if (product) return *product;
        // The right matters only at this point, so a user without it can still import an invoice
        // whose products all exist.
        if (!may_create_products_)
            throw Refusal{QStringLiteral("Line %1 needs a new product, and you do not have permission to create "
                                         "products.").arg(row)};
        Product p;
        // Without a code the first 20 characters of the name stand in: "Paracetamol 500 mg
        // Tablets" gives "Paracetamol 500 mg T".
        p.code = line.code.isEmpty() ? line.name.left(20) : line.code;
        p.name = line.name;
        p.hsn_code = line.hsn;
        p.tax_percentage = line.tax_percentage;
        p.mrp = line.mrp;
        p.sale_rate = line.sale_rate;
        p.sale_rate_ex_gst = line.sale_rate_ex_gst;
        p.purchase_rate = line.purchase_rate;
        p.purchase_rate_ex_gst = line.purchase_rate_ex_gst;
        p.base_unit_id = base_unit;
        p.category_id = category;
        p.product_company_id = maker;
        p.company_id = company_id_;
        // Gives the product the id that the line, its units and the scheme link need. A later line
        // with the same code finds this product in the same session instead of creating a second
        // one.
        database::insert(s_, p);
        out_.created_products << QStringLiteral("%1 [%2]").arg(line.name, line.code);
        return p;
    }

    // Further units the product lacks are added; those it has stay as they are.
    void add_missing_units(const LineIn& line, const Product& product) {
        for (const MultiUnitIn& mu : line.multi_units) {
            const Id unit = master_named<Unit>(s_, company_id_, mu.unit_name);
            // A unit the product already has keeps its conversion rate: a shared BOX of 12 does
            // not change a stored BOX of 10.
            if (products::unit_named(s_, product, mu.unit_name)) continue;
            ProductMultiUnit m;
            m.product_id = *product.id;
            m.unit_id = *unit;
            m.conversion_rate = mu.conversion_rate;
            m.sale_rate = mu.sale_rate;
            m.sale_rate_ex_gst = mu.sale_rate_ex_gst;
            m.company_id = company_id_;
            database::insert(s_, m);
        }
    }

    // The line's unit must be one the product is counted in, or its stock would be wrong; a product
    // without any unit of its own takes the line's.
    qint64 unit_of(const LineIn& line, int row, const Product& product, const Id& line_unit) {
        const QString unit_name = line.unit.isEmpty() ? line.base_unit : line.unit;
        Id unit_id = products::unit_named(s_, product, unit_name);
        // line_unit was looked up in item_of under the same name, so this gives a product without
        // a base unit the unit the line was sold in.
        if (!unit_id && !product.base_unit_id) unit_id = line_unit;
        if (!unit_id)
            throw Refusal{QStringLiteral("Line %1: the unit \"%2\" is not a unit of the product \"%3\".")
                              .arg(row)
                              .arg(unit_name, product.name)};
        return *unit_id;
    }

    // A scheme the supplier's product belongs to arrives as a new, inactive scheme of this company;
    // an existing scheme of the same name is never linked, since a link narrows it.
    void link_scheme(const SchemeIn& in, int row, qint64 product_id, const Id& category) {
        // Matched by name within the company, which also finds a scheme that an earlier line of
        // this import has just created.
        auto scheme = database::first<Scheme>(s_, QStringLiteral("name = ? AND company_id = ?"), {in.name, company_id_});
        if (!scheme) {
            // Checked only when the scheme is missing. The refusal undoes the whole import,
            // including products created by earlier lines.
            if (!may_create_schemes_)
                throw Refusal{QStringLiteral("Line %1 brings the scheme \"%2\", and you do not have permission "
                                             "to create schemes.").arg(row).arg(in.name)};
            Scheme sc;
            sc.name = in.name;
            sc.is_active = false;
            sc.discount_type = in.discount_type;
            sc.discount_value = in.discount_value;
            sc.min_invoice_value = in.min_invoice_value;
            // A scheme that names no category takes the category of the line that brought it.
            sc.category_id = in.category.isEmpty() ? category : master_named<Category>(s_, company_id_, in.category);
            sc.company_id = company_id_;
            database::insert(s_, sc);
            // Remembered so that later lines bringing this scheme can link their products to it as
            // well.
            created_schemes_.insert(*sc.id);
            scheme = sc;
        }
        if (created_schemes_.contains(*scheme->id) &&
            !database::first<SchemeProduct>(s_, QStringLiteral("scheme_id = ? AND product_id = ?"),
                                            {*scheme->id, product_id})) {
            SchemeProduct link;
            link.scheme_id = *scheme->id;
            link.product_id = product_id;
            database::insert(s_, link);
        }
    }

    Session& s_;
    qint64 company_id_;
    SharedImportOutcome& out_;
    bool may_create_products_;
    bool may_create_schemes_;
    QSet<qint64> created_schemes_;  // the only schemes this import links products to
};

// The shared invoice as a purchase invoice of the trade documents' save path: the purchase invoice's
// rules and steps, with the supplier's number, header figures and line figures standing as shared,
// no counter, no warehouse and no batch.
struct SharedInvoiceKind {
    using Header = PurchaseInvoice;
    using Item = PurchaseInvoiceItem;
    static constexpr trade::Fields<Header, Item> fields{&Header::pi_number, &Header::pi_date, &Header::supplier_id,
                                                        &Item::pi_id};
    static const trade::KindRules& rules() { return purchase_invoice_rules(); }

    // These three are borrowed from write_shared, which keeps them alive until the steps have run.
    const HeaderIn& h;
    const QString& doc_id;
    const QString& origin;

    trade::Verdict party(trade::Run& run) { return trade::supplier_party(run); }
    sales::DocumentTotals totals(const trade::Run&) const {
        // Hands over the seller's totals instead of adding up the lines, since a new sum could
        // differ from the shared invoice by rounding.
        sales::DocumentTotals t;
        t.subtotal = h.subtotal;
        t.tax = h.tax;
        t.cgst = h.cgst;
        t.sgst = h.sgst;
        t.igst = h.igst;
        t.total = h.total;
        return t;
    }
    trade::Verdict issue(trade::Run& run, const std::optional<Header>&) const {
        // Takes the supplier's number where an own document would draw one from the company's
        // series, so no counter is read or moved here.
        run.number = h.number;
        return std::nullopt;
    }
    void fill_header(const trade::Run& run, PurchaseInvoice& pi) const {
        pi.pi_number = h.number;
        // Lets a later import of the same document be recognised by the direct query in
        // shared_document_taken.
        pi.shared_doc_id = doc_id;
        pi.supplier_id = run.party_id;
        pi.pi_date = h.date;
        pi.due_date = h.due_date;
        pi.subtotal = h.subtotal;
        pi.manual_discount = h.manual_discount;
        pi.additional_charges = h.additional_charges;
        pi.tax = h.tax;
        pi.cgst = h.cgst;
        pi.sgst = h.sgst;
        pi.igst = h.igst;
        pi.total = h.total;
        pi.previous_balance = h.previous_balance;
        pi.tax_type = h.tax_type;
        pi.paid_amount = 0.0;  // what the seller recorded as paid is the seller's matter
        pi.tcs_amount = 0.0;
        pi.status = QStringLiteral("Created");
        pi.company_id = run.company_id;
        // The moment of the import; the invoice's own date stands in pi_date.
        pi.created_at = clock::now_local();
    }
    QString audit(const trade::Run& run, const PurchaseInvoice& pi) const {
        return QStringLiteral("%1 '%2' (Total: ₹%3) was imported from %4.")
            .arg(run.rules.noun, pi.pi_number, fmt2(pi.total), origin);
    }
};

// The draft the steps check: the supplier, the footer as shared and each line's figures as given.
trade::Draft draft_of(const HeaderIn& h, const std::vector<PurchaseInvoiceItem>& items, qint64 supplier_id,
                      qint64 company_id) {
    // No document id is passed, so the steps treat this as a new document.
    trade::Draft d = trade::draft_for(std::nullopt, company_id, supplier_id, h.date.date(), QStringLiteral("Created"));
    d.number = h.number;
    d.due_date = h.due_date.date();
    // The footer holds texts, and 17 significant digits bring a double back unchanged: 0.1 becomes
    // "0.10000000000000001", which reads back as the same value. Fewer digits could alter the
    // shared figure.
    auto text = [](double v) { return QString::number(v, 'g', 17); };
    d.footer.manual_discount = text(h.manual_discount);
    d.footer.previous_balance = text(h.previous_balance);
    d.footer.additional_charges = text(h.additional_charges);
    d.lines_without_warehouse = true;
    for (const PurchaseInvoiceItem& item : items) {
        trade::Line line;
        line.product_id = item.product_id;
        line.unit_id = item.unit_id;
        // Passes the line's money on as already settled, taken from the shared item.
        line.given = sales::stored_line_money(item);
        d.lines.push_back(line);
    }
    return d;
}

// The write, in one transaction: the number checked again, the lines' masters and the invoice.
SharedImportOutcome write_shared(const SharedInvoice& in, const Supplier& supplier, const QString& doc_id,
                                 qint64 company_id, const std::optional<User>& user) {
    const HeaderIn& h = in.header;
    SharedImportOutcome out;
    Session s;
    // Repeated although the caller has checked it, because the same invoice may have been imported
    // while the question to the user was open.
    if (supplier_number_taken(s, company_id, in.supplier_id, h.number) || shared_document_taken(s, company_id, doc_id))
        return refused(already_imported(h, supplier));
    SharedLines lines(s, company_id, user, out);
    std::vector<PurchaseInvoiceItem> items;
    int row = 0;
    // May insert products, units and schemes, so from here on every way out before the commit has
    // to leave the session uncommitted.
    for (const LineIn& line : in.lines) items.push_back(lines.item_of(line, ++row));
    // The audit entry names the sender as the invoice does, or by the supplier record when the
    // invoice carries no company name.
    const QString origin = h.company_name.isEmpty() ? supplier.name : h.company_name;
    SharedInvoiceKind kind{h, doc_id, origin};
    const trade::Draft draft = draft_of(h, items, in.supplier_id, company_id);
    trade::Run run(s, kind.rules(), draft, user);
    PurchaseInvoice pi;
    // Thrown rather than reported as a result, so that products and schemes inserted for the lines
    // are rolled back together with the invoice.
    if (auto refusal = trade::run_steps(kind, run, pi)) throw Refusal{refusal->message};
    out.invoice_id = run.id;
    s.commit();
    // Set only after the commit, so a commit that throws is not reported as a success.
    out.ok = true;
    out.invoice_number = h.number;
    out.supplier_company = h.company_name;
    out.total = h.total;
    out.line_count = int(in.lines.size());
    return out;
}

}  // namespace

// Lists the company's suppliers that have a partner code stored. Sorting by id after the name
// keeps suppliers of the same name in a steady order.
std::vector<ConnectedSupplier> connected_suppliers(qint64 company_id) {
    Session s(Session::Access::Read);
    std::vector<ConnectedSupplier> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name, orva_code FROM supplier WHERE company_id = ? AND orva_code IS "
                                        "NOT NULL ORDER BY name, id"),
                         {company_id});
    while (q.next()) out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

// No value means that the company has no such supplier; a supplier without a code gives an empty
// text instead, so callers can tell the two apart.
std::optional<QString> supplier_orva_code(qint64 supplier_id, qint64 company_id) {
    Session s(Session::Access::Read);
    const auto supplier = database::get_in_company<Supplier>(s, supplier_id, company_id);
    if (!supplier) return std::nullopt;
    return supplier->orva_code.trimmed();
}

// The first 19 characters are exactly a date with time to the second, so "2024-03-05 14:30:00.123"
// loses its fraction and parses. A date alone becomes midnight of that day. Anything else, an
// empty text included, gives the present time, so the result is always a valid date.
QDateTime _parse_date(const QString& text) {
    const QString head = text.left(19);
    QDateTime dt = QDateTime::fromString(head, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid()) return dt;
    const QDate day = QDate::fromString(head, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) return QDateTime(day, QTime(0, 0));
    return clock::now_local();
}

SharedImportOutcome import_shared_invoice(const QVariantMap& data, qint64 company_id, const std::optional<User>& user,
                                          const ConfirmAddressee& confirm) {
    // Asked before the data is looked at, so a user without the rights learns nothing about its
    // content from the messages.
    if (auto why = rights_refusal(user, company_id)) return refused(*why);
    SharedInvoice in;
    if (auto why = read_shared(data, in)) return refused(*why);
    try {
        // The shared document's own id, formed as the seller's upload forms it.
        const QString doc_id = firebase::invoice_doc_id(in.header.company_code, in.header.number);
        std::optional<Supplier> supplier;
        {
            // The block ends this read session before the question below, so no session stays open
            // while the user decides.
            Session s(Session::Access::Read);
            if (auto why = sender_or_addressee_refusal(s, company_id, in, doc_id, supplier)) return refused(*why);
        }
        if (in.header.customer_code.isEmpty() && in.header.customer_gstin.isEmpty()) {
            // Without a callback nobody can confirm, and that counts as a no.
            if (!confirm || !confirm(in.header.customer_name)) {
                SharedImportOutcome out;
                // Leaves the error empty, so the caller can tell a declined question from a
                // refusal.
                out.cancelled = true;
                return out;
            }
        }
        // supplier is set at this point, because a missing record would have been refused above.
        return write_shared(in, *supplier, doc_id, company_id, user);
    } catch (const Refusal& r) {
        return refused(r.message);
    } catch (const std::exception& e) {
        // The technical cause goes to the error stream, while the user gets a general sentence.
        std::fprintf(stderr, "Importing the shared invoice failed: %s\n", e.what());
        return refused(QStringLiteral("The invoice could not be imported. Nothing was changed."));
    }
}

// Texts that came with the invoice are escaped before they enter the HTML, so a name such as "A &
// B <Ltd>" shows as written. The list of created products is added only when there are some.
QString import_success_html(const SharedImportOutcome& o) {
    QString html = QStringLiteral("Purchase Invoice <b>%1</b> imported successfully!<br><br>Supplier: %2 &nbsp;|&nbsp; "
                                  "Total: <b>₹%3</b><br>Items: %4")
                       .arg(o.invoice_number.toHtmlEscaped(), o.supplier_company.toHtmlEscaped(), fmt2(o.total))
                       .arg(o.line_count);
    if (!o.created_products.isEmpty()) {
        QStringList entries;
        for (const QString& p : o.created_products) entries << QStringLiteral("&nbsp;&nbsp;• ") + p.toHtmlEscaped();
        html += QStringLiteral("<br><br><span style='color:#15803d;'>✅ %1 new product(s) auto-created in your catalog:<br>")
                    .arg(o.created_products.size()) +
                entries.join(QStringLiteral("<br>")) + QStringLiteral("</span>");
    }
    return html;
}

}  // namespace orva::purchases
