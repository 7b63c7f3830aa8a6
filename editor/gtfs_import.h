// SPDX-License-Identifier: MIT
// GTFS-JP import through the converter's own library: the feed's route patterns as
// `hy3tool gtfs --list` gives them, with their stop and ticket counts, and one pattern converted
// into an unsaved route (fares, the standard announcements, the readings of the stop names).
#pragma once

#include "editor/route_data.h"
#include "tools/hy3tool/gtfs_fares.h"
#include "tools/hy3tool/gtfs_feed.h"
#include "tools/hy3tool/gtfs_route.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace GtfsImport {

struct PatternRow
{
    QString routeId;
    QString direction;
    int stops = 0;
    int trips = 0;
    QString first;
    QString last;
    QString name;
    int tickets = -1; ///< ticket numbers the converted route uses; -1 when it does not convert
    QString error;    ///< why it does not convert
};

struct Feed
{
    GtfsFeed feed;
    std::optional<GtfsFareIndex> fares; ///< the fare rules by zone, made once for every pattern
    GtfsReadings readings;
    QList<GtfsPattern> patterns;
    QList<PatternRow> rows;
    QStringList warnings;
};

struct Route
{
    RouteData data;
    QString headsign;
    QStringList warnings;
};

/// Reads the feed (.zip or folder) and lists its patterns. `stage` counts the steps done (for a
/// progress bar: 0 … kStages), `cancel` may stop it between steps. Throws GtfsError.
inline constexpr int kStages = 4;
Feed load(const QString& path, std::atomic<int>* stage = nullptr, const std::atomic<bool>* cancel = nullptr);

/// Converts pattern `index` of the feed. Throws GtfsError.
Route convert(const Feed& feed, int index);

} // namespace GtfsImport
