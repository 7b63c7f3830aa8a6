// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the sound font cutter as a whole font: never a crash, a hang or a read
// out of bounds, and what it makes holds together (cut again with every program, it is the same).
#include "platform/media/sound_font_subset.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const std::optional<SoundFontSubset::Layout> layout = SoundFontSubset::readLayout(file);
    if (!layout)
        return 0;
    if (layout->pdtaAt + layout->pdtaBytes > qint64(size) || layout->infoAt + layout->infoBytes > layout->sdtaAt)
        std::abort();
    const QByteArrayView pdta = QByteArrayView(bytes).sliced(layout->pdtaAt + 12, layout->pdtaBytes - 12);
    SoundFontSubset::Programs programs;
    programs.set(0);
    programs.set(size % 128);
    // A few keys as well: the zones they leave out must not break the indices either.
    SoundFontSubset::ProgramKeys keys{};
    keys[0].set(60);
    keys[size % 128].set(size % 128).set((size / 128) % 128);
    const std::pair<SoundFontSubset::Programs, SoundFontSubset::ProgramKeys> cuts[] = {
        {programs, SoundFontSubset::everyKey()},
        {SoundFontSubset::Programs().set(), SoundFontSubset::everyKey()},
        {programs, keys}};
    for (const auto& [chosen, chosenKeys] : cuts) {
        const std::optional<QByteArray> cut = SoundFontSubset::subsetPresetData(pdta, chosen, chosenKeys);
        if (!cut)
            continue;
        if (SoundFontSubset::subsetPresetData(QByteArrayView(*cut).sliced(12), SoundFontSubset::Programs().set()) !=
            cut)
            std::abort();
    }
    return 0;
}
