// The note-by-products form: a credit or debit note for a customer or supplier whose lines are invoice
// rows without an owner, over the shared document form. Totals, numbering and the save are the
// credit-notes core's; the page gathers what was typed.
#pragma once
#include "views/widgets/document_form_base.h"

#include <optional>

class QDateEdit;

namespace orva::views {

class InvoiceItemRowWidget;
class MUIComboBox;

class CreditNoteProductsFormView : public DocumentFormBase {
    Q_OBJECT
public:
    explicit CreditNoteProductsFormView(QWidget* parent = nullptr);
    ~CreditNoteProductsFormView() override;

    std::optional<qint64> cn_id;

    MUIComboBox* voucher_type_combo = nullptr;
    MUIComboBox* party_type_combo = nullptr;
    MUIComboBox* party_combo = nullptr;
    QDateEdit* date_input = nullptr;
    QLineEdit* voucher_no_input = nullptr;
    QLineEdit* narration_input = nullptr;
    QLineEdit* tcs_input = nullptr;

    void load_note(std::optional<qint64> note_id, const QString& voucher_type = QStringLiteral("Credit Note"),
                   std::optional<qint64> company = std::nullopt);
    void save_note(const QString& status = QStringLiteral("Created"));
    void clear_form();
    void recalculate_totals() override;
    QString _next_cn_number(const QString& voucher_type, qint64 company = 1) const;
    InvoiceItemRowWidget* row_at(int index) const;

protected:
    DocumentLineRow* create_row() override;
    void ready_row(DocumentLineRow* row) override;
    std::optional<qint64> selected_party_id() const override;
    bool lists_stock() const override { return false; }
    void _focus_mdisc() override;

private:
    bool debit_note() const;
    bool note_is_intra_state() const;
    void _on_type_changed();
    void _on_party_type_changed();
    void _fill_parties();
    void _refresh_voucher_number();
    void _set_titles();
};

}  // namespace orva::views
