// SPDX-License-Identifier: MIT
// `hy3tool gtfs`: a route's fare file, announcement file and readings from a GTFS(-JP) feed.
//   hy3tool gtfs FEED --list
//   hy3tool gtfs FEED --route ROUTE_ID --number N --out DIR [--direction 0|1] [--trip TRIP_ID]
//                [--replace-readings]
#pragma once

#include <QStringList>

namespace GtfsCommand {

/// Runs the command with the arguments after "gtfs"; returns the exit status (0 done, 1 refused,
/// 2 wrong arguments). Output goes to standard output, messages to standard error.
int run(const QStringList& args);

} // namespace GtfsCommand
