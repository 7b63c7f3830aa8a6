// SPDX-License-Identifier: MIT
// mdlQ_Tape: the engine and the panel's group, loading the announcement file, stepping with the
// chimes and the display link, and speaking through the real engine.
#include "sound/tape.h"

#include "platform/base/text.h"
#include "platform/media/media.h"
#include "platform/media/speech_media.h"
#include "platform/media/speech_openjtalk.h"
#include "platform/media/voice_dialog.h"
#include "tests/sound/tape_fakes.h"
#include "tests/support/file_faults.h"

#include <QDir>
#include <QFile>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using mdlQ_Tape::Tape;

namespace {

// Writes folder/name in code page 932, one announcement a line.
bool writeTape(const QString& folder, const QString& name, const QStringList& lines)
{
    // Opening for writing truncates an existing file, so a test can call this again with the same
    // name to replace the file's contents between two loads.
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file is opened without text mode and the line end is written out, so the bytes are the
    // same on each platform.
    for (const QString& line : lines)
        file.write(Sjis::encode(line) + "\r\n");
    return true;
}

// Both flags are 0 in these entries, so stepping through them plays no chime and leaves the
// display alone; numbered(3) gives 放送1です。 to 放送3です。, counted from 1 as the table counts.
QStringList numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("放送%1です。,0,0").arg(i);
    return lines;
}

// The folder with a separator at its end, the form in which the tests hand it to LoadTapeData. An
// empty string there means the current directory instead.
QString folderOf(const QTemporaryDir& dir)
{
    return dir.path() + QDir::separator();
}

// One module with its fakes, the engine available unless told otherwise.
struct Rig
{
    // The factory lambda keeps this and writes into fakeEngine, so a Rig must stay where it was
    // built. Its tape member is declared last: the log, the fakes and the flag exist before it and
    // outlive it, which the engine owned by the tape relies on when it is destroyed.
    explicit Rig(bool engineAvailable = true)
        : host(log), sound(log), tape(host, sound, [this, engineAvailable] {
              auto engine = std::make_unique<FakeSpeechEngine>(log, engineAvailable, &engineDestroyed);
              // A borrowed pointer; ownership goes to the tape with the return. It is null until
              // the factory has run, and it dangles after ReleaseTape, so tests look at
              // engineDestroyed from then on.
              fakeEngine = engine.get();
              return engine;
          })
    {
    }

    // Host, sound and engine all write into this one list, which is what lets a test compare the
    // order of calls across them, such as chime, stop, speak, display step.
    QStringList log;
    FakeTapeHost host;
    FakeTapeSound sound;
    FakeSpeechEngine* fakeEngine = nullptr;
    bool engineDestroyed = false;
    Tape tape;
};

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one named without it. Each test builds its own tape and temporary folder, so no table, index or
// engine carries over from one to the next.
class TapeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at separate locations, so a run neither reads nor overwrites
    // the settings of the user who starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void initTape_withEngine_enablesGroupOnly()
    {
        Rig rig;
        rig.tape.InitTape();
        QVERIFY(rig.tape.TapeAvailable());
        QVERIFY(rig.tape.TapeVoice());
        // The whole log is compared, so this also shows that the four buttons are left alone until
        // a file is loaded.
        QCOMPARE(rig.log,
                 QStringList({QStringLiteral("grpQ_Tape.Enabled=1"), QStringLiteral("grpQ_Tape.Caption=音合使用可")}));
    }

    // Two ways to be without speech: the factory hands over an engine that says it is not
    // available, or it hands over null. Both must end in the same state.
    void initTape_withoutEngine_showsUnavailable_data()
    {
        QTest::addColumn<bool>("factoryGivesEngine");
        QTest::newRow("engine reports itself unavailable") << true;
        QTest::newRow("no engine at all") << false;
    }

    void initTape_withoutEngine_showsUnavailable()
    {
        QFETCH(bool, factoryGivesEngine);
        QStringList log;
        FakeTapeHost host(log);
        FakeTapeSound sound(log);
        // The return type is spelled out because the two returns, nullptr and a unique_ptr to the
        // derived fake, would not deduce to one type.
        Tape tape(host, sound, [&]() -> std::unique_ptr<SpeechEngine> {
            if (!factoryGivesEngine)
                return nullptr;
            return std::make_unique<FakeSpeechEngine>(log, false);
        });
        tape.InitTape();
        QVERIFY(!tape.TapeAvailable());
        // Null in both rows: an engine that reports itself unavailable is not given out either, so
        // callers can test the pointer alone.
        QVERIFY(!tape.TapeVoice());
        // Here the caption comes before the group's state, the reverse of the order when an engine
        // is present.
        QCOMPARE(log, QStringList(
                          {QStringLiteral("grpQ_Tape.Caption=音合使用不可"), QStringLiteral("grpQ_Tape.Enabled=0")}));
    }

    void loadTapeData_enablesGroupAndButtons_onlyWithEngine_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("engine") << true
                                << QStringList{
                                       QStringLiteral("grpQ_Tape.Enabled=1"), QStringLiteral("cmdTapeNext.Enabled=1"),
                                       QStringLiteral("cmdTapeBack.Enabled=1"), QStringLiteral("cmdTapeStop.Enabled=1"),
                                       QStringLiteral("cmdTapeSet.Enabled=1")};
        // Without an engine the load must touch no control, yet the test still expects three
        // entries in the table: reading the file does not depend on speech.
        QTest::newRow("no engine") << false << QStringList{};
    }

    void loadTapeData_enablesGroupAndButtons_onlyWithEngine()
    {
        QFETCH(bool, engine);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(writeTape(dir.path(), QStringLiteral("7tp.csv"), numbered(3)));
        Rig rig(engine);
        rig.tape.InitTape();
        // Drops what InitTape logged, so the comparison below covers the load alone.
        rig.log.clear();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("7"));
        QCOMPARE(rig.tape.GetTapeCount(), 3);
        QCOMPARE(rig.tape.GetTapeIndex(), 0);
        QCOMPARE(rig.log, expected);
    }

    void loadTapeData_findsTheNameExactlyThenIgnoringCase_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("exact") << QStringList{QStringLiteral("12tp.csv")} << QStringLiteral("12tp.csv");
        QTest::newRow("as shown to the user") << QStringList{QStringLiteral("12Tp.csv")} << QStringLiteral("12Tp.csv");
        QTest::newRow("upper case") << QStringList{QStringLiteral("12TP.CSV")} << QStringLiteral("12TP.CSV");
        // Both names differ only in case, and the exact one must be taken. On a file system that
        // ignores case the second write replaces the first file, and the text is still 12tp.csv,
        // so the row holds there too.
        QTest::newRow("exact wins") << QStringList{QStringLiteral("12TP.CSV"), QStringLiteral("12tp.csv")}
                                    << QStringLiteral("12tp.csv");
    }

    void loadTapeData_findsTheNameExactlyThenIgnoringCase()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expectedText);
        QTemporaryDir dir;
        // The single announcement in each file is the file's own name, so the spoken text tells
        // which file was read.
        for (const QString& name : files)
            QVERIFY(writeTape(dir.path(), name, {name + QStringLiteral(",0,0")}));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("12"));
        QCOMPARE(rig.tape.GetTapeCount(), 1);
        rig.log.clear();
        rig.tape.SpeakTape(1);
        QCOMPARE(rig.log.last(), QStringLiteral("speak(%1)").arg(expectedText));
    }

    void loadTapeData_emptyFolderReadsTheCurrentDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(writeTape(dir.path(), QStringLiteral("3tp.csv"), numbered(2)));
        // The current directory belongs to the whole process. It is put back before the count is
        // compared, because a failing QCOMPARE returns at once and would leave later tests in a
        // folder that is about to be deleted.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(QString(), QStringLiteral("3"));
        QDir::setCurrent(previous);
        QCOMPARE(rig.tape.GetTapeCount(), 2);
    }

    // The first route's announcements must not survive a failed load: releasing "表示消去"
    // enables the group again, and "送り" would speak them and step the display by their links.
    void failedLoad_emptiesTheTable_data()
    {
        // Names in angle brackets are markers that the test turns into something other than a
        // plain file; other values are written to disk byte for byte.
        QTest::addColumn<QByteArray>("second"); // bytes of 2tp.csv, or "<…>" for what stands there
        QTest::newRow("missing file") << QByteArray("<missing>");
        QTest::newRow("a folder of that name") << QByteArray("<folder>");
        QTest::newRow("a fifo of that name") << QByteArray("<fifo>");
        QTest::newRow("/dev/zero of that name") << QByteArray("<devzero>");
        QTest::newRow("unbalanced quote") << QByteArray("\"abc,1,1\r\n");
        // The flags are 16-bit signed numbers, so 70000 lies above their highest value of 32767
        // and the load must fail rather than wrap it.
        QTest::newRow("flag out of range") << QByteArray("abc,1,70000\r\n");
        // Two fields where an entry needs three: words, link flag, chime selector.
        QTest::newRow("missing field") << QByteArray("abc,1\r\n");
    }

    void failedLoad_emptiesTheTable()
    {
        QFETCH(QByteArray, second);
        QTemporaryDir dir;
        QStringList linked;
        // Each entry has link flag 1 and chime 1, so if even one outlived the failed load, a
        // button press would show up in the log as a chime, speech or a display step.
        for (int i = 1; i <= 10; ++i)
            linked << QStringLiteral("路線1の放送%1。,1,1").arg(i);
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"), linked));
        const QString secondPath = QDir(dir.path()).filePath(QStringLiteral("2tp.csv"));
        if (second == "<folder>") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2tp.csv")));
        } else if (second == "<fifo>" || second == "<devzero>") {
            // Opening a fifo for reading can block for as long as nobody writes to it, and
            // /dev/zero never reaches an end. A load that simply opened and read whatever has the
            // right name would not come back.
            QVERIFY(FileFaults::makeHostile(secondPath, second == "<fifo>" ? FileFaults::Hostile::Fifo
                                                                           : FileFaults::Hostile::DevZero));
        } else if (second != "<missing>") {
            QFile f(QDir(dir.path()).filePath(QStringLiteral("2tp.csv")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(second);
        }
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        // Moves the index to 3, so that the 0 expected after the failed load proves a reset and
        // not just a starting value.
        for (int i = 0; i < 3; ++i)
            rig.tape.cmdTapeNext_Click();
        QCOMPARE(rig.tape.GetTapeIndex(), 3);

        rig.log.clear();
        {
            // The guard's scope holds nothing but the load that might hang.
            const FileFaults::HangGuard guard("LoadTapeData");
            rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("2"));
        }
        // Disabling the group is the one change to the controls on failure; the buttons inside it
        // are not switched one by one.
        QCOMPARE(rig.log, QStringList{QStringLiteral("grpQ_Tape.Enabled=0")});
        QCOMPARE(rig.tape.GetTapeCount(), 0);
        QCOMPARE(rig.tape.GetTapeIndex(), 0);
        // Entry 1 of the first file had link flag 1, so 0 here shows that the old flags went along
        // with the words.
        QCOMPARE(rig.tape.GetTapeLinkFlag(1), int16_t(0));

        // As after "表示消去" is released: the buttons are pressed, and nothing is said or stepped.
        rig.log.clear();
        rig.tape.cmdTapeNext_Click();
        rig.tape.cmdTapeBack_Click();
        rig.tape.cmdTapeNext_Click();
        // Not even a stop reaches the engine when the table is empty.
        QCOMPARE(rig.log, QStringList());
    }

    void loadTapeData_takesTheLargestFile_andSilentlyRefusesOneByteMore()
    {
        QTemporaryDir dir;
        QByteArray largest;
        // Fills the file with six-byte entries for as long as another one fits. With a limit of 20
        // bytes, for example, that would be three entries in 18 bytes, and the next line would add
        // 2 spaces to reach the limit exactly.
        while (largest.size() + 6 <= TapeFile::kMaxFileBytes)
            largest += "a,1,0\n";
        largest += QByteArray(TapeFile::kMaxFileBytes - largest.size(), ' ');
        QCOMPARE(largest.size(), TapeFile::kMaxFileBytes);
        const auto put = [&dir](const QString& name, const QByteArray& bytes) {
            QFile f(QDir(dir.path()).filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(put(QStringLiteral("1tp.csv"), largest));
        // One byte over the limit and otherwise the same content, so size alone decides between
        // the two files.
        QVERIFY(put(QStringLiteral("2tp.csv"), largest + ' '));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        // Whole entries only: the zero to five spaces of padding at the end must not count as
        // another entry, nor make the load fail.
        QCOMPARE(rig.tape.GetTapeCount(), int32_t(TapeFile::kMaxFileBytes / 6));
        QCOMPARE(rig.host.enabled.value(TapeControl::cmdTapeNext), true);

        rig.log.clear();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("2"));
        // A file that is too large ends just like an unreadable one: group off, table empty, and
        // no message to the user in the log.
        QCOMPARE(rig.log, QStringList{QStringLiteral("grpQ_Tape.Enabled=0")});
        QCOMPARE(rig.tape.GetTapeCount(), 0);
    }

    void loadTapeData_shorterFileAfterLongerOne_stopsAtItsEnd()
    {
        QTemporaryDir dir;
        QVERIFY(writeTape(dir.path(), QStringLiteral("10tp.csv"), numbered(10)));
        QVERIFY(writeTape(dir.path(), QStringLiteral("5tp.csv"), numbered(5)));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("10"));
        // Leaves the index at 7, beyond the end of the five-entry file loaded next. If the load
        // kept it, the tape would stand outside its new table.
        for (int i = 0; i < 7; ++i)
            rig.tape.cmdTapeNext_Click();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("5"));
        QCOMPARE(rig.tape.GetTapeCount(), 5);
        QCOMPARE(rig.tape.GetTapeIndex(), 0);
        rig.log.clear();
        // Seven presses on five entries: the first five speak, the last two say nothing and leave
        // the index at 5. The entries carry no link flag, so the display is not stepped either.
        for (int i = 0; i < 7; ++i)
            rig.tape.cmdTapeNext_Click();
        QCOMPARE(rig.tape.GetTapeIndex(), 5);
        QCOMPARE(rig.log.filter(QStringLiteral("speak(")).last(), QStringLiteral("speak(放送5です。)"));
        QCOMPARE(rig.log.filter(QStringLiteral("speak(")).size(), 5);
    }

    // Each row gives a file, the two chime options, a string of button presses, the complete log
    // expected from them and the index they end on.
    void steppingAnnouncements_data()
    {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<bool>("always");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<QString>("presses"); // N "送り", B "戻し"
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("index");

        // After the words comes the link flag, where 1 ties the entry to the display, then the
        // chime selector, where 1 to 3 pick chime1.wav to chime3.wav. Entry 1 is unlinked, so the
        // rows can tell speaking from stepping.
        const QStringList file{QStringLiteral("発車します。,0,1"), QStringLiteral("次は、市役所前です。,1,2"),
                               QStringLiteral("終点、車庫前です。,1,3")};
        const QString s1 = QStringLiteral("speak(発車します。)");
        const QString s2 = QStringLiteral("speak(次は、市役所前です。)");
        const QString s3 = QStringLiteral("speak(終点、車庫前です。)");
        const QString stop = QStringLiteral("stop");
        // The argument is the direction of the display step: 1 for forward, 0 for back.
        const QString fwd = QStringLiteral("Command2_Click(1)");
        const QString back = QStringLiteral("Command2_Click(0)");

        QTest::newRow("first 送り speaks entry 1 after its chime on S3")
            << file << false << false << QStringLiteral("N")
            << QStringList{QStringLiteral("PlaySnd(chime1.wav,S3,0,0)"), stop, s1} << 1;
        // From index 0, going back moves to entry 1 without a chime or a word. The next press goes
        // on to entry 2, so entry 1 is never spoken.
        QTest::newRow("戻し first only sets the index; then 送り speaks entry 2")
            << file << false << false << QStringLiteral("BN")
            << QStringList{QStringLiteral("PlaySnd(chime2.wav,S3,0,0)"), stop, s2, fwd} << 2;
        // The same silent move to entry 1, but its link flag still counts: the display steps back
        // although nothing is said.
        QTest::newRow("戻し first on a linked entry 1 steps the display back")
            << QStringList{QStringLiteral("発車します。,1,1")} << false << false << QStringLiteral("B")
            << QStringList{back} << 1;
        QTest::newRow("linked entry steps the display after speaking")
            << file << false << false << QStringLiteral("NN")
            << QStringList{QStringLiteral("PlaySnd(chime1.wav,S3,0,0)"),
                           stop,
                           s1,
                           QStringLiteral("PlaySnd(chime2.wav,S3,0,0)"),
                           stop,
                           s2,
                           fwd}
            << 2;
        // Presses 1 to 3 speak the three entries, and presses 4 and 5 each log one more forward
        // step, because the last entry has link flag 1. The index stays at 3.
        QTest::newRow("on the last entry 送り only steps the display, every press")
            << file << false << false << QStringLiteral("NNNNN")
            << QStringList{QStringLiteral("PlaySnd(chime1.wav,S3,0,0)"),
                           stop,
                           s1,
                           QStringLiteral("PlaySnd(chime2.wav,S3,0,0)"),
                           stop,
                           s2,
                           fwd,
                           QStringLiteral("PlaySnd(chime3.wav,S3,0,0)"),
                           stop,
                           s3,
                           fwd,
                           fwd,
                           fwd}
            << 3;
        // Going back from 3 lands on entry 2, and it is that entry's chime, words and link flag
        // that are used, not those of the entry being left.
        QTest::newRow("戻し plays the flagged chime on S2 and steps back onto a linked entry")
            << file << false << false << QStringLiteral("NNNB")
            << QStringList{QStringLiteral("PlaySnd(chime1.wav,S3,0,0)"), stop, s1,
                           QStringLiteral("PlaySnd(chime2.wav,S3,0,0)"), stop, s2, fwd,
                           QStringLiteral("PlaySnd(chime3.wav,S3,0,0)"), stop, s3, fwd,
                           // the chime on S2 first, then the display step, whose stepping sound
                           // on S2 cuts the asynchronous chime off
                           QStringLiteral("PlaySnd(chime2.wav,S2,0,0)"), stop, s2, back}
            << 2;
        // The option overrides the selector only when going forward. The step back lands on entry
        // 1, whose selector gives chime1.wav and whose link flag of 0 leaves the display alone.
        QTest::newRow("always-option: 送り always the one chime, 戻し the flagged one")
            << file << true << false << QStringLiteral("NNB")
            << QStringList{QStringLiteral("PlaySnd(always.wav,S3,0,0)"),
                           stop,
                           s1,
                           QStringLiteral("PlaySnd(always.wav,S3,0,0)"),
                           stop,
                           s2,
                           fwd,
                           QStringLiteral("PlaySnd(chime1.wav,S2,0,0)"),
                           stop,
                           s1}
            << 1;
        QTest::newRow("always-option also where the selector is 0")
            << QStringList{QStringLiteral("a,0,0")} << true << false << QStringLiteral("N")
            << QStringList{QStringLiteral("PlaySnd(always.wav,S3,0,0)"), stop, QStringLiteral("speak(a)")} << 1;
        // The third argument of PlaySnd carries the option: -1 waits for the chime to end, 0 lets
        // it run on under the words.
        QTest::newRow("synchronous chime waits, on both channels")
            << file << false << true << QStringLiteral("NNB")
            << QStringList{QStringLiteral("PlaySnd(chime1.wav,S3,-1,0)"),
                           stop,
                           s1,
                           QStringLiteral("PlaySnd(chime2.wav,S3,-1,0)"),
                           stop,
                           s2,
                           fwd,
                           QStringLiteral("PlaySnd(chime1.wav,S2,-1,0)"),
                           stop,
                           s1}
            << 1;
        // Selectors outside 1 to 3 are accepted by the load and simply play nothing. The stop
        // before each announcement does not depend on there being a chime.
        QTest::newRow("selector 0 or 4: no chime, still spoken")
            << QStringList{QStringLiteral("a,0,0"), QStringLiteral("b,0,4"), QStringLiteral("c,0,-1")} << false << false
            << QStringLiteral("NNNB") << QStringList{stop, QStringLiteral("speak(a)"), stop, QStringLiteral("speak(b)"),
                                                     stop, QStringLiteral("speak(c)"), stop, QStringLiteral("speak(b)")}
            << 2;
        // The link flag is not a plain true or false: nonzero values such as 2 and -1 do not step
        // the display.
        QTest::newRow("link flags other than 1 do not step")
            << QStringList{QStringLiteral("a,2,0"), QStringLiteral("b,-1,0")} << false << false << QStringLiteral("NN")
            << QStringList{stop, QStringLiteral("speak(a)"), stop, QStringLiteral("speak(b)")} << 2;
        // The index ends at 1 although the table has no entries, so an index above 0 is no proof
        // that there is an entry to read.
        QTest::newRow("empty file: nothing spoken, nothing stepped")
            << QStringList{} << false << false << QStringLiteral("NBNB") << QStringList{} << 1;
        // Empty words still go through the engine as an empty text, and the step of the display
        // follows as usual.
        QTest::newRow("a link-only entry with no words still steps")
            << QStringList{QStringLiteral(",1,0")} << false << false << QStringLiteral("N")
            << QStringList{stop, QStringLiteral("speak()"), fwd} << 1;
    }

    void steppingAnnouncements()
    {
        QFETCH(QStringList, file);
        QFETCH(bool, always);
        QFETCH(bool, sync);
        QFETCH(QString, presses);
        QFETCH(QStringList, expected);
        QFETCH(int, index);
        QTemporaryDir dir;
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"), file));
        Rig rig;
        // The host's options are set before the presses, since they shape what each press logs.
        rig.host.alwaysChime = always;
        rig.host.syncChime = sync;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        // Confirms that the row's file was accepted whole; otherwise an empty log could pass for
        // correct silence.
        QCOMPARE(rig.tape.GetTapeCount(), file.size());
        rig.log.clear();
        for (const QChar press : presses) {
            // N goes forward; any other letter goes back.
            if (press == u'N')
                rig.tape.cmdTapeNext_Click();
            else
                rig.tape.cmdTapeBack_Click();
        }
        QCOMPARE(rig.log, expected);
        QCOMPARE(rig.tape.GetTapeIndex(), index);
    }

    void getters_answerZeroOutsideTheTable()
    {
        QTemporaryDir dir;
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"), {QStringLiteral("a,1,3"), QStringLiteral("b,-5,2")}));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        // With two entries the valid numbers are 1 and 2, so this takes a negative number, the
        // unused 0, the first number past the end and one far beyond it.
        for (int32_t i : {-1, 0, 3, 1000})
            QCOMPARE(rig.tape.GetTapeLinkFlag(i) + rig.tape.GetTapeSndFlag(i), 0);
        QCOMPARE(rig.tape.GetTapeLinkFlag(1), int16_t(1));
        QCOMPARE(rig.tape.GetTapeSndFlag(1), int16_t(3));
        // A link flag with no meaning of its own is kept as the file has it, not clamped or set to
        // 0.
        QCOMPARE(rig.tape.GetTapeLinkFlag(2), int16_t(-5));
        rig.log.clear();
        // Numbers just below and just above the table must leave the engine untouched, without
        // even a stop.
        rig.tape.SpeakTape(0);
        rig.tape.SpeakTape(3);
        QCOMPARE(rig.log, QStringList());
    }

    void positionChange_prefetchesTheNextAndThePreviousAnnouncement()
    {
        QTemporaryDir dir;
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"), numbered(3)));
        // The readings file has to be in the folder before the load, which picks it up along with
        // the announcements.
        QVERIFY(writeTape(dir.path(), QStringLiteral("yomi.csv"), {QStringLiteral("放送,ほうそう")}));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        // Rewritten by the readings, as they will be spoken.
        QCOMPARE(rig.fakeEngine->prefetched, QStringList{QStringLiteral("ほうそう1です。")});
        rig.tape.cmdTapeNext_Click();
        // At entry 1 there is nothing before it, so only entry 2 is asked for.
        QCOMPARE(rig.fakeEngine->prefetched, QStringList{QStringLiteral("ほうそう2です。")});
        rig.tape.cmdTapeNext_Click();
        // In the middle of the table both neighbours are requested, the next one first because
        // going forward is the usual direction.
        QCOMPARE(rig.fakeEngine->prefetched,
                 QStringList({QStringLiteral("ほうそう3です。"), QStringLiteral("ほうそう1です。")}));
        rig.tape.cmdTapeNext_Click();
        // At the last entry only the previous one is left to fetch.
        QCOMPARE(rig.fakeEngine->prefetched, QStringList{QStringLiteral("ほうそう2です。")});
        rig.tape.cmdTapeBack_Click();
        QCOMPARE(rig.fakeEngine->prefetched,
                 QStringList({QStringLiteral("ほうそう3です。"), QStringLiteral("ほうそう1です。")}));
    }

    void reload_dropsTheCacheOnlyWhenTheWordsChanged()
    {
        QTemporaryDir dir;
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"), numbered(2)));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        // Taken as a baseline, so the test does not fix how often the first load drops the cache.
        const int afterFirstLoad = rig.fakeEngine->cacheDrops;
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        QCOMPARE(rig.fakeEngine->cacheDrops, afterFirstLoad);
        // The number of entries and the first text stay the same; one changed announcement is
        // enough to drop the cache.
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"),
                          {QStringLiteral("放送1です。,0,0"), QStringLiteral("放送2に変わりました。,0,0")}));
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        QCOMPARE(rig.fakeEngine->cacheDrops, afterFirstLoad + 1);
        // New readings change the words too.
        QVERIFY(writeTape(dir.path(), QStringLiteral("yomi.csv"), {QStringLiteral("放送,ほうそう")}));
        // The announcement file is untouched this time. What counts is the text as it will be
        // spoken, and the new reading turns 放送 into ほうそう.
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        QCOMPARE(rig.fakeEngine->cacheDrops, afterFirstLoad + 2);
    }

    void speakTape_saysTheTextAsTheFoldersReadingsSayIt()
    {
        QTemporaryDir dir;
        // Gets the same announcements but no readings file, so any reading heard from it would
        // have to come from the folder loaded before.
        QTemporaryDir other;
        const QStringList announcements{QStringLiteral("次は、富岸です。,0,0"), QStringLiteral("母恋、小橋内。,0,0")};
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"), announcements));
        // The line starting with # is a heading, not a reading. 小橋 is also the beginning of 小橋内:
        // were the shorter one replaced first, the second announcement would come out as こばし内
        // instead of おはしない.
        QVERIFY(
            writeTape(dir.path(), QStringLiteral("yomi.csv"),
                      {QStringLiteral("# 表記,よみ"), QStringLiteral("富岸,とんけし"), QStringLiteral("母恋,ぼこい"),
                       QStringLiteral("小橋内,おはしない"), QStringLiteral("小橋,こばし")}));
        QVERIFY(writeTape(other.path(), QStringLiteral("1tp.csv"), announcements));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        rig.tape.SpeakTape(1);
        rig.tape.SpeakTape(2);
        QCOMPARE(rig.log.filter(QStringLiteral("speak(")),
                 QStringList(
                     {QStringLiteral("speak(次は、とんけしです。)"), QStringLiteral("speak(ぼこい、おはしない。)")}));
        // The table keeps the words as the file has them.
        QCOMPARE(rig.tape.GetTapeCount(), 2);

        // A folder without a readings file: the words as they stand, nothing of the last folder's.
        rig.log.clear();
        // Loading replaces the readings rather than adding to them, so 富岸 is no longer turned into
        // とんけし.
        rig.tape.LoadTapeData(folderOf(other), QStringLiteral("1"));
        QVERIFY(rig.tape.readings().isEmpty());
        rig.tape.SpeakTape(1);
        QCOMPARE(rig.log.filter(QStringLiteral("speak(")), QStringList{QStringLiteral("speak(次は、富岸です。)")});
    }

    void synchronousChime_letsTheEngineWorkOnTheWordsMeanwhile_data()
    {
        QTest::addColumn<bool>("syncChime");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QStringList>("expected");
        // The words after the readings are applied. prepare and speak must get the very same text,
        // or the work done during the chime would be for other words.
        const QString words = QStringLiteral("次は、ぼこいです。");
        // prepare has to come before PlaySnd, because a synchronous chime does not return until it
        // has ended and the engine could not start earlier than that.
        QTest::newRow("forward, synchronous")
            << true << true
            << QStringList{QStringLiteral("prepare(%1)").arg(words), QStringLiteral("PlaySnd(chime2.wav,S3,-1,0)"),
                           QStringLiteral("stop"), QStringLiteral("speak(%1)").arg(words)};
        QTest::newRow("back, synchronous")
            << true << false
            << QStringList{QStringLiteral("prepare(%1)").arg(words), QStringLiteral("PlaySnd(chime2.wav,S2,-1,0)"),
                           QStringLiteral("stop"), QStringLiteral("speak(%1)").arg(words)};
        // An asynchronous chime returns at once and speak follows directly, so there is no waiting
        // time to use and no prepare is expected.
        QTest::newRow("forward, with the chime under the words")
            << false << true
            << QStringList{QStringLiteral("PlaySnd(chime2.wav,S3,0,0)"), QStringLiteral("stop"),
                           QStringLiteral("speak(%1)").arg(words)};
    }

    void synchronousChime_letsTheEngineWorkOnTheWordsMeanwhile()
    {
        QFETCH(bool, syncChime);
        QFETCH(bool, forward);
        QTemporaryDir dir;
        // Two identical entries let the forward and the back rows expect the same words and the
        // same chime, leaving only the channel to differ.
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"),
                          {QStringLiteral("次は、母恋です。,0,2"), QStringLiteral("次は、母恋です。,0,2")}));
        QVERIFY(writeTape(dir.path(), QStringLiteral("yomi.csv"), {QStringLiteral("母恋,ぼこい")}));
        Rig rig;
        rig.host.syncChime = syncChime;
        rig.tape.InitTape();
        // Set once InitTape has run, since there is no fake engine to set it on before that.
        rig.fakeEngine->logPrepare = true;
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        // Going back needs an entry to return to: two presses reach entry 2, and the step under
        // test then lands on entry 1.
        if (!forward) {
            rig.tape.cmdTapeNext_Click();
            rig.tape.cmdTapeNext_Click();
        }
        rig.log.clear();
        if (forward)
            rig.tape.cmdTapeNext_Click();
        else
            rig.tape.cmdTapeBack_Click();
        // QTEST compares directly with the column named here, so it needs no QFETCH of its own.
        QTEST(rig.log, "expected");
    }

    void stopAndRelease_reachTheEngine()
    {
        QTemporaryDir dir;
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"), numbered(2)));
        Rig rig;
        rig.tape.InitTape();
        rig.tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        // Speaks entry 2 by its number, without going through the buttons.
        rig.tape.SpeakTape(2);
        QVERIFY(rig.fakeEngine->isSpeaking());
        rig.tape.cmdTapeStop_Click();
        QVERIFY(!rig.fakeEngine->isSpeaking());
        rig.tape.ReleaseTape();
        // The flag lives in the Rig, not in the engine, so it can still be read when the engine is
        // gone.
        QVERIFY(rig.engineDestroyed);
        QVERIFY(!rig.tape.TapeVoice());
        rig.log.clear();
        rig.tape.cmdTapeNext_Click(); // after release: no engine, nothing said
        QCOMPARE(rig.log.filter(QStringLiteral("speak(")), QStringList());
        // The engine's existence was decided once.
        QVERIFY(rig.tape.TapeAvailable());
    }

    void showTapeDlg_opensTheVoiceDialogWithoutBlocking()
    {
        // Declared before the Rig and so destroyed after it: the tape goes first, while the parent
        // of its dialog still exists.
        QWidget panel;
        Rig rig;
        rig.host.owner = &panel;
        rig.tape.InitTape();
        QTemporaryDir config;
        // Points the engine at a file in a temporary folder, because accepting the dialog saves
        // the settings.
        rig.fakeEngine->useConfigFile(config.filePath(QStringLiteral("speech.json")));

        rig.tape.cmdTapeSet_Click(); // returns at once
        VoiceDialog* dialog = rig.tape.voiceDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("音声の調節"));
        QCOMPARE(dialog->parentWidget(), &panel);
        QVERIFY(dialog->isVisible());
        // Either form of modality will do. It has to be a property of the window, because opening
        // it does not block the caller.
        QVERIFY(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
        rig.tape.ShowTapeDlg();
        QCOMPARE(rig.tape.voiceDialog(), dialog); // one at a time

        // Accepting must do two things with the new speed: hand it to the running engine and write
        // it to the engine's file, from which it is loaded again below.
        dialog->speedSlider()->setValue(150);
        dialog->accept();
        QCOMPARE(rig.fakeEngine->settings().speed, 150);
        QCOMPARE(VoiceConfig::load(rig.fakeEngine->configFile()).speed, 150);
        QTRY_VERIFY(!rig.tape.voiceDialog()); // deleted once closed
    }

    void releaseTape_closesAnOpenDialog()
    {
        QWidget panel;
        Rig rig;
        rig.host.owner = &panel;
        rig.tape.InitTape();
        rig.tape.ShowTapeDlg();
        QVERIFY(rig.tape.voiceDialog());
        rig.tape.ReleaseTape();
        // Checked at once, without waiting for the event loop: the dialog works on the engine's
        // settings, so it must be gone by the time ReleaseTape returns and the engine with it.
        QVERIFY(!rig.tape.voiceDialog());
        QVERIFY(rig.engineDestroyed);
    }

    // The real engine and the real media layer (SDL's dummy driver in CTest).
    void realEngine_isStillSpeakingShortlyAfterSpeakTape_andStopEndsIt()
    {
        if (!OpenJTalkInstallation::find().isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        // Declared before the tape that uses it, so it is destroyed after the tape.
        Media media;
        if (!media.isAvailable())
            QSKIP("no audio device, not even SDL's dummy driver");
        QTemporaryDir dir;
        // Two sentences on purpose: while the first one sounds the second is still outstanding,
        // which keeps the engine speaking at the check further down.
        QVERIFY(writeTape(dir.path(), QStringLiteral("1tp.csv"),
                          {QStringLiteral("\"次は、市役所前です。お降りの方は、お知らせください。\",0,0")}));
        QStringList log;
        FakeTapeHost host(log);
        // Without a factory argument the tape makes its own engine, here the real one.
        Tape tape(host, media);
        tape.InitTape();
        QVERIFY(tape.TapeAvailable());
        // The tape still owns the engine, so this pointer must not be used after ReleaseTape.
        SpeechEngine* engine = tape.TapeVoice();
        QCOMPARE(engine->engineName(), QStringLiteral("Open JTalk"));
        tape.LoadTapeData(folderOf(dir), QStringLiteral("1"));
        QCOMPARE(tape.GetTapeCount(), 1);

        tape.cmdTapeNext_Click();
        // Speaking starts with the request, not with the sound: this holds before any audio has
        // been synthesised.
        QVERIFY(engine->isSpeaking());
        const QString voice = MediaSpeechOutput::defaultAlias();
        QTRY_VERIFY_WITH_TIMEOUT(media.isPlaying(voice), 20000);
        QVERIFY(engine->isSpeaking()); // sounding, with the second sentence still to come

        tape.cmdTapeStop_Click();
        // Stopping takes effect before the call returns, for the engine's state as well as for the
        // voice on its channel, so neither check waits.
        QVERIFY(!engine->isSpeaking());
        QVERIFY(!media.isPlaying(voice));
        // Killed runs are cleaned up in the background.
        const QString temp = static_cast<OpenJTalkEngine*>(engine)->temporaryFolder();
        // The count of running syntheses has to reach 0 before the folder is examined, as a run
        // that is still ending may have files there.
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<OpenJTalkEngine*>(engine)->runningSyntheses(), 0, 20000);
        QTRY_VERIFY(QDir(temp).entryList(QDir::Files).isEmpty());
        tape.ReleaseTape();
        // Releasing the tape also removes the engine's temporary folder; its path was copied
        // beforehand because the engine no longer exists here.
        QVERIFY(!QFileInfo::exists(temp));
    }
};

// With Qt Widgets in use this creates a QApplication, which the panel and the voice dialog need; a
// main without a GUI would not do.
QTEST_MAIN(TapeTest)
#include "test_tape.moc"
