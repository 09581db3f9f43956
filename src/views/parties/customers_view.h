// The customers list: paged, searchable by name or phone, with the beat, area and zone of each
// customer; add, edit, single and bulk delete, workbook export, the import hand-over, and the cloud
// upload of one customer or of every pending one on a worker thread.
#pragma once
#include "core/parties/customer_upload.h"
#include "views/widgets/paged_list_page.h"

class QTimer;

namespace orva::views {

class CustomersView : public PagedListPage {
    Q_OBJECT
public:
    explicit CustomersView(QWidget* parent = nullptr);
    // Waits for a running upload: its thread must not outlive the page.
    ~CustomersView() override;

    void load_customers(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;
    void upload_single_customer(qint64 customer_id);
    void _export_excel();
    void _upload_to_orva();
    bool upload_running() const { return upload_worker != nullptr; }

    QPushButton* upload_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* import_btn = nullptr;
    QPushButton* add_btn = nullptr;
    int upload_angle = 0;

signals:
    void add_customer_clicked();
    void edit_customer_clicked(qint64 customer_id);
    void import_customers_clicked();
    // The bulk upload's report was shown.
    void upload_finished();

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;

private:
    void delete_customer(qint64 id);
    void _rotate_upload_icon();
    void _on_upload_finished(int count, const QString& error);

    QTimer* upload_timer = nullptr;
    parties::CustomerOrvaUploadWorker* upload_worker = nullptr;
    bool company_registered_ = false;
};

}  // namespace orva::views
