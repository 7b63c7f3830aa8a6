// SPDX-License-Identifier: MIT
// Small SoundFont 2 files written by the tests themselves: a few presets of a few instruments of
// sine samples, each sample at a pitch of its own, so that any mix-up of presets, instruments or
// samples changes the sound.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace SoundFontFixtures {

struct Preset
{
    quint16 bank = 0;
    quint16 program = 0;
    std::vector<int> instruments;
    bool globalZone = false; ///< a first zone without an instrument, with a tuning and a modulator
    /// The key range of each instrument's zone, in the order of `instruments`; zones past the
    /// end have none.
    std::vector<std::pair<int, int>> keyRanges = {};
};

struct Font
{
    std::vector<Preset> presets;
    std::vector<std::vector<int>> instruments; ///< the samples of each instrument, one zone each
    int samples = 0;
    /// Instruments of one zone get the whole keyboard as their key range, or no range at all.
    bool rangeSingleZones = true;
    /// Instruments that begin with a global zone (a tuning).
    std::vector<int> globalInstruments = {};
};

inline constexpr int kSampleFrames = 2205; // 50 ms at 44.1 kHz
inline constexpr int kSamplePadding = 46;  // zero frames a sound font keeps after each sample

inline void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
inline void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}
inline QByteArray name20(const QByteArray& name)
{
    QByteArray n = name.left(19);
    n.append(QByteArray(20 - n.size(), '\0'));
    return n;
}
inline QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray out(id, 4);
    put32(out, quint32(body.size()));
    out.append(body);
    if (body.size() % 2)
        out.append('\0');
    return out;
}
inline QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

/// The preset data of `font`: its pdta list without the "LIST" and size, from the type on.
inline QByteArray presetData(const Font& font)
{
    QByteArray phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    int bags = 0, gens = 0, mods = 0;
    for (const Preset& p : font.presets) {
        phdr.append(name20("P" + QByteArray::number(p.bank) + ":" + QByteArray::number(p.program)));
        put16(phdr, p.program);
        put16(phdr, p.bank);
        put16(phdr, quint16(bags));
        put32(phdr, 0);
        put32(phdr, 0);
        put32(phdr, 0);
        if (p.globalZone) {
            put16(pbag, quint16(gens));
            put16(pbag, quint16(mods));
            ++bags;
            put16(pgen, 51); // coarse tune
            put16(pgen, 2);
            ++gens;
            put16(pmod, 0x0502); // key number, positive unipolar
            put16(pmod, 48);     // attenuation
            put16(pmod, 20);
            put16(pmod, 0);
            put16(pmod, 0);
            ++mods;
        }
        for (std::size_t z = 0; z < p.instruments.size(); ++z) {
            const int i = p.instruments[z];
            put16(pbag, quint16(gens));
            put16(pbag, quint16(mods));
            ++bags;
            if (z < p.keyRanges.size()) {
                put16(pgen, 43); // key range
                pgen.append(char(p.keyRanges[z].first)).append(char(p.keyRanges[z].second));
                ++gens;
            }
            put16(pgen, 41);
            put16(pgen, quint16(i));
            ++gens;
        }
    }
    phdr.append(name20("EOP"));
    phdr.append(QByteArray(18, '\0'));
    qToLittleEndian<quint16>(quint16(bags), phdr.data() + phdr.size() - 14);
    put16(pbag, quint16(gens));
    put16(pbag, quint16(mods));
    pgen.append(QByteArray(4, '\0'));
    pmod.append(QByteArray(10, '\0'));

    bags = gens = mods = 0;
    for (std::size_t i = 0; i < font.instruments.size(); ++i) {
        inst.append(name20("I" + QByteArray::number(qulonglong(i))));
        put16(inst, quint16(bags));
        if (std::find(font.globalInstruments.begin(), font.globalInstruments.end(), int(i)) !=
            font.globalInstruments.end()) {
            put16(ibag, quint16(gens));
            put16(ibag, quint16(mods));
            ++bags;
            put16(igen, 51); // coarse tune
            put16(igen, 1);
            ++gens;
        }
        const int zones = int(font.instruments[i].size());
        for (int z = 0; z < zones; ++z) {
            put16(ibag, quint16(gens));
            put16(ibag, quint16(mods));
            ++bags;
            if (zones > 1 || font.rangeSingleZones) {
                const int low = 128 * z / zones;
                const int high = 128 * (z + 1) / zones - 1;
                put16(igen, 43); // key range
                igen.append(char(low)).append(char(high));
                ++gens;
            }
            put16(igen, 54); // loop continuously
            put16(igen, 1);
            put16(igen, 53);
            put16(igen, quint16(font.instruments[i][std::size_t(z)]));
            gens += 2;
        }
    }
    inst.append(name20("EOI"));
    put16(inst, quint16(bags));
    put16(ibag, quint16(gens));
    put16(ibag, quint16(mods));
    igen.append(QByteArray(4, '\0'));
    imod.append(QByteArray(10, '\0'));

    for (int s = 0; s < font.samples; ++s) {
        shdr.append(name20("S" + QByteArray::number(s)));
        const quint32 start = quint32(s * (kSampleFrames + kSamplePadding));
        put32(shdr, start);
        put32(shdr, start + kSampleFrames);
        put32(shdr, start + 8);
        put32(shdr, start + kSampleFrames - 8);
        put32(shdr, 44100);
        shdr.append(char(60)).append(char(0));
        put16(shdr, 0);
        put16(shdr, 1); // mono
    }
    shdr.append(name20("EOS"));
    shdr.append(QByteArray(26, '\0'));

    return QByteArray("pdta") + chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", pmod) + chunk("pgen", pgen) +
           chunk("inst", inst) + chunk("ibag", ibag) + chunk("imod", imod) + chunk("igen", igen) + chunk("shdr", shdr);
}

/// Sample data: sample s is a sine whose period is a whole number of frames (so that its loop
/// is seamless), a different one for each sample.
inline QByteArray sampleData(int samples)
{
    QByteArray smpl;
    for (int s = 0; s < samples; ++s) {
        const int period = 40 + 7 * s;
        for (int f = 0; f < kSampleFrames; ++f) {
            const double v = 0.5 * std::sin(2 * std::numbers::pi * f / period);
            put16(smpl, quint16(qint16(std::lround(v * 32767))));
        }
        smpl.append(QByteArray(qsizetype(kSamplePadding) * 2, '\0'));
    }
    return smpl;
}

inline QByteArray fontImage(const Font& font)
{
    QByteArray ifil;
    put16(ifil, 2);
    put16(ifil, 1);
    const QByteArray info =
        chunk("ifil", ifil) + chunk("isng", QByteArray("EMU8000", 8)) + chunk("INAM", QByteArray("Test font\0", 10));
    const QByteArray body = QByteArray("sfbk") + list("INFO", info) +
                            list("sdta", chunk("smpl", sampleData(font.samples))) + chunk("LIST", presetData(font));
    return chunk("RIFF", body);
}

/// A General MIDI-like layout in miniature: a piano, drum kits, a program in two banks, a program
/// with two instruments, instruments shared between presets, and one sample shared too.
inline Font generalMidiLike()
{
    Font f;
    f.samples = 9;
    f.instruments = {{0, 1}, {2}, {3, 4}, {5}, {6, 2}, {7}, {8}};
    f.presets = {
        {0, 0, {0}, true},                                                // piano
        {0, 8, {1}, false},                                               // celesta
        {8, 8, {2}, false},                                               // a variation in another bank
        {0, 14, {1, 4}, false}, {0, 48, {5}, true}, {128, 0, {3}, false}, // the standard drum kit
        {128, 16, {6}, false},
    };
    return f;
}

/// Instruments of several zones, each zone with a key range and a sample of its own, under
/// presets with and without key ranges of their own: which keys sound which samples.
inline Font zoned()
{
    Font f;
    f.samples = 8;
    // I0: S0 0-31, S1 32-63, S2 64-95, S3 96-127; I1 (a global zone first): S4 0-63, S5 64-127;
    // I2 and I3: one zone without a key range.
    f.instruments = {{0, 1, 2, 3}, {4, 5}, {6}, {7}};
    f.rangeSingleZones = false;
    f.globalInstruments = {1};
    f.presets = {
        {0, 0, {0}, true},                             // piano: no key range of its own
        {0, 8, {0, 1}, false, {{0, 59}, {60, 127}}},   // I0 below middle C, I1 from it
        {0, 14, {1}, true, {{50, 70}}},                // one zone, a global zone first
        {128, 0, {2, 3}, false, {{35, 40}, {41, 81}}}, // the standard drum kit
        {128, 16, {3}, false, {{70, 60}}},             // a range that holds no key
    };
    return f;
}

} // namespace SoundFontFixtures
