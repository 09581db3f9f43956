// The expense heads master: the company's heads by category and name with a search, the add and edit
// dialog with its preset categories, and a delete that keeps heads still named by expenses or notes.
#pragma once
#include "views/widgets/master_list_page.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace orva::views {

class ExpenseCategoryDialog : public QDialog {
    Q_OBJECT
public:
    ExpenseCategoryDialog(std::optional<qint64> record_id, QWidget* parent = nullptr, qint64 company_id = 1,
                          const std::optional<User>& user = std::nullopt);

    QComboBox* category_combo = nullptr;
    QLineEdit* name_input = nullptr;
    QLineEdit* opening_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

    void save_data();

private:
    std::optional<qint64> record_id_;
    qint64 company_id_;
    std::optional<User> user_;
};

class ExpenseCategoriesView : public MasterListPage {
    Q_OBJECT
public:
    explicit ExpenseCategoriesView(QWidget* parent = nullptr);
    void load_data(std::optional<qint64> company_id = std::nullopt);

signals:
    void changed();

protected:
    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    QDialog* make_dialog(std::optional<qint64> id) override;
    bool delete_record(qint64 id) override;
    void announce_change() override { emit changed(); }
};

}  // namespace orva::views
