// SPDX-License-Identifier: MIT
// The route editor's text files and pasted cells from arbitrary bytes. The first byte picks what
// the rest is: an announcement file, a readings file, or pasted text. Whatever the editor reads it
// must write back so that the simulator's reader gets the same entries, both with the lines kept
// as they were and with every line written afresh; pasted text never crashes and its cells stay
// in the block.
#include "editor/fare_paste.h"
#include "editor/route_data.h"
#include "platform/base/text.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool writable(const QString& text)
{
    return !text.contains(QChar::ReplacementCharacter) && Sjis::canEncode(text);
}

void tape(const QByteArray& bytes)
{
    QList<TapeLine> lines;
    TextFileForm form;
    if (!RouteText::readTape(bytes, lines, form))
        return;
    const TapeFile::Result kept = TapeFile::parse(RouteText::tapeFile(lines, form));
    if (!kept.ok() || kept.entries.size() != lines.size())
        std::abort();
    QList<TapeLine> fresh;
    for (const TapeLine& l : lines) {
        if (writable(l.entry.Text))
            fresh.append({l.entry, {}, {}});
    }
    const TapeFile::Result again = TapeFile::parse(RouteText::tapeFile(fresh, form));
    if (!again.ok() || again.entries.size() != fresh.size())
        std::abort();
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (kept.entries.at(i) != lines[i].entry)
            std::abort();
        if (again.entries.at(i) != fresh[i].entry)
            std::abort();
    }
}

void readings(const QByteArray& bytes)
{
    QList<ReadingLine> lines;
    TextFileForm form;
    RouteText::readReadings(bytes, lines, form);
    if (Readings::parse(RouteText::readingsFile(lines, form)).pairs.size() < lines.size())
        std::abort();
    form.keptLines.clear();
    QList<ReadingLine> fresh;
    for (const ReadingLine& l : lines) {
        if (form.utf8Bom || (writable(l.pair.written) && writable(l.pair.reading)))
            fresh.append({l.pair, {}, {}});
    }
    const Readings::ParseResult again = Readings::parse(RouteText::readingsFile(fresh, form));
    if (again.pairs.size() != fresh.size())
        std::abort();
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (again.pairs[i] != fresh[i].pair)
            std::abort();
    }
}

void paste(const QByteArray& bytes)
{
    const FarePaste::Block block = FarePaste::parse(QString::fromUtf8(bytes));
    for (const FareTools::Cell& c : FarePaste::place(block, 2, 140, 40, QRect(0, 0, 3, 3))) {
        if (c.row < 0 || c.row >= 40 || c.column < 0 || c.column >= FareStop::kFareCount)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 3) {
    case 0:
        tape(bytes);
        break;
    case 1:
        readings(bytes);
        break;
    default:
        paste(bytes);
        break;
    }
    return 0;
}
