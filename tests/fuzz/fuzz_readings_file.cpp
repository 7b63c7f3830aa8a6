// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the readings file reader and rewrites a text with what it kept: every
// pair it keeps has a written form and an all-kana reading, and nothing crashes, hangs or reads
// out of bounds.
#include "sound/readings.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Readings::ParseResult result = Readings::parse(bytes);
    for (const Readings::Pair& pair : result.pairs) {
        if (pair.written.isEmpty() || !Readings::isKana(pair.reading))
            std::abort();
    }
    const Readings::Table table(result.pairs);
    // A text made of the written forms themselves, so that the rewrite has matches to find.
    QString text;
    for (const Readings::Pair& pair : result.pairs)
        text += pair.written + QChar(u'、');
    const QString rewritten = table.rewrite(text);
    if (text.isEmpty() != rewritten.isEmpty())
        std::abort();
    return 0;
}
