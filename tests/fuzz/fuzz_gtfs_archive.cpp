// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the zip reader of GTFS feeds, then reads what it finds as a feed and
// converts its first route: every step either works or refuses with a message (GtfsError), never
// crashes, hangs, reads out of bounds or unpacks past the bounds.
#include "tools/hy3tool/gtfs_fares.h"
#include "tools/hy3tool/gtfs_route.h"
#include "tools/hy3tool/gtfs_source.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const std::unique_ptr<GtfsSource> source = GtfsSource::fromZip(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), QStringLiteral("feed.zip"));
        for (const char* name : {"agency.txt", "routes.txt", "stops.txt", "trips.txt", "stop_times.txt"}) {
            try {
                if (source->contains(QString::fromLatin1(name)) &&
                    source->read(QString::fromLatin1(name)).size() > GtfsSource::kMaxFileBytes)
                    std::abort();
            } catch (const GtfsError&) {
            }
        }
        QStringList warnings;
        const GtfsFeed feed = GtfsFeed::load(*source, warnings);
        const GtfsFares fares = GtfsFares::load(*source);
        const GtfsReadings readings = GtfsReadings::load(*source, warnings);
        const QList<GtfsPattern> patterns = gtfsPatterns(feed);
        const GtfsFareIndex index(feed, fares);
        if (!feed.routes.isEmpty()) {
            const GtfsConvertedRoute route = convertGtfsRoute(feed, index, readings, patterns,
                                                              {feed.routes.first().id, {}, {}, GtfsTickets::ByFare});
            if (route.stops.size() < 2 || route.stops.size() > FareTable::kRecordCount)
                std::abort();
        }
    } catch (const GtfsError&) {
    }
    return 0;
}
