// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_network.h"

#include "core/fare_file.h"
#include "tools/hy3tool/gtfs_fares.h"
#include "tools/hy3tool/gtfs_output.h"
#include "tools/hy3tool/hy3tool_text.h"
#include "tools/hy3tool/yomi_merge.h"

#include <QDir>
#include <QSet>

namespace GtfsNetwork {

// Converts a whole feed in one pass: it loads the feed, fares and readings, turns the first listed
// pattern of each route and direction into file contents held in memory, and only then writes
// them. A pattern that throws GtfsError becomes a line in the report's failures and the loop goes
// on, while the same error from loading, merging or writing leaves the function and no report is
// returned. The route files, yomi.csv and routes.csv go to GtfsOutput::writeInto as one batch, so
// they are replaced or put back together. With no route converted it returns before touching the
// folder.
Report convert(const Request& request)
{
    const std::unique_ptr<GtfsSource> source = GtfsSource::open(request.feed);
    Report report;
    const GtfsFeed feed = GtfsFeed::load(*source, report.warnings);
    const GtfsFares fares = GtfsFares::load(*source);
    const GtfsReadings readings = GtfsReadings::load(*source, report.warnings);
    const GtfsFareIndex index(feed, fares);
    if (index.noFareFiles())
        report.warnings.append(Hy3tool::tr("the feed has no fares (no fare_attributes.txt or fare_rules.txt): every "
                                           "fare is blank"));
    for (const QString& row : index.damagedRows())
        report.warnings.append(Hy3tool::tr("%1 (the routes this row applies to are not written)").arg(row));

    const QList<GtfsPattern> patterns = gtfsPatterns(feed);
    const QDir dir(request.outDir);
    QSet<QByteArray> taken;
    QList<GtfsOutput::Target> targets;
    QList<GtfsOutput::NetworkRoute> table;
    QList<YomiMerge::Pair> pairs;
    int number = request.firstNumber;
    // The zero byte keeps the two parts apart: route 1 with direction "1" and route 11 with no
    // direction would otherwise both give "11".
    for (const GtfsPattern& p : patterns) {
        // The patterns come most-run first within a route: the first of a direction is its own.
        const QByteArray key = QByteArray::number(p.route) + '\0' + p.direction;
        if (taken.contains(key))
            continue;
        // Marked before the conversion is tried, so when this pattern fails the less-run patterns
        // of the same direction are not tried in its place.
        taken.insert(key);
        const QString label = Hy3tool::tr("route %1 (direction %2)")
                                  .arg(QString::fromUtf8(feed.routes[p.route].id),
                                       p.direction.isEmpty() ? QStringLiteral("-") : QString::fromUtf8(p.direction));
        if (number > 99999) {
            report.failures.append(Hy3tool::tr("%1: not written, route numbers end at 99999").arg(label));
            continue;
        }
        GtfsConvertedRoute route;
        try {
            route = convertGtfsPattern(feed, index, readings, p, p.trips.first(), request.tickets);
        } catch (const GtfsError& error) {
            report.failures.append(Hy3tool::tr("%1: not written: %2").arg(label, error.message()));
            continue;
        }
        for (const QString& w : route.warnings)
            report.warnings.append(Hy3tool::tr("%1 as route %2: %3").arg(label, QString::number(number), w));
        targets.append(
            {dir.filePath(QString::number(number) + QStringLiteral(".hy3")), FareFile::serialize(route.stops)});
        targets.append({dir.filePath(QString::number(number) + QStringLiteral("tp.csv")),
                        GtfsOutput::announcementFile(route.stops, route.headsign)});
        // Readings run parallel to the stops: entry j of one belongs to entry j of the other.
        for (qsizetype j = 0; j < route.stops.size(); ++j)
            pairs.append({route.stops[j].Name, route.readings[j]});
        // The table keeps a pointer into patterns, so that list must stay alive and unmodified
        // until routeTable has run.
        table.append({number, &p, route.tickets});
        // Only a written route uses up a number: starting at 1, if the second direction fails, the
        // third becomes 2 and the numbers have no gaps.
        ++number;
    }
    if (table.isEmpty())
        return report;

    // The merge starts from the yomi.csv already in the folder, so it has to be read before
    // writeInto replaces it.
    const QString yomiPath = dir.filePath(QStringLiteral("yomi.csv"));
    const YomiMerge::Result yomi = YomiMerge::merge(GtfsOutput::existingFile(yomiPath), pairs, request.replaceReadings);
    report.warnings += yomi.warnings;
    targets.append({yomiPath, yomi.bytes});
    const QString tablePath = dir.filePath(QStringLiteral("routes.csv"));
    targets.append({tablePath, GtfsOutput::routeTable(feed, table)});
    GtfsOutput::writeInto(request.outDir, targets);

    report.written = static_cast<int>(table.size());
    report.summary =
        Hy3tool::tr("%1 routes written as %2 … %3 in %4 (the numbers are in %5); %6: %7 readings added, %8 replaced, "
                    "%9 kept as they were")
            .arg(QString::number(report.written), QString::number(table.first().number),
                 QString::number(table.last().number), QDir::toNativeSeparators(dir.path()),
                 QDir::toNativeSeparators(tablePath), QDir::toNativeSeparators(yomiPath), QString::number(yomi.added),
                 QString::number(yomi.replaced), QString::number(yomi.kept));
    return report;
}

} // namespace GtfsNetwork
