// SPDX-License-Identifier: MIT
// The fare of one ride on one route from fare_rules: the rule that matches most closely wins.
// Precedence: route and both zones, route and one zone, route only, both zones, one zone, none
// (a flat fare). An empty route_id, origin_id or destination_id matches anything.
#pragma once

#include "tools/hy3tool/gtfs_feed.h"

#include <QHash>

class GtfsFareIndex
{
public:
    /// The rules of `routeId` and of no route, with their prices checked (throws GtfsError naming
    /// the fare_id of a price that is not whole yen from 0 to 32767).
    GtfsFareIndex(const GtfsFares& fares, const QByteArray& routeId);

    struct Fare
    {
        int yen = -1;         ///< −1: no rule matches
        bool several = false; ///< more than one fare of the winning precedence; the lowest is taken
    };
    Fare fare(const QByteArray& originZone, const QByteArray& destinationZone) const;

private:
    struct Key
    {
        bool route;
        int origin; ///< −1: any
        int destination;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.route, k.origin, k.destination); }
    struct Entry
    {
        int yen = -1;
        QByteArray fareId;
        bool several = false;
    };

    int zone(const QByteArray& id) const { return m_zones.value(id, -2); }
    void merge(Fare& into, const Key& key) const;

    QHash<QByteArray, int> m_zones;
    QHash<Key, Entry> m_entries;
};
