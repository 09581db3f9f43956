// The product import page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class ImportProductsView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ImportProductsView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Import Products"), parent) {}
    void clear_preview(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("clear_preview", {arg(company_id)});
    }
signals:
    void import_finished();
    void cancelled();
};

}  // namespace orva::views
