// The note-by-amount form: one money line for a customer or supplier, named by an expense head, with
// one GST rate, TCS and a narration. Figures and the save come from the credit-notes core.
#pragma once
#include "core/db/models.h"

#include <QWidget>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orva::views {

class MUIComboBox;

class CreditNoteAmountFormView : public QWidget {
    Q_OBJECT
public:
    explicit CreditNoteAmountFormView(QWidget* parent = nullptr);

    qint64 company_id = 1;
    std::optional<qint64> cn_id;
    std::optional<User> current_user;

    QPushButton* back_btn = nullptr;
    QLabel* title_label = nullptr;
    MUIComboBox* voucher_type_combo = nullptr;
    QLineEdit* voucher_no_input = nullptr;
    QDateEdit* date_input = nullptr;
    MUIComboBox* party_type_combo = nullptr;
    MUIComboBox* party_combo = nullptr;
    MUIComboBox* particulars_combo = nullptr;
    MUIComboBox* gst_combo = nullptr;
    QLineEdit* amount_input = nullptr;
    QLabel* breakdown_label = nullptr;
    QLabel* net_label = nullptr;
    QLineEdit* narration_input = nullptr;
    QLineEdit* tcs_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

    void load_note(std::optional<qint64> note_id, const QString& voucher_type = QStringLiteral("Credit Note"),
                   std::optional<qint64> company = std::nullopt);
    void save_note(bool reopen = false);
    QString _next_cn_number(const QString& voucher_type, qint64 company = 1) const;

signals:
    void save_success();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps that build the page, in the order its widgets are made.
    void build_header(QVBoxLayout* page, QWidget* content);
    void build_voucher_card(QVBoxLayout* page, QWidget* content);
    void build_amount_card(QVBoxLayout* page, QWidget* content);
    void build_totals(QVBoxLayout* page, QWidget* content);
    void build_narration_card(QVBoxLayout* page, QWidget* content);
    void set_tab_order();
    void watch_return();
    void wire_signals();

    void _on_type_changed();
    void _on_party_type_changed();
    void _recalc();
    void _refresh_voucher_number();
    void _fill_parties();
    void _fill_particulars();
    void _fill_gst();
    bool _is_intra_state() const;
    void _show_error(const QString& text);
    void _focus_type_later(int ms);
};

}  // namespace orva::views
