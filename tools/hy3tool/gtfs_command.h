// SPDX-License-Identifier: MIT
// `hy3tool gtfs`: a route's fare file, announcement file and readings from a GTFS(-JP) feed.
//   hy3tool gtfs FEED --list [--tickets fare|stop]
//   hy3tool gtfs FEED --route ROUTE_ID --number N --out DIR [--direction 0|1] [--trip TRIP_ID]
//                [--tickets fare|stop] [--replace-readings]
//   hy3tool gtfs FEED --all --out DIR [--first-number N] [--tickets fare|stop] [--replace-readings]
#pragma once

#include "tools/hy3tool/gtfs_route.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace GtfsCommand {

struct Request
{
    QString feed;
    QByteArray routeId;
    int number = 0; ///< the simulator's route number, 1 … 99999
    QString outDir;
    std::optional<QByteArray> direction;
    std::optional<QByteArray> tripId;
    GtfsTickets tickets = GtfsTickets::ByFare;
    bool replaceReadings = false;
};

struct Report
{
    QString summary; ///< what was written
    QStringList warnings;
};

/// Reads the feed and writes DIR/N.hy3, DIR/Ntp.csv and DIR/yomi.csv, all or none of them.
/// Throws GtfsError.
Report convert(const Request& request);

/// Runs the command with the arguments after "gtfs"; returns the exit status (0 done, 1 refused,
/// 2 wrong arguments; with --all, 0 when at least one route was written). Output goes to standard output, messages to
/// standard error.
int run(const QStringList& args);

} // namespace GtfsCommand
