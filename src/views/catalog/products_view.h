// The product list: search, paging, single and bulk delete, workbook export and the cloud upload.
#pragma once
#include "core/db/models.h"
#include "core/catalog/product_upload.h"
#include "core/catalog/products.h"
#include "views/widgets/page_worker.h"

#include <QThread>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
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

class ProductsView : public QWidget {
    Q_OBJECT
public:
    explicit ProductsView(QWidget* parent = nullptr);
    // Waits for a running upload: its thread must not outlive the page.
    ~ProductsView() override;

    qint64 company_id = 1;
    int current_page = 1;
    int rows_per_page = 15;
    int total_pages = 1;
    std::optional<User> current_user;

    void load_products(std::optional<qint64> company_id = std::nullopt);
    void set_user(const std::optional<User>& user);
    void apply_permissions();

    void on_search_changed();
    void on_rows_per_page_changed(const QString& text);
    void page_first();
    void page_prev();
    void page_next();
    void page_last();
    void toggle_select_all(int state);
    void delete_selected();
    void delete_product(qint64 product_id);
    void export_products();
    void upload_products_to_cloud();
    void upload_single_product(qint64 product_id);
    bool upload_running() const { return upload_worker != nullptr; }

    // The ids of the ticked rows of the page, in screen order.
    QList<qint64> ticked_ids() const;

    QLabel* title_label = nullptr;
    QCheckBox* select_all_check = nullptr;
    QPushButton* delete_selected_btn = nullptr;
    QPushButton* upload_btn = nullptr;
    QPushButton* download_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* import_btn = nullptr;
    QPushButton* add_btn = nullptr;
    QLineEdit* search_input = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* first_btn = nullptr;
    QPushButton* prev_btn = nullptr;
    QLabel* page_label = nullptr;
    QPushButton* next_btn = nullptr;
    QPushButton* last_btn = nullptr;
    QComboBox* rows_combo = nullptr;
    QLabel* busy_label = nullptr;  // "Loading…" while a page of products is read
    PageWorker* list_worker = nullptr;

signals:
    void add_product_clicked();
    void edit_product_clicked(qint64 product_id);
    void import_clicked();
    // The partner download dialog is opened by whoever owns it; this page only asks.
    void download_clicked();
    // The background upload reported (tests and the workspace may wait on it).
    void upload_finished();

private:
    bool can(const char* action) const;
    void _on_item_changed(QTableWidgetItem* item);
    void _update_selection_ui();
    void _rotate_upload_icon();
    void _on_upload_finished();
    void _open_download_dialog();
    std::function<void()> make_edit_handler(qint64 id);
    std::function<void()> make_delete_handler(qint64 id);
    std::function<void()> make_upload_handler(qint64 id);
    void database_failed(const char* what, const std::exception& e);
    void show_products(const products::ListPage& page, bool warehouses);

    QTimer* upload_timer = nullptr;
    int upload_angle = 0;
    _CloudWorker* upload_worker = nullptr;
};

}  // namespace orva::views
