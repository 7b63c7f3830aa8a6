// SPDX-License-Identifier: MIT
// Writes the demo's sounds: beeps, a key click and chimes as 16-bit WAV, melodies as standard MIDI
// files. Everything is synthesised here from a few partials, so the demo ships no recorded audio.
// Each sound is brought to the loudness of the announcements' voice by EBU R128
// (Loudness::kTargetLufs); the melodies too, through their channel volumes, as FluidSynth renders
// them with the default sound font.
#include "platform/base/safe_file.h"
#include "platform/media/loudness.h"
#include "platform/media/midi_renderer.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Sound
{
    int rate = 44100;
    int channels = 1;
    std::vector<double> samples; // interleaved

    std::size_t frames() const { return samples.size() / std::size_t(channels); }
    void resize(double seconds) { samples.assign(std::size_t(seconds * rate) * std::size_t(channels), 0.0); }
};

/// A struck bar or bell: partials at the given ratios, each dying away at its own pace.
struct Partial
{
    double ratio;
    double amplitude;
    double decaySeconds;
};

void strike(Sound& s, double start, double hz, const std::vector<Partial>& partials, double gain, double pan = 0.0)
{
    const double attack = 0.004;
    const auto first = std::size_t(start * s.rate);
    const double left = s.channels == 2 ? gain * std::sqrt(0.5 * (1.0 - pan)) : gain;
    const double right = gain * std::sqrt(0.5 * (1.0 + pan));
    for (std::size_t f = first; f < s.frames(); ++f) {
        const double t = double(f - first) / s.rate;
        double v = 0;
        for (const Partial& p : partials)
            v += p.amplitude * std::exp(-t / p.decaySeconds) * std::sin(kTwoPi * hz * p.ratio * t);
        v *= std::min(1.0, t / attack);
        if (s.channels == 2) {
            s.samples[2 * f] += left * v;
            s.samples[2 * f + 1] += right * v;
        } else {
            s.samples[f] += v;
        }
    }
}

/// A steady electronic tone with soft edges, as a fare unit's buzzer gives.
void beep(Sound& s, double start, double length, double hz, double gain)
{
    const double edge = 0.006;
    const auto first = std::size_t(start * s.rate);
    const auto count = std::size_t(length * s.rate);
    for (std::size_t i = 0; i < count && first + i < s.frames(); ++i) {
        const double t = double(i) / s.rate;
        const double envelope = std::min({1.0, t / edge, (length - t) / edge});
        const double v = std::sin(kTwoPi * hz * t) + 0.15 * std::sin(kTwoPi * 2 * hz * t);
        s.samples[first + i] += gain * envelope * v;
    }
}

/// Fades the last `seconds` out, so a ringing bell never ends in a click.
void fadeOut(Sound& s, double seconds)
{
    const auto count = std::min(s.frames(), std::size_t(seconds * s.rate));
    const std::size_t first = s.frames() - count;
    for (std::size_t f = first; f < s.frames(); ++f) {
        const double x = double(f - first) / double(count);
        const double gain = 0.5 * (1.0 + std::cos(std::numbers::pi * x));
        for (int c = 0; c < s.channels; ++c)
            s.samples[f * std::size_t(s.channels) + std::size_t(c)] *= gain;
    }
}

/// The loudness as the program plays the sound: a mono file on both channels. R128 gates in blocks
/// of 0.4 s, so a shorter sound is measured as one block with silence after it.
double loudnessOf(const Sound& s)
{
    std::vector<float> stereo;
    stereo.reserve(s.frames() * 2);
    for (std::size_t f = 0; f < s.frames(); ++f) {
        stereo.push_back(float(s.samples[f * std::size_t(s.channels)]));
        stereo.push_back(float(s.samples[f * std::size_t(s.channels) + std::size_t(s.channels - 1)]));
    }
    stereo.resize(std::max(stereo.size(), std::size_t(0.4 * s.rate) * 2), 0.0f);
    return Loudness::integrated(stereo.data(), qsizetype(stereo.size()) / 2, 2, s.rate);
}

/// Scales the sound to `lufs`, its peak kept at or under `maxPeak`.
void level(Sound& s, double lufs, double maxPeak = 0.7)
{
    double max = 0;
    for (double v : s.samples)
        max = std::max(max, std::abs(v));
    if (max <= 0)
        return;
    for (double& v : s.samples)
        v /= max; // the measure works on what is stored: floats near full scale
    const double measured = loudnessOf(s);
    const double gain = std::min(std::pow(10.0, (lufs - measured) / 20.0), maxPeak);
    for (double& v : s.samples)
        v *= gain;
}

void put(std::ostream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xFF));
}

// The file replaces an older one only when it is completely written.
bool save(const std::filesystem::path& path, const std::string& bytes)
{
    QString error;
    if (SafeFile::writeFile(QFile::decodeName(path.c_str()), QByteArray::fromStdString(bytes), &error))
        return true;
    std::fprintf(stderr, "make_demo_sounds: %s: %s\n", path.c_str(), error.toLocal8Bit().constData());
    return false;
}

bool writeWav(const std::filesystem::path& path, const Sound& s)
{
    std::ostringstream out;
    const auto dataBytes = uint32_t(s.samples.size() * 2);
    out.write("RIFF", 4);
    put(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, uint32_t(s.channels), 2);
    put(out, uint32_t(s.rate), 4);
    put(out, uint32_t(s.rate * s.channels * 2), 4);
    put(out, uint32_t(s.channels * 2), 2);
    put(out, 16, 2);
    out.write("data", 4);
    put(out, dataBytes, 4);
    for (double v : s.samples)
        put(out, uint32_t(uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)))), 2);
    return bool(out) && save(path, out.str());
}

// Timbres.
const std::vector<Partial> kBell{{1.0, 1.0, 0.9}, {2.0, 0.35, 0.45}, {3.01, 0.12, 0.25}, {4.17, 0.05, 0.12}};
const std::vector<Partial> kVibraphone{{1.0, 1.0, 1.2}, {4.0, 0.25, 0.3}, {10.0, 0.04, 0.08}};
const std::vector<Partial> kSoftBell{{1.0, 1.0, 1.6}, {2.0, 0.2, 0.6}, {3.0, 0.06, 0.3}};

// Equal-tempered pitches.
double note(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Sound routeSetBeep()
{
    // "ピピッ": two short high beeps.
    Sound s{22050, 1, {}};
    s.resize(0.32);
    beep(s, 0.02, 0.075, 2093.0, 1.0);
    beep(s, 0.15, 0.110, 2093.0, 1.0);
    level(s, Loudness::kTargetLufs);
    return s;
}

Sound keyClick()
{
    // A short tick: a high partial that dies in a few milliseconds over a little noise, and a
    // softer body under it that lets it reach the voice's loudness without a high peak.
    Sound s{44100, 1, {}};
    s.resize(0.06);
    uint32_t noise = 12345;
    for (std::size_t f = 0; f < s.frames(); ++f) {
        const double t = double(f) / s.rate;
        noise = noise * 1664525u + 1013904223u;
        const double n = (double(noise >> 8) / double(1u << 24)) * 2.0 - 1.0;
        s.samples[f] = std::exp(-t / 0.0015) * (std::sin(kTwoPi * 3800.0 * t) + 0.3 * n) +
                       0.6 * std::exp(-t / 0.012) * std::sin(kTwoPi * 1900.0 * t);
        // A short rise, so the click itself does not start with a step.
        s.samples[f] *= std::min(1.0, t / 0.0003);
    }
    fadeOut(s, 0.01);
    level(s, Loudness::kTargetLufs, 0.89);
    return s;
}

Sound steppingChime()
{
    // The soft "ピンポン" of the next stop: a falling major third, short. An announcement tied to
    // the display starts its words with this sound, and the stop's name follows "次は、" and its
    // pause about 0.85 s later: by then the chime has died away.
    Sound s{44100, 1, {}};
    s.resize(0.7);
    const std::vector<Partial> shortBell{{1.0, 1.0, 0.22}, {2.0, 0.35, 0.12}, {3.01, 0.12, 0.07}, {4.17, 0.05, 0.04}};
    strike(s, 0.0, note(88), shortBell, 1.0);  // E6
    strike(s, 0.22, note(84), shortBell, 1.0); // C6
    fadeOut(s, 0.25);
    level(s, Loudness::kTargetLufs);
    return s;
}

Sound announcementChime1()
{
    // "ピンポンパンポン": four rising notes of a major chord, spread a little across the stereo field.
    Sound s{44100, 2, {}};
    s.resize(3.0);
    const int notes[] = {77, 81, 84, 89}; // F5 A5 C6 F6
    for (int i = 0; i < 4; ++i)
        strike(s, 0.3 * i, note(notes[i]), kVibraphone, 1.0, -0.3 + 0.2 * i);
    fadeOut(s, 0.8);
    level(s, Loudness::kTargetLufs);
    return s;
}

Sound announcementChime2()
{
    // A lower, slower two-tone chime.
    Sound s{22050, 1, {}};
    s.resize(2.4);
    strike(s, 0.0, note(81), kSoftBell, 1.0);  // A5
    strike(s, 0.55, note(77), kSoftBell, 1.0); // F5
    fadeOut(s, 0.6);
    level(s, Loudness::kTargetLufs);
    return s;
}

Sound announcementChime3()
{
    // Three rising notes ending on a held octave.
    Sound s{44100, 1, {}};
    s.resize(2.6);
    strike(s, 0.0, note(79), kVibraphone, 1.0);  // G5
    strike(s, 0.25, note(84), kVibraphone, 1.0); // C6
    strike(s, 0.5, note(88), kVibraphone, 1.0);  // E6
    strike(s, 0.5, note(76), kSoftBell, 0.4);    // E5 under it
    fadeOut(s, 0.7);
    level(s, Loudness::kTargetLufs);
    return s;
}

// --- MIDI ---------------------------------------------------------------------------------------

struct MidiEvent
{
    uint32_t tick;
    std::vector<uint8_t> bytes;
};

void varLen(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t buffer[5];
    int n = 0;
    buffer[n++] = value & 0x7F;
    while ((value >>= 7) != 0)
        buffer[n++] = uint8_t((value & 0x7F) | 0x80);
    while (n > 0)
        out.push_back(buffer[--n]);
}

class MidiTrack
{
public:
    void program(int channel, int program) { m_events.push_back({0, {uint8_t(0xC0 | channel), uint8_t(program)}}); }
    void controller(int channel, int number, int value)
    {
        m_events.push_back({0, {uint8_t(0xB0 | channel), uint8_t(number), uint8_t(value)}});
    }
    void tempo(uint32_t microsecondsPerBeat)
    {
        m_events.push_back({0,
                            {0xFF, 0x51, 0x03, uint8_t(microsecondsPerBeat >> 16), uint8_t(microsecondsPerBeat >> 8),
                             uint8_t(microsecondsPerBeat)}});
    }
    void noteAt(uint32_t tick, uint32_t length, int channel, int key, int velocity)
    {
        m_events.push_back({tick, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
        m_events.push_back({tick + length, {uint8_t(0x80 | channel), uint8_t(key), 0x40}});
    }

    /// Turns every channel volume (controller 7) by `db`: the General MIDI volume curve
    /// attenuates by about 40·log10(value / 127) dB.
    void scaleVolumes(double db)
    {
        for (MidiEvent& e : m_events) {
            if ((e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 7)
                e.bytes[2] = uint8_t(std::clamp(std::lround(e.bytes[2] * std::pow(10.0, db / 40.0)), 1L, 127L));
        }
    }

    /// A format-0 file of this track.
    std::string image(uint16_t division) const
    {
        std::vector<MidiEvent> events = m_events;
        // Note-offs before note-ons at the same tick, so a repeated key sounds again.
        std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
            if (a.tick != b.tick)
                return a.tick < b.tick;
            return (a.bytes[0] & 0xF0) == 0x80 && (b.bytes[0] & 0xF0) != 0x80;
        });
        std::vector<uint8_t> track;
        uint32_t now = 0;
        for (const MidiEvent& e : events) {
            varLen(track, e.tick - now);
            now = e.tick;
            track.insert(track.end(), e.bytes.begin(), e.bytes.end());
        }
        varLen(track, 0);
        track.insert(track.end(), {0xFF, 0x2F, 0x00});

        std::ostringstream out;
        const uint8_t header[] = {
            'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(division >> 8), uint8_t(division)};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        const auto size = uint32_t(track.size());
        const uint8_t trackHeader[] = {
            'M', 'T', 'r', 'k', uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
        out.write(reinterpret_cast<const char*>(trackHeader), sizeof trackHeader);
        out.write(reinterpret_cast<const char*>(track.data()), std::streamsize(track.size()));
        return out.str();
    }

    /// Brings the file to `lufs` as `renderer` plays it (a few rounds: reverb and the volume
    /// curve are not quite linear), then writes it. Without a renderer it is written as it is.
    bool writeLevelled(const std::filesystem::path& path, uint16_t division, MidiRenderer* renderer, double lufs)
    {
        std::string bytes = image(division);
        for (int round = 0; renderer && round < 5; ++round) {
            const PcmBuffer pcm = renderer->render(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
            const double measured = Loudness::integrated(pcm);
            if (measured <= Loudness::kSilent || std::abs(lufs - measured) < 0.2)
                break;
            scaleVolumes(lufs - measured);
            bytes = image(division);
        }
        return save(path, bytes);
    }

private:
    std::vector<MidiEvent> m_events;
};

constexpr uint16_t kDivision = 480;

bool writeMelody(const std::filesystem::path& path, MidiRenderer* renderer)
{
    // A short pentatonic tune on a celesta over soft strings, in the manner of a bus's
    // on-board melody. 96 beats a minute, eight bars of 4/4.
    MidiTrack t;
    t.tempo(625000);
    t.program(0, 8);  // celesta
    t.program(1, 48); // strings
    t.controller(0, 7, 110);
    t.controller(1, 7, 60);
    t.controller(0, 91, 50);
    t.controller(1, 91, 70);
    struct N
    {
        int key;
        double beats;
    };
    // Keys 0 rest.
    const N tune[] = {{76, 1}, {79, 1}, {81, 1}, {79, 1}, {76, 1}, {74, 1}, {72, 2}, {74, 1}, {76, 1},
                      {79, 1}, {76, 1}, {74, 3}, {0, 1},  {76, 1}, {79, 1}, {81, 1}, {84, 1}, {81, 1},
                      {79, 1}, {76, 2}, {74, 1}, {76, 1}, {74, 1}, {71, 1}, {72, 4}};
    uint32_t tick = 0;
    for (const N& n : tune) {
        const auto length = uint32_t(n.beats * kDivision);
        if (n.key != 0)
            t.noteAt(tick, length - 30, 0, n.key, 92);
        tick += length;
    }
    // One chord a bar: C, Am, F, G, C, Am, G, C.
    const int chords[8][3] = {{48, 55, 64}, {45, 52, 60}, {41, 48, 57}, {43, 50, 59},
                              {48, 55, 64}, {45, 52, 60}, {43, 50, 59}, {48, 55, 64}};
    for (int bar = 0; bar < 8; ++bar)
        for (int key : chords[bar])
            t.noteAt(uint32_t(bar * 4 * kDivision), 4 * kDivision - 20, 1, key, 58);
    return t.writeLevelled(path, kDivision, renderer, Loudness::kTargetLufs);
}

bool writeBellChime(const std::filesystem::path& path, MidiRenderer* renderer)
{
    // The stepping "ピンポン" again, on tubular bells through the synthesiser.
    MidiTrack t;
    t.tempo(500000);
    t.program(0, 14); // tubular bells
    t.controller(0, 7, 110);
    t.noteAt(0, 360, 0, 88, 100);   // E6
    t.noteAt(360, 960, 0, 84, 100); // C6
    return t.writeLevelled(path, kDivision, renderer, Loudness::kTargetLufs);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_sounds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "make_demo_sounds: cannot create %s\n", dir.string().c_str());
        return 1;
    }
    bool ok = true;
    ok = writeWav(dir / "route_set.wav", routeSetBeep()) && ok;
    ok = writeWav(dir / "key_click.wav", keyClick()) && ok;
    ok = writeWav(dir / "step.wav", steppingChime()) && ok;
    ok = writeWav(dir / "chime1.wav", announcementChime1()) && ok;
    ok = writeWav(dir / "chime2.wav", announcementChime2()) && ok;
    ok = writeWav(dir / "chime3.wav", announcementChime3()) && ok;
    // The melodies are levelled as the program plays them; without a sound font they keep the
    // channel volumes they are written with.
    MidiRenderer renderer(MidiRenderer::defaultSoundFont());
    MidiRenderer* levelling = renderer.isAvailable() ? &renderer : nullptr;
    if (!levelling)
        std::fprintf(stderr, "make_demo_sounds: no General MIDI sound font, the melodies are not levelled\n");
    ok = writeMelody(dir / "melody.mid", levelling) && ok;
    ok = writeBellChime(dir / "step_bells.mid", levelling) && ok;
    if (!ok) {
        std::fprintf(stderr, "make_demo_sounds: writing into %s failed\n", dir.string().c_str());
        return 1;
    }
    return 0;
}
