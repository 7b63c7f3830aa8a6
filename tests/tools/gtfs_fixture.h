// SPDX-License-Identifier: MIT
// A small GTFS-JP feed of two routes, written by the tests as a folder or a zip archive.
//   R1 中央線: pattern A S1 … S5 (3 trips, direction 0), B S1 … S3 (2 trips from 07:00), C S5 … S1
//   (2 trips from 06:00, direction 1). R2 (short name 循環): S6, S7, S8, no headsign.
//   Zones: S1, S2 Z1; S3 Z2; S4 none (its own id); S5 Z3; S6 Z9; S7, S8 Z8.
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
                                                "R2,A,循環,,3\n";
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
            "ｻﾝﾗｲｽﾞ通り,S8,Z8,35.0,139.0,0,\r\n";
        f.files[QStringLiteral("trips.txt")] = "route_id,service_id,trip_id,trip_headsign,direction_id\n"
                                               "R1,W,A1,港町経由 終点団地,0\n"
                                               "R1,W,B1,市役所,0\n"
                                               "R1,W,A2,港町経由 終点団地,0\n"
                                               "R1,W,C1,駅前,1\n"
                                               "R1,W,B2,市役所,0\n"
                                               "R1,W,A3,港町経由 終点団地,0\n"
                                               "R1,W,C2,駅前,1\n"
                                               "R2,W,D1,,0\n"
                                               "R2,W,D2,,0\n";
        QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
        auto trip = [&](const char* id, int hour, int minute, const QList<const char*>& stops) {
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
        // A2's rows out of stop_sequence order.
        times += "A2,9:04:00,9:04:00,S5,50\nA2,9:00:00,9:00:00,S1,10\nA2,9:02:00,9:02:00,S3,30\n"
                 "A2,9:01:00,9:01:00,S2,20\nA2,9:03:00,9:03:00,S4,40\n";
        f.files[QStringLiteral("stop_times.txt")] = times;
        f.files[QStringLiteral("fare_attributes.txt")] = "fare_id,price,currency_type,payment_method,transfers\n"
                                                         "F170,170,JPY,0,0\nF210,210,JPY,0,0\nF250,250.0,JPY,0,0\n"
                                                         "F180,180,JPY,0,0\nF230,230,JPY,0,0\nF220,220,JPY,0,0\n"
                                                         "F999,999,JPY,0,0\nF175,175,JPY,0,0\nF160,160,JPY,0,0\n"
                                                         "FLAT,200,JPY,0,0\n";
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
                                                    "FLAT,,,,\n";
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
