// The program as its user meets it on the busy year: sign-in to the dashboard, the longest stall of the
// event loop while each page of the menus opens and fills, and the invoice forms opened new and on a
// stored 50-line invoice (sales and purchase) beside a hand-written read of the rows the form shows:
// the first such opening of the run, with its longest stall, and the openings after it. A timer that
// should fire every 2 ms records how late it comes: that lateness is how long the window froze.
#include "busy_year.h"
#include "hand_scan.h"

#include "core/access/auth.h"
#include "views/purchases/purchase_invoice_form_view.h"
#include "views/sales/invoice_form_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/main_window.h"
#include "views/shell/page_registry.h"
#include "views/shell/workspace_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace orva;
using namespace orva::views;

namespace {

// Runs the event loop for `ms` after `act`, and gives the longest time the loop was held.
double longest_stall(const std::function<void()>& act, int ms) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, (now - last) / 1e6 - 2.0);
        last = now;
    });
    tick.start(2);
    qint64 done = -1;
    QTimer::singleShot(0, [&] {
        last = clock.nsecsElapsed();
        act();
        // The call itself held the loop however long it took.
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, (now - last) / 1e6);
        last = now;
        done = clock.elapsed();
    });
    // The page is given `ms` after the call returns to finish what its workers bring back.
    while (done < 0 || clock.elapsed() < done + ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tick.stop();
    return std::max(worst, 0.0);
}

// A stored invoice of 50 lines, added to a working copy of the busy year.
qint64 add_fifty_line_invoice(qint64 cid) {
    Session s;
    const auto first = database::first<Invoice>(s, QStringLiteral("company_id = ?"), {cid});
    Invoice h = *first;
    h.id.reset();
    h.invoice_number = QStringLiteral("INV-FIFTY");
    const qint64 id = database::insert(s, h);
    int n = 0;
    for (InvoiceItem l : database::select<InvoiceItem>(s, QStringLiteral("invoice_id <= 5"), {}, QStringLiteral("id"))) {
        if (n++ == 50) break;
        l.id.reset();
        l.invoice_id = id;
        database::insert(s, l);
    }
    s.commit();
    return id;
}

// A stored purchase invoice of 50 lines, copied from the first purchases (a few carry batches).
qint64 add_fifty_line_purchase(qint64 cid) {
    Session s;
    const auto first = database::first<PurchaseInvoice>(s, QStringLiteral("company_id = ?"), {cid});
    PurchaseInvoice h = *first;
    h.id.reset();
    h.pi_number = QStringLiteral("PUR-FIFTY");
    const qint64 id = database::insert(s, h);
    int n = 0;
    for (PurchaseInvoiceItem l : database::select<PurchaseInvoiceItem>(s, QStringLiteral("pi_id <= 10"), {}, QStringLiteral("id"))) {
        if (n++ == 50) break;
        l.id.reset();
        l.pi_id = id;
        database::insert(s, l);
    }
    s.commit();
    return id;
}

// What the form shows, read by hand: the pickers' columns of products and parties, the header and its lines.
double ref_form_rows(qint64 cid, std::optional<qint64> invoice) {
    double acc = 0;
    bench::hand_scan("SELECT id, name, code, sale_rate, sale_rate_ex_gst, mrp, tax_percentage, base_unit_id FROM product WHERE company_id = ?",
                     {cid}, [&](const bench::HandRow& r) { acc += r.real(3) + r.bytes(1) + r.bytes(2); });
    bench::hand_scan("SELECT m.product_id, m.unit_id, m.conversion_rate, u.name FROM productmultiunit m JOIN unit u ON u.id = m.unit_id "
                     "JOIN product p ON p.id = m.product_id WHERE p.company_id = ?",
                     {cid}, [&](const bench::HandRow& r) { acc += r.real(2); });
    bench::hand_scan("SELECT id, name, state, customer_type FROM customer WHERE company_id = ?", {cid},
                     [&](const bench::HandRow& r) { acc += r.bytes(1) + r.bytes(2); });
    if (invoice) {
        bench::hand_scan("SELECT * FROM invoice WHERE id = ? AND company_id = ?", {*invoice, cid},
                         [&](const bench::HandRow& r) { acc += r.real(0); });
        bench::hand_scan("SELECT * FROM invoiceitem WHERE invoice_id = ?", {*invoice}, [&](const bench::HandRow& r) { acc += r.real(5); });
    }
    return acc;
}

// What the purchase invoice form shows, read by hand: the pickers' columns of products and suppliers,
// the header, its lines and the batch of each line.
double ref_purchase_rows(qint64 cid, qint64 invoice) {
    double acc = 0;
    bench::hand_scan("SELECT id, name, code, purchase_rate, mrp, tax_percentage, base_unit_id FROM product WHERE company_id = ?",
                     {cid}, [&](const bench::HandRow& r) { acc += r.real(3) + r.bytes(1) + r.bytes(2); });
    bench::hand_scan("SELECT m.product_id, m.unit_id, m.conversion_rate, u.name FROM productmultiunit m JOIN unit u ON u.id = m.unit_id "
                     "JOIN product p ON p.id = m.product_id WHERE p.company_id = ?",
                     {cid}, [&](const bench::HandRow& r) { acc += r.real(2); });
    bench::hand_scan("SELECT id, name, state, state_code FROM supplier WHERE company_id = ?", {cid},
                     [&](const bench::HandRow& r) { acc += r.bytes(1) + r.bytes(2); });
    bench::hand_scan("SELECT * FROM purchaseinvoice WHERE id = ? AND company_id = ?", {invoice, cid},
                     [&](const bench::HandRow& r) { acc += r.real(0); });
    std::vector<std::pair<qint64, QString>> batches;
    bench::hand_scan("SELECT product_id, batch_number FROM purchaseinvoiceitem WHERE pi_id = ?", {invoice}, [&](const bench::HandRow& r) {
        if (r.bytes(1) > 0) batches.emplace_back(r.integer(0), QString::fromUtf8(r.text(1)));
    });
    for (const auto& [product, number] : batches)
        bench::hand_scan("SELECT mfg_date, expiry_date, mrp FROM productbatch WHERE product_id = ? AND batch_number = ? AND company_id = ?",
                         {product, number, cid}, [&](const bench::HandRow& r) { acc += r.real(2) + r.bytes(0); });
    return acc;
}

// The first opening of a document, timed until what it posted has run, and the longest the window
// froze while it opened.
std::pair<double, double> first_opening(const std::function<void()>& open) {
    double ms = 0;
    const double stall = longest_stall(
        [&] {
            QElapsedTimer t;
            t.start();
            open();
            QCoreApplication::processEvents();
            ms = t.nsecsElapsed() / 1e6;
        },
        300);
    return {ms, stall};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString work = QDir::temp().filePath(QStringLiteral("orva_pages_bench_work.ov"));
    QFile::remove(work);
    database::remove_side_files(work);
    QFile::copy(bench::busy_year_file(), work);
    database::use_database_file(work);
    database::create_db_and_tables();
    qint64 cid = 0;
    {
        Session s;
        cid = *database::first<User>(s, QStringLiteral("username = ?"), {bench::OWNER})->company_id;
    }
    const qint64 fifty = add_fifty_line_invoice(cid);
    const qint64 fifty_purchase = add_fifty_line_purchase(cid);
    dialogs::Recorder answers;  // no page may wait on a dialog here

    MainWindow window;
    window.resize(1366, 768);
    window.show();
    QCoreApplication::processEvents();

    // Sign-in: the password check, the hand-over and the dashboard shown with the loop free again.
    QElapsedTimer t;
    t.start();
    const auto signed_in = auth::authenticate_user(bench::OWNER, bench::OWNER_PASSWORD);
    if (!signed_in.user) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    window.on_login_success(*signed_in.user);
    QCoreApplication::processEvents();
    const double signin_ms = t.nsecsElapsed() / 1e6;
    WorkspaceView* ws = window.dashboard_view;

    std::vector<std::pair<QString, double>> stalls;
    // ORVA_PAGES_BENCH_FORMS_ONLY=1 measures the invoice form alone (for a profiler's run).
    const bool forms_only = qEnvironmentVariableIsSet("ORVA_PAGES_BENCH_FORMS_ONLY");
    for (const PageInfo& p : page_registry()) {
        if (forms_only) break;
        if (p.opening != Opening::Load && p.opening != Opening::None) continue;
        if (p.page == Page::Backup || p.page == Page::SalesmanOrders || p.page == Page::OrvaPartners || p.page == Page::Update) continue;
        const double ms = longest_stall([&] { ws->on_menu_item_triggered(p.page); }, 1500);
        stalls.emplace_back(QString::fromLatin1(p.class_name) + (p.page == Page::VendorBalance || p.page == Page::SupplierLedger
                                                                     ? QStringLiteral(" (suppliers)") : QString()),
                            ms);
    }

    // An opening counts until what it posted (layout, polish, the first paint) has run. The first
    // opening of a 50-line document is the user's first after sign-in: the form itself is built then.
    const auto [first_stored, first_stored_stall] = first_opening([&] { ws->show_edit_invoice(fifty); });
    const auto [first_purchase, first_purchase_stall] = first_opening([&] { ws->show_edit_purchase_invoice(fifty_purchase); });
    const double new_form = bench::median_ms([&] { ws->show_add_invoice(); QCoreApplication::processEvents(); }, 7);
    const double new_ref = bench::median_ms([&] { ref_form_rows(cid, std::nullopt); }, 7);
    const double stored_form = bench::median_ms([&] { ws->show_edit_invoice(fifty); QCoreApplication::processEvents(); }, 7);
    const double stored_ref = bench::median_ms([&] { ref_form_rows(cid, fifty); }, 7);
    const double purchase_form =
        bench::median_ms([&] { ws->show_edit_purchase_invoice(fifty_purchase); QCoreApplication::processEvents(); }, 7);
    const double purchase_ref = bench::median_ms([&] { ref_purchase_rows(cid, fifty_purchase); }, 7);

    std::printf("\n");
    for (const auto& [name, ms] : stalls)
        bench::line(qPrintable(QStringLiteral("open %1, longest stall").arg(name)), ms, "target", 100.0);
    bench::line("sign-in to the dashboard", signin_ms, "target", 500.0);
    bench::line("new invoice form open", new_form, "hand-written read of the rows it shows", new_ref);
    bench::line("first stored 50-line invoice open, longest stall", first_stored_stall, "target", 100.0);
    bench::line("first stored 50-line invoice open", first_stored, "hand-written read of the rows it shows", stored_ref);
    bench::line("stored 50-line invoice open", stored_form, "hand-written read of the rows it shows", stored_ref);
    bench::line("first stored 50-line purchase invoice open, longest stall", first_purchase_stall, "target", 100.0);
    bench::line("first stored 50-line purchase invoice open", first_purchase, "hand-written read of the rows it shows",
                purchase_ref);
    bench::line("stored 50-line purchase invoice open", purchase_form, "hand-written read of the rows it shows", purchase_ref);
    window.close();
    QFile::remove(work);
    database::remove_side_files(work);
    return 0;
}
