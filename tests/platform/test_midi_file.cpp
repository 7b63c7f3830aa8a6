// SPDX-License-Identifier: MIT
// What the MIDI file walker finds out ahead of playing: which channels sound with their default
// instrument, so the synthesiser selects it for them and nothing else.
#include "platform/media/midi_file.h"
#include "tests/platform/sound_fixtures.h"

#include <QStringList>
#include <QTest>

#include <array>
#include <bitset>

using namespace SoundFixtures;

namespace {

// Builds small MIDI tracks byte by byte, has MidiFile::inspect walk them, and compares the channel
// mask, the keys per program and the set of programs it reports. Events are made of a
// variable-length delta time and raw bytes, and are joined into tracks that midiImage wraps into a
// file. Two of the tests are driven by data rows, with the key table flattened to text so that a
// row can state it in one string.
QByteArray timed(quint32 delta, const char* bytes, int size)
{
    // The size is passed because an event may hold zero bytes, as a note-on of velocity 0 does; a
    // search for the terminator would cut it short.
    return varLen(delta).append(bytes, size);
}

/// The programs with keys, as "program:key,key program:key".
QString describe(const std::array<std::bitset<128>, 128>& keys)
{
    QStringList programs;
    for (std::size_t p = 0; p < keys.size(); ++p) {
        QStringList list;
        for (std::size_t k = 0; k < keys[p].size(); ++k) {
            if (keys[p].test(k))
                list.append(QString::number(k));
        }
        // Programs without keys are left out, so a table with no keys at all gives an empty
        // string.
        if (!list.isEmpty())
            programs.append(QString::number(p) + u':' + list.join(u','));
    }
    return programs.join(u' ');
}

} // namespace

class MidiFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultProgramChannels_data()
    {
        QTest::addColumn<QList<QByteArray>>("tracks");
        // Bit n stands for the channel whose status bytes end in the hex digit n: 0x99 sets bit 9,
        // which is 0x0200.
        QTest::addColumn<int>("channels");
        const QByteArray noteOn1 = timed(0, "\x90\x3C\x64", 3);
        const QByteArray noteOff1 = timed(240, "\x80\x3C\x40", 3);
        const QByteArray program1 = timed(0, "\xC0\x13", 2);
        QTest::newRow("no program change") << QList<QByteArray>{noteOn1 + noteOff1} << 0x0001;
        QTest::newRow("program change first") << QList<QByteArray>{program1 + noteOn1 + noteOff1} << 0;
        // The bit stays set once a note has sounded without a program; the later change does not
        // take it back.
        QTest::newRow("note first, then a program change")
            << QList<QByteArray>{noteOn1 + noteOff1 + program1 + noteOn1} << 0x0001;
        // The second event has no status byte and reuses 0x99; its velocity 0 ends the note.
        QTest::newRow("drum channel, running status")
            << QList<QByteArray>{timed(0, "\x99\x26\x64", 3) + timed(120, "\x26\x00", 2)} << 0x0200;
        // If the silent note-on counted, channel 2 would be marked before its program change
        // arrives, giving 0x0004 instead of 0.
        QTest::newRow("a note-on of velocity 0 is no note")
            << QList<QByteArray>{timed(0, "\x92\x3C\x00", 3) + timed(0, "\xC2\x05", 2) + timed(10, "\x92\x3C\x64", 3)}
            << 0;
        QTest::newRow("a program change of another channel does not count")
            << QList<QByteArray>{timed(0, "\xC1\x05", 2) + noteOn1 + noteOff1} << 0x0001;
        // Events of the same tick are taken in track order, so swapping the two tracks, as the
        // next row does, changes the answer.
        QTest::newRow("same tick: the program's track comes first")
            << QList<QByteArray>{program1, noteOn1 + noteOff1} << 0;
        QTest::newRow("same tick: the note's track comes first")
            << QList<QByteArray>{noteOn1 + noteOff1, program1} << 0x0001;
        // Time goes before track order: the note at tick 0 in the second track precedes the
        // program change at tick 480 in the first.
        QTest::newRow("later tick in an earlier track")
            << QList<QByteArray>{timed(480, "\xC0\x13", 2), noteOn1 + noteOff1} << 0x0001;
        // The two ends of the mask: 0x90 gives bit 0 and 0x9F gives bit 15, together 0x8001.
        QTest::newRow("channels 1 and 16")
            << QList<QByteArray>{noteOn1 + noteOff1 + timed(0, "\x9F\x40\x64", 3) + timed(10, "\x8F\x40\x00", 3)}
            << 0x8001;
    }

    void defaultProgramChannels()
    {
        QFETCH(QList<QByteArray>, tracks);
        QFETCH(int, channels);
        const MidiFile::Info info = MidiFile::inspect(midiImage(tracks));
        // Three rows expect an empty mask, so the file must be known to have parsed before the
        // mask means anything.
        QVERIFY(info.valid);
        QCOMPARE(int(info.defaultProgramChannels), channels);
    }

    void keys_data()
    {
        QTest::addColumn<QList<QByteArray>>("tracks");
        QTest::addColumn<QString>("keys");
        const QByteArray c60 = timed(0, "\x90\x3C\x64", 3) + timed(240, "\x80\x3C\x40", 3);
        const QByteArray e64 = timed(0, "\x90\x40\x64", 3) + timed(240, "\x80\x40\x40", 3);
        QTest::newRow("no program change: program 0") << QList<QByteArray>{c60 + e64} << "0:60,64";
        QTest::newRow("a program change first") << QList<QByteArray>{timed(0, "\xC0\x13", 2) + c60} << "19:60";
        // The channel may play each of its keys under each of its programs.
        QTest::newRow("before and after a program change")
            << QList<QByteArray>{c60 + timed(0, "\xC0\x13", 2) + e64} << "0:60,64 19:60,64";
        // Program 0 is absent, because the channel has selected program 8 before its first note.
        QTest::newRow("two programs on a channel")
            << QList<QByteArray>{timed(0, "\xC0\x08", 2) + c60 + timed(0, "\xC0\x0E", 2) + e64} << "8:60,64 14:60,64";
        // Key 72 (0x48) is played on the second channel only, so it is listed under that channel's
        // program 48 and not under 8.
        QTest::newRow("channels keep their keys apart")
            << QList<QByteArray>{timed(0, "\xC0\x08", 2) + timed(0, "\xC1\x30", 2) + c60 + timed(0, "\x91\x48\x64", 3) +
                                 timed(10, "\x81\x48\x00", 3)}
            << "8:60 48:72";
        // Keys 38 and 36 come under one status byte; the closing 0x26 0x00 is a release and adds
        // nothing. The text lists keys in ascending order, not in the order played.
        QTest::newRow("the drum channel, running status")
            << QList<QByteArray>{timed(0, "\xC9\x10", 2) + timed(0, "\x99\x26\x64", 3) + timed(120, "\x24\x64", 2) +
                                 timed(120, "\x26\x00", 2)}
            << "16:36,38";
        QTest::newRow("the drum channel's default kit") << QList<QByteArray>{timed(0, "\x99\x26\x64", 3)} << "0:38";
        // Velocity 1 is the lowest that counts: key 61 is listed, key 60 with velocity 0 is not.
        QTest::newRow("a note-on of velocity 0 is no key")
            << QList<QByteArray>{timed(0, "\xC2\x05", 2) + timed(0, "\x92\x3C\x00", 3) + timed(0, "\x92\x3D\x01", 3)}
            << "5:61";
        // Both ends of the key range, 0 and 127, under a program that the other track set ten
        // ticks earlier.
        QTest::newRow("a channel's program in one track, its notes in another")
            << QList<QByteArray>{timed(0, "\xC3\x0E", 2), timed(10, "\x93\x7F\x64", 3) + timed(0, "\x93\x00\x64", 3)}
            << "14:0,127";
        QTest::newRow("nothing after the end of a track")
            << QList<QByteArray>{timed(0, "\xC0\x08", 2) + c60 + timed(0, "\xFF\x2F\x00", 3) + e64} << "8:60";
    }

    void keys()
    {
        QFETCH(QList<QByteArray>, tracks);
        QFETCH(QString, keys);
        const MidiFile::Info info = MidiFile::inspect(midiImage(tracks));
        QVERIFY(info.valid);
        QCOMPARE(describe(info.keys), keys);
    }

    void programs_areThoseEveryProgramChangeSelects()
    {
        // Every channel and every track, running status included; not what follows the end of a track.
        const QByteArray first = timed(0, "\xC0\x08", 2) + timed(0, "\x90\x3C\x64", 3) + timed(240, "\xC9\x10", 2) +
                                 timed(0, "\x0E", 1) + timed(0, "\x80\x3C\x40", 3);
        const QByteArray second = timed(0, "\xCF\x7F", 2) + timed(0, "\x9F\x40\x64", 3) + timed(0, "\xFF\x2F\x00", 3) +
                                  timed(0, "\xC3\x30", 2);
        const MidiFile::Info info = MidiFile::inspect(midiImage(QList<QByteArray>{first, second}));
        QVERIFY(info.valid);
        std::bitset<128> expected;
        // 16 and 14 are selected on a channel that plays no note, yet they count; 48 follows the
        // end marker of the second track and does not. Program 0 is not in the set, as no event
        // selects it.
        for (int p : {8, 16, 14, 127})
            expected.set(std::size_t(p));
        // Compared as strings so that a failure prints the bits.
        QCOMPARE(info.programs.to_string(), expected.to_string());
        // A file that does not parse selects nothing.
        QVERIFY(MidiFile::inspect(midiImage(first).chopped(3)).programs.none());
    }
};

QTEST_GUILESS_MAIN(MidiFileTest)
#include "test_midi_file.moc"
