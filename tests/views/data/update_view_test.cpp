// The update page against the loopback download location: checks on request and after sign-in,
// and an installer started only after its signature checks, by an owner who agreed.
#include "core/data/update.h"
#include "fakes/fake_download.h"
#include "support/qt_print.h"
#include "support/views/typing.h"
#include "views/data/update_view.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::FakeDownload;

namespace {

using orva::testing::wait_until;

// Exists only in memory; these tests open no database. Passing false gives the same user without
// the owner's right.
User owner(bool is_owner = true) {
    User u;
    u.id = 1;
    u.username = "kiran";
    u.is_owner = is_owner;
    return u;
}

class UpdateViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared settings also leave the automatic check off, which the first half of the quiet
        // check test relies on.
        QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Updates")).clear();
        server.install();
        // Installed well before the server's installer (20 Dec 2026).
        update::store_installed_version(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
        // Replaces the real start of a program. The path is noted before the answer is given, so a
        // failed start is counted in started too; an empty answer means that it worked.
        UpdateView::launcher() = [this](const QString& path) {
            started << path;
            return launch_error;
        };
        UpdateView::can_launch() = [this] { return can_launch; };
        UpdateView::quit_app() = [this] { ++quits; };
    }
    // The hooks are static and hold a pointer to this fixture, so they must be replaced before it
    // is destroyed. The replacements start nothing and quit nothing.
    void TearDown() override {
        UpdateView::launcher() = [](const QString&) { return QStringLiteral("no launcher"); };
        UpdateView::can_launch() = [] { return false; };
        UpdateView::quit_app() = [] {};
    }
    // The check runs in the background, and the button coming back marks its end. A failed
    // assertion here leaves only this helper, not the calling test.
    void check(UpdateView& v) {
        QTest::mouseClick(v.check_btn, Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return v.check_btn->isEnabled(); }));
    }
    // A widget counts as visible only when its window is shown, so callers must show the view and
    // run a check first. The wait covers the question and the launch as well as the transfer.
    void download(UpdateView& v) {
        ASSERT_TRUE(v.download_btn->isVisible());
        QTest::mouseClick(v.download_btn, Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return v.download_btn->isEnabled(); }));
    }
    FakeDownload server;
    dialogs::Recorder rec;
    QStringList started;
    QString launch_error;
    bool can_launch = true;
    int quits = 0;
};

}  // namespace

TEST_F(UpdateViewTest, CheckShowsAnUpdateOrThatTheInstallationIsCurrent) {
    UpdateView v;
    v.set_user(owner());
    v.show();
    // Shown in local time: "01 Jan 2026  05:30 AM" in India.
    const QDateTime installed = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime();
    EXPECT_TRUE(v.installed_label->text().contains(QLocale::c().toString(installed, "dd MMM yyyy  hh:mm AP")));
    // A local time keeps its hour, 20:00 as 08:00 PM, whatever zone the machine is in; the UTC
    // times in this test are converted first.
    EXPECT_EQ(_fmt_dt(QDateTime(QDate(2025, 3, 15), QTime(20, 0), Qt::LocalTime)), "15 Mar 2025  08:00 PM");
    EXPECT_EQ(_fmt_dt(std::nullopt), "Unknown");
    check(v);
    EXPECT_TRUE(v.badge->text().contains("Update Available!"));
    EXPECT_TRUE(v.server_label->text().contains(_fmt_dt(QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5), Qt::UTC))));
    EXPECT_TRUE(v.download_btn->isVisible());

    // Equal to the install time: up to date.
    update::store_installed_version(QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5), Qt::UTC));
    // A new page, made after the stored time was changed. Both times are now 20 Dec 2026 14:30:05
    // UTC, and only a later server time counts as an update.
    UpdateView same;
    same.set_user(owner());
    same.show();
    check(same);
    EXPECT_TRUE(same.badge->text().contains("You're up to date!"));
    EXPECT_FALSE(same.download_btn->isVisible());

    // Uses the page that has just reported being up to date, so the error must replace that result
    // and not stand beside it.
    server.fail(FakeDownload::Failure::NotFound);
    check(same);
    EXPECT_EQ(same.server_label->text(), "Could not reach the server. Please check your internet connection.");
    EXPECT_TRUE(same.badge->text().contains("Error: 404")) << same.badge->text().toStdString();
    EXPECT_FALSE(same.download_btn->isVisible());
}

TEST_F(UpdateViewTest, OnlyOwnersWithAPublisherKeyAreOfferedTheInstall) {
    UpdateView clerk;
    // The stored time is still 1 January, so an update does exist; the missing right alone keeps
    // the button hidden.
    clerk.set_user(owner(false));
    clerk.show();
    check(clerk);
    EXPECT_TRUE(clerk.badge->text().contains("Only an owner can install updates."));
    EXPECT_FALSE(clerk.download_btn->isVisible());

    // Installs the server again without a publisher key. Without a key no signature can be
    // checked, so even an owner gets no download button.
    server.install(false);
    UpdateView keyless;
    keyless.set_user(owner());
    keyless.show();
    check(keyless);
    EXPECT_TRUE(keyless.badge->text().contains("No publisher key is configured"));
    EXPECT_FALSE(keyless.download_btn->isVisible());
}

TEST_F(UpdateViewTest, RefusedDownloadsStartNothingAndKeepTheInstalledVersion) {
    const QString stored = QSettings("OrvaSystem", "Updates").value(update::kInstalledKey).toString();
    for (auto failure : {FakeDownload::Failure::BadSignature, FakeDownload::Failure::WrongDigest,
                         FakeDownload::Failure::Truncated}) {
        // The failure of the previous round is lifted first, so the check succeeds and offers the
        // download; the new failure is set only after that and hits the download alone.
        server.fail(FakeDownload::Failure::None);
        UpdateView v;
        v.set_user(owner());
        v.show();
        check(v);
        server.fail(failure);
        download(v);
        // Only the common beginning is compared, since the rest of the text depends on which
        // failure was met.
        EXPECT_TRUE(v.badge->text().contains("Download failed: ")) << v.badge->text().toStdString();
        EXPECT_TRUE(v.progress_bar->isHidden());
        EXPECT_TRUE(v.check_btn->isEnabled());
    }
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(rec.shown.empty());  // no question about installing was asked
    EXPECT_EQ(QSettings("OrvaSystem", "Updates").value(update::kInstalledKey).toString(), stored);
}

TEST_F(UpdateViewTest, AVerifiedInstallerStartsAfterTheOwnerAgreesAndOnlyThenCountsAsInstalled) {
    UpdateView v;
    v.set_user(owner());
    v.show();
    check(v);
    rec.answer_yes = false;
    download(v);
    // The download was verified and one question asked; the answer no starts nothing and leaves
    // the button ready for the next try.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Install Update");
    EXPECT_TRUE(started.isEmpty());

    // The installer cannot start: the stored version stays, the path is offered.
    rec.answer_yes = true;
    launch_error = "access denied";
    download(v);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(v.badge->text().contains("Could not launch installer: access denied"));
    // The time is written only after a successful start. Had it been stored here, the next check
    // would report the installation as current although nothing was installed.
    EXPECT_EQ(QSettings("OrvaSystem", "Updates").value(update::kInstalledKey).toString(), "2026-01-01T00:00:00+00:00");
    EXPECT_EQ(quits, 0);

    launch_error.clear();
    download(v);
    ASSERT_EQ(started.size(), 2);
    QFile f(started.last());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), server.installer());  // exactly the verified file
    // Each download gets a folder of its own, so a second try cannot overwrite the file handed to
    // the first start.
    EXPECT_NE(QFileInfo(started[0]).absolutePath(), QFileInfo(started[1]).absolutePath());
    // The stored value is the server's time for the installer, not the moment of installing, so
    // the next check compares equal times and offers nothing.
    EXPECT_EQ(QSettings("OrvaSystem", "Updates").value(update::kInstalledKey).toString(), "2026-12-20T14:30:05+00:00");
    EXPECT_EQ(quits, 1);
    for (const QString& p : started) QDir(QFileInfo(p).absolutePath()).removeRecursively();
}

TEST_F(UpdateViewTest, WhereTheInstallerCannotRunThePageSaysSoAfterVerifying) {
    // Read through the hook when the page asks, so setting it before the download is enough. No
    // question follows, because a yes could not be carried out.
    can_launch = false;
    UpdateView v;
    v.set_user(owner());
    v.show();
    check(v);
    download(v);
    EXPECT_TRUE(v.badge->text().contains("signature verified, but this installer runs only on Windows"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(UpdateViewTest, QuietCheckAfterSignIn) {
    // Off: no request at all, neither at sign-in nor at the first showing.
    {
        UpdateView v;
        v.check_on_startup();
        v.show();
        // A request that should not happen cannot be waited for, so the test gives it 100 ms to
        // show up.
        QTest::qWait(100);
        EXPECT_EQ(server.installer_requests(), 0);
    }
    update::set_auto_check(true);
    UpdateView v;
    v.set_user(owner());
    v.check_on_startup();
    // The page is not shown yet, so isVisible would be false; isVisibleTo asks whether the badge
    // would appear once the page is.
    ASSERT_TRUE(wait_until([&] { return v.badge->isVisibleTo(&v); }));
    EXPECT_TRUE(v.badge->text().contains("Update Available!"));
    const int requests = server.installer_requests();
    v.show();  // the first showing does not check again and clear the badge
    QTest::qWait(100);
    EXPECT_EQ(server.installer_requests(), requests);
    EXPECT_TRUE(v.download_btn->isVisible());
}
