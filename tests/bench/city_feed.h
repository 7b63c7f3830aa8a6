// SPDX-License-Identifier: MIT
// A city-sized GTFS-JP feed for the benchmarks: 60 000 fare rules and 40 000 stop times (25 routes
// of 40 trips over 40 stops, every stop its own zone, route-specific rules for every pair of a
// route's stops and 20 000 general ones), with a reading for every stop.
#pragma once

#include "tests/tools/gtfs_fixture.h"

namespace CityFeed {

// The table sizes follow from these: 25 × 40 × 40 gives 40 000 stop times and as many route rules,
// and 25 × 40 gives the stops S0 to S999. The general rules further down use a literal 1000 for
// that stop count, so it has to change together with these.
inline constexpr int kRoutes = 25;
inline constexpr int kTripsPerRoute = 40;
inline constexpr int kStopsPerRoute = 40;

inline GtfsFixture make()
{
    GtfsFixture f;
    QByteArray routes = "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    QByteArray stops = "stop_id,stop_name,stop_lat,stop_lon,zone_id\n";
    QByteArray trips = "route_id,service_id,trip_id,trip_headsign,direction_id\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    QByteArray prices = "fare_id,price,currency_type,payment_method,transfers\n";
    QByteArray rules = "fare_id,route_id,origin_id,destination_id\n";
    QByteArray translations = "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n";
    // Makes 85 fares, F150 to F990, each named after its price, so a rule can form its fare id
    // from the amount.
    for (int yen = 150; yen <= 990; yen += 10)
        prices += 'F' + QByteArray::number(yen) + ',' + QByteArray::number(yen) + ",JPY,0,0\n";
    for (int r = 0; r < kRoutes; ++r) {
        const QByteArray route = 'R' + QByteArray::number(r);
        routes += route + ",A," + QByteArray::number(r) + ",第" + QByteArray::number(r) + "系統,3\n";
        for (int s = 0; s < kStopsPerRoute; ++s) {
            // Stops are numbered across the whole feed, so no two routes share one: route 3, stop
            // 5 is S125.
            const QByteArray stop = 'S' + QByteArray::number(r * kStopsPerRoute + s);
            stops += stop + ",中央通り" + QByteArray::number(r) + "丁目" + QByteArray::number(s) + "番,35.0,139.0,\n";
            translations += "stops,stop_name,ja-Hrkt,ちゅうおうどおり" + QByteArray::number(s) + ',' + stop + ",,\n";
            for (int d = 0; d < kStopsPerRoute; ++d) {
                const QByteArray to = 'S' + QByteArray::number(r * kStopsPerRoute + d);
                // Stops 2 and 7 are five apart and cost 200. The cap of 84 steps gives 990, the
                // dearest fare made above; with 40 stops the largest distance is 39, or 540 yen.
                const int yen = 150 + 10 * qMin(qAbs(d - s), 84);
                rules += 'F' + QByteArray::number(yen) + ',' + route + ',' + stop + ',' + to + '\n';
            }
        }
        for (int t = 0; t < kTripsPerRoute; ++t) {
            const QByteArray trip = route + 'T' + QByteArray::number(t);
            trips += route + ",W," + trip + ",終点" + QByteArray::number(r) + ',' + QByteArray::number(t % 2) + '\n';
            for (int s = 0; s < kStopsPerRoute; ++s) {
                // Four trips share each hour and the stop index is the minute: trip 5 reaches stop
                // 7 at 7:07:00. More than 60 stops per route would give minutes past 59.
                const QByteArray time =
                    QByteArray::number(6 + t / 4) + ':' + QByteArray::number(s).rightJustified(2, '0') + ":00";
                times += trip + ',' + time + ',' + time + ",S" + QByteArray::number(r * kStopsPerRoute + s) + ',' +
                         QByteArray::number(s + 1) + '\n';
            }
        }
    }
    // The empty route_id ties these rules to no route. Rows repeat after 1000, because both stop
    // numbers depend on i modulo 1000: 3 and 1003 both give S3 to S21.
    for (int i = 0; i < 20000; ++i) {
        rules += "F200,,S" + QByteArray::number(i % 1000) + ",S" + QByteArray::number((i * 7) % 1000) + '\n';
    }
    f.files[QStringLiteral("routes.txt")] = routes;
    f.files[QStringLiteral("stops.txt")] = stops;
    f.files[QStringLiteral("trips.txt")] = trips;
    f.files[QStringLiteral("stop_times.txt")] = times;
    f.files[QStringLiteral("fare_attributes.txt")] = prices;
    f.files[QStringLiteral("fare_rules.txt")] = rules;
    f.files[QStringLiteral("translations.txt")] = translations;
    return f;
}

} // namespace CityFeed
