// SPDX-License-Identifier: MIT
// What `hy3tool gtfs` writes: the pattern list, the announcement file, and all of a route's files
// together or none of them.
#pragma once

#include "core/fare_table.h"
#include "tools/hy3tool/gtfs_route.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace GtfsOutput {

/// One UTF-8 line per pattern, tab-separated: route_id, direction_id, stops, trips, first stop,
/// last stop, route name. Tabs and line breaks inside the feed's texts become spaces.
QByteArray patternList(const GtfsFeed& feed, const QList<GtfsPattern>& patterns);

/// The announcement file (code page 932, CR LF): "このバスは、<headsign>行きです。" (link 0, chime 1),
/// then "次は、<stop>です。" (link 1, chime 2) for each stop after the first, the last one
/// "次は、終点、<stop>です。" (chime 3). The texts are quoted where they hold a comma; the caller
/// has checked that the names fit code page 932 and hold no quote.
QByteArray announcementFile(const QList<FareStop>& stops, const QString& headsign);

struct Target
{
    QString path;
    QByteArray data;
};

/// Replaces every target's file by its data, each through a flushed and checked temporary file.
/// When one write fails, the files already written are put back as they were (or removed where
/// there was none), so a failure leaves the folder as it found it. False and `error` then.
bool writeAll(const QList<Target>& targets, QString* error);

} // namespace GtfsOutput
