/*
 * Drives the database layer end to end on temporary SQLite files: schema creation, sessions,
 * record mapping, upgrades of older files, choice of the file's location, recognition of foreign
 * files, and use from two threads. The chosen file is state shared by the whole process:
 * use_database_file picks it, create_db_and_tables then creates, upgrades or repairs it, and each
 * Session works on it. Work in a Session is lost unless commit is called, so tests that hand data
 * to a later session or thread commit first. The fixtures put files and environment in a temporary
 * place, so tests that change the path or the environment must leave them as the next test
 * expects.
 */
#include "core/db/database.h"
#include "core/db/reading_thread.h"
#include "support/temp_db.h"
#include "core/catalog/products.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <thread>

using namespace orva;
using namespace orva::database;
using orva::testing::DbTest;

namespace {

QStringList table_columns(Session& s, const QString& table) {
    QStringList cols;
    QSqlQuery q = s.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next()) cols << q.value(1).toString();
    return cols;
}

// Joins the stored SQL of all schema objects into one text, sorted by type and name so that two
// dumps can be compared directly. Indexes SQLite makes by itself have a null sql value, which adds
// nothing but their type and name.
QString schema_dump() {
    Session s;
    QStringList out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    while (q.next()) out << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
    return out.join('\n');
}

}  // namespace

// Every table with its columns in order, written out by hand so that a change to a record type shows here.
const char* const EXPECTED_TABLES[] = {
    "area: id,company_id,name,zone_id",
    "audit_log: id,timestamp,user_id,username,action,module,details,company_id",
    "beat: id,company_id,name,area_id,zone_id",
    "cashbank: id,name,account_type,opening_balance,bank_name,account_number,ifsc_code,branch,company_id",
    "category: id,name,company_id",
    "company: id,name,created_at,tagline,address,city,state,country,pin_code,phone,mobile,email,website,"
    "gstin,pan,bank_name,bank_account,bank_ifsc,logo_base64,company_code,registration_id",
    "creditnote: id,cn_number,voucher_type,note_type,party_type,party_id,party_name,cn_date,"
    "expense_category_id,particulars,tax_rate_id,tax_percentage,amount,tax_amount,net_amount,cgst,sgst,"
    "igst,tax_type,tcs_amount,narration,status,company_id,created_at",
    "creditnoteitem: id,cn_id,product_id,unit_id,quantity,rate,discount_percent,taxable_amount,tax_rate,"
    "cgst_rate,cgst_amount,sgst_rate,sgst_amount,igst_rate,igst_amount,total,warehouse_id",
    "customer: id,name,email,phone,address,city,state,state_code,pin_code,country,gstin,pan,"
    "customer_type,customer_type_id,opening_balance,orva_code,company_id,beat_id,orva_uploaded,updated_at",
    "customertype: id,name,company_id",
    "expense: id,voucher_number,expense_date,expense_category_id,expense_category_name,"
    "paid_from_account_id,paid_from_account_name,description,amount,tax_percentage,tax_amount,cgst,sgst,"
    "igst,tax_type,net_amount,reference,narration,status,company_id,created_at",
    "expensecategory: id,category,expense_name,opening_balance,company_id",
    "fundtransfer: id,voucher_number,transfer_date,from_account_id,from_account_name,to_account_id,"
    "to_account_name,amount,reference,narration,company_id,created_at",
    "invoice: id,invoice_number,customer_id,so_id,invoice_date,due_date,manual_discount,previous_balance,"
    "additional_charges,paid_amount,subtotal,tax,cgst,sgst,igst,tax_type,tcs_amount,total,status,"
    "company_id,einvoice_irn,einvoice_ack_no,einvoice_ack_date,eway_bill_no,eway_bill_date,"
    "eway_vehicle_no,created_at,source",
    "invoiceitem: id,invoice_id,product_id,unit_id,quantity,rate,discount_percent,scheme_disc_pct,"
    "scheme_flat_amt,taxable_amount,tax_rate,cgst_rate,cgst_amount,sgst_rate,sgst_amount,igst_rate,"
    "igst_amount,total,warehouse_id,batch_number,mrp",
    "invoicesettings: id,company_id,next_invoice_number,next_so_number,next_pi_number,next_po_number,"
    "default_due_days,invoice_footer,show_bank_details,show_signature_line,show_gst_in_print,"
    "schemes_enabled,tcs_enabled,tcs_percentage,tcs_cn_dn_enabled,einvoice_enabled,eway_bill_enabled,"
    "eway_bill_threshold,warehouse_enabled,enable_customer_last_sale_rate,allow_negative_stock_billing,"
    "show_stock_column,beat_route_enabled,batch_system_enabled",
    "masters_version: n",  // the counter the forms' kept masters are checked against, not a record type
    "payment: id,voucher_number,voucher_type,party_type,party_id,party_name,cash_bank_id,cash_bank_name,"
    "amount,payment_date,reference,narration,company_id,created_at",
    "paymentinvoicelink: id,payment_id,invoice_type,invoice_id,invoice_number,amount_applied",
    "prefixsettings: id,company_id,invoice_prefix,credit_note_prefix,debit_note_prefix,payment_prefix,"
    "receipt_prefix,contra_prefix,journal_prefix,purchase_prefix,purchase_return_prefix,"
    "sales_order_prefix,purchase_order_prefix,expense_prefix",
    "product: id,name,code,category_id,base_unit_id,product_company_id,sale_rate,sale_rate_ex_gst,"
    "purchase_rate,purchase_rate_ex_gst,mrp,hsn_code,tax_percentage,tax_rate_id,opening_stock_qty,"
    "company_id,warehouse_id,orva_uploaded,updated_at",
    "productbatch: id,product_id,batch_number,mfg_date,expiry_date,mrp,purchase_rate,sale_rate,stock_qty,"
    "company_id",
    "productcompany: id,name,company_id",
    "productmultiunit: id,product_id,unit_id,conversion_rate,sale_rate,sale_rate_ex_gst,company_id",
    "purchaseinvoice: id,pi_number,supplier_id,po_id,pi_date,due_date,manual_discount,previous_balance,"
    "additional_charges,paid_amount,subtotal,tax,cgst,sgst,igst,tax_type,tcs_amount,total,status,"
    "company_id,created_at,shared_doc_id",
    "purchaseinvoiceitem: id,pi_id,product_id,unit_id,quantity,rate,discount_percent,scheme_disc_pct,"
    "scheme_flat_amt,taxable_amount,tax_rate,cgst_rate,cgst_amount,sgst_rate,sgst_amount,igst_rate,"
    "igst_amount,total,warehouse_id,batch_number,mrp",
    "purchaseorder: id,po_number,supplier_id,po_date,due_date,manual_discount,previous_balance,"
    "additional_charges,paid_amount,subtotal,tax,cgst,sgst,igst,tax_type,tcs_amount,total,status,"
    "company_id,created_at",
    "purchaseorderitem: id,po_id,product_id,unit_id,quantity,rate,discount_percent,scheme_disc_pct,"
    "scheme_flat_amt,taxable_amount,tax_rate,cgst_rate,cgst_amount,sgst_rate,sgst_amount,igst_rate,"
    "igst_amount,total,warehouse_id",
    "role: id,name,company_id,created_at,can_create,can_edit,can_view,can_print,can_import,can_export,"
    "can_delete,can_download,can_upload",
    "rolepermission: id,role_id,module_name,can_view,can_create,can_edit,can_delete,can_print,can_import,"
    "can_export,can_download,can_upload",
    "salesorder: id,so_number,customer_id,so_date,due_date,manual_discount,previous_balance,"
    "additional_charges,paid_amount,subtotal,tax,cgst,sgst,igst,tax_type,tcs_amount,total,status,"
    "company_id,source,salesman_name,created_at,cloud_order_id",
    "salesorderitem: id,so_id,product_id,unit_id,quantity,rate,discount_percent,scheme_disc_pct,"
    "scheme_flat_amt,taxable_amount,tax_rate,cgst_rate,cgst_amount,sgst_rate,sgst_amount,igst_rate,"
    "igst_amount,total,warehouse_id",
    "scheme: id,name,is_active,category_id,customer_type_id,min_invoice_value,discount_type,"
    "discount_value,company_id,expiry_date",
    "schemeproduct: id,scheme_id,product_id",
    "supplier: id,name,email,phone,address,city,state,state_code,pin_code,country,gstin,pan,"
    "opening_balance,orva_code,company_id",
    "taxrate: id,name,percentage,company_id",
    "unit: id,name,company_id",
    "user: id,username,email,phone,hashed_password,full_name,created_at,company_id,is_owner,role_id,"
    "is_salesman,firebase_uid,zone_id,area_id,beat_id,zone_ids,area_ids,beat_ids",
    "warehouse: id,name,address,phone,email,is_active,is_default,company_id,created_at",
    "zone: id,company_id,name",
};

// The expected list has 40 entries: the 39 record types of all_tables plus masters_version. Its
// order matters too, since the names are compared as a list with a query sorted by name; a new
// table has to be entered at its alphabetical place and the 39 raised.
TEST_F(DbTest, CreatesEveryTableWithItsColumnsInOrder) {
    Session s;
    ASSERT_EQ(all_tables().size(), 39u);
    QStringList created;
    // Leaves out SQLite's own bookkeeping tables, such as sqlite_sequence, which belong to no
    // record type.
    QSqlQuery q = s.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
    while (q.next()) created << q.value(0).toString();
    QStringList expected_names;
    for (const char* line : EXPECTED_TABLES) {
        // Splits an entry at the first colon and space: "zone: id,company_id,name" gives the table
        // "zone" and the columns "id,company_id,name". The columns must be written without spaces
        // because they are matched against a plain comma join.
        const QString entry = QString::fromLatin1(line);
        const QString table = entry.section(": ", 0, 0);
        expected_names << table;
        EXPECT_EQ(table_columns(s, table).join(','), entry.section(": ", 1)) << table.toStdString();
    }
    EXPECT_EQ(created, expected_names);
    // Column lists say nothing about uniqueness, so the two unique rules are looked up in the
    // stored SQL, one as an index and one as a table constraint.
    EXPECT_TRUE(s.scalar("SELECT sql FROM sqlite_master WHERE name = 'ix_user_username'").toString().contains("UNIQUE"));
    EXPECT_TRUE(s.scalar("SELECT sql FROM sqlite_master WHERE name = 'company'").toString().contains("UNIQUE (registration_id)"));
}

// The fixture's file already holds the schema, so this call is the second one. Comparing the
// stored SQL also catches a column added again or an index rebuilt with other text, which a
// comparison of names would miss.
TEST_F(DbTest, CreatingTwiceChangesNothing) {
    const QString before = schema_dump();
    create_db_and_tables();
    EXPECT_EQ(schema_dump(), before);
}

// Three cases in one file: a session that ends without commit, an inner session that ends without
// commit, and an outer one that commits after it. Only "Kept" may survive; "Lost" and "Inner" must
// both be gone.
TEST_F(DbTest, SessionRollsBackUnlessCommittedAndNestsAsSavepoints) {
    {
        Session s;
        Category c;
        c.name = "Lost";
        // No commit follows, so the end of the block undoes this row.
        insert(s, c);
    }
    {
        Session outer;
        Category kept;
        kept.name = "Kept";
        insert(outer, kept);
        {
            Session inner;  // sees the outer's uncommitted row
            EXPECT_EQ(count<Category>(inner, "name = ?", {"Kept"}), 1);
            Category dropped;
            dropped.name = "Inner";
            // Undone when the inner session ends, back to its savepoint only: the outer session's
            // row from before that point stays and can still be committed.
            insert(inner, dropped);
        }
        outer.commit();
    }
    Session s;
    // A count of 1 rules out both failures at once: 2 or more would mean a rollback was missed, 0
    // that the inner rollback took the outer row with it.
    EXPECT_EQ(count<Category>(s), 1);
    EXPECT_EQ(first<Category>(s)->name, "Kept");
}

// A failed statement's message is the driver's reason alone: console lines and refusals built from
// it never carry the statement; the statement stays on the error for whoever asks for it.
TEST_F(DbTest, AFailedStatementsMessageHoldsNoStatementText) {
    // The two statements fail at different stages: the first is valid SQL that breaks a NOT NULL
    // rule when it runs, the second cannot be prepared because the column does not exist.
    for (const QString& sql : {QStringLiteral("INSERT INTO category (name) VALUES (NULL)"),
                              QStringLiteral("SELECT secret_column FROM category")}) {
        Session s;
        try {
            s.exec(sql);
            ADD_FAILURE() << "no error for " << sql.toStdString();
        } catch (const DbError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
            // Looks for the first 12 characters, "INSERT INTO " or "SELECT secre". SQLite may name
            // the unknown column in its reason, so searching for secret_column alone would reject
            // a proper message; the leading keyword marks statement text.
            EXPECT_EQ(std::string(e.what()).find(sql.left(12).toStdString()), std::string::npos) << e.what();
            EXPECT_EQ(e.reason(), std::string(e.what()));
            EXPECT_EQ(e.sql(), sql.toStdString());
        }
    }
}

// Covers the value forms that are easily changed on the way to SQLite and back: dates, times with
// milliseconds, doubles, missing numbers and null strings, plus fields left at the defaults of
// their type.
TEST_F(DbTest, RecordsRoundTripEveryValueForm) {
    Session s;
    Scheme sc;
    sc.name = "Diwali";
    sc.expiry_date = QDate(2026, 11, 1);
    // As a double this sum is 0.30000000000000004, not 0.3. Writing it with 15 digits would lose
    // the last bits, and the exact comparison below would fail.
    sc.min_invoice_value = 0.1 + 0.2;
    insert(s, sc);
    InvoiceItem line;
    line.invoice_id = 7;
    line.mrp = std::nullopt;
    // A null QString must come back as null, not as an empty string; a reader can tell the two
    // apart with isNull.
    line.batch_number = QString();
    insert(s, line);
    AuditLog log;
    log.action = "Login";
    log.module = "Security";
    // 678 milliseconds are stored as .678000: the text form has six fractional digits, which keeps
    // all timestamps the same length so that they sort correctly as text.
    log.timestamp = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678));
    insert(s, log);
    s.commit();

    Session r;
    auto back = get<Scheme>(r, *sc.id);
    EXPECT_EQ(back->expiry_date, QDate(2026, 11, 1));
    EXPECT_EQ(back->min_invoice_value, 0.1 + 0.2);
    // is_active here and quantity below were never set, so these values come from the record
    // types' own defaults and show that insert writes those too.
    EXPECT_TRUE(back->is_active);
    auto l = get<InvoiceItem>(r, *line.id);
    EXPECT_FALSE(l->mrp.has_value());
    EXPECT_TRUE(l->batch_number.isNull());
    EXPECT_EQ(l->quantity, 1.0);
    EXPECT_EQ(r.scalar("SELECT timestamp FROM audit_log").toString(), "2026-01-02 03:04:05.678000");
    EXPECT_EQ(get<AuditLog>(r, *log.id)->timestamp, log.timestamp);
}

TEST_F(DbTest, DeletingARoleTakesOnlyItsPermissionRows) {
    Session s;
    Role a, b;
    a.name = "A";
    b.name = "B";
    insert(s, a);
    insert(s, b);
    // Two permission rows for role A and one for role B. Removing A must therefore leave exactly
    // one row, and the check of its role_id tells whether it is the right one.
    for (qint64 role : {*a.id, *a.id, *b.id}) {
        RolePermission p;
        p.role_id = role;
        p.module_name = "products";
        insert(s, p);
    }
    remove<Role>(s, *a.id);
    EXPECT_EQ(count<Role>(s), 1);
    EXPECT_EQ(count<RolePermission>(s), 1);
    EXPECT_EQ(first<RolePermission>(s)->role_id, *b.id);
}

// An older file: every table without the columns the upgrade adds, holding a row of the
// interesting tables. After the upgrade each column exists and the old rows carry its default.
TEST(DatabaseUpgrade, AddsEveryMissingColumnWithItsDefault) {
    // A plain test without the fixture, since the fixture's file already has the full schema. It
    // needs a file that starts empty so that the old tables can be built by hand.
    QTemporaryDir dir;
    use_database_file(dir.filePath("old.ov"));
    {
        Session s;
        for (const auto& t : all_tables()) {
            db::TableSchema old = t;
            // Drops a column only where both table and column name match an upgrade entry, so a
            // column of the same name in another table stays. The old schema follows the upgrade
            // list by itself when an entry is added.
            std::erase_if(old.columns, [&](const db::Column& c) {
                return std::any_of(upgrade_columns().begin(), upgrade_columns().end(), [&](const UpgradeColumn& u) {
                    return t.name == QLatin1String(u.table) && c.name == QLatin1String(u.column);
                });
            });
            s.exec(create_table_sql(old));
        }
        // The inserts name only columns that exist before the upgrade. The flags given here are 0,
        // so a true flag found later in a column not named here can only come from the upgrade's
        // default.
        s.exec("INSERT INTO invoicesettings (company_id, next_invoice_number, next_so_number, next_pi_number, "
               "next_po_number, default_due_days, show_bank_details, show_signature_line, schemes_enabled) "
               "VALUES (1, 1, 1, 1, 1, 0, 0, 0, 0)");
        s.exec("INSERT INTO user (username, email, hashed_password, full_name, created_at, company_id, is_owner) "
               "VALUES ('u', 'e', 'h', 'f', '2020-01-01 00:00:00.000000', 1, 1)");
        // created_at is among the columns this old table lacks, so the row has no creation time to
        // carry over.
        s.exec("INSERT INTO salesorder (so_number, customer_id, so_date, due_date, manual_discount, previous_balance, "
               "additional_charges, paid_amount, subtotal, tax, cgst, sgst, igst, tax_type, total, status) VALUES "
               "('SO1', 1, '2020-01-01', '2020-01-01', 0,0,0,0,0,0,0,0,0,'CGST_SGST',0,'Created')");
        // Creating tables is part of the transaction in SQLite; without this commit the old tables
        // would vanish with the rows and the next call would simply build a new file.
        s.commit();
    }
    create_db_and_tables();
    Session s;
    for (const auto& u : upgrade_columns())
        EXPECT_TRUE(table_columns(s, u.table).contains(u.column)) << u.table << "." << u.column;
    auto settings = first<InvoiceSettings>(s);
    // Read through the record type, so this checks both the default in the file and its
    // conversion. Defaults differ by column: these three are on, while warehouse_enabled below is
    // off.
    EXPECT_TRUE(settings->show_gst_in_print);
    EXPECT_TRUE(settings->allow_negative_stock_billing);
    EXPECT_TRUE(settings->batch_system_enabled);
    EXPECT_EQ(settings->eway_bill_threshold, 50000.0);
    EXPECT_FALSE(settings->warehouse_enabled);
    auto user = first<User>(s);
    EXPECT_FALSE(user->role_id);
    EXPECT_FALSE(user->is_salesman);
    EXPECT_TRUE(user->firebase_uid.isNull());
    EXPECT_TRUE(zone_ids_of(*user).isEmpty());
    auto so = first<SalesOrder>(s);
    EXPECT_EQ(so->source, "Manual");
    // An unknown time stays null and reads as an invalid QDateTime. The upgrade does not make up a
    // creation time for old orders.
    EXPECT_FALSE(so->created_at.isValid());
    use_database_file(QString());
}

// Sets up four companies, each in a different state, and runs the repair that is part of
// create_db_and_tables. Afterwards each must have exactly one default warehouse.
TEST_F(DbTest, DefaultWarehouseRepair) {
    auto add_house = [](Session& s, qint64 company, const char* name, bool active, bool is_default) {
        Warehouse w;
        w.name = name;
        w.company_id = company;
        w.is_active = active;
        w.is_default = is_default;
        insert(s, w);
        return *w.id;
    };
    qint64 inactive_low, three_first, kept;
    {
        Session s;
        // The company table is empty, so the new rows get ids 1 to 4 and "C0" is company 1. The
        // literal company numbers below depend on that; nothing may insert a company before this
        // loop.
        for (int i = 0; i < 4; ++i) {
            Company c;
            c.name = QString("C%1").arg(i);
            insert(s, c);
        }
        // company 1 has none; company 2 only inactive ones; company 3 two without default; company 4 is fine.
        inactive_low = add_house(s, 2, "Inactive A", false, false);
        add_house(s, 2, "Inactive B", false, false);
        three_first = add_house(s, 3, "First", true, false);
        add_house(s, 3, "Second", true, false);
        add_house(s, 4, "Other", true, false);
        kept = add_house(s, 4, "Default", true, true);
        // The repair works in a session of its own after this block, so the rows have to be
        // committed for it to find them.
        s.commit();
    }
    create_db_and_tables();
    Session s;
    // Queries afresh at each call and returns all defaults of a company, so a size of 1 rules out
    // both a missing and a second default. The size is asserted before element 0 is used, as
    // indexing an empty result is undefined.
    auto defaults = [&](qint64 company) {
        return select<Warehouse>(s, "company_id = ? AND is_default = 1", {company});
    };
    ASSERT_EQ(defaults(1).size(), 1u);
    EXPECT_EQ(defaults(1)[0].name, "Main Warehouse");
    EXPECT_TRUE(defaults(1)[0].is_active);
    // With only inactive warehouses, the one with the lower id becomes the default and stays
    // inactive: the repair neither activates it nor adds a "Main Warehouse".
    ASSERT_EQ(defaults(2).size(), 1u);
    EXPECT_EQ(*defaults(2)[0].id, inactive_low);
    EXPECT_FALSE(defaults(2)[0].is_active);
    ASSERT_EQ(defaults(3).size(), 1u);
    EXPECT_EQ(*defaults(3)[0].id, three_first);
    // "Other" has the lower id here, but a default already set wins over the order of ids.
    ASSERT_EQ(defaults(4).size(), 1u);
    EXPECT_EQ(*defaults(4)[0].id, kept);
}

// "Main Warehouse" is added per company, so a file without companies must get none, even after a
// further run.
TEST_F(DbTest, RepairOfAFileWithoutCompaniesWritesNothing) {
    create_db_and_tables();
    Session s;
    EXPECT_EQ(count<Warehouse>(s), 0);
}

// The C++ literals double each backslash: the input is 50%_a\b and the result is %50\%\_a\\b%. The
// outer percent signs make it a "contains" pattern. The backslash itself has to be escaped too, or
// it would swallow the character after it; the query using the pattern must declare backslash as
// its escape character.
TEST(LikeContains, EscapesWildcards) {
    EXPECT_EQ(like_contains("50%_a\\b"), "%50\\%\\_a\\\\b%");
}

// Redirects what the location code depends on, namely the working folder, two environment
// variables and the packaged and executable-folder overrides, into a temporary folder. All of
// these belong to the whole process, so TearDown has to put them back or later tests would look in
// the wrong place.
class LocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd = QDir::currentPath();
        QDir::setCurrent(work.path());
        old_local = qgetenv("LOCALAPPDATA");
        old_home = qgetenv("HOME");
        // Both variables are set because the per-user folder comes from LOCALAPPDATA first and
        // from HOME when that is unset. The folders named here do not exist yet, which lets a test
        // see that they are created.
        qputenv("LOCALAPPDATA", work.filePath("appdata").toLocal8Bit());
        qputenv("HOME", work.filePath("home").toLocal8Bit());
        set_packaged_override(false);
    }
    void TearDown() override {
        // Leaves the temporary folder before the member work deletes it; some systems refuse to
        // remove the current folder.
        QDir::setCurrent(old_cwd);
        qputenv("LOCALAPPDATA", old_local);
        qputenv("HOME", old_home);
        // An empty optional removes the override, which is different from setting it to false.
        set_packaged_override(std::nullopt);
        set_executable_dir_override(std::nullopt);
    }
    // Opening with WriteOnly empties an existing file, so a shorter body leaves no rest of the
    // previous case. The file is closed on return, so the code under test reads the complete text.
    void write_config(const QByteArray& body) {
        QFile f(get_config_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QTemporaryDir work;
    QString old_cwd;
    QByteArray old_local, old_home;
};

TEST_F(LocationTest, NotPackagedUsesTheWorkingFolder) {
    EXPECT_EQ(get_config_path(), "db_config.json");
    EXPECT_EQ(get_db_path(), "database.ov");
}

// Only a non-empty string under db_path in a JSON object counts as a custom path. An empty string,
// a missing key, an array, broken JSON and a number all read as no custom path, and get_db_path
// then gives the default instead of failing.
TEST_F(LocationTest, LocationFileCases) {
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"{\"db_path\": \"/data/shop.ov\"}", QString("/data/shop.ov")},
        {"{\"db_path\": \"\"}", std::nullopt},
        {"{}", std::nullopt},
        {"[\"/data/shop.ov\"]", std::nullopt},
        {"not json", std::nullopt},
        {"{\"db_path\": 5}", std::nullopt},
    };
    for (const auto& [body, expected] : cases) {
        write_config(body);
        EXPECT_EQ(get_custom_db_path(), expected) << body.constData();
        EXPECT_EQ(get_db_path(), expected.value_or("database.ov")) << body.constData();
    }
    // After C++ and JSON unescaping the value is D:\Shop\data.ov; it comes back with forward
    // slashes, the form Qt uses for paths on all systems.
    write_config("{\"db_path\": \"D:\\\\Shop\\\\data.ov\"}");
    EXPECT_EQ(get_db_path(), "D:/Shop/data.ov");
}

// Compares the exact bytes, including the four-space indent and the final newline, and then reads
// the path back through the normal reader.
TEST_F(LocationTest, WritesTheLocationFileIndented) {
    set_custom_db_path("/x/y.ov");
    QFile f(get_config_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{\n    \"db_path\": \"/x/y.ov\"\n}\n"));
    EXPECT_EQ(get_custom_db_path(), QString("/x/y.ov"));
}

TEST_F(LocationTest, PackagedUsesThePerUserFolderAndHomeWithoutLocalAppData) {
    set_packaged_override(true);
    const QString folder = work.filePath("appdata/OrvaSystem");
    EXPECT_EQ(get_config_path(), folder + "/db_config.json");
    EXPECT_EQ(get_db_path(), folder + "/database.ov");
    // Asking for the path also creates the folder, so a caller can open a file there straight
    // away.
    EXPECT_TRUE(QDir(folder).exists());
    // With LOCALAPPDATA gone the same folder name is placed under HOME. TearDown sets the variable
    // again.
    qunsetenv("LOCALAPPDATA");
    EXPECT_EQ(get_db_path(), work.filePath("home") + "/OrvaSystem/database.ov");
}

// The first request for the path copies the starter file into the per-user folder; later requests
// must leave the copy alone, because by then it holds the user's data.
TEST_F(LocationTest, AStarterFileBesideTheExecutableIsCopiedOnceWithItsTime) {
    set_packaged_override(true);
    QDir(work.path()).mkpath("program");
    set_executable_dir_override(work.filePath("program"));
    const QString starter = work.filePath("program/database.ov");
    auto write = [](const QString& path, const QByteArray& body) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    };
    write(starter, "starter v1");
    // A time 30 days back cannot be mistaken for the moment of copying, so a copy that got a fresh
    // time would be noticed.
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-30).addMSecs(-123);
    {
        // setFileTime needs an open file, and ReadWrite keeps the content where WriteOnly would
        // empty it. It runs after the write has been closed, so that the write cannot set the time
        // again.
        QFile f(starter);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString target = work.filePath("appdata/OrvaSystem/database.ov");
    EXPECT_EQ(get_db_path(), target);
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("starter v1"));
    // Compared in whole seconds because file systems differ in how finely they store times.
    EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), stamp.toSecsSinceEpoch());
    // Nothing of the copy under its temporary name stays behind.
    EXPECT_EQ(QDir(work.filePath("appdata/OrvaSystem")).entryList(QDir::Files), QStringList{"database.ov"});

    // The changed starter has a different content and length; a second copy would therefore show
    // in the bytes read below.
    write(starter, "starter v2, changed");
    EXPECT_EQ(get_db_path(), target);
    QFile again(target);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("starter v1"));
}

// The folder removed-drive does not exist, so the file cannot be opened or created there and the
// default is used for now. The location file stays, so the chosen path takes effect again once it
// can be reached. The second path needs only its folder: shop.ov itself does not exist yet and is
// still accepted.
TEST_F(LocationTest, AnUnopenableCustomPathFallsBackToTheDefaultAndKeepsTheLocationFile) {
    set_custom_db_path(work.filePath("removed-drive/shop.ov"));
    EXPECT_EQ(resolve_db_file(), "database.ov");
    EXPECT_TRUE(QFile::exists(get_config_path()));
    set_custom_db_path(work.filePath("shop.ov"));
    EXPECT_EQ(resolve_db_file(), work.filePath("shop.ov"));
}

// ---- the file's mark, foreign files, ids and the file mode

namespace {

// A file that cannot be opened gives an empty array, so a file that disappeared differs from its
// earlier, non-empty content.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A SQLite file written by a connection of its own, not by the schema code.
void write_sqlite_file(const QString& path, const QStringList& statements) {
    // Qt keeps connections by name for the whole process; a name derived from the path keeps this
    // one apart from the default connection and from those of other files.
    const QString name = QStringLiteral("writer_%1").arg(qHash(path));
    {
        // The inner block ends the lives of the connection handle and its queries before
        // removeDatabase is called. Qt warns and leaves queries unusable if a connection is
        // removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

TEST_F(DbTest, ANewFileIsMarkedAndReadableByItsOwnerOnly) {
    Session s;
    EXPECT_EQ(s.scalar("PRAGMA application_id").toLongLong(), APPLICATION_ID);
    EXPECT_EQ(s.scalar("PRAGMA user_version").toLongLong(), SCHEMA_VERSION);
    // Qt's permission bits have one hex digit each for owner, user, group and other. 0x7077 leaves
    // out the user digit, which repeats the rights of the current user, so the expected result is
    // read and write for the owner and nothing for group or other.
    const QFileDevice::Permissions owner_group_other{0x7077};
    EXPECT_EQ(QFileInfo(db.path()).permissions() & owner_group_other, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Two ways of being foreign: notes.sqlite has no mark and none of this program's tables, while
// other.sqlite has a table called company but another program's mark. A familiar table name must
// not outweigh a wrong mark.
TEST_F(DbTest, AForeignSqliteFileIsRefusedAndLeftByteForByte) {
    const QString foreign = QDir(db.dir()).filePath("notes.sqlite");
    write_sqlite_file(foreign, {"CREATE TABLE note (id INTEGER PRIMARY KEY, body TEXT)", "INSERT INTO note (body) VALUES ('x')"});
    const QString marked_other = QDir(db.dir()).filePath("other.sqlite");
    write_sqlite_file(marked_other, {"PRAGMA application_id = 1234", "CREATE TABLE company (id INTEGER PRIMARY KEY)"});
    for (const QString& path : {foreign, marked_other}) {
        const QByteArray before = bytes_of(path);
        use_database_file(path);
        try {
            create_db_and_tables();
            ADD_FAILURE() << "accepted " << path.toStdString();
        } catch (const FileRefused& e) {
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("belongs to another program")) << e.text().toStdString();
        }
        // The check must come before anything is written. Even switching a file to the write-ahead
        // log changes its header, so equal bytes show that this did not happen either.
        EXPECT_EQ(bytes_of(path), before) << path.toStdString();
    }
}

TEST_F(DbTest, AFileOfThisProgramFromBeforeTheMarkIsAcceptedAndMarked) {
    {
        Session s;
        // 0 is what SQLite reports for a file that was never marked. The tables remain, and they
        // are what sets this file apart from the refused notes.sqlite, which also has 0.
        s.exec("PRAGMA application_id = 0");
        s.exec("PRAGMA user_version = 0");
        s.commit();
    }
    create_db_and_tables();
    Session s;
    EXPECT_EQ(s.scalar("PRAGMA application_id").toLongLong(), APPLICATION_ID);
    EXPECT_EQ(s.scalar("PRAGMA user_version").toLongLong(), SCHEMA_VERSION);
}

// A plain integer key in SQLite takes the highest existing id plus one, so after deleting id 2 the
// next row would be 2 again, and old references would point to a different customer. The deleted
// row has to be the newest one, or the test would pass even with such keys.
TEST_F(DbTest, ADeletedRecordsIdIsNeverGivenAgain) {
    Session s;
    Customer first;
    first.name = "Asha Stores";
    database::insert(s, first);
    Customer second;
    second.name = "Bala Traders";
    database::insert(s, second);
    database::remove<Customer>(s, *second.id);
    Customer third;
    third.name = "Chitra Mart";
    database::insert(s, third);
    EXPECT_GT(*third.id, *second.id);
    s.commit();
}

// Writers wait for each other within the busy time-out: two threads, each on its own connection,
// read and then write at the same time, and no save fails.
TEST_F(DbTest, ConcurrentWritersAllSucceed) {
    const auto seeded = orva::testing::seed_company();
    const qint64 company = seeded.company_id;
    qint64 unit = 0;
    {
        // Committed before the threads start, since their connections cannot see an uncommitted
        // unit.
        Session s;
        Unit u;
        u.name = "PCS";
        u.company_id = company;
        unit = database::insert(s, u);
        s.commit();
    }
    constexpr int kEach = 60;
    // Failures are counted in an atomic by both threads and checked once after the joins, in the
    // test's own thread.
    std::atomic<int> failed{0};
    auto writer = [&](int which) {
        for (int i = 0; i < kEach; ++i) {
            products::ProductInput in;
            // The thread number is part of name and code, such as "Item 1-0" and "C2-59", so no
            // save can fail over a duplicate; what remains to fail is the locking.
            in.name = QStringLiteral("Item %1-%2").arg(which).arg(i);
            in.code = QStringLiteral("C%1-%2").arg(which).arg(i);
            in.base_unit_id = unit;
            in.sale_rate_text = "10";
            const auto r = products::save_product(in, std::nullopt, company, seeded.owner);
            if (!r.ok) ++failed;
        }
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    EXPECT_EQ(failed.load(), 0);
    Session s;
    // 2 times 60 gives 120 products. The distinct count of codes below must reach the same number,
    // so no save was lost and none was stored twice.
    EXPECT_EQ(database::count<Product>(s, "company_id = ?", {company}), 2 * kEach);
    EXPECT_EQ(s.scalar("SELECT count(DISTINCT code) FROM product WHERE company_id = ? AND name LIKE 'Item %'", {company})
                  .toLongLong(),
              2 * kEach);
}

// A save commits while a long read on another thread is open (a report on a worker): the file keeps a
// write-ahead log, so neither waits for the other, and the read keeps the state it began with.
TEST_F(DbTest, ASaveCommitsWhileAReadOnAnotherThreadIsOpen) {
    const qint64 company = orva::testing::seed_company().company_id;
    auto units = [company](Session& s) { return database::count<Unit>(s, "company_id = ?", {company}); };
    qint64 before = 0;
    {
        Session s(Session::Access::Read);
        before = units(s);
    }
    // Two one-time signals fix the order: the reader has begun its read, then the save commits,
    // then the reader reads again. Without them the save could finish before the read began and
    // the test would show nothing.
    std::promise<void> reading, saved;
    qint64 seen_during = -1, seen_after = -1;
    std::thread reader([&] {
        {
            Session s(Session::Access::Read);
            (void)units(s);  // the read transaction holds its state from here on
            // Sent after the first count, not after the session opens: SQLite fixes what a read
            // transaction sees at its first query.
            reading.set_value();
            saved.get_future().wait();
            // Same session as the first count, so the unit committed in between must stay out of
            // sight. Only the new session below sees it.
            seen_during = units(s);
        }
        Session again(Session::Access::Read);
        seen_after = units(again);
    });
    reading.get_future().wait();
    // A failed save is caught here so that saved is still signalled and the reader joined.
    // Otherwise the reader would wait on, and destroying a thread that was not joined ends the
    // program.
    try {
        Session s;
        Unit u;
        u.name = "CRATE";
        u.company_id = company;
        database::insert(s, u);
        s.commit();
    } catch (const DbError& e) {
        ADD_FAILURE() << "the save waited for the read and failed: " << e.what();
    }
    saved.set_value();
    reader.join();
    EXPECT_EQ(seen_during, before);
    EXPECT_EQ(seen_after, before + 1);
}

// A thread marked as reading reads as before, but a write session asked for there, outer or nested,
// is refused at once, without waiting for the save that holds the write lock on another thread. The
// mark is the thread's own and ends with the last one.
TEST_F(DbTest, AReadingThreadIsRefusedAWriteSessionAtOnce) {
    const qint64 company = orva::testing::seed_company().company_id;
    // Held by pointer so that the test can end it at a chosen moment. Until then its insert keeps
    // the write lock, and a write session on the worker would have to wait.
    auto held = std::make_unique<Session>();  // a save open on this thread
    Unit u;
    u.name = "CRATE";
    u.company_id = company;
    database::insert(*held, u);  // this thread was never marked
    std::vector<std::string> refused;
    qint64 read = -1;
    std::promise<void> marks_ended, released;
    std::thread worker([&] {
        // Notes the bare label for the expected logic_error and adds text for any other outcome,
        // so a time-out on the lock or a session that opened shows in the final comparison. The
        // logic_error handler has to come first, since std::exception would catch it too.
        auto refuse = [&](const char* what, const std::function<void()>& open) {
            try {
                open();
                refused.push_back(std::string(what) + ": opened");
            } catch (const std::logic_error&) {
                refused.push_back(what);
            } catch (const std::exception& e) {
                refused.push_back(std::string(what) + ": " + e.what());
            }
        };
        {
            const ReadingThread outer;
            {
                // Marks nest: the end of this inner one must not lift the outer one, which the
                // second refusal checks.
                const ReadingThread inner;
                refuse("outer", [] { Session s; });
            }
            refuse("after the inner mark", [] { Session s = get_session(); });
            Session r(Session::Access::Read);
            read = database::count<Unit>(r, "company_id = ? AND name = 'CRATE'", {company});
            // Inside an open read session a nested write session would be easy to miss, so the
            // mark has to be checked there as well.
            refuse("nested in a read", [] { Session s; });
        }
        // Sent once the outer mark is gone. The main thread keeps its save open until this signal,
        // so all three refusals took place while the write lock was held.
        marks_ended.set_value();
        released.get_future().wait();
        Session s;  // unmarked again
        // The copy carries the id given to the held row, so it is cleared to make insert assign a
        // new one.
        Unit again = u;
        again.id.reset();
        database::insert(s, again);
        s.commit();
    });
    marks_ended.get_future().wait();
    // Frees the write lock before the worker is told to go on; its own save then has nothing to
    // wait for.
    held.reset();  // rolled back
    released.set_value();
    worker.join();
    EXPECT_EQ(refused, (std::vector<std::string>{"outer", "after the inner mark", "nested in a read"}));
    EXPECT_EQ(read, 0);  // the held save's row is not seen
    Session s(Session::Access::Read);
    // Exactly one row: the worker's. The held session's row was rolled back, and the refused
    // sessions wrote nothing.
    EXPECT_EQ(database::count<Unit>(s, "company_id = ? AND name = 'CRATE'", {company}), 1);
}

// A file an older build kept with a rollback journal takes the log at its opening, rows and all.
TEST_F(DbTest, AFileKeptWithARollbackJournalTakesTheLogAtItsOpening) {
    const qint64 company = orva::testing::seed_company().company_id;
    // SQLite can leave write-ahead mode only when no other connection has the file open, so the
    // change below would fail if one were still there.
    use_database_file(QString());  // the file is left by every connection
    sqlite3* raw = nullptr;
    // Uses the SQLite library directly, because opening the file through the database layer would
    // turn the log on again.
    ASSERT_EQ(sqlite3_open(db.path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    ASSERT_FALSE(QFile::exists(db.path() + "-wal"));

    use_database_file(db.path());
    create_db_and_tables();
    Session s(Session::Access::Read);
    // The journal mode is kept in the file itself, so asking any connection shows what the opening
    // has set.
    EXPECT_EQ(s.scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(database::count<Company>(s, "id = ?", {company}), 1);
    const QFileDevice::Permissions owner_group_other{0x7077};
    // The side files hold the same data as the main file while it is in use, so they need the same
    // owner-only rights. The session above has to stay open here, as SQLite normally deletes both
    // files when the last connection closes.
    for (const char* side : {"-wal", "-shm"})
        EXPECT_EQ(QFileInfo(db.path() + side).permissions() & owner_group_other, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << side;
}
