// SPDX-License-Identifier: MIT
// A whole network from one reading of the feed: every route's most-run pattern of each direction
// as N.hy3 and Ntp.csv, numbered in the pattern list's order, one merged yomi.csv and routes.csv,
// the table of the numbers given.
#pragma once

#include "tools/hy3tool/gtfs_route.h"

#include <QString>
#include <QStringList>

namespace GtfsNetwork {

struct Request
{
    QString feed;
    QString outDir;
    int firstNumber = 1; ///< the route number of the first route written, 1 … 99999
    GtfsTickets tickets = GtfsTickets::ByFare;
    bool replaceReadings = false;
};

struct Report
{
    QStringList warnings; ///< for the feed, and per route prefixed by it
    QStringList failures; ///< one line per route that was not written, with the reason
    int written = 0;
    QString summary;
};

/// Converts and writes. A route that cannot be converted is left out and named in `failures`;
/// its files are not written. Throws GtfsError when the feed cannot be read, no route could be
/// converted or the writing failed, and then leaves the folder as it was.
Report convert(const Request& request);

} // namespace GtfsNetwork
