// The product company master: the makers and brands of products.
#pragma once
#include "views/catalog/name_master_view.h"

namespace orva::views {

class CompanyDialog : public NameMasterDialog {
    Q_OBJECT
public:
    CompanyDialog(std::optional<qint64> record_id, qint64 company_id, QWidget* parent = nullptr,
                  const std::optional<User>& user = std::nullopt);
};

class CompaniesView : public NameMasterView {
    Q_OBJECT
public:
    explicit CompaniesView(QWidget* parent = nullptr);
    // Lists the company's rows (the given company becomes the page's; none keeps the current one).
    void load_companies(std::optional<qint64> company_id = std::nullopt);

signals:
    void companies_changed();

protected:
    QDialog* make_dialog(std::optional<qint64> id) override;
    void announce_change() override { emit companies_changed(); }
};

}  // namespace orva::views
