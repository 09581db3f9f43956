/*
 * Reads what a sales form needs from the database and keeps the long lists in memory between
 * openings. load_document_lookups asks masters_of for parties, products and units, which hands out
 * the kept set while file generation and masters version still match and otherwise reads a new one
 * through read_masters. A kept set is const once stored and is passed on by shared pointer, so a
 * form holding an older set is undisturbed when g_kept gets a newer one. Settings are read at each
 * call, as are warehouses and stock texts when wanted. Functions such as active_warehouses and
 * propose_invoice_number open a short read session of their own.
 */
#include "core/sales/document_lookups.h"

#include "core/common/money.h"
#include "core/db/database.h"
#include "core/sales/line_math.h"
#include "core/stock/batchsystem.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace orva::sales {

namespace {

// The masters a form picks from, as last read for one company, with what they were read under.
struct KeptMasters {
    // The set is reused only while both file and version equal the current values. A negative
    // version marks a set that was read but not put into g_kept.
    int file = -1;
    qint64 version = -1;
    // Stays empty when the options did not ask for customers, which looks the same as a company
    // without any; the key of g_kept therefore carries the options too.
    std::vector<Customer> customers;
    std::vector<Supplier> suppliers;
    std::vector<Product> products;
    QHash<qint64, Unit> units;
    // By product id; a product without further units has no entry here.
    QHash<qint64, FurtherUnits> further_units;
};

// The columns the pickers show and the line rows use.
const QStringList PRODUCT_COLUMNS = {QStringLiteral("id"),           QStringLiteral("name"),          QStringLiteral("code"),
                                     QStringLiteral("category_id"),  QStringLiteral("base_unit_id"),  QStringLiteral("sale_rate"),
                                     QStringLiteral("purchase_rate"), QStringLiteral("mrp"),          QStringLiteral("tax_percentage"),
                                     QStringLiteral("warehouse_id")};
const QStringList CUSTOMER_COLUMNS = {QStringLiteral("id"),         QStringLiteral("name"),          QStringLiteral("state"),
                                      QStringLiteral("state_code"), QStringLiteral("customer_type"), QStringLiteral("customer_type_id")};
const QStringList SUPPLIER_COLUMNS = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("state"), QStringLiteral("state_code")};

// Rows of R with only the named columns read, through the record's column table; the record's other
// members keep their defaults.
template <class R>
std::vector<R> select_columns(Session& s, const QStringList& columns, const QString& where, const QVariantList& params) {
    // Looks up the setter of each column first, in the order of the list, so that result position
    // i belongs to fields[i]. The WHERE text goes into the SQL as it stands, so values belong in
    // params.
    const auto& t = R::table();
    std::vector<const db::Field<R>*> fields;
    for (const QString& name : columns) {
        const auto f = std::find_if(t.fields.begin(), t.fields.end(), [&](const auto& field) { return field.column.name == name; });
        // A column name the record does not know ends in a logic_error here, before any SQL is
        // run.
        if (f == t.fields.end()) throw std::logic_error(QStringLiteral("%1 has no column %2").arg(t.name, name).toStdString());
        fields.push_back(&*f);
    }
    QString sql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3 ORDER BY id").arg(columns.join(QStringLiteral(", ")), t.name, where);
    QSqlQuery& q = s.run_cached(sql, params);
    std::vector<R> out;
    while (q.next()) {
        R rec;
        for (size_t i = 0; i < fields.size(); ++i) fields[i]->set(rec, q.value(int(i)));
        out.push_back(std::move(rec));
    }
    // run_cached hands out a reference to a statement that outlives this call; finish() lets go of
    // its result set but leaves it prepared for the next run.
    q.finish();
    return out;
}

// Guards the map only. The sets in it are const and can be read without the lock.
std::mutex g_kept_mutex;
// By company and the parties read with the products (customers, suppliers).
std::map<std::tuple<qint64, bool, bool>, std::shared_ptr<const KeptMasters>> g_kept;

// File and version come from the caller, who took them before these reads. If a master changes in
// between, the set carries the older version and the next call reads again.
std::shared_ptr<const KeptMasters> read_masters(Session& s, qint64 company_id, LookupOptions options, int file,
                                                qint64 version) {
    auto out = std::make_shared<KeptMasters>();
    out->file = file;
    out->version = version;
    const QString in_company = QStringLiteral("company_id = ?");
    if (options.customers) out->customers = select_columns<Customer>(s, CUSTOMER_COLUMNS, in_company, {company_id});
    if (options.suppliers) out->suppliers = select_columns<Supplier>(s, SUPPLIER_COLUMNS, in_company, {company_id});
    out->products = select_columns<Product>(s, PRODUCT_COLUMNS, in_company, {company_id});
    // Units are not limited to the company; the further units below are matched against this hash.
    for (Unit& u : database::select<Unit>(s)) out->units.insert(*u.id, u);
    // Without products the join could return no row, so the query is spared.
    if (!out->products.empty()) {
        // The company is checked through the product joined to each row, and the order by m.id
        // keeps the further units in stored order.
        QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM productmultiunit m JOIN product p ON p.id = m.product_id "
                                            "WHERE p.company_id = ? ORDER BY m.id")
                                 .arg(ProductMultiUnit::table().column_list(QStringLiteral("m"))),
                             {company_id});
        while (q.next()) {
            auto mu = database::record_from<ProductMultiUnit>(q);
            auto unit = out->units.constFind(mu.unit_id);
            // A row whose unit record is missing is left out. The unit is stored beside the row,
            // so using a further unit needs no second lookup.
            if (unit != out->units.constEnd()) out->further_units[mu.product_id].emplace_back(mu, *unit);
        }
    }
    return out;
}

// The company's masters, read again only when the file or a master changed since they were kept.
std::shared_ptr<const KeptMasters> masters_of(Session& s, qint64 company_id, LookupOptions options) {
    const int file = database::file_generation();
    const qint64 version = database::masters_version(s);
    // Company 7 with customers only and company 7 with suppliers only are two entries, each with
    // its own copy of the products.
    const std::tuple key{company_id, options.customers, options.suppliers};
    {
        std::lock_guard lock(g_kept_mutex);
        auto it = g_kept.find(key);
        // With a negative version nothing is taken from the map, and nothing is stored below
        // either: each such call reads the database.
        if (version >= 0 && it != g_kept.end() && it->second->file == file && it->second->version == version) return it->second;
    }
    // Read without the lock, so a slow read does not hold up other callers. Two callers that both
    // miss will both read, and the set stored last stays.
    auto fresh = read_masters(s, company_id, options, file, version);
    if (version >= 0) {
        std::lock_guard lock(g_kept_mutex);
        // Replaces the outdated set under this key; whoever still holds that one keeps it alive
        // through the shared pointer.
        g_kept[key] = fresh;
    }
    return fresh;
}

}  // namespace

DocumentLookups load_document_lookups(qint64 company_id, LookupOptions options) {
    DocumentLookups out;
    {
        // The block closes this session before the stock calls below, which are not given it.
        Session s(Session::Access::Read);
        out.settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        const auto masters = masters_of(s, company_id, options);
        // Shared with the kept masters, not copied.
        out.customers = std::shared_ptr<const std::vector<Customer>>(masters, &masters->customers);
        // Each of these pointers aims at one list but owns the whole KeptMasters, so keeping just
        // the products also keeps the other lists in memory.
        out.suppliers = std::shared_ptr<const std::vector<Supplier>>(masters, &masters->suppliers);
        out.products = std::shared_ptr<const std::vector<Product>>(masters, &masters->products);
        // QHash copies share their data until one side is changed, so these two are cheap, and a
        // change to them does not reach the kept set.
        out.units = masters->units;
        out.further_units = masters->further_units;
        // Company 7, file generation 2 and version 15 with customers but no suppliers give
        // "7/2/15/10".
        if (masters->version >= 0)
            out.masters_stamp = QStringLiteral("%1/%2/%3/%4%5")
                                    .arg(company_id)
                                    .arg(masters->file)
                                    .arg(masters->version)
                                    .arg(options.customers)
                                    .arg(options.suppliers);
        if (out.settings && out.settings->warehouse_enabled) {
            QSqlQuery q = s.exec(
                QStringLiteral("SELECT id, name FROM warehouse WHERE company_id = ? AND is_active = 1 ORDER BY id"),
                {company_id});
            while (q.next()) out.warehouses.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
        }
    }
    // Stock is read fresh at every opening.
    if (options.stock_texts && out.settings && out.settings->show_stock_column)
        out.stock_texts = batchsystem::get_all_products_stock_in_largest_unit(
            company_id, batchsystem::get_all_products_stock(company_id));
    return out;
}

// The three values are filled in by one arg() call, so a "%2" inside a product name is printed as
// it is and not taken for a placeholder.
QString product_display_text(const Product& product, const QString& stock_text) {
    QString text = QStringLiteral("%1 (%2) - MRP: ₹%3").arg(product.name, product.code, fixed(product.mrp, 0));
    if (!stock_text.isEmpty()) text += QStringLiteral(" | Stock: ") + stock_text;
    return text;
}

std::optional<ProductUnits> product_with_units(qint64 company_id, qint64 product_id) {
    Session s(Session::Access::Read);
    // The company is checked here because the further units below are selected by product id
    // alone.
    auto product = database::get_in_company<Product>(s, product_id, company_id);
    if (!product) return std::nullopt;
    ProductUnits out{*product, std::nullopt, {}};
    // A product without a base unit, or with one whose record is missing, leaves base_unit empty;
    // the product is still returned.
    if (product->base_unit_id) out.base_unit = database::get<Unit>(s, *product->base_unit_id);
    for (const auto& mu : database::select<ProductMultiUnit>(s, QStringLiteral("product_id = ?"), {product_id}))
        if (auto unit = database::get<Unit>(s, mu.unit_id)) out.further.emplace_back(mu, *unit);
    return out;
}

std::optional<InvoiceSettings> invoice_settings(qint64 company_id) {
    Session s(Session::Access::Read);
    return database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
}

std::vector<std::pair<qint64, QString>> active_warehouses(qint64 company_id) {
    Session s(Session::Access::Read);
    std::vector<std::pair<qint64, QString>> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name FROM warehouse WHERE company_id = ? AND is_active = 1 ORDER BY id"),
                         {company_id});
    while (q.next()) out.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
    return out;
}

bool party_is_intra_state(qint64 company_id, std::optional<qint64> customer_id) {
    if (!customer_id) return true;
    Session s(Session::Access::Read);
    const auto customer = database::get_in_company<Customer>(s, *customer_id, company_id);
    const auto company = database::get<Company>(s, company_id);
    // The customer's state_code is set against the company's state field. A customer not found in
    // this company is passed as nullopt, a missing company as an empty text.
    return is_intra_state(customer ? std::optional<QString>(customer->state_code) : std::nullopt,
                          company ? company->state : QString());
}

std::optional<qint64> customer_type_of(qint64 company_id, qint64 customer_id) {
    Session s(Session::Access::Read);
    const auto customer = database::get_in_company<Customer>(s, customer_id, company_id);
    return customer ? customer->customer_type_id : std::nullopt;
}

std::optional<double> customer_last_sale_rate(qint64 company_id, qint64 customer_id, qint64 product_id, qint64 unit_id) {
    // Only the settings read is covered: a failure there is printed and counts as no rate, while
    // an exception from get_last_sale_rate goes on to the caller.
    try {
        const auto settings = invoice_settings(company_id);
        if (!settings || !settings->enable_customer_last_sale_rate) return std::nullopt;
    } catch (const std::exception& e) {
        std::fprintf(stdout, "Error querying last customer sale rate: %s\n", e.what());
        std::fflush(stdout);
        return std::nullopt;
    }
    return batchsystem::get_last_sale_rate(customer_id, product_id, unit_id);
}

// Only reads the counter and reserves nothing, so two forms opened before either is saved propose
// the same number. Without settings rows the prefix is empty and the number is 1.
QString propose_invoice_number(qint64 company_id) {
    Session s(Session::Access::Read);
    const auto prefix = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    return document_number(prefix ? prefix->invoice_prefix : QString(), settings ? settings->next_invoice_number : 1);
}

std::optional<StoredInvoice> load_stored_invoice(qint64 invoice_id, qint64 company_id) {
    Session s(Session::Access::Read);
    // The header is looked up within the company first, since the lines are selected by invoice id
    // alone.
    auto header = database::get_in_company<Invoice>(s, invoice_id, company_id);
    if (!header) return std::nullopt;
    StoredInvoice out{*header, database::select<InvoiceItem>(s, QStringLiteral("invoice_id = ?"), {invoice_id})};
    return out;
}

}  // namespace orva::sales
