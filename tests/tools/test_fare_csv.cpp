// SPDX-License-Identifier: MIT
#include "tools/hy3tool/fare_csv.h"

#include <QTest>

// Checks the CSV form of the fare table through FareCsv: good text becomes FareStop records,
// records written and read back come out equal, and faulty text raises FareCsv::Error. The faults
// are rows of the _data slot, which Qt Test runs ahead of the slot of the same name; each row
// carries the text, the line the error must give and a piece of its message.
class FareCsvTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_acceptsTheDocumentedForm()
    {
        const QByteArray csv = "\xEF\xBB\xBF# header\r\n"
                               "駅前,1,170,180\r\n"
                               "\"港南台, 北口\",2,-1\n"
                               "\n"
                               "\"say \"\"hi\"\"\",3\n";
        const QList<FareStop> stops = FareCsv::parse(csv);
        QCOMPARE(stops.size(), 3);
        QCOMPARE(stops[0].Name, QStringLiteral("駅前"));
        QCOMPARE(stops[0].Fare(2), int16_t(180));
        QCOMPARE(stops[0].Fare(3), int16_t(0));
        QCOMPARE(stops[1].Name, QStringLiteral("港南台, 北口"));
        QCOMPARE(stops[1].Fare(1), int16_t(-1));
        QCOMPARE(stops[2].Name, QStringLiteral("say \"hi\""));
        QCOMPARE(stops[2].TicketNumber, int16_t(3));
    }

    void writeThenParse_roundTrips()
    {
        QList<FareStop> stops(3);
        stops[0].Name = QStringLiteral("a,b");
        // Written bare, this name would open its line with # and be taken for a comment, so the
        // round trip needs write() to guard it.
        stops[1].Name = QStringLiteral("#hash");
        stops[2].Name = QStringLiteral(" 空白 ");
        stops[2].Fares.back() = 3;
        stops[1].TicketNumber = -32768;
        QCOMPARE(FareCsv::parse(FareCsv::write(stops)), stops);
    }

    void badInput_isRefusedWithLine_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("fare too large") << QByteArray("a,1,170\nb,2,32768\n") << 2 << "fare 1";
        QTest::newRow("fare not a number") << QByteArray("a,1,1x0\n") << 1 << "not a 16-bit integer";
        QTest::newRow("ticket empty") << QByteArray("a,,170\n") << 1 << "ticket number";
        QTest::newRow("hangul name") << QByteArray("#\n한글,1\n") << 2 << "Shift_JIS";
        QTest::newRow("name only") << QByteArray("a\n") << 1 << "at least";
        // Name and ticket make two fields and the 151 repeats bring them to 153, the count the
        // message must give.
        QTest::newRow("too many fields") << (QByteArray("a,1") + QByteArray(",0").repeated(151) + '\n') << 1
                                         << "153 fields";
        QTest::newRow("unclosed quote") << QByteArray("\"abc,1\n") << 1 << "closing quote";
        QTest::newRow("empty file") << QByteArray() << 0 << "no stops";
        QTest::newRow("only comments") << QByteArray("# x\n\n") << 0 << "no stops";
        QTest::newRow("not utf-8") << QByteArray("\x89\x77,1\n") << 0 << "UTF-8";
        QByteArray many;
        for (int i = 0; i < 302; ++i)
            many += "s,1\n";
        QTest::newRow("302 stops") << many << 302 << "more than 301";
    }
    void badInput_isRefusedWithLine()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, line);
        QFETCH(QString, fragment);
        try {
            FareCsv::parse(csv);
            QFAIL("accepted");
        } catch (const FareCsv::Error& e) {
            QCOMPARE(e.line(), line);
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(FareCsvTest)
#include "test_fare_csv.moc"
