// SPDX-License-Identifier: MIT
// What the converter takes from a GTFS feed: routes, stops, trips with their stop sequences,
// fares and the readings (ja-Hrkt) of stop names. Ids are kept as the feed's bytes.
#pragma once

#include "tools/hy3tool/gtfs_source.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

struct GtfsRoute
{
    QByteArray id;
    QString name; ///< route_long_name, else route_short_name
};

struct GtfsStop
{
    QByteArray id;
    QString name;
    QByteArray zone;     ///< zone_id, or the stop_id where the feed leaves it empty
    QByteArray parentId; ///< parent_station, may be empty
};

struct GtfsTrip
{
    static constexpr int kNoTime = std::numeric_limits<int>::max();

    QByteArray id;
    int route = -1;               ///< index into GtfsFeed::routes
    QString headsign;             ///< trip_headsign, may be empty
    QString firstStopHeadsign;    ///< stop_headsign at the first stop, may be empty
    QByteArray direction;         ///< direction_id, empty when the feed has none
    QList<int> stops;             ///< indexes into GtfsFeed::stops, in stop_sequence order
    int firstDeparture = kNoTime; ///< seconds after midnight at the first stop
};

struct GtfsFeed
{
    /// Bounds on what one file may hold.
    static constexpr qsizetype kMaxRows = 10'000'000;

    QList<GtfsRoute> routes;
    QList<GtfsStop> stops;
    QList<GtfsTrip> trips;
    QHash<QByteArray, int> routeIndex;
    QHash<QByteArray, int> stopIndex;
    QHash<QByteArray, int> tripIndex;

    /// Reads routes.txt, stops.txt, trips.txt and stop_times.txt. Throws GtfsError for a missing
    /// file or column, a duplicate or empty id, a stop time of an unknown stop, a bad number or
    /// time, and damaged CSV. Notes about things left out go to `warnings`.
    static GtfsFeed load(GtfsSource& source, QStringList& warnings);
};

struct GtfsFareRule
{
    QByteArray fareId;
    QByteArray route;       ///< empty: any route
    QByteArray origin;      ///< empty: any zone
    QByteArray destination; ///< empty: any zone
    QByteArray contains;    ///< empty: any ride
    int line = 0;           ///< in fare_rules.txt
};

struct GtfsFares
{
    struct Price
    {
        QByteArray text; ///< fare_attributes.txt's price as written
        int line = 0;
    };
    QHash<QByteArray, Price> prices; ///< by fare_id
    QList<GtfsFareRule> rules;
    bool hasFareFiles = false; ///< the feed has both fare_attributes.txt and fare_rules.txt

    /// Reads fare_attributes.txt and fare_rules.txt, both optional (with one of them missing the
    /// feed has no fares, and neither is read). Throws GtfsError for a missing
    /// column, a duplicate fare_id or damaged CSV. A rule naming an unknown fare_id is kept: only
    /// the routes it applies to are refused (see GtfsFareIndex).
    static GtfsFares load(GtfsSource& source);

    /// The price of a fare as whole yen, 0 … 32767; throws GtfsError naming the fare_id otherwise.
    int yen(const QByteArray& fareId) const;
    /// The same without throwing: nothing, and why (naming the file and line), for an unknown
    /// fare_id or a price that is not whole yen.
    std::optional<int> priceYen(const QByteArray& fareId, QString* why) const;
};

struct GtfsReadings
{
    QHash<QByteArray, QString> byStopId;
    QHash<QString, QString> byName;

    /// Reads the ja-Hrkt stop-name readings of translations.txt (optional), in either form:
    /// trans_id,lang,translation (trans_id being the text itself) or
    /// table_name,field_name,language,translation,record_id,record_sub_id,field_value.
    static GtfsReadings load(GtfsSource& source, QStringList& warnings);

    /// The reading of the stop, else of its parent station; empty when there is none.
    QString of(const GtfsFeed& feed, const GtfsStop& stop) const;
};
