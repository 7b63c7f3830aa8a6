// SPDX-License-Identifier: MIT
#include "editor/gtfs_import.h"

#include "tools/hy3tool/gtfs_output.h"
#include "tools/hy3tool/gtfs_source.h"

#include <algorithm>

namespace GtfsImport {
namespace {

// Turns a GTFS-JP feed into a list of route patterns and converts one of them into an unsaved
// route. load() reads the feed, fares and readings, then converts each pattern once on trial, so
// its row shows either a ticket count or the reason for failure. convert() repeats the conversion
// for the picked index and adds announcements and readings. Both name the pattern through
// choiceOf(), so the trial and the import ask for the same one.
GtfsRouteChoice choiceOf(const Feed& f, const GtfsPattern& p)
{
    GtfsRouteChoice choice;
    choice.routeId = f.feed.routes[p.route].id;
    // A pattern is named exactly by its earliest trip, as `--trip` names it.
    choice.tripId = f.feed.trips[p.trips.first()].id;
    return choice;
}

// Called after each of the four stages of load(), which is what kStages counts. The cancel test
// comes first, so a stopped load throws before the count moves. Either pointer may be null.
void step(std::atomic<int>* stage, const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load())
        throw GtfsError(QStringLiteral("取り込みを中止しました。"));
    if (stage)
        ++*stage;
}

} // namespace

Feed load(const QString& path, std::atomic<int>* stage, const std::atomic<bool>* cancel)
{
    Feed f;
    const std::unique_ptr<GtfsSource> source = GtfsSource::open(path);
    f.feed = GtfsFeed::load(*source, f.warnings);
    step(stage, cancel);
    f.fares.emplace(f.feed, GtfsFares::load(*source));
    if (f.fares->noFareFiles())
        f.warnings.append(
            QStringLiteral("運賃のファイル（fare_attributes.txt、fare_rules.txt）がないため、運賃はすべて空欄です。"));
    step(stage, cancel);
    f.readings = GtfsReadings::load(*source, f.warnings);
    step(stage, cancel);
    f.patterns = gtfsPatterns(f.feed);
    for (const GtfsPattern& p : f.patterns) {
        PatternRow row;
        const GtfsRoute& route = f.feed.routes[p.route];
        row.routeId = QString::fromUtf8(route.id);
        row.direction = QString::fromUtf8(p.direction);
        row.stops = static_cast<int>(p.stops.size());
        row.trips = static_cast<int>(p.trips.size());
        row.first = f.feed.stops[p.stops.first()].name;
        row.last = f.feed.stops[p.stops.last()].name;
        row.name = route.name;
        try {
            const GtfsConvertedRoute converted =
                convertGtfsRoute(f.feed, *f.fares, f.readings, f.patterns, choiceOf(f, p));
            // Tickets 0, 0, 1, 2 give 2. A route with only ticket 0 gives 0, which stays distinct
            // from the -1 of a failed conversion.
            int highest = 0;
            for (const FareStop& s : converted.stops)
                highest = std::max<int>(highest, s.TicketNumber);
            row.tickets = highest;
        } catch (const GtfsError& error) {
            row.error = error.message();
        }
        f.rows.append(row);
        // Tested for each pattern too, because this stage converts them all and would otherwise
        // notice a stop only at its end. It stands outside the try above, so the stop ends the
        // load and is not recorded as a row's error.
        if (cancel && cancel->load())
            throw GtfsError(QStringLiteral("取り込みを中止しました。"));
    }
    step(stage, cancel);
    return f;
}

Route convert(const Feed& f, int index)
{
    // A table without a current row passes -1, which is refused here with a message.
    if (index < 0 || index >= f.patterns.size())
        throw GtfsError(QStringLiteral("系統パターンが選ばれていません。"));
    const GtfsConvertedRoute converted =
        convertGtfsRoute(f.feed, *f.fares, f.readings, f.patterns, choiceOf(f, f.patterns[index]));
    Route route;
    route.data.stops = converted.stops;
    route.headsign = converted.headsign;
    route.warnings = f.warnings + converted.warnings;
    // The standard announcements, the very lines the converter writes.
    TextFileForm form;
    RouteText::readTape(GtfsOutput::announcementFile(converted.stops, converted.headsign), route.data.tape, form);
    for (TapeLine& l : route.data.tape)
        l.raw.clear();
    for (qsizetype j = 0; j < converted.stops.size(); ++j) {
        // value() gives an empty string past the end, so a list of readings shorter than the stops
        // is accepted.
        const QString reading = converted.readings.value(j);
        if (reading.isEmpty())
            continue;
        const Readings::Pair pair{converted.stops[j].Name, reading};
        // Stops that share a name add one line, the first kana reading found; a rejected reading
        // does not block a later one.
        const bool known = std::any_of(route.data.readings.cbegin(), route.data.readings.cend(),
                                       [&pair](const ReadingLine& l) { return l.pair.written == pair.written; });
        if (!known && Readings::isKana(reading))
            route.data.readings.append({pair, {}, {}});
    }
    return route;
}

} // namespace GtfsImport
