// The zone master (the top level) of the sales territory.
#pragma once
#include "views/parties/territory_page.h"

namespace orva::views {

class ZonesView : public TerritoryPage {
    Q_OBJECT
public:
    explicit ZonesView(QWidget* parent = nullptr) : TerritoryPage(territory::Level::Zone, parent) {}
    void load_zones(std::optional<qint64> company_id = std::nullopt) { load(company_id); }
};

}  // namespace orva::views
