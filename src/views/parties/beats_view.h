// The beat master of the sales territory.
#pragma once
#include "views/parties/territory_page.h"

namespace orva::views {

class BeatsView : public TerritoryPage {
    Q_OBJECT
public:
    explicit BeatsView(QWidget* parent = nullptr) : TerritoryPage(territory::Level::Beat, parent) {}
    void load_beats(std::optional<qint64> company_id = std::nullopt) { load(company_id); }
};

}  // namespace orva::views
