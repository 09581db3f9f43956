// The tax master: the company's named GST slabs, listed by percentage. A slab cannot be deleted while
// products carry its percentage.
#pragma once
#include "views/widgets/master_list_page.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;

namespace orva::views {

// Adds or edits one rate; the choice depends on whether an id is given and stays fixed for the
// dialog's life.
class TaxRateDialog : public QDialog {
    Q_OBJECT
public:
    TaxRateDialog(std::optional<qint64> rate_id, QWidget* parent, qint64 company_id, const std::optional<User>& user = std::nullopt);

    // The widgets are created in the constructor and owned by the dialog through Qt's parent
    // chain.
    QLineEdit* name_input = nullptr;
    QDoubleSpinBox* percentage_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

private:
    // Runs on each change of the percentage, including the one made while a stored rate is filled
    // in.
    void rename_for_percentage(double percentage);
    void save();

    // Empty while adding a rate.
    std::optional<qint64> rate_id_;
    qint64 company_id_;
    std::optional<User> user_;
};

class TaxRatesView : public MasterListPage {
    Q_OBJECT
public:
    explicit TaxRatesView(QWidget* parent = nullptr);
    void load_rates(std::optional<qint64> company_id = std::nullopt);

signals:
    // Emitted by announce_change.
    void rates_changed();

protected:
    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    QDialog* make_dialog(std::optional<qint64> id) override;
    bool delete_record(qint64 id) override;
    void announce_change() override { emit rates_changed(); }
};

}  // namespace orva::views
