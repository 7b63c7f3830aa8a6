// SPDX-License-Identifier: MIT
// `hy3tool gtfs` run as a user would, on a small feed of our own, checked fare by fare.
#include "core/fare_file.h"
#include "platform/base/text.h"
#include "tests/support/tool_run.h"
#include "tests/tools/gtfs_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ToolRun::read;
using ToolRun::Run;
using ToolRun::write;

// Runs the built tool with the gtfs subcommand put before args and hands back what the tests
// judge: the exit code, standard output and standard error. Nothing is checked here, so a test
// that expects a refusal can use it as well as one that expects success.
Run hy3tool(const QStringList& args)
{
    return ToolRun::run(QStringLiteral(HY3TOOL_PATH), QStringList{QStringLiteral("gtfs")} + args, 60000);
}

// Arguments for converting one route, R1 as number 12 unless changed. Positions matter: the feed
// is 0, --route 1 and its value 2, and tests pick another route by overwriting args[2]. Extra
// options go at the end so that these positions hold. The number fixes the file names looked for
// afterwards, 12.hy3 and 12tp.csv.
QStringList convert(const QString& feed, const QString& out, const QStringList& more = {})
{
    return QStringList{feed,
                       QStringLiteral("--route"),
                       QStringLiteral("R1"),
                       QStringLiteral("--number"),
                       QStringLiteral("12"),
                       QStringLiteral("--out"),
                       out} +
           more;
}

// Stop names in record order as one string, so a single comparison covers count, order and
// spelling. The bar parts them because one name in the feed, 市役所, 北口, holds a comma and a space.
QString names(const QList<FareStop>& stops)
{
    QStringList list;
    for (const FareStop& s : stops)
        list.append(s.Name);
    return list.join(u'|');
}

QString tickets(const QList<FareStop>& stops)
{
    QStringList list;
    for (const FareStop& s : stops)
        list.append(QString::number(s.TicketNumber));
    return list.join(u' ');
}

// Fare(1) … Fare(n) of each record, as rows of text.
QStringList fareRows(const QList<FareStop>& stops)
{
    QStringList rows;
    for (const FareStop& s : stops) {
        QStringList row;
        // Tickets count from 1, and no pattern here has more tickets than stops, so a square of
        // stops by stops shows the fares that matter; with 5 stops and 3 tickets, columns 4 and 5
        // are 0.
        for (int t = 1; t <= stops.size(); ++t)
            row.append(QString::number(s.Fare(t)));
        rows.append(row.join(u' '));
    }
    return rows;
}

} // namespace

// Tests that start the tool as a separate process and judge its exit code, its messages and the
// files it leaves. initTestCase writes one feed folder that the tests share and none alters; a
// test that needs another feed changes a GtfsFixture of its own and writes it to its own temporary
// folder. Slots ending in _data supply rows for the slot of the same name, which runs once a row.
// The exit codes expected are 0 for done, 1 for refused and 2 for wrong arguments.
class GtfsCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_feed;

private Q_SLOTS:
    // Runs before the other slots; if it fails, Qt Test runs none of them, so m_feed can be relied
    // on from there on.
    void initTestCase()
    {
        // The messages checked are the English ones, whatever the machine's locale.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            qunsetenv(name);
        // LC_ALL and LC_MESSAGES outrank LANG, so LANG takes effect because the loop above cleared
        // them. The tool inherits this environment from the test process.
        qputenv("LANG", "C.UTF-8");
        m_feed = m_dir.filePath(QStringLiteral("feed"));
        QVERIFY(GtfsFixture::make().writeFolder(m_feed));
    }

    void list_showsEveryPatternMostRunFirst()
    {
        // The columns are route, direction, stops, trips, tickets, first stop, last stop and route
        // name, parted by tabs. R1 shows three patterns: the one with 3 trips first, then the two
        // with 2.
        const Run r = hy3tool({m_feed, QStringLiteral("--list")});
        QCOMPARE(r.exitCode, 0);
        // B and C have two trips each; C runs earlier (06:00) though B comes first in trips.txt.
        // The fifth column: the ticket numbers by fare boundary; R5's damaged fare row leaves it
        // without ("-").
        QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("R1\t0\t5\t3\t3\t駅前\t終点団地\t中央線\n"
                                                          "R1\t1\t5\t2\t2\t終点団地\t駅前\t中央線\n"
                                                          "R1\t0\t3\t2\t1\t駅前\t市役所, 北口\t中央線\n"
                                                          "R2\t0\t3\t2\t2\t緑ヶ丘\tｻﾝﾗｲｽﾞ通り\t循環\n"
                                                          "R3\t0\t6\t1\t2\t東町車庫\t東町終点\t東町ループ\n"
                                                          "R4\t0\t24\t1\t22\t第1停留所\t第24停留所\t長距離線\n"
                                                          "R5\t0\t2\t1\t-\t上町\t下町\t不通線\n"));
        // With one ticket a stop the fifth column equals the third: 5 and 5 for R1, 24 and 24 for
        // R4, where counting by fare gave 3 and 22.
        const Run byStop =
            hy3tool({m_feed, QStringLiteral("--list"), QStringLiteral("--tickets"), QStringLiteral("stop")});
        QCOMPARE(byStop.exitCode, 0);
        QVERIFY(byStop.out.startsWith("R1\t0\t5\t3\t5\t"));
        QVERIFY(byStop.out.contains("R4\t0\t24\t1\t24\t"));
    }

    void convert_mostRunPattern_faresFromTheRules()
    {
        const QString out = m_dir.filePath(QStringLiteral("r1"));
        const Run r = hy3tool(convert(m_feed, out));
        QCOMPARE(r.exitCode, 0);
        const QList<FareStop> stops = FareFile::parse(read(out + QStringLiteral("/12.hy3")));
        QCOMPARE(names(stops), QStringLiteral("駅前|高砂5丁目|市役所, 北口|港町|終点団地"));
        // S1 and S2 (both Z1) cost the same to every later stop: one ticket. The last stop joins
        // the one before it.
        QCOMPARE(tickets(stops), QStringLiteral("1 1 2 3 3"));
        // Record k: Fare(t) from the first stop of ticket t to stop k.
        //   S1 (Z1) → S2: route and both zones 170; → S3 (Z2): route and both zones 210 (the
        //   general 999 ranks lower); → S4, S5: route and origin zone 250 (written 250.0).
        //   S3 (Z2) → S4 (no zone_id, so S4): general 180; → S5 (Z3): general 230 (the contains_id
        //   class 220 is only for rides through Z2 alone). S4 → S5: general 175.
        QCOMPARE(fareRows(stops),
                 QStringList({QStringLiteral("0 0 0 0 0"), QStringLiteral("170 0 0 0 0"), QStringLiteral("210 0 0 0 0"),
                              QStringLiteral("250 180 0 0 0"), QStringLiteral("250 230 175 0 0")}));
        // fareRows prints as many fares as there are stops, five here; the remaining entries of
        // the record must be 0 too, or a stray fare would go unseen.
        for (const FareStop& s : stops)
            QVERIFY(std::all_of(s.Fares.begin() + 5, s.Fares.end(), [](int16_t f) { return f == 0; }));
        QVERIFY2(!r.err.contains("several fares"), r.err.constData());
        QVERIFY2(!r.err.contains("have no fare"), r.err.constData());
        QVERIFY2(!r.err.contains("no cell"), r.err.constData());
        // The other patterns, with a trip that runs each; the damaged row of R5, left out here.
        QVERIFY2(r.err.contains("taken: 駅前 → 終点団地 (direction 0, 5 stops, 3 trips)"), r.err.constData());
        // A route with several patterns is not an error: the tool takes the most-run one and, for
        // the others, prints the option that would choose them, here --trip C1.
        QVERIFY2(r.err.contains("another: 終点団地 → 駅前 (direction 1, 5 stops, 2 trips): --trip C1"),
                 r.err.constData());
        QVERIFY2(r.err.contains("another: 駅前 → 市役所, 北口 (direction 0, 3 stops, 2 trips): --trip B1"),
                 r.err.constData());
        QVERIFY2(r.err.contains("fare_rules.txt:16: fare_id FX is not in fare_attributes.txt (left out"),
                 r.err.constData());

        // Five lines for five stops: the first announces the destination, the rest the next stop,
        // so the boarding stop has no line of its own. The third field is 1 on the first line, 2
        // between and 3 on the last. The name with a comma gets its whole field quoted.
        QCOMPARE(Sjis::decode(read(out + QStringLiteral("/12tp.csv"))),
                 QStringLiteral("このバスは、港町経由 終点団地行きです。,0,1\r\n"
                                "次は、高砂5丁目です。,1,2\r\n"
                                "\"次は、市役所, 北口です。\",1,2\r\n"
                                "次は、港町です。,1,2\r\n"
                                "次は、終点、終点団地です。,1,3\r\n"));
    }

    void convert_otherRoute_oneZoneAndFlatFare()
    {
        const QString out = m_dir.filePath(QStringLiteral("r2"));
        QStringList args = convert(m_feed, out);
        args[2] = QStringLiteral("R2");
        QCOMPARE(hy3tool(args).exitCode, 0);
        const QList<FareStop> stops = FareFile::parse(read(out + QStringLiteral("/12.hy3")));
        QCOMPARE(names(stops), QStringLiteral("緑ヶ丘|NHK前|ｻﾝﾗｲｽﾞ通り"));
        // S6 (Z9) → anything: the general rule of origin Z9 alone, 160; S7 → S8 (Z8 → Z8, through
        // Z8 alone): the contains_id class 140, above the flat 200.
        QCOMPARE(tickets(stops), QStringLiteral("1 2 2"));
        // The last row has 160 from 緑ヶ丘 and 140 from NHK前; if the flat 200 won over the class of
        // zone Z8, the 140 would read 200.
        QCOMPARE(fareRows(stops),
                 QStringList({QStringLiteral("0 0 0"), QStringLiteral("160 0 0"), QStringLiteral("160 140 0")}));
        // No headsign: the last stop's name.
        QVERIFY(Sjis::decode(read(out + QStringLiteral("/12tp.csv")))
                    .startsWith(QStringLiteral("このバスは、ｻﾝﾗｲｽﾞ通り行きです。,0,1\r\n次は、NHK前です。,1,2\r\n")));
    }

    void convert_directionOrTrip_choosesThePattern_data()
    {
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<QString>("stops");
        QTest::addColumn<QString>("firstLine");
        // Direction 1 has the same five stops backwards, so a pick of the wrong direction shows in
        // the order.
        QTest::newRow("direction 1") << QStringList{QStringLiteral("--direction"), QStringLiteral("1")}
                                     << QStringLiteral("終点団地|港町|市役所, 北口|高砂5丁目|駅前")
                                     << QStringLiteral("このバスは、駅前行きです。,0,1");
        // The announcement says 市役所 where the last stop is 市役所, 北口: the destination announced is
        // not simply the last stop's name.
        QTest::newRow("trip B2") << QStringList{QStringLiteral("--trip"), QStringLiteral("B2")}
                                 << QStringLiteral("駅前|高砂5丁目|市役所, 北口")
                                 << QStringLiteral("このバスは、市役所行きです。,0,1");
        // The rows of this trip stand out of order in the feed; the stops must still come in
        // riding order.
        QTest::newRow("trip A2, rows out of order") << QStringList{QStringLiteral("--trip"), QStringLiteral("A2")}
                                                    << QStringLiteral("駅前|高砂5丁目|市役所, 北口|港町|終点団地")
                                                    << QStringLiteral("このバスは、港町経由 終点団地行きです。,0,1");
    }

    void convert_directionOrTrip_choosesThePattern()
    {
        QFETCH(QStringList, more);
        QFETCH(QString, stops);
        QFETCH(QString, firstLine);
        // A fresh folder for each row, since every row writes the same name, 12.hy3, and a file of
        // the row before could pass for this one's.
        QTemporaryDir out;
        const Run r = hy3tool(convert(m_feed, out.path(), more));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(names(FareFile::parse(read(out.filePath(QStringLiteral("12.hy3"))))), stops);
        QCOMPARE(Sjis::decode(read(out.filePath(QStringLiteral("12tp.csv")))).split(QStringLiteral("\r\n")).first(),
                 firstLine);
    }

    // Two layouts of translations.txt that carry the same readings; the test compares both with
    // one expected file.
    void readings_bothTranslationForms_data()
    {
        QTest::addColumn<QByteArray>("translations");
        QTest::newRow("table_name form") << GtfsFixture::laterTranslations();
        QTest::newRow("trans_id form") << GtfsFixture::firstTranslations();
    }

    void readings_bothTranslationForms()
    {
        QFETCH(QByteArray, translations);
        // A copy to alter: the shared feed in m_feed stays as initTestCase wrote it.
        GtfsFixture fixture = GtfsFixture::make();
        fixture.files[QStringLiteral("translations.txt")] = translations;
        QTemporaryDir dir;
        QVERIFY(fixture.writeFolder(dir.filePath(QStringLiteral("feed"))));
        const QString out = dir.filePath(QStringLiteral("out"));
        QCOMPARE(hy3tool(convert(dir.filePath(QStringLiteral("feed")), out)).exitCode, 0);
        // A new yomi.csv is in Shift_JIS with a header comment and CRLF line ends. It lists four
        // of the five stops; 終点団地 is not expected in it.
        QCOMPARE(Sjis::decode(read(out + QStringLiteral("/yomi.csv"))),
                 QStringLiteral("# 表記,よみ\r\n"
                                "駅前,えきまえ\r\n"
                                "高砂5丁目,たかさご5ちょうめ\r\n"
                                "\"市役所, 北口\",しやくしょきたぐち\r\n"
                                "港町,みなとまち\r\n"));
    }

    void readings_existingFileKeepsTheUsersPairs()
    {
        QTemporaryDir out;
        const QString yomi = out.filePath(QStringLiteral("yomi.csv"));
        // The user's file differs from what the tool writes itself: UTF-8 with a byte order mark,
        // LF line ends, another reading for 港町, and 本町, which is not on the route.
        const QByteArray mine = "\xEF\xBB\xBF# mine\n港町,みなとちょう\n本町,ほんまち\n";
        write(yomi, mine);
        Run r = hy3tool(convert(m_feed, out.path()));
        QCOMPARE(r.exitCode, 0);
        // The old bytes stay in front untouched and the additions take the file's own encoding and
        // line ends, UTF-8 and LF. Of the feed's four readings three are new and 港町 already has
        // one, hence 3 added and 1 kept.
        QCOMPARE(read(yomi),
                 mine + "駅前,えきまえ\n高砂5丁目,たかさご5ちょうめ\n\"市役所, 北口\",しやくしょきたぐち\n");
        QVERIFY2(r.out.contains("3 readings added, 0 replaced, 1 kept"), r.out.constData());

        // This run starts from the file the first one left. With the option the feed's reading of
        // 港町 replaces the user's at its old place; 本町 is not among the route's stops and keeps its
        // line.
        r = hy3tool(convert(m_feed, out.path(), {QStringLiteral("--replace-readings")}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(read(yomi).startsWith("\xEF\xBB\xBF# mine\n港町,みなとまち\n本町,ほんまち\n駅前,えきまえ\n"));
    }

    void zipAndFolder_giveTheSameBytes()
    {
        const GtfsFixture fixture = GtfsFixture::make();
        const QString zip = m_dir.filePath(QStringLiteral("feed.zip"));
        const QString nested = m_dir.filePath(QStringLiteral("nested.zip"));
        QVERIFY(fixture.writeZip(zip));
        // The same files under a folder inside the archive, as zipping a folder instead of its
        // contents gives.
        QVERIFY(fixture.writeZip(nested, QStringLiteral("feed")));
        QTemporaryDir fromFolder;
        QCOMPARE(hy3tool(convert(m_feed, fromFolder.path())).exitCode, 0);
        for (const QString& archive : {zip, nested}) {
            QTemporaryDir fromZip;
            QCOMPARE(hy3tool(convert(archive, fromZip.path())).exitCode, 0);
            for (const char* name : {"12.hy3", "12tp.csv", "yomi.csv"}) {
                const QByteArray bytes = read(fromZip.filePath(QString::fromLatin1(name)));
                // Two empty results would compare equal, so emptiness is ruled out before the
                // comparison.
                QVERIFY(!bytes.isEmpty());
                QCOMPARE(bytes, read(fromFolder.filePath(QString::fromLatin1(name))));
            }
            QCOMPARE(hy3tool({archive, QStringLiteral("--list")}).out, hy3tool({m_feed, QStringLiteral("--list")}).out);
        }
    }

    void pairsWithoutFare_areNamed()
    {
        GtfsFixture fixture = GtfsFixture::make();
        // A reference, so the edits land in the fixture. FLAT was the fare for any ride and F140
        // the one for rides within Z8; with both gone NHK前 → ｻﾝﾗｲｽﾞ通り finds nothing, while rides
        // from 緑ヶ丘 still match the rule of origin Z9.
        QByteArray& rules = fixture.files[QStringLiteral("fare_rules.txt")];
        rules.replace("FLAT,,,,\n", "");
        rules.replace("F140,,Z8,Z8,Z8\n", "");
        QTemporaryDir dir;
        QVERIFY(fixture.writeFolder(dir.filePath(QStringLiteral("feed"))));
        QStringList args = convert(dir.filePath(QStringLiteral("feed")), dir.filePath(QStringLiteral("out")));
        args[2] = QStringLiteral("R2");
        const Run r = hy3tool(args);
        // A missing fare is a warning, not a refusal: the file is written with 0 for that ride,
        // which is ticket 2 at the third stop.
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("1 rides have no fare (blank on the display): NHK前 → ｻﾝﾗｲｽﾞ通り\n"),
                 r.err.constData());
        QCOMPARE(FareFile::parse(read(dir.filePath(QStringLiteral("out/12.hy3"))))[2].Fare(2), int16_t(0));
    }

    void feedWithoutFares_saysSoInOneLine_data()
    {
        // Prices and rules are of no use without each other, so a feed lacking either file is
        // treated like one lacking both.
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("neither file") << QStringList{QStringLiteral("fare_rules.txt"),
                                                     QStringLiteral("fare_attributes.txt")};
        QTest::newRow("no fare_rules.txt") << QStringList{QStringLiteral("fare_rules.txt")};
        QTest::newRow("no fare_attributes.txt") << QStringList{QStringLiteral("fare_attributes.txt")};
    }

    void feedWithoutFares_saysSoInOneLine()
    {
        QFETCH(QStringList, removed);
        GtfsFixture fixture = GtfsFixture::make();
        for (const QString& name : removed)
            fixture.files.remove(name);
        QTemporaryDir dir;
        QVERIFY(fixture.writeFolder(dir.filePath(QStringLiteral("feed"))));
        const Run r = hy3tool(convert(dir.filePath(QStringLiteral("feed")), dir.filePath(QStringLiteral("out"))));
        QCOMPARE(r.exitCode, 0);
        // One line for the whole feed takes the place of the list of rides without a fare; 5 stops
        // would give 4 + 3 + 2 + 1 = 10 of them.
        QVERIFY2(r.err.contains("hy3tool: the feed has no fares (no fare_attributes.txt or fare_rules.txt): every fare "
                                "is blank\n"),
                 r.err.constData());
        QVERIFY2(!r.err.contains("have no fare"), r.err.constData());
        const QList<FareStop> stops = FareFile::parse(read(dir.filePath(QStringLiteral("out/12.hy3"))));
        QCOMPARE(fareRows(stops).last(), QStringLiteral("0 0 0 0 0"));
    }

    // A loop through 東町中央: the feed gives L1 → L2 two prices, one a visit; the first visit takes
    // the lower, the second the higher. No trip_headsign: the first stop's stop_headsign.
    void loopRoute_eachVisitItsOwnFare()
    {
        QTemporaryDir out;
        QStringList args = convert(m_feed, out.path());
        args[2] = QStringLiteral("R3");
        const Run r = hy3tool(args);
        QCOMPARE(r.exitCode, 0);
        const QList<FareStop> stops = FareFile::parse(read(out.filePath(QStringLiteral("12.hy3"))));
        // 東町中央 is visited twice and makes two records, the second and the fifth; merging stops by
        // name would lose one.
        QCOMPARE(names(stops), QStringLiteral("東町車庫|東町中央|北口|南口|東町中央|東町終点"));
        QCOMPARE(tickets(stops), QStringLiteral("1 2 2 2 2 2"));
        // The two prices stand in the first column: 200 at the first visit to 東町中央 (row 2) and 340
        // at the second (row 5). Rides that begin at the second stop or later cost 300, so those
        // stops share ticket 2.
        QCOMPARE(fareRows(stops), QStringList({QStringLiteral("0 0 0 0 0 0"), QStringLiteral("200 0 0 0 0 0"),
                                               QStringLiteral("300 300 0 0 0 0"), QStringLiteral("300 300 0 0 0 0"),
                                               QStringLiteral("340 300 0 0 0 0"), QStringLiteral("300 300 0 0 0 0")}));
        QVERIFY2(!r.err.contains("several fares"), r.err.constData());
        QVERIFY(Sjis::decode(read(out.filePath(QStringLiteral("12tp.csv"))))
                    .startsWith(QStringLiteral("このバスは、東町中央方面行きです。,0,1\r\n")));
    }

    // 24 stops, the first two in one zone: 22 ticket numbers, and a warning that 19 … 22 have no cell.
    void longRoute_ticketsPastTheDisplayAreWarned_data()
    {
        // The rule for numbering and the highest number it gives on R4: by fare, the two stops in
        // one zone share a number and the last stop adds none, 24 − 2 = 22.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("highest");
        QTest::newRow("by fare") << QStringLiteral("fare") << 22;
        QTest::newRow("one a stop") << QStringLiteral("stop") << 24;
    }

    void longRoute_ticketsPastTheDisplayAreWarned()
    {
        QFETCH(QString, rule);
        QFETCH(int, highest);
        QTemporaryDir out;
        QStringList args = convert(m_feed, out.path(), {QStringLiteral("--tickets"), rule});
        args[2] = QStringLiteral("R4");
        const Run r = hy3tool(args);
        QCOMPARE(r.exitCode, 0);
        // The warning starts at 19 in both rows, as that is the first ticket with no cell; the
        // upper end follows the numbering. The conversion still succeeds.
        QVERIFY2(r.err.contains(QStringLiteral("tickets 19 … %1 have no cell on the display").arg(highest).toUtf8()),
                 r.err.constData());
        const QList<FareStop> stops = FareFile::parse(read(out.filePath(QStringLiteral("12.hy3"))));
        QCOMPARE(stops.size(), 24);
        QCOMPARE(int(stops.last().TicketNumber), highest);
        // The second stop tells the numberings apart: it shares ticket 1 by fare and has ticket 2
        // when each stop has its own.
        QCOMPARE(int(stops[1].TicketNumber), highest == 22 ? 1 : 2);
        // At the last stop (zone 22), ticket t pays from its first stop's zone.
        for (int t = 1; t <= highest; ++t) {
            // The zone where ticket t is issued. By fare, ticket 1 covers both stops of zone 0, so
            // ticket t is zone t − 1. One a stop, tickets 1 and 2 are both zone 0 and ticket t is
            // zone t − 2 from there on; qMax keeps ticket 1 from giving −1.
            const int zone = highest == 22 ? t - 1 : qMax(0, t - 2);
            // 10 yen a zone on top of 150: ticket 1 pays 150 + 10 × 22 = 370, ticket 22 by fare
            // 150 + 10 × 1 = 160. With one ticket a stop, ticket 24 is handed out at the last stop
            // itself and has no ride, hence 0.
            QCOMPARE(int(stops.last().Fare(t)), t == highest && highest == 24 ? 0 : 150 + 10 * (22 - zone));
        }
        // Nothing may be written just beyond the highest ticket.
        QCOMPARE(int(stops.last().Fare(highest + 1)), 0);
    }

    void ticketsOnePerStop_keepsTheOldNumbering()
    {
        QTemporaryDir out;
        const Run r = hy3tool(convert(m_feed, out.path(), {QStringLiteral("--tickets"), QStringLiteral("stop")}));
        QCOMPARE(r.exitCode, 0);
        const QList<FareStop> stops = FareFile::parse(read(out.filePath(QStringLiteral("12.hy3"))));
        QCOMPARE(tickets(stops), QStringLiteral("1 2 3 4 5"));
        // Columns 1 and 2 agree from the third row down, 210 210 and 250 250: the stops that share
        // a ticket by fare now repeat the price. The last column is 0 throughout, as ticket 5
        // begins at the last stop.
        QCOMPARE(fareRows(stops), QStringList({QStringLiteral("0 0 0 0 0"), QStringLiteral("170 0 0 0 0"),
                                               QStringLiteral("210 210 0 0 0"), QStringLiteral("250 250 180 0 0"),
                                               QStringLiteral("250 250 230 175 0")}));
    }

    // Rows that cannot apply to the route converted are named and left out; rows that apply refuse.
    void damagedFareRows_blockOnlyTheirRoutes_data()
    {
        // Each row edits one text in one feed file and converts one route. The same damage appears
        // twice, once with a route it cannot touch (exit 0 and a notice) and once with a route it
        // applies to (exit 1).
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("message");
        // R1 has no stop in zone Z9, so a rule for rides from Z9 cannot decide any of its fares.
        // R2 starts in Z9, which makes the same line fatal in the next row.
        QTest::newRow("unknown fare_id of another route's zone")
            << QStringLiteral("fare_rules.txt") << QByteArray("F160,,Z9,,") << QByteArray("F161,,Z9,,")
            << QStringLiteral("R1") << 0
            << QByteArray("fare_rules.txt:10: fare_id F161 is not in fare_attributes.txt (left out");
        QTest::newRow("unknown fare_id that applies")
            << QStringLiteral("fare_rules.txt") << QByteArray("F160,,Z9,,") << QByteArray("F161,,Z9,,")
            << QStringLiteral("R2") << 1
            << QByteArray("hy3tool: fare_rules.txt:10: fare_id F161 is not in fare_attributes.txt\n");
        // The price has letters O where zeros belong. The notice names two places: the rule that
        // uses the fare and the line with the price.
        QTest::newRow("bad price on another route")
            << QStringLiteral("fare_attributes.txt") << QByteArray("F300,300,") << QByteArray("F300,3OO,")
            << QStringLiteral("R1") << 0
            << QByteArray("fare_rules.txt:15: fare_attributes.txt:15: the price \"3OO\" of fare_id F300 is not a whole "
                          "number of yen from 0 to 32767 (left out");
        QTest::newRow("bad price that applies")
            << QStringLiteral("fare_attributes.txt") << QByteArray("F300,300,") << QByteArray("F300,3OO,")
            << QStringLiteral("R3") << 1 << QByteArray("the price \"3OO\" of fare_id F300 is not a whole number");
    }

    void damagedFareRows_blockOnlyTheirRoutes()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, route);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, message);
        GtfsFixture fixture = GtfsFixture::make();
        // replace() does nothing when the text is absent, and the feed would then be undamaged;
        // this catches a fixture whose wording has changed.
        QVERIFY(fixture.files[file].contains(from));
        fixture.files[file].replace(from, to);
        QTemporaryDir dir;
        QVERIFY(fixture.writeFolder(dir.filePath(QStringLiteral("feed"))));
        QStringList args = convert(dir.filePath(QStringLiteral("feed")), dir.filePath(QStringLiteral("out")));
        args[2] = route;
        const Run r = hy3tool(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), r.err.constData());
        // The output exists exactly when the run succeeded, so a refusal leaves no fare file
        // behind.
        QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("out/12.hy3"))), exitCode == 0);
    }

    // The whole network: each route's most-run pattern a direction, numbered in the list's order,
    // each file the same bytes as that route converted alone; R5 fails and is named.
    void all_writesEveryRouteAndTheirTable()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("net"));
        // No --route and no --number: the tool walks the patterns itself and numbers them from 30.
        // R1 yields two fare files, one a direction; its three-stop pattern in direction 0 has
        // fewer trips and is passed over.
        const Run r = hy3tool({m_feed, QStringLiteral("--all"), QStringLiteral("--out"), out,
                               QStringLiteral("--first-number"), QStringLiteral("30")});
        // One route failing does not fail the run; compare all_nothingConverted_leavesNothing,
        // where no route is left and the exit code is 1.
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("route R5 (direction 0): not written: fare_rules.txt:16: fare_id FX is not in "
                                "fare_attributes.txt"),
                 r.err.constData());
        QVERIFY2(r.err.contains("route R4 (direction 0) as route 34: tickets 19 … 22 have no cell"), r.err.constData());
        // entryList sorts by name and the flags include hidden files, so the list must match
        // whole: a stray or forgotten file fails it. R5 has no files.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("30.hy3"), QStringLiteral("30tp.csv"), QStringLiteral("31.hy3"),
                              QStringLiteral("31tp.csv"), QStringLiteral("32.hy3"), QStringLiteral("32tp.csv"),
                              QStringLiteral("33.hy3"), QStringLiteral("33tp.csv"), QStringLiteral("34.hy3"),
                              QStringLiteral("34tp.csv"), QStringLiteral("routes.csv"), QStringLiteral("yomi.csv")}));
        QCOMPARE(QString::fromUtf8(read(out + QStringLiteral("/routes.csv"))),
                 QStringLiteral("number,route_id,direction_id,route_name,first_stop,last_stop,stops,tickets,trips\r\n"
                                "30,R1,0,中央線,駅前,終点団地,5,3,3\r\n"
                                "31,R1,1,中央線,終点団地,駅前,5,2,2\r\n"
                                "32,R2,0,循環,緑ヶ丘,ｻﾝﾗｲｽﾞ通り,3,2,2\r\n"
                                "33,R3,0,東町ループ,東町車庫,東町終点,6,2,1\r\n"
                                "34,R4,0,長距離線,第1停留所,第24停留所,24,22,1\r\n"));
        // What to ask for to get each of those files alone. R1 names its direction because it
        // stands behind two of the numbers.
        const QList<std::pair<QString, QStringList>> alone{
            {QStringLiteral("30"), {QStringLiteral("R1"), QStringLiteral("--direction"), QStringLiteral("0")}},
            {QStringLiteral("31"), {QStringLiteral("R1"), QStringLiteral("--direction"), QStringLiteral("1")}},
            {QStringLiteral("32"), {QStringLiteral("R2")}},
            {QStringLiteral("33"), {QStringLiteral("R3")}},
            {QStringLiteral("34"), {QStringLiteral("R4")}}};
        // The five runs share this folder so that their readings gather in one yomi.csv, which the
        // last comparison needs; the numbers keep the other files apart.
        QTemporaryDir single;
        for (const auto& [number, route] : alone) {
            const Run one = hy3tool(QStringList{m_feed, QStringLiteral("--number"), number, QStringLiteral("--out"),
                                                single.path(), QStringLiteral("--route")} +
                                    route);
            QCOMPARE(one.exitCode, 0);
            for (const QString& name :
                 QStringList{number + QStringLiteral(".hy3"), number + QStringLiteral("tp.csv")}) {
                const QByteArray bytes = read(out + u'/' + name);
                QVERIFY(!bytes.isEmpty());
                QCOMPARE(bytes, read(single.filePath(name)));
            }
        }
        // The readings of every route written, in one file.
        QCOMPARE(read(out + QStringLiteral("/yomi.csv")), read(single.filePath(QStringLiteral("yomi.csv"))));
    }

    void all_nothingConverted_leavesNothing()
    {
        GtfsFixture fixture = GtfsFixture::make();
        fixture.files[QStringLiteral("fare_rules.txt")] += "FY,,,,\n"; // damages every route's fares
        QTemporaryDir dir;
        QVERIFY(fixture.writeFolder(dir.filePath(QStringLiteral("feed"))));
        const QString out = dir.filePath(QStringLiteral("net"));
        const Run r =
            hy3tool({dir.filePath(QStringLiteral("feed")), QStringLiteral("--all"), QStringLiteral("--out"), out});
        // A rule with neither route nor zones applies to every ride, so one bad line stops the
        // whole network. With no route left the run counts as failed and the output folder is not
        // even created.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("route R1 (direction 0): not written: fare_rules.txt:"), r.err.constData());
        QVERIFY2(r.err.contains("no route could be converted; nothing was written"), r.err.constData());
        QVERIFY(!QFileInfo::exists(out));
    }

    // A write that fails part way (here: routes.csv is a folder) puts every file back as it was.
    void all_failedWrite_leavesTheFolderAsItWas()
    {
        QTemporaryDir out;
        write(out.filePath(QStringLiteral("2.hy3")), "mine");
        // A file cannot take the place of a folder, so writing routes.csv fails whoever runs the
        // test, root included.
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("routes.csv")));
        const Run r = hy3tool({m_feed, QStringLiteral("--all"), QStringLiteral("--out"), out.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("routes.csv"), r.err.constData());
        // QDir::Files leaves out the routes.csv folder itself, so 2.hy3 stands alone; hidden files
        // are asked for so that leftovers show too.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("2.hy3")});
        QCOMPARE(read(out.filePath(QStringLiteral("2.hy3"))), QByteArray("mine"));
    }

    // A staging folder left by a killed run goes once it is an hour old; a younger one may be
    // another run's, and a folder of the user's is never touched.
    void all_removesStaleStagingFolders()
    {
        QTemporaryDir out;
        QDir dir(out.path());
        // Three candidates: one to be aged and named like a staging folder, one so named but new,
        // one to be aged with a shorter name. The folder 0 inside means removal has to cope with
        // content.
        for (const char* name : {".hy3tool-Ab3dEf", ".hy3tool-young1", ".hy3tool-mine"})
            QVERIFY(dir.mkpath(QString::fromLatin1(name) + QStringLiteral("/0")));
        const time_t twoHoursAgo = time(nullptr) - 2 * time_t{3600};
        // Access and modification time, in that order. They are set after the folders are filled,
        // because making 0 inside would set the modification time to now.
        const timespec old[2] = {{twoHoursAgo, 0}, {twoHoursAgo, 0}};
        for (const char* name : {".hy3tool-Ab3dEf", ".hy3tool-mine"})
            QCOMPARE(
                ::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(QString::fromLatin1(name))).constData(), old, 0),
                0);
        QCOMPARE(hy3tool({m_feed, QStringLiteral("--all"), QStringLiteral("--out"), out.path()}).exitCode, 0);
        // Names that begin with a dot are listed only with QDir::Hidden. A staging folder of this
        // run would match the pattern as well, so the check also shows that it left none.
        QCOMPARE(dir.entryList({QStringLiteral(".hy3tool-*")}, QDir::Dirs | QDir::Hidden),
                 QStringList({QStringLiteral(".hy3tool-mine"), QStringLiteral(".hy3tool-young1")}));
    }

    // Texts from outside (ids, names, paths) keep their "%1" markers as they are.
    void percentMarkersInFeedTexts_areShownAsTheyAre()
    {
        GtfsFixture fixture = GtfsFixture::make();
        // QString::arg fills the lowest marker it finds, also in text an earlier call inserted: a
        // route R%2X%1 put into a message could be mangled by the next arg(). Routes and trips
        // change together, or the trips would belong to no route.
        fixture.files[QStringLiteral("routes.txt")].replace("R1,", "R%2X%1,");
        fixture.files[QStringLiteral("trips.txt")].replace("R1,", "R%2X%1,");
        fixture.files[QStringLiteral("stops.txt")].replace("港町,S4", "港%1町,S%2");
        fixture.files[QStringLiteral("stop_times.txt")].replace(",S4,", ",S%2,");
        // One reference that no stop matches, to draw out the message with the id in it. It is
        // undone after the first run.
        fixture.files[QStringLiteral("stop_times.txt")].replace("B1,7:00:00,7:00:00,S1,", "B1,7:00:00,7:00:00,S%1,");
        QTemporaryDir dir;
        const QString feed = dir.filePath(QStringLiteral("feed%1"));
        QVERIFY(fixture.writeFolder(feed));
        const QString out = dir.filePath(QStringLiteral("out%2"));

        Run r = hy3tool({feed, QStringLiteral("--route"), QStringLiteral("R%2X%1"), QStringLiteral("--number"),
                         QStringLiteral("3"), QStringLiteral("--out"), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("stop_times.txt:7: stop_id \"S%1\" is not in stops.txt"), r.err.constData());

        fixture.files[QStringLiteral("stop_times.txt")].replace("B1,7:00:00,7:00:00,S%1,", "B1,7:00:00,7:00:00,S1,");
        QVERIFY(fixture.writeFolder(feed));
        r = hy3tool({feed, QStringLiteral("--route"), QStringLiteral("R%2X%1"), QStringLiteral("--number"),
                     QStringLiteral("3"), QStringLiteral("--out"), out});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("route R%2X%1 has several patterns"), r.err.constData());
        QVERIFY2(r.out.startsWith(QDir::toNativeSeparators(out + QStringLiteral("/3.hy3: 5 stops")).toUtf8()),
                 r.out.constData());
        QCOMPARE(names(FareFile::parse(read(out + QStringLiteral("/3.hy3")))),
                 QStringLiteral("駅前|高砂5丁目|市役所, 北口|港%1町|終点団地"));

        // Ids from the command line go into messages too; here a trip, below a route made of
        // nothing but markers.
        r = hy3tool({feed, QStringLiteral("--route"), QStringLiteral("R%2X%1"), QStringLiteral("--number"),
                     QStringLiteral("3"), QStringLiteral("--out"), out, QStringLiteral("--trip"),
                     QStringLiteral("T%1")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("trips.txt has no trip T%1\n"), r.err.constData());
        r = hy3tool({feed, QStringLiteral("--route"), QStringLiteral("%1%2"), QStringLiteral("--number"),
                     QStringLiteral("3"), QStringLiteral("--out"), out});
        QVERIFY2(r.err.contains("routes.txt has no route %1%2\n"), r.err.constData());
        // In a field that does not begin with a quote, a quote is plain text, so the file can be
        // read and the refusal comes from the check of the name.
        fixture.files[QStringLiteral("stops.txt")].replace("港%1町,S%2", "港%1\"町,S%2");
        QVERIFY(fixture.writeFolder(feed));
        r = hy3tool({feed, QStringLiteral("--route"), QStringLiteral("R%2X%1"), QStringLiteral("--number"),
                     QStringLiteral("3"), QStringLiteral("--out"), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("the stop name \"港%1\"町\" (stop_id S%2) holds a double quote"), r.err.constData());
    }

    void crOnlyLineEnds_areLineEnds()
    {
        GtfsFixture fixture = GtfsFixture::make();
        for (const QString& name :
             {QStringLiteral("stops.txt"), QStringLiteral("stop_times.txt"), QStringLiteral("fare_rules.txt")}) {
            QByteArray& bytes = fixture.files[name];
            // CRLF goes to LF first; turning LF into CR directly would make each CRLF a CR CR, a
            // blank line between rows. The files not listed keep their own line ends, so one feed
            // mixes styles.
            bytes.replace("\r\n", "\n");
            bytes.replace('\n', '\r');
        }
        QTemporaryDir dir;
        QVERIFY(fixture.writeFolder(dir.filePath(QStringLiteral("feed"))));
        QTemporaryDir out;
        const Run r = hy3tool(convert(dir.filePath(QStringLiteral("feed")), out.path()));
        QCOMPARE(r.exitCode, 0);
        QTemporaryDir expected;
        QCOMPARE(hy3tool(convert(m_feed, expected.path())).exitCode, 0);
        QCOMPARE(read(out.filePath(QStringLiteral("12.hy3"))), read(expected.filePath(QStringLiteral("12.hy3"))));
    }

    // A disk that fills during the write: the system's reason, and the folder as it was.
    void fullDisk_saysWhyAndLeavesNothing_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("one route") << false;
        QTest::newRow("the network") << true;
    }

    void fullDisk_saysWhyAndLeavesNothing()
    {
        QFETCH(bool, all);
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir dir;
        const QString mount = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mount));
        QProcess m;
        m.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mount});
        if (!m.waitForFinished(10000) || m.exitCode() != 0)
            QSKIP("tmpfs cannot be mounted here");
        // 60 of the 64 KiB go to the filler, leaving 4 KiB at most, too little for the files of
        // either run.
        write(mount + QStringLiteral("/filler"), QByteArray(qsizetype{60} * 1024, 'x'));
        QStringList args = convert(m_feed, mount + QStringLiteral("/out"));
        args[2] = QStringLiteral("R4");
        if (all)
            args = {m_feed, QStringLiteral("--all"), QStringLiteral("--out"), mount + QStringLiteral("/out")};
        const Run r = hy3tool(args);
        // Listed while mounted, then unmounted before the first check: a failing check returns at
        // once and would leave the mount behind, in the way of removing the temporary folder.
        const QStringList left = QDir(mount).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QProcess::execute(QStringLiteral("umount"), {mount});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(": No space left on device"), r.err.constData());
        // The reason must be that of the write that failed; an error number lost on the way would
        // give another text.
        QVERIFY2(!r.err.contains("Unknown error"), r.err.constData());
        QCOMPARE(left, QStringList{QStringLiteral("filler")});
    }

    void errors_exitNonZeroNameTheFaultAndLeaveNothing_data()
    {
        // How a row is read: with file and from both set, from is replaced by to; with from empty
        // the file is taken out of the feed; with file empty the feed is left as it is and the
        // fault lies in args.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        const QStringList r1{QStringLiteral("--route"), QStringLiteral("R1")};
        QTest::newRow("no stops.txt") << QStringLiteral("stops.txt") << QByteArray() << QByteArray() << r1
                                      << QByteArray("the feed has no stops.txt");
        QTest::newRow("no stop_times.txt") << QStringLiteral("stop_times.txt") << QByteArray() << QByteArray() << r1
                                           << QByteArray("the feed has no stop_times.txt");
        QTest::newRow("no trips.txt") << QStringLiteral("trips.txt") << QByteArray() << QByteArray() << r1
                                      << QByteArray("the feed has no trips.txt");
        QTest::newRow("no routes.txt") << QStringLiteral("routes.txt") << QByteArray() << QByteArray() << r1
                                       << QByteArray("the feed has no routes.txt");
        QTest::newRow("unknown route") << QString() << QByteArray() << QByteArray()
                                       << QStringList{QStringLiteral("--route"), QStringLiteral("R9")}
                                       << QByteArray("routes.txt has no route R9");
        QTest::newRow("unknown trip") << QString() << QByteArray() << QByteArray()
                                      << (r1 + QStringList{QStringLiteral("--trip"), QStringLiteral("X1")})
                                      << QByteArray("trips.txt has no trip X1");
        QTest::newRow("route without trips")
            << QStringLiteral("routes.txt") << QByteArray("R2,A,循環,,3\n") << QByteArray("R2,A,循環,,3\nR9,A,空,,3\n")
            << QStringList{QStringLiteral("--route"), QStringLiteral("R9")} << QByteArray("route R9 has no trips");
        QTest::newRow("unknown fare_id") << QStringLiteral("fare_rules.txt") << QByteArray("F160,,Z9,,")
                                         << QByteArray("F161,,Z9,,")
                                         << QStringList{QStringLiteral("--route"), QStringLiteral("R2")}
                                         << QByteArray("fare_rules.txt:10: fare_id F161 is not in fare_attributes.txt");
        // A fraction of a yen is refused, while the feed's 250.0 passes in the R1 test: what
        // counts is the value, not the decimal point.
        QTest::newRow("price not whole yen")
            << QStringLiteral("fare_attributes.txt") << QByteArray("F210,210,") << QByteArray("F210,210.5,") << r1
            << QByteArray("the price \"210.5\" of fare_id F210 is not a whole number");
        // Fares are 16-bit signed numbers, so 32767 is the highest price and 40000 does not fit.
        QTest::newRow("price over 32767")
            << QStringLiteral("fare_attributes.txt") << QByteArray("F170,170,") << QByteArray("F170,40000,") << r1
            << QByteArray("of fare_id F170 is not a whole number of yen from 0 to 32767");
        QTest::newRow("unclosed quote") << QStringLiteral("trips.txt") << QByteArray("R1,W,C1,駅前,1")
                                        << QByteArray("R1,W,C1,\"駅前,1") << r1
                                        << QByteArray("trips.txt:5: a quoted field has no closing quote");
        QTest::newRow("text after quote")
            << QStringLiteral("stops.txt") << QByteArray("\"市役所, 北口\",S3") << QByteArray("\"市役所, 北口\"x,S3")
            << r1 << QByteArray("stops.txt:5: text after the closing quote");
        QTest::newRow("not UTF-8") << QStringLiteral("stops.txt") << QByteArray("港町,S4")
                                   << QByteArray("\x8D\x60\x92\xAC,S4") << r1
                                   << QByteArray("stops.txt:6: the field \"stop_name\" is not valid UTF-8");
        QTest::newRow("unknown stop") << QStringLiteral("stop_times.txt") << QByteArray("B1,7:00:00,7:00:00,S1,")
                                      << QByteArray("B1,7:00:00,7:00:00,S0,") << r1
                                      << QByteArray("stop_times.txt:7: stop_id \"S0\" is not in stops.txt");
        // Quoted and doubled as CSV asks, so the field reads as 港"町. The refusal is about the name
        // itself, not the file's form.
        QTest::newRow("name with a quote")
            << QStringLiteral("stops.txt") << QByteArray("港町,S4") << QByteArray("\"港\"\"町\",S4") << r1
            << QByteArray("the stop name \"港\"町\" (stop_id S4) holds a double quote");
        // An emoji is valid UTF-8 and can be read; it fails where the name has to become
        // Shift_JIS.
        QTest::newRow("name outside code page 932")
            << QStringLiteral("stops.txt") << QByteArray("港町,S4") << QByteArray("港町🚌,S4") << r1
            << QByteArray("(stop_id S4) has a character that Shift_JIS");
    }

    void errors_exitNonZeroNameTheFaultAndLeaveNothing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        GtfsFixture fixture = GtfsFixture::make();
        if (!file.isEmpty() && from.isEmpty()) {
            fixture.files.remove(file);
        } else if (!file.isEmpty()) {
            QVERIFY(fixture.files[file].contains(from));
            fixture.files[file].replace(from, to);
        }
        QTemporaryDir dir;
        const QString feed = dir.filePath(QStringLiteral("feed"));
        QVERIFY(fixture.writeFolder(feed));
        const QString out = dir.filePath(QStringLiteral("out"));
        // The out folder does not exist yet, which is what makes the last check possible: a
        // refused run must not even create it.
        const Run r = hy3tool(
            QStringList{feed, QStringLiteral("--number"), QStringLiteral("7"), QStringLiteral("--out"), out} + args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY(!QFileInfo::exists(out));
    }

    void refusal_leavesTheFilesOfAnEarlierRunAsTheyWere()
    {
        QTemporaryDir out;
        QCOMPARE(hy3tool(convert(m_feed, out.path())).exitCode, 0);
        const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 3);
        QList<QByteArray> before;
        for (const QString& f : files)
            before.append(read(out.filePath(f)));
        // --replace-readings gives the refused run a reason to touch yomi.csv as well, and the
        // number is again 12, so each of the three files would be a target.
        QStringList args = convert(m_feed, out.path(), {QStringLiteral("--replace-readings")});
        args[2] = QStringLiteral("R9");
        QCOMPARE(hy3tool(args).exitCode, 1);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), files);
        for (qsizetype i = 0; i < files.size(); ++i)
            QCOMPARE(read(out.filePath(files[i])), before[i]);
    }

    void damagedArchive_isRefused_data()
    {
        QTest::addColumn<int>("cut");    // bytes kept from the start; −1 keeps all
        QTest::addColumn<int>("flipAt"); // a byte inverted in the first entry's packed data; −1 none
        QTest::addColumn<QByteArray>("message");
        // A zip keeps its directory at the end, so the first 200 bytes alone have none.
        QTest::newRow("truncated") << 200 << -1 << QByteArray("not a readable zip archive");
        QTest::newRow("packed data damaged") << -1 << 20 << QByteArray("damaged");
        // Here cut 0 does not mean an empty file: the test puts plain text in the archive's place.
        QTest::newRow("not a zip at all") << 0 << -1 << QByteArray("not a readable zip archive");
    }

    void damagedArchive_isRefused()
    {
        QFETCH(int, cut);
        QFETCH(int, flipAt);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        GtfsFixture fixture = GtfsFixture::make();
        // One big entry first, so the damage lands in the packed data of a file that is read.
        fixture.files.clear();
        fixture.files[QStringLiteral("routes.txt")] = GtfsFixture::make().files[QStringLiteral("routes.txt")] +
                                                      QByteArray("R9,A,9,長い路線名の繰り返し,3\n").repeated(200);
        const QMap<QString, QByteArray> all = GtfsFixture::make().files;
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (it.key() != u"routes.txt")
                fixture.files.insert(it.key(), it.value());
        }
        const QString zip = dir.filePath(QStringLiteral("feed.zip"));
        QVERIFY(fixture.writeZip(zip));
        QByteArray bytes = read(zip);
        // The first mention of the name is in the entry's local header, where the packed data
        // comes after it; the directory at the end repeats the names. The name has 10 characters,
        // so routes + 10 is the byte behind it and flipAt 20 lands 30 bytes past its start.
        const qsizetype routes = bytes.indexOf("routes.txt");
        // −1 means not found, and 0 cannot be, as header fields come before the name.
        QVERIFY(routes > 0);
        if (flipAt >= 0)
            bytes[routes + 10 + flipAt] = static_cast<char>(~bytes[routes + 10 + flipAt]);
        if (cut == 0)
            bytes = "route_id\nthis is text, not an archive\n";
        else if (cut > 0)
            bytes.truncate(cut);
        write(zip, bytes);
        const QString out = dir.filePath(QStringLiteral("out"));
        const Run r = hy3tool(convert(zip, out));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY2(r.err.contains("feed.zip"), r.err.constData());
        QVERIFY(!QFileInfo::exists(out));
    }

    // One language a run: Japanese under a ja locale, English otherwise, the file layer's
    // messages included.
    void messages_followTheLocale_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // The route id holds a marker, so the translated texts are tested for that as well.
        const QStringList unknownRoute{QStringLiteral("--route"), QStringLiteral("R%1"),   QStringLiteral("--number"),
                                       QStringLiteral("1"),       QStringLiteral("--out"), QStringLiteral("x")};
        QTest::newRow("ja, the tool's") << QStringLiteral("ja_JP.UTF-8") << unknownRoute
                                        << QStringLiteral("hy3tool: routes.txt に系統 R%1 がありません\n");
        QTest::newRow("en, the tool's") << QStringLiteral("en_US.UTF-8") << unknownRoute
                                        << QStringLiteral("hy3tool: routes.txt has no route R%1\n");
        QTest::newRow("ja, the file layer's") << QStringLiteral("ja_JP.UTF-8") << QStringList{QStringLiteral("--list")}
                                              << QStringLiteral(": 通常のファイルではありません\n");
        QTest::newRow("C, the file layer's")
            << QStringLiteral("C") << QStringList{QStringLiteral("--list")} << QStringLiteral(": not a regular file\n");
    }

    void messages_followTheLocale()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // hy3tool() offers no way to set the environment, so the process is started here. LANG
        // takes effect because the names that outrank it are removed.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), lang);
        p.setProcessEnvironment(env);
        // For --list the feed is a device, which the file layer refuses.
        const QString feed = args.first() == u"--list" ? QStringLiteral("/dev/null") : m_feed;
        p.start(QStringLiteral(HY3TOOL_PATH), QStringList{QStringLiteral("gtfs"), feed} + args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.endsWith(message), qPrintable(err));
    }

    void badArguments_showUsage_data()
    {
        // The feed f and the folder o are mere words: faults in the arguments must show as exit
        // code 2 whether or not such a feed exists.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no number") << QStringList{QStringLiteral("f"), QStringLiteral("--route"), QStringLiteral("R1"),
                                                  QStringLiteral("--out"), QStringLiteral("o")};
        QTest::newRow("number 0") << QStringList{
            QStringLiteral("f"), QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("--number"),
            QStringLiteral("0"), QStringLiteral("--out"),   QStringLiteral("o")};
        QTest::newRow("number 100000") << QStringList{
            QStringLiteral("f"),      QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("--number"),
            QStringLiteral("100000"), QStringLiteral("--out"),   QStringLiteral("o")};
        QTest::newRow("direction 2") << QStringList{
            QStringLiteral("f"),        QStringLiteral("--route"),     QStringLiteral("R1"),
            QStringLiteral("--number"), QStringLiteral("1"),           QStringLiteral("--out"),
            QStringLiteral("o"),        QStringLiteral("--direction"), QStringLiteral("2")};
        // --list shows the patterns of the whole feed and converts nothing, so a route has no
        // place beside it; --all below refuses one too.
        QTest::newRow("list and route") << QStringList{QStringLiteral("f"), QStringLiteral("--list"),
                                                       QStringLiteral("--route"), QStringLiteral("R1")};
        QTest::newRow("tickets neither fare nor stop") << QStringList{
            QStringLiteral("f"), QStringLiteral("--list"), QStringLiteral("--tickets"), QStringLiteral("zone")};
        QTest::newRow("all without out") << QStringList{QStringLiteral("f"), QStringLiteral("--all")};
        QTest::newRow("all and route") << QStringList{QStringLiteral("f"),       QStringLiteral("--all"),
                                                      QStringLiteral("--out"),   QStringLiteral("o"),
                                                      QStringLiteral("--route"), QStringLiteral("R1")};
        QTest::newRow("first number 0") << QStringList{
            QStringLiteral("f"), QStringLiteral("--all"),          QStringLiteral("--out"),
            QStringLiteral("o"), QStringLiteral("--first-number"), QStringLiteral("0")};
        // --first-number belongs to --all; with a single route --number already decides.
        QTest::newRow("first number with one route") << QStringList{
            QStringLiteral("f"), QStringLiteral("--route"), QStringLiteral("R1"), QStringLiteral("--number"),
            QStringLiteral("1"), QStringLiteral("--out"),   QStringLiteral("o"),  QStringLiteral("--first-number"),
            QStringLiteral("2")};
    }

    void badArguments_showUsage()
    {
        QFETCH(QStringList, args);
        // 2 sets a wrong command line apart from a feed that cannot be converted, which gives 1.
        QCOMPARE(hy3tool(args).exitCode, 2);
    }
};

// Needs no display: the tests start processes and read files. The include below brings in the moc
// output for the Q_OBJECT class, which is declared in this source file.
QTEST_GUILESS_MAIN(GtfsCommandTest)
#include "test_gtfs_command.moc"
