/*
 * Compares the release time reported by the server with this installation's time, and on request
 * downloads the installer and starts it. A check runs in a worker, begun by the button, the first
 * showing of the page or check_on_startup; its answer sets server_time, the badge and whether the
 * download button appears. A second worker fetches the installer, which is started only after a
 * platform test and a question. Then server_time is stored as the installed version and the
 * program quits. current_user is read when a result is shown, so it has to be set by then.
 */
#include "views/data/update_view.h"
#include "views/shell/captions.h"

#include "core/data/update.h"
#include "views/access/auth_widgets.h"
#include "views/data/drive_sign_in.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orva::views {
namespace {

// Hands back two things: the frame, which the caller places on the page, and through body the
// layout below heading and divider, to which the caller adds its rows.
QFrame* card(const QString& heading, QWidget* parent, QVBoxLayout*& body) {
    auto* c = new QFrame(parent);
    c->setObjectName(QStringLiteral("card"));
    body = new QVBoxLayout(c);
    body->setContentsMargins(20, 16, 20, 16);
    auto* h = new QLabel(heading, c);
    h->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    body->addWidget(h);
    body->addWidget(_divider());
    return c;
}

const QString kUpToDate = QStringLiteral("✅  <b style='color:#1a237e'>You're up to date!</b>  Your installation is the latest version.");

}  // namespace

// A missing time and an invalid one both give "Unknown". The time is converted to the local zone
// first: 18:00 UTC on 15 March 2025 reads "15 Mar 2025  08:00 PM" on a computer at UTC+2. The C
// locale keeps the month in English.
QString _fmt_dt(const std::optional<QDateTime>& dt) {
    if (!dt || !dt->isValid()) return QStringLiteral("Unknown");
    return QLocale::c().toString(dt->toLocalTime(), QStringLiteral("dd MMM yyyy  hh:mm AP"));
}

// Created without a parent; the layout it is added to gives it one, and with that an owner.
QWidget* _divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    return line;
}

// Returns a reference to one function object shared by the whole program, so assigning to
// launcher() replaces it for every page. Callers therefore write launcher()(path): the first call
// fetches the function, the second runs it.
std::function<QString(const QString&)>& UpdateView::launcher() {
    static std::function<QString(const QString&)> start = [](const QString& path) -> QString {
#ifdef Q_OS_WIN
        // A detached process outlives this program, which is about to quit. True means only that
        // the installer process started, not that the installation succeeded.
        if (QProcess::startDetached(path, {QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS")}))
            return {};
        return QStringLiteral("the installer could not be started");
#else
        Q_UNUSED(path);
        return QStringLiteral("this installer runs only on Windows");
#endif
    };
    return start;
}

// Kept apart from launcher so that the page can find out that nothing could be started before it
// asks the user to install.
std::function<bool()>& UpdateView::can_launch() {
#ifdef Q_OS_WIN
    static std::function<bool()> can = [] { return true; };
#else
    static std::function<bool()> can = [] { return false; };
#endif
    return can;
}

// quit only asks the event loop to end, so the caller still returns normally afterwards.
std::function<void()>& UpdateView::quit_app() {
    static std::function<void()> quit = [] { QCoreApplication::quit(); };
    return quit;
}

// The installation time is read once, here, and later checks compare against this value.
UpdateView::UpdateView(QWidget* parent) : QWidget(parent), install_time(update::get_install_time()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* root = new QVBoxLayout(content);
    root->setContentsMargins(30, 20, 30, 20);
    root->setSpacing(14);

    root->addWidget(title_band(content));
    auto_check = new QCheckBox(QStringLiteral("  Automatically check for updates when this page opens"), content);
    // Set before the toggled signal is connected below, so that loading the setting does not write
    // it back.
    auto_check->setChecked(update::auto_check_enabled());
    root->addWidget(auto_check);
    build_version_cards(root, content);
    build_actions(root, content);

    connect(auto_check, &QCheckBox::toggled, this, &UpdateView::_save_auto_check);
    connect(check_btn, &QPushButton::clicked, this, &UpdateView::start_check);
    connect(download_btn, &QPushButton::clicked, this, &UpdateView::start_download);
}

QFrame* UpdateView::title_band(QWidget* content) {
    auto* band = new QFrame(content);
    band->setObjectName(QStringLiteral("update_band"));
    band->setFixedHeight(160);
    // The rules name the frame by its id on purpose. A plain QFrame selector would also match the
    // labels inside, since QLabel derives from QFrame, and each would draw its own gradient.
    band->setStyleSheet(QStringLiteral("QFrame#update_band { border-radius: 12px; background: qlineargradient(x1:0, y1:0, "
                                       "x2:1, y2:1, stop:0 #0d1b2a, stop:0.5 #1a237e, stop:1 #283593); }"
                                       "QFrame#update_band QLabel { color: white; background: transparent; }"));
    auto* band_row = new QHBoxLayout(band);
    band_row->setContentsMargins(24, 16, 24, 16);
    band_row->addWidget(auth_widgets::logo(72, band));
    auto* band_text = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Software Update"), band);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700;"));
    band_text->addWidget(title);
    band_text->addWidget(new QLabel(QStringLiteral("Check if a newer version of Orva System is available"), band));
    band_row->addLayout(band_text, 1);
    return band;
}

// The installed version's card and the server's, with the badge of an available update.
void UpdateView::build_version_cards(QVBoxLayout* root, QWidget* content) {
    // Used for both cards in turn. The second call of card points it at a new layout, so the rows
    // of the first card have to be added before that.
    QVBoxLayout* body = nullptr;
    root->addWidget(card(QStringLiteral("Currently Installed"), content, body));
    auto* installed_row = new QHBoxLayout;
    auto* desktop = new QLabel;
    desktop->setPixmap(fa_icon(QStringLiteral("fa5s.desktop"), QColor(0x1a, 0x23, 0x7e)).pixmap(20, 20));
    installed_row->addWidget(desktop);
    installed_label = new QLabel(QStringLiteral("Installed on:  <b>%1</b>").arg(_fmt_dt(install_time)));
    installed_label->setTextFormat(Qt::RichText);
    installed_row->addWidget(installed_label, 1);
    body->addLayout(installed_row);

    root->addWidget(card(QStringLiteral("Latest Version on Server"), content, body));
    auto* server_row = new QHBoxLayout;
    server_icon = new QLabel;
    server_label = new QLabel;
    server_label->setTextFormat(Qt::RichText);
    server_label->setWordWrap(true);
    server_row->addWidget(server_icon);
    server_row->addWidget(server_label, 1);
    body->addLayout(server_row);
    // Comes after both labels are created, because set_server_line writes to the icon and the text
    // without testing them.
    set_server_line(QStringLiteral("fa5s.cloud"), QColor(0x60, 0x7d, 0x8b),
                    QStringLiteral("Click <b>Check for Updates</b> to fetch the latest version info."));
    badge = new QLabel;
    badge->setTextFormat(Qt::RichText);
    badge->setWordWrap(true);
    badge->hide();
    body->addWidget(badge);
}

// The download progress, the two buttons and the note on what an install does.
void UpdateView::build_actions(QVBoxLayout* root, QWidget* content) {
    progress_bar = new QProgressBar(content);
    // Matches the percentage that _on_download_progress passes on unchanged.
    progress_bar->setRange(0, 100);
    progress_bar->setFixedHeight(10);
    progress_bar->setTextVisible(false);
    progress_label = new QLabel(content);
    progress_label->setAlignment(Qt::AlignCenter);
    progress_bar->hide();
    progress_label->hide();
    root->addWidget(progress_bar);
    root->addWidget(progress_label);

    auto* buttons = new QHBoxLayout;
    check_btn = new QPushButton(QStringLiteral("  Check for Updates"), content);
    check_btn->setObjectName(QStringLiteral("primary_btn"));
    // In a button text Qt takes a single ampersand as the mark of a shortcut key, so this text is
    // put through caption, here and where _on_download_finished restores it.
    download_btn = new QPushButton(caption(QStringLiteral("  Download & Install Update")), content);
    download_btn->setObjectName(QStringLiteral("primary_btn"));
    // Shown only by a check result, and then only to an owner with a publisher key configured.
    download_btn->hide();
    buttons->addWidget(check_btn);
    buttons->addWidget(download_btn);
    buttons->addStretch();
    root->addLayout(buttons);

    auto* note = new QLabel(QStringLiteral("ℹ️  When you click <b>Download &amp; Install Update</b>, the new installer will be "
                                           "downloaded automatically and launched silently. Orva System will restart "
                                           "with the new version — <b>your data is never affected</b>."),
                            content);
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    root->addWidget(note);
    root->addStretch();
}

// Either worker may still be running when the page goes, and a running QThread must not be deleted
// along with its parent.
UpdateView::~UpdateView() { finish_workers(this); }

// The text is rendered as rich text, so callers may pass markup and have to escape whatever comes
// from outside.
void UpdateView::set_server_line(const QString& icon, const QColor& colour, const QString& text) {
    server_icon->setPixmap(fa_icon(icon, colour).pixmap(20, 20));
    server_label->setText(text);
}

// The null test matters: check_worker is empty before the first check and again after a finished
// worker has been deleted.
bool UpdateView::checking() const { return check_worker && check_worker->isRunning(); }

void UpdateView::_save_auto_check(bool enabled) { update::set_auto_check(enabled); }

// Qt calls this at every showing, but only the first may start a check by itself. The flag is set
// even when the box is unticked, so ticking it later does not start a check on the next visit.
void UpdateView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_once) return;
    shown_once = true;
    if (auto_check->isChecked()) start_check();
}

// Does nothing while a check is running, one begun at startup included, since both use
// check_worker. Otherwise the earlier badge and download button are hidden first, so an old result
// never stands beside a pending one.
void UpdateView::start_check() {
    if (checking()) return;
    check_btn->setEnabled(false);
    check_btn->setText(QStringLiteral("  Checking..."));
    badge->hide();
    download_btn->hide();
    set_server_line(QStringLiteral("fa5s.spinner"), QColor(0x60, 0x7d, 0x8b), QStringLiteral("Connecting to server…"));
    check_worker = new update::UpdateCheckWorker(this);
    connect(check_worker, &update::UpdateCheckWorker::result, this, &UpdateView::on_check_done);
    connect(check_worker, &QThread::finished, check_worker, &QObject::deleteLater);
    // The worker deletes itself after finishing, and without this reset checking() would call into
    // a deleted object. The comparison protects a newer check: if a second worker has taken the
    // pointer by the time the first is destroyed, the pointer stays.
    connect(check_worker, &QObject::destroyed, this, [this, w = check_worker] {
        if (check_worker == w) check_worker = nullptr;
    });
    check_worker->start();
}

// The button needs both an owner and a key, but only one reason is given. The missing key comes
// first: a user who is not an owner, on an installation without a key, reads only about the key.
void UpdateView::show_update_available() {
    QString text = QStringLiteral("🔔  <b style='color:#1b5e20'>Update Available!</b>  A newer version has been released "
                                  "after your installation.");
    const bool owner = current_user && current_user->is_owner;
    const bool key = !update::update_settings().public_key.trimmed().isEmpty();
    if (!key) text += QStringLiteral("<br>No publisher key is configured, so this update cannot be verified and is not offered.");
    else if (!owner) text += QStringLiteral("<br>Only an owner can install updates.");
    badge->setText(text);
    badge->show();
    download_btn->setVisible(owner && key);
}

void UpdateView::on_check_done(const QDateTime& remote_dt, const QString& error) {
    check_btn->setEnabled(true);
    check_btn->setText(QStringLiteral("  Check for Updates"));
    // An invalid time without an error text counts as a failure too, and gets a general message
    // below.
    if (!error.isEmpty() || !remote_dt.isValid()) {
        set_server_line(QStringLiteral("fa5s.exclamation-triangle"), QColor(0xc6, 0x28, 0x28),
                        QStringLiteral("Could not reach the server. Please check your internet connection."));
        // The badge shows rich text, so the error is escaped; a "<" in it would otherwise be read
        // as markup.
        badge->setText(QStringLiteral("<span style='color:#c62828'>Error: %1</span>")
                           .arg((error.isEmpty() ? QStringLiteral("Could not read version info from server.") : error)
                                    .toHtmlEscaped()));
        badge->show();
        download_btn->hide();
        return;
    }
    server_time = remote_dt;
    set_server_line(QStringLiteral("fa5s.cloud"), QColor(0x1a, 0x23, 0x7e),
                    QStringLiteral("Server version released:  <b>%1</b>").arg(_fmt_dt(remote_dt)));
    // Without an installation time nothing can be compared, so the download is offered on the same
    // two conditions as in show_update_available; keep the two tests in step. With one, only a
    // strictly later release counts as an update, and an equal time means up to date.
    if (!install_time) {
        badge->setText(QStringLiteral("<span style='color:#e65100'>⚠️  Could not determine your installation date.</span>"));
        badge->show();
        const bool offer = current_user && current_user->is_owner && !update::update_settings().public_key.trimmed().isEmpty();
        download_btn->setVisible(offer);
    } else if (remote_dt > *install_time) {
        show_update_available();
    } else {
        badge->setText(kUpToDate);
        badge->show();
        download_btn->hide();
    }
}

// Reads the stored setting and leaves the buttons and texts alone while it runs. Its answer goes
// to a slot of its own, which speaks up only when there is an update.
void UpdateView::check_on_startup() {
    if (!update::auto_check_enabled()) return;
    check_worker = new update::UpdateCheckWorker(this);
    connect(check_worker, &update::UpdateCheckWorker::result, this, &UpdateView::_on_startup_check_done);
    connect(check_worker, &QThread::finished, check_worker, &QObject::deleteLater);
    connect(check_worker, &QObject::destroyed, this, [this, w = check_worker] {
        if (check_worker == w) check_worker = nullptr;
    });
    check_worker->start();
}

void UpdateView::_on_startup_check_done(const QDateTime& remote_dt, const QString& error) {
    // Errors, an invalid time, an unknown installation time and a release that is not newer all
    // end silently. The test of install_time has to stand before the comparison that dereferences
    // it.
    if (!error.isEmpty() || !remote_dt.isValid() || !install_time || remote_dt <= *install_time) return;
    server_time = remote_dt;
    set_server_line(QStringLiteral("fa5s.cloud"), QColor(0x1a, 0x23, 0x7e),
                    QStringLiteral("Server version released:  <b>%1</b>").arg(_fmt_dt(remote_dt)));
    show_update_available();
    // Counts as the page's first showing. Otherwise opening the page would start another check,
    // which hides the badge and button just set.
    shown_once = true;
}

void UpdateView::start_download() {
    // The button is offered to owners only; the check stands here as well.
    if (!(current_user && current_user->is_owner)) return;
    // Both buttons stay disabled until _on_download_finished, so neither a second download nor a
    // check can be started from the page meanwhile.
    download_btn->setEnabled(false);
    download_btn->setText(QStringLiteral("  Downloading…"));
    check_btn->setEnabled(false);
    // The bar may still hold the value of an earlier download.
    progress_bar->setValue(0);
    progress_bar->show();
    progress_label->setText(QStringLiteral("Starting download…"));
    progress_label->show();
    download_worker = new update::DownloadWorker(this);
    connect(download_worker, &update::DownloadWorker::progress, this, &UpdateView::_on_download_progress);
    connect(download_worker, &update::DownloadWorker::result_ready, this, &UpdateView::_on_download_finished);
    connect(download_worker, &QThread::finished, download_worker, &QObject::deleteLater);
    download_worker->start();
}

void UpdateView::_on_download_progress(int pct) {
    progress_bar->setValue(pct);
    // Only "%1" is replaced and the last percent sign stays as it is, so 42 gives "Downloading
    // update… 42%".
    progress_label->setText(QStringLiteral("Downloading update… %1%").arg(pct));
}

// The buttons and the progress display are reset before anything is decided, so every early return
// leaves a page on which the download can be tried again.
void UpdateView::_on_download_finished(const QString& path, const QString& error) {
    download_btn->setEnabled(true);
    download_btn->setText(caption(QStringLiteral("  Download & Install Update")));
    check_btn->setEnabled(true);
    progress_bar->hide();
    progress_label->hide();
    // An empty path counts as a failure even without an error text, since there would be nothing
    // to start.
    if (!error.isEmpty() || path.isEmpty()) {
        badge->setText(QStringLiteral("<span style='color:#c62828'>Download failed: %1</span>").arg(error.toHtmlEscaped()));
        badge->show();
        return;
    }
    // A download that is not started is not left lying about.
    auto discard = [&path] { QDir(QFileInfo(path).absolutePath()).removeRecursively(); };
    if (!can_launch()()) {
        // Removes the whole folder that holds the installer, not just the file, so the download
        // has to lie in a folder of its own.
        discard();
        badge->setText(QStringLiteral("<span style='color:#1b5e20'>The update was downloaded and its signature verified, "
                                      "but this installer runs only on Windows; nothing was started.</span>"));
        badge->show();
        return;
    }
    if (!dialogs::question(this, QStringLiteral("Install Update"),
                           QStringLiteral("The update was downloaded and its signature checked. Orva System will close "
                                          "while the installer runs.\n\nInstall it now?"))) {
        // Declining deletes the download as well; a later attempt fetches it again.
        discard();
        return;
    }
    progress_label->setText(QStringLiteral("Installing update… Orva System will restart shortly."));
    progress_label->show();
    // An empty text means the installer was started; anything else is the reason it was not.
    const QString failure = launcher()(path);
    if (!failure.isEmpty()) {
        progress_label->hide();
        // The file is kept in this case, because the message gives its path for starting it by
        // hand. Neither the version nor the running program is touched.
        badge->setText(QStringLiteral("<span style='color:#c62828'>Could not launch installer: %1<br>Please run manually: %2</span>")
                           .arg(failure.toHtmlEscaped(), path.toHtmlEscaped()));
        badge->show();
        return;
    }
    // Only an installer that really started makes its version the installed one.
    if (server_time) update::store_installed_version(*server_time);
    // Comes last, as the version has to be stored while the program still runs.
    quit_app()();
}

}  // namespace orva::views
