// SPDX-License-Identifier: MIT
// The announcement file reader. It works on the bytes: in code page 932 no trail byte is a
// comma, a double quote, CR or LF, so those split the line safely before the text is decoded.
#include "sound/tape_file.h"

#include "platform/base/text.h"

#include <QIODevice>

#include <limits>

namespace TapeFile {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

Error parseFlag(QByteArrayView field, int16_t& out)
{
    field = trimmed(field);
    bool negative = false;
    if (!field.isEmpty() && (field.front() == '+' || field.front() == '-')) {
        negative = field.front() == '-';
        field = field.sliced(1);
    }
    if (field.isEmpty())
        return Error::NotANumber;
    int64_t value = 0;
    bool tooLarge = false;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return Error::NotANumber;
        if (!tooLarge) {
            value = value * 10 + (c - '0');
            tooLarge = value > 32768;
        }
    }
    if (negative)
        value = -value;
    if (tooLarge || value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return Error::OutOfRange;
    out = static_cast<int16_t>(value);
    return Error::None;
}

// One non-blank line into an entry.
Error parseLine(QByteArrayView line, TapeEntry& entry)
{
    qsizetype pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;

    // The words are decoded from the line itself; only a quoted text with doubled quotes is copied.
    QByteArrayView text;
    QByteArray unquoted;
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
            return Error::UnbalancedQuote;
        text = line.sliced(begin, pos - 1 - begin);
        if (doubled) {
            unquoted = text.toByteArray().replace("\"\"", "\"");
            text = unquoted;
        }
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (pos == line.size())
            return Error::MissingField;
        if (line[pos] != ',')
            return Error::TextAfterQuote;
        ++pos;
    } else {
        const qsizetype comma = line.indexOf(',', pos);
        if (comma < 0)
            return Error::MissingField;
        text = trimmed(line.sliced(pos, comma - pos));
        pos = comma + 1;
    }

    const QByteArrayView rest = line.sliced(pos);
    const qsizetype comma = rest.indexOf(',');
    if (comma < 0)
        return Error::MissingField;
    const QByteArrayView third = rest.sliced(comma + 1);
    if (third.contains(','))
        return Error::ExtraField;
    if (const Error e = parseFlag(rest.first(comma), entry.LinkFlag); e != Error::None)
        return e;
    if (const Error e = parseFlag(third, entry.SndFlag); e != Error::None)
        return e;
    entry.Text = Sjis::decode(text);
    return Error::None;
}

} // namespace

Result parse(QByteArrayView bytes)
{
    Result result;
    if (bytes.size() > kMaxFileBytes) {
        result.error = Error::TooLarge;
        return result;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    // One entry a line at most: the table grows once instead of step by step.
    const qsizetype breaks = bytes.count('\n');
    result.entries.reserve((breaks > 0 ? breaks : bytes.count('\r')) + 1);

    int lineNumber = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end;
        if (start < bytes.size() && bytes[start] == '\r')
            ++start;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start; // LF alone, or the LF of CR LF
        ++lineNumber;

        if (trimmed(line).isEmpty())
            continue;
        TapeEntry entry;
        if (const Error e = parseLine(line, entry); e != Error::None) {
            result.entries.clear();
            result.error = e;
            result.line = lineNumber;
            return result;
        }
        result.entries.append(std::move(entry));
    }
    return result;
}

Result read(QIODevice& device)
{
    Result result;
    if (!device.isReadable()) {
        result.error = Error::Unreadable;
        return result;
    }
    if (!device.isSequential() && device.size() > kMaxFileBytes) {
        result.error = Error::TooLarge;
        return result;
    }
    const QByteArray bytes = device.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        result.error = Error::TooLarge;
        return result;
    }
    return parse(bytes);
}

} // namespace TapeFile
