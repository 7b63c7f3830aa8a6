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

/// One UTF-8 line per pattern, tab-separated: route_id, direction_id, stops, trips, ticket numbers
/// (`tickets`, one a pattern; −1 shows as "-" for a pattern that cannot be converted), first
/// stop, last stop, route name. Tabs and line breaks inside the feed's texts become spaces.
QByteArray patternList(const GtfsFeed& feed, const QList<GtfsPattern>& patterns, const QList<int>& tickets);

/// One line of the network's routes.csv.
struct NetworkRoute
{
    int number = 0;
    const GtfsPattern* pattern = nullptr;
    int tickets = 0;
};

/// routes.csv (UTF-8, CR LF, a header line): number, route_id, direction_id, route name, first
/// stop, last stop, stops, ticket numbers, trips; a field with a comma, quote or line break quoted.
QByteArray routeTable(const GtfsFeed& feed, const QList<NetworkRoute>& routes);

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
/// there was none), so a failure leaves the folder as it found it. False and `error` then: the
/// first failure's reason, and every file that could not be put back.
bool writeAll(const QList<Target>& targets, QString* error);

/// writeAll into `dir`, made when missing (and removed again when the write fails). Throws GtfsError.
void writeInto(const QString& dir, const QList<Target>& targets);

/// The bytes of a file of ours that is to be merged (yomi.csv); empty when there is none. Throws
/// GtfsError naming the path when it is there and cannot be read.
QByteArray existingFile(const QString& path);

} // namespace GtfsOutput
