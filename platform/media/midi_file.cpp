// SPDX-License-Identifier: MIT
// The standard MIDI file walker.
#include "platform/media/midi_file.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <tuple>

namespace MidiFile {

namespace {

/// Reads one track; false when it does not parse.
class TrackReader
{
public:
    explicit TrackReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    qint64 remaining() const { return m_bytes.size() - m_pos; }

    std::optional<quint32> varLen()
    {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            if (atEnd())
                return std::nullopt;
            const auto b = quint8(m_bytes[m_pos++]);
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return value;
        }
        return std::nullopt; // more than four bytes: not a valid quantity
    }

    std::optional<quint8> byte()
    {
        if (atEnd())
            return std::nullopt;
        return quint8(m_bytes[m_pos++]);
    }

    bool skip(quint32 count)
    {
        if (qint64(count) > remaining())
            return false;
        m_pos += count;
        return true;
    }

    QByteArrayView take(quint32 count)
    {
        const QByteArrayView v = m_bytes.sliced(m_pos, count);
        m_pos += count;
        return v;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

constexpr int kChannels = 16;

struct Track
{
    bool ok = false;
    bool hasNotes = false;
    quint64 endTick = 0;
    /// Per channel, the tick and the place in the track of its first note-on and program change.
    std::array<std::optional<std::pair<quint64, quint32>>, kChannels> firstNote;
    std::array<std::optional<std::pair<quint64, quint32>>, kChannels> firstProgram;
    std::bitset<128> programs;
    /// Per channel, the programs it selects and the keys it plays.
    std::array<std::bitset<128>, kChannels> channelPrograms;
    std::array<std::bitset<128>, kChannels> channelKeys;
};

Track readTrack(QByteArrayView bytes, std::map<quint64, quint32>& tempos)
{
    Track track;
    TrackReader r(bytes);
    quint64 tick = 0;
    quint8 status = 0;
    quint32 event = 0;
    while (!r.atEnd()) {
        ++event;
        const auto delta = r.varLen();
        if (!delta)
            return track;
        tick += *delta;
        auto first = r.byte();
        if (!first)
            return track;
        if (*first == 0xFF) {
            const auto type = r.byte();
            const auto length = r.varLen();
            if (!type || !length || qint64(*length) > r.remaining())
                return track;
            const QByteArrayView data = r.take(*length);
            if (*type == 0x51 && data.size() == 3) {
                const auto* d = reinterpret_cast<const uchar*>(data.data());
                tempos[tick] = (quint32(d[0]) << 16) | (quint32(d[1]) << 8) | d[2];
            }
            if (*type == 0x2F)
                break; // end of track: what follows is not played
            continue;
        }
        if (*first == 0xF0 || *first == 0xF7) {
            const auto length = r.varLen();
            if (!length || !r.skip(*length))
                return track;
            status = 0; // system messages cancel running status
            continue;
        }
        quint8 data1 = 0;
        if (*first & 0x80) {
            status = *first;
            if (status >= 0xF0)
                return track; // system common or real-time bytes do not belong in a file
            const auto d = r.byte();
            if (!d)
                return track;
            data1 = *d;
        } else {
            if (status == 0)
                return track; // a data byte without a status
            data1 = *first;
        }
        if ((data1 & 0x80) != 0)
            return track;
        const quint8 kind = status & 0xF0;
        const int channel = status & 0x0F;
        if (kind == 0xC0) {
            track.programs.set(data1);
            track.channelPrograms[channel].set(data1);
            if (!track.firstProgram[channel])
                track.firstProgram[channel] = std::pair(tick, event);
        }
        if (kind != 0xC0 && kind != 0xD0) {
            const auto data2 = r.byte();
            if (!data2 || (*data2 & 0x80) != 0)
                return track;
            if (kind == 0x90 && *data2 > 0) {
                track.hasNotes = true;
                track.channelKeys[channel].set(data1);
                if (!track.firstNote[channel])
                    track.firstNote[channel] = std::pair(tick, event);
            }
        }
        track.endTick = tick;
    }
    track.endTick = std::max(track.endTick, tick);
    track.ok = true;
    return track;
}

qint64 ticksToMs(quint64 endTick, quint16 division, const std::map<quint64, quint32>& tempos)
{
    if (division & 0x8000) {
        // SMPTE: frames a second (a negative byte) times ticks a frame.
        const int fps = -int(qint8(division >> 8));
        const int perFrame = division & 0xFF;
        const double perSecond = double(fps) * perFrame;
        return perSecond > 0 ? qint64(double(endTick) * 1000.0 / perSecond) : 0;
    }
    double ms = 0;
    quint64 tick = 0;
    quint32 tempo = 500000; // 120 beats a minute until the file says otherwise
    for (const auto& [at, value] : tempos) {
        if (at >= endTick)
            break;
        ms += double(at - tick) * tempo / 1000.0 / division;
        tick = at;
        tempo = value;
    }
    ms += double(endTick - tick) * tempo / 1000.0 / division;
    return qint64(std::min(ms, 1.0e15));
}

} // namespace

Info inspect(QByteArrayView smf)
{
    Info info;
    if (smf.size() < 14 || smf.size() > kMaxFileBytes || smf.first(4) != QByteArrayView("MThd"))
        return info;
    const auto* bytes = reinterpret_cast<const uchar*>(smf.data());
    const quint32 headerLength = qFromBigEndian<quint32>(bytes + 4);
    const quint16 format = qFromBigEndian<quint16>(bytes + 8);
    const quint16 tracks = qFromBigEndian<quint16>(bytes + 10);
    const quint16 division = qFromBigEndian<quint16>(bytes + 12);
    if (headerLength < 6 || qint64(headerLength) > smf.size() - 8 || format > 2 || tracks < 1 || division == 0)
        return info;

    std::map<quint64, quint32> tempos;
    quint64 endTick = 0;
    quint64 sequenceStart = 0; // format 2: the patterns follow each other
    qint64 pos = 8 + qint64(headerLength);
    int found = 0;
    bool hasNotes = false;
    std::bitset<128> programs;
    // The player takes the tracks of one tick in their order: events compare by (tick, track, place).
    using Moment = std::tuple<quint64, int, quint32>;
    std::array<std::optional<Moment>, kChannels> firstNote;
    std::array<std::optional<Moment>, kChannels> firstProgram;
    std::array<std::bitset<128>, kChannels> channelPrograms;
    std::array<std::bitset<128>, kChannels> channelKeys;
    const auto earliest = [](std::optional<Moment>& kept, const Moment& candidate) {
        if (!kept || candidate < *kept)
            kept = candidate;
    };
    while (found < tracks) {
        if (smf.size() - pos < 8)
            return info;
        const QByteArrayView id = smf.sliced(pos, 4);
        const quint32 length = qFromBigEndian<quint32>(bytes + pos + 4);
        pos += 8;
        if (qint64(length) > smf.size() - pos)
            return info;
        if (id == QByteArrayView("MTrk")) {
            std::map<quint64, quint32> own;
            const Track t = readTrack(smf.sliced(pos, length), format == 2 ? own : tempos);
            if (!t.ok)
                return info;
            hasNotes = hasNotes || t.hasNotes;
            programs |= t.programs;
            for (int c = 0; c < kChannels; ++c) {
                channelPrograms[c] |= t.channelPrograms[c];
                channelKeys[c] |= t.channelKeys[c];
            }
            const quint64 offset = format == 2 ? sequenceStart : 0;
            for (int c = 0; c < kChannels; ++c) {
                if (t.firstNote[c])
                    earliest(firstNote[c], Moment(offset + t.firstNote[c]->first, found, t.firstNote[c]->second));
                if (t.firstProgram[c])
                    earliest(firstProgram[c],
                             Moment(offset + t.firstProgram[c]->first, found, t.firstProgram[c]->second));
            }
            if (format == 2) {
                for (const auto& [tick, tempo] : own)
                    tempos[sequenceStart + tick] = tempo;
                sequenceStart += t.endTick;
                endTick = sequenceStart;
            } else {
                endTick = std::max(endTick, t.endTick);
            }
            ++found;
        }
        pos += length;
    }
    info.valid = true;
    info.hasNotes = hasNotes;
    info.programs = programs;
    for (int c = 0; c < kChannels; ++c) {
        if (firstNote[c] && (!firstProgram[c] || *firstNote[c] < *firstProgram[c]))
            info.defaultProgramChannels |= quint16(1u << c);
    }
    for (int c = 0; c < kChannels; ++c) {
        std::bitset<128> selected = channelPrograms[c];
        if (info.defaultProgramChannels & (1u << c))
            selected.set(0);
        for (std::size_t p = 0; p < selected.size(); ++p) {
            if (selected.test(p))
                info.keys[p] |= channelKeys[c];
        }
    }
    info.lengthMs = ticksToMs(endTick, division, tempos);
    return info;
}

} // namespace MidiFile
