/*
 * Lists customers page by page, with add, import, export, edit and delete, and uploads them in
 * bulk or one by one. The bulk upload runs in a worker while a timer turns the button's icon; the
 * single upload runs directly in the click handler. A non-null upload_worker means a bulk upload
 * is under way: it blocks a second start and keeps the button disabled until _on_upload_finished
 * clears it. Each fetch also rereads whether the company has a code, and apply_permissions turns
 * that and the user's rights into the state of the buttons.
 */
#include "views/parties/customers_view.h"

#include "views/parties/party_list_actions.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace orva::views {

using parties::PartyKind;

namespace {

const QColor UPLOAD_INK(0x1a, 0x6e, 0x38);

PagedListPage::Setup customer_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("customers");
    s.title = QStringLiteral("Customers");
    s.search_placeholder = QStringLiteral("🔍 Search customers by name or phone...");
    using C = PagedListPage::Column;
    // The first five columns use the default sizing of Column; beat, area and zone start at 110
    // pixels and can be dragged.
    s.columns = {C{QStringLiteral("Name")},    C{QStringLiteral("Email")}, C{QStringLiteral("Phone")},
                 C{QStringLiteral("Address")}, C{QStringLiteral("Type")},
                 C{QStringLiteral("Beat"), QHeaderView::Interactive, 110},
                 C{QStringLiteral("Area"), QHeaderView::Interactive, 110},
                 C{QStringLiteral("Zone"), QHeaderView::Interactive, 110}};
    s.plural = QStringLiteral("customers");
    s.singular = QStringLiteral("customer");
    return s;
}

}  // namespace

CustomersView::CustomersView(QWidget* parent) : PagedListPage(customer_setup(), parent) {
    upload_btn = new QPushButton(state_icon(QStringLiteral("fa5s.cloud-upload-alt"), UPLOAD_INK, 16), QStringLiteral(" Upload"), this);
    upload_btn->setStyleSheet(QStringLiteral("font-weight: bold;"));
    upload_btn->setToolTip(QStringLiteral("Upload new customers (not yet uploaded) to Orva Network"));
    // Hidden until a fetch finds that the company has a code; apply_permissions then shows it.
    upload_btn->hide();
    top_bar->addWidget(upload_btn);
    const party_list::TopButtons b = party_list::add_top_buttons(this, QStringLiteral("Add Customer"));
    export_btn = b.export_btn;
    import_btn = b.import_btn;
    add_btn = b.add_btn;

    upload_timer = new QTimer(this);
    upload_timer->setInterval(60);
    connect(upload_timer, &QTimer::timeout, this, &CustomersView::_rotate_upload_icon);
    connect(add_btn, &QPushButton::clicked, this, &CustomersView::add_customer_clicked);
    connect(import_btn, &QPushButton::clicked, this, &CustomersView::import_customers_clicked);
    connect(export_btn, &QPushButton::clicked, this, &CustomersView::_export_excel);
    connect(upload_btn, &QPushButton::clicked, this, &CustomersView::_upload_to_orva);
    // This comes last because a fetch runs apply_permissions, which writes to the four buttons
    // made above.
    load_customers(1);
}

CustomersView::~CustomersView() {
    // The disconnect stops a late result from reaching a page that is being destroyed. The wait is
    // needed because the worker is a child of this page and would otherwise be deleted while still
    // running; closing the page during an upload therefore blocks until the worker ends.
    if (upload_worker) {
        upload_worker->disconnect(this);
        upload_worker->wait();
    }
}

void CustomersView::load_customers(std::optional<qint64> company) { load_rows(company); }

void CustomersView::apply_permissions() {
    PagedListPage::apply_permissions();
    add_btn->setEnabled(can(QStringLiteral("create")));
    import_btn->setEnabled(can(QStringLiteral("import")));
    export_btn->setEnabled(can(QStringLiteral("export")));
    upload_btn->setVisible(company_registered_);
    // A running upload keeps its button until it has reported.
    upload_btn->setEnabled(company_registered_ && can(QStringLiteral("upload")) && !upload_worker);
}

PagedListPage::RowsJob CustomersView::fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) {
    // The company may differ from the last fetch, so registration is read again and the buttons
    // are updated before the rows are fetched.
    company_registered_ = !parties::company_info(company).code.isEmpty();
    apply_permissions();
    // The job captures copies and not `this`, so a later change of company, search or page does
    // not alter a job already handed out.
    return [company, search, page, rows_per_page] {
        return party_list::rows_of(PartyKind::Customer, company, search, page, rows_per_page);
    };
}

void CustomersView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    // The id is copied because the click handlers below run long after the `row` reference has
    // gone.
    const qint64 id = row.id;
    // The row upload sends a customer to the cloud: it asks the upload right, as the bulk upload does.
    QToolButton* up = action_button(cell, QStringLiteral("upload_row_btn"), QStringLiteral("fa5s.cloud-upload-alt"),
                                    QColor(0x16, 0xa3, 0x4a), QStringLiteral("Upload to Cloud"), can(QStringLiteral("upload")));
    QToolButton* edit = action_button(cell, QStringLiteral("edit_row_btn"), QStringLiteral("fa5s.edit"), QColor(0x00, 0x57, 0xb8),
                                      QStringLiteral("Edit"), can(QStringLiteral("edit")));
    QToolButton* del = action_button(cell, QStringLiteral("delete_row_btn"), QStringLiteral("fa5s.trash-alt"),
                                     QColor(0xb9, 0x1c, 0x1c), QStringLiteral("Delete"), can(QStringLiteral("delete")));
    connect(up, &QToolButton::clicked, this, [this, id] { upload_single_customer(id); });
    connect(edit, &QToolButton::clicked, this, [this, id] { emit edit_customer_clicked(id); });
    connect(del, &QToolButton::clicked, this, [this, id] { delete_customer(id); });
}

void CustomersView::delete_customer(qint64 id) {
    party_list::delete_single(this, PartyKind::Customer, id, QStringLiteral("Are you sure you want to delete this customer?"));
}

bool CustomersView::delete_records(const QList<qint64>& ids) {
    return party_list::delete_and_report(this, PartyKind::Customer, ids);
}

void CustomersView::_export_excel() {
    party_list::export_all(this, PartyKind::Customer, QStringLiteral("Export Customers"), QStringLiteral("customers_export.xlsx"));
}

void CustomersView::_upload_to_orva() {
    // The rights and the running worker are checked here as well as on the button, so a direct
    // call cannot start a second upload.
    if (upload_worker || !can(QStringLiteral("upload"))) return;
    const parties::CompanyInfo company = parties::company_info(company_id);
    if (company.code.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Not Registered"),
                         QStringLiteral("Your company is not registered on Orva Network.\nPlease register first via Settings → Orva Connect."));
        return;
    }
    qint64 pending = 0;
    try {
        // Counting first avoids starting a worker with nothing to send, and a database error is
        // reported here before the button changes its look.
        pending = parties::pending_customer_count(company_id);
    } catch (const std::exception& e) {
        database_failed("Reading the customers to upload failed:", e);
        return;
    }
    if (pending == 0) {
        dialogs::information(this, QStringLiteral("Orva Network"),
                             QStringLiteral("All customers are already uploaded to Orva Network. ✅"));
        return;
    }
    upload_btn->setEnabled(false);
    upload_btn->setText(QStringLiteral(" Uploading..."));
    upload_angle = 0;
    upload_timer->start();
    upload_worker = new parties::CustomerOrvaUploadWorker(company_id, company.code, company.name, current_user, this);
    // Queued, so the slot runs from this page's event loop and not inside the worker's emit. The
    // slot waits for the worker to end, which it could not do if it were called on the worker's
    // own thread.
    connect(upload_worker, &parties::CustomerOrvaUploadWorker::result_ready, this, &CustomersView::_on_upload_finished,
            Qt::QueuedConnection);
    upload_worker->start();
}

void CustomersView::_rotate_upload_icon() {
    // Each tick adds 30 degrees and wraps from 330 to 0. At 60 ms a tick, a full turn takes 12
    // ticks, or 720 ms.
    upload_angle = (upload_angle + 30) % 360;
    upload_btn->setIcon(rotated_fa_icon(QStringLiteral("fa5s.sync"), UPLOAD_INK, 16, upload_angle));
}

void CustomersView::_on_upload_finished(int count, const QString& error) {
    if (upload_worker) {
        // The result arrives while the worker may still be returning from its run, so it is waited
        // for before being handed to deleteLater.
        upload_worker->wait();
        upload_worker->deleteLater();
        // Must be null before apply_permissions below, which keeps the upload button disabled as
        // long as a worker is set.
        upload_worker = nullptr;
    }
    upload_timer->stop();
    upload_btn->setText(QStringLiteral(" Upload"));
    upload_btn->setIcon(state_icon(QStringLiteral("fa5s.cloud-upload-alt"), UPLOAD_INK, 16));
    apply_permissions();
    // An error takes precedence over the count: a run that reports both shows only the error.
    if (!error.isEmpty())
        dialogs::critical(this, QStringLiteral("Upload Failed"), QStringLiteral("Upload error:\n") + error);
    else if (count > 0)
        dialogs::information(this, QStringLiteral("Orva Network"),
                             QStringLiteral("Successfully uploaded %1 customer(s) to Orva Network. ✅").arg(count));
    else
        dialogs::information(this, QStringLiteral("Orva Network"), QStringLiteral("No new customers to upload."));
    emit upload_finished();
}

void CustomersView::upload_single_customer(qint64 customer_id) {
    if (!can(QStringLiteral("upload"))) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out, the early returns and the exceptions
    // included; each override needs exactly one restore.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    const parties::CompanyInfo company = parties::company_info(company_id);
    if (company.code.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Upload Failed"),
                         QStringLiteral("Company code not found. Please register company first in Settings."));
        return;
    }
    try {
        const auto found = parties::customers_to_upload(company_id, company, customer_id);
        if (found.empty()) return;  // deleted meanwhile
        firebase::upload_customer_to_firestore(found.front().record);
        // Marked only after the upload has returned without throwing, so a failed customer stays
        // unmarked. The version is the one read together with the uploaded record, not one read
        // again afterwards.
        parties::mark_customer_uploaded(customer_id, found.front().version, company_id, current_user);
        dialogs::information(this, QStringLiteral("Upload Successful"),
                             QStringLiteral("Customer '%1' uploaded successfully to Orva Force!").arg(found.front().record.name));
    } catch (const firebase::FirebaseError& e) {
        // FirebaseError has its own handler ahead of the general one because its text comes from
        // message(), already a QString.
        dialogs::critical(this, QStringLiteral("Upload Failed"), QStringLiteral("Error uploading customer:\n") + e.message());
        return;
    } catch (const std::exception& e) {
        dialogs::critical(this, QStringLiteral("Upload Failed"),
                          QStringLiteral("Error uploading customer:\n") + QString::fromUtf8(e.what()));
        return;
    }
    // Reached only after a successful upload, to show the rows afresh; the failure paths return
    // earlier and leave the list as it is.
    load_customers();
}

}  // namespace orva::views
