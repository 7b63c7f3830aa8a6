// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_route.h"

#include "core/fare_boundaries.h"
#include "platform/base/text.h"
#include "tools/hy3tool/gtfs_fares.h"
#include "tools/hy3tool/hy3tool_text.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// Groups the trips of a GTFS feed into patterns and turns one pattern into fare records, stop
// readings, a headsign and warnings. gtfsPatterns runs first; convertGtfsRoute takes its sorted
// list, checks the wanted route, direction and trip, picks a pattern and hands it to
// convertGtfsPattern for the conversion itself. Routes, trips and stops travel as indexes into the
// feed's lists, so the patterns must be used with the feed they were made from. Input that cannot
// be converted ends in a GtfsError, while doubtful input is converted and described in the
// warnings.
QString idText(const QByteArray& id)
{
    return QString::fromUtf8(id);
}

// Two trips of a route share a pattern when these bytes are equal: the direction, a zero byte,
// then the raw stop indexes. With 4-byte ints, direction "0" and two stops give 1 + 1 + 8 = 10
// bytes. The key lives only in memory during one run, so the byte order of the ints does not
// matter. The route is not part of it, because gtfsPatterns keeps a separate table per route.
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
        throw GtfsError(Hy3tool::tr("%1 has a character that Shift_JIS (code page 932) cannot hold").arg(what));
    if (text.contains(u'"'))
        throw GtfsError(Hy3tool::tr("%1 holds a double quote, which the announcement file cannot hold").arg(what));
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        throw GtfsError(Hy3tool::tr("%1 holds a line break or another control character").arg(what));
    // The limit counts encoded bytes, not characters: 20000 kanji take 40000 bytes in code page
    // 932 and are refused. The length is measured last, when the text is known to be encodable.
    if (Sjis::byteLength(text) > std::numeric_limits<int16_t>::max())
        throw GtfsError(Hy3tool::tr("%1 is longer than 32767 bytes").arg(what));
}

// Returns a reference into `patterns`, so that list must outlive the result; convertGtfsRoute also
// relies on this when it compares addresses. A wanted trip selects the pattern that contains it,
// and without one the first pattern that passes the route and direction filter wins.
const GtfsPattern& choosePattern(const QList<GtfsPattern>& patterns, int route, const GtfsFeed& feed,
                                 const GtfsRouteChoice& choice)
{
    const QString routeText = idText(choice.routeId);
    const GtfsPattern* best = nullptr;
    for (const GtfsPattern& p : patterns) {
        if (p.route != route || (choice.direction && p.direction != *choice.direction))
            continue;
        if (choice.tripId) {
            // An unknown trip id becomes -1, which no pattern contains, as the trip lists hold
            // indexes counted from 0.
            if (p.trips.contains(feed.tripIndex.value(*choice.tripId, -1)))
                return p;
        } else if (best == nullptr) {
            best = &p; // the patterns come most-run first
        }
    }
    if (best == nullptr && choice.direction)
        throw GtfsError(Hy3tool::tr("route %1 has no trips with stop times in direction %2")
                            .arg(routeText, idText(*choice.direction)));
    if (best == nullptr)
        throw GtfsError(Hy3tool::tr("route %1 has no trips with stop times").arg(routeText));
    return *best;
}

// "駅前 → 終点団地" for up to five rides, and how many more there are.
QString ridesText(const GtfsFeed& feed, const GtfsPattern& pattern, const QList<std::pair<int, int>>& rides)
{
    QStringList named;
    // The rides hold positions within the pattern, so each name takes two lookups: position to
    // feed stop index, then to the stop. Seven rides give five names and "and 2 more".
    for (qsizetype k = 0; k < rides.size() && k < 5; ++k)
        named.append(feed.stops[pattern.stops[rides[k].first]].name + QStringLiteral(" → ") +
                     feed.stops[pattern.stops[rides[k].second]].name);
    QString text = named.join(QStringLiteral(", "));
    if (rides.size() > 5)
        text += Hy3tool::tr(" and %1 more").arg(QString::number(rides.size() - 5));
    return text;
}

// Needs a pattern with at least one stop, since it reads the first and the last. Those from
// gtfsPatterns qualify, because trips without stops never get that far.
QString patternText(const GtfsFeed& feed, const GtfsPattern& p)
{
    return Hy3tool::tr("%1 → %2 (direction %3, %4 stops, %5 trips)")
        .arg(feed.stops[p.stops.first()].name, feed.stops[p.stops.last()].name,
             p.direction.isEmpty() ? QStringLiteral("-") : idText(p.direction), QString::number(p.stops.size()),
             QString::number(p.trips.size()));
}

} // namespace

QList<int> gtfsTicketNumbers(const GtfsPatternFares& fares, GtfsTickets rule)
{
    if (rule == GtfsTickets::ByStop)
        return FareBoundaries::onePerStop(fares.stopCount);
    // The grouping asks for fares through the callback, by stop positions in the pattern, so it
    // needs no knowledge of the feed or its fare rules.
    return FareBoundaries::group(fares.stopCount, [&](int from, int to) { return fares.fare(from, to); });
}

QList<GtfsPattern> gtfsPatterns(const GtfsFeed& feed)
{
    // One table per route, from pattern key to the position in `patterns`. Positions are stored
    // instead of pointers because appending may move the list's elements. They are valid only
    // until the final sort reorders the list.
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
            // The size before the append is the position that the new pattern is about to get.
            found = known.insert(key, static_cast<int>(patterns.size()));
            GtfsPattern p;
            p.route = trip.route;
            p.direction = trip.direction;
            p.stops = trip.stops;
            patterns.append(std::move(p));
        }
        // The reference is taken after the possible append, which could have left an earlier one
        // dangling.
        GtfsPattern& p = patterns[*found];
        p.trips.append(t);
        p.firstDeparture = qMin(p.firstDeparture, trip.firstDeparture);
    }
    for (GtfsPattern& p : patterns) {
        // The stable sort keeps trips with the same departure in file order. The first entry is
        // then the trip that convertGtfsRoute uses when none was asked for.
        std::stable_sort(p.trips.begin(), p.trips.end(),
                         [&](int a, int b) { return feed.trips[a].firstDeparture < feed.trips[b].firstDeparture; });
    }
    // Trips were visited in file order, so each pattern's first trip index tells its first place.
    std::stable_sort(patterns.begin(), patterns.end(), [](const GtfsPattern& a, const GtfsPattern& b) {
        // Within a route, a pattern with 12 trips from 06:30 comes before one with 12 trips from
        // 07:00, and both come before one with 3 trips from 05:00. choosePattern depends on this
        // order for its default.
        if (a.route != b.route)
            return a.route < b.route;
        if (a.trips.size() != b.trips.size())
            return a.trips.size() > b.trips.size();
        return a.firstDeparture < b.firstDeparture;
    });
    return patterns;
}

// `trip` is used as an index without a check and is not compared with the pattern, so the caller
// must pass a real trip that belongs to it. The stop count is checked before anything is built,
// then stops, ticket numbers, fares and headsign are filled in that order, each step using the
// ones before.
GtfsConvertedRoute convertGtfsPattern(const GtfsFeed& feed, const GtfsFareIndex& fares, const GtfsReadings& readings,
                                      const GtfsPattern& pattern, int trip, GtfsTickets tickets)
{
    const QString routeText = idText(feed.routes[pattern.route].id);
    const qsizetype n = pattern.stops.size();
    if (n < 2)
        throw GtfsError(Hy3tool::tr("the pattern of route %1 has only one stop").arg(routeText));
    if (n > FareTable::kRecordCount)
        throw GtfsError(Hy3tool::tr("the pattern of route %1 has %2 stops; a route holds at most %3")
                            .arg(routeText, QString::number(n), QString::number(FareTable::kRecordCount)));

    GtfsConvertedRoute out;
    for (qsizetype j = 0; j < n; ++j) {
        const GtfsStop& stop = feed.stops[pattern.stops[j]];
        // The name is checked before its record is made, so the error can give the stop_id to look
        // for in the feed.
        checkText(stop.name, Hy3tool::tr("the stop name \"%1\" (stop_id %2)").arg(stop.name, idText(stop.id)));
        FareStop record;
        record.Name = stop.name;
        out.stops.append(std::move(record));
        out.readings.append(readings.of(feed, stop));
    }

    const GtfsPatternFares rides = fares.faresOf(feed, pattern);
    const QList<int> numbers = gtfsTicketNumbers(rides, tickets);
    const QList<int> first = FareBoundaries::firstStops(numbers);
    out.tickets = FareBoundaries::highestTicket(numbers);
    // More tickets than a record has fares for is a warning, not an error: the stops keep their
    // higher ticket numbers, and the fare loop below stops at kFareCount.
    if (out.tickets > FareStop::kFareCount)
        out.warnings.append(Hy3tool::tr("the pattern has %1 ticket numbers: only tickets 1 … %2 have fares")
                                .arg(QString::number(out.tickets), QString::number(FareStop::kFareCount)));
    if (out.tickets > 18)
        out.warnings.append(Hy3tool::tr("tickets 19 … %1 have no cell on the display, which shows 1 … 18")
                                .arg(QString::number(out.tickets)));

    // Fare(t) at stop k: from the first stop of ticket t's group to k; 0 at and before that stop.
    QList<std::pair<int, int>> missing;
    for (int k = 0; k < n; ++k) {
        out.stops[k].TicketNumber = static_cast<int16_t>(numbers[k]);
        for (int t = 1; t <= qMin<int>(out.tickets, FareStop::kFareCount); ++t) {
            // With ticket numbers 1, 1, 2, 3 the first stops are 0, 2, 3. At stop 3, ticket 1 then
            // gets the fare from 0 to 3 and ticket 2 the fare from 2 to 3, while ticket 3 is
            // skipped because it starts there.
            const int from = first[t - 1];
            if (from < 0 || from >= k)
                continue;
            const std::optional<int> fare = rides.fare(from, k);
            if (fare)
                out.stops[k].setFare(t, static_cast<int16_t>(*fare));
            else if (!missing.contains(std::pair(from, k)))
                missing.append({from, k});
        }
    }
    if (!rides.undecided.isEmpty())
        out.warnings.append(
            Hy3tool::tr("%1 rides match several fares of the same precedence; each takes the "
                        "lowest: %2")
                .arg(QString::number(rides.undecided.size()), ridesText(feed, pattern, rides.undecided)));
    if (!missing.isEmpty() && !fares.noFareFiles()) {
        // Rides were collected by the stop where they end; sorting the pairs lists them by
        // boarding stop, then by destination.
        std::sort(missing.begin(), missing.end());
        out.warnings.append(Hy3tool::tr("%1 rides have no fare (blank on the display): %2")
                                .arg(QString::number(missing.size()), ridesText(feed, pattern, missing)));
    }

    const GtfsTrip& t = feed.trips[trip];
    // The trip's own headsign comes first, then the one from its first stop, then the name of the
    // last stop. That name needs no further check because the stop loop has already passed it
    // through checkText.
    out.headsign = t.headsign.isEmpty() ? t.firstStopHeadsign : t.headsign;
    if (out.headsign.isEmpty())
        out.headsign = out.stops.last().Name;
    else
        checkText(out.headsign, Hy3tool::tr("the headsign \"%1\" of trip %2").arg(out.headsign, idText(t.id)));
    return out;
}

// The checks run from the general to the particular, so the message names the first thing that
// does not fit: the route, its trips, then the wanted trip. Only after them is a pattern chosen
// and converted.
GtfsConvertedRoute convertGtfsRoute(const GtfsFeed& feed, const GtfsFareIndex& fares, const GtfsReadings& readings,
                                    const QList<GtfsPattern>& patterns, const GtfsRouteChoice& choice)
{
    const int route = feed.routeIndex.value(choice.routeId, -1);
    if (route < 0)
        throw GtfsError(Hy3tool::tr("routes.txt has no route %1").arg(idText(choice.routeId)));
    // Counts trips with and without stop times. A route whose trips have no stop times passes here
    // and is refused later, with a message of its own, by choosePattern or the check of the wanted
    // trip.
    if (std::none_of(feed.trips.cbegin(), feed.trips.cend(), [&](const GtfsTrip& t) { return t.route == route; }))
        throw GtfsError(Hy3tool::tr("route %1 has no trips").arg(idText(choice.routeId)));

    int trip = -1;
    if (choice.tripId) {
        trip = feed.tripIndex.value(*choice.tripId, -1);
        if (trip < 0)
            throw GtfsError(Hy3tool::tr("trips.txt has no trip %1").arg(idText(*choice.tripId)));
        if (feed.trips[trip].route != route)
            throw GtfsError(Hy3tool::tr("trip %1 belongs to another route than %2")
                                .arg(idText(*choice.tripId), idText(choice.routeId)));
        if (choice.direction && feed.trips[trip].direction != *choice.direction)
            throw GtfsError(Hy3tool::tr("trip %1 does not run in direction %2")
                                .arg(idText(*choice.tripId), idText(*choice.direction)));
        if (feed.trips[trip].stops.isEmpty())
            throw GtfsError(Hy3tool::tr("trip %1 has no stop times").arg(idText(*choice.tripId)));
    }
    const GtfsPattern& pattern = choosePattern(patterns, route, feed, choice);
    // The trip supplies the headsign, so without a wanted trip the earliest one of the pattern
    // decides it.
    if (trip < 0)
        trip = pattern.trips.first();

    GtfsConvertedRoute out = convertGtfsPattern(feed, fares, readings, pattern, trip, choice.tickets);
    QStringList notes;
    // A wanted trip settles the pattern, so the others are listed only without one. The list is
    // not narrowed by a wanted direction: patterns of the other direction appear too.
    if (!choice.tripId) {
        for (const GtfsPattern& p : patterns) {
            // Compares addresses, which works because `pattern` refers to an element of this same
            // list.
            if (p.route != route || &p == &pattern)
                continue;
            if (notes.isEmpty())
                notes.append(Hy3tool::tr("route %1 has several patterns; taken: %2")
                                 .arg(idText(choice.routeId), patternText(feed, pattern)));
            // The id of the pattern's earliest trip is shown with --trip, ready to be used for
            // selecting that pattern in another run.
            notes.append(Hy3tool::tr("  another: %1: --trip %2")
                             .arg(patternText(feed, p), idText(feed.trips[p.trips.first()].id)));
        }
    }
    for (const QString& row : fares.damagedRowsBesides(feed, pattern))
        notes.append(Hy3tool::tr("%1 (left out: the row cannot apply to this route)").arg(row));
    // The notes go in front, so the reader learns which pattern was taken before reading warnings
    // about its tickets and fares.
    out.warnings = notes + out.warnings;
    return out;
}
