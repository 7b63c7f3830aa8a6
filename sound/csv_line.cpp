// SPDX-License-Identifier: MIT
#include "sound/csv_line.h"

namespace CsvLine {

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

QByteArrayView nextLine(QByteArrayView bytes, qsizetype& start)
{
    qsizetype end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    const QByteArrayView line = bytes.sliced(start, end - start);
    start = end;
    if (start < bytes.size() && bytes[start] == '\r')
        ++start;
    if (start < bytes.size() && bytes[start] == '\n')
        ++start; // LF alone, or the LF of CR LF
    return line;
}

FieldError readField(QByteArrayView line, qsizetype& pos, QByteArrayView& text, QByteArray& storage)
{
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos < line.size() && line[pos] == '"') {
        ++pos;
        const qsizetype begin = pos;
        bool closed = false;
        bool doubled = false;
        while (pos < line.size()) {
            const char c = line[pos++];
            if (c != '"')
                continue;
            if (pos < line.size() && line[pos] == '"') {
                doubled = true;
                ++pos;
                continue;
            }
            closed = true;
            break;
        }
        if (!closed)
            return FieldError::UnbalancedQuote;
        text = line.sliced(begin, pos - 1 - begin);
        // Only a text with doubled quotes is copied; the rest is decoded from the line itself.
        if (doubled) {
            storage = text.toByteArray().replace("\"\"", "\"");
            text = storage;
        }
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        return pos == line.size() || line[pos] == ',' ? FieldError::None : FieldError::TextAfterQuote;
    }
    qsizetype comma = line.indexOf(',', pos);
    if (comma < 0)
        comma = line.size();
    text = trimmed(line.sliced(pos, comma - pos));
    pos = comma;
    return FieldError::None;
}

} // namespace CsvLine
