// The pages a new user meets, in a real window on an X server, at the window's default size and at its
// minimum: a screenshot of each, and a check from the widget geometry that no label, button or input
// is smaller than it needs or cut off outside a scroll area, that every text shows whole, and that no
// page needs a horizontal scroll bar at the default size. The test runs itself again under xvfb-run,
// so it needs no display of its own.
#include "support/books_year.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "views/access/signup_view.h"
#include "views/catalog/product_form_view.h"
#include "views/reports/dashboard_content_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/main_window.h"
#include "views/shell/page_registry.h"
#include "views/shell/workspace_view.h"

#include "core/access/auth.h"

#include <QCoreApplication>
#include <QFutureWatcherBase>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace orva;
using namespace orva::views;

namespace {

const char* kChildFlag = "ORVA_XVFB_CHILD";

// Where the screenshots go: ORVA_SCREENSHOT_DIR when set, else a folder in the temporary directory.
QString screenshot_dir() {
    QString dir = qEnvironmentVariable("ORVA_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("orva-screens"));
    QDir().mkpath(dir);
    return dir;
}

void settle() {
    for (int i = 0; i < 5; ++i) QTest::qWait(20);
}

// Checks the parts of one page as shown (the page, and the navigation bar above it) and keeps its picture.
void look_at(MainWindow& window, std::initializer_list<QWidget*> parts, const QString& name, bool whole_width = false) {
    settle();
    const QString file = QDir(screenshot_dir())
                             .filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(window.width()).arg(window.height()));
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    for (QWidget* part : parts) {
        QStringList faults = orva::testing::cramped_widgets(part) + orva::testing::unreadable_texts(part);
        if (whole_width) faults += orva::testing::scrolled_sideways(part);
        faults.removeDuplicates();
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n" << faults.join('\n').toStdString();
    }
}

// Waits until no read that the page started on a worker is still running.
void wait_for_workers(QWidget* page) {
    (void)QTest::qWaitFor(
        [page] {
            for (const QFutureWatcherBase* w : page->findChildren<QFutureWatcherBase*>())
                if (w->isRunning()) return false;
            return true;
        },
        20000);
}

User owner_of(qint64 company_id) {
    Session s;
    User u;
    u.username = QStringLiteral("books");
    u.email = QStringLiteral("books@example.com");
    u.full_name = QStringLiteral("Ravi Kumar");
    u.hashed_password = auth::hash_password(QStringLiteral("secret"));
    u.company_id = company_id;
    u.is_owner = true;
    database::insert(s, u);
    s.commit();
    return u;
}

void run_on_the_x_server() {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const orva::testing::BooksYear books;
    const User owner = owner_of(books.cid);
    for (const QSize size : {QSize(1200, 750), QSize(950, 650)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const bool default_size = size == QSize(1200, 750);
        MainWindow window;
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.size(), size);

        // Sign-up, with its error line showing.
        window.stacked_widget->setCurrentWidget(window.signup_view);
        QTest::mouseClick(window.signup_view->signup_btn, Qt::LeftButton);
        ASSERT_TRUE(window.signup_view->error_label->isVisible());
        look_at(window, {window.signup_view}, QStringLiteral("signup"));

        window.on_login_success(owner);
        WorkspaceView* ws = window.dashboard_view;
        ASSERT_NE(ws, nullptr);
        auto* navbar = ws->findChild<QFrame*>(QStringLiteral("navbar"));
        // The menus' entries are captions too.
        const QStringList menus = orva::testing::unreadable_texts(navbar);
        EXPECT_TRUE(menus.isEmpty()) << menus.join('\n').toStdString();

        // The product form with two further units.
        ws->show_add_product();
        ProductFormView* form = ws->product_form_view;
        QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
        QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->units_scroll->verticalScrollBar()->maximum() == 0; }, 3000))
            << "the two rows do not show whole";
        look_at(window, {form, navbar}, QStringLiteral("product-form"), default_size);

        // Every page of the workspace as its menu entry or its route opens it, over a year of records.
        const std::map<Page, std::function<void()>> routes = {
            {Page::ProductForm, [&] { ws->show_edit_product(*books.products[0].id); }},
            {Page::ImportProducts, [&] { ws->show_import_products(); }},
            {Page::CustomerForm, [&] { ws->show_edit_customer(*books.customers[0].id); }},
            {Page::InvoiceForm, [&] { ws->show_edit_invoice(*books.invoices[0].id); }},
            {Page::InvoicePrintPreview, [&] { ws->show_invoice_print_preview(*books.invoices[0].id); }},
            {Page::SalesOrderForm, [&] { ws->show_edit_sales_order(*books.orders[0].id); }},
            {Page::SalesOrderPrintPreview, [&] { ws->show_so_print_preview(*books.orders[0].id); }},
            {Page::PurchaseOrderForm, [&] { ws->show_edit_purchase_order(*books.purchase_orders[0].id); }},
            {Page::PurchaseOrderPrintPreview, [&] { ws->show_po_print_preview(*books.purchase_orders[0].id); }},
            {Page::PurchaseInvoiceForm, [&] { ws->show_edit_purchase_invoice(*books.purchases[0].id); }},
            {Page::PurchaseInvoicePrintPreview, [&] { ws->show_pi_print_preview(*books.purchases[0].id); }},
            {Page::SupplierForm, [&] { ws->show_add_supplier(); }},
            {Page::PaymentForm, [&] { ws->show_edit_payment(*books.payments[0].id); }},
            {Page::CreditNoteAmountForm, [&] { ws->show_add_credit_note(QStringLiteral("Credit Note"), QStringLiteral("Amount")); }},
            {Page::CreditNoteProductsForm, [&] { ws->show_add_credit_note(QStringLiteral("Credit Note"), QStringLiteral("Products")); }},
            {Page::CreditNotePrintPreview, [&] { ws->show_cn_print_preview(*books.notes[0].id); }},
            {Page::FundTransferForm, [&] { ws->show_edit_fund_transfer(*books.transfers[0].id); }},
            {Page::PaymentPrintPreview, [&] { ws->show_payment_print_preview(*books.payments[0].id); }},
            {Page::ContraPrintPreview, [&] { ws->show_contra_print_preview(*books.transfers[0].id); }},
            {Page::ImportCustomers, [&] { ws->show_import_customers(); }},
            {Page::ImportSuppliers, [&] { ws->show_import_suppliers(); }},
            {Page::ExpenseForm, [&] { ws->show_edit_expense(*books.expenses[0].id); }},
            {Page::ExpensePrintPreview, [&] { ws->show_expense_print_preview(*books.expenses[0].id); }},
            {Page::ImportInvoices, [&] { ws->show_import_invoices(); }},
        };
        dialogs::Recorder answers;  // nothing a page asks on opening waits for a user
        for (const PageInfo& p : page_registry()) {
            SCOPED_TRACE(p.class_name);
            if (const auto route = routes.find(p.page); route != routes.end()) route->second();
            else ws->on_menu_item_triggered(p.page);
            ASSERT_EQ(ws->current_index(), p.page) << "the page did not open";
            QWidget* page = ws->page(p.page);
            wait_for_workers(page);
            look_at(window, {page}, QStringLiteral("%1-%2").arg(p.index(), 2, 10, QLatin1Char('0')).arg(QString::fromLatin1(p.class_name)),
                    default_size);
        }
        look_at(window, {navbar}, QStringLiteral("navbar"));
    }
}

class Screens : public orva::testing::DbTest {};

TEST_F(Screens, PagesFitAtTheDefaultAndTheMinimumWindowSize) {
    if (qEnvironmentVariableIsSet(kChildFlag)) {
        run_on_the_x_server();
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed: the pages are not looked at on a real X server here";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
    env.remove(QStringLiteral("DISPLAY"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24"),
                       QCoreApplication::applicationFilePath(),
                       QStringLiteral("--gtest_filter=Screens.PagesFitAtTheDefaultAndTheMinimumWindowSize")});
    if (!child.waitForStarted(10000)) GTEST_SKIP() << "xvfb-run could not be started";
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the run on the X server did not end";
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    std::printf("screenshots in %s\n", qPrintable(screenshot_dir()));
}

}  // namespace
