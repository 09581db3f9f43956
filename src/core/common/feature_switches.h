// The three feature switches of a company's settings row that shape the workspace's menus and forms.
#pragma once
#include <QtGlobal>

namespace orva {

struct FeatureSwitches {
    bool schemes_enabled = false;
    bool warehouse_enabled = false;
    bool beat_route_enabled = false;
};

// The switches of the company's first settings row; all off when it has none. Throws database::DbError.
FeatureSwitches read_feature_switches(qint64 company_id);

}  // namespace orva
