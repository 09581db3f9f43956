// The customer types master: the classifications the customer form offers and schemes may target,
// unique by name within a company; a type that customers carry cannot be deleted.
#pragma once
#include "views/widgets/master_list_page.h"

#include <QDialog>

class QLineEdit;

namespace orva::views {

class CustomerTypeDialog : public QDialog {
    Q_OBJECT
public:
    CustomerTypeDialog(std::optional<qint64> type_id = std::nullopt, QWidget* parent = nullptr, qint64 company_id = 1,
                       const std::optional<User>& user = std::nullopt);
    void load_data(qint64 company_id);
    void save_data();

    QLineEdit* name_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

private:
    std::optional<qint64> type_id_;
    qint64 company_id_;
    std::optional<User> user_;
};

class CustomerTypesView : public MasterListPage {
    Q_OBJECT
public:
    explicit CustomerTypesView(QWidget* parent = nullptr);
    void load_types(std::optional<qint64> company_id = std::nullopt) { load(company_id); }

signals:
    void types_changed();

protected:
    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    QDialog* make_dialog(std::optional<qint64> id) override;
    bool delete_record(qint64 id) override;
    void announce_change() override { emit types_changed(); }
};

}  // namespace orva::views
