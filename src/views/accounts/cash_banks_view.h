// The cash and bank accounts master: the company's accounts with a name search, the add and edit
// dialog, and a delete that keeps the two default accounts and every account still in use.
#pragma once
#include "views/widgets/master_list_page.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QWidget;

namespace orva::views {

class CashBankDialog : public QDialog {
    Q_OBJECT
public:
    CashBankDialog(std::optional<qint64> account_id, QWidget* parent = nullptr, qint64 company_id = 1,
                   const std::optional<User>& user = std::nullopt);

    QLineEdit* name_input = nullptr;
    QComboBox* type_combo = nullptr;
    QLineEdit* opening_input = nullptr;
    QWidget* bank_group = nullptr;
    QLineEdit* bank_name_input = nullptr;
    QLineEdit* account_number_input = nullptr;
    QLineEdit* ifsc_input = nullptr;
    QLineEdit* branch_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

    void toggle_bank_fields();
    void load_data(std::optional<qint64> company_id = std::nullopt);
    void save_data();

private:
    std::optional<qint64> account_id_;
    qint64 company_id_;
    std::optional<User> user_;
};

class CashBanksView : public MasterListPage {
    Q_OBJECT
public:
    explicit CashBanksView(QWidget* parent = nullptr);
    void load_accounts(std::optional<qint64> company_id = std::nullopt);

signals:
    void cash_banks_changed();

protected:
    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    QDialog* make_dialog(std::optional<qint64> id) override;
    bool delete_record(qint64 id) override;
    void announce_change() override { emit cash_banks_changed(); }
};

}  // namespace orva::views
