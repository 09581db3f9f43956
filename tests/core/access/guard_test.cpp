// Every write of the core asks the one guard: a user without the right, another company's user, a
// user record changed by the caller, or nobody is refused with the write's sentence and nothing of
// either company changes; ids of the other company on lines and links are refused too. The core's
// headers are read so that a new public write that does not ask the guard fails here.
#include "core/access/guard.h"
#include "core/accounts/cash_banks.h"
#include "core/accounts/expenses.h"
#include "core/accounts/settlement.h"
#include "core/accounts/transfers.h"
#include "core/access/user_permission.h"
#include "core/admin/roles.h"
#include "core/admin/settings.h"
#include "core/admin/users.h"
#include "core/catalog/masters.h"
#include "core/catalog/product_upload.h"
#include "core/catalog/products.h"
#include "core/data/invoice_import.h"
#include "core/data/party_import.h"
#include "core/data/product_import.h"
#include "core/parties/customer_types.h"
#include "core/parties/customer_upload.h"
#include "core/parties/party_form.h"
#include "core/parties/party_list.h"
#include "core/parties/territory.h"
#include "core/partners/partner_download.h"
#include "core/partners/salesman_orders.h"
#include "core/partners/scheme_master.h"
#include "core/purchases/convert_po_to_pi.h"
#include "core/purchases/purchase_delete.h"
#include "core/purchases/purchase_save.h"
#include "core/purchases/shared_invoice_import.h"
#include "core/reports/daybook.h"
#include "core/sales/compliance_details.h"
#include "core/sales/convert_so_to_invoice.h"
#include "core/sales/credit_note_list.h"
#include "core/sales/credit_notes.h"
#include "core/sales/invoice_delete.h"
#include "core/sales/invoice_save.h"
#include "core/sales/invoice_share.h"
#include "core/sales/sales_order_list.h"
#include "core/sales/sales_order_save.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace orva;
using orva::testing::add_record;

namespace {

// The sentence is taken from the guard's own constant, so rewording it there needs no change here.
// The sentences for a missing right are written out in the table below instead, and a rewording of
// one of those has to be repeated in its row.
const QString SIGN_IN = QString::fromLatin1(access::SIGN_IN_AGAIN);
// A write whose result carries no sentence (a flag or a count) reports this when it wrote nothing.
const QString REFUSED = QStringLiteral("(refused)");

// Every row of every table of the file.
QString all_rows() {
    // The tests take this text once before a write and again after it and compare the two, so a
    // single changed value in any table shows up. The text has to come out the same for the same
    // data, which is why both the tables and the rows are read in a fixed order.
    QString out;
    Session s(Session::Access::Read);
    QStringList tables;
    // The names come from SQLite's own catalogue, so a table added to the schema later is compared
    // without a change here.
    QSqlQuery t = s.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (t.next()) tables << t.value(0).toString();
    // The list of names is complete before the first table is read, so the catalogue query and the
    // row queries do not overlap.
    for (const QString& table : tables) {
        // Ordering by rowid needs ordinary tables; one created WITHOUT ROWID has no such column
        // and the query would fail on it. The name is quoted because it is put into the text of
        // the statement and may be an SQL keyword.
        QSqlQuery q = s.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (q.next()) {
            out += table + QLatin1Char(':');
            // A row with the values 1 and PCS in a table t becomes "t:1|PCS|". The table name in
            // front and the line break behind keep a row from being mistaken for one of another
            // table, or for a part of its neighbour.
            for (int c = 0; c < q.record().count(); ++c) out += q.value(c).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Looks up the id of a record that the seeding has already made. The result is used without a
// check, so the name must be spelled as seed_company stores it for that company. The company is
// part of the condition because both companies of the fixture hold a "PCS", a "Retail" and so on.
template <class R>
qint64 named(qint64 company, const QString& name) {
    Session s(Session::Access::Read);
    return *database::first<R>(s, QStringLiteral("company_id = ? AND name = ?"), {company, name})->id;
}

// What a company holds for the writes to aim at.
struct Books {
    // The ids stay 0 until books_of has filled them. Rows of the write table get a Books as their
    // argument and read their targets from it, so the same row can be aimed at either company.
    qint64 company = 0;
    // This is the record as the seeding returned it. Tests copy it before changing a field, so
    // that the original still agrees with the file.
    User owner;
    qint64 pcs = 0, tax = 0, cash = 0, bank = 0, house = 0, spare_house = 0, retail = 0;
    qint64 category = 0, product = 0, customer = 0, supplier = 0, head = 0, expense = 0, payment = 0;
    qint64 transfer = 0, invoice = 0, order = 0, purchase = 0, purchase_order = 0, note = 0, zone = 0;
    qint64 scheme = 0, role = 0, salesman = 0;
};

// Builds one company with at least one record for each write to aim at. The order matters: a
// record that refers to another is added after it, because its id is read from the Books at that
// moment. Moving the expense above its head, for example, would store a 0 as the head's id.
Books books_of(const QString& owner, const QString& name) {
    const auto seeded = orva::testing::seed_company(owner, name);
    Books b;
    b.company = seeded.company_id;
    b.owner = seeded.owner;
    const qint64 c = b.company;
    // These six come with the seeded company and are just looked up; the records after them are
    // added here.
    b.pcs = named<Unit>(c, "PCS");
    b.tax = named<TaxRate>(c, "GST 5%");
    b.cash = named<CashBank>(c, "Cash in Hand");
    b.bank = named<CashBank>(c, "Main Bank A/c");
    b.house = named<Warehouse>(c, "Main Warehouse");
    b.retail = named<CustomerType>(c, "Retail");
    // A second warehouse beside the seeded one, as the target for delete_warehouse. The records
    // made below do not refer to it.
    b.spare_house = *add_record<Warehouse>([&](Warehouse& w) {
                         w.name = "Spare";
                         w.company_id = c;
                     }).id;
    b.category = *add_record<Category>([&](Category& r) {
                      r.name = "Soaps";
                      r.company_id = c;
                  }).id;
    // The product's base unit is PCS, and the lines of the drafts below use the same unit, so
    // product and unit fit together on them.
    b.product = orva::testing::add_product(c, [&](Product& p) { p.base_unit_id = b.pcs; });
    // The customer names its type by text and not by id; "Retail" is the seeded type whose id is
    // kept in b.retail.
    b.customer = *add_record<Customer>([&](Customer& r) {
                      r.name = "Asha";
                      r.state = "Delhi";
                      r.country = "India";
                      r.customer_type = "Retail";
                      r.company_id = c;
                  }).id;
    b.supplier = *add_record<Supplier>([&](Supplier& r) {
                      r.name = "Mill";
                      r.state = "Delhi";
                      r.country = "India";
                      r.company_id = c;
                  }).id;
    b.head = *add_record<ExpenseCategory>([&](ExpenseCategory& r) {
                  r.category = "Office";
                  r.expense_name = "Rent";
                  r.company_id = c;
              }).id;
    // The expense points at the head and the cash account made above, so the company holds a
    // complete voucher for delete_expenses to aim at.
    b.expense = *add_record<Expense>([&](Expense& r) {
                     r.voucher_number = "EXP-1";
                     r.status = "Created";
                     r.expense_category_id = b.head;
                     r.paid_from_account_id = b.cash;
                     r.company_id = c;
                 }).id;
    // Two rows of the table aim at this record: delete_payments, and the daybook's delete_record,
    // which is called with "Receipt". The voucher type stored here has to stay the same as that
    // word.
    b.payment = *add_record<Payment>([&](Payment& r) {
                     r.voucher_number = "RV-1";
                     r.voucher_type = "Receipt";
                     r.party_type = "Customer";
                     r.party_id = b.customer;
                     r.party_name = "Asha";
                     r.cash_bank_id = b.cash;
                     r.cash_bank_name = "Cash in Hand";
                     r.amount = 10;
                     r.company_id = c;
                 }).id;
    // The accounts are given both by id and by name, and each name must be that of the account
    // whose id stands beside it: cash on the one side, bank on the other.
    b.transfer = *add_record<FundTransfer>([&](FundTransfer& r) {
                      r.voucher_number = "FT-1";
                      r.from_account_name = "Cash in Hand";
                      r.to_account_name = "Main Bank A/c";
                      r.from_account_id = b.cash;
                      r.to_account_id = b.bank;
                      r.amount = 5;
                      r.company_id = c;
                  }).id;
    b.invoice = *add_record<Invoice>([&](Invoice& r) {
                     r.invoice_number = "INV-1";
                     r.tax_type = "CGST_SGST";
                     r.status = "Created";
                     r.customer_id = b.customer;
                     r.company_id = c;
                 }).id;
    // The line gives the invoice contents. It is kept in a table of its own, so all_rows would
    // also notice a write that touched the line and left the invoice itself as it was.
    add_record<InvoiceItem>([&](InvoiceItem& l) {
        l.invoice_id = b.invoice;
        l.product_id = b.product;
        l.unit_id = b.pcs;
    });
    b.order = *add_record<SalesOrder>([&](SalesOrder& r) {
                   r.so_number = "SO-1";
                   r.source = "Manual";
                   r.tax_type = "CGST_SGST";
                   r.status = "Created";
                   r.customer_id = b.customer;
                   r.company_id = c;
               }).id;
    // convert_so_to_invoice is aimed at this order, and the line gives it something to carry over.
    add_record<SalesOrderItem>([&](SalesOrderItem& l) {
        l.so_id = b.order;
        l.product_id = b.product;
        l.unit_id = b.pcs;
    });
    // Added without lines, since the one row aimed at it deletes it. The purchase order below does
    // get a line because it is also the source of a conversion.
    b.purchase = *add_record<PurchaseInvoice>([&](PurchaseInvoice& r) {
                      r.pi_number = "PI-1";
                      r.tax_type = "CGST_SGST";
                      r.status = "Created";
                      r.supplier_id = b.supplier;
                      r.company_id = c;
                  }).id;
    b.purchase_order = *add_record<PurchaseOrder>([&](PurchaseOrder& r) {
                            r.po_number = "PO-1";
                            r.tax_type = "CGST_SGST";
                            r.status = "Created";
                            r.supplier_id = b.supplier;
                            r.company_id = c;
                        }).id;
    add_record<PurchaseOrderItem>([&](PurchaseOrderItem& l) {
        l.po_id = b.purchase_order;
        l.product_id = b.product;
        l.unit_id = b.pcs;
    });
    // An "Amount" note, stored here without product lines. Notes with products are covered through
    // products_note, which builds an input instead of a stored record.
    b.note = *add_record<CreditNote>([&](CreditNote& r) {
                  r.cn_number = "CN-1";
                  r.note_type = "Amount";
                  r.party_name = "Asha";
                  r.tax_type = "CGST_SGST";
                  r.status = "Created";
                  r.voucher_type = "Credit Note";
                  r.party_type = "Customer";
                  r.party_id = b.customer;
                  r.company_id = c;
              }).id;
    b.zone = *add_record<Zone>([&](Zone& r) {
                  r.name = "North";
                  r.company_id = c;
              }).id;
    b.scheme = *add_record<Scheme>([&](Scheme& r) {
                    r.name = "Diwali";
                    r.discount_type = "percentage";
                    r.discount_value = 5;
                    r.company_id = c;
                }).id;
    // This function puts no user on the role, so delete_role is aimed at a role that is not in use
    // by the users made here.
    b.role = *add_record<Role>([&](Role& r) {
                  r.name = "Spare";
                  r.company_id = c;
              }).id;
    // The owner's name is put in front so that the two companies get different user names,
    // "asha_sales" and "binu_sales". The user is the target of delete_user and store_firebase_uid.
    b.salesman = *orva::testing::add_role_user(c, owner + "_sales", {}, "Sales").id;
    return b;
}

// The drafts of the document saves, on the books' own records unless a test changes them.
sales::InvoiceDraft invoice_draft(const Books& b) {
    // The draft is meant to be acceptable as it stands. The tests depend on that: when one id is
    // exchanged, the refusal must come from that id and not from some other gap in the draft.
    sales::InvoiceDraft d;
    d.company_id = b.company;
    d.customer_id = b.customer;
    d.invoice_date = QDate(2026, 5, 1);
    d.due_date = d.invoice_date;
    // The line is filled by position, so the order of the members counts. It differs from the
    // sales order line below, where the texts come third and the empty optional last; a line
    // copied from one draft to the other does not mean the same.
    d.lines.push_back({b.product, b.pcs, {}, std::nullopt, {"1", "10", "0", "0", "0"}});
    return d;
}
sales::SalesOrderDraft order_draft(const Books& b) {
    sales::SalesOrderDraft d;
    d.company_id = b.company;
    d.customer_id = b.customer;
    d.so_date = QDate(2026, 5, 1);
    d.due_date = d.so_date;
    d.lines.push_back({b.product, b.pcs, {"1", "10", "0", "0", "0"}, std::nullopt});
    return d;
}
// One draft serves both save_purchase_invoice and save_purchase_order, so a change made here
// affects the rows of both.
purchases::PurchaseDraft purchase_draft(const Books& b) {
    purchases::PurchaseDraft d;
    d.company_id = b.company;
    d.supplier_id = b.supplier;
    d.document_date = QDate(2026, 5, 1);
    d.due_date = d.document_date;
    // The line is filled member by member, and what is not set, such as the warehouse, keeps its
    // default. The test of foreign ids sets warehouse_id on this same line.
    purchases::PurchaseLineDraft line;
    line.product_id = b.product;
    line.unit_id = b.pcs;
    line.texts = {"1", "10", "0", "0", "0"};
    d.lines.push_back(line);
    return d;
}
// The voucher type and the party type go together with the ids below them: the party is the
// company's customer, under the name it was stored with.
credit_notes::ProductsNoteInput products_note(const Books& b) {
    credit_notes::ProductsNoteInput in;
    in.company_id = b.company;
    in.voucher_type = "Credit Note";
    in.party_type = "Customer";
    in.party_id = b.customer;
    in.party_name = "Asha";
    in.date = QDate(2026, 5, 1);
    in.lines.push_back({b.product, b.pcs, std::nullopt, {"1", "10", "0", "0", "0"}});
    return in;
}
// The input carries no company. It is handed to save_product separately, so here the unit is the
// one value that ties the product to the books.
products::ProductInput product_input(const Books& b) {
    products::ProductInput in;
    in.name = "Tea";
    in.code = "T1";
    in.base_unit_id = b.pcs;
    in.sale_rate_text = "10";
    return in;
}
// The account is given twice, as an id and as the text shown for it. The test of foreign ids
// replaces the id and leaves the text, so a save that went by the text alone would let the receipt
// through and fail there.
accounts::PaymentInput payment_input(const Books& b) {
    accounts::PaymentInput in;
    in.company_id = b.company;
    in.party_id = b.customer;
    in.party_name = "Asha";
    in.cash_bank_id = b.cash;
    in.cash_bank_text = "Cash in Hand (Cash)";
    in.date = QDate(2026, 5, 1);
    in.amount_text = "100";
    return in;
}
accounts::TransferInput transfer_input(const Books& b) {
    // Filled by position: no id of an existing transfer, the company, then id and text of the
    // account the money leaves, then id and text of the one it reaches. Exchanging the two pairs
    // would turn the transfer round without an error from the compiler.
    return {std::nullopt, b.company, b.cash, "Cash in Hand (Cash)", b.bank, "Main Bank A/c (Bank)", QDate(2026, 5, 1), "50", {}, {}};
}
// Head and account are both the company's own, so exchanging head_id leaves exactly one foreign id
// in the input.
accounts::ExpenseInput expense_input(const Books& b) {
    accounts::ExpenseInput in;
    in.company_id = b.company;
    in.date = QDate(2026, 5, 1);
    in.head_id = b.head;
    in.head_text = "Rent";
    in.account_id = b.cash;
    in.account_name = "Cash in Hand";
    in.amount_text = "100";
    return in;
}
// Takes no Books because nothing in it is an id; the company is a separate argument of the save.
// save_supplier is called with the same input, so the values have to suit both kinds of party.
parties::CustomerInput customer_input() {
    parties::CustomerInput in;
    in.name = "Bala";
    in.state_text = "Delhi";
    in.amount_text = "0";
    return in;
}

using Acting = std::optional<User>;
// One write aimed at a company's records: the refusal it gave, or empty when it wrote.
using Write = std::function<QString(const Acting& user, const Books& b)>;

// One row of the table that the tests share. The operation has to be spelled exactly like the
// public function, since it is compared with the names the guard was asked with and with the names
// found in the headers.
struct Case {
    const char* operation;  // the public function, as the guard is asked with it
    Write write;
    const char* denied;  // the sentence for a user without the right; null: the write gives no sentence
};

// For the writes that take the id of the acting user and not the record. Nobody, or a record
// without an id, becomes 0. What a caller changed in its copy is lost on this way, so such a write
// sees just the id.
qint64 id_of(const Acting& u) { return u && u->id ? *u->id : 0; }
// For writes that answer with a bool: true becomes the empty text that stands for written, false
// becomes REFUSED.
QString flag(bool wrote) { return wrote ? QString() : REFUSED; }
// For writes that answer with the number of records. A count of 1 gives the empty text whatever
// the sentence says, 0 with a sentence gives that sentence, and 0 without one gives REFUSED.
QString count(int written, const QString& refusal) { return written > 0 ? QString() : refusal.isEmpty() ? REFUSED : refusal; }

// Returns a fresh list at each call. The functions in it capture nothing and take the ids from the
// Books they are given, so the registry test can read the names without a database. A new public
// write gets its row here, with values that would be accepted from the owner.
std::vector<Case> every_write() {
    using namespace orva::accounts;
    // The order of the rows matters to the owner's test, where the writes can really happen one
    // after another on the same records. In the test of refusals nothing may be stored, so there
    // the order has no effect.
    return {
        {"save_account", [](const Acting& u, const Books& b) {
             // No id in the first place means a new account. The rows for saves are about creating
             // a record, and that is why their sentences say "create" wherever the wording differs
             // between creating and changing.
             return save_account({std::nullopt, b.company, "Petty", "Cash", "0", {}, {}, {}, {}}, u).error;
         }, "You do not have permission to change accounts."},
        {"delete_account", [](const Acting& u, const Books& b) { return delete_account(b.bank, b.company, u).error; },
         "You do not have permission to delete accounts."},
        {"save_head", [](const Acting& u, const Books& b) {
             return save_head({std::nullopt, b.company, "Office", "Water", "0"}, u).error;
         }, "You do not have permission to change expense heads."},
        {"delete_head", [](const Acting& u, const Books& b) { return delete_head(b.head, b.company, u).error; },
         "You do not have permission to delete expense heads."},
        {"save_expense", [](const Acting& u, const Books& b) { return save_expense(expense_input(b), u).error; },
         "You do not have permission to create expenses."},
        {"delete_expenses", [](const Acting& u, const Books& b) {
             QString why;
             // The sentence comes back through the pointer and the count through the return value.
             // The two arguments of count are evaluated in no fixed order; this works because why
             // is passed by reference and read inside count, after the delete has returned.
             return count(delete_expenses({b.expense}, b.company, u, &why), why);
         }, "You do not have permission to delete expenses."},
        {"save_payment", [](const Acting& u, const Books& b) { return save_payment(payment_input(b), u).error; },
         "You do not have permission to create vouchers."},
        {"delete_payments", [](const Acting& u, const Books& b) {
             QString why;
             return count(delete_payments({b.payment}, b.company, u, &why), why);
         }, "You do not have permission to delete payments."},
        {"save_transfer", [](const Acting& u, const Books& b) { return save_transfer(transfer_input(b), u).error; },
         "You do not have permission to create transfers."},
        {"delete_transfers", [](const Acting& u, const Books& b) {
             QString why;
             return count(delete_transfers({b.transfer}, b.company, u, &why), why);
         }, "You do not have permission to delete transfers."},
        {"save_role", [](const Acting& u, const Books& b) {
             // The functions for roles and users take the id of the acting user first, hence
             // id_of. For nobody that id is 0, and the expected answer is still the request to
             // sign in again.
             return roles::save_role(id_of(u), b.company, std::nullopt, "Temp", roles::empty_grid()).error;
         }, "You do not have permission to make this change."},
        {"delete_role", [](const Acting& u, const Books& b) { return roles::delete_role(id_of(u), b.company, b.role).error; },
         "You do not have permission to make this change."},
        {"save_user", [](const Acting& u, const Books& b) {
             // The fields are filled in completely so that a missing name or password cannot be
             // the reason for the refusal.
             users::UserInput in;
             in.username = "newbie";
             in.full_name = "New Bie";
             in.email = "newbie@example.com";
             in.password = "secret12";
             return users::save_user(id_of(u), b.company, std::nullopt, in).error;
         }, "You do not have permission to make this change."},
        {"delete_user", [](const Acting& u, const Books& b) { return users::delete_user(id_of(u), b.company, b.salesman).error; },
         "You do not have permission to make this change."},
        {"store_firebase_uid", [](const Acting& u, const Books& b) {
             return flag(users::store_firebase_uid(id_of(u), b.company, b.salesman, "uid-1"));
         }, nullptr},
        {"save_company_info", [](const Acting& u, const Books& b) {
             // The name differs from the stored one, so a write that slipped through would be
             // visible in the comparison of the rows.
             Company typed;
             typed.name = "Renamed";
             return settings::save_company_info(u, b.company, typed, false).error;
         }, "You do not have permission to change the settings."},
        {"update_invoice_settings", [](const Acting& u, const Books& b) {
             // The change is passed as a function that is handed the settings to alter. A refused
             // call must leave the stored settings as they were, which the comparison of the rows
             // checks.
             return settings::update_invoice_settings(u, b.company, [](InvoiceSettings& s) { s.next_invoice_number = 1; }).error;
         }, "You do not have permission to change the settings."},
        {"save_prefixes", [](const Acting& u, const Books& b) {
             QStringList typed;
             // Makes one text for each known prefix, "P0", "P1" and so on, so the list has the
             // right length even after a prefix is added to the settings.
             for (int i = 0; i < int(settings::PREFIXES().size()); ++i) typed << QStringLiteral("P%1").arg(i);
             return settings::save_prefixes(u, b.company, typed, {}).error;
         }, "You do not have permission to change the settings."},
        {"store_registration", [](const Acting& u, const Books& b) {
             return flag(settings::store_registration(u, b.company, "reg-1", "7654321"));
         }, nullptr},
        {"save_name", [](const Acting& u, const Books& b) {
             // The kind chooses the words of the refusal: Unit gives "create units" here, Category
             // gives "delete categories" in the next row. Changing the kind means changing the
             // sentence with it.
             return masters::save_name(masters::NameKind::Unit, std::nullopt, b.company, "DOZ", u).error;
         }, "You do not have permission to create units."},
        {"delete_name", [](const Acting& u, const Books& b) {
             return masters::delete_name(masters::NameKind::Category, b.category, b.company, u).message;
         }, "You do not have permission to delete categories."},
        {"save_tax_rate", [](const Acting& u, const Books& b) {
             return masters::save_tax_rate(std::nullopt, b.company, "GST 7%", 7.0, u).error;
         }, "You do not have permission to create tax rates."},
        {"delete_tax_rate", [](const Acting& u, const Books& b) { return masters::delete_tax_rate(b.tax, b.company, u).message; },
         "You do not have permission to delete tax rates."},
        {"save_warehouse", [](const Acting& u, const Books& b) {
             return masters::save_warehouse(std::nullopt, b.company, masters::WarehouseFields{"Back"}, u).error;
         }, "You do not have permission to create warehouses."},
        {"delete_warehouse", [](const Acting& u, const Books& b) {
             return masters::delete_warehouse(b.spare_house, b.company, u).message;
         }, "You do not have permission to delete warehouses."},
        {"save_product", [](const Acting& u, const Books& b) {
             return products::save_product(product_input(b), std::nullopt, b.company, u).message;
         }, "You do not have permission to create products."},
        {"delete_products", [](const Acting& u, const Books& b) { return products::delete_products({b.product}, b.company, u).error; },
         "You do not have permission to delete products."},
        {"mark_uploaded", [](const Acting& u, const Books& b) {
             // The answer is a bare number, so count gets an empty sentence and a refusal shows as
             // REFUSED. That is why this row has null in place of a sentence.
             return count(products::mark_uploaded({b.product}, {{b.product, QVariant()}}, b.company, u), {});
         }, nullptr},
        {"send_upload", [](const Acting& u, const Books& b) {
             // The upload takes its acting user and its company from the snapshot and not from
             // arguments, so both have to be set here for the guard to have somebody to judge.
             products::UploadSnapshot snap;
             snap.company_id = b.company;
             snap.user = u;
             return products::send_upload(snap, false).error;
         }, "You do not have permission to upload products."},
        {"import_invoices", [](const Acting& u, const Books& b) {
             // The import gets nothing to import, and its refusal is read as the first of the
             // reasons. value(0) gives an empty text when the list is empty, so a call that passes
             // the guard without a reason counts as not refused and does not fail on the index.
             return imports::import_invoices({}, b.company, u).result.reasons.value(0);
         }, "You do not have permission to import invoices."},
        {"import_customers", [](const Acting& u, const Books& b) { return imports::import_customers({}, b.company, u).reasons.value(0); },
         "You do not have permission to import customers."},
        {"import_suppliers", [](const Acting& u, const Books& b) { return imports::import_suppliers({}, b.company, u).reasons.value(0); },
         "You do not have permission to import suppliers."},
        {"import_products", [](const Acting& u, const Books& b) { return imports::import_products({}, b.company, u).reasons.value(0); },
         "You do not have permission to import products."},
        {"save_type", [](const Acting& u, const Books& b) { return customer_types::save_type(std::nullopt, b.company, "Hotels", u).error; },
         "You do not have permission to create customer types."},
        {"delete_type", [](const Acting& u, const Books& b) { return customer_types::delete_type(b.retail, b.company, u).message; },
         "You do not have permission to delete customer types."},
        {"mark_customer_uploaded", [](const Acting& u, const Books& b) {
             return flag(parties::mark_customer_uploaded(b.customer, QVariant(), b.company, u));
         }, nullptr},
        {"upload_pending_customers", [](const Acting& u, const Books& b) {
             // The sentence is the second part of the returned pair. The refusal has to come
             // before any call to the cloud, because the test of refusals does not catch
             // exceptions.
             return parties::upload_pending_customers(b.company, "7654321", "Asha Stores", u).second;
         }, "You do not have permission to upload customers."},
        {"save_customer", [](const Acting& u, const Books& b) {
             return parties::save_customer(customer_input(), std::nullopt, b.company, u).message;
         }, "You do not have permission to create customers."},
        {"save_supplier", [](const Acting& u, const Books& b) {
             return parties::save_supplier(customer_input(), std::nullopt, b.company, u).message;
         }, "You do not have permission to create suppliers."},
        {"delete_parties", [](const Acting& u, const Books& b) {
             // The kind decides the word in the sentence, "customers" here, and it has to fit the
             // table that the id belongs to.
             return parties::delete_parties(parties::PartyKind::Customer, {b.customer}, b.company, u).error;
         }, "You do not have permission to delete customers."},
        {"save_entry", [](const Acting& u, const Books& b) {
             return territory::save_entry(territory::Level::Zone, std::nullopt, b.company, "West", std::nullopt, u).error;
         }, "You do not have permission to create zones."},
        {"delete_entry", [](const Acting& u, const Books& b) {
             return territory::delete_entry(territory::Level::Zone, b.zone, b.company, u).message;
         }, "You do not have permission to delete zones."},
        {"import_order_to_db", [](const Acting& u, const Books& b) { return partners::import_order_to_db({}, b.company, u).error; },
         "You do not have permission to create sales orders."},
        {"save_scheme", [](const Acting& u, const Books& b) {
             partners::SchemeInput in;
             in.name = "Holi";
             in.discount_value = 5;
             return partners::save_scheme(b.company, in, u).error;
         }, "You do not have permission to save schemes."},
        {"delete_scheme", [](const Acting& u, const Books& b) {
             QString why;
             // A true result counts as written even if a text was left in why; the sentence is
             // read just when the delete reports false.
             return partners::delete_scheme(b.company, b.scheme, u, &why) ? QString() : why;
         }, "You do not have permission to delete schemes."},
        {"download_partner_products", [](const Acting& u, const Books& b) {
             // The refusal is looked for at the front of the errors, so the guard's sentence has
             // to be the first one added there.
             return partners::download_partner_products("7654321", b.company, u).errors.value(0);
         }, "You do not have permission to download products."},
        {"download_partner_schemes", [](const Acting& u, const Books& b) {
             return partners::download_partner_schemes("7654321", b.company, u).errors.value(0);
         }, "You do not have permission to download schemes."},
        {"convert_po_to_pi", [](const Acting& u, const Books& b) { return purchases::convert_po_to_pi(b.purchase_order, b.company, u).error; },
         "You do not have permission to convert purchase orders."},
        {"delete_purchase_invoices", [](const Acting& u, const Books& b) {
             // The result is kept first because both its count and its refusal are needed, and
             // calling the function twice would attempt the delete twice.
             const auto out = purchases::delete_purchase_invoices({b.purchase}, b.company, u);
             return count(out.deleted, out.refusal);
         }, "You do not have permission to delete purchase invoices."},
        {"delete_purchase_orders", [](const Acting& u, const Books& b) {
             QString why;
             return count(purchases::delete_purchase_orders({b.purchase_order}, b.company, u, &why), why);
         }, "You do not have permission to delete purchase orders."},
        {"save_purchase_invoice", [](const Acting& u, const Books& b) {
             return purchases::save_purchase_invoice(purchase_draft(b), u).message;
         }, "You do not have permission to create purchase invoices."},
        {"save_purchase_order", [](const Acting& u, const Books& b) {
             return purchases::save_purchase_order(purchase_draft(b), u).message;
         }, "You do not have permission to create purchase orders."},
        {"import_shared_invoice", [](const Acting& u, const Books& b) {
             // The invoice handed over is empty, so the guard has to be asked before the contents
             // are examined; otherwise another sentence would come back and the row would fail.
             return purchases::import_shared_invoice({}, b.company, u, {}).error;
         }, "You do not have permission to create purchase invoices."},
        {"delete_record", [](const Acting& u, const Books& b) {
             // The daybook deletes records of several kinds, and the word "Receipt" selects the
             // one that b.payment belongs to. The guard is expected to be asked under the name
             // delete_record as well, since that is the name looked up afterwards.
             return reports::daybook::delete_record("Receipt", b.payment, b.company, u).message;
         }, "You do not have permission to delete vouchers."},
        {"save_compliance", [](const Acting& u, const Books& b) {
             return flag(sales::save_compliance(sales::ComplianceKind::EInvoice, b.invoice, b.company, "IRN1", "ACK1",
                                                std::nullopt, u));
         }, nullptr},
        {"convert_so_to_invoice", [](const Acting& u, const Books& b) { return sales::convert_so_to_invoice(b.order, b.company, u).error; },
         "You do not have permission to convert sales orders."},
        {"delete_notes", [](const Acting& u, const Books& b) {
             QString why;
             return count(credit_notes::delete_notes({b.note}, b.company, u, &why), why);
         }, "You do not have permission to delete notes."},
        {"save_amount_note", [](const Acting& u, const Books& b) {
             // Built here and not in a helper because no other test needs it. The party is the
             // company's own customer, so the acting user is what should decide the outcome.
             credit_notes::AmountNoteInput in;
             in.company_id = b.company;
             in.voucher_type = "Credit Note";
             in.party_type = "Customer";
             in.party_id = b.customer;
             in.party_name = "Asha";
             in.date = QDate(2026, 5, 1);
             in.amount_text = "100";
             return credit_notes::save_amount_note(in, u).error;
         }, "You do not have permission to create notes."},
        {"save_products_note", [](const Acting& u, const Books& b) {
             return credit_notes::save_products_note(products_note(b), u).error;
         }, "You do not have permission to create notes."},
        {"delete_invoices", [](const Acting& u, const Books& b) {
             QString why;
             return count(sales::delete_invoices({b.invoice}, b.company, u, &why), why);
         }, "You do not have permission to delete invoices."},
        {"save_invoice", [](const Acting& u, const Books& b) { return sales::save_invoice(invoice_draft(b), u).message; },
         "You do not have permission to create invoices."},
        {"delete_sales_orders", [](const Acting& u, const Books& b) {
             QString why;
             return count(sales::delete_sales_orders({b.order}, b.company, u, &why), why);
         }, "You do not have permission to delete sales orders."},
        {"save_sales_order", [](const Acting& u, const Books& b) { return sales::save_sales_order(order_draft(b), u).message; },
         "You do not have permission to create sales orders."},
        {"share_invoice", [](const Acting& u, const Books& b) { return sales::share_invoice(b.invoice, b.company, u).error; },
         "You do not have permission to upload invoices."},
    };
}

// Sets up two complete companies for the tests below. In the tests of the write table a is the
// company aimed at; in the test of foreign ids b does the writing and a supplies the ids that do
// not belong to it.
class Guard : public orva::testing::DbTest {
protected:
    void SetUp() override {
        a = books_of("asha", "Asha Stores");
        b = books_of("binu", "Binu Traders");
        QMap<QString, QStringList> view_only;
        // Gives the clerk "view" in every module and nothing else. Since the keys come from
        // module_keys, a new module is included by itself and the clerk holds no further right in
        // it.
        for (const ModuleKey& k : module_keys()) view_only[k.key] = {"view"};
        clerk = orva::testing::add_role_user(a.company, "clerk", view_only);
        // A user of A whose role is B's: a role of another company is no role.
        borrower = orva::testing::add_role_user(a.company, "borrower", {});
        Session s;
        // The foreign role is written straight into the table. B's owner has the role, so it would
        // grant a great deal if the guard looked at the role without looking at its company.
        s.exec("UPDATE user SET role_id = ? WHERE id = ?", {*b.owner.role_id, *borrower.id});
        s.commit();
        // The copy in memory is brought in line with the row. Record and file then agree, and what
        // is tested is the foreign role itself, not a record that differs from the file.
        borrower.role_id = b.owner.role_id;
    }
    Books a, b;
    User clerk, borrower;
};

// (a) no right, (b) the other company's owner, (d) a record changed by the caller; and nobody.
TEST_F(Guard, EveryWriteRefusesWhoMayNotAndChangesNothing) {
    // The guard has to go by what the file says about the user, so the expected answer for this
    // copy is the same as for the unchanged clerk.
    User clerk_as_owner = clerk;  // the caller's copy says owner; the file does not
    clerk_as_owner.is_owner = true;
    // The id still leads to B's owner in the file, so the claimed company must not count. The
    // answer is to sign in again and not a missing right, because the user does not belong to the
    // company at all.
    User b_owner_in_a = b.owner;  // the caller's copy moves B's owner into A
    b_owner_in_a.company_id = a.company;
    User clerk_with_admin = clerk;  // the caller's copy gives the clerk A's administrator role
    clerk_with_admin.role_id = a.owner.role_id;
    struct Who {
        const char* what;
        Acting user;
        bool right_refusal;  // refused for the right (else told to sign in again)
    } const who[] = {
        {"clerk with view only", clerk, true},
        {"clerk record claiming owner", clerk_as_owner, true},
        {"clerk record claiming the admin role", clerk_with_admin, true},
        {"user holding another company's role", borrower, true},
        {"other company's owner", b.owner, false},
        {"other company's owner record moved into the company", b_owner_in_a, false},
        {"nobody", std::nullopt, false},
    };
    // One snapshot is enough for the whole test, since no write in it may change anything.
    const QString before = all_rows();
    for (const Case& c : every_write()) {
        for (const Who& w : who) {
            // Adds the write and the user to the message of a failure inside this pass, for
            // example "save_role / nobody". Without it a failed comparison would not tell which of
            // the many pairs it belongs to.
            SCOPED_TRACE(std::string(c.operation) + " / " + w.what);
            // The company aimed at is a for each of the users, including B's owner; that is what
            // makes B's owner a stranger here.
            const QString refusal = c.write(w.user, a);
            // A write without a sentence reports the same REFUSED for whichever reason. With a
            // sentence the reason is checked too: save_role must give the clerk "You do not have
            // permission to make this change." and B's owner the request to sign in again.
            if (!c.denied) EXPECT_EQ(refusal, REFUSED);
            else EXPECT_EQ(refusal, w.right_refusal ? QString::fromUtf8(c.denied) : SIGN_IN);
            // Stops the test at the first change. Every later comparison with the old snapshot
            // would fail as well and hide which write was at fault.
            ASSERT_EQ(all_rows(), before);
        }
    }
    // Each of them came to the guard under its own name.
    const std::set<std::string> asked = access::asked_operations();
    // The sentence alone does not show where it came from. The recorded names prove that the guard
    // was asked, and under the name of the function that was called, so a name copied from a
    // neighbouring function is noticed.
    for (const Case& c : every_write()) EXPECT_TRUE(asked.count(c.operation)) << c.operation;
}

// The writes the table aims at are real ones: their owner gets past the guard on the same records.
TEST_F(Guard, TheCompanysOwnerGetsPastTheGuard) {
    // These writes can really be stored, and the rows share one database. A later row may
    // therefore find its target gone: delete_payments and delete_record both aim at the same
    // receipt. For that reason the test does not ask for success, just for an answer other than
    // the guard's two.
    for (const Case& c : every_write()) {
        QString refusal;
        try {
            // The user and the records belong to the same company, and the user is the unchanged
            // owner, so the guard has no ground to refuse.
            refusal = c.write(a.owner, a);
        } catch (const std::exception&) {
            continue;  // a cloud call without a cloud service: past the guard
        }
        EXPECT_NE(refusal, SIGN_IN) << c.operation;
        // Any other refusal is accepted, such as that of an import with nothing in it. A row whose
        // sentence is null has nothing more to compare than the request to sign in.
        if (c.denied) { EXPECT_NE(refusal, QString::fromUtf8(c.denied)) << c.operation; }
    }
}

// (c) A document, master or voucher of B that names A's records is refused and nothing changes.
TEST_F(Guard, IdsOfTheOtherCompanyOnLinesAndLinksAreRefused) {
    // Unlike a Case, the write takes no arguments: it captures the fixture and the owner by
    // reference and is called while both still exist.
    struct Link {
        const char* what;
        std::function<QString()> write;
        const char* refusal;
    };
    // B's real owner does the writing, so the guard lets each of these through. What is left to
    // refuse them is the check of the ids themselves.
    const Acting owner = b.owner;
    // Each row takes an input that is valid for B and puts one id of A into it. In the first row
    // lines[0] gets A's unit, and the answer counts from one: "Unit not selected on row 1." The
    // sentences are those of a value that is absent, so the answer does not reveal that the id
    // exists in another company.
    const Link links[] = {
        {"invoice line with A's unit", [&] { auto d = invoice_draft(b); d.lines[0].unit_id = a.pcs; return sales::save_invoice(d, owner).message; },
         "Unit not selected on row 1."},
        {"invoice line with A's product", [&] { auto d = invoice_draft(b); d.lines[0].product_id = a.product; return sales::save_invoice(d, owner).message; },
         "Product not selected on row 1."},
        {"invoice line with A's warehouse", [&] { auto d = invoice_draft(b); d.lines[0].warehouse_id = a.spare_house; return sales::save_invoice(d, owner).message; },
         "Warehouse not found on row 1."},
        {"invoice of A's customer", [&] { auto d = invoice_draft(b); d.customer_id = a.customer; return sales::save_invoice(d, owner).message; },
         "Customer is required."},
        {"sales order line with A's unit", [&] { auto d = order_draft(b); d.lines[0].unit_id = a.pcs; return sales::save_sales_order(d, owner).message; },
         "Unit not selected on row 1."},
        {"purchase invoice line with A's unit", [&] { auto d = purchase_draft(b); d.lines[0].unit_id = a.pcs; return purchases::save_purchase_invoice(d, owner).message; },
         "Unit not selected on row 1."},
        {"purchase invoice line with A's warehouse", [&] { auto d = purchase_draft(b); d.lines[0].warehouse_id = a.house; return purchases::save_purchase_invoice(d, owner).message; },
         "Warehouse not found on row 1."},
        {"purchase order line with A's product", [&] { auto d = purchase_draft(b); d.lines[0].product_id = a.product; return purchases::save_purchase_order(d, owner).message; },
         "Product not selected on row 1."},
        {"note line with A's unit", [&] { auto in = products_note(b); in.lines[0].unit_id = a.pcs; return credit_notes::save_products_note(in, owner).error; },
         "Unit not selected on row 1."},
        {"note line with A's warehouse", [&] { auto in = products_note(b); in.lines[0].warehouse_id = a.house; return credit_notes::save_products_note(in, owner).error; },
         "Warehouse not found on row 1."},
        {"product with A's further unit", [&] { auto in = product_input(b); in.multi_units.push_back({a.pcs, "10", "100"}); return products::save_product(in, std::nullopt, b.company, owner).message; },
         "A unit of Multi Units was not found."},
        {"customer of A's customer type", [&] { auto in = customer_input(); in.customer_type_id = a.retail; in.customer_type = "Retail"; return parties::save_customer(in, std::nullopt, b.company, owner).message; },
         "Customer type was not found."},
        {"receipt into A's cash account", [&] { auto in = payment_input(b); in.cash_bank_id = a.cash; return accounts::save_payment(in, owner).error; },
         "Please select a Cash/Bank account."},
        {"transfer from A's account", [&] { auto in = transfer_input(b); in.from_account_id = a.cash; return accounts::save_transfer(in, owner).error; },
         "Please select a From account."},
        {"expense under A's head", [&] { auto in = expense_input(b); in.head_id = a.head; return accounts::save_expense(in, owner).error; },
         "Expense category is required."},
        {"scheme of A's category", [&] { partners::SchemeInput in; in.name = "Holi"; in.discount_value = 5; in.category_id = a.category; return partners::save_scheme(b.company, in, owner).error; },
         "The chosen category or customer type no longer exists."},
    };
    // Taken after SetUp, so it holds the records of both companies; a write that altered A's side
    // would be noticed as well as one that stored B's document.
    const QString before = all_rows();
    for (const Link& l : links) {
        EXPECT_EQ(l.write(), QString::fromUtf8(l.refusal)) << l.what;
        // Compared after each row and not once at the end, so that the message names the row that
        // stored something.
        ASSERT_EQ(all_rows(), before) << l.what;
    }
    // The same documents on B's own records are stored.
    EXPECT_TRUE(purchases::save_purchase_invoice(purchase_draft(b), owner).ok);
    // These last saves are the counterpart to the refusals: the same drafts without a foreign id
    // go through, so it was the foreign id that got them refused. They stand after the loop
    // because they do change the rows.
    EXPECT_TRUE(sales::save_sales_order(order_draft(b), owner).ok);
    EXPECT_TRUE(credit_notes::save_products_note(products_note(b), owner).ok);
}

// Writes that happen with nobody signed in keep their own checks; the rest are storage helpers or
// cloud calls, not writes of company data.
const std::set<QString>& not_guarded() {
    // Built once, at the first call, and returned by reference. A name put here takes the function
    // out of the registry test, so it should come with its reason like the others.
    static const std::set<QString> names = {
        "save_profile",                        // the signed-in user's own account, read by id and company
        "update_settings",                     // reads the update settings
        "update_company_in_firebase",          // cloud calls made after a guarded write
        "update_user_in_firestore",
        "mark_salesman_order_as_downloaded",
        "delete_cascading",                    // the storage layer under every delete
        "import_success_html",                 // the text of an import's success message
    };
    return names;
}

// Every public save_, delete_, import_, convert_, update_ or mark_ function the core declares asks the
// guard (it has a row above) or is one of the few named exceptions.
TEST(GuardRegistry, EveryPublicWriteOfTheCoreIsGuarded) {
    // The names are taken from the same table that the other tests run, so a function cannot be
    // listed as covered without its write being tried.
    std::set<QString> rows;
    for (const Case& c : every_write()) rows.insert(QString::fromLatin1(c.operation));
    // Matches a line with a return type, a space, * or &, then a name with one of the six prefixes
    // and a bracket. "Result save_role(qint64 id" yields save_role; "return save_role(id)" is
    // excluded by the lookahead, and a bare "save_role(id)" has no type in front. Type and name
    // must stand on one line to be seen. Writes with other beginnings, such as send_upload or
    // share_invoice, are not searched for, so a new one of that kind needs its row added by hand.
    const QRegularExpression declaration(
        QStringLiteral(R"(^\s*(?!return\b)[A-Za-z_][\w:<>,\s\*&]*[\s\*&]((?:save|delete|import|convert|update|mark)_\w*)\s*\()"));
    // The names are collected and reported together, so one run shows everything that still needs
    // a row.
    QStringList missing;
    int found = 0;
    // The source directory is a text supplied by the build and joined to the path by the compiler.
    // The headers are read from the source tree when the test runs, so the test needs that tree to
    // be present.
    QDirIterator it(QStringLiteral(ORVA_SOURCE_DIR "/src/core"), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A header that cannot be read ends the test, since skipping it could hide an unguarded
        // write.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.trimmed().startsWith(QLatin1String("//"))) continue;
            const auto m = declaration.match(line);
            if (!m.hasMatch()) continue;
            // Counts each matching line, the exceptions and repeated declarations included. The
            // number shows that the scan works, not how many different writes there are.
            ++found;
            const QString name = m.captured(1);
            // The comparison uses the bare name without a namespace, the same form that the rows
            // and the list of exceptions use.
            if (!rows.count(name) && !not_guarded().count(name)) missing << name;
        }
    }
    // With a wrong directory or a pattern that no longer matches, nothing would be missing and the
    // check below would pass on an empty scan. This lower limit makes such a run fail.
    EXPECT_GT(found, 50);  // the scan sees the headers
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

}  // namespace
