// SPDX-License-Identifier: MIT
// Opening and saving a route: identical bytes when nothing changed, the changed files written all
// or none, and the routes the simulator refuses refused in its words.
#include "core/fare_file.h"
#include "editor/folder_routes.h"
#include "editor/route_check.h"
#include "editor/route_files.h"
#include "platform/base/safe_file.h"
#include "platform/base/text.h"
#include "tests/support/tool_run.h"
#include "tests/tools/gtfs_fixture.h"
#include "tools/hy3tool/gtfs_command.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Loads and saves routes in temporary folders and judges the result by the bytes on disk. Round
// trips show that an unchanged route comes back identical, and edited routes show which lines are
// rewritten and which are kept. The failure tests check both the message and the folder
// afterwards, because a refused or broken save must leave the files as they were. The remaining
// tests compare the readings reader with the simulator's parser and cover how route numbers are
// taken from file names. Most start from the generated stops below.
QList<FareStop> sampleStops(int count)
{
    QList<FareStop> stops;
    for (int k = 0; k < count; ++k) {
        FareStop s;
        s.Name = QStringLiteral("停留所%1").arg(k + 1);
        s.TicketNumber = static_cast<int16_t>(k + 1);
        // The second bound matters for the 302-stop sample, whose later stops have more
        // predecessors than there are fare columns.
        for (int t = 0; t < k && t < FareStop::kFareCount; ++t)
            s.Fares[t] = static_cast<int16_t>(170 + 10 * (k - t));
        // The fare grows by 10 for each stop ridden: stop index 2 costs 190 with ticket 1 and 180
        // with ticket 2.
        stops.append(s);
    }
    return stops;
}

// Sorted by name, so the result can be compared with a fixed list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestRouteFiles : public QObject
{
    Q_OBJECT

private:
    // Opens route `number` of `folder`, saves it unchanged and as if every part had changed into a
    // fresh folder, and compares every file byte for byte.
    void roundTrip(const QString& folder, int number)
    {
        LoadedRoute route;
        QString error;
        QVERIFY2(RouteFiles::load({folder, folder, number}, route, &error), qPrintable(error));
        QVERIFY(!route.data.stops.isEmpty());

        // Unchanged, at its own place: nothing is rewritten.
        const QByteArray fareBefore = ToolRun::read(route.place.farePath());
        // A copy goes into the save, so the loaded route stays as it was for the comparisons
        // further down.
        LoadedRoute saved = route;
        QVERIFY2(RouteFiles::save(route.place, route.data, saved, &error), qPrintable(error));
        QCOMPARE(ToolRun::read(route.place.farePath()), fareBefore);

        // Elsewhere: every file is written, and each holds the same bytes.
        QTemporaryDir out;
        saved = route;
        QVERIFY2(RouteFiles::save({out.path(), out.path(), number}, route.data, saved, &error), qPrintable(error));
        // Goes by the files that were written, so a route without announcements or readings needs
        // no special case.
        for (const QString& name : filesIn(out.path()))
            QCOMPARE(ToolRun::read(out.filePath(name)), ToolRun::read(QDir(folder).filePath(name)));
        // The loop above would also pass on an empty folder; this makes sure that at least the
        // fare file was written.
        QVERIFY(filesIn(out.path()).contains(QString::number(number) + QStringLiteral(".hy3")));

        // Every line rewritten in the editor's own form reads back as the same entries.
        TextFileForm form = route.tapeForm;
        QList<TapeLine> fresh = route.data.tape;
        // A line keeps the bytes it was read from in raw. With those gone, the writer has to
        // compose the line from its entry.
        for (TapeLine& l : fresh)
            l.raw.clear();
        const TapeFile::Result again = TapeFile::parse(RouteText::tapeFile(fresh, form));
        QVERIFY(again.ok());
        QCOMPARE(again.entries.size(), route.data.tape.size());
        // Only the entries are compared, since the spacing and quotes of the source may differ
        // from the editor's own form.
        for (qsizetype i = 0; i < fresh.size(); ++i)
            QCOMPARE(again.entries.at(i), route.data.tape[i].entry);
    }

private Q_SLOTS:
    void roundTrip_demoRoutes_identicalBytes_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("route 1") << 1;
        QTest::newRow("route 2") << 2;
    }
    void roundTrip_demoRoutes_identicalBytes()
    {
        QFETCH(int, number);
        const QString demo = QStringLiteral(KARIO_BINARY_DIR "/demo");
        // The demo routes come from the build tree; when they have not been generated, the test
        // stops here rather than with a load error.
        QVERIFY(QFileInfo::exists(demo + QStringLiteral("/1.hy3")));
        roundTrip(demo, number);
    }

    void roundTrip_gtfsConversions_identicalBytes()
    {
        QTemporaryDir feed;
        GtfsFixture::make().writeFolder(feed.path());
        QTemporaryDir out;
        GtfsCommand::Request request;
        request.feed = feed.path();
        request.routeId = "R1";
        request.number = 7;
        request.outDir = out.path();
        GtfsCommand::convert(request);
        // The request is reused with another route and number. Both conversions share the folder,
        // which works because the file names begin with the route number.
        request.routeId = "R2";
        request.number = 8;
        GtfsCommand::convert(request);
        // A failed check inside the helper returns from the helper only, so route 8 is still tried
        // when route 7 fails.
        roundTrip(out.path(), 7);
        roundTrip(out.path(), 8);
    }

    void save_changedLinesOnly_othersKeepTheirBytes()
    {
        QTemporaryDir dir;
        // Odd but valid: spaces, quotes without need, LF line ends, no line end at the end.
        const QByteArray tape = Sjis::encode(QStringLiteral(" \"一行目\" , 0 ,1\n\n次は、二です。,1,2\n\"三\",1,3"));
        ToolRun::write(dir.filePath(QStringLiteral("5tp.csv")), tape);
        ToolRun::write(dir.filePath(QStringLiteral("5.hy3")), FareFile::serialize(sampleStops(3)));
        // Holds a comment, two good pairs and, between them, a line without a comma that cannot be
        // read as a pair.
        const QByteArray yomi = "# comment\r\n" + Sjis::encode(QStringLiteral("一,いち\r\n壊れた行\r\n二,に\r\n"));
        ToolRun::write(dir.filePath(QStringLiteral("yomi.csv")), yomi);

        LoadedRoute route;
        QString error;
        QVERIFY(RouteFiles::load({dir.path(), dir.path(), 5}, route, &error));
        // The empty line yields no entry, so index 1 is the second announcement.
        QCOMPARE(route.data.tape.size(), 3);
        // The comment and the damaged line are not counted, which makes index 1 the pair after the
        // damaged line.
        QCOMPARE(route.data.readings.size(), 2);
        RouteData data = route.data;
        // Quotes inside the text force the writer to quote the whole field and double the inner
        // ones.
        data.tape[1].entry.Text = QStringLiteral("次は、\"二\"です。");
        data.readings[1].pair.reading = QStringLiteral("ふた");
        LoadedRoute saved = route;
        QVERIFY2(RouteFiles::save(route.place, data, saved, &error), qPrintable(error));
        // The edited line takes the editor's form, while its neighbours keep their odd spaces,
        // their needless quotes and the missing line end at the close of the file.
        QCOMPARE(ToolRun::read(dir.filePath(QStringLiteral("5tp.csv"))),
                 Sjis::encode(QStringLiteral(" \"一行目\" , 0 ,1\n\"次は、\"\"二\"\"です。\",1,2\n\"三\",1,3")));
        // Comments and damaged lines are kept in their places, nothing is lost.
        QCOMPARE(ToolRun::read(dir.filePath(QStringLiteral("yomi.csv"))),
                 "# comment\r\n" + Sjis::encode(QStringLiteral("一,いち\r\n壊れた行\r\n二,ふた\r\n")));
        // Reading the file back shows that the doubled quotes turn into the text that was entered.
        QCOMPARE(TapeFile::parse(ToolRun::read(dir.filePath(QStringLiteral("5tp.csv")))).entries.at(1).Text,
                 data.tape[1].entry.Text);
    }

    void save_oneWriteFails_noFileChanges()
    {
        QTemporaryDir dir;
        ToolRun::write(dir.filePath(QStringLiteral("3.hy3")), FareFile::serialize(sampleStops(4)));
        ToolRun::write(dir.filePath(QStringLiteral("3tp.csv")), "a,0,1\r\n");
        LoadedRoute route;
        QString error;
        QVERIFY(RouteFiles::load({dir.path(), dir.path(), 3}, route, &error));
        RouteData data = route.data;
        // Fares and announcements are both changed, so the save has two files to write and the
        // second write can fail after the first went through.
        data.stops[1].Fares[0] = 999;
        data.tape[0].entry.Text = QStringLiteral("b");
        const QByteArray fare = ToolRun::read(dir.filePath(QStringLiteral("3.hy3")));
        // The second file's write fails as a full disk would.
        int writes = 0;
        // The hook returns false on the second call only. It holds a reference to the local
        // counter and must not outlive this function.
        SafeFile::setWriteFailureForTests([&writes](const QByteArray&) { return ++writes != 2; });
        LoadedRoute saved = route;
        const bool ok = RouteFiles::save(route.place, data, saved, &error);
        // Cleared before any check, because a failing check returns at once and would leave the
        // hook set for later tests.
        SafeFile::setWriteFailureForTests({});
        QVERIFY(!ok);
        QVERIFY(error.contains(QStringLiteral("保存できませんでした")));
        QCOMPARE(ToolRun::read(dir.filePath(QStringLiteral("3.hy3"))), fare);
        QCOMPARE(ToolRun::read(dir.filePath(QStringLiteral("3tp.csv"))), QByteArray("a,0,1\r\n"));
        // The exact list also proves that no temporary or backup file is left behind.
        QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("3.hy3"), QStringLiteral("3tp.csv")}));
    }

    void save_refusedRoutes_simulatorsWords_data()
    {
        QTest::addColumn<QList<FareStop>>("stops");
        QTest::addColumn<QString>("words");
        // One stop more than the limit of 301 named in the message.
        QTest::newRow("302 stops") << sampleStops(302)
                                   << QStringLiteral("運賃データの数（302）が、扱える上限の 301 を超えています。");
        QList<FareStop> emoji = sampleStops(2);
        // The bus sign has no code in code page 932, the encoding the names are stored in.
        emoji[1].Name = QStringLiteral("駅前🚌");
        QTest::newRow("not code page 932") << emoji << QStringLiteral("「🚌」は、運賃表示器の文字");
        QList<FareStop> longName = sampleStops(2);
        longName[0].Name = QString(16400, u'長');
        // The name takes 16400 * 2 = 32800 bytes, which as a signed 16-bit length reads 32800 -
        // 65536 = -32736, the number in the message.
        QTest::newRow("name too long") << longName
                                       << QStringLiteral("運賃データの 1 件目の停留所名の長さ（-32736）が不正です。");
        QTest::newRow("no stop") << QList<FareStop>()
                                 << QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
    }
    void save_refusedRoutes_simulatorsWords()
    {
        QFETCH(QList<FareStop>, stops);
        QFETCH(QString, words);
        QTemporaryDir dir;
        RouteData data;
        data.stops = stops;
        LoadedRoute saved;
        QString error;
        QVERIFY(!RouteFiles::save({dir.path(), dir.path(), 4}, data, saved, &error));
        // Only part of the message is required, so the editor may put words of its own around the
        // simulator's.
        QVERIFY2(error.contains(words), qPrintable(error));
        // The refusal has to come before the first write; not even an empty file may appear.
        QVERIFY(filesIn(dir.path()).isEmpty());
    }

    void load_damagedFiles_saidAndKept()
    {
        QTemporaryDir dir;
        QByteArray truncated = FareFile::serialize(sampleStops(3));
        // Cuts into the last record only, so the message must name the third of three stops.
        truncated.chop(5);
        ToolRun::write(dir.filePath(QStringLiteral("9.hy3")), truncated);
        LoadedRoute route;
        QString error;
        QVERIFY(!RouteFiles::load({dir.path(), dir.path(), 9}, route, &error));
        QVERIFY2(error.contains(QStringLiteral("運賃データが途中で終わっています（3 件のうち 3 件目が不完全です）。")),
                 qPrintable(error));
        // No file exists for route 10, which gets a different message from a damaged one.
        QVERIFY(!RouteFiles::load({dir.path(), dir.path(), 10}, route, &error));
        QVERIFY(error.contains(QStringLiteral("指定した系統のデータがありません...")));

        // A damaged announcement file opens as unreadable and is never written over.
        ToolRun::write(dir.filePath(QStringLiteral("9.hy3")), FareFile::serialize(sampleStops(3)));
        // The opening quote is never closed, so the first line cannot be split into fields.
        ToolRun::write(dir.filePath(QStringLiteral("9tp.csv")), "\"open,0,1\r\n");
        // The load still succeeds, because the fare file is whole; the trouble with the
        // announcements is reported in tapeForm instead.
        QVERIFY(RouteFiles::load({dir.path(), dir.path(), 9}, route, &error));
        QVERIFY(!route.tapeForm.readable);
        QVERIFY2(route.tapeForm.error.contains(QStringLiteral("1 行目")), qPrintable(route.tapeForm.error));
        RouteData data = route.data;
        // A changed stop name gives the save a reason to write, so the untouched announcement file
        // below is not just the result of an idle save.
        data.stops[0].Name = QStringLiteral("新しい名前");
        LoadedRoute saved = route;
        QVERIFY(RouteFiles::save(route.place, data, saved, &error));
        QCOMPARE(ToolRun::read(dir.filePath(QStringLiteral("9tp.csv"))), QByteArray("\"open,0,1\r\n"));
        QCOMPARE(FareFile::parse(ToolRun::read(dir.filePath(QStringLiteral("9.hy3"))))[0].Name, data.stops[0].Name);
    }

    void saveUnsavedRoute_intoFolderWithReadings_keepsThem()
    {
        QTemporaryDir dir;
        const QByteArray before = Sjis::encode(QStringLiteral("# 町の読み\r\n港町,みなとまち\r\n"));
        ToolRun::write(dir.filePath(QStringLiteral("yomi.csv")), before);
        RouteData data;
        data.stops = sampleStops(2);
        // One place is new to the folder's file and the other is already there with a different
        // reading, so both adding and keeping are tested.
        data.readings = {{{QStringLiteral("停留所1"), QStringLiteral("ていりゅうじょいち")}, {}, {}},
                         {{QStringLiteral("港町"), QStringLiteral("こうまち")}, {}, {}}};
        LoadedRoute saved; // an import or a new route: nothing read from anywhere
        QString error;
        // Even run from that very folder, the folder's readings are added to, never replaced.
        const QString cwd = QDir::currentPath();
        // Qt takes an empty folder path as the current directory, so here the empty route's place
        // could be mistaken for the target folder.
        QDir::setCurrent(dir.path());
        const bool ok = RouteFiles::save({dir.path(), dir.path(), 6}, data, saved, &error);
        // Restored before the checks, since a failing one returns and the later tests would run
        // from a folder that is gone.
        QDir::setCurrent(cwd);
        QVERIFY2(ok, qPrintable(error));
        const QByteArray after = ToolRun::read(dir.filePath(QStringLiteral("yomi.csv")));
        // The old bytes must come first and unchanged, comment included; new pairs may only follow
        // them.
        QVERIFY(after.startsWith(before));
        const Readings::ParseResult pairs = Readings::parse(after);
        // Two pairs, not three: the second reading for the place already listed is dropped.
        QCOMPARE(pairs.pairs.size(), 2);
        QCOMPARE(pairs.pairs[0].reading, QStringLiteral("みなとまち")); // the user's reading kept
        QCOMPARE(pairs.pairs[1].written, QStringLiteral("停留所1"));
    }

    void readReadings_sameLinesAsTheSimulatorsReader_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray one = QStringLiteral("一,いち").toUtf8();
        QTest::newRow("utf-8 after a mark") << QByteArray("\xEF\xBB\xBF" + one + "\n#c\n" + one);
        // A mark inside a code page 932 file is no mark: that line does not read as UTF-8.
        QTest::newRow("mark inside") << QByteArray(Sjis::encode(QStringLiteral("二,に")) + "\n\xEF\xBB\xBF" + one);
        // Covers a comma inside quotes, a line with no comma and a quote that is never closed.
        QTest::newRow("damaged and quoted") << Sjis::encode(QStringLiteral("\"a,b\",えー\r\n壊れ\r\n\"x,い\r\n"));
    }
    void readReadings_sameLinesAsTheSimulatorsReader()
    {
        QFETCH(QByteArray, file);
        QList<ReadingLine> lines;
        TextFileForm form;
        RouteText::readReadings(file, lines, form);
        QList<Readings::Pair> pairs;
        for (const ReadingLine& l : lines)
            pairs.append(l.pair);
        // The editor's reader keeps more than the parser does, but the pairs it finds must be the
        // same in number and order.
        QCOMPARE(pairs, Readings::parse(file).pairs);
        // Writing the lines out and parsing them again must not lose or alter a pair.
        QCOMPARE(Readings::parse(RouteText::readingsFile(lines, form)).pairs, pairs);
    }

    void folderRoutes_byNumber_withStopsAndEnds()
    {
        QTemporaryDir dir;
        ToolRun::write(dir.filePath(QStringLiteral("12.HY3")), FareFile::serialize(sampleStops(5)));
        ToolRun::write(dir.filePath(QStringLiteral("2.hy3")), FareFile::serialize(sampleStops(3)));
        // The explicit size keeps the zero byte, at which a plain C string would end. The file is
        // too short to hold its stops.
        ToolRun::write(dir.filePath(QStringLiteral("3.hy3")), QByteArray("\x05\x00", 2));
        ToolRun::write(dir.filePath(QStringLiteral("notes.hy3")), FareFile::serialize(sampleStops(2)));
        const QList<FolderRoute> routes = FolderRoutes::list(dir.path());
        // Four files but three routes: the name without a number is left out, while the damaged
        // file stays in the list.
        QCOMPARE(routes.size(), 3);
        // Sorted as numbers, giving 2, 3, 12; sorted as text, 12 would come first.
        QCOMPARE(routes[0].number, 2);
        QCOMPARE(routes[0].stops, 3);
        QCOMPARE(routes[0].first, QStringLiteral("停留所1"));
        QCOMPARE(routes[0].last, QStringLiteral("停留所3"));
        QCOMPARE(routes[1].number, 3);
        // An unreadable file has -1 stops, which sets it apart from a count, and carries the
        // reason in its error text.
        QCOMPARE(routes[1].stops, -1);
        QVERIFY(routes[1].error.contains(QStringLiteral("途中で終わって")));
        QCOMPARE(routes[2].number, 12);
        QCOMPARE(routes[2].stops, 5);
    }

    // Zero means that the name is not that of a route file. The folder part and the case of the
    // ending do not matter, and six digits are too many.
    void numberOfFile_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << QStringLiteral("/x/12.hy3") << 12;
        QTest::newRow("upper case") << QStringLiteral("7.HY3") << 7;
        QTest::newRow("leading zeros") << QStringLiteral("007.hy3") << 7;
        QTest::newRow("six digits") << QStringLiteral("123456.hy3") << 0;
        QTest::newRow("letters") << QStringLiteral("a1.hy3") << 0;
        QTest::newRow("csv") << QStringLiteral("1.csv") << 0;
    }
    void numberOfFile_names()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QCOMPARE(RouteFiles::numberOfFile(name), number);
    }
};

// Runs with a core application only, so nothing tested here may need a window, the clipboard or
// fonts.
QTEST_GUILESS_MAIN(TestRouteFiles)
#include "test_route_files.moc"
