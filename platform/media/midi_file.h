// SPDX-License-Identifier: MIT
// A look at a standard MIDI file before it is played: whether it is whole, whether it holds any
// note, and how long it lasts, without a synthesiser.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <bitset>

namespace MidiFile {

/// Larger files are not sounds of a fare display; they are refused unread.
inline constexpr qint64 kMaxFileBytes = qint64(4) * 1024 * 1024;

struct Info
{
    bool valid = false;    ///< a header and every track it announces, each parsed to its end
    bool hasNotes = false; ///< at least one note-on with a velocity above 0
    qint64 lengthMs = 0;   ///< from the first to the last event, through the file's tempo changes
    /// Bit n: channel n (0-based) plays a note before any program change of its own, so it sounds
    /// with the channel's default instrument (program 0; the drum kit on channel 10).
    quint16 defaultProgramChannels = 0;
    /// The program numbers the file's program changes select, on any channel of any track.
    std::bitset<128> programs;
    /// For each program, the keys that may sound with it: those a channel plays (note-ons with a
    /// velocity above 0), under every program the channel selects at any time, and under program 0
    /// when the channel plays before its first program change. More than sound, never fewer.
    std::array<std::bitset<128>, 128> keys;
};

/// Walks the header and the tracks: chunk lengths within the file, events with running status,
/// meta and system-exclusive events by their lengths. Anything that does not parse gives an
/// invalid result, never a read past the end.
Info inspect(QByteArrayView smf);

} // namespace MidiFile
