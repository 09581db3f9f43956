#include "views/catalog/products_view.h"
#include "views/widgets/column_fit.h"

#include "core/db/database.h"
#include "core/catalog/products.h"
#include "core/access/user_permission.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/no_focus_delegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orva::views {

namespace {

const QColor kDisabledIcon(0xa0, 0xa8, 0xb8);

// An icon in its colour, drawn grey while its button is disabled.
QIcon state_icon(const QString& name, const QColor& color, int size = 16) {
    QIcon icon;
    icon.addPixmap(fa_icon(name, color).pixmap(size, size), QIcon::Normal);
    icon.addPixmap(fa_icon(name, kDisabledIcon).pixmap(size, size), QIcon::Disabled);
    return icon;
}

constexpr int kTickColumn = 0;

}  // namespace

// ================================================================ _CloudWorker

_CloudWorker::_CloudWorker(std::function<products::UploadOutcome()> func, QObject* parent)
    : QThread(parent), func_(std::move(func)) {}

void _CloudWorker::run() {
    try {
        result = func_();
    } catch (const std::exception& e) {
        qWarning() << "The upload failed:" << e.what();
        result = {};
        result.error = QStringLiteral("The upload failed.");
    }
    emit job_done();
}

// ================================================================ ProductsView

ProductsView::ProductsView(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);

    auto* top = new QHBoxLayout;
    title_label = new QLabel(QStringLiteral("Products"), this);
    title_label->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    top->addWidget(title_label);
    list_worker = new PageWorker(this);
    busy_label = busy_label_of(list_worker, this);
    top->addWidget(busy_label);
    top->addStretch();
    select_all_check = new QCheckBox(QStringLiteral("Select All"), this);
    select_all_check->hide();
    delete_selected_btn = new QPushButton(QStringLiteral("Delete Selected"), this);
    delete_selected_btn->setIcon(fa_icon(QStringLiteral("fa5s.trash-alt"), Qt::white));
    delete_selected_btn->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #b91c1c; color: white; border: none; padding: 6px 12px; }"
                       "QPushButton:hover { background-color: #991b1b; }"));
    delete_selected_btn->hide();
    upload_btn = new QPushButton(state_icon(QStringLiteral("fa5s.cloud-upload-alt"), QColor(0x1a, 0x6e, 0x38)),
                                 QStringLiteral(" Upload"), this);
    download_btn = new QPushButton(state_icon(QStringLiteral("fa5s.cloud-download-alt"), QColor(0x1e, 0x40, 0xaf)),
                                   QStringLiteral(" Download"), this);
    export_btn = new QPushButton(state_icon(QStringLiteral("fa5s.file-export"), QColor(0x1a, 0x1f, 0x2e)),
                                 QStringLiteral("Export"), this);
    import_btn = new QPushButton(state_icon(QStringLiteral("fa5s.file-import"), QColor(0x1a, 0x1f, 0x2e)),
                                 QStringLiteral("Import"), this);
    add_btn = new QPushButton(QStringLiteral("Add Product"), this);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    for (QWidget* w : std::initializer_list<QWidget*>{select_all_check, delete_selected_btn, upload_btn, download_btn,
                                                      export_btn, import_btn, add_btn})
        top->addWidget(w);
    v->addLayout(top);

    search_input = new QLineEdit(this);
    search_input->setFixedWidth(300);
    search_input->setPlaceholderText(QStringLiteral("🔍 Search products by name or code..."));
    v->addWidget(search_input);

    table = new QTableWidget(this);
    fit_open_columns(table);  // widths the page gives below are the least its columns take
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(32);
    table->setItemDelegate(new NoFocusDelegate(table));
    v->addWidget(table, 1);

    auto* paging = new QHBoxLayout;
    auto nav = [this, paging](const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setFixedSize(30, 30);
        // The sheet's button padding would leave no room for the text in 30 px.
        b->setStyleSheet(QStringLiteral("padding: 0px;"));
        paging->addWidget(b);
        return b;
    };
    first_btn = nav(QStringLiteral("|<"));
    prev_btn = nav(QStringLiteral("<"));
    page_label = new QLabel(QStringLiteral("Page 1 of 1"), this);
    paging->addWidget(page_label);
    next_btn = nav(QStringLiteral(">"));
    last_btn = nav(QStringLiteral(">|"));
    paging->addStretch();
    paging->addWidget(new QLabel(QStringLiteral("Rows per page:"), this));
    rows_combo = new QComboBox(this);
    rows_combo->addItems({QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("25"), QStringLiteral("50")});
    rows_combo->setCurrentIndex(1);
    paging->addWidget(rows_combo);
    v->addLayout(paging);

    upload_timer = new QTimer(this);
    upload_timer->setInterval(60);
    connect(upload_timer, &QTimer::timeout, this, &ProductsView::_rotate_upload_icon);

    connect(search_input, &QLineEdit::textChanged, this, &ProductsView::on_search_changed);
    connect(rows_combo, &QComboBox::currentTextChanged, this, &ProductsView::on_rows_per_page_changed);
    connect(first_btn, &QPushButton::clicked, this, &ProductsView::page_first);
    connect(prev_btn, &QPushButton::clicked, this, &ProductsView::page_prev);
    connect(next_btn, &QPushButton::clicked, this, &ProductsView::page_next);
    connect(last_btn, &QPushButton::clicked, this, &ProductsView::page_last);
    connect(select_all_check, &QCheckBox::stateChanged, this, &ProductsView::toggle_select_all);
    connect(delete_selected_btn, &QPushButton::clicked, this, &ProductsView::delete_selected);
    connect(table, &QTableWidget::itemChanged, this, &ProductsView::_on_item_changed);
    connect(add_btn, &QPushButton::clicked, this, &ProductsView::add_product_clicked);
    connect(import_btn, &QPushButton::clicked, this, &ProductsView::import_clicked);
    connect(export_btn, &QPushButton::clicked, this, &ProductsView::export_products);
    connect(upload_btn, &QPushButton::clicked, this, &ProductsView::upload_products_to_cloud);
    connect(download_btn, &QPushButton::clicked, this, &ProductsView::_open_download_dialog);

    load_products(1);
}

ProductsView::~ProductsView() {
    if (upload_worker) {
        upload_worker->disconnect(this);
        upload_worker->wait();
    }
}

bool ProductsView::can(const char* action) const {
    return current_user && UserPermission::can(current_user, QStringLiteral("products"), QString::fromLatin1(action));
}

void ProductsView::database_failed(const char* what, const std::exception& e) {
    qWarning() << what << e.what();
    dialogs::critical(this, QStringLiteral("Database Error"),
                      QStringLiteral("The products could not be read or changed. Please try again."));
}

void ProductsView::set_user(const std::optional<User>& user) {
    // Another user (or none) is on the page now: a read asked for before is not shown.
    list_worker->follow_user(current_user, user);
    current_user = user;
    apply_permissions();
}

void ProductsView::apply_permissions() {
    add_btn->setEnabled(can("create"));
    import_btn->setEnabled(can("import"));
    export_btn->setEnabled(can("export"));
    upload_btn->setEnabled(can("upload") && !upload_worker);
    download_btn->setEnabled(can("download"));
    const bool may_delete = can("delete");
    table->setColumnHidden(kTickColumn, !may_delete);
    if (!may_delete) {
        QSignalBlocker block(select_all_check);
        select_all_check->setChecked(false);
        select_all_check->hide();
        delete_selected_btn->hide();
    }
}

void ProductsView::load_products(std::optional<qint64> company) {
    if (company) company_id = *company;
    struct Read {
        products::ListPage page;
        bool warehouses = false;
    };
    const qint64 cid = company_id;
    const QString search = search_input->text();
    const int page_no = current_page, per_page = rows_per_page;
    list_worker->start<Read>(
        [cid, search, page_no, per_page] {
            Read r;
            r.warehouses = products::warehouse_enabled(cid);
            r.page = products::list_page(cid, search, page_no, per_page);
            return r;
        },
        [this](const Read& r) { show_products(r.page, r.warehouses); },
        [this](const std::exception& e) { database_failed("Loading the products failed:", e); });
}

void ProductsView::show_products(const products::ListPage& page, bool warehouses) {
    total_pages = page.total_pages;
    current_page = page.page;

    QStringList headers{QString(), QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Category"),
                        QStringLiteral("Base Unit"), QStringLiteral("Company"), QStringLiteral("Rate"),
                        QStringLiteral("MRP"), QStringLiteral("HSN Code"), QStringLiteral("GST %")};
    if (warehouses) headers << QStringLiteral("Warehouse");
    headers << QStringLiteral("Actions");
    const int actions_col = int(headers.size()) - 1;

    QSignalBlocker block(table);
    table->clearContents();
    table->setRowCount(0);
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    auto* h = table->horizontalHeader();
    h->setSectionResizeMode(kTickColumn, QHeaderView::Fixed);
    table->setColumnWidth(kTickColumn, 30);
    h->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (int c = 2; c < actions_col; ++c) h->setSectionResizeMode(c, QHeaderView::Stretch);
    h->setSectionResizeMode(actions_col, QHeaderView::Fixed);
    table->setColumnWidth(actions_col, 80);

    page_label->setText(QStringLiteral("Page %1 of %2").arg(current_page).arg(total_pages));
    first_btn->setEnabled(current_page > 1);
    prev_btn->setEnabled(current_page > 1);
    next_btn->setEnabled(current_page < total_pages);
    last_btn->setEnabled(current_page < total_pages);
    {
        QSignalBlocker b(select_all_check);
        select_all_check->setChecked(false);
    }
    select_all_check->hide();
    delete_selected_btn->hide();

    const bool may_upload = can("upload"), may_edit = can("edit"), may_delete = can("delete");
    table->setRowCount(int(page.rows.size()));
    for (int r = 0; r < int(page.rows.size()); ++r) {
        const auto& p = page.rows[size_t(r)];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        tick->setData(Qt::UserRole, p.id);
        table->setItem(r, kTickColumn, tick);
        auto put = [&](int col, const QString& text, bool centred = false) {
            auto* item = new QTableWidgetItem(text);
            if (centred) item->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, col, item);
        };
        put(1, p.name);
        put(2, p.code);
        put(3, p.category);
        put(4, p.base_unit);
        put(5, p.company);
        put(6, p.rate);
        put(7, p.mrp);
        put(8, p.hsn, true);
        put(9, p.gst, true);
        if (warehouses) put(10, p.warehouse);

        auto* cell = new QWidget(table);
        cell->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(4, 3, 4, 3);
        row->setSpacing(4);
        auto button = [&](const char* icon, const QColor& color, const char* tip, bool enabled,
                          std::function<void()> handler, const char* name) {
            auto* b = new QPushButton(cell);
            b->setObjectName(QString::fromLatin1(name));
            b->setFixedSize(22, 22);
            b->setIcon(state_icon(QString::fromLatin1(icon), color, 12));
            b->setIconSize(QSize(12, 12));
            b->setToolTip(QString::fromLatin1(tip));
            b->setStyleSheet(QStringLiteral("padding: 0px;"));
            b->setEnabled(enabled);
            connect(b, &QPushButton::clicked, this, handler);
            row->addWidget(b);
        };
        button("fa5s.cloud-upload-alt", QColor(0x16, 0xa3, 0x4a), "Upload to Cloud", may_upload,
               make_upload_handler(p.id), "upload_row_btn");
        button("fa5s.edit", QColor(0x00, 0x57, 0xb8), "Edit", may_edit, make_edit_handler(p.id), "edit_row_btn");
        button("fa5s.trash-alt", QColor(0xb9, 0x1c, 0x1c), "Delete", may_delete, make_delete_handler(p.id),
               "delete_row_btn");
        table->setCellWidget(r, actions_col, cell);
    }
    apply_permissions();
}

void ProductsView::on_search_changed() {
    current_page = 1;
    load_products();
}

void ProductsView::on_rows_per_page_changed(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n <= 0) return;
    rows_per_page = n;
    current_page = 1;
    load_products();
}

void ProductsView::page_first() {
    current_page = 1;
    load_products();
}

void ProductsView::page_prev() {
    if (current_page > 1) --current_page;
    load_products();
}

void ProductsView::page_next() {
    if (current_page < total_pages) ++current_page;
    load_products();
}

void ProductsView::page_last() {
    current_page = total_pages;
    load_products();
}

QList<qint64> ProductsView::ticked_ids() const {
    QList<qint64> out;
    for (int r = 0; r < table->rowCount(); ++r)
        if (auto* item = table->item(r, kTickColumn); item && item->checkState() == Qt::Checked)
            out << item->data(Qt::UserRole).toLongLong();
    return out;
}

void ProductsView::toggle_select_all(int state) {
    {
        QSignalBlocker block(table);
        for (int r = 0; r < table->rowCount(); ++r)
            if (auto* item = table->item(r, kTickColumn))
                item->setCheckState(state == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    }
    table->viewport()->update();
    _update_selection_ui();
}

void ProductsView::_on_item_changed(QTableWidgetItem* item) {
    if (item && item->column() == kTickColumn) _update_selection_ui();
}

void ProductsView::_update_selection_ui() {
    const int n = int(ticked_ids().size());
    if (!can("delete") || n == 0) {
        select_all_check->hide();
        delete_selected_btn->hide();
        return;
    }
    select_all_check->show();
    delete_selected_btn->setText(QStringLiteral("Delete Selected (%1)").arg(n));
    delete_selected_btn->show();
}

void ProductsView::delete_product(qint64 product_id) {
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"),
                           QStringLiteral("Are you sure you want to delete this product? This cannot be undone.")))
        return;
    products::DeleteResult r;
    try {
        r = products::delete_products({product_id}, company_id, current_user);
    } catch (const database::DbError& e) {
        database_failed("Deleting the product failed:", e);
        return;
    }
    if (!r.error.isEmpty()) dialogs::warning(this, QStringLiteral("Cannot Delete"), r.error);
    else if (!r.refused.isEmpty()) dialogs::warning(this, QStringLiteral("Cannot Delete"), r.refused.join('\n'));
    load_products();
}

void ProductsView::delete_selected() {
    const QList<qint64> ids = ticked_ids();
    if (ids.isEmpty()) {
        dialogs::information(this, QStringLiteral("Delete Selected"), QStringLiteral("No products selected."));
        return;
    }
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"),
                           QStringLiteral("Are you sure you want to delete %1 selected product(s)?\nThis cannot be undone.")
                               .arg(ids.size())))
        return;
    products::DeleteResult r;
    try {
        r = products::delete_products(ids, company_id, current_user);
    } catch (const database::DbError& e) {
        database_failed("Deleting the products failed:", e);
        return;
    }
    if (!r.error.isEmpty())
        dialogs::warning(this, QStringLiteral("Cannot Delete"), r.error);
    else if (!r.refused.isEmpty())
        dialogs::warning(this, QStringLiteral("Cannot Delete"),
                         QStringLiteral("%1 product(s) were kept:\n%2").arg(r.refused.size()).arg(r.refused.join('\n')));
    load_products();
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
        dialogs::information(this, QStringLiteral("Export Successful"),
                             QStringLiteral("Exported %1 products to:\n%2").arg(r.products).arg(path));
    }
}

void ProductsView::upload_products_to_cloud() {
    if (upload_worker) return;  // one background upload at a time
    products::UploadSnapshot snap;
    try {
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
    upload_worker = new _CloudWorker([snap] { return products::send_upload(snap, true); }, this);
    connect(upload_worker, &_CloudWorker::job_done, this, &ProductsView::_on_upload_finished, Qt::QueuedConnection);
    upload_worker->start();
}

void ProductsView::_rotate_upload_icon() {
    upload_angle = (upload_angle + 30) % 360;
    upload_btn->setIcon(rotated_fa_icon(QStringLiteral("fa5s.sync"), QColor(0x1a, 0x6e, 0x38), 16, upload_angle));
}

void ProductsView::_on_upload_finished() {
    _CloudWorker* worker = upload_worker;
    upload_worker = nullptr;
    const products::UploadOutcome r = worker ? worker->result : products::UploadOutcome{};
    if (worker) {
        worker->wait();
        worker->deleteLater();
    }
    upload_timer->stop();
    upload_btn->setText(QStringLiteral(" Upload"));
    upload_btn->setIcon(state_icon(QStringLiteral("fa5s.cloud-upload-alt"), QColor(0x1a, 0x6e, 0x38)));
    upload_btn->setEnabled(can("upload"));
    if (!r.error.isEmpty()) {
        dialogs::critical(this, QStringLiteral("Upload Failed"), QStringLiteral("Error uploading products:\n") + r.error);
    } else {
        QString text = QStringLiteral(
                           "✅ Upload Complete\n\nProducts uploaded/updated: %1\nMaster data uploaded: %2\n"
                           "  (categories, units, companies, tax rates)")
                           .arg(r.products)
                           .arg(r.masters);
        if (!r.errors.isEmpty())
            text += QStringLiteral("\n\n⚠️ %1 error(s):\n").arg(r.errors.size()) + r.errors.mid(0, 10).join('\n');
        dialogs::information(this, QStringLiteral("Upload Complete"), text);
    }
    emit upload_finished();
}

void ProductsView::upload_single_product(qint64 product_id) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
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
    const QString failure = !r.error.isEmpty() ? r.error : r.errors.value(0);
    if (!failure.isEmpty()) {
        dialogs::critical(this, QStringLiteral("Upload Failed"), QStringLiteral("Error uploading product:\n") + failure);
        return;
    }
    dialogs::information(this, QStringLiteral("Upload Successful"),
                         QStringLiteral("Product '%1' uploaded successfully to Orva Force!").arg(name));
    load_products();
}

void ProductsView::_open_download_dialog() { emit download_clicked(); }

std::function<void()> ProductsView::make_edit_handler(qint64 id) {
    return [this, id] { emit edit_product_clicked(id); };
}
std::function<void()> ProductsView::make_delete_handler(qint64 id) {
    return [this, id] { delete_product(id); };
}
std::function<void()> ProductsView::make_upload_handler(qint64 id) {
    return [this, id] { upload_single_product(id); };
}

}  // namespace orva::views
