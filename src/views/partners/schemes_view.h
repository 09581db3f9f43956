// The scheme master: the company's discount schemes with their status and expiry, the add and edit
// dialog, the delete, the upload of every scheme to the cloud and the download of a partner's schemes.
#pragma once
#include "core/cloud/cloud_worker.h"
#include "core/partners/scheme_master.h"
#include "views/widgets/master_list_page.h"

#include <QDialog>
#include <QHash>
#include <QSet>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QTimer;
class QVBoxLayout;

namespace orva::views {

class SchemeDialog : public QDialog {
    Q_OBJECT
public:
    SchemeDialog(std::optional<qint64> scheme_id, qint64 company_id = 1, QWidget* parent = nullptr,
                 const std::optional<User>& user = std::nullopt);

    void load_data();
    void save_data();

    QLineEdit* name_input = nullptr;
    QCheckBox* active_check = nullptr;
    QLabel* error_label = nullptr;
    QComboBox* category_combo = nullptr;
    QComboBox* customer_type_combo = nullptr;
    QDoubleSpinBox* min_value_input = nullptr;
    QLineEdit* product_filter = nullptr;
    QPushButton* select_all_btn = nullptr;
    QPushButton* clear_btn = nullptr;
    QListWidget* product_list = nullptr;
    QRadioButton* percentage_radio = nullptr;
    QRadioButton* flat_radio = nullptr;
    QDoubleSpinBox* value_input = nullptr;
    QCheckBox* no_expiry_check = nullptr;
    QDateEdit* expiry_input = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

    // The ticked products, hidden ones included.
    const QSet<qint64>& ticked() const { return ticked_; }

private:
    // The steps that build the dialog, top to bottom, in the order its widgets are made.
    void build_general_section(QVBoxLayout* layout);
    void build_applicability_section(QVBoxLayout* layout);
    void build_products_section(QVBoxLayout* layout);
    void build_discount_section(QVBoxLayout* layout);
    void build_validity_section(QVBoxLayout* layout);
    void build_buttons(QVBoxLayout* layout);
    void fill_choices();
    void wire_signals();

    void apply_discount_type();
    void filter_products(const QString& text);
    void tick_shown(bool on);
    void on_item_changed(QListWidgetItem* item);

    std::optional<qint64> scheme_id_;
    qint64 company_id_;
    std::optional<User> user_;
    QSet<qint64> ticked_;
};

class SchemesView : public MasterListPage {
    Q_OBJECT
public:
    explicit SchemesView(QWidget* parent = nullptr);
    ~SchemesView() override;

    void load_schemes(std::optional<qint64> company_id = std::nullopt);
    void set_user(const std::optional<User>& user);
    void apply_permissions();
    void upload_schemes_to_cloud();
    void open_download_dialog();
    bool upload_running() const { return upload_worker_ != nullptr; }
    qint64 company_id() const { return page_company(); }

    QPushButton* upload_btn = nullptr;
    QPushButton* download_btn = nullptr;

signals:
    void schemes_changed();
    // The upload reported (tests wait on it).
    void upload_finished();

protected:
    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    QDialog* make_dialog(std::optional<qint64> id) override;
    bool delete_record(qint64 id) override;
    void announce_change() override;

private:
    void paint_rows();
    void on_upload_result(bool ok, const QVariant& result, const QString& error);

    std::vector<partners::SchemeRow> rows_;
    orva::_CloudWorker* upload_worker_ = nullptr;
    QTimer* upload_timer_ = nullptr;
    int upload_angle_ = 0;
};

}  // namespace orva::views
