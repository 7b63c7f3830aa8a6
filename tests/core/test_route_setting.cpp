// SPDX-License-Identifier: MIT
#include "core/display_cycle.h"
#include "core/route_setting.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/message_box.h"
#include "tests/core/fake_ports.h"
#include "tests/core/hy3_image.h"
#include "tests/support/file_faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// A tape fake with a hook that runs once the base class has handled the call. A test can use it to
// change files on disk at the moment the announcements load, and so see which steps come before
// that point and which after.
class HookedTape : public FakeTape
{
public:
    using FakeTape::FakeTape;
    void LoadTapeData(const QString& folder, const QString& route) override
    {
        FakeTape::LoadTapeData(folder, route);
        if (onLoad)
            onLoad();
    }
    std::function<void()> onLoad;
};

// Wires a RouteSetting to fake ports and a temporary fare folder. The members depend on
// declaration order: tape needs world.log, ports needs world and tape, cycle needs route and
// ports, and setting needs all three, so moving one up would use a member before it is
// constructed.
struct Fixture
{
    Fixture()
    {
        // Has to come before the first click: from here on message boxes are recorded, and
        // messages() reads them back.
        MsgBox::beginTestMode();
        // text2[0] is the folder of the fare files and text2[1] that of the announcements. Both
        // are given without a trailing separator, so the "/tapes/" in the expected log entries
        // shows that the route setting adds one.
        world.options.text2[0] = dir.path();
        world.options.text2[1] = QStringLiteral("/tapes");
        world.options.sounds[0] = QStringLiteral("/snd/reset.wav");
    }

    // Creates the file or replaces its whole content, since WriteOnly truncates. The QFile closes
    // on return, so the bytes are on disk before the next click reads them. A failed QVERIFY here
    // marks the test as failed but returns from this helper only; the calling test runs on.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Chooses route and section in the lists and presses button 0. Log and messages are cleared
    // just before the click, so later checks see this click alone. The route state is not cleared,
    // which lets a test press twice and look at what survives from the first route.
    void set(const QString& route, const QString& section)
    {
        world.panel.setLists(route, section);
        world.log.entries.clear();
        MsgBox::clearShown();
        setting.Command1_Click(0);
    }
    // The same for the keypad: button 1 takes the route from label2[0] and the section from
    // label2[2].
    void setKeypad(const QString& route, const QString& section)
    {
        world.panel.label2[0] = route;
        world.panel.label2[2] = section;
        world.log.entries.clear();
        MsgBox::clearShown();
        setting.Command1_Click(1);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const MsgBox::Request& r : MsgBox::shown())
            texts.append(r.text);
        return texts;
    }

    const DialogSeam::Guard seams; // first made, last gone: the members end in test mode too
    QTemporaryDir dir;
    FakeWorld world;
    // Shares the world's log, so tape calls stand in one sequence with the sound and display calls
    // and their order can be compared.
    HookedTape tape{world.log};
    CorePorts ports{world.display, world.panel, world.options, world.sound, tape, world.ticket, world.host};
    RouteState route;
    DisplayCycle cycle{route, ports};
    RouteSetting setting{route, ports, cycle};
};

} // namespace

class RouteSettingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Leading zeros are dropped for file names and announcements but kept in RouteNumber: "00012"
    // opens 12.hy3 and loads announcement 12. The numbered records give cell n of record k the
    // fare k * 100 + n, so cell 18 of record 3 shows 318.
    void listsWithLeadingZeros_readRouteFileAndShowSection()
    {
        Fixture f;
        f.writeFile(QStringLiteral("12.hy3"), hy3Image(numberedRecords(8)));
        f.set(QStringLiteral("00012"), QStringLiteral("003"));

        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.route.RouteNumber, QStringLiteral("00012"));
        QCOMPARE(f.route.SectionNumber, int16_t(3));
        QCOMPARE(f.route.StopCount, int16_t(8));
        QCOMPARE(f.route.CurrentStop, int16_t(3));
        QCOMPARE(f.world.display.chimei, QStringLiteral("S3"));
        QVERIFY(f.world.log.entries.contains(QStringLiteral("LoadTapeData(/tapes/,12)")));
        // Cells from the section on show record 3; cells before it keep the lamp test's zero.
        QCOMPARE(f.world.display.degits[3].toInt(), 303);
        QCOMPARE(f.world.display.degits[18].toInt(), 318);
        QCOMPARE(f.world.display.degits[2].toInt(), 0);
    }

    void keypadEntry_readsLabels()
    {
        Fixture f;
        f.writeFile(QStringLiteral("7.hy3"), hy3Image(numberedRecords(4)));
        f.setKeypad(QStringLiteral("007"), QStringLiteral("2"));
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.route.RouteNumber, QStringLiteral("007"));
        QCOMPARE(f.route.CurrentStop, int16_t(2));
    }

    // A section is accepted while it is below the number of records: 4 of 5 passes, 5 of 5 does
    // not. Zero or empty input counts as section 1.
    void sectionLimits_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("expectedSection");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("000 becomes 1") << "000" << 5 << 1 << true;
        QTest::newRow("empty becomes 1") << "" << 5 << 1 << true;
        QTest::newRow("4 of 5 accepted") << "4" << 5 << 4 << true;
        QTest::newRow("5 of 5 rejected") << "5" << 5 << 5 << false;
        // The cap of 300 is applied before the comparison with the count. 999 becomes 300, which
        // is below 301 and passes, but is not below 300 in the next row and fails.
        QTest::newRow("999 becomes 300, 301 records") << "999" << 301 << 300 << true;
        QTest::newRow("999 becomes 300, 300 records") << "999" << 300 << 300 << false;
    }
    void sectionLimits()
    {
        QFETCH(QString, section);
        QFETCH(int, records);
        QFETCH(int, expectedSection);
        QFETCH(bool, accepted);
        Fixture f;
        f.writeFile(QStringLiteral("3.hy3"), hy3Image(numberedRecords(records)));
        f.setKeypad(QStringLiteral("3"), section);
        // Checked for both outcomes: the corrected section number is stored even when the section
        // is then rejected.
        QCOMPARE(f.route.SectionNumber, int16_t(expectedSection));
        if (accepted) {
            QVERIFY(f.messages().isEmpty());
            QCOMPARE(f.route.StopCount, int16_t(records));
            QCOMPARE(f.route.CurrentStop, int16_t(expectedSection));
        } else {
            QCOMPARE(f.messages(), QStringList{RouteSetting::sectionTooLargeMessage()});
            // The fixture is new, so 0 means that the rejected file left no count behind.
            QCOMPARE(f.route.StopCount, int16_t(0));
        }
    }

    // Each image breaks one rule of the record count. The second argument of hy3Image overrides
    // the count that is written. With -1, section 1 is not below the count, so the section message
    // appears; -32768, the lowest 16-bit value, gives the overflow message instead. 302 is one
    // above the limit, and a single byte cannot hold the two-byte count.
    void messages_haveExactTextsAndPlainBoxes_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("expected");
        QTest::newRow("count 0") << hy3Image({}) << "指定した系統はデータの数が0(未登録)の可能性があります...";
        QTest::newRow("count -1")
            << hy3Image({}, -1) << "指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.";
        QTest::newRow("count -32768 overflows") << hy3Image({}, -32768) << "オーバーフローしました。";
        QTest::newRow("count 302") << hy3Image(numberedRecords(302))
                                   << "運賃データの数（302）が、扱える上限の 301 を超えています。";
        QTest::newRow("one byte") << QByteArray(1, '\x05') << "運賃データが短すぎます（データの数が読めません）。";
    }
    void messages_haveExactTextsAndPlainBoxes()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, expected);
        Fixture f;
        f.writeFile(QStringLiteral("9.hy3"), image);
        f.setKeypad(QStringLiteral("9"), QStringLiteral("1"));
        QCOMPARE(f.messages(), QStringList{expected});
        // The comparison above has shown that there is exactly one message, so first() is valid
        // here.
        const MsgBox::Request& box = MsgBox::shown().first();
        QCOMPARE(box.icon, MsgBox::Icon::None);
        QCOMPARE(box.buttons, MsgBox::Buttons::Ok);
        QVERIFY(box.caption.isEmpty());
    }

    void notARegularFile_givesTheAccessErrorWithoutBlocking_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a fifo") << QStringLiteral("fifo");
        QTest::newRow("/dev/zero") << QStringLiteral("devzero");
    }
    // A fifo without a writer can block whoever opens it, and /dev/zero never comes to an end, so
    // the route setting has to turn both down without waiting. Route 1 is loaded first to show
    // that its six records outlive the failure.
    void notARegularFile_givesTheAccessErrorWithoutBlocking()
    {
        QFETCH(QString, kind);
        Fixture f;
        f.writeFile(QStringLiteral("1.hy3"), hy3Image(numberedRecords(6)));
        f.set(QStringLiteral("00001"), QStringLiteral("002"));
        const QString path = f.dir.filePath(QStringLiteral("7.hy3"));
        if (kind == u"folder")
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(FileFaults::makeHostile(path, kind == u"fifo" ? FileFaults::Hostile::Fifo
                                                                  : FileFaults::Hostile::DevZero));
        {
            // The inner block limits the guard to the route setting itself; the preparation and
            // the checks are outside it.
            const FileFaults::HangGuard guard("the route setting");
            f.set(QStringLiteral("00007"), QStringLiteral("001"));
        }
        QCOMPARE(f.messages(), QStringList{QStringLiteral("パス/ファイル アクセス エラーです。")});
        QCOMPARE(f.route.StopCount, int16_t(6));
        QCOMPARE(f.route.Table(6).Name, QStringLiteral("S6"));
        QVERIFY(f.world.log.entries.contains(QStringLiteral("LoadTapeData(/tapes/,7)")));
        QCOMPARE(f.world.log.indexOf(QStringLiteral("SetChimei")), -1);
    }

    // A failed read leaves a mixed state: route number, section number and announcements are
    // already those of route 44, while StopCount, CurrentStop and the table still belong to route
    // 1. Code that reads RouteState after a failure must not take the number and the table as a
    // pair.
    void missingFile_keepsPreviousRouteButLoadsNewAnnouncements()
    {
        Fixture f;
        f.writeFile(QStringLiteral("1.hy3"), hy3Image(numberedRecords(6)));
        f.set(QStringLiteral("00001"), QStringLiteral("002"));
        QCOMPARE(f.route.StopCount, int16_t(6));

        f.set(QStringLiteral("00044"), QStringLiteral("001"));
        QCOMPARE(f.messages(), QStringList{QStringLiteral("指定した系統のデータがありません...")});
        QCOMPARE(f.route.RouteNumber, QStringLiteral("00044"));
        QCOMPARE(f.route.SectionNumber, int16_t(1));
        QCOMPARE(f.route.StopCount, int16_t(6));
        QCOMPARE(f.route.CurrentStop, int16_t(2));
        QCOMPARE(f.route.Table(6).Name, QStringLiteral("S6"));
        QVERIFY(f.world.log.entries.contains(QStringLiteral("LoadTapeData(/tapes/,44)")));
        QCOMPARE(f.world.log.indexOf(QStringLiteral("SetChimei")), -1);
        QCOMPARE(f.world.log.indexOf(QStringLiteral("Degit")), -1);
    }

    // Checks the log by position, so a new port call anywhere in the sequence shifts the indexes.
    // The file starts with three records and the hook rewrites it with four; a StopCount of 4 is
    // possible only if the file is read after the announcements are loaded.
    void callOrder_soundThenAnnouncementsThenFareFileThenLampTest()
    {
        Fixture f;
        f.writeFile(QStringLiteral("5.hy3"), hy3Image(numberedRecords(3)));
        // The announcement loader replaces the fare file: the route setting must read it afterwards.
        f.tape.onLoad = [&f] { f.writeFile(QStringLiteral("5.hy3"), hy3Image(numberedRecords(4))); };
        // A mode other than 0 makes the lamp test's change visible: it goes to 0 for the notice,
        // then back to 2.
        f.world.display.mode = 2;
        f.setKeypad(QStringLiteral("5"), QStringLiteral("1"));
        QCOMPARE(f.route.StopCount, int16_t(4));

        const QStringList& log = f.world.log.entries;
        QCOMPARE(log.first(), QStringLiteral("PlaySnd(/snd/reset.wav,S1,0,0)"));
        QCOMPARE(log.at(1), QStringLiteral("LoadTapeData(/tapes/,5)"));
        QStringList lamp = log.mid(2, 4);
        QCOMPARE(lamp, (QStringList{QStringLiteral("TsugiwaMode=0"), QStringLiteral("SetChimei(系統選別中)"),
                                    QStringLiteral("TsugiwaMode=2"), QStringLiteral("ResetDegit(1,1)")}));
        // The hold splits the lamp test. Before it the 18 cells are reset one by one; after it
        // come 18 entries setting them to 0, at hold + 1 to hold + 18, and then the Enable calls
        // from hold + 19.
        const qsizetype hold = log.indexOf(QStringLiteral("Hold(3000)"));
        QCOMPARE(log.at(hold - 1), QStringLiteral("ResetDegit(18,1)"));
        QCOMPARE(log.at(hold + 1), QStringLiteral("Degit(1)=0"));
        QCOMPARE(log.at(hold + 18), QStringLiteral("Degit(18)=0"));
        QCOMPARE(log.mid(hold + 19, 3), (QStringList{QStringLiteral("Enable(2,1)"), QStringLiteral("Enable(3,1)"),
                                                     QStringLiteral("Enable(4,1)")}));
        // The section's name comes last, once the lamp test is over, and the mode ends at 0 and
        // not at the 2 it had before.
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{QStringLiteral("SetChimei(S1)"), QStringLiteral("TsugiwaMode=0")}));
    }

    // A separator is added only where it is missing. An empty folder stays empty and means the
    // current directory; a separator added there would point to the root instead, hence the
    // expected "LoadTapeData(,2)".
    void folderText_withOrWithoutSeparatorOrEmpty()
    {
        for (const QString& suffix : {QString(), QStringLiteral("/")}) {
            Fixture f;
            f.writeFile(QStringLiteral("2.hy3"), hy3Image(numberedRecords(3)));
            f.world.options.text2[0] = f.dir.path() + suffix;
            f.setKeypad(QStringLiteral("2"), QStringLiteral("1"));
            QVERIFY2(f.messages().isEmpty(), qPrintable(suffix));
            QCOMPARE(f.route.StopCount, int16_t(3));
        }
        Fixture f;
        f.writeFile(QStringLiteral("2.hy3"), hy3Image(numberedRecords(3)));
        f.world.options.text2[0].clear();
        f.world.options.text2[1].clear();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(f.dir.path());
        f.setKeypad(QStringLiteral("2"), QStringLiteral("1"));
        // Restored before the checks, because a failing check returns from the test at once and
        // would leave the process in a folder that is about to be removed.
        QDir::setCurrent(previous);
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.route.StopCount, int16_t(3));
        QVERIFY(f.world.log.entries.contains(QStringLiteral("LoadTapeData(,2)")));
    }

    // On a case-sensitive file system, opening 12.hy3 directly would miss this file, so the lookup
    // has to ignore case.
    void fileNameDifferingInCase_isFound()
    {
        Fixture f;
        f.writeFile(QStringLiteral("12.HY3"), hy3Image(numberedRecords(3)));
        f.setKeypad(QStringLiteral("12"), QStringLiteral("1"));
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.route.StopCount, int16_t(3));
    }

    // Going from ten records to six must not leave old stops behind: entries 7 to 10 have to equal
    // an empty FareStop. The empty first name must not shift what follows it, which fare 150 of
    // record 6 shows with 6 * 100 + 150 = 750.
    void secondRoute_replacesWholeTable()
    {
        Fixture f;
        f.writeFile(QStringLiteral("1.hy3"), hy3Image(numberedRecords(10)));
        QList<Hy3Record> six = numberedRecords(6);
        six[0].name.clear(); // a 0-byte name is valid
        f.writeFile(QStringLiteral("2.hy3"), hy3Image(six));
        f.setKeypad(QStringLiteral("1"), QStringLiteral("1"));
        f.setKeypad(QStringLiteral("2"), QStringLiteral("1"));
        QCOMPARE(f.route.StopCount, int16_t(6));
        QCOMPARE(f.route.Table(1).Name, QString());
        QCOMPARE(f.route.Table(6).Fare(150), int16_t(750));
        for (int k = 7; k <= 10; ++k)
            QCOMPARE(f.route.Table(k), FareStop{});
    }

    // Cuts a three-record file at each length from 0 to one byte short of complete, so the cut
    // falls in the count and at each point of the records. Each time one message must appear and
    // the four-record route must stay. Stop 4 is a good witness, since a completed load of three
    // records would have emptied it.
    void everyTruncation_givesMessageAndKeepsPreviousRoute()
    {
        Fixture f;
        f.writeFile(QStringLiteral("1.hy3"), hy3Image(numberedRecords(4)));
        f.setKeypad(QStringLiteral("1"), QStringLiteral("1"));
        const QByteArray full = hy3Image(numberedRecords(3));
        for (qsizetype len = 0; len < full.size(); ++len) {
            f.writeFile(QStringLiteral("2.hy3"), full.left(len));
            f.setKeypad(QStringLiteral("2"), QStringLiteral("1"));
            QCOMPARE(f.messages().size(), 1);
            QCOMPARE(f.route.StopCount, int16_t(4));
            QCOMPARE(f.route.Table(4).Name, QStringLiteral("S4"));
        }
    }

    // A damaged name does not fail the load. The five bytes become three characters, the last of
    // them the replacement character.
    void undecodableName_loadsWithReplacementCharacter()
    {
        Fixture f;
        QList<Hy3Record> records = numberedRecords(2);
        records[0].name = QByteArray("\x83\x6F\x83\x58\x81", 5); // "バス" and a lone lead byte
        f.writeFile(QStringLiteral("4.hy3"), hy3Image(records));
        f.setKeypad(QStringLiteral("4"), QStringLiteral("1"));
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.route.Table(1).Name, QStringLiteral("バス\uFFFD"));
    }

    // Choices 0 and 1 give the same month-first text, and 2 gives year first. The expected day is
    // fixed, so the date has to come from the fake world and not from the system clock.
    void ticketDate_byDateChoice()
    {
        for (int choice = 0; choice < 3; ++choice) {
            Fixture f;
            f.writeFile(QStringLiteral("1.hy3"), hy3Image(numberedRecords(2)));
            f.world.options.dateChoice = choice;
            f.setKeypad(QStringLiteral("1"), QStringLiteral("1"));
            QCOMPARE(f.route.TicketDate, choice < 2 ? QStringLiteral("01-14-2008") : QStringLiteral("2008/01/14"));
        }
    }
};

// Runs with a QCoreApplication and no GUI, so the tests cannot create widgets and rely on the
// fakes and on the recorded message boxes.
QTEST_GUILESS_MAIN(RouteSettingTest)
#include "test_route_setting.moc"
