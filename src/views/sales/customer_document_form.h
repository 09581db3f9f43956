// What the sales invoice and sales order forms share over the document form base: the customer, the
// two dates and the number in the header card, the customer box filled from the lookups, rates
// recomputed when the customer changes, Tab from the due date into the first row, clearing, and
// filling a stored document's header and lines.
#pragma once
#include "core/common/money.h"
#include "core/sales/line_math.h"
#include "views/widgets/document_form_base.h"
#include "views/widgets/mui_combo_box.h"

#include <QLineEdit>
#include <optional>

class QDateEdit;

namespace orva::views {

class CustomerDocumentForm : public DocumentFormBase {
    Q_OBJECT
public:
    // The company's customers as the picker shows them, shared with the kept masters.
    std::shared_ptr<const std::vector<Customer>> customers_list = std::make_shared<const std::vector<Customer>>();

    MUIComboBox* customer_combo = nullptr;
    QDateEdit* date_input = nullptr;
    QDateEdit* due_input = nullptr;
    QLineEdit* num_input = nullptr;
    QString proposed_shown;  // the proposal the number field was given for a new document

    void clear_form();
    void on_customer_changed(int index);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    CustomerDocumentForm(const QString& date_caption, const QString& number_caption, QWidget* parent);

    // The number the company's series offers a new document. Throws database::DbError.
    virtual QString proposed_number() const = 0;
    // Whether the number field holds text of the user's own rather than the proposal it was given.
    bool number_typed() const;
    std::optional<qint64> selected_party_id() const override;
    void lookups_loaded(const sales::DocumentLookups& lookups) override;
    // The masters the party box was filled from.
    QString customer_box_stamp_;

    // The stored header: number, dates, the four footer amounts as plain decimals, and the customer
    // when it is among the company's.
    struct StoredHeader {
        QString number;
        QDateTime date;
        QDateTime due;
        double manual_discount, previous_balance, additional_charges, paid_amount;
        qint64 customer_id;
    };
    void show_stored_header(const StoredHeader& h);

    // Adds a row for a stored line (while the loading flag is set): its product without installing
    // the full model, its units without recomputing the rate, its unit, numbers and scheme values.
    template <class Item>
    DocumentLineRow* add_stored_line(const Item& line) {
        return add_stored_row(line.product_id, line.unit_id, std::nullopt, sales::stored_line_money(line));
    }
};

}  // namespace orva::views
