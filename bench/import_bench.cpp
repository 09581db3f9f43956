// Workbook imports at the size a shop moving in brings: 10,000 customers, and 10,000 invoice lines
// (2,000 invoices of five lines), each read from its workbook, matched and written, beside inserting
// the same records through one prepared statement in one transaction. Then the biggest workbook the
// reading limits let in (4,000,000 cells: 999,999 invoice lines of four cells under their header),
// made beforehand and imported by a child process that does nothing else, whose peak memory is set
// beside the bound the import keeps.
#include "core/data/invoice_import.h"
#include "core/data/party_import.h"
#include "core/db/database.h"
#include "core/db/file_log.h"
#include "core/sales/line_math.h"
#include "support/import_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace orva;

namespace {

// Measures how long workbook imports take compared with bulk inserts of matching records, and how
// much memory the largest import needs. Each case writes its workbook first, imports it into a
// newly made database, then makes the database anew and times the inserts, so both sides start
// without earlier records. The largest import runs in a second process started from this same
// executable, because wait4 can then report the peak memory of that process. Only that last case
// decides the exit status; the times are just printed.
constexpr int CUSTOMERS = 10000;
constexpr int INVOICES = 2000;
constexpr int LINES = 5;
// Item codes cycle through this many products. The same count is used for the master rows, the
// workbook codes and the product ids of the inserts, so the three stay in step.
constexpr int PRODUCTS = 200;

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

qint64 fresh_company(const QString& path) {
    QFile::remove(path);
    // The side files go together with the database, so the new file does not start beside
    // leftovers of the old one.
    database::remove_side_files(path);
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
    // Committed here because the owner is looked up in another session, and in the largest case by
    // another process.
    s.commit();
    return id;
}

// Returns the company's owner with the lowest id, or nothing when there is none. The imports take
// the result as their acting user.
std::optional<User> owner_of(qint64 company) {
    Session s;
    return database::first<User>(s, QStringLiteral("company_id = ? AND is_owner = 1"), {company}, QStringLiteral("id"));
}

// Creates the unit, products and parties that the invoice workbooks refer to by name or code. The
// timed inserts refer to the same rows by id, counting from 1, so the order of insertion here
// matters to them.
void add_masters(qint64 company) {
    Session s;
    orva::Unit u;
    u.name = QStringLiteral("PCS");
    u.company_id = company;
    database::insert(s, u);
    for (int p = 0; p < PRODUCTS; ++p) {
        Product pr;
        pr.name = QStringLiteral("Product %1").arg(p);
        // Pads the number to five digits, so product 7 has the code P00007, the form used in the
        // workbooks.
        pr.code = QStringLiteral("P%1").arg(p, 5, 10, QChar('0'));
        pr.base_unit_id = u.id;
        // The largest workbook has neither a tax nor a rate column. Its comparison inserts use 18
        // and 118, the values given to the products here.
        pr.tax_percentage = 18;
        pr.sale_rate = 118;
        pr.company_id = company;
        database::insert(s, pr);
    }
    for (int c = 0; c < 100; ++c) {
        Customer cu;
        cu.name = QStringLiteral("Party %1").arg(c);
        // Parties 0, 3, 6 and so on up to 99 get code 27, which makes 34 of the 100; the others
        // get 07, the code used with Delhi in the customer workbook.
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
    // Phone and PIN code go in as numbers, so the import also has to turn numeric cells into text
    // fields. Ten digits are well within what a double holds exactly.
    for (int i = 0; i < CUSTOMERS; ++i)
        rows.push_back({QStringLiteral("Customer %1").arg(i), QStringLiteral("c%1@example.com").arg(i), double(9000000000LL + i),
                        QStringLiteral("Street %1").arg(i), "Delhi", "Delhi", "07", 110001.0, "India", "Retail", double(i % 500)});
    testing::write_sheet(book, {"Name", "Email", "Phone", "Address", "City", "State", "State Code", "PIN Code", "Country",
                                "Customer Type", "Opening Balance"},
                         rows);
    const QString db = dir.filePath("customers.ov");
    qint64 company = fresh_company(db);
    // The clock starts after the workbook and the schema are made. It covers reading the sheet,
    // finding the owner and storing the records.
    auto t0 = std::chrono::steady_clock::now();
    const auto read = imports::read_records(book, imports::customer_layout());
    const auto result = imports::import_customers(*read.records, company, owner_of(company));
    const double import_ms = ms_since(t0);
    // A short count is reported but does not stop the run, and it shows that the time printed
    // later is for less work than intended.
    if (result.successes != CUSTOMERS) std::fprintf(stderr, "customers: %d stored\n", result.successes);

    // Building the file again keeps the inserts from running against tables already filled by the
    // import. The clock is restarted only after this.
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
        // One commit for all the rows, so the reference pays for a single transaction. The session
        // is closed at the end of this block, before the time is taken.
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
    const auto run = imports::import_invoices(*read.records, company, owner_of(company));
    const double import_ms = ms_since(t0);
    // Successes are counted per invoice, not per line, so 2,000 is expected from the 10,000 rows.
    if (run.result.successes != INVOICES) std::fprintf(stderr, "invoices: %d stored\n", run.result.successes);

    company = fresh_company(db);
    add_masters(company);
    t0 = std::chrono::steady_clock::now();
    {
        Session s;
        // Two prepared inserts are open side by side in one session, so heads and lines can
        // alternate within the same transaction.
        database::BulkInsert<Invoice> head(s);
        database::BulkInsert<InvoiceItem> line(s);
        for (int i = 0; i < INVOICES; ++i) {
            Invoice inv;
            inv.invoice_number = QStringLiteral("IMP-%1").arg(i);
            inv.customer_id = 1 + i % 100;
            inv.company_id = company;
            // Must come before the lines, because adding the head fills in the id they store as
            // their parent.
            head.add(inv);
            for (int l = 0; l < LINES; ++l) {
                InvoiceItem it;
                it.invoice_id = *inv.id;
                it.product_id = 1 + (i * LINES + l) % PRODUCTS;
                it.unit_id = 1;
                // Uses the numbers of the workbook row: quantity 1 to 5, rate 150, discount 5 and
                // tax 18. The money is worked out for every line inside the timed part, as the
                // import has to do as well.
                sales::store_line_money(it, sales::line_money(sales::LineNumbers{double(1 + l), 150, 5, 0, 0}, 18, true));
                line.add(it);
            }
        }
        s.commit();
    }
    return {import_ms, ms_since(t0)};
}

constexpr int BIG_LINES = 999'999;  // with the header's four, 4,000,000 cells
// The line count is not a multiple of five, so there are 199,999 full invoices and a last one with
// four lines.
constexpr int BIG_LINES_PER_INVOICE = 5;
constexpr double MEMORY_BOUND_MB = 400;

// The sheet as compact as the format allows (no cell references, which the reader does not need), so
// that the cell limit is reached before the size limit of a part.
bool write_biggest_workbook(const QString& path) {
    // Cells refer to these strings by position, so the order is fixed: headings at 0 to 3, parties
    // at 4 to 103, item codes at 104 to 303.
    QByteArray shared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const char* h : {"Invoice No.", "Party Name", "Item Code", "Qty"}) shared += QByteArray("<si><t>") + h + "</t></si>";
    for (int p = 0; p < 100; ++p) shared += "<si><t>Party " + QByteArray::number(p) + "</t></si>";
    for (int p = 0; p < PRODUCTS; ++p) shared += "<si><t>" + QStringLiteral("P%1").arg(p, 5, 10, QChar('0')).toLatin1() + "</t></si>";
    shared += "</sst>";
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c></row>";
    // Reserves 96 MB at once, so the string is not copied over and over while about a million rows
    // are appended.
    sheet.reserve(96 << 20);
    for (int i = 0; i < BIG_LINES; ++i) {
        const int invoice = i / BIG_LINES_PER_INVOICE;
        // Row 7 belongs to invoice 1: number 100001, string 5 for Party 1, string 111 for P00007
        // and quantity 3. The invoice number and quantity are plain numbers, while the other two
        // cells are marked as shared strings.
        sheet += "<row><c><v>" + QByteArray::number(100000 + invoice) + "</v></c><c t=\"s\"><v>" + QByteArray::number(4 + invoice % 100) +
                 "</v></c><c t=\"s\"><v>" + QByteArray::number(104 + i % PRODUCTS) + "</v></c><c><v>" + QByteArray::number(1 + i % 5) +
                 "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray book = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                            "<sheet name=\"Invoices\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    // Takes the default limits from the workbook code itself, so the size test below follows any
    // change made to them.
    const workbook::Limits limits;
    std::printf("biggest workbook: sheet part %.1f MB of the %lld MB a part may hold\n", sheet.size() / 1048576.0,
                limits.max_entry_bytes >> 20);
    // Gives up before writing when the sheet part is over the limit, as the run would then no
    // longer measure the cell limit.
    if (sheet.size() > limits.max_entry_bytes) return false;
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), 0);
    if (!z) return false;
    for (const auto& [name, data] : std::vector<std::pair<const char*, const QByteArray*>>{
             {"xl/workbook.xml", &book}, {"xl/_rels/workbook.xml.rels", &rels}, {"xl/sharedStrings.xml", &shared},
             {"xl/worksheets/sheet1.xml", &sheet}}) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(z, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1) != ZIP_OK) return false;
        zipWriteInFileInZip(z, data->constData(), unsigned(data->size()));
        zipCloseFileInZip(z);
    }
    // Closing writes the archive's central directory, without which the parts cannot be found, so
    // its result decides whether the workbook counts as made.
    return zipClose(z, nullptr) == ZIP_OK;
}

// The child: reads and imports the workbook into the prepared company, nothing else.
int import_child(const QString& book, const QString& db, qint64 company) {
    // The child shares nothing with its parent but the files, so it has to select the prepared
    // database itself.
    database::use_database_file(db);
    const auto read = imports::read_records(book, imports::invoice_layout());
    if (!read.ok) {
        std::fprintf(stderr, "child: %s\n", qPrintable(read.error));
        // The exit codes tell the failures apart: 2 for an unreadable workbook, 3 when some
        // invoices failed. The parent treats every code but 0 as a failure.
        return 2;
    }
    const auto run = imports::import_invoices(*read.records, company, owner_of(company));
    std::printf("child: %zu lines read, %d invoices stored, %d failed\n", read.records->size(), run.result.successes,
                run.result.failures);
    std::fflush(stdout);
    return run.result.failures == 0 ? 0 : 3;
}

struct BigFigures {
    double import_ms = 0, reference_ms = 0, peak_mb = 0;
    // Starts as false, so leaving early because the workbook could not be made also ends in a
    // failing exit status.
    bool ok = false;
};

BigFigures biggest(const QTemporaryDir& dir, const char* self) {
    BigFigures out;
    const QString book = dir.filePath("biggest.xlsx");
    if (!write_biggest_workbook(book)) {
        std::fprintf(stderr, "the biggest workbook could not be made\n");
        return out;
    }
    const QString db = dir.filePath("biggest.ov");
    const qint64 company = fresh_company(db);
    add_masters(company);
    // The arguments are turned into bytes before the fork, so the child has nothing left to do but
    // replace itself. The arrays also have to outlive the execl call that reads them.
    const QByteArray book_arg = QFile::encodeName(book), db_arg = QFile::encodeName(db), company_arg = QByteArray::number(company);
    auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Starts this program again through its Linux process link. With the name in front the
        // child sees five arguments, which is the count main tests for.
        execl("/proc/self/exe", self, "--import-child", book_arg.constData(), db_arg.constData(), company_arg.constData(), nullptr);
        // Reached only when execl fails. _exit leaves without flushing the output buffers copied
        // from the parent, which could otherwise print the same text twice.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Waits for this one child and fetches its own resource usage, so the memory figure is not
    // mixed with that of the parent.
    wait4(pid, &status, 0, &usage);
    // The time includes starting the process and Qt in it, not just the import.
    out.import_ms = ms_since(t0);
    out.peak_mb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    // A child ended by a signal has no exit code, so a normal exit is checked first. Being killed
    // for lack of memory thus counts as a failure too.
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!out.ok) std::fprintf(stderr, "the child import failed (status %d)\n", status);

    const qint64 again = fresh_company(db);
    add_masters(again);
    t0 = std::chrono::steady_clock::now();
    {
        Session s;
        database::BulkInsert<Invoice> head(s);
        database::BulkInsert<InvoiceItem> line(s);
        // Only five different quantities occur, so the money is worked out once for each and
        // reused. Line l takes entry l % 5, which matches the workbook's quantity of 1 + l % 5.
        const sales::LineMoney money[5] = {
            sales::line_money(sales::LineNumbers{1, 118, 0, 0, 0}, 18, true), sales::line_money(sales::LineNumbers{2, 118, 0, 0, 0}, 18, true),
            sales::line_money(sales::LineNumbers{3, 118, 0, 0, 0}, 18, true), sales::line_money(sales::LineNumbers{4, 118, 0, 0, 0}, 18, true),
            sales::line_money(sales::LineNumbers{5, 118, 0, 0, 0}, 18, true)};
        for (int i = 0; i < BIG_LINES; i += BIG_LINES_PER_INVOICE) {
            const int invoice = i / BIG_LINES_PER_INVOICE;
            Invoice inv;
            inv.invoice_number = QString::number(100000 + invoice);
            inv.customer_id = 1 + invoice % 100;
            inv.company_id = again;
            head.add(inv);
            for (int l = i; l < std::min(BIG_LINES, i + BIG_LINES_PER_INVOICE); ++l) {
                InvoiceItem it;
                it.invoice_id = *inv.id;
                it.product_id = 1 + l % PRODUCTS;
                it.unit_id = 1;
                sales::store_line_money(it, money[l % 5]);
                line.add(it);
            }
        }
        s.commit();
    }
    out.reference_ms = ms_since(t0);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must come before the directory and the other cases, or the child would run the whole
    // benchmark again and start children of its own.
    if (argc == 5 && QByteArray(argv[1]) == "--import-child") return import_child(argv[2], argv[3], QByteArray(argv[4]).toLongLong());
    // Holds all workbooks and databases and is removed with its contents when main returns, so the
    // child has to finish before that, which the wait in biggest() ensures.
    QTemporaryDir dir;
    const Figures c = customers(dir);
    const Figures i = invoices(dir);
    const BigFigures b = biggest(dir, argv[0]);
    std::printf("import of 10,000 customers %.1f ms | prepared inserts in one transaction %.1f ms | x%.2f\n", c.import_ms,
                c.reference_ms, c.import_ms / c.reference_ms);
    std::printf("import of 10,000 invoice lines %.1f ms | prepared inserts in one transaction %.1f ms | x%.2f\n", i.import_ms,
                i.reference_ms, i.import_ms / i.reference_ms);
    std::printf("import of the biggest workbook (4,000,000 cells) in a child process %.1f ms | prepared inserts in one transaction %.1f ms | x%.2f\n",
                b.import_ms, b.reference_ms, b.import_ms / b.reference_ms);
    std::printf("peak memory of that child %.1f MB | the bound %.1f MB | x%.2f\n", b.peak_mb, MEMORY_BOUND_MB, b.peak_mb / MEMORY_BOUND_MB);
    // A slow import does not fail the run. A failed child or a peak above the bound does, while a
    // peak exactly at the bound still passes.
    return b.ok && b.peak_mb <= MEMORY_BOUND_MB ? 0 : 1;
}
