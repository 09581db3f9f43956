// The masters that hold nothing but a name per row (categories, units, product companies): one page
// and one dialog, configured by each master's texts and record kind.
#pragma once
#include "core/catalog/masters.h"
#include "views/widgets/master_list_page.h"

#include <QDialog>

class QLineEdit;

namespace orva::views {

class NameMasterDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString add_title;
        QString edit_title;
        QString field_label;
    };

    QLineEdit* name_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

protected:
    NameMasterDialog(masters::NameKind kind, const Texts& texts, std::optional<qint64> record_id, qint64 company_id,
                     QWidget* parent, const std::optional<User>& user);

private:
    void save();

    masters::NameKind kind_;
    std::optional<qint64> record_id_;
    qint64 company_id_;
    std::optional<User> user_;
};

class NameMasterView : public MasterListPage {
    Q_OBJECT
protected:
    NameMasterView(masters::NameKind kind, Setup setup, QWidget* parent);

    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    bool delete_record(qint64 id) override;

private:
    masters::NameKind kind_;
};

}  // namespace orva::views
