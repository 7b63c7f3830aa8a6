// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_route.h"

#include "platform/base/text.h"
#include "tools/hy3tool/gtfs_fares.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

QString idText(const QByteArray& id)
{
    return QString::fromUtf8(id);
}

QByteArray patternKey(const GtfsTrip& trip)
{
    QByteArray key = trip.direction;
    key.append('\0');
    key.append(reinterpret_cast<const char*>(trip.stops.constData()), trip.stops.size() * qsizetype(sizeof(int)));
    return key;
}

// The name must go into a fare record and an announcement line: code page 932, no quote, no
// line break or other control character, at most 32767 bytes.
void checkText(const QString& text, const QString& what)
{
    if (!Sjis::canEncode(text))
        throw GtfsError(QStringLiteral("%1 has a character that Shift_JIS (code page 932) cannot hold").arg(what));
    if (text.contains(u'"'))
        throw GtfsError(QStringLiteral("%1 holds a double quote, which the announcement file cannot hold").arg(what));
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        throw GtfsError(QStringLiteral("%1 holds a line break or another control character").arg(what));
    if (Sjis::byteLength(text) > std::numeric_limits<int16_t>::max())
        throw GtfsError(QStringLiteral("%1 is longer than 32767 bytes").arg(what));
}

const GtfsPattern& choosePattern(const QList<GtfsPattern>& patterns, int route, const GtfsFeed& feed,
                                 const GtfsRouteChoice& choice)
{
    const QString routeText = idText(choice.routeId);
    const GtfsPattern* best = nullptr;
    for (const GtfsPattern& p : patterns) {
        if (p.route != route || (choice.direction && p.direction != *choice.direction))
            continue;
        if (choice.tripId) {
            if (p.trips.contains(feed.tripIndex.value(*choice.tripId, -1)))
                return p;
        } else if (best == nullptr) {
            best = &p; // the patterns come most-run first
        }
    }
    if (best == nullptr && choice.direction)
        throw GtfsError(QStringLiteral("route %1 has no trips with stop times in direction %2")
                            .arg(routeText, idText(*choice.direction)));
    if (best == nullptr)
        throw GtfsError(QStringLiteral("route %1 has no trips with stop times").arg(routeText));
    return *best;
}

} // namespace

QList<GtfsPattern> gtfsPatterns(const GtfsFeed& feed)
{
    QList<QHash<QByteArray, int>> byRoute(feed.routes.size());
    QList<GtfsPattern> patterns;
    for (int t = 0; t < feed.trips.size(); ++t) {
        const GtfsTrip& trip = feed.trips[t];
        if (trip.route < 0 || trip.stops.isEmpty())
            continue;
        QHash<QByteArray, int>& known = byRoute[trip.route];
        const QByteArray key = patternKey(trip);
        auto found = known.constFind(key);
        if (found == known.constEnd()) {
            found = known.insert(key, static_cast<int>(patterns.size()));
            GtfsPattern p;
            p.route = trip.route;
            p.direction = trip.direction;
            p.stops = trip.stops;
            patterns.append(std::move(p));
        }
        GtfsPattern& p = patterns[*found];
        p.trips.append(t);
        p.firstDeparture = qMin(p.firstDeparture, trip.firstDeparture);
    }
    for (GtfsPattern& p : patterns) {
        std::stable_sort(p.trips.begin(), p.trips.end(),
                         [&](int a, int b) { return feed.trips[a].firstDeparture < feed.trips[b].firstDeparture; });
    }
    // Trips were visited in file order, so each pattern's first trip index tells its first place.
    std::stable_sort(patterns.begin(), patterns.end(), [](const GtfsPattern& a, const GtfsPattern& b) {
        if (a.route != b.route)
            return a.route < b.route;
        if (a.trips.size() != b.trips.size())
            return a.trips.size() > b.trips.size();
        return a.firstDeparture < b.firstDeparture;
    });
    return patterns;
}

GtfsConvertedRoute convertGtfsRoute(const GtfsFeed& feed, const GtfsFares& fares, const GtfsReadings& readings,
                                    const GtfsRouteChoice& choice)
{
    const int route = feed.routeIndex.value(choice.routeId, -1);
    if (route < 0)
        throw GtfsError(QStringLiteral("routes.txt has no route %1").arg(idText(choice.routeId)));
    if (std::none_of(feed.trips.cbegin(), feed.trips.cend(), [&](const GtfsTrip& t) { return t.route == route; }))
        throw GtfsError(QStringLiteral("route %1 has no trips").arg(idText(choice.routeId)));

    int trip = -1;
    if (choice.tripId) {
        trip = feed.tripIndex.value(*choice.tripId, -1);
        if (trip < 0)
            throw GtfsError(QStringLiteral("trips.txt has no trip %1").arg(idText(*choice.tripId)));
        if (feed.trips[trip].route != route)
            throw GtfsError(QStringLiteral("trip %1 belongs to another route than %2")
                                .arg(idText(*choice.tripId), idText(choice.routeId)));
        if (choice.direction && feed.trips[trip].direction != *choice.direction)
            throw GtfsError(QStringLiteral("trip %1 does not run in direction %2")
                                .arg(idText(*choice.tripId), idText(*choice.direction)));
        if (feed.trips[trip].stops.isEmpty())
            throw GtfsError(QStringLiteral("trip %1 has no stop times").arg(idText(*choice.tripId)));
    }
    const QList<GtfsPattern> patterns = gtfsPatterns(feed);
    const GtfsPattern& pattern = choosePattern(patterns, route, feed, choice);
    if (trip < 0)
        trip = pattern.trips.first();

    const qsizetype n = pattern.stops.size();
    if (n < 2)
        throw GtfsError(QStringLiteral("the pattern of route %1 has only one stop").arg(idText(choice.routeId)));
    if (n > FareTable::kRecordCount)
        throw GtfsError(QStringLiteral("the pattern of route %1 has %2 stops; a route holds at most %3")
                            .arg(idText(choice.routeId))
                            .arg(n)
                            .arg(FareTable::kRecordCount));

    GtfsConvertedRoute out;
    if (fares.rulesWithContains > 0)
        out.warnings.append(
            QStringLiteral("fare_rules.txt: contains_id is not used (%1 rules name one)").arg(fares.rulesWithContains));
    if (n > FareStop::kFareCount)
        out.warnings.append(QStringLiteral("the pattern has %1 stops: only tickets 1 … %2 have fares")
                                .arg(n)
                                .arg(FareStop::kFareCount));

    for (qsizetype j = 0; j < n; ++j) {
        const GtfsStop& stop = feed.stops[pattern.stops[j]];
        checkText(stop.name, QStringLiteral("the stop name \"%1\" (stop_id %2)").arg(stop.name, idText(stop.id)));
        FareStop record;
        record.Name = stop.name;
        record.TicketNumber = static_cast<int16_t>(j + 1);
        out.stops.append(std::move(record));
        out.readings.append(readings.of(feed, stop));
    }

    const GtfsFareIndex index(fares, choice.routeId);
    int missing = 0;
    int several = 0;
    for (qsizetype j = 1; j < n; ++j) {
        const QByteArray& to = feed.stops[pattern.stops[j]].zone;
        for (qsizetype t = 0; t < qMin<qsizetype>(j, FareStop::kFareCount); ++t) {
            const GtfsFareIndex::Fare fare = index.fare(feed.stops[pattern.stops[t]].zone, to);
            if (fare.yen < 0)
                ++missing;
            else
                out.stops[j].Fares[static_cast<size_t>(t)] = static_cast<int16_t>(fare.yen);
            several += fare.several ? 1 : 0;
        }
    }
    if (several > 0)
        out.warnings.append(
            QStringLiteral("%1 stop pairs match several fares of the same precedence; each takes the lowest")
                .arg(several));
    if (missing > 0)
        out.warnings.append(QStringLiteral("%1 stop pairs have no fare").arg(missing));

    out.headsign = feed.trips[trip].headsign;
    if (out.headsign.isEmpty())
        out.headsign = out.stops.last().Name;
    else
        checkText(out.headsign,
                  QStringLiteral("the headsign \"%1\" of trip %2").arg(out.headsign, idText(feed.trips[trip].id)));
    return out;
}
