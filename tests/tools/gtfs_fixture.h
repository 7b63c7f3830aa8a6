// SPDX-License-Identifier: MIT
// A small GTFS-JP feed, written by the tests as a folder or a zip archive.
//   R1 中央線: pattern A S1 … S5 (3 trips, direction 0), B S1 … S3 (2 trips from 07:00), C S5 … S1
//   (2 trips from 06:00, direction 1). R2 (short name 循環): S6, S7, S8, no headsign.
//   Zones: S1, S2 Z1; S3 Z2; S4 none (its own id); S5 Z3; S6 Z9; S7, S8 Z8.
//   A contains_id class: F220 (Z2 → Z3 through Z2 only, which no ride of R1 is) and F140 (Z8 → Z8
//   through Z8 only: S7 → S8).
//   R3 東町ループ: L1 東町車庫, L2 東町中央, L3 北口, L4 南口, L2 again, L5 東町終点; each stop its own
//   zone. L1 → L2 has two prices, 200 and 340 (the first and the second visit); every other ride
//   the route's flat 300. No trip_headsign; the first stop's stop_headsign is 東町中央方面.
//   R4 長距離線: M1 … M24; M1 and M2 share zone ZM0, the others each their own, ZM1 … ZM22; the
//   fare is 150 + 10 per zone apart: 22 ticket numbers.
//   R5 不通線: Q1, Q2 with a fare_rules row naming an unknown fare_id.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <zip.h>

struct GtfsFixture
{
    QMap<QString, QByteArray> files;

    static GtfsFixture make()
    {
        GtfsFixture f;
        f.files[QStringLiteral("agency.txt")] =
            "agency_id,agency_name,agency_url,agency_timezone\nA,テストバス,http://example.com,Asia/Tokyo\n";
        f.files[QStringLiteral("routes.txt")] = "route_id,agency_id,route_short_name,route_long_name,route_type\n"
                                                "R1,A,1,中央線,3\n"
                                                "R2,A,循環,,3\n"
                                                "R3,A,3,東町ループ,3\n"
                                                "R4,A,4,長距離線,3\n"
                                                "R5,A,5,不通線,3\n";
        // A byte-order mark, CR LF, columns in their own order, a quoted name with a comma.
        f.files[QStringLiteral("stops.txt")] =
            "\xEF\xBB\xBFstop_name,stop_id,zone_id,stop_lat,stop_lon,location_type,parent_station\r\n"
            "駅前,P1,,35.0,139.0,1,\r\n"
            "駅前,S1,Z1,35.0,139.0,0,P1\r\n"
            "高砂5丁目,S2,Z1,35.0,139.0,0,\r\n"
            "\"市役所, 北口\",S3,Z2,35.0,139.0,0,\r\n"
            "港町,S4,,35.0,139.0,0,\r\n"
            "終点団地,S5,Z3,35.0,139.0,0,\r\n"
            "緑ヶ丘,S6,Z9,35.0,139.0,0,\r\n"
            "NHK前,S7,Z8,35.0,139.0,0,\r\n"
            "ｻﾝﾗｲｽﾞ通り,S8,Z8,35.0,139.0,0,\r\n"
            "東町車庫,L1,,35.0,139.0,0,\r\n"
            "東町中央,L2,,35.0,139.0,0,\r\n"
            "北口,L3,,35.0,139.0,0,\r\n"
            "南口,L4,,35.0,139.0,0,\r\n"
            "東町終点,L5,,35.0,139.0,0,\r\n"
            "上町,Q1,,35.0,139.0,0,\r\n"
            "下町,Q2,,35.0,139.0,0,\r\n";
        for (int m = 1; m <= 24; ++m)
            f.files[QStringLiteral("stops.txt")] += "第" + QByteArray::number(m) + "停留所,M" + QByteArray::number(m) +
                                                    ",ZM" + QByteArray::number(m <= 2 ? 0 : m - 2) +
                                                    ",35.0,139.0,0,\r\n";
        f.files[QStringLiteral("trips.txt")] = "route_id,service_id,trip_id,trip_headsign,direction_id\n"
                                               "R1,W,A1,港町経由 終点団地,0\n"
                                               "R1,W,B1,市役所,0\n"
                                               "R1,W,A2,港町経由 終点団地,0\n"
                                               "R1,W,C1,駅前,1\n"
                                               "R1,W,B2,市役所,0\n"
                                               "R1,W,A3,港町経由 終点団地,0\n"
                                               "R1,W,C2,駅前,1\n"
                                               "R2,W,D1,,0\n"
                                               "R2,W,D2,,0\n"
                                               "R3,W,E1,,0\n"
                                               "R4,W,G1,長距離線 第24停留所,0\n"
                                               "R5,W,H1,下町,0\n";
        QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence,stop_headsign\n";
        auto trip = [&](const char* id, int hour, int minute, const QList<QByteArray>& stops) {
            for (int i = 0; i < stops.size(); ++i) {
                const QByteArray t =
                    QByteArray::number(hour) + ':' + QByteArray::number(minute + i).rightJustified(2, '0') + ":00";
                times +=
                    QByteArray(id) + ',' + t + ',' + t + ',' + stops[i] + ',' + QByteArray::number((i + 1) * 10) + '\n';
            }
        };
        trip("A1", 8, 0, {"S1", "S2", "S3", "S4", "S5"});
        trip("B1", 7, 0, {"S1", "S2", "S3"});
        trip("C1", 6, 0, {"S5", "S4", "S3", "S2", "S1"});
        trip("B2", 7, 30, {"S1", "S2", "S3"});
        trip("C2", 6, 30, {"S5", "S4", "S3", "S2", "S1"});
        trip("D1", 7, 15, {"S6", "S7", "S8"});
        trip("D2", 25, 10, {"S6", "S7", "S8"});
        trip("A3", 10, 0, {"S1", "S2", "S3", "S4", "S5"});
        times += "E1,11:00:00,11:00:00,L1,1,東町中央方面\n";
        trip("E1", 11, 1, {"L2", "L3", "L4", "L2", "L5"});
        QList<QByteArray> long24;
        for (int m = 1; m <= 24; ++m)
            long24.append('M' + QByteArray::number(m));
        trip("G1", 12, 0, long24);
        trip("H1", 13, 0, {"Q1", "Q2"});
        // A2's rows out of stop_sequence order.
        times += "A2,9:04:00,9:04:00,S5,50\nA2,9:00:00,9:00:00,S1,10\nA2,9:02:00,9:02:00,S3,30\n"
                 "A2,9:01:00,9:01:00,S2,20\nA2,9:03:00,9:03:00,S4,40\n";
        f.files[QStringLiteral("stop_times.txt")] = times;
        f.files[QStringLiteral("fare_attributes.txt")] = "fare_id,price,currency_type,payment_method,transfers\n"
                                                         "F170,170,JPY,0,0\nF210,210,JPY,0,0\nF250,250.0,JPY,0,0\n"
                                                         "F180,180,JPY,0,0\nF230,230,JPY,0,0\nF220,220,JPY,0,0\n"
                                                         "F999,999,JPY,0,0\nF175,175,JPY,0,0\nF160,160,JPY,0,0\n"
                                                         "FLAT,200,JPY,0,0\nF140,140,JPY,0,0\n"
                                                         "F200,200,JPY,0,0\nF340,340,JPY,0,0\n"
                                                         "F300,300,JPY,0,0\n";
        for (int zones = 0; zones <= 22; ++zones)
            f.files[QStringLiteral("fare_attributes.txt")] +=
                "M" + QByteArray::number(zones) + ',' + QByteArray::number(150 + 10 * zones) + ",JPY,0,0\n";
        f.files[QStringLiteral("fare_rules.txt")] = "fare_id,route_id,origin_id,destination_id,contains_id\n"
                                                    "F170,R1,Z1,Z1,\n"
                                                    "F210,R1,Z1,Z2,\n"
                                                    "F250,R1,Z1,,\n"
                                                    "F999,,Z1,Z2,\n"
                                                    "F180,,Z2,S4,\n"
                                                    "F230,,Z2,Z3,\n"
                                                    "F220,,Z2,Z3,Z2\n"
                                                    "F175,,S4,Z3,\n"
                                                    "F160,,Z9,,\n"
                                                    "FLAT,,,,\n"
                                                    "F140,,Z8,Z8,Z8\n"
                                                    "F340,R3,L1,L2,\n"
                                                    "F200,R3,L1,L2,\n"
                                                    "F300,R3,,,\n"
                                                    "FX,R5,,,\n";
        for (int a = 0; a <= 22; ++a) {
            for (int b = a; b <= 22; ++b)
                f.files[QStringLiteral("fare_rules.txt")] += "M" + QByteArray::number(b - a) + ",R4,ZM" +
                                                             QByteArray::number(a) + ",ZM" + QByteArray::number(b) +
                                                             ",\n";
        }
        f.files[QStringLiteral("translations.txt")] = laterTranslations();
        return f;
    }

    /// table_name,field_name,… with record_id and field_value rows; S1 takes its parent P1's.
    static QByteArray laterTranslations()
    {
        return "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
               "stops,stop_name,ja-Hrkt,えきまえ,P1,,\n"
               "stops,stop_name,en,Station,P1,,\n"
               "stops,stop_name,ja-Hrkt,たかさご5ちょうめ,S2,,\n"
               "stops,stop_name,ja-Hrkt,しやくしょきたぐち,,,\"市役所, 北口\"\n"
               "stops,stop_name,ja-Hrkt,みなとまち,S4,,\n"
               "routes,route_long_name,ja-Hrkt,ちゅうおうせん,R1,,\n";
    }

    /// The first edition's trans_id,lang,translation.
    static QByteArray firstTranslations()
    {
        return "trans_id,lang,translation\n"
               "駅前,ja-Hrkt,えきまえ\n"
               "駅前,en,Station\n"
               "高砂5丁目,ja-Hrkt,たかさご5ちょうめ\n"
               "\"市役所, 北口\",ja-Hrkt,しやくしょきたぐち\n"
               "港町,ja-Hrkt,みなとまち\n";
    }

    bool writeFolder(const QString& path) const
    {
        if (!QDir().mkpath(path))
            return false;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(QDir(path).filePath(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return false;
        }
        return true;
    }

    /// The files deflated into a zip archive, under `folder/` when one is given.
    bool writeZip(const QString& path, const QString& folder = QString()) const
    {
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (zip == nullptr)
            return false;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            zip_source_t* source =
                zip_source_buffer(zip, it.value().constData(), static_cast<zip_uint64_t>(it.value().size()), 0);
            const QByteArray name = (folder.isEmpty() ? it.key() : folder + u'/' + it.key()).toUtf8();
            if (source == nullptr || zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
                zip_source_free(source);
                zip_discard(zip);
                return false;
            }
        }
        return zip_close(zip) == 0;
    }
};
