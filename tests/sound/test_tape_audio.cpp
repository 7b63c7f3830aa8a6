// SPDX-License-Identifier: MIT
// An announcement heard: "送り" on a real route file, Open JTalk, and the media layer writing
// through SDL's disk driver; the written output must hold the spoken sentence.
#include "sound/tape.h"

#include "platform/base/text.h"
#include "platform/media/audio_decoder.h"
#include "platform/media/media.h"
#include "platform/media/speech.h"
#include "platform/media/speech_openjtalk.h"
#include "tests/sound/tape_fakes.h"
#include "tests/support/disk_audio.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

namespace {

// Keeps what the engine would play; every sound ends at once.
class CaptureOutput : public SpeechOutput
{
public:
    // The list is held by reference, so it must outlive this output and the engine that owns it.
    explicit CaptureOutput(QList<PcmBuffer>& played) : m_played(played) {}
    bool play(const PcmBuffer& pcm) override
    {
        // The sound is stored before its end is reported, so anything that notifyFinished() sets
        // off already finds it in the list.
        m_played.append(pcm);
        notifyFinished();
        return true;
    }
    void stop() override {}
    // Always false, because play() has reported the end before it returns.
    bool isPlaying() const override { return false; }

private:
    QList<PcmBuffer>& m_played;
};

bool writeSjis(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Each line gets its own CR LF, the last one too. The file is closed when it goes out of scope
    // on return, so callers can hand the path on at once.
    for (const QString& line : lines)
        file.write(Sjis::encode(line) + "\r\n");
    return true;
}

using DiskAudio::written;

/// The longest run of 10 ms windows below -40 dBFS between the first and the last sample above
/// -34 dBFS, in seconds.
double longestPause(const std::vector<float>& stereo)
{
    // 0.02 of full scale is about -34 dBFS; the 0.01 used for quiet windows below is -40 dBFS.
    const auto voiced = [](float v) { return std::abs(v) > 0.02f; };
    const auto first = std::find_if(stereo.begin(), stereo.end(), voiced) - stereo.begin();
    // Counting back from the end gives the index one past the last voiced sample. With no voiced
    // sample at all, first is the size and last is 0, so the loop does not run and the result is
    // 0.
    const auto last = stereo.rend() - std::find_if(stereo.rbegin(), stereo.rend(), voiced);
    // Counted in floats, not frames: at a rate of 48000, for example, 10 ms would be 480 frames
    // and so 960 floats. Being even, a window holds as many left as right samples even when it
    // starts on a right one.
    constexpr qsizetype kWindow = qsizetype{Audio::kOutputRate / 100} * 2;
    qsizetype run = 0;
    qsizetype longest = 0;
    // A rest shorter than one window before the last voiced sample is not measured.
    for (qsizetype start = first; start + kWindow <= last; start += kWindow) {
        double sum = 0;
        for (qsizetype i = start; i < start + kWindow; ++i)
            sum += double(stereo[std::size_t(i)]) * stereo[std::size_t(i)];
        // The level is the RMS over both channels. One window at or above the limit sets the run
        // back to 0, so separate pauses never add up.
        run = std::sqrt(sum / kWindow) < 0.01 ? run + kWindow : 0;
        longest = std::max(longest, run);
    }
    // Halved because the run counts both channels: 49 quiet windows in a row come out as 0.49 s.
    return double(longest) / 2 / Audio::kOutputRate;
}

} // namespace

// Two tests play through the real media layer and measure the file SDL wrote; the one on readings
// swaps in CaptureOutput and compares samples exactly. Without Open JTalk all three are skipped,
// not failed.
class TapeAudioTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points the standard paths at separate test locations, away from the user's own
    // files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void sentences_followEachOtherAfterAShortPause()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        QTemporaryDir dir;
        QVERIFY(
            writeSjis(dir.filePath(QStringLiteral("1tp.csv")), {QStringLiteral("発車します。ご注意ください。,0,0")}));
        QStringList log;
        FakeTapeHost host(log);
        {
            Media media;
            // Declared after the media, so the tape is destroyed first; both are gone before the
            // written file is read.
            mdlQ_Tape::Tape tape(host, media);
            tape.InitTape();
            QVERIFY(tape.TapeAvailable());
            tape.LoadTapeData(dir.path() + QDir::separator(), QStringLiteral("1"));
            tape.cmdTapeNext_Click();
            // The macro keeps processing events while it waits. Had nothing been spoken, the wait
            // would end at once, but silence measures as a pause of 0 and fails the range below.
            QTRY_VERIFY_WITH_TIMEOUT(!tape.TapeVoice()->isSpeaking(), 30000);
        }
        // Open JTalk alone leaves about 1.1 s between two sentences of their own files, and 0.49 s
        // at a comma inside one; a speaker pauses a little longer between sentences than there.
        const double pause = longestPause(written());
        qInfo() << "pause between sentences" << pause;
        // The lower bound lies just under the 0.49 s of a comma, and the upper one far enough
        // under 1.1 s that an unshortened gap fails.
        QVERIFY2(pause >= 0.45 && pause <= 0.6, qPrintable(QString::number(pause)));
    }

    void readings_makeTheEngineSayTheKana()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        QTemporaryDir dir;
        QVERIFY(writeSjis(dir.filePath(QStringLiteral("1tp.csv")), {QStringLiteral("母恋です。,0,0")}));
        // Maps the written form to its reading. It lies beside the route file and is there before
        // the directory is loaded.
        QVERIFY(writeSjis(dir.filePath(QStringLiteral("yomi.csv")), {QStringLiteral("母恋,ぼこい")}));
        QStringList log;
        FakeTapeHost host(log);
        FakeTapeSound sound(log);
        QList<PcmBuffer> played;
        // The factory captures inst and played by reference; both are declared before the tape and
        // so outlive it.
        mdlQ_Tape::Tape tape(host, sound, [&] {
            return std::make_unique<OpenJTalkEngine>(inst, std::make_unique<CaptureOutput>(played));
        });
        tape.InitTape();
        QVERIFY(tape.TapeAvailable());
        tape.LoadTapeData(dir.path() + QDir::separator(), QStringLiteral("1"));
        tape.cmdTapeNext_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!tape.TapeVoice()->isSpeaking(), 20000);
        // One sentence gives one buffer. This is checked before played[0] is used below.
        QCOMPARE(played.size(), 1);

        // The same samples as a synthesis of the kana, and not those of the written form (which the
        // dictionary reads ははこい).
        const OpenJTalkEngine direct(inst, std::make_unique<CaptureOutput>(played));
        // Uses the tape's own voice settings and volume, so the text is the one thing that can
        // differ. A failed synthesis gives an empty vector.
        const auto synthesis = [&](const QString& text) {
            const QString wav = dir.filePath(QStringLiteral("direct.wav"));
            return direct.synthesizeToFile(text, tape.TapeVoice()->settings(), wav)
                       ? OpenJTalkEngine::forPlayback(AudioDecoder::decodeFile(wav),
                                                      tape.TapeVoice()->settings().volume)
                             .samples
                       : std::vector<int16_t>();
        };
        const std::vector<int16_t> kana = synthesis(QStringLiteral("ぼこいです。"));
        // Rules out a failed synthesis, whose empty result would match an empty recording.
        QVERIFY(!kana.empty());
        QVERIFY(played[0].samples == kana);
        QVERIFY(played[0].samples != synthesis(QStringLiteral("母恋です。")));
    }

    void nextAnnouncement_isHeardOnTheSpeechVoice()
    {
        // The driver is chosen by the environment before the program starts; with another one, the
        // file read below would not hold this output.
        QCOMPARE(qEnvironmentVariable("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        if (!OpenJTalkInstallation::find().isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("1tp.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Sjis::encode(QStringLiteral("次は、市役所前です。,1,0\r\n")));
        file.close();

        QStringList log;
        FakeTapeHost host(log);
        {
            Media media;
            QVERIFY(media.isAvailable());
            mdlQ_Tape::Tape tape(host, media);
            tape.InitTape();
            QVERIFY(tape.TapeAvailable());
            tape.LoadTapeData(dir.path() + QDir::separator(), QStringLiteral("1"));
            tape.cmdTapeNext_Click();
            // The row's first flag is 1, so the announcement also has to press the host's button.
            QCOMPARE(log.last(), QStringLiteral("Command2_Click(1)"));
            // Without this check the wait below would pass at once if speech had never started.
            QVERIFY(tape.TapeVoice()->isSpeaking());
            QTRY_VERIFY_WITH_TIMEOUT(!tape.TapeVoice()->isSpeaking(), 30000);
        }

        // Interleaved float stereo at the mixer's rate.
        QFile out(qEnvironmentVariable("SDL_DISKAUDIOFILE"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        // A frame is two 4-byte floats; an incomplete one at the end is dropped.
        const qsizetype frames = bytes.size() / 8;
        qsizetype loud = 0;
        double sum = 0;
        for (qsizetype i = 0; i < frames; ++i) {
            float left = 0;
            // Copied out because the bytes are not an array of floats that could be read in place.
            std::memcpy(&left, bytes.constData() + i * 8, 4);
            sum += double(left) * left;
            loud += std::abs(left) > 0.02f;
        }
        // One channel is counted, so the frames are divided by the rate alone, without the halving
        // in longestPause().
        const double loudSeconds = double(loud) / Audio::kOutputRate;
        // The sentence lasts about 1.5 s; its voiced parts most of that.
        QVERIFY2(loudSeconds > 0.4 && loudSeconds < 10.0, qPrintable(QString::number(loudSeconds)));
        // The mean covers the silent frames too. The maximum with 1 avoids dividing by zero for an
        // empty file.
        QVERIFY(std::sqrt(sum / double(std::max<qsizetype>(frames, 1))) > 0.01);
    }
};

QTEST_MAIN(TapeAudioTest)
#include "test_tape_audio.moc"
