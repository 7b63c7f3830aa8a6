// SPDX-License-Identifier: MIT
// The mixer driven buffer by buffer without a device: fades at every cut, and a limiter whose gain
// moves smoothly sample by sample.
#include "platform/media/audio_mixer.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {

constexpr int kRate = Audio::kOutputRate;

/// Stereo samples of a sine at `amplitude` (of full scale), `seconds` long.
std::shared_ptr<const PcmBuffer> sine(double amplitude, double hz, double seconds)
{
    auto pcm = std::make_shared<PcmBuffer>();
    const auto frames = std::size_t(seconds * kRate);
    pcm->samples.resize(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        const double v = amplitude * std::sin(2.0 * std::numbers::pi * hz * double(f) / kRate);
        pcm->samples[2 * f] = pcm->samples[2 * f + 1] = int16_t(std::lrint(v * 32767.0));
    }
    return pcm;
}

std::shared_ptr<const PcmBuffer> held(double value, double seconds)
{
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->samples.assign(std::size_t(seconds * kRate) * 2, int16_t(std::lrint(value * 32767.0)));
    return pcm;
}

/// Renders `frames` in buffers of `buffer` frames and appends the left channel to `out`.
void render(AudioMixer& mixer, qsizetype frames, std::vector<float>& out, int buffer = kRate / 100)
{
    std::vector<float> block(std::size_t(buffer) * 2);
    for (qsizetype done = 0; done < frames; done += buffer) {
        const int n = int(std::min<qsizetype>(buffer, frames - done));
        mixer.render(block.data(), n);
        for (int i = 0; i < n; ++i)
            out.push_back(block[2 * std::size_t(i)]);
    }
}

float largestStep(const std::vector<float>& samples, qsizetype from = 1, qsizetype to = -1)
{
    if (to < 0)
        to = qsizetype(samples.size());
    float step = 0;
    for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i)
        step = std::max(step, std::abs(samples[std::size_t(i)] - samples[std::size_t(i - 1)]));
    return step;
}

float peakOf(const std::vector<float>& samples, qsizetype from, qsizetype to)
{
    float peak = 0;
    for (qsizetype i = from; i < to; ++i)
        peak = std::max(peak, std::abs(samples[std::size_t(i)]));
    return peak;
}

} // namespace

class AudioMixerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cut_fadesOutOverFiveToTenMilliseconds_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("sineSource");
        for (const bool sineSource : {false, true}) {
            const char* kind = sineSource ? "sine" : "held";
            for (const char* action : {"stop", "remove", "removeAll", "replace"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(action))))
                    << QString::fromLatin1(action) << sineSource;
        }
    }

    void cut_fadesOutOverFiveToTenMilliseconds()
    {
        QFETCH(QString, action);
        QFETCH(bool, sineSource);
        const QString alias = QStringLiteral("905S1");
        AudioMixer mixer;
        // A held level steps by its whole value when cut; a loud 1 kHz sine by up to 0.14 a sample.
        const auto source = sineSource ? sine(0.7, 1000.0, 2.0) : held(0.5, 2.0);
        mixer.setSource(alias, source);
        QVERIFY(mixer.start(alias) != 0);
        std::vector<float> out;
        render(mixer, kRate / 5, out);
        const float ownStep = largestStep(out, Limiter::kLookaheadFrames + 2);
        const qsizetype cut = qsizetype(out.size());
        if (action == u"stop")
            mixer.stop(alias);
        else if (action == u"remove")
            mixer.remove(alias);
        else if (action == u"removeAll")
            mixer.removeAll();
        else
            mixer.setSource(alias, held(0.0, 1.0));
        render(mixer, kRate / 10, out, 97);
        const qsizetype at = cut + Limiter::kLookaheadFrames;
        const float step = largestStep(out, at, at + AudioMixer::kFadeFrames + 4);
        QVERIFY2(step <= ownStep + 0.005f, qPrintable(QStringLiteral("%1 > %2").arg(step).arg(ownStep)));
        // Quiet once the fade is over, and not before 5 ms.
        QVERIFY(peakOf(out, at + kRate * 5 / 1000 - 10, at + kRate * 5 / 1000) > 0.02f);
        QCOMPARE(peakOf(out, at + kRate / 100, qsizetype(out.size())), 0.0f);
        mixer.collect();
        QVERIFY(mixer.isIdle());
    }

    void limiter_loudMix_staysBelowTheLevelAndMovesSmoothly_data()
    {
        QTest::addColumn<int>("buffer");
        QTest::newRow("10 ms buffers") << kRate / 100;
        QTest::newRow("odd buffers of 37 frames") << 37;
        QTest::newRow("one frame at a time") << 1;
    }

    void limiter_loudMix_staysBelowTheLevelAndMovesSmoothly()
    {
        QFETCH(int, buffer);
        AudioMixer mixer;
        // A -6 dBFS tone throughout; a loud user sound over it for half a second.
        mixer.setSource(QStringLiteral("905S1"), sine(0.5, 440.0, 2.0));
        mixer.setSource(QStringLiteral("905S2"), sine(0.9, 660.0, 0.5));
        mixer.start(QStringLiteral("905S1"));
        mixer.start(QStringLiteral("905S2"));
        std::vector<float> out;
        render(mixer, qsizetype{kRate} * 2, out, buffer);

        QVERIFY(peakOf(out, 0, qsizetype(out.size())) <= AudioMixer::kLimitLevel);
        // The tone's own steps are up to 0.5·2π·440/44100 ≈ 0.031, the loud sum's about 0.11; a
        // gain that jumped (at a buffer's edge, say) would add to them.
        const float step = largestStep(out);
        QVERIFY2(step < 0.13f, qPrintable(QString::number(step)));
        // The same, whatever the buffers: the gain is the limiter's, not the buffers'.
        AudioMixer reference;
        reference.setSource(QStringLiteral("905S1"), sine(0.5, 440.0, 2.0));
        reference.setSource(QStringLiteral("905S2"), sine(0.9, 660.0, 0.5));
        reference.start(QStringLiteral("905S1"));
        reference.start(QStringLiteral("905S2"));
        std::vector<float> whole;
        render(reference, qsizetype{kRate} * 2, whole, qsizetype{kRate} * 2);
        QCOMPARE(out.size(), whole.size());
        float difference = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            difference = std::max(difference, std::abs(out[i] - whole[i]));
        QVERIFY2(difference < 1e-5f, qPrintable(QString::number(difference)));

        // Back to the tone's level within a few release times after the loud sound.
        const auto levelDb = [&](qsizetype from) {
            return 20.0 * std::log10(peakOf(out, from, from + kRate / 50) / 0.5);
        };
        QVERIFY2(levelDb(kRate / 2 + kRate / 10) < -0.5, "the limiter lets go at once");
        QVERIFY2(levelDb(kRate / 2 + kRate / 2) > -0.3, qPrintable(QString::number(levelDb(kRate))));
    }

    void limiter_quietMix_passesUnchanged()
    {
        AudioMixer mixer;
        const auto tone = sine(0.5, 440.0, 0.5);
        mixer.setSource(QStringLiteral("905S1"), tone);
        mixer.start(QStringLiteral("905S1"));
        std::vector<float> out;
        render(mixer, kRate / 2, out);
        // Delayed by the look-ahead and otherwise the samples themselves.
        for (qsizetype f = Limiter::kLookaheadFrames; f < qsizetype(out.size()); ++f)
            QCOMPARE(out[std::size_t(f)],
                     float(tone->samples[std::size_t(2 * (f - Limiter::kLookaheadFrames))]) / 32768.0f);
    }

    void idle_reportedOnceWhenEverythingHasFallenSilent()
    {
        int idleReports = 0;
        AudioMixer mixer({}, [&] { ++idleReports; });
        mixer.setSource(QStringLiteral("905S1"), held(0.3, 0.05));
        mixer.start(QStringLiteral("905S1"));
        QVERIFY(!mixer.isIdle());
        std::vector<float> out;
        render(mixer, kRate / 10, out);
        QVERIFY(mixer.isIdle());
        QCOMPARE(idleReports, 1);
        render(mixer, kRate / 10, out);
        QCOMPARE(idleReports, 1);
    }
};

QTEST_GUILESS_MAIN(AudioMixerTest)
#include "test_audio_mixer.moc"
