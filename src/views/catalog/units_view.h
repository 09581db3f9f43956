// The unit of measure master: the units products are counted and sold in, stored in capitals.
#pragma once
#include "views/catalog/name_master_view.h"

namespace orva::views {

class UnitDialog : public NameMasterDialog {
    Q_OBJECT
public:
    UnitDialog(std::optional<qint64> record_id, qint64 company_id, QWidget* parent = nullptr,
               const std::optional<User>& user = std::nullopt);
};

class UnitsView : public NameMasterView {
    Q_OBJECT
public:
    explicit UnitsView(QWidget* parent = nullptr);
    // Lists the company's rows (the given company becomes the page's; none keeps the current one).
    void load_units(std::optional<qint64> company_id = std::nullopt);

signals:
    void units_changed();

protected:
    QDialog* make_dialog(std::optional<qint64> id) override;
    void announce_change() override { emit units_changed(); }
};

}  // namespace orva::views
