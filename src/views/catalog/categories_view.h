// The product category master: the categories offered on the product form.
#pragma once
#include "views/catalog/name_master_view.h"

namespace orva::views {

class CategoryDialog : public NameMasterDialog {
    Q_OBJECT
public:
    CategoryDialog(std::optional<qint64> record_id, qint64 company_id, QWidget* parent = nullptr,
                   const std::optional<User>& user = std::nullopt);
};

class CategoriesView : public NameMasterView {
    Q_OBJECT
public:
    explicit CategoriesView(QWidget* parent = nullptr);
    // Lists the company's rows (the given company becomes the page's; none keeps the current one).
    void load_categories(std::optional<qint64> company_id = std::nullopt);

signals:
    void categories_changed();

protected:
    QDialog* make_dialog(std::optional<qint64> id) override;
    void announce_change() override { emit categories_changed(); }
};

}  // namespace orva::views
