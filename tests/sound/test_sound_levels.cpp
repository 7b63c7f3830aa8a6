// SPDX-License-Identifier: MIT
// The demo's sounds, its MIDI melodies and the voice, as they come out of the mixer through SDL's
// disk driver: equally loud over their voiced parts, and never at full scale all together.
#include "platform/media/media.h"
#include "platform/media/speech_media.h"
#include "platform/media/speech_openjtalk.h"
#include "sound/snd_api.h"
#include "tests/support/disk_audio.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <cstring>

namespace {

using DiskAudio::written;

// Windows of 20 ms every 5 ms (so a short click is measured the same wherever it falls): louder
// than -40 dBFS counts as voiced.
constexpr int kWindowFrames = Audio::kOutputRate / 50;
constexpr int kHopFrames = Audio::kOutputRate / 200;
constexpr double kVoicedWindowRms = 0.01;

/// RMS over the voiced windows, in dB of full scale; -200 when nothing is voiced.
double voicedLevelDb(const std::vector<float>& samples)
{
    double sum = 0;
    qsizetype count = 0;
    const qsizetype frames = qsizetype(samples.size()) / 2;
    for (qsizetype start = 0; start + kWindowFrames <= frames; start += kHopFrames) {
        double window = 0;
        for (qsizetype i = start * 2; i < (start + kWindowFrames) * 2; ++i)
            window += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
        if (std::sqrt(window / (kWindowFrames * 2)) > kVoicedWindowRms) {
            sum += window;
            count += qsizetype{kWindowFrames} * 2;
        }
    }
    return count == 0 ? -200.0 : 10.0 * std::log10(sum / double(count));
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0;
    for (const float v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

QString demoSound(const char* name)
{
    return QStringLiteral(KARIO_BINARY_DIR "/demo/sounds/") + QLatin1String(name);
}

const char* const kDemoSounds[] = {"route_set.wav", "key_click.wav", "step.wav",   "chime1.wav",
                                   "chime2.wav",    "chime3.wav",    "melody.mid", "step_bells.mid"};

const QString kAnnouncement = QStringLiteral("次は、市役所前です。お降りの方は、お近くのボタンでお知らせください。");

} // namespace

class SoundLevelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCOMPARE(qEnvironmentVariable("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        for (const char* name : kDemoSounds)
            QVERIFY2(QFile::exists(demoSound(name)), name);
    }

    void demoSoundsMidiAndVoice_areEquallyLoud()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        QMap<QString, double> levels;
        for (const char* name : kDemoSounds) {
            {
                Media media;
                QVERIFY(media.isAvailable());
                // Six seconds tell a melody's level as well as all of it.
                mdlSndAPI::PlaySnd(media, demoSound(name), QStringLiteral("S2"), 0, 0);
                QTest::qWaitFor([&] { return !media.isPlaying(mdlSndAPI::Alias(QStringLiteral("S2"))); }, 6000);
            }
            levels.insert(QLatin1String(name), voicedLevelDb(written()));
        }
        {
            Media media;
            OpenJTalkEngine engine(inst, std::make_unique<MediaSpeechOutput>(media));
            engine.speak(kAnnouncement);
            QTRY_VERIFY_WITH_TIMEOUT(!engine.isSpeaking(), 30000);
        }
        levels.insert(QStringLiteral("voice"), voicedLevelDb(written()));

        const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
        QString report;
        for (auto it = levels.begin(); it != levels.end(); ++it)
            report += QStringLiteral("%1 %2 dB; ").arg(it.key()).arg(it.value(), 0, 'f', 1);
        qInfo().noquote() << report;
        QVERIFY2(*high - *low <= 3.0, qPrintable(report));
    }

    void fourChannelsAndTheVoiceTogether_neverReachFullScale()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        {
            Media media;
            std::unique_ptr<OpenJTalkEngine> engine;
            if (inst.isComplete()) {
                engine = std::make_unique<OpenJTalkEngine>(inst, std::make_unique<MediaSpeechOutput>(media));
                engine->speak(kAnnouncement);
            }
            mdlSndAPI::PlaySnd(media, demoSound("melody.mid"), QStringLiteral("S1"), 0, 0);
            mdlSndAPI::PlaySnd(media, demoSound("chime1.wav"), QStringLiteral("S2"), 0, 0);
            mdlSndAPI::PlaySnd(media, demoSound("chime3.wav"), QStringLiteral("S3"), 0, 0);
            mdlSndAPI::PlaySnd(media, demoSound("step_bells.mid"), QStringLiteral("S4"), 0, 0);
            if (engine)
                QTRY_VERIFY_WITH_TIMEOUT(!engine->isSpeaking(), 30000);
            else
                QTest::qWait(4000);
        }
        const std::vector<float> out = written();
        QVERIFY(peakOf(out) > 0.1f);
        QVERIFY2(peakOf(out) < 1.0f, qPrintable(QString::number(peakOf(out))));
    }
};

QTEST_MAIN(SoundLevelsTest)
#include "test_sound_levels.moc"
