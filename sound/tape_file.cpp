// SPDX-License-Identifier: MIT
// The announcement file reader.
#include "sound/tape_file.h"

#include "platform/base/text.h"
#include "sound/csv_line.h"

#include <QIODevice>

#include <limits>

namespace TapeFile {

namespace {

Error parseFlag(QByteArrayView field, int16_t& out)
{
    field = CsvLine::trimmed(field);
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
    QByteArrayView text;
    QByteArray unquoted;
    switch (CsvLine::readField(line, pos, text, unquoted)) {
    case CsvLine::FieldError::UnbalancedQuote:
        return Error::UnbalancedQuote;
    case CsvLine::FieldError::TextAfterQuote:
        return Error::TextAfterQuote;
    case CsvLine::FieldError::None:
        break;
    }
    if (pos == line.size())
        return Error::MissingField;
    ++pos; // the comma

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
        const QByteArrayView line = CsvLine::nextLine(bytes, start);
        ++lineNumber;

        if (CsvLine::trimmed(line).isEmpty())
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
