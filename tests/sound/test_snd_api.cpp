// SPDX-License-Identifier: MIT
// mdlSndAPI: the sequence of media calls behind PlaySnd and CloseAllSnd.
#include "platform/media.h"
#include "sound/snd_api.h"
#include "tests/platform/sound_fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Records every call as one line: "close A", "open FILE WAV|MID A", "stop A", "play A wait|nowait".
class RecordingMedia final : public MediaPlayer
{
public:
    // Holds the calls in the order they arrive. The three state queries add nothing, so a
    // comparison sees only the commands.
    QStringList calls;

    bool isAvailable() const override { return true; }
    bool open(const QString& file, MediaType type, const QString& alias) override
    {
        // The three values go into one arg call, which fills all places in a single pass; a
        // percent sign in a file path is then not taken for a place to fill.
        calls << QStringLiteral("open %1 %2 %3").arg(file, type == MediaType::WaveAudio ? u"WAV" : u"MID", alias);
        // Commands that return a result report success, so a recorded sequence is never cut short
        // by a failure of the player.
        return true;
    }
    bool openPcm(const PcmBuffer&, const QString& alias) override
    {
        calls << QStringLiteral("openPcm ") + alias;
        return true;
    }
    bool play(const QString& alias, PlayMode mode) override
    {
        calls << QStringLiteral("play %1 %2").arg(alias, mode == PlayMode::Wait ? u"wait" : u"nowait");
        return true;
    }
    void stop(const QString& alias) override { calls << QStringLiteral("stop ") + alias; }
    void close(const QString& alias) override { calls << QStringLiteral("close ") + alias; }
    void closeAll() override { calls << QStringLiteral("closeAll"); }
    // Nothing really plays here, so this is false even straight after play. The tests that depend
    // on playing time use the real Media instead.
    bool isPlaying(const QString&) const override { return false; }
    bool isWaiting() const override { return false; }
    void prepare(MediaType type) override
    {
        calls << QStringLiteral("prepare ") + (type == MediaType::WaveAudio ? u"WAV" : u"MID");
    }
};

} // namespace

// Most tests hand PlaySnd a RecordingMedia and compare the list of calls. The last two use the
// real player, since the recorder cannot show whether a waiting play takes its time.
class SndApiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and fills the directory they share. The files stay empty, because
    // the recorder never reads them and only their names and existence count.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("my sounds")));
        // A directory whose name ends like a sound file, to show that the ending alone is not
        // enough.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.wav")));
        for (const char* name : {"step.wav", "Chime.Wav", "melody.MiD", "melody.mid", "UPPER.WAV", "tune.midi",
                                 "song.mp3", "my sounds/ピンポン 1.wav", "mywav", "Case.wav"}) {
            QFile f(m_dir.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    // The first part is the name of the test program itself, so renaming the executable changes
    // the expected texts.
    void alias_isTheExecutableNameAndTheChannel()
    {
        QCOMPARE(mdlSndAPI::Alias(QStringLiteral("S1")), QStringLiteral("test_snd_apiS1"));
        QCOMPARE(mdlSndAPI::Alias(QStringLiteral("S4")), QStringLiteral("test_snd_apiS4"));
    }

    void playSnd_sendsTheSequence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("wait");
        QTest::addColumn<QStringList>("expected");
        // FILE is the path handed in, ALIAS the channel's alias.
        const QStringList async{QStringLiteral("close ALIAS"), QStringLiteral("open FILE WAV ALIAS"),
                                QStringLiteral("stop ALIAS"), QStringLiteral("play ALIAS nowait")};
        const QStringList sync{QStringLiteral("close ALIAS"), QStringLiteral("open FILE WAV ALIAS"),
                               QStringLiteral("play ALIAS wait")};
        const QStringList midiAsync{QStringLiteral("close ALIAS"), QStringLiteral("open FILE MID ALIAS"),
                                    QStringLiteral("stop ALIAS"), QStringLiteral("play ALIAS nowait")};
        const QStringList midiSync{QStringLiteral("close ALIAS"), QStringLiteral("open FILE MID ALIAS"),
                                   QStringLiteral("play ALIAS wait")};
        // The channel is closed before the ending decides what to open, so a file of another kind
        // still silences what was there.
        const QStringList closeOnly{QStringLiteral("close ALIAS")};

        QTest::newRow(".wav, at once") << QStringLiteral("step.wav") << 0 << async;
        QTest::newRow(".wav, waiting") << QStringLiteral("step.wav") << 1 << sync;
        QTest::newRow("any non-zero wait waits") << QStringLiteral("step.wav") << -1 << sync;
        QTest::newRow(".Wav") << QStringLiteral("Chime.Wav") << 0 << async;
        QTest::newRow(".WAV") << QStringLiteral("UPPER.WAV") << 1 << sync;
        QTest::newRow(".MiD") << QStringLiteral("melody.MiD") << 0 << midiAsync;
        QTest::newRow(".mid, waiting") << QStringLiteral("melody.mid") << 1 << midiSync;
        // The last three letters decide, with no dot needed. That is also why tune.midi counts as
        // neither kind.
        QTest::newRow("name ending in wav without a dot") << QStringLiteral("mywav") << 0 << async;
        QTest::newRow("path with spaces") << QStringLiteral("my sounds/ピンポン 1.wav") << 0 << async;
        QTest::newRow(".midi: channel closed") << QStringLiteral("tune.midi") << 0 << closeOnly;
        QTest::newRow(".mp3: channel closed") << QStringLiteral("song.mp3") << 1 << closeOnly;
        // For a file that does not exist not even the close is sent, so a sound already on the
        // channel is left alone.
        QTest::newRow("missing file: nothing") << QStringLiteral("gone.wav") << 0 << QStringList();
        QTest::newRow("directory: nothing") << QStringLiteral("folder.wav") << 0 << QStringList();
    }

    void playSnd_sendsTheSequence()
    {
        QFETCH(QString, name);
        QFETCH(int, wait);
        QFETCH(QStringList, expected);
        const QString file = m_dir.filePath(name);
        RecordingMedia media;
        mdlSndAPI::PlaySnd(media, file, QStringLiteral("S2"), int16_t(wait), 0);
        // ALIAS is replaced before FILE, so a path that happened to contain the word ALIAS would
        // not be altered.
        expected.replaceInStrings(QStringLiteral("ALIAS"), mdlSndAPI::Alias(QStringLiteral("S2")));
        expected.replaceInStrings(QStringLiteral("FILE"), file);
        QCOMPARE(media.calls, expected);
    }

    // An empty name ends the call before the channel is closed, unlike a file with an unknown
    // ending.
    void playSnd_emptyName_sendsNothing()
    {
        RecordingMedia media;
        mdlSndAPI::PlaySnd(media, QString(), QStringLiteral("S1"), 0, 0);
        QCOMPARE(media.calls, QStringList());
    }

    void playSnd_nameInAnotherCase_opensTheFileThatExists()
    {
        RecordingMedia media;
        // The disk holds Case.wav. The open call must carry that spelling, since on a
        // case-sensitive file system the name asked for would not open.
        mdlSndAPI::PlaySnd(media, m_dir.filePath(QStringLiteral("CASE.WAV")), QStringLiteral("S1"), 0, 0);
        const QString alias = mdlSndAPI::Alias(QStringLiteral("S1"));
        QCOMPARE(media.calls,
                 (QStringList{QStringLiteral("close ") + alias,
                              QStringLiteral("open %1 WAV %2").arg(m_dir.filePath(QStringLiteral("Case.wav")), alias),
                              QStringLiteral("stop ") + alias, QStringLiteral("play %1 nowait").arg(alias)}));
    }

    void playSnd_pauseAfterAWaitingPlay_holds()
    {
        RecordingMedia media;
        QElapsedTimer clock;
        clock.start();
        mdlSndAPI::PlaySnd(media, m_dir.filePath(QStringLiteral("step.wav")), QStringLiteral("S2"), 1, 120);
        // The recorder's play returns at once, so the time measured is the pause itself. The limit
        // is 10 ms below the 120 asked for, to allow for a coarse timer.
        QVERIFY(clock.elapsed() >= 110);
        // A negative pause holds nothing (it is not an endless sleep).
        mdlSndAPI::PlaySnd(media, m_dir.filePath(QStringLiteral("step.wav")), QStringLiteral("S2"), 1, -1);
        // A waiting play sends close, open and play, so two of them make six calls: the negative
        // pause changes the holding, not the sequence.
        QCOMPARE(media.calls.size(), 6);
    }

    void prepareSounds_getsTheSynthesiserReadyForAMidiFileOnly_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("calls");
        const QStringList prepared{QStringLiteral("prepare MID")};
        // Two of the names are MIDI files, yet one prepare is expected. The empty name is passed
        // over, and none of the files has to exist.
        QTest::newRow("a MIDI file among WAVs")
            << QStringList{QStringLiteral("a.wav"), QString(), QStringLiteral("b.MiD"), QStringLiteral("c.mid")}
            << prepared;
        QTest::newRow("WAVs only") << QStringList{QStringLiteral("a.wav"), QStringLiteral("b.WAV")} << QStringList();
        QTest::newRow("other endings") << QStringList{QStringLiteral("tune.midi"), QStringLiteral("x.mp3")}
                                       << QStringList();
        QTest::newRow("nothing chosen") << QStringList{QString(), QString()} << QStringList();
    }

    void prepareSounds_getsTheSynthesiserReadyForAMidiFileOnly()
    {
        QFETCH(QStringList, files);
        RecordingMedia media;
        mdlSndAPI::PrepareSounds(media, files);
        QTEST(media.calls, "calls");
    }

    void closeAllSnd_closesTheFourChannelsInOrder()
    {
        RecordingMedia media;
        mdlSndAPI::CloseAllSnd(media);
        QStringList expected;
        // Each channel is closed under its own alias. A single closeAll would be recorded as a
        // different line and fail the comparison.
        for (const char* channel : {"S1", "S2", "S3", "S4"})
            expected << QStringLiteral("close ") + mdlSndAPI::Alias(QString::fromLatin1(channel));
        QCOMPARE(media.calls, expected);
    }

    void playSnd_realMediaWithoutDevice_returnsAtOnce()
    {
        // With no sound device a play that is asked to wait must still come back, or the program
        // would hang on its first chime.
        Media media(AudioBackend::None);
        mdlSndAPI::PlaySnd(media, m_dir.filePath(QStringLiteral("step.wav")), QStringLiteral("S2"), 1, 0);
        mdlSndAPI::CloseAllSnd(media);
        QVERIFY(!media.isWaiting());
    }

    void playSnd_realMedia_waitsOrNotAsAsked()
    {
        // SDL's dummy driver plays in real time and throws the samples away.
        const QString file = m_dir.filePath(QStringLiteral("my sounds/third of a second.wav"));
        // The sound lasts 0.3 seconds, long enough to be caught playing and short enough to wait
        // for. It goes into the directory that initTestCase made.
        QVERIFY(SoundFixtures::writeFile(file, SoundFixtures::constantWav(0.25, 0.3, 22050)));
        Media media;
        QVERIFY(media.isAvailable());
        const QString alias = mdlSndAPI::Alias(QStringLiteral("S2"));

        mdlSndAPI::PlaySnd(media, file, QStringLiteral("S2"), 0, 0);
        // Still playing right after the call, which shows that PlaySnd came back without waiting
        // for the end.
        QVERIFY(media.isPlaying(alias));

        QElapsedTimer clock;
        clock.start();
        // This play closes the channel first, so the sound begun above does not count towards the
        // time measured.
        mdlSndAPI::PlaySnd(media, file, QStringLiteral("S2"), 1, 0);
        // The limit is 50 ms below the sound's 300, which leaves room for the end being noticed a
        // little early.
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(!media.isPlaying(alias));
        // PlaySnd does not close the channel after a waiting play, so the length can still be
        // asked for once the sound has ended.
        QCOMPARE(media.lengthMs(alias), 300);
    }

private:
    // Shared by all tests of the class and removed from disk when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(SndApiTest)
#include "test_snd_api.moc"
