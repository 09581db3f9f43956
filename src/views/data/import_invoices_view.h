// The sales invoice import page: invoice lines from a workbook, grouped into invoices by number.
#pragma once
#include "views/widgets/import_page.h"

#include <optional>

namespace orva::views {

class ImportInvoicesView : public ImportPage {
    Q_OBJECT
public:
    explicit ImportInvoicesView(QWidget* parent = nullptr);
    // Adopts the company when one is given and empties the page; the workspace calls it before showing it.
    void clear_preview(std::optional<qint64> company_id = std::nullopt);

protected:
    const imports::Layout& layout() const override;
    void populate_preview() override;
    std::function<QString(const imports::Progress&)> make_run() override;
    bool write_sample(const QString& path, QString* error) override;
    void after_run() override { clear_preview(); }
};

}  // namespace orva::views
