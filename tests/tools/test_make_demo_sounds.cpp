// SPDX-License-Identifier: MIT
// The demo sound generator: every file it writes decodes, sounds, fits its use and ends softly.
#include "platform/media/audio_decoder.h"
#include "platform/media/midi_renderer.h"
#include "tests/support/file_faults.h"
#include "tests/support/write_targets.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Measures the loudest sample of a stretch of sound as a fraction of full scale, which the tests
// use to judge level and fade-out. The generator runs once in initTestCase, and later tests read
// that shared set of sounds, either to decode it or as the expected bytes. Two further tests run
// the generator again in folders of their own, one on a full disk and one where a sound's path is
// already taken by a link or something that is no file.
double peak(const PcmBuffer& pcm, qsizetype fromFrame, qsizetype toFrame)
{
    double result = 0;
    // Samples of the two channels alternate, so frame numbers are doubled. The range is cut to the
    // buffer: with 1000 frames, asking for -5 to 2000 reads samples 0 to 1999. An empty range
    // gives 0.
    for (qsizetype i = std::max<qsizetype>(fromFrame, 0) * 2; i < std::min(toFrame, pcm.frames()) * 2; ++i)
        result = std::max(result, std::abs(pcm.samples[std::size_t(i)] / 32768.0));
    return result;
}

} // namespace

class MakeDemoSoundsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the other tests, so they can rely on the
        // sounds being there.
        QVERIFY(m_dir.isValid());
        QProcess generator;
        generator.start(QStringLiteral(MAKE_DEMO_SOUNDS_PATH), {m_dir.filePath(QStringLiteral("sounds"))});
        QVERIFY(generator.waitForFinished(60000));
        QCOMPARE(generator.exitCode(), 0);
    }

    void fullDisk_keepsTheOldSoundsAndFails()
    {
        FileFaults::SmallTmpfs fs(2048);
        KARIO_REQUIRE_SMALL_TMPFS(fs);
        // Gives -1 for a timeout or a crash, because exitCode() means nothing then and could be
        // mistaken for the expected 0 or 1.
        const auto run = [&fs] {
            QProcess generator;
            generator.start(QStringLiteral(MAKE_DEMO_SOUNDS_PATH), {fs.path()});
            return generator.waitForFinished(60000) && generator.exitStatus() == QProcess::NormalExit
                       ? generator.exitCode()
                       : -1;
        };
        // Each entry is the file name, a colon and the bytes, in name order, so a renamed, missing
        // or changed sound makes the lists differ. The file that uses up the space is left out, as
        // it exists only after fill().
        const auto contents = [&fs] {
            QList<QByteArray> files;
            for (const QString& name : QDir(fs.path()).entryList(QDir::Files, QDir::Name)) {
                QFile f(fs.filePath(name));
                if (name != u"filler")
                    files.append(f.open(QIODevice::ReadOnly) ? name.toUtf8() + ':' + f.readAll() : QByteArray());
            }
            return files;
        };
        QCOMPARE(run(), 0);
        const QList<QByteArray> old = contents();
        // One file for each row of the decoding test below; a sound added to the generator needs
        // changes in both places, and in the count at the end of this test.
        QCOMPARE(old.size(), 8);
        // Each sound must replace its file completely or leave it alone.
        QVERIFY(fs.fill());
        QCOMPARE(run(), 1);
        QCOMPARE(contents(), old);
        QCOMPARE(fs.entries().size(), 8);
    }

    void soundFile_writtenThroughLinks_neverReplacesWhatIsNoFile_data() { WriteTargets::addRows(); }
    void soundFile_writtenThroughLinks_neverReplacesWhatIsNoFile()
    {
        QFETCH(WriteTargets::Kind, kind);
        const QDir made(m_dir.filePath(QStringLiteral("sounds")));
        const QStringList names = made.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        QTemporaryDir dir;
        // Only the first sound's path is prepared in advance; the generator creates the others
        // normally. A single path it cannot write must still turn the exit code to 1.
        KARIO_MAKE_WRITE_TARGET(target, dir.path(), names.first(), kind);
        QProcess generator;
        generator.start(QStringLiteral(MAKE_DEMO_SOUNDS_PATH), {dir.path()});
        QVERIFY(generator.waitForFinished(60000));
        const QByteArray err = generator.readAllStandardError();
        // The same sound from the first run serves as the reference, which holds only while the
        // generator writes identical bytes on every run.
        QFile expected(made.filePath(names.first()));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        KARIO_VERIFY_WRITE_TARGET(target, generator.exitCode() == 0, expected.readAll());
        if (!WriteTargets::writable(kind)) {
            QCOMPARE(generator.exitCode(), 1);
            QVERIFY2(QString::fromLocal8Bit(err).contains(target.path), err.constData());
        }
    }

    void sounds_decodeWithPlausibleLengthAndLevel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        // The two numbers are the shortest and longest length allowed in milliseconds, both
        // included.
        QTest::newRow("route-setting beep") << QStringLiteral("route_set.wav") << 100 << 600;
        QTest::newRow("key click") << QStringLiteral("key_click.wav") << 5 << 100;
        // Over before the stop's name of an announcement that starts with it.
        QTest::newRow("stepping chime") << QStringLiteral("step.wav") << 400 << 750;
        QTest::newRow("pre-announcement chime 1") << QStringLiteral("chime1.wav") << 1000 << 4000;
        QTest::newRow("pre-announcement chime 2") << QStringLiteral("chime2.wav") << 1000 << 4000;
        QTest::newRow("pre-announcement chime 3") << QStringLiteral("chime3.wav") << 1000 << 4000;
        QTest::newRow("melody") << QStringLiteral("melody.mid") << 10000 << 40000;
        QTest::newRow("stepping bells") << QStringLiteral("step_bells.mid") << 600 << 6000;
    }

    void sounds_decodeWithPlausibleLengthAndLevel()
    {
        QFETCH(QString, name);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        const QString path = m_dir.filePath(QStringLiteral("sounds/") + name);
        PcmBuffer pcm;
        // A MIDI file holds notes, not samples, so its length and level exist only after rendering
        // with a sound font. If the default one cannot be used, the test fails here rather than on
        // an empty buffer.
        if (name.endsWith(u".mid")) {
            MidiRenderer renderer(MidiRenderer::defaultSoundFont());
            QVERIFY(renderer.isAvailable());
            pcm = renderer.renderFile(path);
        } else {
            pcm = AudioDecoder::decodeFile(path);
        }
        QVERIFY2(pcm.lengthMs() >= minMs && pcm.lengthMs() <= maxMs, qPrintable(QString::number(pcm.lengthMs())));
        const double level = peak(pcm, 0, pcm.frames());
        // Under full scale; at the loudness of the voice by EBU R128 (the weighting hears a high
        // beep at a lower peak than a chime).
        QVERIFY2(level > 0.05 && level < 0.9, qPrintable(QString::number(level)));
        // No click at the end: the last few milliseconds are nearly silent.
        const double end = peak(pcm, pcm.frames() - Audio::kOutputRate / 200, pcm.frames());
        // The stretch measured is 1/200 of a second, or 5 ms, and the limit of 0.02 is about 655
        // of 32768 steps. For a sound shorter than 5 ms the start would be negative, which peak()
        // raises to 0.
        QVERIFY2(end < 0.02, qPrintable(QString::number(end)));
    }

private:
    // Filled by initTestCase and removed with the test object, so the sounds outlast every test
    // that reads them.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(MakeDemoSoundsTest)
#include "test_make_demo_sounds.moc"
