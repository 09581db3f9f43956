// The software update page: whether the installer on the download location is newer than this
// installation, and its download, verification and start. Only owners are offered the install.
#pragma once
#include "core/db/models.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orva::update {
class DownloadWorker;
class UpdateCheckWorker;
}  // namespace orva::update

namespace orva::views {

// Installed on / released texts: "15 Mar 2025  08:00 PM" in local time, "Unknown" without a time.
QString _fmt_dt(const std::optional<QDateTime>& dt);
QWidget* _divider();

class UpdateView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateView(QWidget* parent = nullptr);
    ~UpdateView() override;

    void check_on_startup();

    // The signed-in user, handed over by the workspace; only owners may install.
    std::optional<orva::User> current_user;
    void set_user(const std::optional<orva::User>& user) { current_user = user; }

    // Starts the verified installer; empty text on success, else why not. The program's own does so
    // on Windows only; tests put a stand-in in force.
    static std::function<QString(const QString& path)>& launcher();
    // Whether an installer of this kind can run here at all (Windows).
    static std::function<bool()>& can_launch();
    // Ends the program after the installer has started.
    static std::function<void()>& quit_app();

    void _save_auto_check(bool enabled);
    void start_check();
    void on_check_done(const QDateTime& remote_dt, const QString& error);
    void _on_startup_check_done(const QDateTime& remote_dt, const QString& error);
    void start_download();
    void _on_download_progress(int pct);
    void _on_download_finished(const QString& path, const QString& error);

    std::optional<QDateTime> install_time;
    std::optional<QDateTime> server_time;
    bool shown_once = false;
    update::UpdateCheckWorker* check_worker = nullptr;
    update::DownloadWorker* download_worker = nullptr;

    QCheckBox* auto_check;
    QLabel* installed_label;
    QLabel* server_icon;
    QLabel* server_label;
    QLabel* badge;
    QProgressBar* progress_bar;
    QLabel* progress_label;
    QPushButton* check_btn;
    QPushButton* download_btn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFrame* title_band(QWidget* content);
    void build_version_cards(QVBoxLayout* root, QWidget* content);
    void build_actions(QVBoxLayout* root, QWidget* content);
    void show_update_available();
    void set_server_line(const QString& icon, const QColor& colour, const QString& text);
    bool checking() const;
};

}  // namespace orva::views
