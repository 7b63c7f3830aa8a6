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

struct GtfsRouteChoice
{
    QByteArray routeId;
    std::optional<QByteArray> direction; ///< only patterns of this direction_id
    std::optional<QByteArray> tripId;    ///< exactly this trip's stops
};

struct GtfsConvertedRoute
{
    QList<FareStop> stops; ///< the fare file's records
    QString headsign;
    QList<QString> readings; ///< per stop; empty where the feed has none
    QStringList warnings;
};

/// Converts the chosen pattern. Throws GtfsError for an unknown route or trip, a route without
/// trips, a pattern of fewer than 2 or more than 301 stops, a stop name or headsign that the
/// announcement file cannot hold, and a price that is not whole yen.
GtfsConvertedRoute convertGtfsRoute(const GtfsFeed& feed, const GtfsFares& fares, const GtfsReadings& readings,
                                    const GtfsRouteChoice& choice);
