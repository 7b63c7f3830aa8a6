// SPDX-License-Identifier: MIT
// The editor's GTFS-JP import goes through the converter's library: the same patterns as
// `hy3tool gtfs --list`, the same fare file and announcement lines as `hy3tool gtfs` writes.
#include "core/fare_file.h"
#include "editor/gtfs_import.h"
#include "tests/support/tool_run.h"
#include "tests/tools/gtfs_fixture.h"
#include "tools/hy3tool/gtfs_command.h"

#include <QTemporaryDir>
#include <QTest>

// Holds the editor's import against the converter, both working on one generated feed. The first
// test loads the feed, matches the pattern rows with the tab-separated listing the converter
// prints as a separate process, then converts row 0 and compares its serialized data with the
// files the converter's command writes to a folder. The second expects a GtfsError from a feed
// folder without its stops table, with and without the cancel flag set.
class TestGtfsImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void import_samePatternsAndFilesAsTheConverter()
    {
        QTemporaryDir dir;
        const QString feed = dir.filePath(QStringLiteral("feed.zip"));
        QVERIFY(GtfsFixture::make().writeZip(feed));
        std::atomic<int> stage{0};
        const GtfsImport::Feed f = GtfsImport::load(feed, &stage);
        // The load reports its progress through the atomic, which must stand at the last stage
        // once it returns.
        QCOMPARE(stage.load(), GtfsImport::kStages);

        const ToolRun::Run list =
            ToolRun::run(QStringLiteral(HY3TOOL_PATH), {QStringLiteral("gtfs"), feed, QStringLiteral("--list")});
        QCOMPARE(list.exitCode, 0);
        const QList<QByteArray> lines = list.out.trimmed().split('\n');
        // The loop below indexes the rows by the listing's line numbers, so unequal counts have to
        // end the test here.
        QCOMPARE(f.rows.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QList<QByteArray> cols = lines[i].split('\t');
            QCOMPARE(f.rows[i].routeId, QString::fromUtf8(cols[0]));
            QCOMPARE(QString::number(f.rows[i].stops), QString::fromUtf8(cols[2]));
            // A negative count means the pattern has no ticket numbering, which the listing prints
            // as "-"; 12 would compare as "12".
            const QByteArray tickets = f.rows[i].tickets < 0 ? "-" : QByteArray::number(f.rows[i].tickets);
            QCOMPARE(tickets, cols[4]);
            QCOMPARE(f.rows[i].first, QString::fromUtf8(cols[5]));
            QCOMPARE(f.rows[i].last, QString::fromUtf8(cols[6]));
        }

        // The first pattern (R1, A) against the converter's files for that route.
        const GtfsImport::Route route = GtfsImport::convert(f, 0);
        GtfsCommand::Request request;
        request.feed = feed;
        request.routeId = "R1";
        request.number = 1;
        request.outDir = dir.filePath(QStringLiteral("out"));
        GtfsCommand::convert(request);
        QCOMPARE(FareFile::serialize(route.data.stops), ToolRun::read(dir.filePath(QStringLiteral("out/1.hy3"))));
        TextFileForm form;
        QCOMPARE(RouteText::tapeFile(route.data.tape, form),
                 ToolRun::read(dir.filePath(QStringLiteral("out/1tp.csv"))));
        // The row's ticket count is the number issued at the last stop, so the list and the
        // converted route must agree.
        QCOMPARE(f.rows[0].tickets, int(route.data.stops.last().TicketNumber));
        QVERIFY(f.rows[0].tickets >= 1);
    }

    void import_damagedFeed_saysWhy()
    {
        QTemporaryDir dir;
        GtfsFixture fixture = GtfsFixture::make();
        fixture.files.remove(QStringLiteral("stops.txt"));
        QVERIFY(fixture.writeFolder(dir.path()));
        try {
            GtfsImport::load(dir.path());
            // Reached only when the load returns normally, which would mean the missing table went
            // unnoticed.
            QFAIL("a feed without stops.txt was read");
        } catch (const GtfsError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("stops.txt")), qPrintable(error.message()));
        }
        std::atomic<bool> cancel{true};
        QVERIFY_THROWS_EXCEPTION(GtfsError, GtfsImport::load(dir.path(), nullptr, &cancel));
    }
};

QTEST_GUILESS_MAIN(TestGtfsImport)
#include "test_gtfs_import.moc"
