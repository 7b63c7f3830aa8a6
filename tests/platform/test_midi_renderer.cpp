// SPDX-License-Identifier: MIT
// MIDI files rendered through FluidSynth with Debian's General MIDI font.
#include "platform/media/midi_renderer.h"
#include "tests/platform/sound_fixtures.h"
#include "tests/support/file_faults.h"

#include <QTemporaryDir>
#include <QTest>

using namespace SoundFixtures;

namespace {

double peak(const PcmBuffer& pcm, qsizetype fromFrame, qsizetype toFrame)
{
    double result = 0;
    for (qsizetype i = fromFrame * 2; i < std::min(toFrame, pcm.frames()) * 2; ++i)
        result = std::max(result, std::abs(pcm.samples[std::size_t(i)] / 32768.0));
    return result;
}

} // namespace

class MidiRendererTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!MidiRenderer::defaultSoundFont().isEmpty(), "a General MIDI sound font is installed");
        m_renderer = std::make_unique<MidiRenderer>(MidiRenderer::defaultSoundFont());
        QVERIFY(m_renderer->isAvailable());
    }

    void renderFile_twoNotes_soundsForTheirLengthAndReleases()
    {
        const QString path = m_dir.filePath(QStringLiteral("two notes.mid"));
        QVERIFY(writeFile(path, twoNoteMidi()));
        const PcmBuffer pcm = m_renderer->renderFile(path);
        const int rate = Audio::kOutputRate;
        // One second of notes, then their release and the reverb, but not seconds of silence.
        QVERIFY2(pcm.frames() >= rate && pcm.frames() <= qsizetype(rate) * 4,
                 qPrintable(QString::number(pcm.frames())));
        QVERIFY(peak(pcm, 0, rate / 2) > 0.02);
        QVERIFY(peak(pcm, rate / 2, rate) > 0.02);
        QVERIFY(peak(pcm, 0, pcm.frames()) < 1.0);
    }

    void render_afterAnotherFile_startsClean()
    {
        // The synthesiser is reused: nothing of one file may linger into the next. The first file
        // ends with an organ note still held; the second rests half a second before its note.
        QByteArray held;
        held.append(varLen(0)).append("\xC0\x13", 2);
        held.append(varLen(0)).append("\x90\x3C\x64", 3);
        const PcmBuffer first = m_renderer->render(midiImage(held));
        QVERIFY(peak(first, first.frames() - 512, first.frames()) > 0.01);
        QByteArray late;
        late.append(varLen(0)).append("\xC0\x00", 2);
        late.append(varLen(480)).append("\x90\x48\x64", 3);
        late.append(varLen(480)).append("\x80\x48\x40", 3);
        const PcmBuffer pcm = m_renderer->render(midiImage(late));
        QVERIFY(peak(pcm, 0, Audio::kOutputRate * 45 / 100) < 0.001);
        QVERIFY(peak(pcm, Audio::kOutputRate / 2, Audio::kOutputRate) > 0.02);
    }

    void render_withoutProgramChange_soundsWithTheDefaultInstrument_data()
    {
        QTest::addColumn<QByteArray>("events");
        QByteArray melodic;
        melodic.append(varLen(0)).append("\x91\x48\x64", 3);
        melodic.append(varLen(480)).append("\x81\x48\x40", 3);
        QTest::newRow("channel 2") << melodic;
        QByteArray drums;
        drums.append(varLen(0)).append("\x99\x26\x64", 3);
        drums.append(varLen(480)).append("\x89\x26\x40", 3);
        QTest::newRow("the drum channel") << drums;
        QByteArray changedLater = melodic;
        changedLater.append(varLen(0)).append("\xC1\x13", 2);
        changedLater.append(varLen(0)).append("\x91\x4C\x64", 3);
        changedLater.append(varLen(480)).append("\x81\x4C\x40", 3);
        QTest::newRow("a program change after the first note") << changedLater;
    }

    void render_withoutProgramChange_soundsWithTheDefaultInstrument()
    {
        // After a file that gave channel 2 an organ, and once more on its own: the synthesiser
        // selects only the instruments a file asks for, and the default one where it asks none.
        QByteArray organ;
        organ.append(varLen(0)).append("\xC1\x13", 2);
        organ.append(varLen(0)).append("\x91\x3C\x64", 3);
        organ.append(varLen(240)).append("\x81\x3C\x40", 3);
        QFETCH(QByteArray, events);
        for (int round = 0; round < 2; ++round) {
            if (round == 0)
                QVERIFY(!m_renderer->render(midiImage(organ)).isEmpty());
            const PcmBuffer pcm = m_renderer->render(midiImage(events));
            QVERIFY2(peak(pcm, 0, Audio::kOutputRate / 4) > 0.02, round == 0 ? "after the organ" : "again");
        }
    }

    void render_afterAFileThatChangedEverything_soundsAsOnAFreshSynthesiser()
    {
        // Everything a file can set on a channel, and a held sustain pedal; the synthesiser is then
        // reset for the next file without giving every channel its default instrument again.
        QByteArray changes;
        for (int c = 0; c < 16; ++c) {
            const char cc = char(0xB0 | c);
            const char setting[][3] = {
                {cc, 7, 10},   {cc, 10, 0},  {cc, 11, 20}, {cc, 1, 127}, {cc, 64, 127}, {cc, 91, 127},
                {cc, 93, 127}, {cc, 0, 8},   {cc, 101, 0}, {cc, 100, 0}, {cc, 6, 12}, // bend range 12
                {cc, 101, 0},  {cc, 100, 2}, {cc, 6, 76},                             // coarse tune +12
                {cc, 126, 1},                                                         // mono
            };
            for (const auto& e : setting)
                changes.append(varLen(0)).append(e, 3);
            changes.append(varLen(0)).append(char(0xE0 | c)).append("\x7F\x7F", 2); // bend up
            changes.append(varLen(0)).append(char(0xD0 | c)).append("\x7F", 1);     // pressure
            changes.append(varLen(0)).append(char(0xC0 | c)).append("\x30", 1);
        }
        changes.append(varLen(0)).append("\x90\x3C\x64", 3);
        changes.append(varLen(240)).append("\x80\x3C\x40", 3);

        QByteArray plain;
        plain.append(varLen(0)).append("\xC0\x00", 2);
        plain.append(varLen(0)).append("\x90\x48\x64", 3);
        plain.append(varLen(0)).append("\x99\x26\x64", 3);
        plain.append(varLen(240)).append("\x80\x48\x40", 3);
        plain.append(varLen(0)).append("\x89\x26\x40", 3);

        MidiRenderer fresh(MidiRenderer::defaultSoundFont());
        const PcmBuffer expected = fresh.render(midiImage(plain));
        m_renderer->render(midiImage(changes)); // quiet: bank 8 has no such instrument
        const PcmBuffer pcm = m_renderer->render(midiImage(plain));
        QVERIFY(!expected.isEmpty());
        // The same file twice on one synthesiser differs by about 5 % (the chorus and the reverb
        // run on from where they were); a controller, a bend or a mode left set differs by the
        // whole signal, or silences it.
        const qsizetype frames = std::min(expected.frames(), pcm.frames());
        QVERIFY(frames > Audio::kOutputRate / 4);
        double difference = 0;
        double signal = 0;
        for (qsizetype i = 0; i < frames * 2; ++i) {
            const double want = expected.samples[std::size_t(i)];
            const double got = pcm.samples[std::size_t(i)];
            difference += (got - want) * (got - want);
            signal += want * want;
        }
        const double relative = std::sqrt(difference / signal);
        QVERIFY2(relative < 0.15, qPrintable(QString::number(relative)));
    }

    void render_notAMidiFile_isEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = twoNoteMidi();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("MIDI? no, just words in a file\n");
        QTest::newRow("header only") << good.left(14);
        QTest::newRow("track cut short") << good.left(30);
        QTest::newRow("track length past the end")
            << QByteArray(good).replace(18, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
        QTest::newRow("division 0") << midiImage(QByteArray(good.mid(22, good.size() - 26)), 0);
        QTest::newRow("format 7") << QByteArray(good).replace(8, 2, QByteArray("\x00\x07", 2));
        QTest::newRow("no notes") << midiImage(QByteArray(varLen(0)).append("\xC0\x00", 2));
        QTest::newRow("a WAV file") << sineWav(44100, 1, 16, 0.2, 440);
    }

    void render_notAMidiFile_isEmpty()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(m_renderer->render(bytes).isEmpty());
    }

    void render_endlessFile_isCutAtTheLimit()
    {
        // A short note and then an end marker some hundred hours away.
        QByteArray ev;
        ev.append(varLen(0)).append("\x90\x48\x64", 3);
        ev.append(varLen(48)).append("\x80\x48\x40", 3);
        ev.append(varLen(0x0FFFFFFF)).append("\xB0\x7B\x00", 3);
        const PcmBuffer pcm = m_renderer->render(midiImage(ev));
        QVERIFY(pcm.frames() <= qsizetype(Audio::kMaxSeconds) * Audio::kOutputRate);
        QVERIFY(peak(pcm, 0, Audio::kOutputRate) > 0.02);
    }

    void renderFile_notARegularFile_isEmpty()
    {
        QVERIFY(m_renderer->renderFile(m_dir.path()).isEmpty());
        QVERIFY(m_renderer->renderFile(m_dir.filePath(QStringLiteral("missing.mid"))).isEmpty());
        const FileFaults::HangGuard guard("renderFile");
        for (const FileFaults::Hostile kind : {FileFaults::Hostile::Fifo, FileFaults::Hostile::DevZero}) {
            const QString path = m_dir.filePath(QStringLiteral("hostile%1.mid").arg(int(kind)));
            QVERIFY(FileFaults::makeHostile(path, kind));
            QVERIFY(m_renderer->renderFile(path).isEmpty());
        }
    }

    void noSoundFont_isUnavailableAndSilent()
    {
        MidiRenderer none(m_dir.filePath(QStringLiteral("no such font.sf2")));
        QVERIFY(!none.isAvailable());
        QVERIFY(none.render(twoNoteMidi()).isEmpty());
        const QString garbage = m_dir.filePath(QStringLiteral("garbage.sf2"));
        QVERIFY(writeFile(garbage, QByteArray(1000, 'x')));
        MidiRenderer broken(garbage);
        QVERIFY(!broken.isAvailable());
    }

    void defaultSoundFont_followsTheEnvironment()
    {
        const QString chosen = m_dir.filePath(QStringLiteral("chosen.sf2"));
        QVERIFY(writeFile(chosen, QByteArray("x")));
        qputenv("KARIO_SOUNDFONT", QFile::encodeName(chosen));
        QCOMPARE(MidiRenderer::defaultSoundFont(), chosen);
        // A name that does not exist falls back to the installed fonts.
        qputenv("KARIO_SOUNDFONT", QFile::encodeName(m_dir.filePath(QStringLiteral("gone.sf2"))));
        QVERIFY(MidiRenderer::candidateSoundFonts().contains(MidiRenderer::defaultSoundFont()));
        qunsetenv("KARIO_SOUNDFONT");
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MidiRenderer> m_renderer;
};

QTEST_GUILESS_MAIN(MidiRendererTest)
#include "test_midi_renderer.moc"
