// What the sales invoice and sales order forms share over the document form base: the customer, the
// two dates and the number in the header card, the customer box filled from the lookups, rates
// recomputed when the customer changes, Tab from the due date into the first row, clearing, and
// filling a stored document's header and lines.
#pragma once
#include "core/common/money.h"
#include "views/widgets/document_form_base.h"
#include "views/widgets/mui_combo_box.h"

#include <QLineEdit>
#include <optional>

class QDateEdit;

namespace orva::views {

class CustomerDocumentForm : public DocumentFormBase {
    Q_OBJECT
public:
    std::vector<Customer> customers_list;

    MUIComboBox* customer_combo = nullptr;
    QDateEdit* date_input = nullptr;
    QDateEdit* due_input = nullptr;
    QLineEdit* num_input = nullptr;

    void clear_form();
    void on_customer_changed(int index);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    CustomerDocumentForm(const QString& date_caption, const QString& number_caption, QWidget* parent);

    // The number the company's series offers a new document. Throws database::DbError.
    virtual QString proposed_number() const = 0;
    std::optional<qint64> selected_party_id() const override;
    void lookups_loaded(const sales::DocumentLookups& lookups) override;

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
        DocumentLineRow* row = add_item_row();
        row->_skip_wh_lookup = true;
        row->product_combo->set_pending_selection(line.product_id, _product_display_map.value(line.product_id));
        row->on_product_changed(1);
        {
            QSignalBlocker block(row->unit_combo);
            const int unit_at = row->unit_combo->findData(qlonglong(line.unit_id));
            if (unit_at >= 0) row->unit_combo->setCurrentIndex(unit_at);
        }
        row->_skip_wh_lookup = false;
        const std::pair<QLineEdit*, double> values[] = {
            {row->qty_input, line.quantity}, {row->rate_input, line.rate}, {row->disc_input, line.discount_percent}};
        for (const auto& [edit, value] : values) {
            QSignalBlocker block(edit);
            edit->setText(plain_decimal(value));
        }
        if (line.scheme_disc_pct != 0.0) row->sch_disc_input->setText(general_text(line.scheme_disc_pct));
        if (line.scheme_flat_amt != 0.0) row->sch_flat_input->setText(fmt2(line.scheme_flat_amt));
        row->update_row_total();
        return row;
    }

    // Sets the loading flag for a scope, clearing it however the scope ends.
    struct Loading {
        explicit Loading(bool& flag) : flag_(flag) { flag_ = true; }
        ~Loading() { flag_ = false; }
        bool& flag_;
    };
};

}  // namespace orva::views
