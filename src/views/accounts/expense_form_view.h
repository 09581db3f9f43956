// The expense voucher form: head, account, amount and GST on top, with the tax halves and the net
// worked out by the accounts core as the amount is typed.
#pragma once
#include "core/db/models.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orva::views {

class MUIComboBox;

class ExpenseFormView : public QWidget {
    Q_OBJECT
public:
    explicit ExpenseFormView(QWidget* parent = nullptr);

    qint64 company_id = 1;
    std::optional<qint64> expense_id;
    std::optional<User> current_user;

    QPushButton* back_btn = nullptr;
    QLabel* title_label = nullptr;
    QLineEdit* voucher_no_input = nullptr;
    QDateEdit* date_input = nullptr;
    MUIComboBox* head_combo = nullptr;
    MUIComboBox* account_combo = nullptr;
    QLineEdit* description_input = nullptr;
    QLineEdit* amount_input = nullptr;
    QComboBox* gst_combo = nullptr;
    QComboBox* tax_type_combo = nullptr;
    QLineEdit* cgst_output = nullptr;
    QLineEdit* sgst_output = nullptr;
    QLineEdit* igst_output = nullptr;
    QLineEdit* net_output = nullptr;
    QLineEdit* reference_input = nullptr;
    QLineEdit* narration_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

    void load_expense(std::optional<qint64> record_id = std::nullopt, std::optional<qint64> company = std::nullopt);
    void save_expense();

signals:
    void save_success();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps that build the page's cards below the number and date, in the order they are made.
    void build_head_card(QVBoxLayout* page, QWidget* content);
    void build_amount_card(QVBoxLayout* page, QWidget* content);
    void build_reference_card(QVBoxLayout* page, QWidget* content);
    void wire_signals();

    void _recalc();
    void _fill_lookups();
};

}  // namespace orva::views
