// SPDX-License-Identifier: MIT
// Small sound files written by the tests themselves: RIFF WAV of any width and tiny MIDI files.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace SoundFixtures {

inline void putLE(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

/// A WAV image of `frames` frames; `sample(frame, channel)` gives each value in [-1, 1].
/// bits 8, 16, 24 are integer PCM, 32 is IEEE float. `dataBytesClaimed` < 0 writes the true size.
inline QByteArray wavImage(int sampleRate, int channels, int bits, int frames,
                           const std::function<double(int, int)>& sample, qint64 dataBytesClaimed = -1)
{
    const int bytesPerSample = bits / 8;
    QByteArray data;
    data.reserve(qsizetype(frames) * channels * bytesPerSample);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const double v = std::clamp(sample(f, c), -1.0, 1.0);
            if (bits == 8) {
                putLE(data, quint32(std::lround(v * 127.0) + 128), 1);
            } else if (bits == 16) {
                putLE(data, quint32(qint32(std::lround(v * 32767.0))), 2);
            } else if (bits == 24) {
                putLE(data, quint32(qint32(std::lround(v * 8388607.0))), 3);
            } else {
                const float fv = float(v);
                quint32 raw = 0;
                std::memcpy(&raw, &fv, 4);
                putLE(data, raw, 4);
            }
        }
    }
    const quint32 dataSize = dataBytesClaimed < 0 ? quint32(data.size()) : quint32(dataBytesClaimed);
    QByteArray out("RIFF");
    putLE(out, 36 + dataSize, 4);
    out.append("WAVEfmt ");
    putLE(out, 16, 4);
    putLE(out, bits == 32 ? 3 : 1, 2);
    putLE(out, quint32(channels), 2);
    putLE(out, quint32(sampleRate), 4);
    putLE(out, quint32(sampleRate * channels * bytesPerSample), 4);
    putLE(out, quint32(channels * bytesPerSample), 2);
    putLE(out, quint32(bits), 2);
    out.append("data");
    putLE(out, dataSize, 4);
    out.append(data);
    return out;
}

/// A 16-bit mono WAV holding one constant value: the mixer's sums are exact with these.
inline QByteArray constantWav(double value, double seconds, int sampleRate = 44100)
{
    return wavImage(sampleRate, 1, 16, int(seconds * sampleRate), [value](int, int) { return value; });
}

inline QByteArray sineWav(int sampleRate, int channels, int bits, double seconds, double hz)
{
    return wavImage(sampleRate, channels, bits, int(seconds * sampleRate), [=](int f, int c) {
        const double amplitude = c == 0 ? 0.5 : 0.25;
        return amplitude * std::sin(2 * std::numbers::pi * hz * f / sampleRate);
    });
}

inline QByteArray varLen(quint32 value)
{
    QByteArray bytes;
    bytes.prepend(char(value & 0x7F));
    while ((value >>= 7) != 0)
        bytes.prepend(char((value & 0x7F) | 0x80));
    return bytes;
}

/// A MIDI file of these tracks (format 0 for one, else 1); each is its bytes before its end marker.
inline QByteArray midiImage(const QList<QByteArray>& tracks, quint16 division = 480)
{
    QByteArray out("MThd");
    out.append("\x00\x00\x00\x06\x00", 5);
    out.append(char(tracks.size() > 1 ? 1 : 0));
    out.append(char(tracks.size() >> 8));
    out.append(char(tracks.size() & 0xFF));
    out.append(char(division >> 8));
    out.append(char(division & 0xFF));
    for (const QByteArray& events : tracks) {
        QByteArray track = events;
        track.append(varLen(0));
        track.append("\xFF\x2F\x00", 3);
        out.append("MTrk");
        out.append(char(track.size() >> 24));
        out.append(char(track.size() >> 16));
        out.append(char(track.size() >> 8));
        out.append(char(track.size()));
        out.append(track);
    }
    return out;
}

/// A format-0 MIDI file of one track; `events` is the track's bytes before its end marker.
inline QByteArray midiImage(const QByteArray& events, quint16 division = 480)
{
    return midiImage(QList<QByteArray>{events}, division);
}

/// Two piano notes of one beat each at 120 beats a minute: one second of music.
inline QByteArray twoNoteMidi()
{
    QByteArray ev;
    ev.append(varLen(0)).append("\xC0\x00", 2);     // piano
    ev.append(varLen(0)).append("\x90\x48\x64", 3); // C5 on
    ev.append(varLen(480)).append("\x80\x48\x40", 3);
    ev.append(varLen(0)).append("\x90\x4C\x64", 3); // E5 on
    ev.append(varLen(480)).append("\x80\x4C\x40", 3);
    return midiImage(ev);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace SoundFixtures
