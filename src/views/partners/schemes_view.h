// The scheme master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class SchemesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SchemesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Scheme Master"), parent) {}
    void load_schemes(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_schemes", {arg(company_id)});
    }
};

}  // namespace orva::views
