// The shared frame of the partner download dialogs: choose a supplier's cloud code or type one, run
// the download on a worker thread behind a progress bar, and end with a status line. The products and
// schemes dialogs differ only in their texts, the right they need and the core download they run.
#pragma once
#include "core/db/models.h"
#include "core/partners/partner_download.h"

#include <QDialog>
#include <QThread>
#include <QVariant>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orva::views {

// One download on its own thread. The job opens its own database session there; it never touches
// a widget. Progress and the result reach the dialog queued, on the interface thread.
class _DownloadWorker : public QThread {
    Q_OBJECT
public:
    // The job's result: the status text and whether anything was stored.
    struct Outcome {
        QString text;
        bool stored = false;
    };
    using Job = std::function<Outcome(const partners::DownloadProgress&)>;
    _DownloadWorker(Job job, QObject* parent);

signals:
    void progress(int position, int scale, const QString& message);
    // ok with the outcome's text, or not ok with the error that ended the download.
    void result_ready(bool ok, bool stored, const QString& text);

protected:
    void run() override;

private:
    Job job_;
};

class PartnerDownloadDialog : public QDialog {
    Q_OBJECT
public:
    ~PartnerDownloadDialog() override;

    qint64 company_id = 1;
    std::optional<User> current_user;

    QComboBox* supplier_combo = nullptr;
    QLineEdit* code_input = nullptr;
    QWidget* progress_area = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_label = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* download_btn = nullptr;

    // The trimmed typed code, else the chosen supplier's code.
    QString chosen_code() const;
    void start_download();
    bool running() const { return worker_ != nullptr; }
    // The dialog deletes itself once it is closed and no download runs any more.
    void release_when_done();

    enum class Level { Info, Success, Warning, Error, Muted };
    void set_status(Level level, const QString& text);
    Level status_level() const { return level_; }

signals:
    void download_complete();

protected:
    struct Texts {
        QString title;         // window title and header
        QString button;        // the download button's text
        QString no_suppliers;  // the status when the company has no supplier with a code
        QString module_key;    // whose "download" right the dialog needs
        QString refusal;       // the status without that right
        // Runs on the worker: the download into the company, its status text and whether it stored.
        std::function<_DownloadWorker::Outcome(const QString& code, qint64 company_id, const std::optional<User>& user,
                                               const partners::DownloadProgress&)>
            download;
    };
    PartnerDownloadDialog(Texts texts, qint64 company_id, const std::optional<User>& user, QWidget* parent);

private:
    // The steps that build the dialog, top to bottom.
    void build_header(QVBoxLayout* layout);
    void build_supplier_card(QVBoxLayout* layout);
    void build_progress_area(QVBoxLayout* layout);
    void build_status_and_buttons(QVBoxLayout* layout);
    void wire_signals();

    bool allowed() const;
    void fill_suppliers();
    void on_supplier_chosen(int index);
    void on_result(bool ok, bool stored, const QString& text);
    void set_busy(bool busy);

    Texts texts_;
    Level level_ = Level::Info;
    _DownloadWorker* worker_ = nullptr;
    bool release_ = false;
};

class DownloadProductsDialog : public PartnerDownloadDialog {
    Q_OBJECT
public:
    explicit DownloadProductsDialog(qint64 company_id = 1, const std::optional<User>& user = std::nullopt,
                                    QWidget* parent = nullptr);
};

class DownloadSchemesDialog : public PartnerDownloadDialog {
    Q_OBJECT
public:
    explicit DownloadSchemesDialog(qint64 company_id = 1, const std::optional<User>& user = std::nullopt,
                                   QWidget* parent = nullptr);
};

}  // namespace orva::views
