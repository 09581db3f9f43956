/*
 * Keeps the three levels of a company's territory: an area belongs to a zone, and a beat belongs
 * to an area and also stores that area's zone. with_level turns the runtime Level into a record
 * type, so one generic body serves the three tables in listing, reading, saving and deleting. A
 * save needs a valid parent for an area or beat and derives the beat's zone itself; a delete is
 * refused while lower levels, customers or users still name the record. Both ask for the
 * "beat_route" right before opening their session.
 */
#include "core/parties/territory.h"

#include "core/parties/names.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/db/database.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orva::territory {

using database::Session;
using masters::DeleteOutcome;
using masters::DeleteStatus;
using masters::SaveOutcome;
using masters::Usage;
using parties::name_of;
using parties::names_by_id;

namespace {

// Plain `ORDER BY name` compares bytes (the BINARY collation): "Zeta" sorts before "alpha".
const QString BY_NAME = QStringLiteral("name, id");

// Calls f with an empty record that serves only as a type tag; callers read decltype(tag) and not
// its contents. The return type is deduced from all three calls, so f must return the same type
// for each level. That is why some lambdas below spell theirs out.
template <class F>
auto with_level(Level level, F&& f) {
    switch (level) {
    case Level::Area: return f(Area{});
    case Level::Beat: return f(Beat{});
    case Level::Zone: break;
    }
    return f(Zone{});
}

// The three overloads take the same arguments so that generic code can call entry_of on whichever
// record it holds. A zone has no parent and ignores both maps.
Entry entry_of(const Zone& z, const QHash<qint64, QString>&, const QHash<qint64, QString>&) {
    return {*z.id, z.name, std::nullopt, std::nullopt, QString(), QString()};
}
Entry entry_of(const Area& a, const QHash<qint64, QString>&, const QHash<qint64, QString>& zones) {
    return {*a.id, a.name, std::nullopt, a.zone_id, QString(), name_of(zones, a.zone_id)};
}
// The zone shown is the one stored on the beat, not one looked up through its area.
Entry entry_of(const Beat& b, const QHash<qint64, QString>& areas, const QHash<qint64, QString>& zones) {
    return {*b.id, b.name, b.area_id, b.zone_id, name_of(areas, b.area_id), name_of(zones, b.zone_id)};
}

QString level_word(Level level) {
    switch (level) {
    case Level::Area: return QStringLiteral("area");
    case Level::Beat: return QStringLiteral("beat");
    case Level::Zone: break;
    }
    return QStringLiteral("zone");
}

// Used as the audit module and, in lower case, in the guard's text, as in "delete areas".
QString module_of(Level level) {
    switch (level) {
    case Level::Area: return QStringLiteral("Areas");
    case Level::Beat: return QStringLiteral("Beats");
    case Level::Zone: break;
    }
    return QStringLiteral("Zones");
}

void add_part(Usage& u, qint64 n, const char* singular, const char* plural) {
    // A zero count adds no part, so that u.empty() can stand for "not in use".
    if (n > 0) u.parts.push_back({QString::fromLatin1(singular), QString::fromLatin1(plural), n});
}

// Users of the company that carry the beat, as their first beat or in their JSON list of beats.
qint64 users_on_beat(Session& s, qint64 beat_id, qint64 company_id) {
    qint64 n = 0;
    // The condition on beat_ids is deliberately wide: it brings in each user with a list, and the
    // loop below decides whether the beat is really in it.
    for (const User& u : database::select<User>(s, QStringLiteral("company_id = ? AND (beat_id = ? OR beat_ids IS NOT NULL)"),
                                                 {company_id, beat_id})) {
        bool uses = u.beat_id && *u.beat_id == beat_id;
        // A null or unreadable list parses to an empty array and adds no match. An element that is
        // not a number reads as -1, which equals no positive id. The flag counts a user once even
        // when the beat is both the first beat and in the list.
        for (const QJsonValue& v : QJsonDocument::fromJson(u.beat_ids.toUtf8()).array())
            if (v.toInteger(-1) == beat_id) uses = true;
        if (uses) ++n;
    }
    return n;
}

Usage usage_in(Session& s, Level level, qint64 id, qint64 company_id) {
    Usage u;
    // The company comes first here, so each condition below must name company_id before the
    // level's own column.
    const QVariantList p{company_id, id};
    switch (level) {
    case Level::Zone:
        add_part(u, database::count<Area>(s, QStringLiteral("company_id = ? AND zone_id = ?"), p), "area", "areas");
        // Beats store a zone of their own, so a zone is checked against them as well as against
        // areas.
        add_part(u, database::count<Beat>(s, QStringLiteral("company_id = ? AND zone_id = ?"), p), "beat", "beats");
        break;
    case Level::Area:
        add_part(u, database::count<Beat>(s, QStringLiteral("company_id = ? AND area_id = ?"), p), "beat", "beats");
        break;
    case Level::Beat:
        add_part(u, database::count<Customer>(s, QStringLiteral("company_id = ? AND beat_id = ?"), p), "customer",
                 "customers");
        add_part(u, users_on_beat(s, id, company_id), "user", "users");
        break;
    }
    return u;
}

// Records that may keep a deleted level's identifier (the users' lists are not checked by a delete).
std::vector<parties::IdReference> references_to(Level level) {
    switch (level) {
    case Level::Zone: return {{"area", "zone_id"}, {"beat", "zone_id"}, {"user", "zone_id"}, {"user", "zone_ids", true}};
    case Level::Area: return {{"beat", "area_id"}, {"user", "area_id"}, {"user", "area_ids", true}};
    case Level::Beat: break;
    }
    return {{"customer", "beat_id"}, {"user", "beat_id"}, {"user", "beat_ids", true}};
}

// Takes the caller's session so that delete_entry can check and remove within the same one.
DeleteOutcome check_in(Session& s, Level level, qint64 id, qint64 company_id) {
    const bool exists = with_level(level, [&](auto tag) {
        return database::get_in_company<decltype(tag)>(s, id, company_id).has_value();
    });
    if (!exists) return {DeleteStatus::Gone, {}, {}};
    Usage u = usage_in(s, level, id, company_id);
    if (!u.empty()) {
        const QString message = QStringLiteral("This %1 is used by %2.\nUpdate those records before deleting it.")
                                    .arg(level_word(level), u.describe());
        return {DeleteStatus::InUse, std::move(u), message};
    }
    return {DeleteStatus::Allowed, {}, {}};
}

}  // namespace

std::vector<Entry> list_level(Level level, qint64 company_id) {
    Session s;
    // Loads just the names that entry_of will read: areas for beats, zones for areas and beats,
    // and neither for a list of zones.
    const auto areas = level == Level::Beat ? names_by_id<Area>(s, company_id) : QHash<qint64, QString>();
    const auto zones = level == Level::Zone ? QHash<qint64, QString>() : names_by_id<Zone>(s, company_id);
    return with_level(level, [&](auto tag) {
        using R = decltype(tag);
        std::vector<Entry> out;
        for (const R& r : database::select<R>(s, QStringLiteral("company_id = ?"), {company_id}, BY_NAME))
            out.push_back(entry_of(r, areas, zones));
        return out;
    });
}

std::vector<Entry> filter_entries(const std::vector<Entry>& entries, const QString& search) {
    // Both sides are lowered, so "nor" finds "North". Only the entry's own name is searched, and
    // blank text returns the whole list in its order.
    const QString text = search.trimmed().toLower();
    if (text.isEmpty()) return entries;
    std::vector<Entry> out;
    for (const Entry& e : entries)
        if (e.name.toLower().contains(text)) out.push_back(e);
    return out;
}

std::optional<Entry> read_entry(Level level, qint64 id, qint64 company_id) {
    Session s;
    return with_level(level, [&](auto tag) -> std::optional<Entry> {
        auto r = database::get_in_company<decltype(tag)>(s, id, company_id);
        if (!r) return std::nullopt;
        // The maps are empty, so the entry carries its parents' identifiers but empty parent
        // names; a caller that needs the names must use list_level.
        return entry_of(*r, {}, {});
    });
}

AreaZone zone_of_area(qint64 area_id, qint64 company_id) {
    Session s;
    auto area = database::get_in_company<Area>(s, area_id, company_id);
    // Any break in the chain, be it a missing area, an area without a zone or a zone that is gone,
    // gives the same empty answer.
    if (!area || !area->zone_id) return {};
    auto zone = database::get_in_company<Zone>(s, *area->zone_id, company_id);
    if (!zone) return {};
    return {zone->id, zone->name};
}

SaveOutcome save_entry(Level level, std::optional<qint64> id, qint64 company_id, const QString& typed_name, Id parent,
                       const std::optional<User>& user) {
    const QString name = typed_name.trimmed();
    if (name.isEmpty()) {
        // Indexed by the number of the level, so the order Zone, Area, Beat must match the order
        // in which the enum declares them.
        const QString* required[] = {&ZONE_NAME_REQUIRED, &AREA_NAME_REQUIRED, &BEAT_NAME_REQUIRED};
        return {false, *required[int(level)], id};
    }
    const char* right = access::create_or_edit(bool(id));
    // All three levels share the one right; only the text changes with the level, as in "create
    // areas".
    if (auto a = access::guard("save_entry", user, company_id, "beat_route", right,
                               QStringLiteral("%1 %2").arg(right, module_of(level).toLower()));
        !a)
        return {false, a.error, id};
    Session s;
    // The parent must be a record of this company: a stale or foreign choice is asked again.
    if (level == Level::Area && !(parent && database::get_in_company<Zone>(s, *parent, company_id)))
        return {false, SELECT_ZONE, id};
    // The parent is tested before it is dereferenced. Having passed, it can be dereferenced
    // without a further test in the beat branch below.
    if (level == Level::Beat && !(parent && database::get_in_company<Area>(s, *parent, company_id)))
        return {false, SELECT_AREA, id};
    return with_level(level, [&](auto tag) -> SaveOutcome {
        using R = decltype(tag);
        R rec;
        if (id) {
            auto found = database::get_in_company<R>(s, *id, company_id);
            if (!found) return {false, masters::RECORD_GONE, id};
            rec = *found;
        } else {
            rec.company_id = company_id;
            // The reference columns are handed over because old records may still hold the
            // identifier of a deleted entry; a new entry that took the same number would appear to
            // be linked to them.
            rec.id = parties::fresh_id(s, R::table().name, references_to(level));
        }
        rec.name = name;
        if constexpr (std::is_same_v<R, Area>) rec.zone_id = parent;
        // Must be decided at compile time: the body is also built for Zone, which is given no
        // area_id here.
        if constexpr (std::is_same_v<R, Beat>) {
            rec.area_id = parent;
            // The zone is cleared and derived anew on each save, so a beat moved from an area in
            // zone 3 to one in zone 5 ends with 5. If the area has no zone, or that zone is not
            // found in the company, the beat is stored without one.
            rec.zone_id = std::nullopt;
            if (auto area = database::get_in_company<Area>(s, *parent, company_id); area && area->zone_id)
                if (database::get_in_company<Zone>(s, *area->zone_id, company_id)) rec.zone_id = area->zone_id;
        }
        // A new record carries its chosen identifier already: it is inserted, not updated.
        if (id) database::update(s, rec);
        else database::insert(s, rec);
        s.commit();
        return {true, {}, rec.id};
    });
}

Usage usage(Level level, qint64 id, qint64 company_id) {
    Session s;
    return usage_in(s, level, id, company_id);
}

DeleteOutcome check_delete(Level level, qint64 id, qint64 company_id) {
    Session s;
    return check_in(s, level, id, company_id);
}

DeleteOutcome delete_entry(Level level, qint64 id, qint64 company_id, const std::optional<User>& user) {
    if (auto a = access::guard("delete_entry", user, company_id, "beat_route", "delete",
                               QStringLiteral("delete ") + module_of(level).toLower());
        !a)
        return masters::denied(a.error);
    Session s;

    // Repeats the check inside this session, since an earlier check_delete answer may be out of
    // date. Both Gone and InUse return here before anything is removed.
    DeleteOutcome check = check_in(s, level, id, company_id);
    if (check.status != DeleteStatus::Allowed) return check;
    const QString name = with_level(level, [&](auto tag) {
        using R = decltype(tag);
        // The name is read before the removal because the audit line needs it. The dereference
        // relies on check_in having just found the record.
        const QString n = database::get_in_company<R>(s, id, company_id)->name;
        database::remove<R>(s, id);
        return n;
    });
    QString word = level_word(level);
    word[0] = word[0].toUpper();
    log_action(user, QStringLiteral("Delete"), module_of(level), QStringLiteral("%1 '%2' was deleted.").arg(word, name),
               company_id);
    // Without this commit the removal would not be kept; the returns above skip it because they
    // have changed nothing.
    s.commit();
    return {DeleteStatus::Deleted, {}, {}};
}

}  // namespace orva::territory
