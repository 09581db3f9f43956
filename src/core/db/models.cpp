// The field lists of models.h stay defined here, to build the column tables from.
#define ORVA_MODELS_KEEP_FIELD_LISTS
#include "core/db/models.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orva {

using namespace orva::db;  // column flags in the field lists

// Turns one row of a field list into one column entry. The name serves twice: as text for the
// column and as a member pointer, so renaming a field in the list renames its column too. The C++
// type reaches field() only through the member pointer, and the default is dropped here: it
// initialises new structs but is not handed to the column table. The trailing comma separates the
// entries, and a braced list accepts it after the last one.
#define ORVA_FIELD_DEF(name, type, flags, def, fk) orva::db::field(#name, &Self::name, flags, fk),

// Defines Type::table(). FIELDS is the bare name of a list macro; it expands only once the
// parenthesis with ORVA_FIELD_DEF follows it, with Self naming the struct for the member pointers.
// The static is built on the first call, once even with several threads, so use does not depend on
// initialisation order between source files. The variadic tail carries the optional cascade list:
// braces do not protect commas from the preprocessor, so {{"rolepermission", "role_id"}} arrives
// as two arguments and __VA_ARGS__ joins them again.
#define ORVA_TABLE(Type, tablename, FIELDS, ...)                                     \
    const orva::db::TableDef<Type>& Type::table() {                                  \
        using Self = Type;                                                           \
        static const orva::db::TableDef<Type> def{tablename, {FIELDS(ORVA_FIELD_DEF)}, \
                                                  __VA_ARGS__};                      \
        return def;                                                                  \
    }

// The table name given here is what the foreign-table column of the field lists refers to:
// company_id rows say "company" and mean this entry. Both are plain strings, so the compiler does
// not notice when a rename reaches only one of them. The struct and its table() declaration come
// from the same list in models.h; a record without a row here still compiles, but using its
// table() fails at link time.
ORVA_TABLE(Company, "company", ORVA_F_Company)
// Deleting a role through a session takes its permission rows with it; nothing else cascades.
ORVA_TABLE(Role, "role", ORVA_F_Role, {{"rolepermission", "role_id"}})
ORVA_TABLE(RolePermission, "rolepermission", ORVA_F_RolePermission)
ORVA_TABLE(User, "user", ORVA_F_User)
ORVA_TABLE(InvoiceSettings, "invoicesettings", ORVA_F_InvoiceSettings)
ORVA_TABLE(PrefixSettings, "prefixsettings", ORVA_F_PrefixSettings)
ORVA_TABLE(AuditLog, "audit_log", ORVA_F_AuditLog)
ORVA_TABLE(Category, "category", ORVA_F_Category)
ORVA_TABLE(TaxRate, "taxrate", ORVA_F_TaxRate)
ORVA_TABLE(Unit, "unit", ORVA_F_Unit)
ORVA_TABLE(Warehouse, "warehouse", ORVA_F_Warehouse)
ORVA_TABLE(ProductCompany, "productcompany", ORVA_F_ProductCompany)
ORVA_TABLE(Product, "product", ORVA_F_Product)
ORVA_TABLE(ProductMultiUnit, "productmultiunit", ORVA_F_ProductMultiUnit)
ORVA_TABLE(ProductBatch, "productbatch", ORVA_F_ProductBatch)
ORVA_TABLE(Zone, "zone", ORVA_F_Zone)
ORVA_TABLE(Area, "area", ORVA_F_Area)
ORVA_TABLE(Beat, "beat", ORVA_F_Beat)
ORVA_TABLE(CustomerType, "customertype", ORVA_F_CustomerType)
ORVA_TABLE(Customer, "customer", ORVA_F_Customer)
ORVA_TABLE(Supplier, "supplier", ORVA_F_Supplier)
ORVA_TABLE(ExpenseCategory, "expensecategory", ORVA_F_ExpenseCategory)
ORVA_TABLE(CashBank, "cashbank", ORVA_F_CashBank)
ORVA_TABLE(Scheme, "scheme", ORVA_F_Scheme)
ORVA_TABLE(SchemeProduct, "schemeproduct", ORVA_F_SchemeProduct)
ORVA_TABLE(Invoice, "invoice", ORVA_F_Invoice)
ORVA_TABLE(InvoiceItem, "invoiceitem", ORVA_F_InvoiceItem)
ORVA_TABLE(SalesOrder, "salesorder", ORVA_F_SalesOrder)
ORVA_TABLE(SalesOrderItem, "salesorderitem", ORVA_F_SalesOrderItem)
ORVA_TABLE(PurchaseOrder, "purchaseorder", ORVA_F_PurchaseOrder)
ORVA_TABLE(PurchaseOrderItem, "purchaseorderitem", ORVA_F_PurchaseOrderItem)
ORVA_TABLE(PurchaseInvoice, "purchaseinvoice", ORVA_F_PurchaseInvoice)
ORVA_TABLE(PurchaseInvoiceItem, "purchaseinvoiceitem", ORVA_F_PurchaseInvoiceItem)
ORVA_TABLE(CreditNote, "creditnote", ORVA_F_CreditNote)
ORVA_TABLE(CreditNoteItem, "creditnoteitem", ORVA_F_CreditNoteItem)
ORVA_TABLE(Payment, "payment", ORVA_F_Payment)
ORVA_TABLE(PaymentInvoiceLink, "paymentinvoicelink", ORVA_F_PaymentInvoiceLink)
ORVA_TABLE(FundTransfer, "fundtransfer", ORVA_F_FundTransfer)
ORVA_TABLE(Expense, "expense", ORVA_F_Expense)

const std::vector<db::TableSchema>& all_tables() {
    // A new record type must be added here by hand as well as to the ORVA_TABLE rows; leaving it
    // out compiles and merely drops the table from the list. The order does not put every
    // referenced table first: user names zone, area and beat, and invoice names salesorder, all of
    // which come later. Code that walks the list must therefore not assume that a foreign table
    // has already been seen.
    static const std::vector<db::TableSchema> tables = {
        Company::table().schema(),        Role::table().schema(),
        RolePermission::table().schema(), User::table().schema(),
        InvoiceSettings::table().schema(), PrefixSettings::table().schema(),
        AuditLog::table().schema(),       Category::table().schema(),
        TaxRate::table().schema(),        Unit::table().schema(),
        Warehouse::table().schema(),      ProductCompany::table().schema(),
        Product::table().schema(),        ProductMultiUnit::table().schema(),
        ProductBatch::table().schema(),   Zone::table().schema(),
        Area::table().schema(),           Beat::table().schema(),
        CustomerType::table().schema(),   Customer::table().schema(),
        Supplier::table().schema(),       ExpenseCategory::table().schema(),
        CashBank::table().schema(),       Scheme::table().schema(),
        SchemeProduct::table().schema(),  Invoice::table().schema(),
        InvoiceItem::table().schema(),    SalesOrder::table().schema(),
        SalesOrderItem::table().schema(), PurchaseOrder::table().schema(),
        PurchaseOrderItem::table().schema(), PurchaseInvoice::table().schema(),
        PurchaseInvoiceItem::table().schema(), CreditNote::table().schema(),
        CreditNoteItem::table().schema(), Payment::table().schema(),
        PaymentInvoiceLink::table().schema(), FundTransfer::table().schema(),
        Expense::table().schema(),
    };
    // The reference is to a const static built on the first call, so callers may keep it, or
    // pointers to its elements, while the program runs.
    return tables;
}

namespace {
// Reads ids from the JSON text first and uses the single id only when that gave none. Numbers keep
// their stored order and their duplicates. With single = 9, the text [3, "4", 7] gives 3 and 7,
// because the string is skipped; ["4"] and [] both give 9. With no single id those last two give
// an empty list.
QList<qint64> id_list(const QString& json, const Id& single) {
    // Being empty is the only signal passed on to the fallback below, so absent text, a failed
    // parse, an empty array and an array without numbers all end the same way.
    QList<qint64> out;
    // Null text needs no parse. Empty but non-null text does go on to the parser, which returns a
    // null document, so it ends at the fallback too.
    if (!json.isNull()) {
        // A parse error is not reported: fromJson then returns a null document, which fails the
        // array test below. Damaged text therefore looks the same as no list.
        const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
        // An object or null document skips the loop. JSON numbers are read as doubles and then
        // cast: 12.0 gives 12, 12.9 is cut to 12, and whole numbers are exact up to 2^53. Unlike
        // the single id below, a 0 inside the array is not filtered out.
        if (doc.isArray())
            for (const auto& v : doc.array())
                if (v.isDouble()) out << qint64(v.toDouble());
    }
    // The presence test has to come before the dereference, as reading an empty optional is
    // undefined. An id of 0 counts as unset. The single id never adds to a list that has entries:
    // [3, 7] with single 5 stays 3 and 7.
    if (out.isEmpty() && single && *single) out << *single;
    // An empty result means that neither field supplied an id; what that implies for the user is
    // left to the caller.
    return out;
}
}  // namespace

// The text and the single id must come from the same kind of territory, since id_list sees only
// numbers and cannot tell a zone id from an area id.
QList<qint64> zone_ids_of(const User& u) { return id_list(u.zone_ids, u.zone_id); }
// Only the area fields are read; the areas are not checked against the user's zones.
QList<qint64> area_ids_of(const User& u) { return id_list(u.area_ids, u.area_id); }
// When both beat fields yield nothing the result is empty; it is not filled from the beats of the
// user's areas or zones.
QList<qint64> beat_ids_of(const User& u) { return id_list(u.beat_ids, u.beat_id); }

}  // namespace orva
