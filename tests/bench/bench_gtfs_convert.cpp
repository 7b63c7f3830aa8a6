// SPDX-License-Identifier: MIT
// `hy3tool gtfs` on a city-sized feed: 60 000 fare rules and 40 000 stop times (25 routes of 40
// trips over 40 stops, every stop its own zone, route-specific rules for every pair of a route's
// stops and 20 000 general ones), with a reading for every stop. Target: under 2 s a conversion.
#include "tests/bench/city_feed.h"
#include "tools/hy3tool/gtfs_command.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Feed
{
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("feed"));
    QString zip = dir.filePath(QStringLiteral("feed.zip"));
    Feed()
    {
        const GtfsFixture f = CityFeed::make();
        f.writeFolder(folder);
        f.writeZip(zip);
    }
};

Feed& feed()
{
    static Feed f;
    return f;
}

void convert(benchmark::State& state, const QString& path)
{
    QTemporaryDir out;
    GtfsCommand::Request request;
    request.feed = path;
    request.routeId = "R12";
    request.number = 12;
    request.outDir = out.path();
    for (auto _ : state) {
        const GtfsCommand::Report report = GtfsCommand::convert(request);
        benchmark::DoNotOptimize(report.summary.size());
    }
}

void BM_GtfsConvertFolder(benchmark::State& state)
{
    convert(state, feed().folder);
}
BENCHMARK(BM_GtfsConvertFolder)->Unit(benchmark::kMillisecond);

void BM_GtfsConvertZip(benchmark::State& state)
{
    convert(state, feed().zip);
}
BENCHMARK(BM_GtfsConvertZip)->Unit(benchmark::kMillisecond);

// What the user waits for: the program started on the zip, to its exit.
void BM_Hy3toolGtfsZip(benchmark::State& state)
{
    QTemporaryDir out;
    const QStringList args{
        QStringLiteral("gtfs"),     feed().zip,           QStringLiteral("--route"), QStringLiteral("R12"),
        QStringLiteral("--number"), QStringLiteral("12"), QStringLiteral("--out"),   out.path()};
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral(HY3TOOL_PATH), args);
        p.waitForFinished(60000);
        if (p.exitCode() != 0)
            state.SkipWithError("hy3tool failed");
    }
}
BENCHMARK(BM_Hy3toolGtfsZip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
