// SPDX-License-Identifier: MIT
// A full 301-stop route: reading the file image and filling the table as the route setting does.
#include "core/fare_file.h"
#include "core/fare_table.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

QByteArray route301()
{
    QList<FareStop> stops(FareTable::kRecordCount);
    for (int k = 0; k < FareTable::kRecordCount; ++k) {
        stops[k].Name = QStringLiteral("中央バスターミナル%1番のりば").arg(k);
        stops[k].TicketNumber = static_cast<int16_t>(k + 1);
        for (int i = 0; i < FareStop::kFareCount; ++i)
            stops[k].Fares[static_cast<size_t>(i)] = static_cast<int16_t>(170 + 10 * (k > i ? k - i : 0));
    }
    return FareFile::serialize(stops);
}

/// Reads `image` and fills the table from it, as the route setting does, once per iteration.
void loadRoute(benchmark::State& state, const QByteArray& image)
{
    FareTable table;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(image);
        buffer.open(QIODevice::ReadOnly);
        const int16_t count = FareFile::readCount(buffer);
        const QList<FareStop> stops = FareFile::readRecords(buffer, count);
        DataIo::StoreStops(table, stops);
        benchmark::DoNotOptimize(table(301).Fare(150));
    }
}

void BM_LoadRoute301(benchmark::State& state)
{
    loadRoute(state, route301());
}
BENCHMARK(BM_LoadRoute301)->Unit(benchmark::kMicrosecond);

void BM_ReadRecords301(benchmark::State& state)
{
    const QByteArray image = route301();
    for (auto _ : state)
        benchmark::DoNotOptimize(FareFile::parse(image));
}
BENCHMARK(BM_ReadRecords301)->Unit(benchmark::kMicrosecond);

// The largest file the reader takes: 301 records, each name as long as its 16-bit length allows
// (32767 bytes of double-byte characters and one ASCII byte), about 10 MB.
QByteArray largestRoute()
{
    QList<FareStop> stops(FareTable::kRecordCount);
    const QString name = QString(16383, u'停') + u'A';
    for (FareStop& stop : stops)
        stop.Name = name;
    return FareFile::serialize(stops);
}

void BM_LoadLargestRoute(benchmark::State& state)
{
    const QByteArray image = largestRoute();
    loadRoute(state, image);
    state.counters["bytes"] = static_cast<double>(image.size());
}
BENCHMARK(BM_LoadLargestRoute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
