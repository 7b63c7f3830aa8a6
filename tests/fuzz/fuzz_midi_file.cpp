// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the standard MIDI file walker that decides whether a file is played:
// never a crash, a hang or a read out of bounds, and a length that stays in range.
#include "platform/midi_file.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MidiFile::Info info = MidiFile::inspect(bytes);
    if (!info.valid && (info.hasNotes || info.lengthMs != 0))
        std::abort();
    if (info.lengthMs < 0)
        std::abort();
    return 0;
}
