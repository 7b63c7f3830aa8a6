// SPDX-License-Identifier: MIT
#include "core/fare_file.h"
#include "core/fare_table.h"
#include "platform/base/runtime_error.h"
#include "tests/core/hy3_image.h"

#include <QBuffer>
#include <QTest>

// Builds fare file images in memory and checks that FareFile turns them into FareStop records and
// back, and that damaged images end in a RuntimeError with a fixed number. The images come from
// hy3Image, whose second argument, where given, replaces the stop count it would write. The last
// test leaves the file format aside and checks which subscripts and values a FareTable accepts
// through DataIo::SetFare. Each test builds its own data, so none relies on another having run.
class FareFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_readsLayoutExactly()
    {
        Hy3Record a;
        a.name = QByteArray("\x89\x77\x91\x4F", 4); // 駅前
        a.ticket = -7;
        a.fares = {170, -1, 0, 32767, -32768};
        Hy3Record b;
        b.ticket = 2;
        b.fares.fill(9, 150);
        QByteArray image = hy3Image({a, b});
        image.append("trailing bytes are not read");
        const QList<FareStop> stops = FareFile::parse(image);
        QCOMPARE(stops.size(), 2);
        QCOMPARE(stops[0].Name, QStringLiteral("駅前"));
        QCOMPARE(stops[0].TicketNumber, int16_t(-7));
        // Fare counts from 1, so the first list entry is Fare(1) and the fifth is Fare(5). Record
        // a lists only five fares; the rest, up to Fare(150), read as 0.
        QCOMPARE(stops[0].Fare(1), int16_t(170));
        QCOMPARE(stops[0].Fare(2), int16_t(-1));
        QCOMPARE(stops[0].Fare(4), int16_t(32767));
        QCOMPARE(stops[0].Fare(5), int16_t(-32768));
        QCOMPARE(stops[0].Fare(150), int16_t(0));
        QCOMPARE(stops[1].Name, QString());
        QCOMPARE(stops[1].Fare(150), int16_t(9));
    }

    void serialize_isInverseOfParse()
    {
        const QByteArray image = hy3Image(numberedRecords(7));
        QCOMPARE(FareFile::serialize(FareFile::parse(image)), image);
    }

    void damagedImages_throwWithCode_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("code");
        QByteArray negativeLength = hy3Image(numberedRecords(1));
        // The stop count takes bytes 0 and 1, so bytes 2 and 3 are the first name's length. Both
        // set to 0xFF make a signed 16-bit -1.
        negativeLength[2] = '\xFF';
        negativeLength[3] = '\xFF';
        QTest::newRow("empty") << QByteArray() << 62;
        QTest::newRow("count 302") << hy3Image(numberedRecords(302)) << 9;
        QTest::newRow("count says 3, holds 2") << hy3Image(numberedRecords(2), 3) << 62;
        QTest::newRow("negative count") << hy3Image({}, -4) << 52;
        QTest::newRow("negative name length") << negativeLength << 52;
        QTest::newRow("name length past the end") << hy3Image({}, 1) + QByteArray("\x10\x00", 2) << 62;
    }
    void damagedImages_throwWithCode()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, code);
        try {
            FareFile::parse(image);
            QFAIL("no failure");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), code);
            QVERIFY(!e.description().isEmpty());
        }
    }

    void everyTruncation_throws()
    {
        const QByteArray image = hy3Image(numberedRecords(2));
        for (qsizetype len = 0; len < image.size(); ++len)
            QVERIFY_THROWS_EXCEPTION(RuntimeError, FareFile::parse(image.left(len)));
        // The uncut image must still parse; otherwise the loop would also pass on an image that
        // was bad at every length.
        QCOMPARE(FareFile::parse(image).size(), 2);
    }

    void table_subscriptsAndSetFare()
    {
        FareTable table;
        QVERIFY_THROWS_EXCEPTION(RuntimeError, table(0));
        QVERIFY_THROWS_EXCEPTION(RuntimeError, table(302));
        DataIo::SetFare(table, 301, 1, QStringLiteral("終点"));
        DataIo::SetFare(table, 301, 2, 12);
        DataIo::SetFare(table, 301, 3, 170);
        // Column 1 is the name, 2 the ticket number, and fares start at column 3, so fare n sits
        // in column n + 2: 152 is Fare(150), and 153 must throw.
        DataIo::SetFare(table, 301, 152, -1);
        QCOMPARE(table(301).Name, QStringLiteral("終点"));
        QCOMPARE(table(301).TicketNumber, int16_t(12));
        QCOMPARE(table(301).Fare(1), int16_t(170));
        QCOMPARE(table(301).Fare(150), int16_t(-1));
        QVERIFY_THROWS_EXCEPTION(RuntimeError, DataIo::SetFare(table, 1, 153, 0));
        QVERIFY_THROWS_EXCEPTION(RuntimeError, DataIo::SetFare(table, 302, 1, QString()));
        try {
            DataIo::SetFare(table, 1, 3, 40000);
            QFAIL("no overflow");
        } catch (const RuntimeError& e) {
            // 40000 is above the int16_t limit of 32767. The code is compared here because a bad
            // subscript throws the same exception type.
            QCOMPARE(e.code(), ErrorCode::Overflow);
        }
        DataIo::ClearFareTable(table);
        QCOMPARE(table(301), FareStop{});
    }
};

QTEST_GUILESS_MAIN(FareFileTest)
#include "test_fare_file.moc"
