// SPDX-License-Identifier: MIT
// Reading a feed's files from a zip archive or a folder, within the bounds.
#include "tests/tools/gtfs_fixture.h"
#include "tools/hy3tool/gtfs_source.h"

#include <QTemporaryDir>
#include <QTest>

// Checks that GtfsSource gives the same answers for a zip archive and for a plain folder, and that
// it turns down input outside its limits. The feeds are built in memory with GtfsFixture, written
// to a temporary folder, opened with GtfsSource::open and read back by file name. Refusals arrive
// as GtfsError, either from open, when the path is no regular file or folder, or from read, when
// an entry is absent or unpacks too far.
class GtfsSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zipAndFolder_holdTheSameFiles_data()
    {
        QTest::addColumn<QString>("folderInArchive");
        QTest::newRow("files at the top") << QString();
        QTest::newRow("files in one folder") << QStringLiteral("feed_20240401");
    }

    void zipAndFolder_holdTheSameFiles()
    {
        QFETCH(QString, folderInArchive);
        QTemporaryDir dir;
        GtfsFixture fixture = GtfsFixture::make();
        // Moves the entry to a mixed-case key, so the lookups of stops.txt below succeed only if
        // case is ignored.
        fixture.files[QStringLiteral("Stops.TXT")] = fixture.files.take(QStringLiteral("stops.txt"));
        QVERIFY(fixture.writeZip(dir.filePath(QStringLiteral("f.zip")), folderInArchive));
        QVERIFY(fixture.writeFolder(dir.filePath(QStringLiteral("f"))));
        for (const QString& path : {dir.filePath(QStringLiteral("f.zip")), dir.filePath(QStringLiteral("f"))}) {
            const std::unique_ptr<GtfsSource> source = GtfsSource::open(path);
            QVERIFY(source->contains(QStringLiteral("stops.txt"))); // whatever the case of the name
            QVERIFY(!source->contains(QStringLiteral("shapes.txt")));
            QCOMPARE(source->read(QStringLiteral("stops.txt")), fixture.files[QStringLiteral("Stops.TXT")]);
            QCOMPARE(source->read(QStringLiteral("trips.txt")), fixture.files[QStringLiteral("trips.txt")]);
            QVERIFY_THROWS_EXCEPTION(GtfsError, source->read(QStringLiteral("shapes.txt")));
        }
    }

    void packedFarBeyondItsSize_isRefused()
    {
        QTemporaryDir dir;
        GtfsFixture fixture;
        // 4 MiB of one line deflate to a few kilobytes: far past 200 to 1.
        fixture.files[QStringLiteral("stop_times.txt")] =
            QByteArray("T1,8:00:00,8:00:00,S1,1\n").repeated(4 * 1024 * 1024 / 24);
        fixture.files[QStringLiteral("stops.txt")] = "stop_id,stop_name\nS1,駅前\n";
        const QString zip = dir.filePath(QStringLiteral("bomb.zip"));
        QVERIFY(fixture.writeZip(zip));
        // The ratio is enforced per entry on reading, so open succeeds and stops.txt still comes
        // back whole. The 24-byte line repeated 174762 times makes 4194288 bytes; the packed entry
        // would have to exceed about 20971 bytes to stay within 200 to 1.
        const std::unique_ptr<GtfsSource> source = GtfsSource::open(zip);
        QCOMPARE(source->read(QStringLiteral("stops.txt")), fixture.files[QStringLiteral("stops.txt")]);
        try {
            source->read(QStringLiteral("stop_times.txt"));
            QFAIL("no error");
        } catch (const GtfsError& e) {
            QVERIFY2(
                e.message().contains(QStringLiteral("stop_times.txt: unpacks to more than 200 times its packed size")),
                qPrintable(e.message()));
        }
    }

    void notARegularFile_isRefused()
    {
        // Here open itself must throw, before any read: the first path exists but is a device, the
        // second does not exist.
        QVERIFY_THROWS_EXCEPTION(GtfsError, GtfsSource::open(QStringLiteral("/dev/null")));
        QVERIFY_THROWS_EXCEPTION(GtfsError, GtfsSource::open(QStringLiteral("/nonexistent/feed.zip")));
    }
};

QTEST_GUILESS_MAIN(GtfsSourceTest)
#include "test_gtfs_source.moc"
