// SPDX-License-Identifier: MIT
// The demo's sounds, its MIDI melodies and the voice, as they come out of the mixer through SDL's
// disk driver: equally loud as EBU R128 measures loudness, and never at full scale all together.
#include "platform/media/loudness.h"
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

/// Integrated loudness of the output, in LUFS, from the sound's first sample to its last (the
/// device's silence around it aside). R128 gates in blocks of 0.4 s: a shorter sound is measured
/// as one block with silence after it.
double loudnessOf(std::vector<float> stereo)
{
    const auto audible = [](float v) { return std::abs(v) > 1e-4f; };
    const auto first = std::find_if(stereo.begin(), stereo.end(), audible);
    const auto last = std::find_if(stereo.rbegin(), stereo.rend(), audible).base();
    const qsizetype from = (first - stereo.begin()) / 2 * 2;
    const qsizetype to = first < last ? ((last - stereo.begin()) + 1) / 2 * 2 : from;
    stereo = std::vector<float>(stereo.begin() + from, stereo.begin() + to);
    stereo.resize(std::max(stereo.size(), std::size_t(Audio::kOutputRate * 4 / 10) * 2), 0.0f);
    return Loudness::integrated(stereo.data(), qsizetype(stereo.size()) / 2, 2, Audio::kOutputRate);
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

    void demoSoundsMidiAndVoice_areWithinOneLoudnessUnit()
    {
        const OpenJTalkInstallation inst = OpenJTalkInstallation::find();
        if (!inst.isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        QMap<QString, double> levels;
        for (const char* name : kDemoSounds) {
            {
                Media media;
                QVERIFY(media.isAvailable());
                // Six seconds tell a melody's level as well as all of it: a longer one is measured
                // on those.
                mdlSndAPI::PlaySnd(media, demoSound(name), QStringLiteral("S2"), 0, 0);
                [[maybe_unused]] const bool ended =
                    QTest::qWaitFor([&] { return !media.isPlaying(mdlSndAPI::Alias(QStringLiteral("S2"))); }, 6000);
            }
            levels.insert(QLatin1String(name), loudnessOf(written()));
        }
        {
            Media media;
            OpenJTalkEngine engine(inst, std::make_unique<MediaSpeechOutput>(media));
            engine.speak(kAnnouncement);
            QTRY_VERIFY_WITH_TIMEOUT(!engine.isSpeaking(), 30000);
        }
        levels.insert(QStringLiteral("voice"), loudnessOf(written()));

        const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
        QString report;
        for (auto it = levels.begin(); it != levels.end(); ++it)
            report += QStringLiteral("%1 %2 LUFS; ").arg(it.key()).arg(it.value(), 0, 'f', 1);
        qInfo().noquote() << report;
        QVERIFY2(*high - *low <= 1.0, qPrintable(report));
        QVERIFY2(std::abs(levels.value(QStringLiteral("voice")) - Loudness::kTargetLufs) <= 0.5, qPrintable(report));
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
