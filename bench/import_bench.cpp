// Workbook imports at the size a shop moving in brings: 10,000 customers, and 10,000 invoice lines
// (2,000 invoices of five lines), each read from its workbook, matched and written, beside inserting
// the same records through one prepared statement in one transaction.
#include "core/data/invoice_import.h"
#include "core/data/party_import.h"
#include "core/db/database.h"
#include "core/sales/line_math.h"
#include "support/import_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace orva;

namespace {

constexpr int CUSTOMERS = 10000;
constexpr int INVOICES = 2000;
constexpr int LINES = 5;
constexpr int PRODUCTS = 200;

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

qint64 fresh_company(const QString& path) {
    QFile::remove(path);
    database::use_database_file(path);
    database::create_db_and_tables();
    Session s;
    Company c;
    c.name = QStringLiteral("Bench Traders");
    c.state = QStringLiteral("Delhi");
    const qint64 id = database::insert(s, c);
    // The imports are written under an acting user of the company.
    User owner;
    owner.username = QStringLiteral("bench");
    owner.email = QStringLiteral("bench@example.com");
    owner.full_name = QStringLiteral("Bench Owner");
    owner.hashed_password = QStringLiteral("-");
    owner.company_id = id;
    database::insert(s, owner);
    s.commit();
    return id;
}

std::optional<User> owner_of(qint64 company) {
    Session s;
    return database::first<User>(s, QStringLiteral("company_id = ? AND is_owner = 1"), {company}, QStringLiteral("id"));
}


void add_masters(qint64 company) {
    Session s;
    orva::Unit u;
    u.name = QStringLiteral("PCS");
    u.company_id = company;
    database::insert(s, u);
    for (int p = 0; p < PRODUCTS; ++p) {
        Product pr;
        pr.name = QStringLiteral("Product %1").arg(p);
        pr.code = QStringLiteral("P%1").arg(p, 5, 10, QChar('0'));
        pr.base_unit_id = u.id;
        pr.tax_percentage = 18;
        pr.sale_rate = 118;
        pr.company_id = company;
        database::insert(s, pr);
    }
    for (int c = 0; c < 100; ++c) {
        Customer cu;
        cu.name = QStringLiteral("Party %1").arg(c);
        cu.state_code = c % 3 ? QStringLiteral("07") : QStringLiteral("27");
        cu.company_id = company;
        database::insert(s, cu);
    }
    s.commit();
}

struct Figures {
    double import_ms, reference_ms;
};

Figures customers(const QTemporaryDir& dir) {
    const QString book = dir.filePath("customers.xlsx");
    std::vector<QVariantList> rows;
    for (int i = 0; i < CUSTOMERS; ++i)
        rows.push_back({QStringLiteral("Customer %1").arg(i), QStringLiteral("c%1@example.com").arg(i), double(9000000000LL + i),
                        QStringLiteral("Street %1").arg(i), "Delhi", "Delhi", "07", 110001.0, "India", "Retail", double(i % 500)});
    testing::write_sheet(book, {"Name", "Email", "Phone", "Address", "City", "State", "State Code", "PIN Code", "Country",
                                "Customer Type", "Opening Balance"},
                         rows);
    const QString db = dir.filePath("customers.ov");
    qint64 company = fresh_company(db);
    auto t0 = std::chrono::steady_clock::now();
    const auto read = imports::read_records(book, imports::customer_layout());
    const auto result = imports::import_customers(read.records, company, owner_of(company));
    const double import_ms = ms_since(t0);
    if (result.successes != CUSTOMERS) std::fprintf(stderr, "customers: %d stored\n", result.successes);

    company = fresh_company(db);
    t0 = std::chrono::steady_clock::now();
    {
        Session s;
        database::BulkInsert<Customer> add(s);
        for (int i = 0; i < CUSTOMERS; ++i) {
            Customer c;
            c.name = QStringLiteral("Customer %1").arg(i);
            c.email = QStringLiteral("c%1@example.com").arg(i);
            c.phone = QString::number(9000000000LL + i);
            c.address = QStringLiteral("Street %1").arg(i);
            c.city = c.state = QStringLiteral("Delhi");
            c.state_code = QStringLiteral("07");
            c.pin_code = QStringLiteral("110001");
            c.opening_balance = i % 500;
            c.company_id = company;
            add.add(c);
        }
        s.commit();
    }
    return {import_ms, ms_since(t0)};
}

Figures invoices(const QTemporaryDir& dir) {
    const QString book = dir.filePath("invoices.xlsx");
    std::vector<QVariantList> rows;
    for (int i = 0; i < INVOICES; ++i)
        for (int l = 0; l < LINES; ++l)
            rows.push_back({"03/11/2026", "10/11/2026", QStringLiteral("IMP-%1").arg(i), QStringLiteral("Party %1").arg(i % 100),
                            QStringLiteral("P%1").arg((i * LINES + l) % PRODUCTS, 5, 10, QChar('0')), "PCS", double(1 + l),
                            150.0, 18.0, 5.0});
    testing::write_sheet(book, {"Date", "Due Date", "Invoice No.", "Party Name", "Item Code", "Unit", "Qty", "Rate", "Tax %", "Discount %"},
                         rows);
    const QString db = dir.filePath("invoices.ov");
    qint64 company = fresh_company(db);
    add_masters(company);
    auto t0 = std::chrono::steady_clock::now();
    const auto read = imports::read_records(book, imports::invoice_layout());
    const auto run = imports::import_invoices(read.records, company, owner_of(company));
    const double import_ms = ms_since(t0);
    if (run.result.successes != INVOICES) std::fprintf(stderr, "invoices: %d stored\n", run.result.successes);

    company = fresh_company(db);
    add_masters(company);
    t0 = std::chrono::steady_clock::now();
    {
        Session s;
        database::BulkInsert<Invoice> head(s);
        database::BulkInsert<InvoiceItem> line(s);
        for (int i = 0; i < INVOICES; ++i) {
            Invoice inv;
            inv.invoice_number = QStringLiteral("IMP-%1").arg(i);
            inv.customer_id = 1 + i % 100;
            inv.company_id = company;
            head.add(inv);
            for (int l = 0; l < LINES; ++l) {
                InvoiceItem it;
                it.invoice_id = *inv.id;
                it.product_id = 1 + (i * LINES + l) % PRODUCTS;
                it.unit_id = 1;
                sales::store_line_money(it, sales::line_money(sales::LineNumbers{double(1 + l), 150, 5, 0, 0}, 18, true));
                line.add(it);
            }
        }
        s.commit();
    }
    return {import_ms, ms_since(t0)};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const Figures c = customers(dir);
    const Figures i = invoices(dir);
    std::printf("import of 10,000 customers %.1f ms | prepared inserts in one transaction %.1f ms | x%.2f\n", c.import_ms,
                c.reference_ms, c.import_ms / c.reference_ms);
    std::printf("import of 10,000 invoice lines %.1f ms | prepared inserts in one transaction %.1f ms | x%.2f\n", i.import_ms,
                i.reference_ms, i.import_ms / i.reference_ms);
    return 0;
}
