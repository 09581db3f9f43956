// The pages a new user meets, in a real window on an X server, at the window's default size and at its
// minimum: a screenshot of each, and a check from the widget geometry that no label, button or input
// is smaller than it needs or cut off outside a scroll area. The test runs itself again under
// xvfb-run, so it needs no display of its own.
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "views/access/signup_view.h"
#include "views/catalog/product_form_view.h"
#include "views/reports/dashboard_content_view.h"
#include "views/shell/main_window.h"
#include "views/shell/workspace_view.h"

#include <QCoreApplication>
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
#include <gtest/gtest.h>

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
void look_at(MainWindow& window, std::initializer_list<QWidget*> parts, const QString& name) {
    settle();
    const QString file = QDir(screenshot_dir())
                             .filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(window.width()).arg(window.height()));
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    for (QWidget* part : parts) {
        const QStringList cramped = orva::testing::cramped_widgets(part);
        EXPECT_TRUE(cramped.isEmpty()) << name.toStdString() << ":\n" << cramped.join('\n').toStdString();
    }
}

void run_on_the_x_server() {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const auto seeded = orva::testing::seed_company(QStringLiteral("ravi"), QStringLiteral("Ravi Traders"));
    for (const QSize size : {QSize(1200, 750), QSize(950, 650)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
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

        // The product form with two further units.
        window.on_login_success(seeded.owner);
        WorkspaceView* ws = window.dashboard_view;
        ASSERT_NE(ws, nullptr);
        auto* navbar = ws->findChild<QFrame*>(QStringLiteral("navbar"));
        QSignalSpy refreshed(ws->dashboard_content, &DashboardContentView::refreshed);
        ws->show_add_product();
        ProductFormView* form = ws->product_form_view;
        QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
        QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->units_scroll->verticalScrollBar()->maximum() == 0; }, 3000))
            << "the two rows do not show whole";
        look_at(window, {form, navbar}, QStringLiteral("product-form"));

        // The dashboard with its figures.
        ws->on_menu_item_triggered(Page::Dashboard);
        if (ws->dashboard_content->is_loading()) ASSERT_TRUE(refreshed.wait(10000));
        look_at(window, {ws->dashboard_content, navbar}, QStringLiteral("dashboard"));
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
    if (!child.waitForFinished(180000)) {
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
