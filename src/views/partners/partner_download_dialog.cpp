/*
 * Lets the user pick or type a supplier code, runs one download for it on a worker thread and
 * closes with a status line. start_download takes the code, checks the right and gives a
 * _DownloadWorker a job holding its own copies of the inputs; the worker turns the job's return or
 * exception into result_ready, and on_result retires the worker and reopens the controls. worker_
 * is the shared state: while it is set, a second start is ignored and self-deletion waits. The two
 * concrete dialogs supply only texts, a right's key and a function that turns the core's result
 * into a status text and a stored flag.
 */
#include "views/partners/partner_download_dialog.h"

#include "core/access/user_permission.h"
#include "core/cloud/firebase_service.h"
#include "core/db/database.h"
#include "views/shell/icons.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace orva::views {

_DownloadWorker::_DownloadWorker(Job job, QObject* parent) : QThread(parent), job_(std::move(job)) {}

// An exception that escapes a thread's run would end the program, so failures are turned into a
// result_ready with ok false. The dialog depends on that signal: without it worker_ would stay set
// and the controls locked.
void _DownloadWorker::run() {
    try {
        // The callback runs on this worker thread; emitting a signal from it is what carries the
        // position over to the interface thread. The scale of 100 matches the range of the
        // dialog's bar.
        const Outcome outcome = job_([this](int position, const QString& message) { emit progress(position, 100, message); });
        // ok only means that the job returned. A supplier without products arrives as ok true and
        // stored false, which the dialog shows as a warning and not as an error.
        emit result_ready(true, outcome.stored, outcome.text);
    } catch (const firebase::FirebaseError& e) {
        emit result_ready(false, false, e.message());
    } catch (const partners::DownloadBusy& e) {
        emit result_ready(false, false, QString::fromUtf8(e.what()));
    } catch (const database::DbError& e) {
        // The full what() text goes to stderr, while the user gets the shorter sentence built from
        // reason().
        std::fprintf(stderr, "Partner download failed: %s\n", e.what());
        emit result_ready(false, false, QStringLiteral("The download could not be stored: ") +
                                            QString::fromStdString(e.reason()));
    } catch (const std::exception& e) {
        emit result_ready(false, false, QString::fromUtf8(e.what()));
    }
}

// The parameter texts has been moved from once the body runs, so the body reads texts_. The build
// steps come before wire_signals because the connections need the widgets to exist.
PartnerDownloadDialog::PartnerDownloadDialog(Texts texts, qint64 company, const std::optional<User>& user,
                                             QWidget* parent)
    : QDialog(parent), company_id(company), current_user(user), texts_(std::move(texts)) {
    setWindowTitle(texts_.title);
    setModal(true);
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    build_header(layout);
    build_supplier_card(layout);
    build_progress_area(layout);
    build_status_and_buttons(layout);
    wire_signals();

    // Comes before the check of the right, so that a refusal replaces the no-suppliers hint this
    // call may have set.
    fill_suppliers();
    if (!allowed()) {
        download_btn->setEnabled(false);
        set_status(Level::Error, texts_.refusal);
    }
}

void PartnerDownloadDialog::build_header(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(fa_icon(QStringLiteral("fa5s.cloud-download-alt"), QColor(0x1a, 0x6e, 0x38)).pixmap(28, 28));
    header->addWidget(icon);
    auto* title = new QLabel(texts_.title, this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    header->addWidget(title, 1);
    layout->addLayout(header);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
}

// The connected suppliers to choose from, or a code typed in.
void PartnerDownloadDialog::build_supplier_card(QVBoxLayout* layout) {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    auto* card_layout = new QVBoxLayout(card);
    auto* label = new QLabel(QStringLiteral("Select a Orva-connected supplier or enter a code"), card);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    card_layout->addWidget(label);
    supplier_combo = new QComboBox(card);
    card_layout->addWidget(supplier_combo);
    auto* code_row = new QHBoxLayout;
    code_row->addWidget(new QLabel(QStringLiteral("Or enter Orva code directly:"), card));
    code_input = new QLineEdit(card);
    code_input->setPlaceholderText(QStringLiteral("e.g. 3554032"));
    QFont mono(QStringLiteral("monospace"));
    // Where no font family has the name monospace, the hint makes Qt fall back to a fixed-pitch
    // font.
    mono.setStyleHint(QFont::Monospace);
    code_input->setFont(mono);
    code_row->addWidget(code_input, 1);
    card_layout->addLayout(code_row);
    layout->addWidget(card);
}

// The progress bar and its line, shown only while a download runs.
void PartnerDownloadDialog::build_progress_area(QVBoxLayout* layout) {
    progress_area = new QWidget(this);
    auto* progress_layout = new QVBoxLayout(progress_area);
    progress_layout->setContentsMargins(0, 0, 0, 0);
    progress_bar = new QProgressBar(progress_area);
    progress_bar->setRange(0, 100);
    progress_bar->setTextVisible(true);
    progress_layout->addWidget(progress_bar);
    progress_label = new QLabel(progress_area);
    progress_layout->addWidget(progress_label);
    // Hidden until start_download shows it; on_result changes only the bar's value and leaves the
    // area open.
    progress_area->hide();
    layout->addWidget(progress_area);
}

void PartnerDownloadDialog::build_status_and_buttons(QVBoxLayout* layout) {
    status_label = new QLabel(this);
    status_label->setWordWrap(true);
    // Remote names reach this line: never read as rich text.
    status_label->setTextFormat(Qt::PlainText);
    layout->addWidget(status_label);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("secondary_btn"));
    download_btn = new QPushButton(texts_.button, this);
    download_btn->setObjectName(QStringLiteral("primary_btn"));
    // As the default button it is clicked when Return is pressed in the code field.
    download_btn->setDefault(true);
    buttons->addWidget(cancel_btn);
    buttons->addWidget(download_btn);
    layout->addLayout(buttons);
}

void PartnerDownloadDialog::wire_signals() {
    // Cancel only closes the dialog. A running download is not interrupted and goes on to its end.
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(download_btn, &QPushButton::clicked, this, &PartnerDownloadDialog::start_download);
    // activated fires only on the user's own choice, even of the same entry again, so filling the
    // box does not write into the code field.
    connect(supplier_combo, &QComboBox::activated, this, &PartnerDownloadDialog::on_supplier_chosen);
    // Closing during a download must leave the dialog alive, because on_result still has to run on
    // it; on_result then does the deletion.
    connect(this, &QDialog::finished, this, [this] {
        if (release_ && !worker_) deleteLater();
    });
}

// The worker is a child of the dialog, and a QThread must not be destroyed while it runs.
// Disconnecting first keeps further signals from a half-destroyed dialog; the wait then blocks
// until the job returns.
PartnerDownloadDialog::~PartnerDownloadDialog() {
    if (worker_) {
        worker_->disconnect(this);
        worker_->wait();
    }
}

// Asked anew at each call, since current_user is public and may change while the dialog is open.
bool PartnerDownloadDialog::allowed() const {
    return UserPermission::can(current_user, texts_.module_key, QStringLiteral("download"));
}

void PartnerDownloadDialog::fill_suppliers() {
    // This entry carries no data, so choosing it yields an empty code.
    supplier_combo->addItem(QStringLiteral("— Select a Orva-connected supplier —"));
    QList<partners::PartnerSupplier> suppliers;
    // A failed read leaves the list empty: the user gets the no-suppliers hint and can still type
    // a code.
    try {
        suppliers = partners::partner_suppliers(company_id);
    } catch (const database::DbError& e) {
        std::fprintf(stderr, "Reading the suppliers failed: %s\n", e.what());
    }
    // The bracketed code is for reading only; the bare code, such as 3554032, is stored as the
    // entry's data and is what gets used.
    for (const auto& s : suppliers) supplier_combo->addItem(s.name + QStringLiteral("  [") + s.code + QLatin1Char(']'), s.code);
    if (suppliers.isEmpty()) set_status(Level::Muted, texts_.no_suppliers);
}

void PartnerDownloadDialog::on_supplier_chosen(int index) {
    const QString code = supplier_combo->itemData(index).toString();
    // The code is copied into the field because chosen_code prefers typed text; an older typed
    // code would otherwise win over the new choice. The first entry leaves the field as it is.
    if (!code.isEmpty()) code_input->setText(code);
    set_status(Level::Info, {});
}

QString PartnerDownloadDialog::chosen_code() const {
    const QString typed = code_input->text().trimmed();
    return typed.isEmpty() ? supplier_combo->currentData().toString() : typed;
}

void PartnerDownloadDialog::set_status(Level level, const QString& text) {
    // Indexed by the number of the Level, so the colours must keep the enum's order: Warning is 2
    // and takes #b45309. A new level needs its colour at the same position.
    static const char* colours[] = {"#374151", "#15803d", "#b45309", "#b91c1c", "#6b7280"};
    level_ = level;
    status_label->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colours[int(level)])));
    status_label->setText(text);
}

void PartnerDownloadDialog::set_busy(bool busy) {
    // Going idle does not enable the button for a user without the right.
    download_btn->setEnabled(!busy && allowed());
    download_btn->setText(busy ? QStringLiteral("  Downloading…") : texts_.button);
    supplier_combo->setEnabled(!busy);
    code_input->setEnabled(!busy);
}

void PartnerDownloadDialog::start_download() {
    if (worker_) return;
    // The right is checked here as well: the opener's button may have been enabled for another user.
    if (!allowed()) {
        set_status(Level::Error, texts_.refusal);
        return;
    }
    const QString code = chosen_code();
    if (code.isEmpty()) {
        set_status(Level::Warning, QStringLiteral("⚠  Please select a supplier or enter a Orva code."));
        return;
    }
    set_busy(true);
    progress_area->show();
    progress_bar->setValue(0);
    progress_label->clear();
    set_status(Level::Info, QStringLiteral("Connecting to Orva network…"));
    // The job captures copies, so the worker thread never reads the dialog's members, and a change
    // of company_id or current_user during the run does not affect it.
    const qint64 company = company_id;
    auto download = texts_.download;
    worker_ = new _DownloadWorker(
        [download, code, company, user = current_user](const partners::DownloadProgress& progress) {
            return download(code, company, user, progress);
        },
        this);
    // With the dialog as context the lambda runs on the interface thread, where widgets may be
    // touched.
    connect(worker_, &_DownloadWorker::progress, this, [this](int position, int, const QString& message) {
        progress_bar->setValue(position);
        progress_label->setText(message);
    });
    connect(worker_, &_DownloadWorker::result_ready, this, &PartnerDownloadDialog::on_result);
    // Started only after both connections are made, so that even a job that ends at once is heard.
    worker_->start();
}

void PartnerDownloadDialog::on_result(bool ok, bool stored, const QString& text) {
    _DownloadWorker* worker = worker_;
    // Cleared before download_complete is emitted, so a receiver already sees running() as false
    // and may start again.
    worker_ = nullptr;
    if (worker) {
        // result_ready is emitted from inside run, so the thread may still be finishing; it has to
        // end before the object is deleted.
        worker->wait();
        worker->deleteLater();
    }
    set_busy(false);
    if (!ok) {
        progress_bar->setValue(0);
        set_status(Level::Error, QStringLiteral("❌  ") + text);
    } else {
        progress_bar->setValue(100);
        set_status(stored ? Level::Success : Level::Warning, text);
        if (stored) emit download_complete();
    }
    // Covers a dialog closed during the download, whose finished handler left the deletion to this
    // point.
    if (release_ && !isVisible()) deleteLater();
}

// Must be called before the dialog closes or the download ends, because the flag is looked at only
// in those two moments.
void PartnerDownloadDialog::release_when_done() { release_ = true; }

namespace {

// A non-empty summary counts as proof that something was stored. Errors decide the text only when
// there is no summary, and with neither the supplier simply had nothing to offer.
_DownloadWorker::Outcome products_outcome(const QString& code, qint64 company, const std::optional<User>& user,
                                          const partners::DownloadProgress& p) {
    const partners::ProductDownloadResult r = partners::download_partner_products(code, company, user, p);
    const QString summary = partners::product_summary(r);
    if (!summary.isEmpty()) return {summary, true};
    if (!r.errors.isEmpty())
        return {QStringLiteral("⚠  Nothing was stored.\n\n") + partners::error_lines(r.errors), false};
    return {QStringLiteral("⚠  No products found for this Orva code.\nMake sure the supplier has uploaded their products."),
            false};
}

_DownloadWorker::Outcome schemes_outcome(const QString& code, qint64 company, const std::optional<User>& user,
                                         const partners::DownloadProgress& p) {
    const partners::SchemeDownloadResult r = partners::download_partner_schemes(code, company, user, p);
    const QString summary = partners::scheme_summary(r);
    if (!summary.isEmpty()) return {summary, true};
    if (!r.errors.isEmpty())
        return {QStringLiteral("⚠  No scheme was stored.\n\n") + partners::error_lines(r.errors), false};
    return {QStringLiteral("⚠  No schemes found for this Orva code."), false};
}

}  // namespace

// The texts are matched by position to the fields of Texts. Most are plain strings, so two swapped
// ones would still compile.
DownloadProductsDialog::DownloadProductsDialog(qint64 company, const std::optional<User>& user, QWidget* parent)
    : PartnerDownloadDialog(
          {QStringLiteral("Download Products from Orva Network"), QStringLiteral("  Download Products"),
           QStringLiteral("ℹ  No Orva-connected suppliers found.\nYou can still enter a Orva code manually above."),
           QStringLiteral("products"), QStringLiteral("You do not have permission to download products."),
           products_outcome},
          company, user, parent) {}

DownloadSchemesDialog::DownloadSchemesDialog(qint64 company, const std::optional<User>& user, QWidget* parent)
    : PartnerDownloadDialog(
          {QStringLiteral("Download Schemes from Orva Network"), QStringLiteral("  Download Schemes"),
           QStringLiteral("ℹ  No Orva-connected suppliers found. Enter a Orva code manually above."),
           QStringLiteral("schemes"), QStringLiteral("You do not have permission to download schemes."),
           schemes_outcome},
          company, user, parent) {}

}  // namespace orva::views
