// The warehouse master: the company's stock locations, exactly one of which is the default that
// lines without a warehouse are booked to.
#pragma once
#include "views/widgets/master_list_page.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace orva::views {

class WarehouseDialog : public QDialog {
    Q_OBJECT
public:
    WarehouseDialog(std::optional<qint64> warehouse_id, qint64 company_id, QWidget* parent = nullptr,
                    const std::optional<User>& user = std::nullopt);

    QLineEdit* name_input = nullptr;
    QLineEdit* address_input = nullptr;
    QLineEdit* phone_input = nullptr;
    QLineEdit* email_input = nullptr;
    QCheckBox* active_check = nullptr;
    QCheckBox* default_check = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

private:
    void save();

    std::optional<qint64> warehouse_id_;
    qint64 company_id_;
    std::optional<User> user_;
};

class WarehousesView : public MasterListPage {
    Q_OBJECT
public:
    explicit WarehousesView(QWidget* parent = nullptr);
    void load_warehouses(std::optional<qint64> company_id = std::nullopt);
    // The workspace hands the user's company over at every sign-in, before the page is opened.
    void set_company_id(qint64 company_id);

signals:
    void warehouses_changed();

protected:
    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    QDialog* make_dialog(std::optional<qint64> id) override;
    bool delete_record(qint64 id) override;
    void announce_change() override { emit warehouses_changed(); }
};

}  // namespace orva::views
