// SPDX-License-Identifier: MIT
// The speech engines: settings and their config file, the Open JTalk engine's text handling,
// synthesis, playback and stopping, the fallback choice, and the voice dialog.
#include "platform/base/safe_file.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/message_box.h"
#include "platform/media/audio_decoder.h"
#include "platform/media/loudness.h"
#include "platform/media/speech.h"
#include "platform/media/speech_openjtalk.h"
#include "platform/media/voice_dialog.h"
#include "tests/support/file_faults.h"
#include "tests/support/write_targets.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <csignal>

namespace {

// Common measure for a WAV file on disk (readWav) and for samples in memory (infoOf), so both
// kinds of sound can be held to the same limits. The defaults double as the answer for a file that
// cannot be read.
struct WavInfo
{
    bool valid = false;
    int channels = 0;
    int rate = 0;
    double seconds = 0;
    double rms = 0; ///< of the 16-bit samples, 0 … 32768
};

// Enough of RIFF for what open_jtalk writes: 16-bit PCM.
WavInfo readWav(const QString& path)
{
    WavInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return info;
    int bits = 0;
    // The first chunk starts after the 12 bytes checked above: the RIFF tag, the overall size and
    // the WAVE tag.
    qsizetype pos = 12;
    // A chunk needs its 8-byte header, tag and size, inside the data before either is read. A
    // shorter remainder ends the walk.
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        const char* body = bytes.constData() + pos + 8;
        if (id == "fmt " && size >= 16) {
            info.channels = qFromLittleEndian<quint16>(body + 2);
            info.rate = int(qFromLittleEndian<quint32>(body + 4));
            bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data" && bits == 16 && info.channels > 0 && info.rate > 0) {
            // The declared size may exceed what the file holds, so the smaller of the two counts.
            // With 1000 bytes declared and 600 left, 300 samples are read. The data branch needs
            // the format fields, so a data chunk that comes before them is passed over.
            const qsizetype n = std::min<qsizetype>(size, bytes.size() - pos - 8) / 2;
            double sum = 0;
            for (qsizetype i = 0; i < n; ++i) {
                const double s = qFromLittleEndian<qint16>(body + 2 * i);
                sum += s * s;
            }
            info.rms = n > 0 ? std::sqrt(sum / double(n)) : 0;
            // n counts the samples of all channels together, hence both divisions: 48000 samples
            // in 2 channels at 48000 Hz last 0.5 s.
            info.seconds = double(n) / info.channels / info.rate;
            info.valid = n > 0;
            return info;
        }
        // Chunks are padded to an even length and the pad byte is not in the size: a 5-byte body
        // moves the position by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return info;
}

// Takes the format from the Audio constants, since the buffer is read here as being in the output
// format. The rms runs over the interleaved samples of all channels, as in readWav, which keeps
// the two comparable.
WavInfo infoOf(const PcmBuffer& pcm)
{
    WavInfo info;
    info.valid = !pcm.isEmpty();
    info.channels = Audio::kOutputChannels;
    info.rate = Audio::kOutputRate;
    info.seconds = double(pcm.frames()) / Audio::kOutputRate;
    double sum = 0;
    for (const int16_t v : pcm.samples)
        sum += double(v) * v;
    // An empty buffer would divide by zero here, so it gets 0 outright.
    info.rms = pcm.isEmpty() ? 0 : std::sqrt(sum / double(pcm.samples.size()));
    return info;
}

/// Seconds from the start to the first sample above `level` (of full scale); -1 when none is.
double firstAbove(const PcmBuffer& pcm, double level)
{
    // The index runs over interleaved samples; dividing by the channel count and then by the rate
    // turns it into seconds.
    for (qsizetype i = 0; i < qsizetype(pcm.samples.size()); ++i) {
        if (std::abs(pcm.samples[std::size_t(i)]) > level * 32768)
            return double(i) / Audio::kOutputChannels / Audio::kOutputRate;
    }
    return -1;
}

/// Seconds from the last sample above `level` to the end.
double afterLastAbove(const PcmBuffer& pcm, double level)
{
    // Counts down with a signed index, so i >= 0 can end the loop. An empty buffer starts at -1
    // and falls straight through to the -1 result.
    for (qsizetype i = qsizetype(pcm.samples.size()) - 1; i >= 0; --i) {
        if (std::abs(pcm.samples[std::size_t(i)]) > level * 32768)
            return (double(pcm.frames()) - double(i) / Audio::kOutputChannels) / Audio::kOutputRate;
    }
    return -1;
}

// -34 dBFS: what counts as voiced.
constexpr double kVoiced = 0.02;

// Plays nothing; "plays" until the test ends the sound, and keeps what it was given.
class FakeOutput : public SpeechOutput
{
public:
    // Records the sound even when playable is false, so a refused sound still counts in played.
    // The measures are taken at once and sit at the same index in playedInfo.
    bool play(const PcmBuffer& pcm) override
    {
        played.append(pcm);
        playedInfo.append(infoOf(pcm));
        m_playing = playable;
        return playable;
    }
    // Does not call notifyFinished(): a sound that is stopped is not reported as heard to its end.
    // Only end() does that.
    void stop() override
    {
        ++stops;
        m_playing = false;
    }
    bool isPlaying() const override { return m_playing; }
    /// The sound has been heard to its end.
    void end()
    {
        // Cleared before the notification, because a listener may call play() from within it.
        // Clearing afterwards would wipe out the state of the sound just started.
        m_playing = false;
        notifyFinished();
    }

    QList<PcmBuffer> played;
    QList<WavInfo> playedInfo;
    int stops = 0;
    bool playable = true;

private:
    bool m_playing = false;
};

// A test engine for the dialog: two voices, and what it was asked to say.
class DialogEngine : public SpeechEngine
{
public:
    QString engineName() const override { return QStringLiteral("test"); }
    bool isAvailable() const override { return true; }
    QList<VoiceInfo> voices() const override
    {
        // The order matters to the tests: the first entry, "a", is the voice expected in place of
        // one that is not installed.
        return {{QStringLiteral("a"), QStringLiteral("Voice A")}, {QStringLiteral("b"), QStringLiteral("Voice B")}};
    }
    // Keeps the texts in order but only the latest settings. Speaking then lasts until stop(),
    // which lets a test see whether the dialog ends its sample.
    void speakWith(const QString& text, const VoiceSettings& settings) override
    {
        said.append(text);
        saidWith = settings;
        m_speaking = true;
    }
    void stop() override { m_speaking = false; }
    bool isSpeaking() const override { return m_speaking; }

    QStringList said;
    VoiceSettings saidWith;

private:
    bool m_speaking = false;
};

const QString kSentence = QStringLiteral("次は、市役所前です。");

} // namespace

// Qt Test runs the private slots as tests, and a slot named like a test with _data at the end
// fills the rows for it first. The tests that begin with openJTalk_ run the real program and skip
// themselves where the installation is incomplete. Where a raw FakeOutput pointer is kept, the
// engine owns the object, so the pointer is good only while that engine lives.
class SpeechTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends the standard writable locations to test folders, so the run does not touch the user's
    // own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void config_damagedFileFallsBackToDefaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("volume");
        QTest::newRow("empty") << QByteArray() << QString() << 100 << 0 << 100;
        QTest::newRow("not JSON") << QByteArray("\x81\x40garbage{") << QString() << 100 << 0 << 100;
        // The speed is complete in these bytes, yet 100 is expected: a document that does not
        // parse gives nothing at all, not the fields before the cut.
        QTest::newRow("cut off") << QByteArray("{\"speed\": 150, \"pit") << QString() << 100 << 0 << 100;
        QTest::newRow("an array") << QByteArray("[1,2,3]") << QString() << 100 << 0 << 100;
        // Here the document parses, and each field of the wrong type falls back by itself.
        QTest::newRow("wrong types") << QByteArray("{\"voice\":5,\"speed\":\"fast\",\"pitch\":null,\"volume\":[]}")
                                     << QString() << 100 << 0 << 100;
        // Values just beyond a limit go to that limit: 1000 becomes 200, -99 becomes -12 and -5
        // becomes 0.
        QTest::newRow("out of range is clamped")
            << QByteArray("{\"speed\":1000,\"pitch\":-99,\"volume\":-5}") << QString() << 200 << -12 << 0;
        // Unlike the row above, these are not pulled to the nearest limit: 1e300 gives the default
        // 100, not 200.
        QTest::newRow("absurd numbers keep the default")
            << QByteArray("{\"speed\":1e300,\"pitch\":-1e300}") << QString() << 100 << 0 << 100;
        QTest::newRow("good") << QByteArray("{\"voice\":\"/v/x.htsvoice\",\"speed\":80,\"pitch\":3,\"volume\":60}")
                              << QStringLiteral("/v/x.htsvoice") << 80 << 3 << 60;
        QTest::newRow("some fields") << QByteArray("{\"pitch\":-2}") << QString() << 100 << -2 << 100;
    }

    void config_damagedFileFallsBackToDefaults()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("speech.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the bytes to disk; load() opens the path on its own and would otherwise
        // find the file still empty.
        f.close();
        const VoiceSettings s = VoiceConfig::load(path);
        QTEST(s.voice, "voice");
        QTEST(s.speed, "speed");
        QTEST(s.pitch, "pitch");
        QTEST(s.volume, "volume");
    }

    void config_savedSettingsComeBack_andChangesAreWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/speech.json")); // folder made on save
        QCOMPARE(VoiceConfig::load(path), VoiceSettings());                   // missing file
        DialogEngine engine;
        // From here the engine reads and writes this path. No settings have been saved yet, so it
        // starts without a file.
        engine.useConfigFile(path);
        const VoiceSettings chosen{QStringLiteral("b"), 130, -4, 70};
        // Writes the file straight away, without waiting for the engine to end; the load on the
        // next line depends on that.
        engine.setSettings(chosen);
        QCOMPARE(VoiceConfig::load(path), chosen);
        // A second engine on the same path stands for the next start of the program: it has to
        // take up the settings from the file by itself.
        DialogEngine again;
        again.useConfigFile(path);
        QCOMPARE(again.settings(), chosen);
    }

    void config_hostileFileGivesTheDefaultsWithoutBlocking_data() { FileFaults::addHostileRows(); }
    void config_hostileFileGivesTheDefaultsWithoutBlocking()
    {
        QFETCH(FileFaults::Hostile, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("speech.json"));
        QVERIFY(FileFaults::makeHostile(path, kind));
        // Stays in place until the end of the test and so covers the load below. The test asks for
        // the defaults and also that load() returns at all.
        const FileFaults::HangGuard guard("VoiceConfig::load");
        QCOMPARE(VoiceConfig::load(path), VoiceSettings());
    }

    void config_saveThatCannotBeWritten_keepsTheOldFile_data()
    {
        QTest::addColumn<bool>("realFullDisk");
        // The same promise is checked twice: against a real file system without room, and against
        // a write made to fail by the test hook, which needs no special mount.
        QTest::newRow("a full 16 KiB tmpfs") << true;
        QTest::newRow("a write that fails at the flush") << false;
    }
    void config_saveThatCannotBeWritten_keepsTheOldFile()
    {
        QFETCH(bool, realFullDisk);
        QTemporaryDir dir;
        FileFaults::SmallTmpfs fs;
        QString path = dir.filePath(QStringLiteral("speech.json"));
        if (realFullDisk) {
            KARIO_REQUIRE_SMALL_TMPFS(fs);
            path = fs.filePath(QStringLiteral("speech.json"));
        }
        const VoiceSettings old{QStringLiteral("a"), 90, 2, 80};
        // The old settings must be on disk before the space is used up or the hook is set, or
        // there would be no old file to keep.
        QVERIFY(VoiceConfig::save(path, old));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The raw bytes are kept as well as the settings, since a file rewritten in another form
        // could still load as equal.
        const QByteArray oldBytes = f.readAll();
        f.close();
        if (realFullDisk)
            QVERIFY(fs.fill());
        else
            SafeFile::setWriteFailureForTests([](const QByteArray&) { return false; });
        // The voice name of 4001 characters makes the new file far larger than the old one, so it
        // cannot fit into the little space the old one took.
        const bool saved = VoiceConfig::save(path, {QStringLiteral("b") + QString(4000, u'x'), 130, -4, 70});
        // Cleared before the checks, because a failing QVERIFY returns from the test and would
        // leave the hook set for the tests after it.
        SafeFile::setWriteFailureForTests({});
        QVERIFY(!saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), oldBytes);
        QCOMPARE(VoiceConfig::load(path), old);
    }

    void config_writesThroughLinks_refusesWhatIsNoFile_data() { WriteTargets::addRows(); }
    void config_writesThroughLinks_refusesWhatIsNoFile()
    {
        QFETCH(WriteTargets::Kind, kind);
        QTemporaryDir dir;
        // The macro declares target, and the kind of the row decides what stands at its path. The
        // checks below go through target and not through the plain file name.
        KARIO_MAKE_WRITE_TARGET(target, dir.path(), QStringLiteral("speech.json"), kind);
        const VoiceSettings chosen{QStringLiteral("b"), 130, -4, 70};
        QString error;
        const bool saved = VoiceConfig::save(target.path, chosen, &error);
        KARIO_VERIFY_WRITE_TARGET(target, saved, VoiceConfig::serialize(chosen));
        // An error text goes with failure and with failure only: it is empty exactly when save()
        // returned true.
        QCOMPARE(error.isEmpty(), saved);
    }

    void dialog_okWhoseSaveFails_saysSoOnce_andKeepsTheChoiceForTheRun()
    {
        const DialogSeam::Guard seams;
        // From here message boxes are recorded, and MsgBox::shown() gives the list the checks
        // below read.
        MsgBox::beginTestMode();
        QTemporaryDir dir;
        QWidget owner;
        DialogEngine engine;
        engine.useConfigFile(dir.filePath(QStringLiteral("speech.json")));
        // This save has to succeed: it puts the speed of 120 in the file, which the last check
        // expects to find unchanged.
        QVERIFY(engine.setSettings({QStringLiteral("b"), 120, 2, 80}));
        VoiceDialog dialog(engine, QStringLiteral("音声の調節"), &owner);
        dialog.speedSlider()->setValue(90);
        // The hook is set only around accept(), so that the save made by OK is the one that fails.
        SafeFile::setWriteFailureForTests([](const QByteArray&) { return false; });
        dialog.accept();
        SafeFile::setWriteFailureForTests({});
        QCOMPARE(MsgBox::shown().size(), 1);
        // The box belongs to the dialog's parent and not to the dialog, which is closing at that
        // moment.
        QCOMPARE(MsgBox::shown().first().owner, &owner);
        const QString text = MsgBox::shown().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("エラー Code:75\r\n内容:")), qPrintable(text));
        QVERIFY2(text.contains(engine.configFile() + QStringLiteral("：デバイスに空き領域がありません")),
                 qPrintable(text));
        // The two places now differ on purpose: the running engine uses the 90 just chosen, while
        // the file still says 120 for the next start.
        QCOMPARE(engine.settings().speed, 90);
        QCOMPARE(VoiceConfig::load(engine.configFile()).speed, 120);
    }

    void effective_replacesAVoiceThatIsNotInstalled()
    {
        DialogEngine engine;
        // "gone" is not among the engine's voices, so the first one of its list takes its place. A
        // known voice passes unchanged, and a speed of 999 is cut to the maximum.
        QCOMPARE(engine.effective({QStringLiteral("gone"), 100, 0, 100}).voice, QStringLiteral("a"));
        QCOMPARE(engine.effective({QStringLiteral("b"), 100, 0, 100}).voice, QStringLiteral("b"));
        QCOMPARE(engine.effective({QStringLiteral("b"), 999, 0, 100}).speed, VoiceSettings::kSpeedMax);
    }

    void pieces_giveOpenJTalkOneSafeLineEach_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The full stop ends a piece and stays with it. The comma inside the first sentence does
        // not split it.
        QTest::newRow("sentences") << QStringLiteral("次は、市役所前です。お降りの方はお知らせください。")
                                   << QStringList{kSentence, QStringLiteral("お降りの方はお知らせください。")};
        // One space for each character: the carriage return and line feed give two, and so do the
        // tab and the control character after it. A line break left in would give the program more
        // than one line.
        QTest::newRow("line breaks and controls are spaces")
            << QStringLiteral("次は\r\n市役所前\t\u0001です") << QStringList{QStringLiteral("次は  市役所前  です")};
        // The split waits for the closing bracket after the full stop; otherwise the next piece
        // would begin with a stray bracket.
        QTest::newRow("closing bracket stays with its sentence")
            << QStringLiteral("「発車します。」ご注意ください！")
            << QStringList{QStringLiteral("「発車します。」"), QStringLiteral("ご注意ください！")};
        // Both characters are dropped, and a text with nothing left gives an empty list, not a
        // list with one empty piece.
        QTest::newRow("undecodable bytes say nothing") << QStringLiteral("\uFFFD\uFEFF") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("blank") << QStringLiteral(" 　 \n") << QStringList{};
    }

    void pieces_giveOpenJTalkOneSafeLineEach()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(OpenJTalkEngine::pieces(text), expected);
    }

    void pieces_splitAVeryLongSentenceWithinTheLimit()
    {
        // 200 times 5 characters of 3 bytes make 3000 bytes of UTF-8, and the tail adds 900 + 4 +
        // 3, so 3907 bytes stand before the first sentence ends.
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("市役所前、");
        // The 300 equal characters have no comma among them, so a split that relied on punctuation
        // alone would find no place here.
        text += QString(300, u'あ') + QStringLiteral("😀。");
        const QStringList parts = OpenJTalkEngine::pieces(text);
        QVERIFY(parts.size() > 1);
        QString joined;
        // The limit is in UTF-8 bytes, not in characters: one of these Japanese characters counts
        // for 3.
        for (const QString& p : parts) {
            QVERIFY(p.toUtf8().size() <= OpenJTalkEngine::kMaxPieceBytes);
            joined += p;
        }
        QCOMPARE(joined, text); // nothing lost, no surrogate pair cut
    }

    void trimmed_cutsTheNearSilenceAroundTheVoice_data()
    {
        QTest::addColumn<double>("leadSeconds"); // silence before the tone
        QTest::addColumn<double>("toneSeconds"); // 0: silence only
        QTest::addColumn<double>("tailSeconds"); // silence after it
        QTest::addColumn<double>("noise");       // level of the "silence"
        // The noise is not zero, so a trim that looked for exact silence would cut nothing in this
        // row.
        QTest::newRow("open_jtalk's shape") << 0.4 << 1.0 << 0.65 << 0.003;
        QTest::newRow("no silence at all") << 0.0 << 0.5 << 0.0 << 0.0;
        QTest::newRow("silence only") << 1.0 << 0.0 << 0.0 << 0.003;
    }

    void trimmed_cutsTheNearSilenceAroundTheVoice()
    {
        QFETCH(double, leadSeconds);
        QFETCH(double, toneSeconds);
        QFETCH(double, tailSeconds);
        QFETCH(double, noise);
        const int rate = Audio::kOutputRate;
        std::vector<float> mono;
        // Appends one stretch of samples. The tone is a 220 Hz sine with the given peak; the
        // "silence" flips its sign at each sample, so its size stays at the noise level
        // throughout.
        const auto add = [&](double seconds, double level, bool tone) {
            for (int i = 0; i < int(seconds * rate); ++i)
                mono.push_back(
                    float(tone ? level * std::sin(2 * 3.14159265 * 220 * i / rate) : level * ((i % 2) ? 1 : -1)));
        };
        add(leadSeconds, noise, false);
        add(toneSeconds, 0.3, true);
        add(tailSeconds, noise, false);
        const PcmBuffer out = OpenJTalkEngine::trimmed(AudioDecoder::fromSamples(mono, 1, rate));
        if (toneSeconds == 0) {
            QVERIFY(out.isEmpty());
            return;
        }
        // Trimming only takes away: where the sound had less silence than the engine leaves, what
        // was there is expected back. With no silence at all the expected lead is 0.
        const double lead = std::min(leadSeconds, OpenJTalkEngine::kLeadMs / 1000.0);
        const double tail = std::min(tailSeconds, OpenJTalkEngine::kTailMs / 1000.0);
        // The threshold of 0.1 lies between the noise at 0.003 and the tone's peak of 0.3. The
        // sine needs about 0.25 ms to climb to it, well inside the 2 ms allowed.
        QVERIFY2(std::abs(firstAbove(out, 0.1) - lead) < 0.002, qPrintable(QString::number(firstAbove(out, 0.1))));
        QVERIFY2(std::abs(afterLastAbove(out, 0.1) - tail) < 0.002,
                 qPrintable(QString::number(afterLastAbove(out, 0.1))));
        // The total length would show a cut inside the tone, which the two edge checks alone could
        // miss.
        QVERIFY(std::abs(double(out.frames()) / rate - (lead + toneSeconds + tail)) < 0.003);
    }

    void arguments_areAListWithTheInstalledPaths()
    {
        // The preferred voice stands second on purpose: a choice that simply took the first entry
        // would fail the comparison below.
        OpenJTalkInstallation inst{
            QStringLiteral("/usr/bin/open_jtalk"),
            QStringLiteral("/dic"),
            {QStringLiteral("/v/a.htsvoice"), QStringLiteral("/v/nitech_jp_atr503_m001.htsvoice")}};
        OpenJTalkEngine engine(inst, std::make_unique<FakeOutput>());
        QVERIFY(engine.isAvailable());
        // The voice is unknown, so the installed nitech one replaces it. The speed of 150 percent
        // becomes the rate 1.50, the pitch of -3 is passed as it is, and a volume of 100 gives a
        // gain of 0.00.
        const QStringList args =
            engine.arguments({QStringLiteral("unknown"), 150, -3, 100}, QStringLiteral("/t/o.wav"));
        QCOMPARE(args,
                 QStringList({QStringLiteral("-x"), QStringLiteral("/dic"), QStringLiteral("-m"),
                              QStringLiteral("/v/nitech_jp_atr503_m001.htsvoice"), QStringLiteral("-r"),
                              QStringLiteral("1.50"), QStringLiteral("-fm"), QStringLiteral("-3"), QStringLiteral("-g"),
                              QStringLiteral("0.00"), QStringLiteral("-ow"), QStringLiteral("/t/o.wav")}));
        // Index 3 is the value after -m, the voice file. A voice that is installed is taken as
        // chosen, even beside the preferred one.
        QCOMPARE(engine.arguments({QStringLiteral("/v/a.htsvoice"), 100, 0, 50}, QString()).at(3),
                 QStringLiteral("/v/a.htsvoice"));
    }

    void incompleteInstallation_isUnavailableAndSilent()
    {
        FakeOutput* output = nullptr;
        auto out = std::make_unique<FakeOutput>();
        // The address is taken before the move, since the engine owns the output afterwards and
        // the unique_ptr here is empty.
        output = out.get();
        // Neither dictionary nor voices are given, so the engine is unavailable and speak() must
        // not even start.
        OpenJTalkEngine engine(OpenJTalkInstallation{QStringLiteral("/nonexistent/open_jtalk"), QString(), {}},
                               std::move(out));
        QVERIFY(!engine.isAvailable());
        engine.speak(kSentence);
        QVERIFY(!engine.isSpeaking());
        QVERIFY(output->played.isEmpty());
    }

    void missingProgram_endsSpeakingInSilence()
    {
        auto out = std::make_unique<FakeOutput>();
        FakeOutput* output = out.get();
        // All three parts are filled in this time, so speaking does begin, and the lack of the
        // program shows only when it is started.
        OpenJTalkEngine engine(OpenJTalkInstallation{QStringLiteral("/nonexistent/open_jtalk"),
                                                     QStringLiteral("/dic"),
                                                     {QStringLiteral("/v/a.htsvoice")}},
                               std::move(out));
        QSignalSpy spy(&engine, &SpeechEngine::speakingChanged);
        engine.speak(kSentence);
        QTRY_VERIFY(!engine.isSpeaking());
        QVERIFY(output->played.isEmpty());
        // Two changes, on and then off: a listener that waits for the end of speech is released
        // even though no sound was made.
        QCOMPARE(spy.size(), 2);
    }

    void nullEngine_isUnavailable()
    {
        NullSpeechEngine engine;
        QVERIFY(!engine.isAvailable());
        engine.speak(kSentence);
        QVERIFY(!engine.isSpeaking());
    }

    void factory_givesAnEngineThatCanSpeakOrTheNullOne()
    {
        QTemporaryDir dir;
        const auto engine = createSpeechEngine(std::make_unique<FakeOutput>(), dir.filePath(QStringLiteral("s.json")));
        QVERIFY(engine);
        // With a complete installation Open JTalk has to win. Without one, another engine that can
        // speak is accepted, and an engine that cannot must be the null one.
        if (OpenJTalkInstallation::find().isComplete())
            QCOMPARE(engine->engineName(), QStringLiteral("Open JTalk"));
        else if (!engine->isAvailable())
            QCOMPARE(engine->engineName(), NullSpeechEngine().engineName());
        // Without an output Open JTalk cannot be heard, so it is never chosen.
        const auto noOutput = createSpeechEngine(nullptr, QString());
        QVERIFY(noOutput->engineName() != QStringLiteral("Open JTalk"));
    }

    void qtFallback_reportsWhetherItCanSpeak()
    {
        const auto engine = createQtSpeechEngine();
        if (!engine)
            QSKIP("built without Qt TextToSpeech");
        if (!engine->isAvailable()) {
            // No speech-dispatcher or no voice: it must stay silent and harmless.
            engine->speak(kSentence);
            engine->stop();
            QVERIFY(!engine->isSpeaking());
            QVERIFY(engine->voices().isEmpty() || !engine->isAvailable());
            return;
        }
        QVERIFY(!engine->voices().isEmpty());
        // No check on what is heard, since this engine uses the machine's real sound. Starting and
        // stopping it must simply work.
        engine->speak(kSentence);
        engine->stop();
    }

    // Real synthesis: a short Japanese sentence gives a WAV that is audible and of a sentence's length.
    void openJTalk_synthesisesAudibleSpeech()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        OpenJTalkEngine engine(inst, std::make_unique<FakeOutput>());
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("out.wav"));
        // The WAV is read on the next line, so the call has to return with the file finished.
        QVERIFY(engine.synthesizeToFile(kSentence, VoiceSettings(), wav));
        const WavInfo info = readWav(wav);
        QVERIFY(info.valid);
        // Wide limits, because the speaking rate depends on the installed voice. They rule out an
        // empty or runaway result, and the rms limit of 300 out of 32768, about -41 dBFS, rules
        // out silence.
        QVERIFY2(info.seconds > 0.8 && info.seconds < 8.0, qPrintable(QString::number(info.seconds)));
        QVERIFY2(info.rms > 300, qPrintable(QString::number(info.rms)));

        // Faster speech is shorter.
        const QString fast = dir.filePath(QStringLiteral("fast.wav"));
        // An empty voice leaves the choice to the engine. Double speed should come near half the
        // length; 0.75 leaves a margin.
        QVERIFY(engine.synthesizeToFile(kSentence, {QString(), 200, 0, 100}, fast));
        QVERIFY(readWav(fast).seconds < info.seconds * 0.75);
        // Nothing to say: no file to play.
        QVERIFY(
            !engine.synthesizeToFile(QStringLiteral("。、"), VoiceSettings(), dir.filePath(QStringLiteral("p.wav"))));
    }

    void openJTalk_speaksEachSentenceThenEnds()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        auto out = std::make_unique<FakeOutput>();
        FakeOutput* output = out.get();
        OpenJTalkEngine engine(inst, std::move(out));
        // Connected before speak(), because the first change is already made when that call
        // returns.
        QSignalSpy spy(&engine, &SpeechEngine::speakingChanged);
        engine.speak(QStringLiteral("次は、市役所前です。お降りの方は、お知らせください。"));
        QVERIFY(engine.isSpeaking()); // at once, while the first sentence is synthesised
        QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), 1, 20000);
        QVERIFY(output->playedInfo[0].valid);
        QVERIFY(output->playedInfo[0].rms > 300);
        QVERIFY(engine.isSpeaking());
        // The engine is waiting for the end of the first sentence; without this call the second
        // one would not be played.
        output->end();
        QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), 2, 20000);
        QVERIFY(output->playedInfo[1].valid);
        // The voice at once, without open_jtalk's lead-in; the next sentence after a short pause.
        const double firstVoiced = firstAbove(output->played[0], kVoiced);
        QVERIFY2(firstVoiced >= 0 && firstVoiced < 0.1, qPrintable(QString::number(firstVoiced)));
        const double tail = afterLastAbove(output->played[0], kVoiced);
        QVERIFY(tail < 0.2);
        // From the last voiced sample of one sentence to the first of the next: a speaker's pause
        // between sentences, longer than the comma's inside one.
        const double pause = tail + firstAbove(output->played[1], kVoiced);
        qInfo() << "pause between sentences" << pause;
        QVERIFY2(pause >= 0.45 && pause <= 0.6, qPrintable(QString::number(pause)));
        output->end();
        QTRY_VERIFY(!engine.isSpeaking());
        // One change to speaking and one back for the whole text: the gap between the sentences
        // must not show up as an end.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[1].at(0).toBool(), false);
        QVERIFY(QDir(engine.temporaryFolder()).entryList(QDir::Files).isEmpty());
    }

    void openJTalk_preparedSentence_isPlayedAtOnce()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        auto out = std::make_unique<FakeOutput>();
        FakeOutput* output = out.get();
        OpenJTalkEngine engine(inst, std::move(out));
        const QString text = QStringLiteral("次は、市役所前です。お降りの方は、お知らせください。");
        engine.prepare(text);
        QVERIFY(output->played.isEmpty()); // nothing heard yet
        // Ready means made for this text and these settings together, which is why both are given.
        QTRY_VERIFY_WITH_TIMEOUT(engine.isReady(text, engine.settings()), 30000);
        QVERIFY(output->played.isEmpty());
        engine.speak(text);
        // A plain compare, not a waiting one: the event loop has not run since speak(), so the
        // sound can only come from what was prepared.
        QCOMPARE(output->played.size(), 1); // from speak() itself
        QVERIFY(output->playedInfo[0].rms > 300);
        output->end();
        QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), 2, 20000);
        output->end();
        QTRY_VERIFY(!engine.isSpeaking());
        QVERIFY(QDir(engine.temporaryFolder()).entryList(QDir::Files).isEmpty());

        // Another text: the prepared sentence is not used.
        engine.prepare(QStringLiteral("発車します。"));
        QTRY_VERIFY_WITH_TIMEOUT(engine.isReady(QStringLiteral("発車します。"), engine.settings()), 30000);
        engine.speak(QStringLiteral("あ"));
        // Right after speak() nothing new may have been played. A third sound here would be the
        // prepared text passed off as the new one.
        QCOMPARE(output->played.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), 3, 20000);
        QVERIFY(output->playedInfo[2].seconds < 1.0);
        output->end();
        QTRY_VERIFY(!engine.isSpeaking());
        QVERIFY(QDir(engine.temporaryFolder()).entryList(QDir::Files).isEmpty());
    }

    void openJTalk_cache_hitPlaysFromMemory_missAfterAVoiceChangeFallsBack()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        auto out = std::make_unique<FakeOutput>();
        FakeOutput* output = out.get();
        OpenJTalkEngine engine(inst, std::move(out));
        const QString next = QStringLiteral("次は、市役所前です。");
        const QString previous = QStringLiteral("次は、駅前です。");
        // Two texts are kept at once, and the later one in the list is spoken first, so the order
        // of the request does not decide what can be played.
        engine.prefetch({next, previous});
        QTRY_VERIFY_WITH_TIMEOUT(engine.isReady(next, engine.settings()) && engine.isReady(previous, engine.settings()),
                                 30000);
        QCOMPARE(engine.runningSyntheses(), 0);
        // A hit: heard from speak() itself, no process started.
        engine.speak(previous);
        QCOMPARE(output->played.size(), 1);
        QCOMPARE(engine.runningSyntheses(), 0);
        output->end();
        QTRY_VERIFY(!engine.isSpeaking());

        // Another voice setting: what was made no longer fits, and the text is made anew.
        VoiceSettings faster = engine.settings();
        faster.speed = 150;
        engine.setSettings(faster);
        QVERIFY(!engine.isReady(next, engine.settings()));
        // The default settings must miss too: what was made before the change is not kept beside
        // the new setting.
        QVERIFY(!engine.isReady(next, VoiceSettings()));
        engine.speak(next);
        // Still the one sound from before, since the text has to be synthesised again for the new
        // speed. The second sound follows once that is done.
        QCOMPARE(output->played.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), 2, 30000);
        QVERIFY(output->playedInfo[1].rms > 300);
        output->end();
        QTRY_VERIFY(!engine.isSpeaking());
        QVERIFY(engine.isReady(next, engine.settings())); // kept for the next time

        engine.dropCache();
        QVERIFY(!engine.isReady(next, engine.settings()));
    }

    void openJTalk_eachSentence_comesAtTheSameLoudness()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        auto out = std::make_unique<FakeOutput>();
        FakeOutput* output = out.get();
        OpenJTalkEngine engine(inst, std::move(out));
        // A short call, a long announcement, and one at half volume (6 dB under the others).
        const struct
        {
            QString text;
            int volume;
        } cases[] = {{QStringLiteral("発車します。"), 100},
                     {QStringLiteral("お降りの方は、お近くのボタンでお知らせください。"), 100},
                     {QStringLiteral("次は、県立中央病院前です。"), 50}};
        QList<double> levels;
        for (const auto& c : cases) {
            engine.setSettings({QString(), 100, 0, c.volume});
            engine.speak(c.text);
            // Each case is a single sentence, so one more sound than the levels measured so far is
            // expected in each round.
            QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), levels.size() + 1, 30000);
            // Takes the chosen volume back out of the measured loudness. At 50 the term is 20 *
            // log10(0.5), about -6 dB, so a sound 6 dB under the target comes out at the target,
            // and one limit serves all three cases.
            levels.append(Loudness::integrated(output->played.last()) - 20.0 * std::log10(c.volume / 100.0));
            output->end();
            QTRY_VERIFY(!engine.isSpeaking());
        }
        for (const double lufs : levels)
            QVERIFY2(std::abs(lufs - Loudness::kTargetLufs) < 0.5, qPrintable(QString::number(lufs)));
    }

    void openJTalk_stopEndsSynthesisAndPlayback_data()
    {
        QTest::addColumn<bool>("duringPlayback");
        QTest::newRow("during synthesis") << false;
        QTest::newRow("during playback") << true;
    }

    void openJTalk_stopEndsSynthesisAndPlayback()
    {
        QFETCH(bool, duringPlayback);
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        auto out = std::make_unique<FakeOutput>();
        FakeOutput* output = out.get();
        OpenJTalkEngine engine(inst, std::move(out));
        // Three sentences, so that work is still left to cancel even while the first one is being
        // played.
        engine.speak(QStringLiteral("次は、市役所前です。お降りの方は、お知らせください。終点、車庫前です。"));
        if (duringPlayback)
            QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), 1, 20000);
        engine.stop();
        QVERIFY(!engine.isSpeaking());
        QVERIFY(!output->isPlaying());
        // Exactly one stop reaches the output, in both rows: speak() on an idle engine does not
        // send one of its own.
        QCOMPARE(output->stops, 1);
        // The runs are killed and cleaned up in the background, without a wait in stop().
        QTRY_COMPARE_WITH_TIMEOUT(engine.runningSyntheses(), 0, 20000);
        QTRY_VERIFY(QDir(engine.temporaryFolder()).entryList(QDir::Files).isEmpty());
        // Nothing of the stopped text comes later.
        const qsizetype played = output->played.size();
        // Gives results that were already queued the chance to arrive, which is when a forgotten
        // sentence would be played.
        QCoreApplication::processEvents();
        QCOMPARE(output->played.size(), played);
        QVERIFY(!engine.isSpeaking());
    }

    void openJTalk_beginShutdown_killsEveryRunAtOnce_andTheEndWaitsForThem()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        auto out = std::make_unique<FakeOutput>();
        FakeOutput* output = out.get();
        // Held by pointer so that the test can destroy the engine itself and look at the processes
        // and the folder afterwards.
        auto engine = std::make_unique<OpenJTalkEngine>(inst, std::move(out));
        // One text being said and two kept ready: several runs at the same time.
        engine->prefetch({QStringLiteral("終点、車庫前です。"), QStringLiteral("発車します。ご注意ください。")});
        engine->speak(QStringLiteral("次は、市役所前です。お降りの方は、お知らせください。"));
        QList<qint64> pids;
        // The runs are QProcess children of the engine itself. Those not running are left out, as
        // they have no process to watch.
        for (const QProcess* process : engine->findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
            if (process->state() != QProcess::NotRunning)
                pids.append(process->processId());
        }
        // With fewer than two runs the test could not tell killing them all from killing one.
        QVERIFY2(pids.size() >= 2, qPrintable(QString::number(pids.size())));
        const QString folder = engine->temporaryFolder();

        engine->beginShutdown();
        QVERIFY(!engine->isSpeaking());
        // Every run is killed, without the event loop or a wait of the engine's: each becomes a
        // zombie whose status (/proc's field 52, as waitpid gives it) is the kill's, not an exit.
        const auto fields = [](qint64 pid) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return QList<QByteArray>();
            const QByteArray line = stat.readAll().trimmed();
            // The program's name stands in brackets and may contain spaces, so the split starts
            // after the last closing one. Index 0 is then field 3, and field 52 is at 52 - 3 = 49.
            return line.mid(line.lastIndexOf(')') + 2).split(' '); // from field 3, the state
        };
        // Gives '?' when the stat file is gone, which is how a process that has been reaped shows.
        const auto state = [&](qint64 pid) {
            const QList<QByteArray> f = fields(pid);
            return f.isEmpty() ? '?' : f.at(0).at(0);
        };
        // One clock for all the processes: the 10 seconds are shared, not granted anew for each.
        QElapsedTimer clock;
        clock.start();
        for (const qint64 pid : pids) {
            // Sleeps instead of using a QTRY macro, which would run the event loop. QProcess could
            // then reap the child, and the zombie with its status would be gone before it is read.
            while (state(pid) != 'Z' && clock.elapsed() < 10000)
                QThread::msleep(1);
            QCOMPARE(state(pid), 'Z');
            const QList<QByteArray> f = fields(pid);
            QVERIFY(f.size() > 49);
            // The low seven bits of the status hold the signal that ended the process. They are 0
            // after a normal exit, so a run that finished by itself would not pass.
            QCOMPARE(f.at(49).toInt() & 0x7f, SIGKILL);
        }
        // Nothing of them is played; the end reaps them and takes the temporary folder with it.
        const qsizetype played = output->played.size();
        QCoreApplication::processEvents();
        QCOMPARE(output->played.size(), played);
        // The destructor has to wait for the killed runs: right after it, without any retry, their
        // entries and the temporary folder must be gone.
        engine.reset();
        for (const qint64 pid : pids)
            QCOMPARE(state(pid), '?');
        QVERIFY(!QFileInfo::exists(folder));
    }

    void openJTalk_newTextEndsTheOldOne()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        auto out = std::make_unique<FakeOutput>();
        FakeOutput* output = out.get();
        OpenJTalkEngine engine(inst, std::move(out));
        engine.speak(QStringLiteral("発車します。ご注意ください。"));
        QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), 1, 20000);
        const double firstLength = output->playedInfo[0].seconds;
        // Spoken while the first sentence still counts as playing, since end() has not been
        // called. The engine must stop it by itself and drop the second sentence of the old text.
        engine.speak(QStringLiteral("あ"));
        QTRY_COMPARE_WITH_TIMEOUT(output->played.size(), 2, 20000);
        QVERIFY(output->playedInfo[1].seconds < firstLength); // the new, short text, not "ご注意ください"
        output->end();
        QTRY_VERIFY(!engine.isSpeaking());
        // Counted again after the end, because a leftover sentence of the old text would have come
        // as a third sound.
        QCOMPARE(output->played.size(), 2);
    }

    void openJTalk_anOutputThatCannotPlayEndsInSilence()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        auto out = std::make_unique<FakeOutput>();
        out->playable = false;
        FakeOutput* output = out.get();
        OpenJTalkEngine engine(inst, std::move(out));
        engine.speak(QStringLiteral("次は、市役所前です。お降りの方は、お知らせください。"));
        QTRY_VERIFY_WITH_TIMEOUT(!engine.isSpeaking(), 20000);
        // Both sentences were offered although the first was refused, and end() was never called:
        // a refusal moves the engine on, or it would wait for an end that cannot come.
        QCOMPARE(output->played.size(), 2);
        QVERIFY(QDir(engine.temporaryFolder()).entryList(QDir::Files).isEmpty());
    }

    void dialog_showsTheEnginesSettings_andOkKeepsTheChoice()
    {
        QTemporaryDir dir;
        DialogEngine engine;
        engine.useConfigFile(dir.filePath(QStringLiteral("speech.json")));
        engine.setSettings({QStringLiteral("b"), 120, 2, 80});
        VoiceDialog dialog(engine, QStringLiteral("音声の調節"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("音声の調節"));
        QCOMPARE(dialog.voiceBox()->count(), 2);
        QCOMPARE(dialog.voiceBox()->currentText(), QStringLiteral("Voice B"));
        QCOMPARE(dialog.speedSlider()->value(), 120);
        QCOMPARE(dialog.pitchSlider()->value(), 2);
        QCOMPARE(dialog.volumeSlider()->value(), 80);

        // All four controls get a value other than the engine's, so one that is not read back
        // shows in the comparisons below.
        dialog.voiceBox()->setCurrentIndex(0);
        dialog.speedSlider()->setValue(90);
        dialog.pitchSlider()->setValue(-5);
        dialog.volumeSlider()->setValue(40);
        QTest::mouseClick(dialog.testButton(), Qt::LeftButton);
        const VoiceSettings chosen{QStringLiteral("a"), 90, -5, 40};
        QCOMPARE(engine.said, QStringList{VoiceDialog::sampleText()});
        // The sample is spoken with the values now in the dialog and not with the engine's
        // settings, which still hold the old speed of 120.
        QCOMPARE(engine.saidWith, chosen);
        QCOMPARE(engine.settings().speed, 120); // testing does not keep anything

        dialog.accept();
        QCOMPARE(engine.settings(), chosen);
        QCOMPARE(VoiceConfig::load(engine.configFile()), chosen);
        QVERIFY(!engine.isSpeaking()); // the sample ends with the dialog
    }

    void dialog_cancelKeepsTheOldSettings()
    {
        DialogEngine engine;
        engine.setSettings({QStringLiteral("a"), 100, 0, 100});
        VoiceDialog dialog(engine, QStringLiteral("音声の調節"));
        dialog.speedSlider()->setValue(200);
        // The slider already stands at 200; rejecting must leave the engine's speed where it was.
        dialog.reject();
        QCOMPARE(engine.settings().speed, 100);
    }

    void dialog_openForReturnsAtOnce()
    {
        QWidget owner;
        DialogEngine engine;
        // The QPointer turns null when the dialog is destroyed, which is what the last check waits
        // for. A plain pointer would dangle there.
        QPointer<VoiceDialog> dialog = VoiceDialog::openFor(engine, &owner, QStringLiteral("音声の調節"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // Window modal blocks the owner's window only, so the call can return at once and the
        // program goes on.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        dialog->reject();
        QTRY_VERIFY(!dialog); // deletes itself on close
    }
};

// Supplies main() with the application object that the widgets and the waits on the event loop
// need. The moc output is included below it because a class with Q_OBJECT defined in a source file
// needs that output in the same file.
QTEST_MAIN(SpeechTest)
#include "test_speech.moc"
