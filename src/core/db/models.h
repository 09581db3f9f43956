// Every persistent record type of the database file. Each record is a plain struct whose members
// and column table come from one field list: name, C++ type, flags, default, foreign table.
#pragma once
#include "core/common/clock.h"
#include "core/db/table.h"

#include <QList>

namespace orva {

using Id = std::optional<qint64>;
using OptReal = std::optional<double>;

// The field lists below are macros for models.cpp as well, which turns them into the column tables
// (where the flags are read); every macro of this file is undefined again at its end for every other
// file that includes it.
#define ORVA_MEMBER(name, type, flags, def, fk) type name = def;

// Declares the struct and its table() accessor; models.cpp defines the table from the same list.
#define ORVA_RECORD(Type, FIELDS)                               \
    struct Type {                                               \
        FIELDS(ORVA_MEMBER)                                     \
        static const orva::db::TableDef<Type>& table();         \
    };

// Being a macro, this pastes the call itself into the member initialiser, so the clock is read
// each time a record is constructed and not once at start-up. Two fields of one record make two
// calls: the invoice_date and due_date of a fresh Invoice can differ by a moment, and due_date
// starts at about the present with no credit days added. The same holds for updated_at in Product
// and Customer: it is stamped at construction, and assigning to other fields does not move it.
#define NOW_UTC orva::clock::now_utc()
// Default for the audit log's timestamp and for created_at on documents and vouchers, while
// Company, Role, User and Warehouse take created_at from NOW_UTC. One Invoice therefore mixes both
// clocks: invoice_date from the UTC call, created_at from this one. With local time 5:30 ahead, an
// invoice made at 01:00 on the 10th gets created_at on the 10th but a default invoice_date of
// 19:30 on the 9th. Do not compare or group by the bare dates of the two fields as if they shared
// a clock.
#define NOW_LOCAL orva::clock::now_local()
// Marks a column with no foreign table. Some columns that hold ids use it too: party_id in
// CreditNote and Payment stands beside party_type, and invoice_id in PaymentInvoiceLink beside
// invoice_type, so the field list ties them to no single table. The territory texts of User
// (zone_ids, area_ids, beat_ids) are likewise unlinked, unlike zone_id, area_id and beat_id. The
// lists are expanded a second time in models.cpp, where this value is passed to field(), so it has
// to stay defined there together with them.
#define NO_FK nullptr
// Empty braces give each type its own empty value: an Id without a value, a null QString, an
// invalid QDateTime or QDate. Plain qint64 references such as customer_id use 0 instead, because
// they cannot be absent, so a 0 there means that nobody has set the field yet. The mrp of the
// document lines is the opposite case: an OptReal that starts as a present 0.0, not as empty. A
// default containing a comma, such as {1, 2}, would not work in a list, because the preprocessor
// would split it into two arguments.
#define NUL {}

// ---- companies, users, roles, settings and audit

#define ORVA_F_Company(F)                            \
    F(id, Id, PK, NUL, NO_FK)                        \
    F(name, QString, REQ | IDX, NUL, NO_FK)          \
    F(created_at, QDateTime, REQ, NOW_UTC, NO_FK)    \
    F(tagline, QString, NONE, NUL, NO_FK)            \
    F(address, QString, NONE, NUL, NO_FK)            \
    F(city, QString, NONE, NUL, NO_FK)               \
    F(state, QString, NONE, NUL, NO_FK)              \
    F(country, QString, NONE, "India", NO_FK)        \
    F(pin_code, QString, NONE, NUL, NO_FK)           \
    F(phone, QString, NONE, NUL, NO_FK)              \
    F(mobile, QString, NONE, NUL, NO_FK)             \
    F(email, QString, NONE, NUL, NO_FK)              \
    F(website, QString, NONE, NUL, NO_FK)            \
    F(gstin, QString, NONE, NUL, NO_FK)              \
    F(pan, QString, NONE, NUL, NO_FK)                \
    F(bank_name, QString, NONE, NUL, NO_FK)          \
    F(bank_account, QString, NONE, NUL, NO_FK)       \
    F(bank_ifsc, QString, NONE, NUL, NO_FK)          \
    F(logo_base64, QString, NONE, NUL, NO_FK)        \
    F(company_code, QString, IDX, NUL, NO_FK)        \
    F(registration_id, QString, UNIQ, NUL, NO_FK)
// Expands to a struct whose members follow the list from top to bottom: Id id = {}; QString name =
// {}; and so on, with QString country = "India"; among them, then the static table() accessor. The
// flags and the foreign table play no part in the struct. Member order and column order are both
// the list order, so inserting a row in the middle moves every later one and breaks code that
// fills the struct by position. The defaults act only when a struct is constructed; changing one
// alters new records and not rows already stored.
ORVA_RECORD(Company, ORVA_F_Company)

#define ORVA_F_Role(F)                                   \
    F(id, Id, PK, NUL, NO_FK)                            \
    F(name, QString, REQ, NUL, NO_FK)                    \
    F(company_id, Id, IDX, NUL, "company")               \
    F(created_at, QDateTime, REQ, NOW_UTC, NO_FK)        \
    F(can_create, bool, REQ, false, NO_FK)               \
    F(can_edit, bool, REQ, false, NO_FK)                 \
    F(can_view, bool, REQ, false, NO_FK)                 \
    F(can_print, bool, REQ, false, NO_FK)                \
    F(can_import, bool, REQ, false, NO_FK)               \
    F(can_export, bool, REQ, false, NO_FK)               \
    F(can_delete, bool, REQ, false, NO_FK)               \
    F(can_download, bool, REQ, false, NO_FK)             \
    F(can_upload, bool, REQ, false, NO_FK)
ORVA_RECORD(Role, ORVA_F_Role)

#define ORVA_F_RolePermission(F)                         \
    F(id, Id, PK, NUL, NO_FK)                            \
    F(role_id, qint64, REQ | IDX, 0, "role")             \
    F(module_name, QString, REQ, NUL, NO_FK)             \
    F(can_view, bool, REQ, false, NO_FK)                 \
    F(can_create, bool, REQ, false, NO_FK)               \
    F(can_edit, bool, REQ, false, NO_FK)                 \
    F(can_delete, bool, REQ, false, NO_FK)               \
    F(can_print, bool, REQ, false, NO_FK)                \
    F(can_import, bool, REQ, false, NO_FK)               \
    F(can_export, bool, REQ, false, NO_FK)               \
    F(can_download, bool, REQ, false, NO_FK)             \
    F(can_upload, bool, REQ, false, NO_FK)
ORVA_RECORD(RolePermission, ORVA_F_RolePermission)

#define ORVA_F_User(F)                                   \
    F(id, Id, PK, NUL, NO_FK)                            \
    F(username, QString, REQ | UNIQ | IDX, NUL, NO_FK)   \
    F(email, QString, REQ, NUL, NO_FK)                   \
    F(phone, QString, NONE, NUL, NO_FK)                  \
    F(hashed_password, QString, REQ, NUL, NO_FK)         \
    F(full_name, QString, REQ, NUL, NO_FK)               \
    F(created_at, QDateTime, REQ, NOW_UTC, NO_FK)        \
    F(company_id, Id, IDX, NUL, "company")               \
    F(is_owner, bool, REQ, true, NO_FK)                  \
    F(role_id, Id, NONE, NUL, "role")                    \
    F(is_salesman, bool, REQ, false, NO_FK)              \
    F(firebase_uid, QString, NONE, NUL, NO_FK)           \
    F(zone_id, Id, NONE, NUL, "zone")                    \
    F(area_id, Id, NONE, NUL, "area")                    \
    F(beat_id, Id, NONE, NUL, "beat")                    \
    F(zone_ids, QString, NONE, NUL, NO_FK)               \
    F(area_ids, QString, NONE, NUL, NO_FK)               \
    F(beat_ids, QString, NONE, NUL, NO_FK)
ORVA_RECORD(User, ORVA_F_User)

#define ORVA_F_InvoiceSettings(F)                                            \
    F(id, Id, PK, NUL, NO_FK)                                                \
    F(company_id, Id, IDX, NUL, "company")                                   \
    F(next_invoice_number, qint64, REQ, 1, NO_FK)                            \
    F(next_so_number, qint64, REQ, 1, NO_FK)                                 \
    F(next_pi_number, qint64, REQ, 1, NO_FK)                                 \
    F(next_po_number, qint64, REQ, 1, NO_FK)                                 \
    F(default_due_days, qint64, REQ, 0, NO_FK)                               \
    F(invoice_footer, QString, NONE, "Thank you for your business!", NO_FK)  \
    F(show_bank_details, bool, REQ, false, NO_FK)                            \
    F(show_signature_line, bool, REQ, false, NO_FK)                          \
    F(show_gst_in_print, bool, REQ, false, NO_FK)                            \
    F(schemes_enabled, bool, REQ, false, NO_FK)                              \
    F(tcs_enabled, bool, REQ, false, NO_FK)                                  \
    F(tcs_percentage, double, REQ, 0.0, NO_FK)                               \
    F(tcs_cn_dn_enabled, bool, REQ, false, NO_FK)                            \
    F(einvoice_enabled, bool, REQ, false, NO_FK)                             \
    F(eway_bill_enabled, bool, REQ, false, NO_FK)                            \
    F(eway_bill_threshold, double, REQ, 50000.0, NO_FK)                      \
    F(warehouse_enabled, bool, REQ, false, NO_FK)                            \
    F(enable_customer_last_sale_rate, bool, REQ, false, NO_FK)               \
    F(allow_negative_stock_billing, bool, REQ, false, NO_FK)                 \
    F(show_stock_column, bool, REQ, false, NO_FK)                            \
    F(beat_route_enabled, bool, REQ, false, NO_FK)                           \
    F(batch_system_enabled, bool, REQ, true, NO_FK)
ORVA_RECORD(InvoiceSettings, ORVA_F_InvoiceSettings)

#define ORVA_F_PrefixSettings(F)                              \
    F(id, Id, PK, NUL, NO_FK)                                 \
    F(company_id, Id, IDX, NUL, "company")                    \
    F(invoice_prefix, QString, REQ, "INV", NO_FK)             \
    F(credit_note_prefix, QString, REQ, "CN", NO_FK)          \
    F(debit_note_prefix, QString, REQ, "DN", NO_FK)           \
    F(payment_prefix, QString, REQ, "PAY", NO_FK)             \
    F(receipt_prefix, QString, REQ, "RCP", NO_FK)             \
    F(contra_prefix, QString, REQ, "CTR", NO_FK)              \
    F(journal_prefix, QString, REQ, "JRN", NO_FK)             \
    F(purchase_prefix, QString, REQ, "PUR", NO_FK)            \
    F(purchase_return_prefix, QString, REQ, "PRN", NO_FK)     \
    F(sales_order_prefix, QString, REQ, "SO", NO_FK)          \
    F(purchase_order_prefix, QString, REQ, "PO", NO_FK)       \
    F(expense_prefix, QString, REQ, "EXP", NO_FK)
ORVA_RECORD(PrefixSettings, ORVA_F_PrefixSettings)

#define ORVA_F_AuditLog(F)                                   \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(timestamp, QDateTime, REQ, NOW_LOCAL, NO_FK)           \
    F(user_id, Id, IDX, NUL, "user")                         \
    F(username, QString, IDX, NUL, NO_FK)                    \
    F(action, QString, REQ | IDX, NUL, NO_FK)                \
    F(module, QString, REQ | IDX, NUL, NO_FK)                \
    F(details, QString, NONE, NUL, NO_FK)                    \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(AuditLog, ORVA_F_AuditLog)

// ---- inventory, party and account masters

#define ORVA_F_Category(F)                   \
    F(id, Id, PK, NUL, NO_FK)                \
    F(name, QString, REQ | IDX, NUL, NO_FK)  \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(Category, ORVA_F_Category)

#define ORVA_F_TaxRate(F)                        \
    F(id, Id, PK, NUL, NO_FK)                    \
    F(name, QString, REQ | IDX, NUL, NO_FK)      \
    F(percentage, double, REQ | IDX, 0.0, NO_FK) \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(TaxRate, ORVA_F_TaxRate)

#define ORVA_F_Unit(F)                       \
    F(id, Id, PK, NUL, NO_FK)                \
    F(name, QString, REQ | IDX, NUL, NO_FK)  \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(Unit, ORVA_F_Unit)

#define ORVA_F_Warehouse(F)                            \
    F(id, Id, PK, NUL, NO_FK)                          \
    F(name, QString, REQ | IDX, NUL, NO_FK)            \
    F(address, QString, NONE, NUL, NO_FK)              \
    F(phone, QString, NONE, NUL, NO_FK)                \
    F(email, QString, NONE, NUL, NO_FK)                \
    F(is_active, bool, REQ, true, NO_FK)               \
    F(is_default, bool, REQ, false, NO_FK)             \
    F(company_id, Id, IDX, NUL, "company")             \
    F(created_at, QDateTime, REQ, NOW_UTC, NO_FK)
ORVA_RECORD(Warehouse, ORVA_F_Warehouse)

#define ORVA_F_ProductCompany(F)             \
    F(id, Id, PK, NUL, NO_FK)                \
    F(name, QString, REQ | IDX, NUL, NO_FK)  \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(ProductCompany, ORVA_F_ProductCompany)

#define ORVA_F_Product(F)                                    \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(name, QString, REQ | IDX, NUL, NO_FK)                  \
    F(code, QString, REQ | IDX, NUL, NO_FK)                  \
    F(category_id, Id, NONE, NUL, "category")                \
    F(base_unit_id, Id, NONE, NUL, "unit")                   \
    F(product_company_id, Id, NONE, NUL, "productcompany")   \
    F(sale_rate, double, REQ, 0.0, NO_FK)                    \
    F(sale_rate_ex_gst, double, REQ, 0.0, NO_FK)             \
    F(purchase_rate, double, REQ, 0.0, NO_FK)                \
    F(purchase_rate_ex_gst, double, REQ, 0.0, NO_FK)         \
    F(mrp, double, REQ, 0.0, NO_FK)                          \
    F(hsn_code, QString, NONE, NUL, NO_FK)                   \
    F(tax_percentage, double, REQ, 0.0, NO_FK)               \
    F(tax_rate_id, Id, NONE, NUL, "taxrate")                 \
    F(opening_stock_qty, double, REQ, 0.0, NO_FK)            \
    F(company_id, Id, IDX, NUL, "company")                   \
    F(warehouse_id, Id, NONE, NUL, "warehouse")              \
    F(orva_uploaded, bool, REQ, false, NO_FK)                \
    F(updated_at, QDateTime, NONE, NOW_UTC, NO_FK)
ORVA_RECORD(Product, ORVA_F_Product)

#define ORVA_F_ProductMultiUnit(F)                     \
    F(id, Id, PK, NUL, NO_FK)                          \
    F(product_id, qint64, REQ, 0, "product")           \
    F(unit_id, qint64, REQ, 0, "unit")                 \
    F(conversion_rate, double, REQ, 1.0, NO_FK)        \
    F(sale_rate, double, REQ, 0.0, NO_FK)              \
    F(sale_rate_ex_gst, double, REQ, 0.0, NO_FK)       \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(ProductMultiUnit, ORVA_F_ProductMultiUnit)

#define ORVA_F_ProductBatch(F)                         \
    F(id, Id, PK, NUL, NO_FK)                          \
    F(product_id, qint64, REQ | IDX, 0, "product")     \
    F(batch_number, QString, REQ | IDX, NUL, NO_FK)    \
    F(mfg_date, QDateTime, NONE, NUL, NO_FK)           \
    F(expiry_date, QDateTime, NONE, NUL, NO_FK)        \
    F(mrp, double, REQ, 0.0, NO_FK)                    \
    F(purchase_rate, double, REQ, 0.0, NO_FK)          \
    F(sale_rate, double, REQ, 0.0, NO_FK)              \
    F(stock_qty, double, REQ, 0.0, NO_FK)              \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(ProductBatch, ORVA_F_ProductBatch)

#define ORVA_F_Zone(F)                       \
    F(id, Id, PK, NUL, NO_FK)                \
    F(company_id, Id, IDX, NUL, "company")   \
    F(name, QString, REQ | IDX, NUL, NO_FK)
ORVA_RECORD(Zone, ORVA_F_Zone)

#define ORVA_F_Area(F)                       \
    F(id, Id, PK, NUL, NO_FK)                \
    F(company_id, Id, IDX, NUL, "company")   \
    F(name, QString, REQ | IDX, NUL, NO_FK)  \
    F(zone_id, Id, NONE, NUL, "zone")
ORVA_RECORD(Area, ORVA_F_Area)

#define ORVA_F_Beat(F)                       \
    F(id, Id, PK, NUL, NO_FK)                \
    F(company_id, Id, IDX, NUL, "company")   \
    F(name, QString, REQ | IDX, NUL, NO_FK)  \
    F(area_id, Id, NONE, NUL, "area")        \
    F(zone_id, Id, NONE, NUL, "zone")
ORVA_RECORD(Beat, ORVA_F_Beat)

#define ORVA_F_CustomerType(F)               \
    F(id, Id, PK, NUL, NO_FK)                \
    F(name, QString, REQ | IDX, NUL, NO_FK)  \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(CustomerType, ORVA_F_CustomerType)

#define ORVA_F_Customer(F)                                   \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(name, QString, REQ | IDX, NUL, NO_FK)                  \
    F(email, QString, NONE, NUL, NO_FK)                      \
    F(phone, QString, IDX, NUL, NO_FK)                       \
    F(address, QString, NONE, NUL, NO_FK)                    \
    F(city, QString, NONE, NUL, NO_FK)                       \
    F(state, QString, NONE, NUL, NO_FK)                      \
    F(state_code, QString, NONE, NUL, NO_FK)                 \
    F(pin_code, QString, NONE, NUL, NO_FK)                   \
    F(country, QString, REQ, "India", NO_FK)                 \
    F(gstin, QString, NONE, NUL, NO_FK)                      \
    F(pan, QString, NONE, NUL, NO_FK)                        \
    F(customer_type, QString, REQ, "Retail", NO_FK)          \
    F(customer_type_id, Id, NONE, NUL, "customertype")       \
    F(opening_balance, double, REQ, 0.0, NO_FK)              \
    F(orva_code, QString, NONE, NUL, NO_FK)                  \
    F(company_id, Id, IDX, NUL, "company")                   \
    F(beat_id, Id, NONE, NUL, "beat")                        \
    F(orva_uploaded, bool, REQ, false, NO_FK)                \
    F(updated_at, QDateTime, NONE, NOW_UTC, NO_FK)
ORVA_RECORD(Customer, ORVA_F_Customer)

#define ORVA_F_Supplier(F)                                   \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(name, QString, REQ | IDX, NUL, NO_FK)                  \
    F(email, QString, NONE, NUL, NO_FK)                      \
    F(phone, QString, IDX, NUL, NO_FK)                       \
    F(address, QString, NONE, NUL, NO_FK)                    \
    F(city, QString, NONE, NUL, NO_FK)                       \
    F(state, QString, NONE, NUL, NO_FK)                      \
    F(state_code, QString, NONE, NUL, NO_FK)                 \
    F(pin_code, QString, NONE, NUL, NO_FK)                   \
    F(country, QString, REQ, "India", NO_FK)                 \
    F(gstin, QString, NONE, NUL, NO_FK)                      \
    F(pan, QString, NONE, NUL, NO_FK)                        \
    F(opening_balance, double, REQ, 0.0, NO_FK)              \
    F(orva_code, QString, NONE, NUL, NO_FK)                  \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(Supplier, ORVA_F_Supplier)

#define ORVA_F_ExpenseCategory(F)                    \
    F(id, Id, PK, NUL, NO_FK)                        \
    F(category, QString, REQ | IDX, NUL, NO_FK)      \
    F(expense_name, QString, REQ | IDX, NUL, NO_FK)  \
    F(opening_balance, double, REQ, 0.0, NO_FK)      \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(ExpenseCategory, ORVA_F_ExpenseCategory)

#define ORVA_F_CashBank(F)                               \
    F(id, Id, PK, NUL, NO_FK)                            \
    F(name, QString, REQ | IDX, NUL, NO_FK)              \
    F(account_type, QString, REQ, "Bank", NO_FK)         \
    F(opening_balance, double, REQ, 0.0, NO_FK)          \
    F(bank_name, QString, NONE, NUL, NO_FK)              \
    F(account_number, QString, NONE, NUL, NO_FK)         \
    F(ifsc_code, QString, NONE, NUL, NO_FK)              \
    F(branch, QString, NONE, NUL, NO_FK)                 \
    F(company_id, Id, IDX, NUL, "company")
ORVA_RECORD(CashBank, ORVA_F_CashBank)

#define ORVA_F_Scheme(F)                                     \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(name, QString, REQ | IDX, NUL, NO_FK)                  \
    F(is_active, bool, REQ, true, NO_FK)                     \
    F(category_id, Id, NONE, NUL, "category")                \
    F(customer_type_id, Id, NONE, NUL, "customertype")       \
    F(min_invoice_value, double, REQ, 0.0, NO_FK)            \
    F(discount_type, QString, REQ, "percentage", NO_FK)      \
    F(discount_value, double, REQ, 0.0, NO_FK)               \
    F(company_id, Id, IDX, NUL, "company")                   \
    F(expiry_date, QDate, NONE, NUL, NO_FK)
ORVA_RECORD(Scheme, ORVA_F_Scheme)

#define ORVA_F_SchemeProduct(F)                          \
    F(id, Id, PK, NUL, NO_FK)                            \
    F(scheme_id, qint64, REQ | IDX, 0, "scheme")         \
    F(product_id, qint64, REQ | IDX, 0, "product")
ORVA_RECORD(SchemeProduct, ORVA_F_SchemeProduct)

// ---- documents and vouchers

// The amounts every trade document header carries, from manual_discount to company_id.
#define ORVA_DOC_AMOUNTS(F)                                  \
    F(manual_discount, double, REQ, 0.0, NO_FK)              \
    F(previous_balance, double, REQ, 0.0, NO_FK)             \
    F(additional_charges, double, REQ, 0.0, NO_FK)           \
    F(paid_amount, double, REQ, 0.0, NO_FK)                  \
    F(subtotal, double, REQ, 0.0, NO_FK)                     \
    F(tax, double, REQ, 0.0, NO_FK)                          \
    F(cgst, double, REQ, 0.0, NO_FK)                         \
    F(sgst, double, REQ, 0.0, NO_FK)                         \
    F(igst, double, REQ, 0.0, NO_FK)                         \
    F(tax_type, QString, REQ, "CGST_SGST", NO_FK)            \
    F(tcs_amount, double, REQ, 0.0, NO_FK)                   \
    F(total, double, REQ, 0.0, NO_FK)                        \
    F(status, QString, REQ, "Created", NO_FK)                \
    F(company_id, Id, IDX, NUL, "company")

#define ORVA_F_Invoice(F)                                    \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(invoice_number, QString, REQ | IDX, NUL, NO_FK)        \
    F(customer_id, qint64, REQ, 0, "customer")               \
    F(so_id, Id, NONE, NUL, "salesorder")                    \
    F(invoice_date, QDateTime, REQ, NOW_UTC, NO_FK)          \
    F(due_date, QDateTime, REQ, NOW_UTC, NO_FK)              \
    ORVA_DOC_AMOUNTS(F)                                      \
    F(einvoice_irn, QString, NONE, NUL, NO_FK)               \
    F(einvoice_ack_no, QString, NONE, NUL, NO_FK)            \
    F(einvoice_ack_date, QDateTime, NONE, NUL, NO_FK)        \
    F(eway_bill_no, QString, NONE, NUL, NO_FK)               \
    F(eway_bill_date, QDateTime, NONE, NUL, NO_FK)           \
    F(eway_vehicle_no, QString, NONE, NUL, NO_FK)            \
    F(created_at, QDateTime, REQ, NOW_LOCAL, NO_FK)          \
    F(source, QString, NONE, "Manual", NO_FK)
ORVA_RECORD(Invoice, ORVA_F_Invoice)

#define ORVA_F_SalesOrder(F)                                 \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(so_number, QString, REQ | IDX, NUL, NO_FK)             \
    F(customer_id, qint64, REQ, 0, "customer")               \
    F(so_date, QDateTime, REQ, NOW_UTC, NO_FK)               \
    F(due_date, QDateTime, REQ, NOW_UTC, NO_FK)              \
    ORVA_DOC_AMOUNTS(F)                                      \
    F(source, QString, REQ, "Manual", NO_FK)                 \
    F(salesman_name, QString, NONE, NUL, NO_FK)              \
    F(created_at, QDateTime, REQ, NOW_LOCAL, NO_FK)          \
    F(cloud_order_id, QString, NONE, NUL, NO_FK)
ORVA_RECORD(SalesOrder, ORVA_F_SalesOrder)

#define ORVA_F_PurchaseOrder(F)                              \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(po_number, QString, REQ | IDX, NUL, NO_FK)             \
    F(supplier_id, qint64, REQ, 0, "supplier")               \
    F(po_date, QDateTime, REQ, NOW_UTC, NO_FK)               \
    F(due_date, QDateTime, REQ, NOW_UTC, NO_FK)              \
    ORVA_DOC_AMOUNTS(F)                                      \
    F(created_at, QDateTime, REQ, NOW_LOCAL, NO_FK)
ORVA_RECORD(PurchaseOrder, ORVA_F_PurchaseOrder)

#define ORVA_F_PurchaseInvoice(F)                            \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(pi_number, QString, REQ | IDX, NUL, NO_FK)             \
    F(supplier_id, qint64, REQ, 0, "supplier")               \
    F(po_id, Id, NONE, NUL, "purchaseorder")                 \
    F(pi_date, QDateTime, REQ, NOW_UTC, NO_FK)               \
    F(due_date, QDateTime, REQ, NOW_UTC, NO_FK)              \
    ORVA_DOC_AMOUNTS(F)                                      \
    F(created_at, QDateTime, REQ, NOW_LOCAL, NO_FK)          \
    F(shared_doc_id, QString, NONE, NUL, NO_FK)
ORVA_RECORD(PurchaseInvoice, ORVA_F_PurchaseInvoice)

// Line columns shared by the document lines, from product_id to warehouse_id.
#define ORVA_LINE_HEAD(F)                                    \
    F(product_id, qint64, REQ, 0, "product")                 \
    F(unit_id, qint64, REQ, 0, "unit")                       \
    F(quantity, double, REQ, 1.0, NO_FK)                     \
    F(rate, double, REQ, 0.0, NO_FK)                         \
    F(discount_percent, double, REQ, 0.0, NO_FK)
#define ORVA_LINE_SCHEME(F)                                  \
    F(scheme_disc_pct, double, REQ, 0.0, NO_FK)              \
    F(scheme_flat_amt, double, REQ, 0.0, NO_FK)
#define ORVA_LINE_TAX(F)                                     \
    F(taxable_amount, double, REQ, 0.0, NO_FK)               \
    F(tax_rate, double, REQ, 0.0, NO_FK)                     \
    F(cgst_rate, double, REQ, 0.0, NO_FK)                    \
    F(cgst_amount, double, REQ, 0.0, NO_FK)                  \
    F(sgst_rate, double, REQ, 0.0, NO_FK)                    \
    F(sgst_amount, double, REQ, 0.0, NO_FK)                  \
    F(igst_rate, double, REQ, 0.0, NO_FK)                    \
    F(igst_amount, double, REQ, 0.0, NO_FK)                  \
    F(total, double, REQ, 0.0, NO_FK)                        \
    F(warehouse_id, Id, NONE, NUL, "warehouse")
#define ORVA_LINE_BATCH(F)                                   \
    F(batch_number, QString, NONE, NUL, NO_FK)               \
    F(mrp, OptReal, NONE, 0.0, NO_FK)

#define ORVA_F_InvoiceItem(F)                                \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(invoice_id, qint64, REQ, 0, "invoice")                 \
    ORVA_LINE_HEAD(F) ORVA_LINE_SCHEME(F) ORVA_LINE_TAX(F) ORVA_LINE_BATCH(F)
ORVA_RECORD(InvoiceItem, ORVA_F_InvoiceItem)

#define ORVA_F_SalesOrderItem(F)                             \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(so_id, qint64, REQ, 0, "salesorder")                   \
    ORVA_LINE_HEAD(F) ORVA_LINE_SCHEME(F) ORVA_LINE_TAX(F)
ORVA_RECORD(SalesOrderItem, ORVA_F_SalesOrderItem)

#define ORVA_F_PurchaseOrderItem(F)                          \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(po_id, qint64, REQ, 0, "purchaseorder")                \
    ORVA_LINE_HEAD(F) ORVA_LINE_SCHEME(F) ORVA_LINE_TAX(F)
ORVA_RECORD(PurchaseOrderItem, ORVA_F_PurchaseOrderItem)

#define ORVA_F_PurchaseInvoiceItem(F)                        \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(pi_id, qint64, REQ, 0, "purchaseinvoice")              \
    ORVA_LINE_HEAD(F) ORVA_LINE_SCHEME(F) ORVA_LINE_TAX(F) ORVA_LINE_BATCH(F)
ORVA_RECORD(PurchaseInvoiceItem, ORVA_F_PurchaseInvoiceItem)

#define ORVA_F_CreditNote(F)                                     \
    F(id, Id, PK, NUL, NO_FK)                                    \
    F(cn_number, QString, REQ | IDX, NUL, NO_FK)                 \
    F(voucher_type, QString, REQ, NUL, NO_FK)                    \
    F(note_type, QString, REQ, NUL, NO_FK)                       \
    F(party_type, QString, REQ, NUL, NO_FK)                      \
    F(party_id, qint64, REQ, 0, NO_FK)                           \
    F(party_name, QString, REQ, NUL, NO_FK)                      \
    F(cn_date, QDateTime, REQ, NOW_UTC, NO_FK)                   \
    F(expense_category_id, Id, NONE, NUL, "expensecategory")     \
    F(particulars, QString, NONE, NUL, NO_FK)                    \
    F(tax_rate_id, Id, NONE, NUL, "taxrate")                     \
    F(tax_percentage, double, REQ, 0.0, NO_FK)                   \
    F(amount, double, REQ, 0.0, NO_FK)                           \
    F(tax_amount, double, REQ, 0.0, NO_FK)                       \
    F(net_amount, double, REQ, 0.0, NO_FK)                       \
    F(cgst, double, REQ, 0.0, NO_FK)                             \
    F(sgst, double, REQ, 0.0, NO_FK)                             \
    F(igst, double, REQ, 0.0, NO_FK)                             \
    F(tax_type, QString, REQ, "CGST_SGST", NO_FK)                \
    F(tcs_amount, double, REQ, 0.0, NO_FK)                       \
    F(narration, QString, NONE, NUL, NO_FK)                      \
    F(status, QString, REQ, "Created", NO_FK)                    \
    F(company_id, Id, IDX, NUL, "company")                       \
    F(created_at, QDateTime, REQ, NOW_LOCAL, NO_FK)
ORVA_RECORD(CreditNote, ORVA_F_CreditNote)

#define ORVA_F_CreditNoteItem(F)                             \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(cn_id, qint64, REQ, 0, "creditnote")                   \
    ORVA_LINE_HEAD(F) ORVA_LINE_TAX(F)
ORVA_RECORD(CreditNoteItem, ORVA_F_CreditNoteItem)

#define ORVA_F_Payment(F)                                    \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(voucher_number, QString, REQ | IDX, NUL, NO_FK)        \
    F(voucher_type, QString, REQ, NUL, NO_FK)                \
    F(party_type, QString, REQ, NUL, NO_FK)                  \
    F(party_id, qint64, REQ, 0, NO_FK)                       \
    F(party_name, QString, REQ, NUL, NO_FK)                  \
    F(cash_bank_id, qint64, REQ, 0, "cashbank")              \
    F(cash_bank_name, QString, REQ, NUL, NO_FK)              \
    F(amount, double, REQ, 0.0, NO_FK)                       \
    F(payment_date, QDateTime, REQ, NOW_UTC, NO_FK)          \
    F(reference, QString, NONE, NUL, NO_FK)                  \
    F(narration, QString, NONE, NUL, NO_FK)                  \
    F(company_id, Id, IDX, NUL, "company")                   \
    F(created_at, QDateTime, REQ, NOW_LOCAL, NO_FK)
ORVA_RECORD(Payment, ORVA_F_Payment)

#define ORVA_F_PaymentInvoiceLink(F)                         \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(payment_id, qint64, REQ, 0, "payment")                 \
    F(invoice_type, QString, REQ, NUL, NO_FK)                \
    F(invoice_id, qint64, REQ, 0, NO_FK)                     \
    F(invoice_number, QString, REQ, NUL, NO_FK)              \
    F(amount_applied, double, REQ, 0.0, NO_FK)
ORVA_RECORD(PaymentInvoiceLink, ORVA_F_PaymentInvoiceLink)

#define ORVA_F_FundTransfer(F)                               \
    F(id, Id, PK, NUL, NO_FK)                                \
    F(voucher_number, QString, REQ | IDX, NUL, NO_FK)        \
    F(transfer_date, QDateTime, REQ, NOW_UTC, NO_FK)         \
    F(from_account_id, qint64, REQ, 0, "cashbank")           \
    F(from_account_name, QString, REQ, NUL, NO_FK)           \
    F(to_account_id, qint64, REQ, 0, "cashbank")             \
    F(to_account_name, QString, REQ, NUL, NO_FK)             \
    F(amount, double, REQ, 0.0, NO_FK)                       \
    F(reference, QString, NONE, NUL, NO_FK)                  \
    F(narration, QString, NONE, NUL, NO_FK)                  \
    F(company_id, Id, IDX, NUL, "company")                   \
    F(created_at, QDateTime, REQ, NOW_LOCAL, NO_FK)
ORVA_RECORD(FundTransfer, ORVA_F_FundTransfer)

#define ORVA_F_Expense(F)                                        \
    F(id, Id, PK, NUL, NO_FK)                                    \
    F(voucher_number, QString, REQ | IDX, NUL, NO_FK)            \
    F(expense_date, QDateTime, REQ, NOW_UTC, NO_FK)              \
    F(expense_category_id, Id, NONE, NUL, "expensecategory")     \
    F(expense_category_name, QString, NONE, NUL, NO_FK)          \
    F(paid_from_account_id, Id, NONE, NUL, "cashbank")           \
    F(paid_from_account_name, QString, NONE, NUL, NO_FK)         \
    F(description, QString, NONE, NUL, NO_FK)                    \
    F(amount, double, REQ, 0.0, NO_FK)                           \
    F(tax_percentage, double, REQ, 0.0, NO_FK)                   \
    F(tax_amount, double, REQ, 0.0, NO_FK)                       \
    F(cgst, double, REQ, 0.0, NO_FK)                             \
    F(sgst, double, REQ, 0.0, NO_FK)                             \
    F(igst, double, REQ, 0.0, NO_FK)                             \
    F(tax_type, QString, NONE, NUL, NO_FK)                       \
    F(net_amount, double, REQ, 0.0, NO_FK)                       \
    F(reference, QString, NONE, NUL, NO_FK)                      \
    F(narration, QString, NONE, NUL, NO_FK)                      \
    F(status, QString, REQ, "Created", NO_FK)                    \
    F(company_id, Id, IDX, NUL, "company")                       \
    F(created_at, QDateTime, REQ, NOW_LOCAL, NO_FK)
ORVA_RECORD(Expense, ORVA_F_Expense)

// Every table of the file, in creation order.
const std::vector<orva::db::TableSchema>& all_tables();

// Salesman territory lists stored as JSON arrays; null, malformed or non-array text reads as empty,
// and an empty list falls back to the single id field.
QList<qint64> zone_ids_of(const User& u);
// Reads area_ids, then area_id, from the record in memory and makes no database query. An id in
// the text has no foreign table behind it, so a caller must be ready for one that matches no area
// row. The result is independent of zone_ids_of: an area may be listed whose zone is not.
QList<qint64> area_ids_of(const User& u);
// The same reading applied to beat_ids and beat_id. The three functions do not feed one another,
// so a user with zones but no beats gets an empty list here; a caller wanting the beats inside
// those zones has to look them up through the zone_id or area_id of Beat. Each call parses the
// text again and returns a new list, so keep the result when testing many beats against one user.
QList<qint64> beat_ids_of(const User& u);

}  // namespace orva

#include <QMetaType>
// Lets a User travel inside a QVariant and be taken out again with value<orva::User>(). The macro
// specialises a Qt template, so it must stand outside namespace orva, name the type in full and
// come after the complete struct. It also needs User to be default constructible and copyable,
// which any new member type in the field list must preserve. The variant holds its own copy, so
// later changes to the original User do not show in it. Other records have no such declaration in
// this header.
Q_DECLARE_METATYPE(orva::User)

#ifndef ORVA_MODELS_KEEP_FIELD_LISTS
#undef ORVA_MEMBER
#undef ORVA_RECORD
#undef NOW_UTC
#undef NOW_LOCAL
#undef NO_FK
#undef NUL
#undef ORVA_F_Company
#undef ORVA_F_Role
#undef ORVA_F_RolePermission
#undef ORVA_F_User
#undef ORVA_F_InvoiceSettings
#undef ORVA_F_PrefixSettings
#undef ORVA_F_AuditLog
#undef ORVA_F_Category
#undef ORVA_F_TaxRate
#undef ORVA_F_Unit
#undef ORVA_F_Warehouse
#undef ORVA_F_ProductCompany
#undef ORVA_F_Product
#undef ORVA_F_ProductMultiUnit
#undef ORVA_F_ProductBatch
#undef ORVA_F_Zone
#undef ORVA_F_Area
#undef ORVA_F_Beat
#undef ORVA_F_CustomerType
#undef ORVA_F_Customer
#undef ORVA_F_Supplier
#undef ORVA_F_ExpenseCategory
#undef ORVA_F_CashBank
#undef ORVA_F_Scheme
#undef ORVA_F_SchemeProduct
#undef ORVA_DOC_AMOUNTS
#undef ORVA_F_Invoice
#undef ORVA_F_SalesOrder
#undef ORVA_F_PurchaseOrder
#undef ORVA_F_PurchaseInvoice
#undef ORVA_LINE_HEAD
#undef ORVA_LINE_SCHEME
#undef ORVA_LINE_TAX
#undef ORVA_LINE_BATCH
#undef ORVA_F_InvoiceItem
#undef ORVA_F_SalesOrderItem
#undef ORVA_F_PurchaseOrderItem
#undef ORVA_F_PurchaseInvoiceItem
#undef ORVA_F_CreditNote
#undef ORVA_F_CreditNoteItem
#undef ORVA_F_Payment
#undef ORVA_F_PaymentInvoiceLink
#undef ORVA_F_FundTransfer
#undef ORVA_F_Expense
#endif
