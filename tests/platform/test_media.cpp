// SPDX-License-Identifier: MIT
// The media layer through SDL's disk driver: what reaches the output, and how plays wait.
#include "platform/media/audio_mixer.h"
#include "platform/media/media.h"
#include "tests/platform/sound_fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <functional>

using namespace SoundFixtures;

namespace {

/// The left channel of what the disk driver wrote (interleaved float stereo).
std::vector<float> writtenLeft()
{
    // With the variable unset the name is empty, the open fails and the result is an empty vector.
    QFile file(qEnvironmentVariable("SDL_DISKAUDIOFILE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // A frame is two 4-byte floats, so 8 bytes; the division drops an incomplete frame at the end.
    // The left sample of frame i starts at byte i * 8: frame 3 is read from byte 24.
    std::vector<float> left(std::size_t(bytes.size()) / 8);
    for (std::size_t i = 0; i < left.size(); ++i)
        std::memcpy(&left[i], bytes.constData() + i * 8, 4);
    return left;
}

// Counts samples within `tolerance` of `value`, bounds included. The tests use constant levels, so
// this count is the number of frames for which a given sound, or a given sum of sounds, was heard.
qsizetype countNear(const std::vector<float>& samples, float value, float tolerance = 1e-4f)
{
    return std::count_if(samples.begin(), samples.end(), [=](float v) { return std::abs(v - value) <= tolerance; });
}

// Frames per second of the output. As a qsizetype it keeps sums such as kRate * 35 / 10 in whole
// frames, multiplied before they are divided.
constexpr qsizetype kRate = Audio::kOutputRate;

// Both channels hold `value`, which reaches the output as value / 32768: 4096 gives 0.125 and
// 16384 gives 0.5.
PcmBuffer constantPcm(int16_t value, double seconds)
{
    PcmBuffer pcm;
    // The cast cuts to whole frames before the doubling, so the sample count stays even and left
    // and right stay paired.
    pcm.samples.assign(std::size_t(seconds * kRate) * 2, value);
    return pcm;
}

/// An organ chord held for `seconds` in notes of half a second: sound all the way, no decay.
QByteArray organMidi(double seconds)
{
    QByteArray ev;
    ev.append(varLen(0)).append("\xC0\x13", 2); // church organ
    // A part of a half second is dropped: 0.5 s gives one note, 4 s gives eight.
    const int notes = int(seconds * 2);
    for (int i = 0; i < notes; ++i) {
        // Cycles through five neighbouring keys, 0x3C to 0x40, so each note differs from the one
        // before it. The next note starts with a delta of 0 after the release, which leaves no gap
        // between them.
        const char key = char(0x3C + (i % 5));
        ev.append(varLen(0)).append("\x90").append(key).append("\x64");
        ev.append(varLen(480)).append("\x80").append(key).append("\x40"); // 480 ticks: 0.5 s at 120 bpm
    }
    return midiImage(ev);
}

/// First and last frame of `samples` above `level`; -1 when none.
std::pair<qsizetype, qsizetype> audibleSpan(const std::vector<float>& samples, float level = 0.01f)
{
    const auto loud = [level](float v) { return std::abs(v) > level; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end())
        return {-1, -1};
    // The forward search found a loud sample, so this one finds one too. Turning the reverse
    // iterator into an index needs the -1: of 10 samples with the last loud one at index 7, rend()
    // - last is 8.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return {first - samples.begin(), samples.rend() - last - 1};
}

/// The longest run of 10 ms windows between `from` and `to` whose RMS is below `level`, in frames.
qsizetype longestQuiet(const std::vector<float>& samples, qsizetype from, qsizetype to, double level = 0.003)
{
    constexpr qsizetype kWindow = kRate / 100;
    qsizetype run = 0;
    qsizetype longest = 0;
    for (qsizetype start = from; start + kWindow <= to; start += kWindow) {
        double sum = 0;
        for (qsizetype i = start; i < start + kWindow; ++i)
            sum += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
        // One window at or above the level ends the run and starts it again at 0, so a result of 0
        // means that no window was quiet.
        run = std::sqrt(sum / kWindow) < level ? run + kWindow : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

/// Counts the output's frames whose left sample passes `test`, on the audio thread, so a test can
/// wait until a sound has really reached the device instead of for a fixed time.
class OutputWatch
{
public:
    // The members are initialised before the body runs, so the counters are ready when the audio
    // thread makes its first call. The tap keeps a pointer to this object.
    OutputWatch(Media& media, std::function<bool(float)> test) : m_media(media), m_test(std::move(test))
    {
        m_media.setOutputTap([this](const float* out, int frames) {
            // Number of the first frame of this block, counted from the start of the watch. Adding
            // i gives a position on the same scale as frames(), which lets a test subtract one
            // from the other.
            const qsizetype at = m_frames.load();
            int n = 0;
            for (int i = 0; i < frames; ++i) {
                // Samples are interleaved, so frame i has its left sample at 2 * i.
                if (m_test(out[2 * std::size_t(i)])) {
                    ++n;
                    m_last = at + i;
                }
            }
            m_count += n;
            m_frames += frames;
        });
    }
    // The audio thread goes on rendering until the media is gone; the mixer calls the tap under its
    // lock, so once this returns no call can reach the watch any more.
    ~OutputWatch() { m_media.setOutputTap({}); }
    // A copy or a move would leave the tap pointing at the old object.
    Q_DISABLE_COPY_MOVE(OutputWatch)

    /// Frames that passed the test.
    qsizetype count() const { return m_count.load(); }
    /// Frames handed to the device so far, and the last that passed (-1: none).
    qsizetype frames() const { return m_frames.load(); }
    qsizetype last() const { return m_last.load(); }

private:
    // The media must outlive the watch, whose destructor still calls it; the tests declare the
    // watch after the media, so it is destroyed first.
    Media& m_media;
    std::function<bool(float)> m_test;
    // Atomic because the audio thread writes these while the test thread polls them.
    std::atomic<qsizetype> m_count = 0;
    std::atomic<qsizetype> m_frames = 0;
    std::atomic<qsizetype> m_last = -1;
};

/// The largest difference between neighbouring samples from `from` on.
float largestStep(const std::vector<float>& samples, qsizetype from = 1)
{
    float step = 0;
    // Starts at 1 at the earliest, since each sample is compared with the one before it. Without
    // two samples to compare the result is 0, so a caller should also check that something was
    // written.
    for (std::size_t i = std::size_t(std::max<qsizetype>(from, 1)); i < samples.size(); ++i)
        step = std::max(step, std::abs(samples[i] - samples[i - 1]));
    return step;
}

} // namespace

// Most tests play through a Media inside a block of their own, let the block end it and then
// examine the samples the disk driver wrote. Others follow the live output with an OutputWatch, or
// check just signals, return values and elapsed time. Waiting for a signal or a frame count, with
// long timeouts, keeps the tests independent of the speed of the machine.
class MediaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The driver has to be chosen in the environment before the run; with another one
        // writtenLeft() would have no output to read.
        QCOMPARE(qEnvironmentVariable("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        m_quarter = m_dir.filePath(QStringLiteral("quarter 1s.wav"));
        QVERIFY(writeFile(m_quarter, constantWav(0.25, 1.0)));
    }

    void differentAliases_overlapAndSum()
    {
        {
            // The block ends the Media, and with it the audio device, before the driver's file is
            // read below.
            Media media;
            QVERIFY(media.isAvailable());
            QSignalSpy finished(&media, &Media::finished);
            QVERIFY(media.open(m_quarter, MediaType::WaveAudio, QStringLiteral("905S1")));
            // The speech voice: samples of its own under an alias apart from the channels.
            QVERIFY(media.openPcm(constantPcm(4096, 1.0), QStringLiteral("905Voice")));
            QVERIFY(media.play(QStringLiteral("905S1"), PlayMode::NoWait));
            QVERIFY(media.play(QStringLiteral("905Voice"), PlayMode::NoWait));
            // Each alias reports its own end, so two signals mean that both sounds have run out.
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        }
        const std::vector<float> out = writtenLeft();
        // 0.25 + 0.125 for (nearly) the whole second: the two sounded together.
        QVERIFY2(countNear(out, 0.375f) > kRate * 8 / 10, qPrintable(QString::number(countNear(out, 0.375f))));
        // Nothing may lie above the sum of the two, as it would if one of them were mixed in
        // twice.
        QCOMPARE(std::count_if(out.begin(), out.end(), [](float v) { return v > 0.3751f; }), 0);
    }

    void newSoundOnAlias_cutsTheOldOff()
    {
        const QString longQuarter = m_dir.filePath(QStringLiteral("quarter 4s.wav"));
        const QString shortEighth = m_dir.filePath(QStringLiteral("eighth.wav"));
        QVERIFY(writeFile(longQuarter, constantWav(0.25, 4.0)));
        QVERIFY(writeFile(shortEighth, constantWav(0.125, 0.3, 22050)));
        QStringList finishedAliases;
        {
            Media media;
            connect(&media, &Media::finished, this, [&](const QString& alias) { finishedAliases << alias; });
            // Follows the first sound alone, so that the second is opened only after a tenth of a
            // second of the first has been rendered.
            const OutputWatch quarter(media, [](float v) { return std::abs(v - 0.25f) <= 1e-4f; });
            QVERIFY(media.open(longQuarter, MediaType::WaveAudio, QStringLiteral("905S2")));
            QVERIFY(media.play(QStringLiteral("905S2"), PlayMode::NoWait));
            QTRY_VERIFY_WITH_TIMEOUT(quarter.count() > kRate / 10, 20000);
            QVERIFY(media.open(shortEighth, MediaType::WaveAudio, QStringLiteral("905S2")));
            QVERIFY(media.play(QStringLiteral("905S2"), PlayMode::NoWait));
            // Two plays but one signal: the sound that was cut off does not report an end. A
            // second entry would show up in the list compared at the end.
            QTRY_COMPARE_WITH_TIMEOUT(finishedAliases.size(), 1, 20000);
            QVERIFY(!media.isPlaying(QStringLiteral("905S2")));
        }
        const std::vector<float> out = writtenLeft();
        QVERIFY(countNear(out, 0.25f) > 0);
        // The whole file would give 4 s of this level; fewer than 3.5 s shows that it was stopped
        // early.
        QVERIFY2(countNear(out, 0.25f) < kRate * 35 / 10, "the first sound was cut off");
        // 0.25 + 0.125: this level would mean that the old sound went on at full strength under
        // the new one.
        QCOMPARE(countNear(out, 0.375f), 0);
        // The second plays whole: 0.3 s, the first fading out over its first frames.
        const qsizetype second = countNear(out, 0.125f, 0.002f);
        // While the old sound fades, the sum is off 0.125 and those frames are not counted, so the
        // lower bound gives way by the length of the fade. The 64 frames are slack on either side.
        QVERIFY2(second > kRate * 3 / 10 - AudioMixer::kFadeFrames - 64 && second < kRate * 3 / 10 + 64,
                 qPrintable(QString::number(second)));
        QCOMPARE(finishedAliases, QStringList{QStringLiteral("905S2")});
    }

    void cut_fadesOutWithoutAStep_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("stop") << QStringLiteral("stop");
        QTest::newRow("close") << QStringLiteral("close");
        QTest::newRow("close all") << QStringLiteral("closeAll");
        QTest::newRow("new sound on the alias") << QStringLiteral("replay");
        QTest::newRow("played again") << QStringLiteral("again");
    }

    void cut_fadesOutWithoutAStep()
    {
        QFETCH(QString, action);
        const QString alias = QStringLiteral("905Voice");
        // Half of full scale held, after a rise of its own: the worst case for a cut.
        PcmBuffer held = constantPcm(16384, 3.0);
        // Rises over 2000 frames by about 8 units a frame, which is 0.00025 at the output, far
        // below the limit of 0.005 checked at the end. The start of the sound therefore cannot be
        // taken for a bad cut.
        for (qsizetype f = 0; f < 2000; ++f)
            held.samples[std::size_t(2 * f)] = held.samples[std::size_t(2 * f + 1)] = int16_t(16384 * f / 2000);
        {
            Media media;
            // Passes once the rise is almost over: 0.49 is reached near frame 1960 of the 2000.
            const OutputWatch loud(media, [](float v) { return v > 0.49f; });
            QVERIFY(media.openPcm(held, alias));
            QVERIFY(media.play(alias, PlayMode::NoWait));
            QTRY_VERIFY_WITH_TIMEOUT(loud.count() > kRate / 10, 20000);
            if (action == u"stop") {
                media.stop(alias);
            } else if (action == u"close") {
                media.close(alias);
            } else if (action == u"closeAll") {
                media.closeAll();
            } else if (action == u"replay") {
                // The new sound is pure silence, so all that is heard after the cut is the fade of
                // the old one.
                QVERIFY(media.openPcm(constantPcm(0, 0.2), alias));
                QVERIFY(media.play(alias, PlayMode::NoWait));
            } else {
                // Playing an alias that still sounds cuts it and starts it over. The count must
                // grow by another tenth of a second before the stop, so this row tests two cuts:
                // from 0.5 back to the silent start, and the final stop.
                const qsizetype before = loud.count();
                QVERIFY(media.play(alias, PlayMode::NoWait)); // from its silent start again
                QTRY_VERIFY_WITH_TIMEOUT(loud.count() > before + kRate / 10, 20000);
                media.stop(alias);
            }
            // The fade is still being rendered after the call returns. Ending the Media before the
            // output has stopped could cut the fade short and put a step into the file.
            QTRY_VERIFY_WITH_TIMEOUT(!media.isOutputRunning(), 20000);
        }
        const std::vector<float> out = writtenLeft();
        // Makes sure that the full level was written at all; for an empty file largestStep()
        // returns 0 and the check below would pass for nothing.
        const qsizetype loudFrames = countNear(out, 0.5f, 1e-3f);
        QVERIFY(loudFrames > kRate / 10);
        // The steps of an 8 ms fade from 0.5; a cut without one would step by 0.5.
        QVERIFY2(largestStep(out) < 0.005f, qPrintable(QString::number(largestStep(out))));
    }

    void wavAndMidi_onTwoChannels_bothReachTheOutput()
    {
        const QString dc = m_dir.filePath(QStringLiteral("minus half.wav"));
        const QString midi = m_dir.filePath(QStringLiteral("melody.mid"));
        QVERIFY(writeFile(dc, constantWav(-0.5, 0.6)));
        QVERIFY(writeFile(midi, twoNoteMidi()));
        {
            Media media;
            QSignalSpy finished(&media, &Media::finished);
            const OutputWatch music(media, [](float v) { return std::abs(v) > 0.001f; });
            QVERIFY(media.open(midi, MediaType::Sequencer, QStringLiteral("905S1")));
            // The length is known once the file is open, before anything is played.
            QVERIFY(media.lengthMs(QStringLiteral("905S1")) >= 1000);
            QVERIFY(media.open(dc, MediaType::WaveAudio, QStringLiteral("905S2")));
            QVERIFY(media.play(QStringLiteral("905S1"), PlayMode::NoWait));
            // The offset starts once the music is heard, however late a busy machine makes it.
            QTRY_VERIFY_WITH_TIMEOUT(music.count() > 0, 20000);
            QVERIFY(media.play(QStringLiteral("905S2"), PlayMode::NoWait));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        }
        const std::vector<float> out = writtenLeft();
        // Near -0.5 but not on it: the offset with the music on top.
        const auto mixed =
            std::count_if(out.begin(), out.end(), [](float v) { return v < -0.3f && std::abs(v + 0.5f) > 0.01f; });
        QVERIFY2(mixed > kRate / 10, qPrintable(QString::number(mixed)));
        // The music alone after the offset has ended.
        float tailPeak = 0;
        // Searching backwards finds the last frame that still holds the offset, and the loop then
        // covers just the frames after it. The check on `mixed` has already shown that such a
        // frame exists; without one the loop would take in the whole output.
        const auto lastOffset = std::find_if(out.rbegin(), out.rend(), [](float v) { return v < -0.3f; });
        for (auto it = out.rbegin(); it != lastOffset; ++it)
            tailPeak = std::max(tailPeak, std::abs(*it));
        QVERIFY(tailPeak > 0.001f);
    }

    void loudVoicesTogether_areLimitedBelowFullScale()
    {
        const QString aliases[] = {QStringLiteral("905S1"), QStringLiteral("905S2"), QStringLiteral("905S3"),
                                   QStringLiteral("905S4")};
        {
            Media media;
            QSignalSpy finished(&media, &Media::finished);
            for (int i = 0; i < 4; ++i) {
                const QString path = m_dir.filePath(QStringLiteral("loud%1.wav").arg(i));
                // Four different pitches, 300, 410, 520 and 630 Hz, so the voices drift in and out
                // of step and their peaks meet at changing moments.
                QVERIFY(writeFile(path, sineWav(44100, 1, 16, 0.8, 300.0 + 110.0 * i)));
                QVERIFY(media.open(path, MediaType::WaveAudio, aliases[i]));
            }
            // A constant of about 0.79 (26000 / 32768) pushes the whole mix to one side, on top of
            // the sines.
            QVERIFY(media.openPcm(constantPcm(26000, 0.8), QStringLiteral("905Voice")));
            for (const QString& alias : aliases)
                QVERIFY(media.play(alias, PlayMode::NoWait));
            QVERIFY(media.play(QStringLiteral("905Voice"), PlayMode::NoWait));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 5, 20000);
        }
        const std::vector<float> out = writtenLeft();
        // Compared by magnitude, so a negative peak counts as much as a positive one.
        const float peak = std::abs(
            *std::max_element(out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
        // Up to 2.8 summed: turned down, still loud, never at full scale.
        QVERIFY2(peak <= AudioMixer::kLimitLevel && peak > 0.8f, qPrintable(QString::number(peak)));
    }

    void midi_isHeardFromItsStartToItsEnd()
    {
        const QString midi = m_dir.filePath(QStringLiteral("organ 4s.mid"));
        QVERIFY(writeFile(midi, organMidi(4.0)));
        {
            Media media; // the sound font loads while the file opens: the play starts when it is ready
            QSignalSpy finished(&media, &Media::finished);
            QVERIFY(media.open(midi, MediaType::Sequencer, QStringLiteral("905S2")));
            QVERIFY(media.play(QStringLiteral("905S2"), PlayMode::NoWait));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
            QVERIFY(media.isSoundFontLoaded());
        }
        const std::vector<float> out = writtenLeft();
        const auto [first, last] = audibleSpan(out);
        QVERIFY(first >= 0);
        // Four seconds of music and a short release, without a gap anywhere.
        const double seconds = double(last - first) / kRate;
        // Must come before the search for gaps: it proves that more than 3.9 s lie between the
        // first and last audible frame, so the range given to longestQuiet() stays inside the
        // samples. The upper bound allows for the release of the last note.
        QVERIFY2(seconds > 3.9 && seconds < 6.0, qPrintable(QString::number(seconds)));
        // 39 * kRate / 10 is 3.9 s, just short of the last release, where the level may drop. Zero
        // means not even one quiet window of 10 ms.
        QVERIFY2(longestQuiet(out, first, first + 39 * kRate / 10) == 0,
                 qPrintable(QString::number(longestQuiet(out, first, first + 39 * kRate / 10))));
    }

    void prepare_loadsTheSoundFontInTheBackground()
    {
        Media media;
        media.prepare(MediaType::WaveAudio); // nothing to get ready for WAV
        // Checked straight after the call, before the sequencer has been asked for.
        QVERIFY(!media.isSoundFontLoaded());
        media.prepare(MediaType::Sequencer);
        // Loading goes on after prepare() returns, so the result is polled.
        QTRY_VERIFY(media.isSoundFontLoaded());
        Media silent(AudioBackend::None);
        silent.prepare(MediaType::Sequencer);
        // Without an audio back end there is nothing to play the music on, and the request leaves
        // the font unloaded.
        QVERIFY(!silent.isSoundFontLoaded());
    }

    void midi_playedAgain_startsFromItsBeginning()
    {
        const QString midi = m_dir.filePath(QStringLiteral("organ 1s.mid"));
        QVERIFY(writeFile(midi, organMidi(1.0)));
        {
            Media media;
            QSignalSpy finished(&media, &Media::finished);
            QVERIFY(media.open(midi, MediaType::Sequencer, QStringLiteral("905S2")));
            // Waits for the end, so the second play starts from a sequence that has run out. It
            // must be rewound, or it would end at once.
            QVERIFY(media.play(QStringLiteral("905S2"), PlayMode::Wait));
            QVERIFY(media.play(QStringLiteral("905S2"), PlayMode::Wait));
            QCOMPARE(finished.size(), 2);
        }
        const std::vector<float> out = writtenLeft();
        const auto [first, last] = audibleSpan(out);
        // Twice a second of music, each with its release.
        const double seconds = double(last - first) / kRate;
        // One second of music played once, with its release, would be expected to stay under the
        // lower bound; more than 2 s needs both plays.
        QVERIFY2(seconds > 2.0 && seconds < 6.0, qPrintable(QString::number(seconds)));
    }

    void midi_cutMidway_endsAtOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("stop") << QStringLiteral("stop");
        QTest::newRow("close") << QStringLiteral("close");
        QTest::newRow("close all") << QStringLiteral("closeAll");
        QTest::newRow("new sound on the alias") << QStringLiteral("replay");
    }

    void midi_cutMidway_endsAtOnce()
    {
        QFETCH(QString, action);
        const QString alias = QStringLiteral("905S2");
        const QString midi = m_dir.filePath(QStringLiteral("organ 20s.mid"));
        const QString silence = m_dir.filePath(QStringLiteral("silence.wav"));
        QVERIFY(writeFile(midi, organMidi(20.0)));
        QVERIFY(writeFile(silence, constantWav(0.0, 0.5)));
        // Needs no block of its own: the checks use the watch and the signals, not the written
        // file.
        Media media;
        QSignalSpy finished(&media, &Media::finished);
        const OutputWatch music(media, [](float v) { return std::abs(v) > 0.01f; });
        QVERIFY(media.open(midi, MediaType::Sequencer, alias));
        // Waits for the font first, so the play does not have to wait for it.
        QTRY_VERIFY(media.isSoundFontLoaded());
        QVERIFY(media.play(alias, PlayMode::NoWait));
        // Half a second of sound puts the cut well inside the 20 s of music.
        QTRY_VERIFY_WITH_TIMEOUT(music.count() > kRate / 2, 20000);
        // The cut takes effect at the device's next buffer at the latest.
        const qsizetype cutAt = music.frames();
        if (action == u"stop") {
            media.stop(alias);
        } else if (action == u"close") {
            media.close(alias);
        } else if (action == u"closeAll") {
            media.closeAll();
        } else {
            QVERIFY(media.open(silence, MediaType::WaveAudio, alias));
            QVERIFY(media.play(alias, PlayMode::NoWait));
        }
        // For the three real cuts the alias must be silent as soon as the call returns; only the
        // replacement may still be playing.
        QVERIFY(!media.isPlaying(alias) || action == u"replay");
        QTRY_VERIFY_WITH_TIMEOUT(!media.isPlaying(alias), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!media.isOutputRunning(), 20000);
        // The cut music reports no end. With "replay" the one signal belongs to the silent file,
        // which ran to its own end.
        QCOMPARE(finished.size(), action == u"replay" ? 1 : 0);
        // Then nothing but the fade: no release, no rest of the file.
        constexpr qsizetype kBuffer = kRate / 100;
        // Frames from the cut to the last audible one; negative when nothing more was heard, which
        // passes as well.
        const qsizetype heardAfter = music.last() - cutAt;
        // Allows for two buffers around the moment of the cut, then the fade, then the frames the
        // limiter holds back. The release of an organ note or the rest of the file would go beyond
        // this.
        QVERIFY2(heardAfter <= 2 * kBuffer + AudioMixer::kFadeFrames + Limiter::kLookaheadFrames,
                 qPrintable(QString::number(heardAfter)));
    }

    void waitingPlay_returnsAfterTheEnd_whileTimersRunAndInputWaits_data()
    {
        QTest::addColumn<bool>("midi");
        QTest::newRow("WAV") << false;
        QTest::newRow("MIDI") << true;
    }

    void waitingPlay_returnsAfterTheEnd_whileTimersRunAndInputWaits()
    {
        QFETCH(bool, midi);
        const QString half =
            m_dir.filePath(midi ? QStringLiteral("half second.mid") : QStringLiteral("half second.wav"));
        QVERIFY(writeFile(half, midi ? organMidi(0.5) : constantWav(0.25, 0.5, 48000)));
        // Stands in for a window that receives input: it counts the key presses that reach it and
        // passes each event on to QObject.
        struct Recorder : QObject
        {
            int keys = 0;
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    ++keys;
                return QObject::event(e);
            }
        } recorder;

        Media media;
        QSignalSpy finished(&media, &Media::finished);
        QSignalSpy waitEnded(&media, &Media::waitEnded);
        QVERIFY(media.open(half, midi ? MediaType::Sequencer : MediaType::WaveAudio, QStringLiteral("905S2")));
        int ticks = 0;
        bool waitingSeen = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            // Each tick overwrites the flag. The timer is stopped right after the play returns, so
            // the value left is the one from the last tick during the wait.
            waitingSeen = media.isWaiting();
        });
        timer.start(10);
        // Posted before the play, so the key press is already in the queue when the wait begins
        // and would be delivered there if the wait let input through. The queue owns the event.
        QCoreApplication::postEvent(&recorder, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(media.play(QStringLiteral("905S2"), PlayMode::Wait));
        const qint64 elapsed = clock.elapsed();
        timer.stop();

        // The sound lasts 500 ms; 50 ms are allowed for timing.
        QVERIFY2(elapsed >= 450, qPrintable(QString::number(elapsed)));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(waitEnded.size(), 1);
        QVERIFY(!media.isPlaying(QStringLiteral("905S2")));
        QVERIFY(!media.isWaiting());
        // No other event loop runs between the start and the stop of the timer, so each tick shows
        // that the wait itself kept timers going.
        QVERIFY(ticks > 0);
        QVERIFY(waitingSeen);
        // The order matters: the first line finds the key still held back, and the second runs the
        // event loop, which then delivers it. The input is delayed and not lost.
        QCOMPARE(recorder.keys, 0);
        QTRY_COMPARE(recorder.keys, 1);
    }

    void cutDuringWaitingPlay_endsTheWait_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("stop") << QStringLiteral("stop");
        QTest::newRow("close") << QStringLiteral("close");
        QTest::newRow("close all") << QStringLiteral("closeAll");
        QTest::newRow("new sound on the alias") << QStringLiteral("replay");
    }

    void cutDuringWaitingPlay_endsTheWait()
    {
        QFETCH(QString, action);
        const QString alias = QStringLiteral("905S2");
        Media media;
        // A minute of sound, so the wait cannot end by itself within the 30 s allowed below.
        QVERIFY(media.openPcm(constantPcm(1000, 60.0), alias));
        // Fires inside the waiting play, so each action is called from within the wait that it has
        // to end.
        QTimer::singleShot(100, &media, [&] {
            if (action == u"stop") {
                media.stop(alias);
            } else if (action == u"close") {
                media.close(alias);
            } else if (action == u"closeAll") {
                media.closeAll();
            } else {
                // The alias changes hands while the outer play still waits on it. That wait
                // belongs to the old sound, and the replacement lasts a mere tenth of a second.
                media.openPcm(constantPcm(1000, 0.1), alias);
                media.play(alias, PlayMode::NoWait);
            }
        });
        QElapsedTimer clock;
        clock.start();
        media.play(alias, PlayMode::Wait);
        QVERIFY2(clock.elapsed() < 30000, "the wait ended with its sound, not with its safety timeout");
        QVERIFY(!media.isWaiting());
    }

    void damagedFiles_staySilentAndNeverHang_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<MediaType>("type");
        // Whether the bytes can be opened; play() is expected to give the same answer.
        QTest::addColumn<bool>("opens");
        const QByteArray wav = sineWav(22050, 2, 16, 0.3, 440);
        QTest::newRow("empty as WAV") << QByteArray() << MediaType::WaveAudio << false;
        QTest::newRow("empty as MIDI") << QByteArray() << MediaType::Sequencer << false;
        QTest::newRow("garbage as WAV") << QByteArray(5000, '\xA5') << MediaType::WaveAudio << false;
        QTest::newRow("garbage as MIDI") << QByteArray(5000, '\xA5') << MediaType::Sequencer << false;
        QTest::newRow("WAV opened as MIDI") << wav << MediaType::Sequencer << false;
        QTest::newRow("MIDI opened as WAV") << twoNoteMidi() << MediaType::WaveAudio << false;
        // The header survives in the first third, so the file opens and the samples that are left
        // are played.
        QTest::newRow("truncated WAV") << wav.left(wav.size() / 3) << MediaType::WaveAudio << true;
        // The header chunk of a MIDI file takes 14 bytes and a track header 8, so 25 bytes leave 3
        // of the track itself.
        QTest::newRow("MIDI with a cut track") << twoNoteMidi().left(25) << MediaType::Sequencer << false;
    }

    void damagedFiles_staySilentAndNeverHang()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(MediaType, type);
        QFETCH(bool, opens);
        const QString path = m_dir.filePath(QStringLiteral("damaged"));
        // Each row writes its bytes over the same file.
        QVERIFY(writeFile(path, bytes));
        Media media;
        QCOMPARE(media.open(path, type, QStringLiteral("905S3")), opens);
        // A waiting play on an alias that holds nothing must return false at once, not wait for an
        // end that cannot come.
        QCOMPARE(media.play(QStringLiteral("905S3"), PlayMode::Wait), opens);
        QVERIFY(!media.isPlaying(QStringLiteral("905S3")));
    }

    void notAFile_opensNothing()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.mid"));
        // Opening a pipe for reading blocks until something opens it for writing, and nothing here
        // does. A media layer that opened the path without looking at its kind would hang the
        // test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Media media;
        // A folder, the pipe, a name that does not exist and an empty path, each tried as both
        // media types.
        for (const QString& path : {m_dir.path(), fifo, m_dir.filePath(QStringLiteral("missing.wav")), QString()}) {
            QVERIFY(!media.open(path, MediaType::WaveAudio, QStringLiteral("905S1")));
            QVERIFY(!media.open(path, MediaType::Sequencer, QStringLiteral("905S1")));
            QVERIFY(!media.play(QStringLiteral("905S1"), PlayMode::Wait));
        }
    }

    void failedOpen_closesWhatTheAliasHeld()
    {
        Media media;
        QVERIFY(media.open(m_quarter, MediaType::WaveAudio, QStringLiteral("905S1")));
        QVERIFY(
            !media.open(m_dir.filePath(QStringLiteral("missing.wav")), MediaType::WaveAudio, QStringLiteral("905S1")));
        // The good file opened first must be gone: playing it here would sound the wrong file for
        // what was asked last.
        QVERIFY(!media.play(QStringLiteral("905S1"), PlayMode::NoWait));
    }

    void noDevice_everythingReturnsAtOnce_data()
    {
        QTest::addColumn<bool>("nullBackend");
        QTest::newRow("null back end") << true;
        QTest::newRow("SDL finds no device") << false;
    }

    void noDevice_everythingReturnsAtOnce()
    {
        QFETCH(bool, nullBackend);
        // Kept so that the real driver can be put back at the end, since the environment belongs
        // to the whole process.
        const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
        if (!nullBackend)
            qputenv("SDL_AUDIODRIVER", "no-such-driver");
        {
            // The first row asks for no back end; the second asks for the default one while the
            // environment names a driver that SDL does not have. Both must end in the same state.
            Media media(nullBackend ? AudioBackend::None : AudioBackend::Default);
            QVERIFY(!media.isAvailable());
            QVERIFY(!media.open(m_quarter, MediaType::WaveAudio, QStringLiteral("905S1")));
            // Even a play that should wait returns at once, with no wait left open.
            QVERIFY(!media.play(QStringLiteral("905S1"), PlayMode::Wait));
            QVERIFY(!media.isWaiting());
            // Both calls are made with nothing open and have to return normally.
            media.stop(QStringLiteral("905S1"));
            media.closeAll();
        }
        // Done after the block, when the Media that used the changed setting is gone, so that a
        // later Media finds the disk driver again.
        qputenv("SDL_AUDIODRIVER", driver);
    }

private:
    // Shared by all tests in this class, which is why each gives its files names of their own;
    // removed with its contents at the end.
    QTemporaryDir m_dir;
    // Path of the one-second sound at 0.25 that initTestCase() writes for several tests.
    QString m_quarter;
};

QTEST_MAIN(MediaTest)
#include "test_media.moc"
