// SPDX-License-Identifier: MIT
// Route patterns (a trip's sequence of stops) and the conversion of one pattern into the
// simulator's route: fare records, the headsign and the readings of the stop names.
#pragma once

#include "core/fare_table.h"
#include "tools/hy3tool/gtfs_feed.h"

#include <QList>
#include <QStringList>

#include <optional>

struct GtfsPattern
{
    int route = -1;
    QByteArray direction;
    QList<int> stops;
    QList<int> trips; ///< the trips that run it, the earliest first
    int firstDeparture = GtfsTrip::kNoTime;
};

/// Every pattern of the feed: routes in routes.txt order, a route's patterns by trips (most
/// first), ties by the earliest first departure, then by the first trip's place in trips.txt.
/// Trips without stop times are left out.
QList<GtfsPattern> gtfsPatterns(const GtfsFeed& feed);

class GtfsFareIndex;
struct GtfsPatternFares;

/// How stops get their ticket numbers: by fare boundary (stops from which every later stop costs
/// the same share a number, as operators number them), or one a stop.
enum class GtfsTickets
{
    ByFare,
    ByStop,
};

/// The ticket numbers of a pattern's stops (1-based), from its fares.
QList<int> gtfsTicketNumbers(const GtfsPatternFares& fares, GtfsTickets rule);

struct GtfsRouteChoice
{
    QByteArray routeId;
    std::optional<QByteArray> direction; ///< only patterns of this direction_id
    std::optional<QByteArray> tripId;    ///< exactly this trip's stops
    GtfsTickets tickets = GtfsTickets::ByFare;
};

struct GtfsConvertedRoute
{
    QList<FareStop> stops; ///< the fare file's records
    QString headsign;
    QList<QString> readings; ///< per stop; empty where the feed has none
    int tickets = 0;         ///< the highest ticket number
    QStringList warnings;
};

/// Converts one pattern, its headsign from `trip` (an index into the feed's trips). Throws
/// GtfsError for a pattern of fewer than 2 or more than 301 stops, a stop name or headsign that
/// the announcement file cannot hold, and a damaged fare row that applies to the pattern.
GtfsConvertedRoute convertGtfsPattern(const GtfsFeed& feed, const GtfsFareIndex& fares, const GtfsReadings& readings,
                                      const GtfsPattern& pattern, int trip, GtfsTickets tickets);

/// Converts the chosen pattern of a route (`patterns` as gtfsPatterns gives them); the warnings
/// say which pattern was taken when the route has others, and name the damaged fare rows left out.
/// Throws GtfsError as convertGtfsPattern, and for an unknown route or trip or a route without trips.
GtfsConvertedRoute convertGtfsRoute(const GtfsFeed& feed, const GtfsFareIndex& fares, const GtfsReadings& readings,
                                    const QList<GtfsPattern>& patterns, const GtfsRouteChoice& choice);
