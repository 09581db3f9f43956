// The supplier import page: suppliers created and updated from a workbook, matched by ID or phone.
#pragma once
#include "views/data/import_customers_view.h"

namespace orva::views {

class ImportSuppliersView : public PartyImportPage {
    Q_OBJECT
public:
    explicit ImportSuppliersView(QWidget* parent = nullptr);

protected:
    const imports::Layout& layout() const override;
    QStringList preview_keys() const override;
    std::vector<bool> matches() const override;
    std::function<QString(const imports::Progress&)> make_run() override;
    bool write_sample(const QString& path, QString* error) override;
};

}  // namespace orva::views
