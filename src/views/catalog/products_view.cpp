/*
 * Supplies the shared paged list with the product rows, and handles deleting, workbook export and
 * the cloud upload. For a load it gives the base page three pieces: before_load takes the user's
 * rights, fetch_rows returns a job that reads one page of rows, and add_row_actions builds the
 * buttons of a row. The upload of many products reads a snapshot first and sends it on a worker
 * thread while a timer turns the button's icon; the queued job_done signal brings the outcome
 * back. upload_worker is the state these steps share: while it is set, an upload is running and a
 * second one is not started.
 */
#include "views/catalog/products_view.h"

#include "core/db/database.h"
#include "core/catalog/products.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace orva::views {

namespace {

PagedListPage::Column column(const char* title, QHeaderView::ResizeMode mode = QHeaderView::Stretch,
                             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    PagedListPage::Column c;
    c.title = QString::fromUtf8(title);
    c.mode = mode;
    c.align = align;
    return c;
}

// The data columns; the warehouse column shows while the company keeps warehouses.
std::vector<PagedListPage::Column> product_columns(bool warehouses) {
    // The order here is the order in which fetch_rows fills its cells, so a column moved or added
    // here must move there too. Warehouse comes last so that leaving it out shifts no other
    // column: nine columns without it, ten with it.
    std::vector<PagedListPage::Column> cols{column("Name", QHeaderView::ResizeToContents),
                                            column("Code"),
                                            column("Category"),
                                            column("Base Unit"),
                                            column("Company"),
                                            column("Rate"),
                                            column("MRP"),
                                            column("HSN Code", QHeaderView::Stretch, Qt::AlignCenter),
                                            column("GST %", QHeaderView::Stretch, Qt::AlignCenter)};
    if (warehouses) cols.push_back(column("Warehouse"));
    return cols;
}

PagedListPage::Setup products_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("products");
    s.title = QStringLiteral("Products");
    s.search_placeholder = QStringLiteral("🔍 Search products by name or code...");
    // Only the starting set: fetch_rows sends its own columns with each page of rows, once it
    // knows whether the company keeps warehouses.
    s.columns = product_columns(false);
    // The three row buttons are 22 pixels wide each, 66 together, which leaves 14 for the gaps.
    s.actions_width = 80;
    s.plural = QStringLiteral("products");
    s.singular = QStringLiteral("product");
    return s;
}

}  // namespace

// ================================================================ _CloudWorker

_CloudWorker::_CloudWorker(std::function<products::UploadOutcome()> func, QObject* parent)
    : QThread(parent), func_(std::move(func)) {}

// Runs on the worker's own thread. An exception that left run() would end the program, so a failed
// job is turned into an outcome with an error text, which the page shows like any other upload
// error.
void _CloudWorker::run() {
    try {
        result = func_();
    } catch (const std::exception& e) {
        qWarning() << "The upload failed:" << e.what();
        // Emptied first, so that no counts stand beside the error.
        result = {};
        result.error = QStringLiteral("The upload failed.");
    }
    // Emitted last, after success and failure alike: the slot reads result without a lock, so
    // nothing may write to it after this.
    emit job_done();
}

// ================================================================ ProductsView

ProductsView::ProductsView(QWidget* parent) : PagedListPage(products_setup(), parent) {
    // The buttons are made before the first load because apply_permissions uses them without a
    // null check.
    add_top_buttons();
    upload_timer = new QTimer(this);
    upload_timer->setInterval(60);
    connect(upload_timer, &QTimer::timeout, this, &ProductsView::_rotate_upload_icon);
    // The 1 is a company id, not a page number. The load starts in this body because a virtual
    // call made from the base constructor would not reach the overrides of this class.
    load_products(1);
}

void ProductsView::add_top_buttons() {
    upload_btn = new QPushButton(state_icon(QStringLiteral("fa5s.cloud-upload-alt"), QColor(0x1a, 0x6e, 0x38), 16),
                                 QStringLiteral(" Upload"), this);
    download_btn = new QPushButton(state_icon(QStringLiteral("fa5s.cloud-download-alt"), QColor(0x1e, 0x40, 0xaf), 16),
                                   QStringLiteral(" Download"), this);
    export_btn = new QPushButton(state_icon(QStringLiteral("fa5s.file-export"), QColor(0x1a, 0x1f, 0x2e), 16),
                                 QStringLiteral("Export"), this);
    import_btn = new QPushButton(state_icon(QStringLiteral("fa5s.file-import"), QColor(0x1a, 0x1f, 0x2e), 16),
                                 QStringLiteral("Import"), this);
    add_btn = new QPushButton(QStringLiteral("Add Product"), this);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    for (QPushButton* b : {upload_btn, download_btn, export_btn, import_btn, add_btn}) top_bar->addWidget(b);
    // Add, import and download are passed on as this page's own signals for its owner to act on;
    // export and upload are carried out here.
    connect(add_btn, &QPushButton::clicked, this, &ProductsView::add_product_clicked);
    connect(import_btn, &QPushButton::clicked, this, &ProductsView::import_clicked);
    connect(export_btn, &QPushButton::clicked, this, &ProductsView::export_products);
    connect(upload_btn, &QPushButton::clicked, this, &ProductsView::upload_products_to_cloud);
    connect(download_btn, &QPushButton::clicked, this, &ProductsView::download_clicked);
}

ProductsView::~ProductsView() {
    if (upload_worker) {
        // Disconnected first so that the outcome is not delivered to a page being destroyed. The
        // worker is a child of the page and would be deleted with it, and deleting a QThread that
        // still runs aborts the program, hence the wait, which lasts as long as the send does.
        upload_worker->disconnect(this);
        upload_worker->wait();
    }
}

void ProductsView::apply_permissions() {
    add_btn->setEnabled(can(QStringLiteral("create")));
    import_btn->setEnabled(can(QStringLiteral("import")));
    export_btn->setEnabled(can(QStringLiteral("export")));
    // The right alone is not enough: applying the permissions again during an upload must not
    // switch the button back on.
    upload_btn->setEnabled(can(QStringLiteral("upload")) && !upload_worker);
    download_btn->setEnabled(can(QStringLiteral("download")));
    PagedListPage::apply_permissions();
}

PagedListPage::RowsJob ProductsView::fetch_rows(qint64 company, const QString& search, int page, int per_page) {
    // The job captures copies of its arguments and not the page, so it touches no widget or member
    // whenever it is run.
    return [company, search, page, per_page] {
        const bool warehouses = products::warehouse_enabled(company);
        const products::ListPage found = products::list_page(company, search, page, per_page);
        Rows out;
        // The window is worked out from the page that list_page reports, not from the one asked
        // for, so it matches the rows that were found.
        out.window = list_query::window(found.total, found.page, per_page);
        out.columns = product_columns(warehouses);
        out.rows.reserve(found.rows.size());
        for (const auto& p : found.rows) {
            // Same order as product_columns, with the same warehouses flag deciding on the last
            // cell, so cells and titles stay in step.
            QStringList cells{p.name, p.code, p.category, p.base_unit, p.company, p.rate, p.mrp, p.hsn, p.gst};
            if (warehouses) cells << p.warehouse;
            out.rows.push_back(Row{p.id, cells, {}});
        }
        return out;
    };
}

void ProductsView::before_load() {
    may_upload_ = can(QStringLiteral("upload"));
    may_edit_ = can(QStringLiteral("edit"));
    may_delete_ = can(QStringLiteral("delete"));
}

void ProductsView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    auto button = [&](const char* icon, const QColor& color, const char* tip, bool enabled, const char* name) {
        auto* b = new QPushButton(cell->parentWidget());
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(22, 22);
        b->setIcon(state_icon(QString::fromLatin1(icon), color, 12));
        b->setIconSize(QSize(12, 12));
        b->setToolTip(QString::fromLatin1(tip));
        b->setEnabled(enabled);
        cell->addWidget(b);
        return b;
    };
    // Copied out because the handlers run long after this call, when the row reference may no
    // longer be valid.
    const qint64 id = row.id;
    connect(button("fa5s.cloud-upload-alt", QColor(0x16, 0xa3, 0x4a), "Upload to Cloud", may_upload_, "upload_row_btn"),
            &QPushButton::clicked, this, [this, id] { upload_single_product(id); });
    connect(button("fa5s.edit", QColor(0x00, 0x57, 0xb8), "Edit", may_edit_, "edit_row_btn"), &QPushButton::clicked, this,
            [this, id] { emit edit_product_clicked(id); });
    connect(button("fa5s.trash-alt", QColor(0xb9, 0x1c, 0x1c), "Delete", may_delete_, "delete_row_btn"),
            &QPushButton::clicked, this, [this, id] { delete_product(id); });
}

void ProductsView::delete_product(qint64 product_id) {
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"),
                           QStringLiteral("Are you sure you want to delete this product? This cannot be undone.")))
        return;
    try {
        // A refusal is shown by this call and does not throw, so the list below reloads after it
        // as well; only a database error leaves the old rows standing.
        show_delete_result(products::delete_products({product_id}, company_id, current_user), true);
    } catch (const database::DbError& e) {
        database_failed("Deleting the product failed:", e);
        return;
    }
    load_products();
}

// The bulk delete of the ticked rows; the base asks first and reloads after.
bool ProductsView::delete_records(const QList<qint64>& ids) {
    // Refused products still count as a completed run: only an error text gives false. There is no
    // catch here, so a database error passes to the caller.
    const products::DeleteResult r = products::delete_products(ids, company_id, current_user);
    show_delete_result(r, false);
    return r.error.isEmpty();
}

// An error outranks refusals, and a clean delete shows nothing. A single delete gives just the
// reason; a bulk delete puts the number first, so three refusals read "3 product(s) were kept:"
// with the reasons below, one per line.
void ProductsView::show_delete_result(const products::DeleteResult& r, bool one) {
    if (!r.error.isEmpty())
        dialogs::warning(this, QStringLiteral("Cannot Delete"), r.error);
    else if (!r.refused.isEmpty() && one)
        dialogs::warning(this, QStringLiteral("Cannot Delete"), r.refused.join('\n'));
    else if (!r.refused.isEmpty())
        dialogs::warning(this, QStringLiteral("Cannot Delete"),
                         QStringLiteral("%1 product(s) were kept:\n%2").arg(r.refused.size()).arg(r.refused.join('\n')));
}

void ProductsView::export_products() {
    const QString path = dialogs::save_file(this, QStringLiteral("Export Products"), QStringLiteral("products_export.xlsx"),
                                            QStringLiteral("Excel Files (*.xlsx)"));
    if (path.isEmpty()) return;
    const auto r = products::export_products(company_id, path);
    if (!r.ok) {
        dialogs::critical(this, QStringLiteral("Export Error"), QStringLiteral("Failed to export:\n") + r.error);
    } else if (r.products == 0) {
        dialogs::information(this, QStringLiteral("Export"), QStringLiteral("No products to export."));
    } else {
        // The path is filled in last, so a percent sign and digit within it are not taken for a
        // placeholder.
        dialogs::information(this, QStringLiteral("Export Successful"),
                             QStringLiteral("Exported %1 products to:\n%2").arg(r.products).arg(path));
    }
}

void ProductsView::upload_products_to_cloud() {
    if (upload_worker) return;  // one background upload at a time
    products::UploadSnapshot snap;
    try {
        // Read before the thread starts, so database errors and the two early exits below are
        // handled while the button is still untouched.
        snap = products::upload_snapshot(company_id);
        snap.user = current_user;
    } catch (const database::DbError& e) {
        database_failed("Reading the products to upload failed:", e);
        return;
    }
    if (snap.company_code.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Upload Failed"),
                         QStringLiteral("Company code not found. Please register your company first in Settings."));
        return;
    }
    if (snap.products.isEmpty()) {
        dialogs::information(this, QStringLiteral("Upload"), QStringLiteral("No new or updated products to upload."));
        return;
    }
    upload_btn->setEnabled(false);
    upload_btn->setText(QStringLiteral(" Uploading..."));
    upload_angle = 0;
    upload_timer->start();
    // The lambda holds its own copy of the snapshot, so the worker thread reads nothing from the
    // page.
    upload_worker = new _CloudWorker([snap] { return products::send_upload(snap, true); }, this);
    connect(upload_worker, &_CloudWorker::job_done, this, &ProductsView::_on_upload_finished, Qt::QueuedConnection);
    upload_worker->start();
}

void ProductsView::_rotate_upload_icon() {
    // Twelve steps of 30 degrees make a full turn: 330 goes back to 0. At 60 ms a step, that takes
    // about 0.7 seconds.
    upload_angle = (upload_angle + 30) % 360;
    upload_btn->setIcon(rotated_fa_icon(QStringLiteral("fa5s.sync"), QColor(0x1a, 0x6e, 0x38), 16, upload_angle));
}

void ProductsView::_on_upload_finished() {
    _CloudWorker* worker = upload_worker;
    // Cleared before any dialog opens, so upload_running() is already false and the button can be
    // enabled again below.
    upload_worker = nullptr;
    // Copied, since the worker that holds the result is about to be deleted.
    const products::UploadOutcome r = worker ? worker->result : products::UploadOutcome{};
    if (worker) {
        // job_done is emitted from inside run(), so the thread may still be on its way out; it
        // must have ended before the object is deleted.
        worker->wait();
        worker->deleteLater();
    }
    upload_timer->stop();
    upload_btn->setText(QStringLiteral(" Upload"));
    upload_btn->setIcon(state_icon(QStringLiteral("fa5s.cloud-upload-alt"), QColor(0x1a, 0x6e, 0x38), 16));
    upload_btn->setEnabled(can(QStringLiteral("upload")));
    if (!r.error.isEmpty()) {
        dialogs::critical(this, QStringLiteral("Upload Failed"), QStringLiteral("Error uploading products:\n") + r.error);
    } else {
        QString text = QStringLiteral(
                           "✅ Upload Complete\n\nProducts uploaded/updated: %1\nMaster data uploaded: %2\n"
                           "  (categories, units, companies, tax rates)")
                           .arg(r.products)
                           .arg(r.masters);
        // The heading counts all errors but the list stops at ten: with 14 errors it says 14 and
        // shows the first 10.
        if (!r.errors.isEmpty())
            text += QStringLiteral("\n\n⚠️ %1 error(s):\n").arg(r.errors.size()) + r.errors.mid(0, 10).join('\n');
        dialogs::information(this, QStringLiteral("Upload Complete"), text);
    }
    emit upload_finished();
}

// Sends one product on the calling thread, so the page does not respond until the send returns;
// the wait cursor stands for that time.
void ProductsView::upload_single_product(qint64 product_id) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each one set needs one restore; the destructor gives it on every
    // return path.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    products::UploadSnapshot snap;
    try {
        snap = products::upload_snapshot(company_id, product_id);
        snap.user = current_user;
    } catch (const database::DbError& e) {
        database_failed("Reading the product to upload failed:", e);
        return;
    }
    if (snap.company_code.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Upload Failed"),
                         QStringLiteral("Company code not found. Please register company first in Settings."));
        return;
    }
    if (snap.products.isEmpty()) return;  // deleted meanwhile
    const QString name = snap.products.first().toMap().value(QStringLiteral("name")).toString();
    const auto r = products::send_upload(snap, false);
    // One text for both kinds of failure: the error of the whole upload, else the first entry of
    // the error list. value(0) gives an empty string when that list is empty, which means success.
    const QString failure = !r.error.isEmpty() ? r.error : r.errors.value(0);
    if (!failure.isEmpty()) {
        dialogs::critical(this, QStringLiteral("Upload Failed"), QStringLiteral("Error uploading product:\n") + failure);
        return;
    }
    dialogs::information(this, QStringLiteral("Upload Successful"),
                         QStringLiteral("Product '%1' uploaded successfully to Orva Force!").arg(name));
    load_products();
}

}  // namespace orva::views
