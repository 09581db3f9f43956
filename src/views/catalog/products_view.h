// The product list: search, paging, single and bulk delete, workbook export and the cloud upload.
#pragma once
#include "core/db/models.h"
#include "core/catalog/product_upload.h"
#include "core/catalog/products.h"
#include "views/widgets/paged_list_page.h"

#include <QThread>
#include <functional>
#include <optional>

class QPushButton;
class QTimer;

namespace orva::views {

// Runs one upload job on its own thread and reports once; the result is read after job_done.
class _CloudWorker : public QThread {
    Q_OBJECT
public:
    _CloudWorker(std::function<products::UploadOutcome()> func, QObject* parent = nullptr);
    products::UploadOutcome result;

signals:
    // Not named "finished": that is QThread's own signal.
    void job_done();

protected:
    void run() override;

private:
    std::function<products::UploadOutcome()> func_;
};

// The list itself is the shared paged list: this page adds its buttons, its columns (the warehouse
// column while warehouses are on) and its row buttons.
class ProductsView : public PagedListPage {
    Q_OBJECT
public:
    explicit ProductsView(QWidget* parent = nullptr);
    // Waits for a running upload: its thread must not outlive the page.
    ~ProductsView() override;

    void load_products(std::optional<qint64> company_id = std::nullopt) { load_rows(company_id); }
    void apply_permissions() override;

    void delete_product(qint64 product_id);
    void export_products();
    void upload_products_to_cloud();
    void upload_single_product(qint64 product_id);
    bool upload_running() const { return upload_worker != nullptr; }

    QPushButton* upload_btn = nullptr;
    QPushButton* download_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* import_btn = nullptr;
    QPushButton* add_btn = nullptr;

signals:
    void add_product_clicked();
    void edit_product_clicked(qint64 product_id);
    void import_clicked();
    // The partner download dialog is opened by whoever owns it; this page only asks.
    void download_clicked();
    // The background upload reported (tests and the workspace may wait on it).
    void upload_finished();

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;
    void before_load() override;

private:
    void add_top_buttons();
    void _rotate_upload_icon();
    void _on_upload_finished();
    void show_delete_result(const products::DeleteResult& r, bool one);

    // The row buttons' rights, taken once per load.
    bool may_upload_ = false, may_edit_ = false, may_delete_ = false;
    QTimer* upload_timer = nullptr;
    int upload_angle = 0;
    _CloudWorker* upload_worker = nullptr;
};

}  // namespace orva::views
