// SPDX-License-Identifier: MIT
// Which fare rule a ride takes, rank by rank, and the all-or-nothing writing of a route's files.
#include "platform/base/safe_file.h"
#include "tools/hy3tool/gtfs_fares.h"
#include "tools/hy3tool/gtfs_output.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rules written "fare_id:route:origin:destination", each fare_id's price being its digits.
GtfsFares fares(const QStringList& rules)
{
    GtfsFares f;
    for (const QString& r : rules) {
        const QStringList p = r.split(u':');
        GtfsFareRule rule{p[0].toUtf8(), p[1].toUtf8(), p[2].toUtf8(), p[3].toUtf8()};
        QByteArray price = rule.fareId;
        price.removeIf([](char c) { return c < '0' || c > '9'; });
        f.prices.insert(rule.fareId, {price, 2});
        f.rules.append(rule);
    }
    return f;
}

} // namespace

class GtfsFaresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void precedence_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<int>("yen");
        QTest::addColumn<bool>("several");
        // The ride: route R from zone O to zone D. Each row adds the next lower rank to beat.
        const QString routeBoth = QStringLiteral("a100:R:O:D");
        const QString routeOne = QStringLiteral("b200:R:O:");
        const QString routeOnly = QStringLiteral("c300:R::");
        const QString both = QStringLiteral("d400::O:D");
        const QString one = QStringLiteral("e500:::D");
        const QString none = QStringLiteral("f600:::");
        QTest::newRow("route and both zones")
            << QStringList{none, one, both, routeOnly, routeOne, routeBoth} << 100 << false;
        QTest::newRow("route and one zone") << QStringList{none, one, both, routeOnly, routeOne} << 200 << false;
        QTest::newRow("route only") << QStringList{none, one, both, routeOnly} << 300 << false;
        QTest::newRow("both zones") << QStringList{none, one, both} << 400 << false;
        QTest::newRow("one zone") << QStringList{none, one} << 500 << false;
        QTest::newRow("flat fare") << QStringList{none} << 600 << false;
        QTest::newRow("nothing") << QStringList{} << -1 << false;
        QTest::newRow("other route and zones do not match")
            << QStringList{QStringLiteral("a100:X:O:D"), QStringLiteral("b200::O:X"), QStringLiteral("c300::X:")} << -1
            << false;
        QTest::newRow("same rank: lowest")
            << QStringList{QStringLiteral("a250::O:D"), QStringLiteral("b240::O:D")} << 240 << true;
        QTest::newRow("same rank one zone each side: lowest")
            << QStringList{QStringLiteral("a250::O:"), QStringLiteral("b260:::D")} << 250 << true;
        QTest::newRow("the same fare twice is no choice")
            << QStringList{QStringLiteral("a250::O:D"), QStringLiteral("a250::O:D")} << 250 << false;
    }

    void precedence()
    {
        QFETCH(QStringList, rules);
        QFETCH(int, yen);
        QFETCH(bool, several);
        const GtfsFareIndex index(fares(rules), "R");
        const GtfsFareIndex::Fare fare = index.fare("O", "D");
        QCOMPARE(fare.yen, yen);
        QCOMPARE(fare.several, several);
    }

    void price_mustBeWholeYen_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<int>("yen");
        QTest::newRow("whole") << QByteArray("210") << 210;
        QTest::newRow("zero fraction") << QByteArray("210.00") << 210;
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
        f.prices.insert("F1", {price, 7});
        try {
            QCOMPARE(f.yen("F1"), yen);
        } catch (const GtfsError& e) {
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
        const QList<GtfsOutput::Target> targets{{kept, "new fare file"},
                                                {dir.filePath(QStringLiteral("12tp.csv")), "announcements"},
                                                {dir.filePath(QStringLiteral("yomi.csv")), "readings"}};
        SafeFile::setWriteFailureForTests([](const QByteArray& data) { return data != "readings"; });
        QString error;
        const bool ok = GtfsOutput::writeAll(targets, &error);
        SafeFile::setWriteFailureForTests({});
        QVERIFY(!ok);
        QVERIFY2(error.contains(QStringLiteral("yomi.csv")), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("12.hy3")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old fare file"));
        old.close();

        QVERIFY(GtfsOutput::writeAll(targets, &error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
};

QTEST_GUILESS_MAIN(GtfsFaresTest)
#include "test_gtfs_fares.moc"
