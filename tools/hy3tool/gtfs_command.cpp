// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_command.h"

#include "core/fare_boundaries.h"
#include "core/fare_file.h"
#include "tools/hy3tool/gtfs_fares.h"
#include "tools/hy3tool/gtfs_network.h"
#include "tools/hy3tool/gtfs_output.h"
#include "tools/hy3tool/hy3tool_text.h"
#include "tools/hy3tool/yomi_merge.h"

#include <QDir>

#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace GtfsCommand {
namespace {

// Runs the gtfs subcommand: it lists a feed's patterns, converts one route, or converts the whole
// network. run lets parse check the arguments, then calls list, all or convert; a GtfsError thrown
// on the way ends there as a message and exit code 1, while wrong arguments give 2. Messages go to
// stderr and results to stdout, so a listing can be redirected without warnings mixed in. convert
// prints nothing and hands warnings and summary back in a Report, so it can be called without the
// command line.
void message(const QString& text)
{
    std::fputs(qUtf8Printable(QStringLiteral("hy3tool: ") + text + u'\n'), stderr);
}

// Returns the exit code for a wrong call, so that run can return its result directly.
int usage()
{
    std::fputs(
        qUtf8Printable(Hy3tool::tr("usage: hy3tool gtfs FEED --list [--tickets fare|stop]\n"
                                   "       hy3tool gtfs FEED --route ROUTE_ID --number N --out DIR\n"
                                   "                    [--direction 0|1] [--trip TRIP_ID] [--tickets fare|stop]\n"
                                   "                    [--replace-readings]\n"
                                   "       hy3tool gtfs FEED --all --out DIR [--first-number N] [--tickets fare|stop]\n"
                                   "                    [--replace-readings]\n"
                                   "FEED is a GTFS(-JP) .zip or a folder of its .txt files.\n")),
        stderr);
    return 2;
}

QString noFaresText()
{
    return Hy3tool::tr("the feed has no fares (no fare_attributes.txt or fare_rules.txt): every fare is blank");
}

// The arguments as typed. An option with a value is optional so that parse can tell "not given"
// from "given as empty text", and can notice one given twice.
struct Options
{
    QString feed;
    bool list = false;
    bool all = false;
    std::optional<QString> route;
    std::optional<QString> number;
    std::optional<QString> firstNumber;
    std::optional<QString> out;
    std::optional<QString> direction;
    std::optional<QString> trip;
    std::optional<QString> tickets;
    bool replaceReadings = false;
};

// Collects the arguments in any order, then checks that the combination fits one of the three
// modes. After true, the callers may use *o.out with --all, and *o.route, *o.number and *o.out for
// a single route, without testing them again.
bool parse(const QStringList& args, Options& o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](std::optional<QString>& into) {
            // Refuses an option given a second time and one at the end without its value. The next
            // argument is taken whatever it looks like: "--out --list" names a folder "--list".
            if (into || i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        std::optional<QString>* into = a == u"--route"          ? &o.route
                                       : a == u"--number"       ? &o.number
                                       : a == u"--first-number" ? &o.firstNumber
                                       : a == u"--out"          ? &o.out
                                       : a == u"--trip"         ? &o.trip
                                       : a == u"--direction"    ? &o.direction
                                       : a == u"--tickets"      ? &o.tickets
                                                                : nullptr;
        if (a == u"--list") {
            o.list = true;
        } else if (a == u"--all") {
            o.all = true;
        } else if (a == u"--replace-readings") {
            o.replaceReadings = true;
        } else if (into != nullptr) {
            if (!value(*into))
                return false;
        } else if (a.startsWith(u"--") || !o.feed.isEmpty()) {
            // An unknown option or a second feed path makes the whole call invalid.
            return false;
        } else {
            o.feed = a;
        }
    }
    if (o.feed.isEmpty() || (o.list && o.all))
        return false;
    if (o.tickets && *o.tickets != u"fare" && *o.tickets != u"stop")
        return false;
    // --list writes no files, so the options for output and route selection are refused rather
    // than silently ignored; --tickets still applies.
    if (o.list)
        return !o.route && !o.number && !o.firstNumber && !o.out && !o.direction && !o.trip && !o.replaceReadings;
    if (o.all)
        return o.out && !o.route && !o.number && !o.direction && !o.trip;
    // What remains is the single route, which needs its ID, a number and a folder. --first-number
    // belongs to --all.
    if (!o.route || !o.number || !o.out || o.firstNumber)
        return false;
    return !o.direction || *o.direction == u"0" || *o.direction == u"1";
}

// The simulator's route number: 1 … 99999, written without leading zeros as the files are named.
std::optional<int> routeNumber(const QString& text)
{
    // Five digits at most, so toInt cannot overflow below. Leading zeros are accepted and dropped:
    // "00012" gives 12.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text) {
        // Tests for ASCII digits because toInt would also take a sign, as in "+12".
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int n = text.toInt();
    // Catches zero, in any spelling from "0" to "00000".
    return n >= 1 ? std::optional<int>(n) : std::nullopt;
}

// Without --tickets the rule is ByFare. parse has already refused values other than fare and stop.
GtfsTickets ticketRule(const Options& o)
{
    return o.tickets && *o.tickets == u"stop" ? GtfsTickets::ByStop : GtfsTickets::ByFare;
}

int list(const QString& path, GtfsTickets rule)
{
    const std::unique_ptr<GtfsSource> source = GtfsSource::open(path);
    QStringList warnings;
    const GtfsFeed feed = GtfsFeed::load(*source, warnings);
    const GtfsFares fares = GtfsFares::load(*source);
    for (const QString& w : warnings)
        message(w);
    const GtfsFareIndex index(feed, fares);
    const QList<GtfsPattern> patterns = gtfsPatterns(feed);
    // Each pattern is priced on its own from the read-only index: a region's thousands of
    // patterns are shared out among the processor's cores.
    QList<int> tickets(patterns.size(), -1);
    // data() is called once, before any thread starts, so the list does not detach while the
    // workers write through the pointer.
    int* const result = tickets.data(); // each worker writes its own elements, never the list
    const auto price = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const GtfsPattern& p = patterns[i];
            // A pattern with fewer than two stops, or more than a route can hold, keeps its -1.
            if (p.stops.size() < 2 || p.stops.size() > FareTable::kRecordCount)
                continue;
            try {
                // A pattern that cannot be priced keeps its -1 and the rest go on. The exception
                // has to be caught inside the worker: one that left a std::thread would end the
                // program.
                result[i] = FareBoundaries::highestTicket(gtfsTicketNumbers(index.faresOf(feed, p), rule));
            } catch (const GtfsError&) {
            }
        }
    };
    // One worker for each 64 patterns, at most 8 and at most the number of cores: 100 patterns are
    // done by one, 640 on four cores by four. hardware_concurrency may return 0, which the lower
    // bound lifts to 1.
    const qsizetype workers = qBound<qsizetype>(1, qMin<qsizetype>(8, std::thread::hardware_concurrency()),
                                                qMax<qsizetype>(1, patterns.size() / 64));
    std::vector<std::thread> threads;
    // Rounded up so that no pattern is left over: 1001 patterns for 8 workers give shares of 126,
    // and the last worker takes 882 to 1000, with qMin capping its end.
    const qsizetype share = (patterns.size() + workers - 1) / workers;
    for (qsizetype w = 1; w < workers; ++w)
        threads.emplace_back(price, qMin(patterns.size(), w * share), qMin(patterns.size(), (w + 1) * share));
    // The calling thread does the first share itself, so the loop above starts at worker 1 and a
    // small feed starts no thread.
    price(0, qMin(patterns.size(), share));
    // All workers must have finished before tickets is read for the output.
    for (std::thread& t : threads)
        t.join();
    const QByteArray out = GtfsOutput::patternList(feed, patterns, tickets);
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return 0;
}

int all(const Options& o)
{
    GtfsNetwork::Request request;
    request.feed = o.feed;
    request.outDir = *o.out;
    // Without --first-number the request keeps its own default.
    if (o.firstNumber) {
        const std::optional<int> first = routeNumber(*o.firstNumber);
        if (!first) {
            message(Hy3tool::tr("the route number \"%1\" is not 1 … 99999").arg(*o.firstNumber));
            return 2;
        }
        request.firstNumber = *first;
    }
    request.tickets = ticketRule(o);
    request.replaceReadings = o.replaceReadings;
    const GtfsNetwork::Report report = GtfsNetwork::convert(request);
    for (const QString& w : report.warnings)
        message(w);
    for (const QString& f : report.failures)
        message(f);
    // Failures of single routes are reported above, but the exit code is 1 only when no route at
    // all was written.
    if (report.written == 0) {
        message(Hy3tool::tr("no route could be converted; nothing was written"));
        return 1;
    }
    std::fputs(qUtf8Printable(report.summary + u'\n'), stdout);
    return 0;
}

} // namespace

// Converts one route into its fare file, its announcement file and the readings file. All three
// contents are complete before writeInto is called, so an error in the feed or the route leaves
// the output folder untouched.
Report convert(const Request& request)
{
    const std::unique_ptr<GtfsSource> source = GtfsSource::open(request.feed);
    Report report;
    const GtfsFeed feed = GtfsFeed::load(*source, report.warnings);
    const GtfsFares fares = GtfsFares::load(*source);
    const GtfsReadings readings = GtfsReadings::load(*source, report.warnings);
    const GtfsFareIndex index(feed, fares);
    // A feed without fares is still converted; the user is merely told why the fares are blank.
    if (index.noFareFiles())
        report.warnings.append(noFaresText());
    const GtfsConvertedRoute route =
        convertGtfsRoute(feed, index, readings, gtfsPatterns(feed),
                         {request.routeId, request.direction, request.tripId, request.tickets});
    report.warnings += route.warnings;

    const QDir dir(request.outDir);
    // Route 12 becomes 12.hy3 and 12tp.csv. yomi.csv carries no number: routes converted into the
    // same folder share it, which is why it is merged and not simply overwritten.
    const QString farePath = dir.filePath(QString::number(request.number) + QStringLiteral(".hy3"));
    const QString tapePath = dir.filePath(QString::number(request.number) + QStringLiteral("tp.csv"));
    const QString yomiPath = dir.filePath(QStringLiteral("yomi.csv"));

    QList<YomiMerge::Pair> pairs;
    // Names and readings are matched by index, so route.readings must be as long as route.stops.
    for (qsizetype j = 0; j < route.stops.size(); ++j)
        pairs.append({route.stops[j].Name, route.readings[j]});
    const YomiMerge::Result yomi = YomiMerge::merge(GtfsOutput::existingFile(yomiPath), pairs, request.replaceReadings);
    report.warnings += yomi.warnings;

    GtfsOutput::writeInto(request.outDir, {{farePath, FareFile::serialize(route.stops)},
                                           {tapePath, GtfsOutput::announcementFile(route.stops, route.headsign)},
                                           {yomiPath, yomi.bytes}});
    // The texts go in through one call of arg with many arguments, which fills all places at once.
    // In a chain of calls, a folder name containing "%2" would be taken for a place to fill.
    report.summary =
        Hy3tool::tr("%1: %2 stops, tickets 1 … %3; %4: %5 announcements; %6: %7 readings added, %8 replaced, %9 kept "
                    "as they were")
            .arg(QDir::toNativeSeparators(farePath), QString::number(route.stops.size()),
                 QString::number(route.tickets), QDir::toNativeSeparators(tapePath),
                 QString::number(route.stops.size()), QDir::toNativeSeparators(yomiPath), QString::number(yomi.added),
                 QString::number(yomi.replaced), QString::number(yomi.kept));
    return report;
}

int run(const QStringList& args)
{
    Options o;
    if (!parse(args, o))
        return usage();
    std::optional<int> number;
    // parse guarantees a number in this mode. It is checked before the feed is opened, so a
    // mistyped one is reported without loading anything.
    if (!o.list && !o.all) {
        number = routeNumber(*o.number);
        if (!number) {
            message(Hy3tool::tr("the route number \"%1\" is not 1 … 99999").arg(*o.number));
            return 2;
        }
    }
    try {
        if (o.list)
            return list(o.feed, ticketRule(o));
        if (o.all)
            return all(o);
        Request request;
        request.feed = o.feed;
        request.routeId = o.route->toUtf8();
        request.number = *number;
        request.outDir = *o.out;
        // Left unset when not given, so the conversion sees the request's default and not an empty
        // choice made here.
        if (o.direction)
            request.direction = o.direction->toUtf8();
        if (o.trip)
            request.tripId = o.trip->toUtf8();
        request.tickets = ticketRule(o);
        request.replaceReadings = o.replaceReadings;
        const Report report = convert(request);
        for (const QString& w : report.warnings)
            message(w);
        std::fputs(qUtf8Printable(report.summary + u'\n'), stdout);
        return 0;
    } catch (const GtfsError& error) {
        message(error.message());
        return 1;
    }
}

} // namespace GtfsCommand
