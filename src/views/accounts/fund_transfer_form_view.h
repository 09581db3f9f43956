// The fund transfer form: an amount moved from one cash or bank account of the company to another.
#pragma once
#include "core/db/models.h"

#include <QWidget>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orva::views {

class MUIComboBox;

class FundTransferFormView : public QWidget {
    Q_OBJECT
public:
    explicit FundTransferFormView(QWidget* parent = nullptr);

    // Read by each lookup, load and save, so it must be set before them; load_transfer does so
    // when given a company.
    qint64 company_id = 1;
    // Empty for a new transfer, otherwise the id of the record that save_transfer updates.
    std::optional<qint64> ft_id;
    std::optional<User> current_user;

    QPushButton* back_btn = nullptr;
    QLabel* title_label = nullptr;
    QLineEdit* voucher_no_input = nullptr;
    QDateEdit* date_input = nullptr;
    MUIComboBox* from_combo = nullptr;
    MUIComboBox* to_combo = nullptr;
    QLineEdit* amount_input = nullptr;
    QLineEdit* reference_input = nullptr;
    QLineEdit* narration_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

    // Without a record id the form is reset for a new transfer; without a company the current
    // company_id stays.
    void load_transfer(std::optional<qint64> record_id = std::nullopt, std::optional<qint64> company = std::nullopt);
    // With reopen true a successful save clears the form for the next entry; otherwise it emits
    // save_success.
    void save_transfer(bool reopen = false);
    void _validate_accounts();

signals:
    void save_success();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _fill_accounts();
};

}  // namespace orva::views
