// SPDX-License-Identifier: MIT
// Decoding of sound files into the mixer's format, and files that must stay silent.
#include "platform/media/audio_decoder.h"
#include "tests/platform/sound_fixtures.h"
#include "tests/support/file_faults.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace SoundFixtures;

namespace {

// What the tests measure on one side of a decoded sound: loudness through the peak, pitch through
// the sign changes. Comparing these tolerates the small sample differences that resampling and bit
// width bring.
struct Channel
{
    double peak = 0;
    int crossings = 0;
};

// Walks every second value of the interleaved stereo samples, so `channel` must be 0 (left) or 1
// (right). An empty buffer gives a peak and a count of zero.
Channel analyse(const PcmBuffer& pcm, int channel)
{
    Channel result;
    int16_t previous = 0;
    for (qsizetype f = 0; f < pcm.frames(); ++f) {
        const int16_t v = pcm.samples[std::size_t(f * 2 + channel)];
        // Dividing by 32768 maps the lowest 16-bit value to exactly 1.0; the written level 0.5
        // comes back as about 16384 / 32768.
        result.peak = std::max(result.peak, std::abs(v / 32768.0));
        // Zero counts as positive, so a wave that touches zero on its way down is counted once, at
        // the first negative value. The first frame has no real predecessor and is left out.
        if ((previous < 0) != (v < 0) && f > 0)
            ++result.crossings;
        previous = v;
    }
    return result;
}

} // namespace

// The file tests write their input into one temporary folder, decode it by path and look at the
// PCM that comes back; a refused input shows as an empty buffer.
class AudioDecoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other tests; if the folder could not be made, Qt Test skips them all.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void decodeFile_anyWidthChannelsAndRate_keepsLengthLevelAndPitch_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        // 44100 Hz is the output rate already, while the other three have to be resampled. With
        // two channel counts and four widths this makes 32 rows.
        for (int rate : {8000, 22050, 44100, 48000}) {
            for (int channels : {1, 2}) {
                for (int bits : {8, 16, 24, 32}) {
                    QTest::addRow("%d Hz, %d ch, %d bit", rate, channels, bits) << rate << channels << bits;
                }
            }
        }
    }

    void decodeFile_anyWidthChannelsAndRate_keepsLengthLevelAndPitch()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeFile(path, sineWav(rate, channels, bits, 0.5, 1000.0)));

        const PcmBuffer pcm = AudioDecoder::decodeFile(path);
        // Half a second at the output rate, give or take the resampler's edges.
        QVERIFY2(std::abs(pcm.frames() - Audio::kOutputRate / 2) < 64, qPrintable(QString::number(pcm.frames())));
        // The fixture writes the left channel at 0.5 and the right at 0.25, so swapped or mixed
        // channels change the peaks.
        const Channel left = analyse(pcm, 0);
        const Channel right = analyse(pcm, 1);
        QVERIFY2(std::abs(left.peak - 0.5) < 0.03, qPrintable(QString::number(left.peak)));
        // A 1000 Hz tone crosses zero 1000 times in half a second: a wrong rate would shift it.
        QVERIFY2(std::abs(left.crossings - 1000) <= 10, qPrintable(QString::number(left.crossings)));
        if (channels == 1) {
            // Mono has to reach both sides at the same level, hence the exact comparison.
            QCOMPARE(right.peak, left.peak);
        } else {
            QVERIFY2(std::abs(right.peak - 0.25) < 0.03, qPrintable(QString::number(right.peak)));
        }
    }

    void decodeFile_truncatedData_givesWhatIsThere()
    {
        // The header claims one second; a quarter of it is there.
        const QByteArray full = sineWav(44100, 1, 16, 1.0, 440.0);
        const QString path = m_dir.filePath(QStringLiteral("cut.wav"));
        // 44 header bytes and 22050 data bytes, which at 2 bytes a frame are 11025 frames, a
        // quarter of the 44100 claimed. The upper bound below is exact: padding up to the claimed
        // length would fail it.
        QVERIFY(writeFile(path, full.left(44 + 44100 / 2)));
        const PcmBuffer pcm = AudioDecoder::decodeFile(path);
        QVERIFY(pcm.frames() > 44100 / 4 - 100);
        QVERIFY(pcm.frames() <= 44100 / 4);
    }

    void decodeFile_notASound_isEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a sound file at all, just text\n");
        // The first 12 bytes end after "WAVE", before any format chunk.
        QTest::newRow("RIFF header only") << sineWav(44100, 1, 16, 0.1, 440).left(12);
        QTest::newRow("header without data") << sineWav(44100, 1, 16, 0.0, 440);
        QTest::newRow("rate of 1 Hz") << wavImage(1, 1, 16, 100, [](int, int) { return 0.5; });
        // -1 is written as an unsigned 32-bit field, so the header says 4294967295 Hz.
        QTest::newRow("rate of 4 GHz") << wavImage(-1, 1, 16, 100, [](int, int) { return 0.5; });
        // Bytes 22 and 23 of the header hold the channel count.
        QTest::newRow("zero channels") << sineWav(44100, 1, 16, 0.1, 440).replace(22, 2, QByteArray(2, '\0'));
    }

    void decodeFile_notASound_isEmpty()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("bad.wav"));
        QVERIFY(writeFile(path, bytes));
        QVERIFY(AudioDecoder::decodeFile(path).isEmpty());
    }

    void decodeFile_notARegularFile_isEmptyAndDoesNotBlock()
    {
        QVERIFY(AudioDecoder::decodeFile(m_dir.path()).isEmpty());
        QVERIFY(AudioDecoder::decodeFile(m_dir.filePath(QStringLiteral("missing.wav"))).isEmpty());
        QVERIFY(AudioDecoder::decodeFile(QString()).isEmpty());
        // Opening a pipe for reading would wait for a writer that never comes.
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.wav"));
        // The owner may read the pipe, so missing permission is not what makes the decoder give
        // nothing.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Stays in scope to the end of the test, so it spans the decoding of both the pipe and the
        // file after it.
        const FileFaults::HangGuard guard("decodeFile");
        QVERIFY(AudioDecoder::decodeFile(fifo).isEmpty());
        const QString zero = m_dir.filePath(QStringLiteral("zero.wav"));
        QVERIFY(FileFaults::makeHostile(zero, FileFaults::Hostile::DevZero));
        QVERIFY(AudioDecoder::decodeFile(zero).isEmpty());
    }

    void fromSamples_convertsRateAndChannels()
    {
        // One second of mono speech-like samples at 48 kHz, as a synthesiser hands them over.
        std::vector<int16_t> mono(48000, int16_t(8192));
        const PcmBuffer pcm = AudioDecoder::fromSamples(std::span<const int16_t>(mono), 1, 48000);
        QVERIFY(std::abs(pcm.frames() - 44100) < 64);
        // Indices 20000 and 20001 are the left and right values of frame 10000, far from the
        // resampler's edges, where a constant input must keep its value.
        QCOMPARE(pcm.samples[20000], int16_t(8192));
        QCOMPARE(pcm.samples[20001], int16_t(8192));
        // No channels, or a rate as low as 10 Hz, gives an empty buffer even though the samples
        // themselves are good.
        QVERIFY(AudioDecoder::fromSamples(std::span<const int16_t>(mono), 0, 48000).isEmpty());
        QVERIFY(AudioDecoder::fromSamples(std::span<const int16_t>(mono), 1, 10).isEmpty());
    }

private:
    // Shared by all tests and deleted with its contents at the end. The tests use different file
    // names, and none may create "missing.wav".
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(AudioDecoderTest)
#include "test_audio_decoder.moc"
