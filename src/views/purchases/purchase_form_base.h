// What the purchase invoice and purchase order forms share over the document form: the supplier,
// dates and number of the header, the typed TCS amount in the footer, the tax split by state names,
// schemes matched without a customer type, filling stored lines and the save through the core.
#pragma once
#include "core/purchases/purchase_lookups.h"
#include "core/purchases/purchase_save.h"
#include "views/widgets/document_form_base.h"

#include <QDate>
#include <optional>

class QDateEdit;

namespace orva::views {

class MUIComboBox;

class PurchaseFormBase : public DocumentFormBase {
    Q_OBJECT
public:
    explicit PurchaseFormBase(QWidget* parent = nullptr);

    std::optional<qint64> current_id;
    // The company's suppliers as the picker shows them, shared with the kept masters.
    std::shared_ptr<const std::vector<Supplier>> suppliers_list = std::make_shared<const std::vector<Supplier>>();

    MUIComboBox* supplier_combo = nullptr;
    QDateEdit* date_input = nullptr;
    QDateEdit* due_input = nullptr;
    QLineEdit* num_input = nullptr;
    QString proposed_shown;  // the proposal the number field was given for a new document
    QLineEdit* tcs_input = nullptr;

    void clear_form();
    void on_supplier_changed(int index);
    void save_document(const QString& status = QStringLiteral("Created"));
    purchases::FooterTexts purchase_footer_texts() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The kind's own parts.
    virtual QString proposed_number() const = 0;
    // Whether the number field holds text of the user's own rather than the proposal it was given.
    bool number_typed() const;
    virtual purchases::SaveOutcome save_draft(const purchases::PurchaseDraft& draft) = 0;
    // What a line adds to its draft beyond the row's figures (the invoice's batch).
    virtual void complete_line(DocumentLineRow* row, purchases::PurchaseLineDraft& line) { Q_UNUSED(row); Q_UNUSED(line); }
    // The header input whose Tab goes on to the first row.
    virtual QWidget* last_header_input() const = 0;
    // The number caption ("Invoice Number", "PO Number") and the date caption.
    void build_header(const QString& date_caption, const QString& number_caption);

    // Reads the lookups and sets the page to add or edit mode; a new document gets its one empty row.
    void begin_load(std::optional<qint64> id, std::optional<qint64> company, const QString& add_title,
                    const QString& edit_title, const QString& create_text);
    struct StoredHeader {
        QString number;
        QDate date;
        QDate due_date;
        qint64 supplier_id = 0;
        double manual_discount = 0.0, previous_balance = 0.0, additional_charges = 0.0, tcs_amount = 0.0,
               paid_amount = 0.0;
    };
    void show_header(const StoredHeader& h);

    std::optional<qint64> selected_party_id() const override;
    std::optional<qint64> owner_customer_id() const override { return std::nullopt; }
    bool ignore_customer_type() const override { return true; }
    sales::DocumentLookups read_lookups() override;
    void lookups_loaded(const sales::DocumentLookups& lookups) override;
    bool party_intra_state(std::optional<qint64> party) const override;
    std::pair<QString, QString> totals_texts(const std::vector<sales::LineMoney>& lines, bool intra_state) const override;

private:
    std::shared_ptr<const std::vector<Supplier>> read_suppliers_;
};

}  // namespace orva::views
