// The area master of the sales territory.
#pragma once
#include "views/parties/territory_page.h"

namespace orva::views {

class AreasView : public TerritoryPage {
    Q_OBJECT
public:
    explicit AreasView(QWidget* parent = nullptr) : TerritoryPage(territory::Level::Area, parent) {}
    void load_areas(std::optional<qint64> company_id = std::nullopt) { load(company_id); }
};

}  // namespace orva::views
