// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the announcement file reader: it must either load entries or report
// one of its errors with no entries, never crash, hang or read out of bounds; and the code page
// 932 decoding it uses must answer as the system's converter does.
#include "platform/base/text.h"
#include "sound/tape_file.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TapeFile::Result result = TapeFile::parse(bytes);
    if (!result.ok() && !result.entries.isEmpty())
        std::abort();
    // Every entry takes at least "x,0,0" minus the text: two commas and two digits.
    if (result.entries.size() > bytes.size() / 4 + 1)
        std::abort();
    // The words are decoded through the table: it must say what the system's converter says.
    if (Sjis::decode(bytes) != Sjis::decodeWithConverter(bytes))
        std::abort();
    return 0;
}
