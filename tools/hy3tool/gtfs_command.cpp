// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_command.h"

#include "core/fare_file.h"
#include "platform/base/safe_file.h"
#include "tools/hy3tool/gtfs_output.h"
#include "tools/hy3tool/gtfs_route.h"
#include "tools/hy3tool/yomi_merge.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace GtfsCommand {
namespace {

constexpr qint64 kMaxReadingsBytes = qint64(4) * 1024 * 1024;

void message(const QString& text)
{
    std::fputs(qUtf8Printable(QStringLiteral("hy3tool: ") + text + u'\n'), stderr);
}

int usage()
{
    std::fputs("usage: hy3tool gtfs FEED --list\n"
               "       hy3tool gtfs FEED --route ROUTE_ID --number N --out DIR\n"
               "                    [--direction 0|1] [--trip TRIP_ID] [--replace-readings]\n"
               "FEED is a GTFS(-JP) .zip or a folder of its .txt files.\n",
               stderr);
    return 2;
}

struct Options
{
    QString feed;
    bool list = false;
    std::optional<QString> route;
    std::optional<QString> number;
    std::optional<QString> out;
    std::optional<QString> direction;
    std::optional<QString> trip;
    bool replaceReadings = false;
};

bool parse(const QStringList& args, Options& o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](std::optional<QString>& into) {
            if (into || i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        if (a == u"--list") {
            o.list = true;
        } else if (a == u"--replace-readings") {
            o.replaceReadings = true;
        } else if (a == u"--route" || a == u"--number" || a == u"--out" || a == u"--direction" || a == u"--trip") {
            std::optional<QString>& into = a == u"--route"    ? o.route
                                           : a == u"--number" ? o.number
                                           : a == u"--out"    ? o.out
                                           : a == u"--trip"   ? o.trip
                                                              : o.direction;
            if (!value(into))
                return false;
        } else if (a.startsWith(u"--") || !o.feed.isEmpty()) {
            return false;
        } else {
            o.feed = a;
        }
    }
    if (o.feed.isEmpty())
        return false;
    if (o.list)
        return !o.route && !o.number && !o.out && !o.direction && !o.trip && !o.replaceReadings;
    if (!o.route || !o.number || !o.out)
        return false;
    return !o.direction || *o.direction == u"0" || *o.direction == u"1";
}

// The simulator's route number: 1 … 99999, written without leading zeros as the files are named.
std::optional<int> routeNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int n = text.toInt();
    return n >= 1 ? std::optional<int>(n) : std::nullopt;
}

int list(GtfsSource& source)
{
    QStringList warnings;
    const GtfsFeed feed = GtfsFeed::load(source, warnings);
    for (const QString& w : warnings)
        message(w);
    const QByteArray out = GtfsOutput::patternList(feed, gtfsPatterns(feed));
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return 0;
}

} // namespace

Report convert(const Request& request)
{
    const std::unique_ptr<GtfsSource> source = GtfsSource::open(request.feed);
    Report report;
    const GtfsFeed feed = GtfsFeed::load(*source, report.warnings);
    const GtfsFares fares = GtfsFares::load(*source);
    const GtfsReadings readings = GtfsReadings::load(*source, report.warnings);
    const GtfsConvertedRoute route =
        convertGtfsRoute(feed, fares, readings, {request.routeId, request.direction, request.tripId});
    report.warnings += route.warnings;

    const QDir dir(request.outDir);
    const QString farePath = dir.filePath(QString::number(request.number) + QStringLiteral(".hy3"));
    const QString tapePath = dir.filePath(QString::number(request.number) + QStringLiteral("tp.csv"));
    const QString yomiPath = dir.filePath(QStringLiteral("yomi.csv"));

    QByteArray yomiBefore;
    if (QFileInfo::exists(yomiPath) || QFileInfo(yomiPath).isSymLink()) {
        QString error;
        if (!SafeFile::readRegularFile(yomiPath, kMaxReadingsBytes, yomiBefore, &error))
            throw GtfsError(QDir::toNativeSeparators(yomiPath) + QStringLiteral(": ") + error);
    }
    QList<YomiMerge::Pair> pairs;
    for (qsizetype j = 0; j < route.stops.size(); ++j)
        pairs.append({route.stops[j].Name, route.readings[j]});
    const YomiMerge::Result yomi = YomiMerge::merge(yomiBefore, pairs, request.replaceReadings);
    report.warnings += yomi.warnings;

    const bool created = !dir.exists();
    if (created && !QDir().mkpath(dir.path()))
        throw GtfsError(QDir::toNativeSeparators(dir.path()) + QStringLiteral(": the folder cannot be made"));
    QString error;
    if (!GtfsOutput::writeAll({{farePath, FareFile::serialize(route.stops)},
                               {tapePath, GtfsOutput::announcementFile(route.stops, route.headsign)},
                               {yomiPath, yomi.bytes}},
                              &error)) {
        if (created)
            QDir().rmdir(dir.path());
        throw GtfsError(error);
    }
    report.summary = QStringLiteral("%1: %2 stops; %3: %4 announcements; %5: %6 readings added, %7 replaced, %8 kept "
                                    "as they were")
                         .arg(QDir::toNativeSeparators(farePath))
                         .arg(route.stops.size())
                         .arg(QDir::toNativeSeparators(tapePath))
                         .arg(route.stops.size())
                         .arg(QDir::toNativeSeparators(yomiPath))
                         .arg(yomi.added)
                         .arg(yomi.replaced)
                         .arg(yomi.kept);
    return report;
}

int run(const QStringList& args)
{
    Options o;
    if (!parse(args, o))
        return usage();
    std::optional<int> number;
    if (!o.list) {
        number = routeNumber(*o.number);
        if (!number) {
            message(QStringLiteral("the route number \"%1\" is not 1 … 99999").arg(*o.number));
            return 2;
        }
    }
    try {
        if (o.list) {
            const std::unique_ptr<GtfsSource> source = GtfsSource::open(o.feed);
            return list(*source);
        }
        Request request;
        request.feed = o.feed;
        request.routeId = o.route->toUtf8();
        request.number = *number;
        request.outDir = *o.out;
        if (o.direction)
            request.direction = o.direction->toUtf8();
        if (o.trip)
            request.tripId = o.trip->toUtf8();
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
