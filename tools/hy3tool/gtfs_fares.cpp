// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_fares.h"

#include "tools/hy3tool/hy3tool_text.h"

#include <QMap>

#include <algorithm>

namespace {

// Prices the rides of a route pattern from the feed's fare rules. The GtfsFareIndex constructor
// turns zone names into numbers and files each usable rule under its route or in the general
// table, keyed by origin and destination zone; rules without a usable price go to a damaged list.
// faresOf() refuses a pattern that a damaged row could touch, then looks up each pair of stops and
// shares out the prices where several fit. insertSorted() keeps zone sets and price lists
// ascending and free of duplicates, which the binary search, the set comparison and taking the
// first price as the lowest rely on.
void insertSorted(QList<int>& set, int value)
{
    const auto at = std::lower_bound(set.begin(), set.end(), value);
    if (at == set.end() || *at != value)
        set.insert(at, value);
}

} // namespace

// Numbers zones from 0 in order of first sight, so a zone that only a rule names gets a number no
// stop carries. An empty name gives −1, which the tables and canApply() treat as any zone.
int GtfsFareIndex::zoneOf(const QByteArray& zone)
{
    if (zone.isEmpty())
        return -1;
    const auto found = m_zones.constFind(zone);
    if (found != m_zones.constEnd())
        return *found;
    const int id = static_cast<int>(m_zones.size());
    m_zones.insert(zone, id);
    return id;
}

GtfsFareIndex::GtfsFareIndex(const GtfsFeed& feed, const GtfsFares& fares) : m_noFareFiles(!fares.hasFareFiles)
{
    m_stopZone.reserve(feed.stops.size());
    for (const GtfsStop& stop : feed.stops)
        m_stopZone.append(zoneOf(stop.zone));

    // contains_id rows of one fare_id under the same route and zones make one fare class: the set
    // of zones a ride must pass through.
    struct Group
    {
        int route;
        int origin;
        int destination;
        int yen;
        QList<int> zones;
        bool damaged;
        QString message;
    };
    QMap<QByteArray, qsizetype> groupOf; // fare_id, route, origin, destination → index
    QList<Group> groups;
    QHash<QByteArray, std::optional<int>> yenOf;
    for (const GtfsFareRule& rule : fares.rules) {
        // −1 means any route; −2 keeps an unknown route_id from being taken for that.
        const int route = rule.route.isEmpty() ? -1 : feed.routeIndex.value(rule.route, -2);
        const int origin = zoneOf(rule.origin);
        const int destination = zoneOf(rule.destination);
        QString why;
        // Each fare_id is priced once. The cached result of a bad one holds no reason, so
        // priceYen() runs again to fill why for this row's message.
        auto price = yenOf.constFind(rule.fareId);
        if (price == yenOf.constEnd())
            price = yenOf.insert(rule.fareId, fares.priceYen(rule.fareId, &why));
        else if (!*price)
            (void)fares.priceYen(rule.fareId, &why);
        const QString message =
            *price ? QString() : Hy3tool::tr("fare_rules.txt:%1: %2").arg(QString::number(rule.line), why);
        if (!rule.contains.isEmpty()) {
            // The NUL between the parts keeps different splits apart: route "1" with origin "23"
            // must not share a group with route "12" and origin "3".
            QByteArray k = rule.fareId;
            for (const QByteArray* part : {&rule.route, &rule.origin, &rule.destination}) {
                k.append('\0');
                k.append(*part);
            }
            auto found = groupOf.constFind(k);
            if (found == groupOf.constEnd()) {
                found = groupOf.insert(k, groups.size());
                groups.append({route, origin, destination, price->value_or(0), {}, !*price, message});
            }
            insertSorted(groups[*found].zones, zoneOf(rule.contains));
            continue;
        }
        if (!*price) {
            m_damaged.append({route, origin, destination, {}, message});
            continue;
        }
        if (route == -2)
            continue; // a route the feed does not have: no pattern can take it
        Table& table = route < 0 ? m_general : m_byRoute[route];
        table[key(origin, destination)].append({**price, -1});
    }
    // Groups can be filed only now, when all their contains_id rows have been collected.
    for (const Group& g : groups) {
        if (g.damaged) {
            m_damaged.append({g.route, g.origin, g.destination, g.zones, g.message});
            continue;
        }
        if (g.route == -2)
            continue;
        m_contains.append(g.zones);
        Table& table = g.route < 0 ? m_general : m_byRoute[g.route];
        table[key(g.origin, g.destination)].append({g.yen, static_cast<int>(m_contains.size() - 1)});
    }
}

// Every zone the row names must be among the pattern's zones, which must be sorted for the binary
// search. The order of the stops is ignored, so the test may hold back a pattern the row would not
// price, but it does not miss one that it would.
bool GtfsFareIndex::canApply(const Damaged& row, int route, const QList<int>& zones) const
{
    if (row.route != -1 && row.route != route)
        return false;
    auto onPattern = [&](int zone) { return zone < 0 || std::binary_search(zones.cbegin(), zones.cend(), zone); };
    return onPattern(row.origin) && onPattern(row.destination) &&
           std::all_of(row.contains.cbegin(), row.contains.cend(), onPattern);
}

QStringList GtfsFareIndex::damagedRows() const
{
    QStringList out;
    for (const Damaged& row : m_damaged)
        out.append(row.message);
    return out;
}

QStringList GtfsFareIndex::damagedRowsBesides(const GtfsFeed& feed, const GtfsPattern& pattern) const
{
    QList<int> zones;
    for (const int stop : pattern.stops)
        insertSorted(zones, m_stopZone[stop]);
    QStringList out;
    for (const Damaged& row : m_damaged) {
        if (!canApply(row, pattern.route, zones))
            out.append(row.message);
    }
    Q_UNUSED(feed);
    return out;
}

// Adds to prices without clearing them, so the two one-zone lookups pool their results. A
// contains_id candidate counts only when its set equals passed exactly: zones {1, 2} do not price
// a ride through {1, 2, 3}.
void GtfsFareIndex::candidates(const QList<Candidate>* list, const QList<int>& passed, QList<int>& prices) const
{
    if (list == nullptr)
        return;
    for (const Candidate& c : *list) {
        if (c.contains >= 0 && m_contains[c.contains] != passed)
            continue;
        insertSorted(prices, c.yen);
    }
}

GtfsPatternFares GtfsFareIndex::faresOf(const GtfsFeed& feed, const GtfsPattern& pattern) const
{
    Q_UNUSED(feed);
    const int n = static_cast<int>(pattern.stops.size());
    QList<int> zones;
    QList<int> stopZone(n);
    for (int j = 0; j < n; ++j) {
        stopZone[j] = m_stopZone[pattern.stops[j]];
        insertSorted(zones, stopZone[j]);
    }
    // Must come before pricing: with the damaged row merely left out, a looser rule could win and
    // give a wrong fare.
    for (const Damaged& row : m_damaged) {
        if (canApply(row, pattern.route, zones))
            throw GtfsError(row.message);
    }

    GtfsPatternFares out;
    out.stopCount = n;
    // Only cells with i < j can get a price; the others stay −1, for which fare() returns no
    // value.
    out.yen.fill(-1, qsizetype(n) * n);
    static const Table kNone;
    const auto routeTable = m_byRoute.constFind(pattern.route);
    const Table& route = routeTable == m_byRoute.constEnd() ? kNone : *routeTable;
    const bool anyContains = !m_contains.isEmpty();

    // What depends on one end of the ride only is looked up once a stop: the rules of one zone and
    // of none, and whether the stop's zone starts any rule of both zones.
    struct Side
    {
        const Table* table;
        QList<const QList<Candidate>*> fromOrigin; ///< per stop: its zone, any destination
        QList<const QList<Candidate>*> toDestination;
        const QList<Candidate>* none = nullptr;
    };
    auto find = [](const Table& table, quint64 k) -> const QList<Candidate>* {
        const auto found = table.constFind(k);
        return found == table.constEnd() ? nullptr : &*found;
    };
    Side sides[2] = {{&route, {}, {}, nullptr}, {&m_general, {}, {}, nullptr}};
    for (Side& side : sides) {
        side.none = find(*side.table, key(-1, -1));
        for (int j = 0; j < n; ++j) {
            side.fromOrigin.append(side.table->isEmpty() ? nullptr : find(*side.table, key(stopZone[j], -1)));
            side.toDestination.append(side.table->isEmpty() ? nullptr : find(*side.table, key(-1, stopZone[j])));
        }
    }

    // Rides with a choice of prices, by their zones and the prices offered.
    QMap<QList<int>, QList<std::pair<int, int>>> choices;
    QList<int> passed;
    QList<int> prices;
    for (int i = 0; i < n; ++i) {
        passed.clear();
        // passed matters only to contains_id rules. It starts afresh for each boarding stop and
        // grows by one stop with j, so it need not be rebuilt for each ride.
        if (anyContains)
            insertSorted(passed, stopZone[i]);
        const int o = stopZone[i];
        for (int j = i + 1; j < n; ++j) {
            const int d = stopZone[j];
            if (anyContains)
                insertSorted(passed, d);
            prices.clear();
            // Route rules, then general ones, each from two zones to none.
            for (const Side& side : sides) {
                if (side.table->isEmpty())
                    continue;
                candidates(find(*side.table, key(o, d)), passed, prices);
                if (prices.isEmpty()) {
                    candidates(side.fromOrigin[i], passed, prices);
                    candidates(side.toDestination[j], passed, prices);
                }
                if (prices.isEmpty())
                    candidates(side.none, passed, prices);
                // The first table that yields a price ends the search, so even a route rule
                // without zones beats a general rule that names both.
                if (!prices.isEmpty())
                    break;
            }
            if (prices.isEmpty())
                continue;
            out.yen[i * n + j] = prices.first();
            // The key is the two zones followed by the offered prices, which mid(2) takes out
            // again below. Rides share an entry only when both zones and all prices agree.
            if (prices.size() > 1)
                choices[QList<int>{o, d} + prices].append({i, j});
        }
    }
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) {
        QList<std::pair<int, int>> rides = it.value();
        const QList<int> offered = it.key().mid(2);
        std::stable_sort(rides.begin(), rides.end(),
                         [](auto a, auto b) { return a.second - a.first < b.second - b.first; });
        // With prices 200 and 300, rides (0, 3) and (0, 8) have lengths 3 and 8, so the first
        // takes 200 and the second 300. Two rides of equal length, or three rides for two prices,
        // leave the choice open and the lowest price in place.
        bool decided = rides.size() == offered.size();
        for (qsizetype k = 1; decided && k < rides.size(); ++k)
            decided = rides[k].second - rides[k].first > rides[k - 1].second - rides[k - 1].first;
        if (!decided) {
            out.undecided += rides;
            continue;
        }
        for (qsizetype k = 0; k < rides.size(); ++k)
            out.yen[rides[k].first * n + rides[k].second] = offered[k];
    }
    // The map gave the rides grouped by zones and prices; sorting puts them in order along the
    // pattern.
    std::sort(out.undecided.begin(), out.undecided.end());
    return out;
}
