// The sales territory: zones hold areas, areas hold beats, and customers and salesmen are assigned
// to beats. Lists in name order with the names they refer to, the saves of the three dialogs, and
// deletes that records still using a level refuse.
#pragma once
#include "core/catalog/masters.h"
#include "core/db/models.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace orva::territory {

enum class Level { Zone, Area, Beat };

// One record of a level with the names it refers to ("—" is the page's business, not this).
struct Entry {
    qint64 id = 0;
    QString name;
    Id area_id;  // beats
    Id zone_id;  // areas and beats
    QString area;  // the referred names; empty when the reference is empty or names no record
    QString zone;
};

// The company's records of the level in the store's byte-wise name order (capitals before small
// letters), with the names of their area and zone among the company's records.
std::vector<Entry> list_level(Level level, qint64 company_id);

// The entries whose lower-cased name contains the search text (trimmed, lower-cased); all for none.
std::vector<Entry> filter_entries(const std::vector<Entry>& entries, const QString& search);

std::optional<Entry> read_entry(Level level, qint64 id, qint64 company_id);

// The zone a beat copies from an area: the area's zone when it is one of the company's zones.
struct AreaZone {
    Id zone_id;
    QString zone_name;
};
AreaZone zone_of_area(qint64 area_id, qint64 company_id);

inline const QString ZONE_NAME_REQUIRED = QStringLiteral("Zone name is required.");
inline const QString AREA_NAME_REQUIRED = QStringLiteral("Area name is required.");
inline const QString BEAT_NAME_REQUIRED = QStringLiteral("Beat name is required.");
inline const QString SELECT_ZONE = QStringLiteral("Please select a zone.");
inline const QString SELECT_AREA = QStringLiteral("Please select an area.");

// Adds (no id) or edits a record. `parent` is the zone of an area or the area of a beat (ignored for
// zones); a beat takes its area's zone as it stands at the save.
masters::SaveOutcome save_entry(Level level, std::optional<qint64> id, qint64 company_id, const QString& typed_name,
                                Id parent, const std::optional<User>& user);


// The records that still use the record: a zone's areas and beats, an area's beats, a beat's
// customers and users (assigned by its first beat or in their list of beats).
masters::Usage usage(Level level, qint64 id, qint64 company_id);

// Whether the record may be deleted, before the user is asked.
masters::DeleteOutcome check_delete(Level level, qint64 id, qint64 company_id);
// Checks again and deletes, with the audit entry under `user`.
masters::DeleteOutcome delete_entry(Level level, qint64 id, qint64 company_id, const std::optional<User>& user);

}  // namespace orva::territory
