// SPDX-License-Identifier: MIT
// `hy3tool gtfs` on generated feeds:
//   the city: 60 000 fare rules and 40 000 stop times (25 routes of 40 trips over 40 stops, every
//   stop its own zone, route-specific rules for every pair of a route's stops and 20 000 general
//   ones), with a reading for every stop. Targets: a conversion and --all of its routes under 2 s.
//   the region: 1 000 000 stop times, 200 000 fare rules, 2 000 routes. Targets: --list under
//   1 s, --all under 15 s, at most 400 MB resident.
//   a 400 MB archive (a large shapes.txt besides a small feed): --list at most 100 MB resident.
// The whole-program figures time the real hy3tool from start to exit and take its peak resident
// size from the kernel's account of that one child.
#include "tests/bench/bench_targets.h"
#include "tests/bench/city_feed.h"
#include "tests/tools/gtfs_fixture.h"
#include "tools/hy3tool/gtfs_command.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

struct Measured
{
    int exitCode = -1;
    double seconds = 0;
    double residentMb = 0;
};

// A process's peak resident size counts what it had before it exec'd, and a child spawned by
// this benchmark (which holds the feeds it made) starts as a copy of it. So hy3tool is started by
// a small launcher forked at the very start, which reports each run's exit status, time and peak.
struct Launcher
{
    int requests = -1;
    int replies = -1;
};

Launcher& launcher()
{
    static Launcher l;
    return l;
}

bool readFully(int fd, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeFully(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void serve(int requests, int replies)
{
    for (;;) {
        quint32 size = 0;
        if (!readFully(requests, &size, sizeof size))
            ::_exit(0);
        std::vector<char> text(size);
        if (!readFully(requests, text.data(), size))
            ::_exit(0);
        std::vector<char*> argv;
        for (size_t i = 0; i < text.size(); i += std::strlen(text.data() + i) + 1)
            argv.push_back(text.data() + i);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        Measured m;
        timespec start{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        pid_t pid = 0;
        int status = 0;
        struct rusage usage = {};
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
            wait4(pid, &status, 0, &usage) == pid) {
            timespec end{};
            ::clock_gettime(CLOCK_MONOTONIC, &end);
            m.seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
            m.residentMb = double(usage.ru_maxrss) / 1024.0;
            m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (!writeFully(replies, &m, sizeof m))
            ::_exit(0);
    }
}

void startLauncher()
{
    int toLauncher[2];
    int fromLauncher[2];
    if (::pipe(toLauncher) != 0 || ::pipe(fromLauncher) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(toLauncher[1]);
        ::close(fromLauncher[0]);
        serve(toLauncher[0], fromLauncher[1]);
    }
    ::close(toLauncher[0]);
    ::close(fromLauncher[1]);
    if (pid > 0)
        launcher() = {toLauncher[1], fromLauncher[0]};
}

// hy3tool run by the launcher with its output thrown away.
Measured runHy3tool(const QStringList& args)
{
    QByteArray text = QByteArrayLiteral(HY3TOOL_PATH) + '\0';
    for (const QString& a : args)
        text += QFile::encodeName(a) + '\0';
    Measured m;
    const auto size = static_cast<quint32>(text.size());
    if (launcher().requests < 0 || !writeFully(launcher().requests, &size, sizeof size) ||
        !writeFully(launcher().requests, text.constData(), text.size()) || !readFully(launcher().replies, &m, sizeof m))
        return {};
    return m;
}

void runWhole(benchmark::State& state, const QStringList& args, bool freshOut)
{
    double resident = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        QStringList all = args;
        if (freshOut)
            all << QStringLiteral("--out") << out.filePath(QStringLiteral("net"));
        const Measured m = runHy3tool(all);
        if (m.exitCode != 0) {
            state.SkipWithError("hy3tool failed");
            return;
        }
        state.SetIterationTime(m.seconds);
        resident = qMax(resident, m.residentMb);
    }
    state.counters["resident_mb"] = resident;
}

void BM_Hy3toolGtfsAllCity(benchmark::State& state)
{
    runWhole(state, {QStringLiteral("gtfs"), feed().zip, QStringLiteral("--all")}, true);
}
BENCHMARK(BM_Hy3toolGtfsAllCity)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kRegionRoutes = 2000;
constexpr int kRegionTrips = 10;
constexpr int kRegionStops = 50; // a route's; 2000 × 10 × 50 = 1 000 000 stop times
constexpr int kRegionRulesPerRoute = 100;

// Each route its own 50 stops, every stop its own zone; fares from the first 10 stops to 10 later
// ones route by route (99 rules) and a route-wide fare (1 rule).
GtfsFixture regionFeed()
{
    GtfsFixture f;
    QByteArray routes = "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    QByteArray stops = "stop_id,stop_name,stop_lat,stop_lon\n";
    QByteArray trips = "route_id,service_id,trip_id,trip_headsign,direction_id\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    QByteArray prices = "fare_id,price,currency_type,payment_method,transfers\n";
    QByteArray rules = "fare_id,route_id,origin_id,destination_id\n";
    times.reserve(60 * 1000 * 1000);
    for (int yen = 150; yen <= 990; yen += 10)
        prices += 'F' + QByteArray::number(yen) + ',' + QByteArray::number(yen) + ",JPY,0,0\n";
    for (int r = 0; r < kRegionRoutes; ++r) {
        const QByteArray route = 'R' + QByteArray::number(r);
        routes += route + ",A," + QByteArray::number(r) + ",第" + QByteArray::number(r) + "系統,3\n";
        for (int s = 0; s < kRegionStops; ++s)
            stops += 'S' + QByteArray::number(r * kRegionStops + s) + ",本町" + QByteArray::number(r) + "-" +
                     QByteArray::number(s) + ",35.0,139.0\n";
        rules += "F500," + route + ",,\n";
        for (int k = 0; k < kRegionRulesPerRoute - 1; ++k) {
            const int from = k / 10;
            const int to = 10 + k;
            rules += 'F' + QByteArray::number(150 + 10 * qMin(to - from, 84)) + ',' + route + ",S" +
                     QByteArray::number(r * kRegionStops + from) + ",S" + QByteArray::number(r * kRegionStops + to) +
                     '\n';
        }
        for (int t = 0; t < kRegionTrips; ++t) {
            const QByteArray trip = route + 'T' + QByteArray::number(t);
            const bool back = t % 2 == 1;
            trips += route + ",W," + trip + ",終点," + (back ? "1" : "0") + '\n';
            for (int s = 0; s < kRegionStops; ++s) {
                const int stop = back ? kRegionStops - 1 - s : s;
                const QByteArray time =
                    QByteArray::number(6 + t) + ':' + QByteArray::number(s).rightJustified(2, '0') + ":00";
                times += trip + ',' + time + ',' + time + ",S" + QByteArray::number(r * kRegionStops + stop) + ',' +
                         QByteArray::number(s + 1) + '\n';
            }
        }
    }
    f.files[QStringLiteral("routes.txt")] = routes;
    f.files[QStringLiteral("stops.txt")] = stops;
    f.files[QStringLiteral("trips.txt")] = trips;
    f.files[QStringLiteral("stop_times.txt")] = times;
    f.files[QStringLiteral("fare_attributes.txt")] = prices;
    f.files[QStringLiteral("fare_rules.txt")] = rules;
    return f;
}

struct Region
{
    QTemporaryDir dir;
    QString zip = dir.filePath(QStringLiteral("region.zip"));
    Region() { regionFeed().writeZip(zip); }
};

Region& region()
{
    static Region r;
    return r;
}

void BM_Hy3toolGtfsListRegion(benchmark::State& state)
{
    runWhole(state, {QStringLiteral("gtfs"), region().zip, QStringLiteral("--list")}, false);
}
BENCHMARK(BM_Hy3toolGtfsListRegion)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Hy3toolGtfsAllRegion(benchmark::State& state)
{
    runWhole(state, {QStringLiteral("gtfs"), region().zip, QStringLiteral("--all")}, true);
}
BENCHMARK(BM_Hy3toolGtfsAllRegion)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The city's files and 400 MB of incompressible shapes in one archive.
struct LargeArchive
{
    QTemporaryDir dir;
    QString zip = dir.filePath(QStringLiteral("large.zip"));
    LargeArchive()
    {
        GtfsFixture f = GtfsFixture::make();
        QByteArray shapes(400 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(905);
        generator.fillRange(reinterpret_cast<quint32*>(shapes.data()), shapes.size() / 4);
        f.files[QStringLiteral("shapes.txt")] = std::move(shapes);
        f.writeZip(zip);
    }
};

void BM_Hy3toolGtfsListLargeArchive(benchmark::State& state)
{
    static LargeArchive archive;
    runWhole(state, {QStringLiteral("gtfs"), archive.zip, QStringLiteral("--list")}, false);
}
BENCHMARK(BM_Hy3toolGtfsListLargeArchive)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    startLauncher();
    using namespace BenchTargets;
    return run(argc, argv,
               {atMost("one route of the city feed (library), µs", "BM_GtfsConvertZip", 2e6),
                atMost("one route of the city feed (hy3tool), µs", "BM_Hy3toolGtfsZip", 2e6),
                atMost("--all of the city feed, µs", "BM_Hy3toolGtfsAllCity/manual_time", 2e6),
                atMost("--list of the region feed, µs", "BM_Hy3toolGtfsListRegion/manual_time", 1e6),
                atMost("--all of the region feed, µs", "BM_Hy3toolGtfsAllRegion/iterations:2/manual_time", 15e6),
                atMost("--all of the region feed, resident MB", "BM_Hy3toolGtfsAllRegion/iterations:2/manual_time", 400,
                       "resident_mb"),
                atMost("--list of a 400 MB archive, resident MB", "BM_Hy3toolGtfsListLargeArchive/manual_time", 100,
                       "resident_mb")});
}
