// The payment and receipt voucher form: type, number, date, party, account and amount, with the
// settlement table of the party's open invoices, auto-fill and the credit notice. The balances, the
// credit, the checks and the save come from the accounts core.
#pragma once
#include "core/accounts/settlement.h"

#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace orva::views {

class MUIComboBox;

class PaymentFormView : public QWidget {
    Q_OBJECT
public:
    explicit PaymentFormView(QWidget* parent = nullptr);

    qint64 company_id = 1;
    std::optional<qint64> payment_id;
    QString voucher_type = accounts::RECEIPT;
    std::optional<User> current_user;
    // The rows of the settlement table, in table order, and the chosen party's credit.
    std::vector<accounts::OpenInvoice> _invoice_rows;
    double _credit = 0;

    QPushButton* back_btn = nullptr;
    QLabel* title_label = nullptr;
    QComboBox* voucher_type_combo = nullptr;
    QLineEdit* voucher_no_input = nullptr;
    QDateEdit* date_input = nullptr;
    QLineEdit* reference_input = nullptr;
    MUIComboBox* party_type_combo = nullptr;
    MUIComboBox* account_combo = nullptr;
    MUIComboBox* party_combo = nullptr;
    QLineEdit* amount_input = nullptr;
    QLineEdit* narration_input = nullptr;
    QLabel* hint_label = nullptr;
    QLabel* credit_label = nullptr;
    QTableWidget* invoice_table = nullptr;
    QPushButton* auto_fill_btn = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

    void load_payment(std::optional<qint64> record_id, const QString& type = accounts::RECEIPT,
                      std::optional<qint64> company = std::nullopt);
    void save_payment(bool reopen = false);
    void _auto_fill_invoices();
    void _load_invoices(std::optional<qint64> party_id);

signals:
    void save_success();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps that build the page, in the order its widgets are made.
    void build_header(QVBoxLayout* page, QWidget* content);
    void build_details_card(QVBoxLayout* page, QWidget* content);
    void build_party_card(QVBoxLayout* page, QWidget* content);
    void build_links_card(QVBoxLayout* page, QWidget* content);
    void wire_signals();

    void _on_type_changed();
    void _fill_accounts();
    void _fill_parties();
    void _clear_settlement();
    void _show_notice(const QString& text);
    void _enter_pressed();
};

}  // namespace orva::views
