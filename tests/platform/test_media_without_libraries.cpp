// SPDX-License-Identifier: MIT
// The sound code on a system without its libraries: this program's shims open names that do not
// exist (tests/platform/CMakeLists.txt), so every call of SDL, libsndfile, FluidSynth and
// libebur128 gives the library's failure value. Each library says once why it is missing, and the
// program goes on as without an audio device or a sound font: no sound, no crash, no hang.
#include "platform/media/audio_decoder.h"
#include "platform/media/audio_output.h"
#include "platform/media/loudness.h"
#include "platform/media/media.h"
#include "platform/media/midi_renderer.h"
#include "tests/platform/sound_fixtures.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

/// The loader's one warning for the library that is missing.
void expectMissing(const char* soname)
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("音声ライブラリ %1 を読み込めません")
                                                              .arg(QRegularExpression::escape(QLatin1String(soname)))));
}

} // namespace

class TestMediaWithoutLibraries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each library is first called in one of these, in this order, where its warning comes.
    void output_withoutSdl_isTheNullOutputSayingWhy()
    {
        expectMissing(KARIO_SDL2_SONAME);
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("音声の出力装置を開けません.*") +
                                                QRegularExpression::escape(QLatin1String(KARIO_SDL2_SONAME))));
        bool rendered = false;
        const std::unique_ptr<AudioOutput> output =
            AudioOutput::createDefault([&rendered](float*, int) { rendered = true; });
        QVERIFY(!output->isAvailable());
        QCOMPARE(output->name(), QStringLiteral("null"));
        output->setPaused(false);
        QVERIFY(!rendered);
    }

    void decoder_withoutSndfileAndSdl_givesNoSamples()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(SoundFixtures::writeFile(wav, SoundFixtures::sineWav(Audio::kOutputRate, 2, 16, 0.2, 440.0)));
        expectMissing(KARIO_SNDFILE_SONAME);
        QCOMPARE(AudioDecoder::decodeFile(wav).frames(), qsizetype(0));
        // The rate conversion is SDL's; samples at the mixer's own rate need none.
        const std::vector<float> samples(std::size_t(4800) * 2, 0.25f);
        QCOMPARE(AudioDecoder::fromSamples(samples, 2, 48000).frames(), qsizetype(0));
        QCOMPARE(AudioDecoder::fromSamples(samples, 2, Audio::kOutputRate).frames(), qsizetype(4800));
    }

    void loudness_withoutEbur128_countsAsSilentAndLeavesTheSound()
    {
        const std::vector<float> samples(std::size_t(4410) * 2, 0.25f);
        const PcmBuffer pcm = AudioDecoder::fromSamples(samples, 2, Audio::kOutputRate);
        QVERIFY(!pcm.samples.empty());
        expectMissing(KARIO_EBUR128_SONAME);
        QCOMPARE(Loudness::integrated(pcm), Loudness::kSilent);
        QCOMPARE(Loudness::integrated(samples.data(), 4410, 2, Audio::kOutputRate), Loudness::kSilent);
        QCOMPARE(Loudness::normalised(pcm, Loudness::kTargetLufs).samples, pcm.samples);
    }

    void midi_withoutFluidSynth_isUnavailableAndRendersNothing()
    {
        // A file that passes for a sound font: the renderer gets as far as FluidSynth.
        QTemporaryDir dir;
        const QString font = dir.filePath(QStringLiteral("font.sf2"));
        QVERIFY(SoundFixtures::writeFile(font, QByteArrayLiteral("RIFF\x04\x00\x00\x00sfbk")));
        expectMissing(KARIO_FLUIDSYNTH_SONAME);
        MidiRenderer renderer(font);
        QVERIFY(!renderer.isAvailable());
        QCOMPARE(renderer.render(SoundFixtures::twoNoteMidi()).frames(), qsizetype(0));
    }

    void media_withoutLibraries_playsNothingAndEndsCleanly()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(SoundFixtures::writeFile(wav, SoundFixtures::sineWav(Audio::kOutputRate, 2, 16, 0.2, 440.0)));
        Media media;
        QVERIFY(!media.isAvailable());
        QVERIFY(!media.open(wav, MediaType::WaveAudio, QStringLiteral("a")));
        QVERIFY(!media.play(QStringLiteral("a"), PlayMode::Wait));
        QVERIFY(!media.isPlaying(QStringLiteral("a")));
    }
};

QTEST_GUILESS_MAIN(TestMediaWithoutLibraries)
#include "test_media_without_libraries.moc"
