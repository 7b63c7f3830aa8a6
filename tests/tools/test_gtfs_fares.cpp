// SPDX-License-Identifier: MIT
// Which fare rule a ride takes, rank by rank, and the all-or-nothing writing of a route's files.
#include "platform/base/safe_file.h"
#include "tools/hy3tool/gtfs_fares.h"
#include "tools/hy3tool/gtfs_output.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rules written "fare_id:route:origin:destination[:contains]", each fare_id's price being its
// digits; a fare_id starting with "x" is not in fare_attributes.txt.
GtfsFares fares(const QStringList& rules)
{
    GtfsFares f;
    f.hasFareFiles = true;
    int line = 1;
    for (const QString& r : rules) {
        // Empty parts are kept by the split, and p[3] is read unchecked, so a rule needs at least
        // three colons even when all its conditions are empty: "f600:::" gives four parts.
        const QStringList p = r.split(u':');
        GtfsFareRule rule{
            p[0].toUtf8(), p[1].toUtf8(), p[2].toUtf8(), p[3].toUtf8(), p.size() > 4 ? p[4].toUtf8() : QByteArray(),
            ++line};
        QByteArray price = rule.fareId;
        // Only digits stay, so "a100" costs 100. A decimal point is lost as well: "p10.5" becomes
        // 105, and a test that needs the fraction must set the text afterwards.
        price.removeIf([](char c) { return c < '0' || c > '9'; });
        // A rule left out of the prices is still added to the rules below, which makes its fare_id
        // an unknown one.
        if (!rule.fareId.startsWith('x'))
            f.prices.insert(rule.fareId, {price, 2});
        f.rules.append(rule);
    }
    return f;
}

// Routes R and X; one pattern of route R through stops in the zones given, one stop each.
struct Line
{
    // The pattern holds indexes into this feed's routes and stops, so the two belong together and
    // are passed together to faresOf.
    GtfsFeed feed;
    GtfsPattern pattern;

    explicit Line(const QList<QByteArray>& zones)
    {
        for (const char* id : {"R", "X"}) {
            // The size is taken before the append, so it is the index the new route is about to
            // get. R becomes 0 and X becomes 1.
            feed.routeIndex.insert(id, static_cast<int>(feed.routes.size()));
            feed.routes.append({id, QString::fromLatin1(id)});
        }
        pattern.route = 0;
        // Each stop's index equals its place on the pattern, so fare(0, 4) can be read either way.
        // A zone that comes twice gets two separate stops.
        for (qsizetype i = 0; i < zones.size(); ++i) {
            const QByteArray id = "s" + QByteArray::number(i);
            feed.stopIndex.insert(id, static_cast<int>(i));
            feed.stops.append({id, QString::fromLatin1(id), zones[i], {}});
            pattern.stops.append(static_cast<int>(i));
        }
    }
};

} // namespace

class GtfsFaresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void precedence_data()
    {
        QTest::addColumn<QStringList>("rules");
        // -1 stands for a ride without a fare.
        QTest::addColumn<int>("yen");
        QTest::addColumn<bool>("several");
        // The ride: route R from zone O to zone D. Each row adds the next lower rank to beat.
        const QString routeBoth = QStringLiteral("a100:R:O:D");
        const QString routeOne = QStringLiteral("b200:R:O:");
        const QString routeOnly = QStringLiteral("c300:R::");
        const QString both = QStringLiteral("d400::O:D");
        const QString one = QStringLiteral("e500:::D");
        const QString none = QStringLiteral("f600:::");
        // The rules are listed from the lowest rank to the highest, so taking the first match
        // would give 600 here instead of 100.
        QTest::newRow("route and both zones")
            << QStringList{none, one, both, routeOnly, routeOne, routeBoth} << 100 << false;
        QTest::newRow("route and one zone") << QStringList{none, one, both, routeOnly, routeOne} << 200 << false;
        QTest::newRow("route only") << QStringList{none, one, both, routeOnly} << 300 << false;
        QTest::newRow("both zones") << QStringList{none, one, both} << 400 << false;
        QTest::newRow("one zone") << QStringList{none, one} << 500 << false;
        QTest::newRow("flat fare") << QStringList{none} << 600 << false;
        QTest::newRow("nothing") << QStringList{} << -1 << false;
        // Each rule fails on one condition: the first on the route, the second on the destination,
        // the third on the origin. One mismatch is enough to rule it out.
        QTest::newRow("other route and zones do not match")
            << QStringList{QStringLiteral("a100:X:O:D"), QStringLiteral("b200::O:X"), QStringLiteral("c300::X:")} << -1
            << false;
        QTest::newRow("same rank: lowest")
            << QStringList{QStringLiteral("a250::O:D"), QStringLiteral("b240::O:D")} << 240 << true;
        // Origin only and destination only are the same rank, so 250 and 260 compete on price and
        // the choice is reported.
        QTest::newRow("same rank one zone each side: lowest")
            << QStringList{QStringLiteral("a250::O:"), QStringLiteral("b260:::D")} << 250 << true;
        // Two rows with the same fare_id leave only one price, so nothing is reported as
        // undecided.
        QTest::newRow("the same fare twice is no choice")
            << QStringList{QStringLiteral("a250::O:D"), QStringLiteral("a250::O:D")} << 250 << false;
    }

    void precedence()
    {
        QFETCH(QStringList, rules);
        QFETCH(int, yen);
        QFETCH(bool, several);
        const Line line({"O", "D"});
        // The index and the rules are temporaries that end with this statement; the tests below
        // use only the returned fares.
        const GtfsPatternFares fare = GtfsFareIndex(line.feed, fares(rules)).faresOf(line.feed, line.pattern);
        QCOMPARE(fare.fare(0, 1).value_or(-1), yen);
        QCOMPARE(!fare.undecided.isEmpty(), several);
    }

    // A pattern that passes a zone twice: several prices for one origin and destination go to
    // the rides between them by length, the shortest the lowest; where that cannot decide, the
    // lowest and the rides named.
    void severalPrices_rankedByRideLength_data()
    {
        QTest::addColumn<QList<QByteArray>>("zones");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("expected"); // "from-to=yen …"
        QTest::addColumn<int>("undecided");
        // The two prices compete for rides from A to B. The route-only rule has a lower rank and
        // catches the other rides, so 300 in a result means no A to B rule applied.
        const QStringList twoPrices{QStringLiteral("a340:R:A:B"), QStringLiteral("b200:R:A:B"),
                                    QStringLiteral("c300:R::")};
        // Rides 0-1 and 0-4 both go from A to B, over 1 and 4 stops, so they take 200 and 340 in
        // that order. Ride 1-4 goes from B to B and falls to 300.
        QTest::newRow("loop: first visit, second visit") << QList<QByteArray>{"A", "B", "C", "D", "B"} << twoPrices
                                                         << QStringLiteral("0-1=200 0-4=340 1-4=300") << 0;
        QTest::newRow("next stop twice") << QList<QByteArray>{"A", "B", "B"} << twoPrices
                                         << QStringLiteral("0-1=200 0-2=340 1-2=300") << 0;
        // Rides 0-1, 0-3 and 2-3 all go from A to B. Three rides cannot be paired with two prices,
        // so all get 200 and all three count as undecided.
        QTest::newRow("three rides, two prices: lowest")
            << QList<QByteArray>{"A", "B", "A", "B"} << twoPrices << QStringLiteral("0-1=200 0-3=200 2-3=200") << 3;
        // Only 0-1 goes from A to B, so 340 has no ride to go to. The ride gets 200 and is
        // counted; 0-2 ends in C and takes 300 without doubt.
        QTest::newRow("one ride, two prices: lowest")
            << QList<QByteArray>{"A", "B", "C"} << twoPrices << QStringLiteral("0-1=200 0-2=300") << 1;
        // The prices are ranked by amount and not by their order in the rules: 200, 270 and 340 go
        // to the rides of 1, 2 and 3 stops.
        QTest::newRow("three prices, three rides")
            << QList<QByteArray>{"A", "B", "B", "B"}
            << QStringList{QStringLiteral("a340:R:A:B"), QStringLiteral("b200:R:A:B"), QStringLiteral("c270:R:A:B")}
            << QStringLiteral("0-1=200 0-2=270 0-3=340") << 0;
    }

    void severalPrices_rankedByRideLength()
    {
        QFETCH(QList<QByteArray>, zones);
        QFETCH(QStringList, rules);
        QFETCH(QString, expected);
        QFETCH(int, undecided);
        const Line line(zones);
        const GtfsPatternFares fare = GtfsFareIndex(line.feed, fares(rules)).faresOf(line.feed, line.pattern);
        for (const QString& ride : expected.split(u' ')) {
            // "0-4=340" splits into from, to and yen. The minus sign is a separator, so an
            // expected value of -1 cannot be written in this form.
            const QStringList p = ride.split(QRegularExpression(QStringLiteral("[-=]")));
            QCOMPARE(fare.fare(p[0].toInt(), p[1].toInt()).value_or(-1), p[2].toInt());
        }
        // The count is of rides, not of zone pairs: the case with three rides for one pair expects
        // 3.
        QCOMPARE(fare.undecided.size(), undecided);
    }

    // contains_id: the fare class applies only when the ride passes through exactly its zones.
    void containsId_appliesToRidesThroughExactlyItsZones_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("expected"); // over zones X, Y, Z, X
        const QString flat = QStringLiteral("f500:::");
        // The two rows of c100 together name the zones X and Y. Ride 0-1 passes just those; 0-2
        // also has Z, and 1-2 lacks X, so both pay the flat 500.
        QTest::newRow("X and Y only") << QStringList{flat, QStringLiteral("c100:::Y:X"), QStringLiteral("c100:::Y:Y")}
                                      << QStringLiteral("0-1=100 0-2=500 1-2=500 2-3=500 1-3=500");
        // The origin must match too. Rides 0-2 and 0-3 start in X and pass X, Y and Z, the second
        // X adding nothing new. Ride 1-3 passes the same three zones but starts in Y, so it stays
        // at 500.
        QTest::newRow("with its zones and route")
            << QStringList{flat, QStringLiteral("c120:R:X::X"), QStringLiteral("c120:R:X::Y"),
                           QStringLiteral("c120:R:X::Z")}
            << QStringLiteral("0-1=500 0-2=120 0-3=120 1-3=500");
        QTest::newRow("another route's class")
            << QStringList{flat, QStringLiteral("c100:X::Y:X"), QStringLiteral("c100:X::Y:Y")}
            << QStringLiteral("0-1=500");
        // Ride 0-3 starts and ends in X but passes Y and Z on the way, so a class for X alone does
        // not fit it.
        QTest::newRow("a single zone") << QStringList{flat, QStringLiteral("c90::::X")}
                                       << QStringLiteral("0-3=500 0-1=500");
    }

    void containsId_appliesToRidesThroughExactlyItsZones()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, expected);
        const Line line({"X", "Y", "Z", "X"});
        const GtfsPatternFares fare = GtfsFareIndex(line.feed, fares(rules)).faresOf(line.feed, line.pattern);
        for (const QString& ride : expected.split(u' ')) {
            const QStringList p = ride.split(QRegularExpression(QStringLiteral("[-=]")));
            // The message names the ride, since one data row checks several of them.
            QVERIFY2(fare.fare(p[0].toInt(), p[1].toInt()).value_or(-1) == p[2].toInt(), qPrintable(ride));
        }
    }

    // A damaged row blocks only the patterns it could apply to; elsewhere it is named and left out.
    void damagedRow_blocksOnlyWhereItApplies_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("blocks");
        // The pattern under test is route R from O to D. A row that asks for another route or for
        // a zone the pattern never reaches cannot apply to it.
        QTest::newRow("unknown fare_id, another route") << QStringLiteral("x1:X::") << false;
        QTest::newRow("unknown fare_id, a route the feed lacks") << QStringLiteral("x1:Q::") << false;
        QTest::newRow("unknown fare_id, a zone not on the pattern") << QStringLiteral("x1::W:") << false;
        QTest::newRow("unknown fare_id, contains a zone not on the pattern") << QStringLiteral("x1:::O:W") << false;
        QTest::newRow("unknown fare_id, this route") << QStringLiteral("x1:R::") << true;
        // An empty route matches all routes, so the destination D alone is enough to reach this
        // pattern.
        QTest::newRow("unknown fare_id, any route") << QStringLiteral("x1:::D") << true;
        QTest::newRow("price not whole yen, another route") << QStringLiteral("p10.5:X::") << false;
        QTest::newRow("price not whole yen, this route") << QStringLiteral("p10.5:R:O:") << true;
    }

    void damagedRow_blocksOnlyWhereItApplies()
    {
        QFETCH(QString, row);
        QFETCH(bool, blocks);
        const Line line({"O", "D"});
        GtfsFares f = fares({QStringLiteral("f600:::"), row});
        if (row.startsWith(u'p'))
            f.prices[row.section(u':', 0, 0).toUtf8()].text = "10.5";
        const GtfsFareIndex index(line.feed, f);
        // Building the index only records the damage and does not throw, even for a row that will
        // block. The error comes from faresOf, once a pattern is affected.
        QCOMPARE(index.damagedRows().size(), 1);
        QVERIFY2(index.damagedRows().first().startsWith(QStringLiteral("fare_rules.txt:3: ")),
                 qPrintable(index.damagedRows().first()));
        try {
            const GtfsPatternFares fare = index.faresOf(line.feed, line.pattern);
            // Reaching this line means nothing was thrown, which is right only for a row that does
            // not block.
            QVERIFY(!blocks);
            QCOMPARE(fare.fare(0, 1).value_or(-1), 600);
            // The row played no part in this pattern's fares, so it is returned as one still to be
            // named.
            QCOMPARE(index.damagedRowsBesides(line.feed, line.pattern), index.damagedRows());
        } catch (const GtfsError& e) {
            QVERIFY2(blocks, qPrintable(e.message()));
            QCOMPARE(e.message(), index.damagedRows().first());
            // The error already carries this row's text, so it is not listed a second time.
            QVERIFY(index.damagedRowsBesides(line.feed, line.pattern).isEmpty());
        }
    }

    void price_mustBeWholeYen_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<int>("yen");
        QTest::newRow("whole") << QByteArray("210") << 210;
        QTest::newRow("zero fraction") << QByteArray("210.00") << 210;
        // 32767 is the largest price accepted; the row with 32768 checks the other side of the
        // limit.
        QTest::newRow("largest") << QByteArray("32767") << 32767;
        QTest::newRow("free") << QByteArray("0") << 0;
        QTest::newRow("sen") << QByteArray("210.5") << -1;
        QTest::newRow("too large") << QByteArray("32768") << -1;
        QTest::newRow("negative") << QByteArray("-10") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("text") << QByteArray("二百") << -1;
    }

    void price_mustBeWholeYen()
    {
        QFETCH(QByteArray, price);
        QFETCH(int, yen);
        GtfsFares f;
        // The 7 is the line the error must name after fare_attributes.txt.
        f.prices.insert("F1", {price, 7});
        try {
            QCOMPARE(f.yen("F1"), yen);
        } catch (const GtfsError& e) {
            // -1 marks a price that must be refused, so an error for a valid price fails here.
            QCOMPARE(yen, -1);
            QVERIFY2(e.message().startsWith(QStringLiteral("fare_attributes.txt:7:")), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("fare_id F1")));
        }
    }

    void writeAll_aFailedWritePutsTheEarlierFilesBack()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("12.hy3"));
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old fare file");
        old.close();
        // The order matters: the first target replaces an existing file, the second creates a new
        // one, and the third fails. Undoing this takes both a restore and a removal.
        const QList<GtfsOutput::Target> targets{{kept, "new fare file"},
                                                {dir.filePath(QStringLiteral("12tp.csv")), "announcements"},
                                                {dir.filePath(QStringLiteral("yomi.csv")), "readings"}};
        // The function returns false for the data whose write is to fail, so files are told apart
        // by content and the three contents must differ.
        SafeFile::setWriteFailureForTests([](const QByteArray& data) { return data != "readings"; });
        QString error;
        const bool ok = GtfsOutput::writeAll(targets, &error);
        // The setting outlives the call, so it is cleared before the first check. A failed QVERIFY
        // returns at once and would leave it on for later tests.
        SafeFile::setWriteFailureForTests({});
        QVERIFY(!ok);
        QVERIFY2(error.contains(QStringLiteral("yomi.csv")), qPrintable(error));
        // Hidden files are listed too, so a leftover temporary file would show up beside the
        // restored one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("12.hy3")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old fare file"));
        old.close();

        // The same targets go through once writes are allowed, which shows the failed attempt left
        // nothing in the way. Exactly three files means no extra ones remain.
        QVERIFY(GtfsOutput::writeAll(targets, &error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // When putting a file back fails too, the message keeps the first failure's reason and names
    // each file that is not as it was.
    void writeAll_aFailedRestoreIsNamed()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("12.hy3"));
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old fare file");
        old.close();
        const QString tape = dir.filePath(QStringLiteral("12tp.csv"));
        const QList<GtfsOutput::Target> targets{
            {kept, "new fare file"}, {tape, "announcements"}, {dir.filePath(QStringLiteral("yomi.csv")), "readings"}};
        // The readings fail, then so does putting the old fare file back.
        SafeFile::setWriteFailureForTests(
            [](const QByteArray& data) { return data != "readings" && data != "old fare file"; });
        QString error;
        // Putting the old file back is a write as well, so the function above can make it fail by
        // its content.
        const bool ok = GtfsOutput::writeAll(targets, &error);
        SafeFile::setWriteFailureForTests({});
        QVERIFY(!ok);
        const QStringList lines = error.split(u'\n');
        // One line gives the reason of the first failure and one names the file not restored.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QDir::toNativeSeparators(dir.filePath(QStringLiteral("yomi.csv"))) +
                                     QStringLiteral(": ")),
                 qPrintable(error));
        // The line must be longer than the path with its colon and space, so some reason has to
        // follow them.
        QVERIFY2(lines[0].size() > dir.filePath(QStringLiteral("yomi.csv: ")).size(), qPrintable(error));
        QVERIFY2(lines[1].contains(QStringLiteral("could not be put back")), qPrintable(error));
        QVERIFY2(lines[1].contains(QDir::toNativeSeparators(kept)), qPrintable(error));
        QVERIFY2(!lines[1].contains(QStringLiteral("12tp.csv")), qPrintable(error)); // it was removed
        // The new file is removed although restoring the other one failed: one failure does not
        // stop the rest of the undoing.
        QVERIFY(!QFileInfo::exists(tape));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The file that could not be restored holds the complete new content, which agrees with
        // the message naming it.
        QCOMPARE(old.readAll(), QByteArray("new fare file"));
    }
};

QTEST_GUILESS_MAIN(GtfsFaresTest)
#include "test_gtfs_fares.moc"
