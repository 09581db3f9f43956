/*
 * Registers the company in the cloud directory and pushes later profile changes there without
 * blocking the window. A click gathers the profile on the GUI thread, sets a busy flag and hands a
 * copy to a worker; its result_ready signal leads back through release to on_registered or
 * on_updated, which clear the flag and report. The two read-only lines double as state: what they
 * show decides the button caption, the replace question and what an update sends. workers_ holds
 * the calls still out, so that the destructor can wait for them.
 */
#include "views/admin/orva_connect_tab.h"

#include "core/admin/settings.h"
#include "core/cloud/cloud_worker.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orva::views {

namespace {
// REGISTER and REREGISTER are captions of the same button: an empty registration line goes with
// the first, a filled one with the second.
const QString REGISTER = QStringLiteral("  Generate Registration ID");
const QString REREGISTER = QStringLiteral("  Re-generate Registration ID");
const QString UPDATE = QStringLiteral("  Update Cloud");

QLineEdit* read_only_line(const QString& placeholder, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setReadOnly(true);
    line->setPlaceholderText(placeholder);
    line->setStyleSheet(QStringLiteral("font-family: monospace; background: #f3f4f6;"));
    return line;
}
}  // namespace

OrvaConnectTab::OrvaConnectTab(QWidget* parent) : SettingsTab(parent) {
    column()->addWidget(_section_title(QStringLiteral("Orva Cloud Registration"), this));
    auto* grid = new QGridLayout;
    code_line = read_only_line(QStringLiteral("Auto-filled on Generate"), this);
    registration_line = read_only_line(QStringLiteral("Not registered yet — click Generate"), this);
    int row = 0;
    // Each tuple carries the address of a button member, so one loop body can build both rows and
    // still leave each button in its own member. The two lines must be created before this, since
    // the tuples copy their pointers.
    for (auto [label, line, copy] : {std::tuple{"Company Code", code_line, &copy_code_btn},
                                     std::tuple{"Registration ID", registration_line, &copy_registration_btn}}) {
        grid->addWidget(_form_label(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(line, row, 1);
        auto* b = new QToolButton(this);
        b->setIcon(fa_icon(QStringLiteral("fa5s.copy")));
        b->setToolTip(QStringLiteral("Copy to clipboard"));
        grid->addWidget(b, row, 2);
        *copy = b;
        // `line = line` makes a copy of the pointer for the closure, because a structured binding
        // cannot be captured by name before C++20.
        connect(b, &QToolButton::clicked, this, [b, line = line] {
            QApplication::clipboard()->setText(line->text());
            b->setIcon(fa_icon(QStringLiteral("fa5s.check"), QColor(0x16, 0xa3, 0x4a)));
            // Passing b as the timer's context drops the callback if the button is destroyed
            // within the 1.5 seconds, so it cannot run on a dead pointer.
            QTimer::singleShot(1500, b, [b] { b->setIcon(fa_icon(QStringLiteral("fa5s.copy"))); });
        });
        ++row;
    }
    column()->addLayout(grid);
    column()->addWidget(new QLabel(QStringLiteral("ℹ  Registration ID is generated once and synced to the cloud.  "
                                                  "Bound to your login email and company code."),
                                   this));
    auto* buttons = new QHBoxLayout;
    register_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.key"), Qt::white), REGISTER, this);
    register_btn->setObjectName(QStringLiteral("primary_btn"));
    update_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.cloud-upload-alt")), UPDATE, this);
    update_btn->setObjectName(QStringLiteral("secondary_btn"));
    update_btn->setToolTip(QStringLiteral("Sync company info changes to the cloud"));
    // Hidden until show_registered finds a registration, as there is nothing to update before
    // that.
    update_btn->setVisible(false);
    buttons->addWidget(register_btn);
    buttons->addWidget(update_btn);
    buttons->addStretch();
    column()->addLayout(buttons);
    column()->addStretch();
    connect(register_btn, &QPushButton::clicked, this, &OrvaConnectTab::register_company);
    connect(update_btn, &QPushButton::clicked, this, &OrvaConnectTab::update_cloud);
}

// Workers are created with the tab as parent and would be deleted with it, so any still running is
// waited for first. A slow cloud call therefore delays the closing of the tab.
OrvaConnectTab::~OrvaConnectTab() {
    for (_CloudWorker* w : workers_) w->wait();
}

// Each button looks only at its own flag, so a running update does not block a registration, nor
// the other way round.
void OrvaConnectTab::gate(bool can_edit, bool can_upload) {
    // A call that has not reported keeps its button disabled, whatever a refresh says.
    register_btn->setEnabled(can_edit && can_upload && !registering_);
    update_btn->setEnabled(can_edit && can_upload && !updating_);
}

// The caption is left alone during a registration because it then shows the progress text.
// on_registered has to clear registering_ before it calls this, or the new caption would not
// appear.
void OrvaConnectTab::show_registered(bool registered) {
    if (!registering_) register_btn->setText(registered ? REREGISTER : REGISTER);
    update_btn->setVisible(registered);
}

void OrvaConnectTab::load(std::optional<qint64> id) {
    // The company is adopted first because the read below goes by company_id.
    adopt(id);
    std::optional<Company> company;
    if (!guarded([&] { company = settings::read_company(company_id); }) || !company) return;
    code_line->setText(company->company_code);
    registration_line->setText(company->registration_id);
    show_registered(!company->registration_id.isEmpty());
    apply_permissions();
}

// start and release both run on the tab's thread, so workers_ needs no lock.
void OrvaConnectTab::start(_CloudWorker* worker) {
    workers_.push_back(worker);
    worker->start();
}

// Called from the worker's own signal, when its thread may not have ended yet. wait() lets it
// finish, the erase keeps the destructor from touching a deleted worker, and deleteLater puts the
// deletion off until the signal handler has returned.
void OrvaConnectTab::release(_CloudWorker* worker) {
    worker->wait();
    workers_.erase(std::remove(workers_.begin(), workers_.end(), worker), workers_.end());
    worker->deleteLater();
}

void OrvaConnectTab::register_company() {
    if (registering_) return;
    const QString email = current_user ? current_user->email : QString();
    std::optional<firebase::CompanyProfile> profile;
    if (!guarded([&] { profile = settings::registration_profile(company_id, email); })) return;
    if (!profile) {
        dialogs::warning(this, QStringLiteral("Required"),
                         QStringLiteral("Please fill and save the Company Details in the 'Company Info' tab first."));
        return;
    }
    // The question is asked only when an id is on show; a first registration goes straight on.
    // Declining leaves everything as it was, since no flag has been set yet.
    if (!registration_line->text().isEmpty() &&
        !dialogs::question(this, QStringLiteral("Re-generate?"),
                           QStringLiteral("A Registration ID already exists:\n%1\n\nGenerating a new one will replace it. Continue?")
                               .arg(registration_line->text())))
        return;
    // A re-generation always draws a new code and a new id.
    profile->company_code.clear();
    profile->registration_id.clear();
    registering_ = true;
    register_btn->setEnabled(false);
    register_btn->setIcon(fa_icon(QStringLiteral("fa5s.spinner"), Qt::white));
    register_btn->setText(QStringLiteral("  Connecting to Firebase..."));
    const firebase::CompanyProfile p = *profile;
    // The id is copied at the click because the tab may show another company by the time the
    // result arrives.
    const qint64 company = company_id;
    // The closure owns a copy of the profile and nothing of the tab, so the worker thread touches
    // no widget. The list holds the registration id first and the code second, and on_registered
    // reads them by that position.
    auto* worker = new _CloudWorker([p] {
        const auto [registration, code] = firebase::register_company_in_firebase(p);
        return QVariant(QStringList{registration, code});
    }, this);
    // With the tab as context the handler runs on the tab's thread. The worker is released first,
    // so it is already off the list when on_registered opens a dialog.
    connect(worker, &_CloudWorker::result_ready, this, [this, worker, company](bool ok, const QVariant& result, const QString& error) {
        release(worker);
        on_registered(company, ok, result, error);
    });
    start(worker);
}

// The flag is cleared before anything else, because gate and show_registered both hold back while
// it is set. Each way out ends in apply_permissions, so that the plain setEnabled(true) here does
// not have the last word.
void OrvaConnectTab::on_registered(qint64 company, bool ok, const QVariant& result, const QString& error) {
    registering_ = false;
    register_btn->setIcon(fa_icon(QStringLiteral("fa5s.key"), Qt::white));
    register_btn->setEnabled(true);
    if (!ok) {
        // A failed call changes neither line, so the caption follows from what is still shown.
        register_btn->setText(registration_line->text().isEmpty() ? REGISTER : REREGISTER);
        dialogs::critical(this, QStringLiteral("Firebase Error"), error);
        apply_permissions();
        return;
    }
    // value() gives an empty string for a missing entry, where indexing would fail.
    const QStringList pair = result.toStringList();
    const QString registration = pair.value(0);
    const QString code = pair.value(1);
    bool stored = false;
    // The registration belongs to the company the call was made for.
    if (!guarded([&] { stored = settings::store_registration(current_user, company, registration, code); }) || !stored) {
        register_btn->setText(registration_line->text().isEmpty() ? REGISTER : REREGISTER);
        apply_permissions();
        return;
    }
    // If company 3 was registered while the tab moved on to company 5, the result is stored under
    // 3 and the lines of 5 stay untouched; only the caption is put back to suit 5.
    if (company == company_id) {
        code_line->setText(code);
        registration_line->setText(registration);
        show_registered(true);
    } else {
        register_btn->setText(registration_line->text().isEmpty() ? REGISTER : REREGISTER);
    }
    // The two-argument arg() fills both places in one pass, so a percent sign inside the first
    // value is not taken for a placeholder.
    dialogs::information(this, QStringLiteral("Registered"),
                         QStringLiteral("Company registered successfully!\n\nRegistration ID : %1\nCompany Code    : %2\n\n"
                                        "Both are now synced to the cloud.")
                             .arg(registration, code));
    apply_permissions();
}

// Sends the saved company details under the code and id shown in the lines, which replace whatever
// the profile carries. No new code or id is drawn, and both must be present.
void OrvaConnectTab::update_cloud() {
    if (updating_) return;
    const QString registration = registration_line->text().trimmed();
    const QString code = code_line->text().trimmed();
    if (registration.isEmpty() || code.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Not Registered"),
                         QStringLiteral("No Registration ID or Company Code found.\nPlease generate a Registration ID first."));
        return;
    }
    std::optional<firebase::CompanyProfile> profile;
    if (!guarded([&] { profile = settings::registration_profile(company_id); })) return;
    if (!profile) {
        dialogs::warning(this, QStringLiteral("Required"), QStringLiteral("Please fill and save the Company Details first."));
        return;
    }
    profile->company_code = code;
    profile->registration_id = registration;
    updating_ = true;
    update_btn->setEnabled(false);
    update_btn->setIcon(fa_icon(QStringLiteral("fa5s.spinner")));
    update_btn->setText(QStringLiteral("  Updating..."));
    const firebase::CompanyProfile p = *profile;
    // There is no value to bring back, so on_updated gets only success or the error text.
    auto* worker = new _CloudWorker([p] {
        firebase::update_company_in_firebase(p);
        return QVariant();
    }, this);
    connect(worker, &_CloudWorker::result_ready, this, [this, worker](bool ok, const QVariant&, const QString& error) {
        release(worker);
        on_updated(ok, error);
    });
    start(worker);
}

// Clears updating_ before apply_permissions, since gate would otherwise keep the button disabled.
void OrvaConnectTab::on_updated(bool ok, const QString& error) {
    updating_ = false;
    update_btn->setIcon(fa_icon(QStringLiteral("fa5s.cloud-upload-alt")));
    update_btn->setEnabled(true);
    update_btn->setText(UPDATE);
    if (ok) dialogs::information(this, QStringLiteral("Updated"), QStringLiteral("Company profile updated on the cloud successfully."));
    else dialogs::critical(this, QStringLiteral("Update Error"), error);
    apply_permissions();
}

}  // namespace orva::views
