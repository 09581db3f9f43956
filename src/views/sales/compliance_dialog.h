// The shared form of the two small dialogs that keep a saved invoice's GST compliance references
// (e-invoice and e-way bill): two texts and an optional date, loaded at construction and saved
// together. Accepted means saved.
#pragma once
#include "core/sales/compliance_details.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orva::views {

class ClickableDateEdit;

class ComplianceDialog : public QDialog {
    Q_OBJECT
public:
    // False when the invoice was not found at construction ("Invoice not found." was shown): the
    // dialog is then not to be run, and counts as cancelled.
    bool loaded() const { return loaded_; }
    // Asks about an unusual first value, stores the three fields and accepts; a failure keeps the
    // dialog open with what was typed.
    void save();

    QLabel* heading = nullptr;
    QLabel* invoice_label = nullptr;
    QLabel* customer_label = nullptr;
    QLineEdit* first_input = nullptr;
    QLineEdit* second_input = nullptr;
    QCheckBox* date_check = nullptr;
    ClickableDateEdit* date_edit = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;
    // Who saves: the invoice list hands over the signed-in user before the dialog is shown.
    std::optional<User> user;

protected:

    struct Texts {
        QString window_title, heading, first_label, first_placeholder, second_label, second_placeholder, date_check,
            failure_lead;
        int first_max = 0;
        int second_max = 0;  // 0: the field's own limit
    };
    ComplianceDialog(sales::ComplianceKind kind, const Texts& texts, qint64 invoice_id, qint64 company_id,
                     QWidget* parent);

private:
    void load();
    void on_date_toggled(bool checked);

    sales::ComplianceKind kind_;
    Texts texts_;
    qint64 invoice_id_;
    qint64 company_id_;
    bool loaded_ = false;
};

}  // namespace orva::views
