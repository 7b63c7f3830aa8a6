// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_fares.h"

GtfsFareIndex::GtfsFareIndex(const GtfsFares& fares, const QByteArray& routeId)
{
    QHash<QByteArray, int> yenOf;
    auto intern = [this](const QByteArray& zone) {
        if (zone.isEmpty())
            return -1;
        return *m_zones.insert(zone, static_cast<int>(m_zones.size()));
    };
    for (const GtfsFareRule& rule : fares.rules) {
        if (!rule.route.isEmpty() && rule.route != routeId)
            continue;
        auto price = yenOf.constFind(rule.fareId);
        if (price == yenOf.constEnd())
            price = yenOf.insert(rule.fareId, fares.yen(rule.fareId));
        int origin = rule.origin.isEmpty() ? -1 : m_zones.value(rule.origin, -2);
        if (origin == -2)
            origin = intern(rule.origin);
        int destination = rule.destination.isEmpty() ? -1 : m_zones.value(rule.destination, -2);
        if (destination == -2)
            destination = intern(rule.destination);
        Entry& entry = m_entries[Key{!rule.route.isEmpty(), origin, destination}];
        if (entry.yen < 0) {
            entry = {*price, rule.fareId, false};
        } else if (entry.fareId != rule.fareId) {
            entry.several = true;
            if (*price < entry.yen) {
                entry.yen = *price;
                entry.fareId = rule.fareId;
            }
        }
    }
}

void GtfsFareIndex::merge(Fare& into, const Key& key) const
{
    if (key.origin == -2 || key.destination == -2)
        return; // a zone no rule names
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return;
    if (into.yen < 0) {
        into = {found->yen, found->several};
        return;
    }
    into.several = true;
    into.yen = qMin(into.yen, found->yen);
}

GtfsFareIndex::Fare GtfsFareIndex::fare(const QByteArray& originZone, const QByteArray& destinationZone) const
{
    const int o = zone(originZone);
    const int d = zone(destinationZone);
    for (const bool route : {true, false}) {
        Fare fare;
        merge(fare, {route, o, d});
        if (fare.yen >= 0)
            return fare;
        merge(fare, {route, o, -1});
        merge(fare, {route, -1, d});
        if (fare.yen >= 0)
            return fare;
        if (route) {
            merge(fare, {route, -1, -1});
            if (fare.yen >= 0)
                return fare;
        }
    }
    Fare flat;
    merge(flat, {false, -1, -1});
    return flat;
}
