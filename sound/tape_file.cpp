// SPDX-License-Identifier: MIT
// The announcement file reader.
#include "sound/tape_file.h"

#include "platform/base/safe_file.h"
#include "platform/base/text.h"
#include "sound/csv_line.h"

#include <QIODevice>

#include <limits>

// Turns the bytes of an announcement file into a compact table and hands its entries back out.
// read() checks the device and the size limit and passes the bytes to parse(), which goes line by
// line; parseLine() splits a line into its text and two flags, and parseFlag() checks each flag.
// All texts lie end to end in one string, so an entry is found by its start offset and can only be
// added at the end. The first bad line ends the parse with an empty table, the error and its line
// number.
TapeEntries::TapeEntries(std::initializer_list<TapeEntry> entries)
{
    for (const TapeEntry& entry : entries)
        append(entry);
}

// Texts "AB" and "CDE" start at 0 and 2: entry 0 is cut from 0 to the next start, 2, and the last
// entry, having no next start, runs to the string's end, 5.
QString TapeEntries::text(qsizetype i) const
{
    const qsizetype start = m_entries.at(i).start;
    const qsizetype end = i + 1 < m_entries.size() ? m_entries.at(i + 1).start : m_texts.size();
    return m_texts.mid(start, end - start);
}

QList<TapeEntry> TapeEntries::toList() const
{
    QList<TapeEntry> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}

void TapeEntries::append(QStringView text, int16_t linkFlag, int16_t sndFlag)
{
    // The file's limit keeps every start well inside 32 bits.
    m_entries.append(Packed{static_cast<int32_t>(m_texts.size()), linkFlag, sndFlag});
    // Must follow the line above, which takes the string's old length as this entry's start.
    m_texts.append(text);
}

void TapeEntries::reserve(qsizetype entries, qsizetype textChars)
{
    m_entries.reserve(entries);
    m_texts.reserve(textChars);
}

void TapeEntries::squeeze()
{
    m_entries.squeeze();
    m_texts.squeeze();
}

void TapeEntries::clear()
{
    // Fresh ones: a cleared QList or QString keeps its room.
    m_entries = QList<Packed>();
    m_texts = QString();
}

namespace TapeFile {

namespace {

// `out` is written only on success, so a failed flag leaves it as it was.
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
        // Past the limit the sum stops growing, so a long run of digits cannot overflow it, but
        // the scan goes on: "99999x" is NotANumber, not OutOfRange.
        if (!tooLarge) {
            value = value * 10 + (c - '0');
            // 32768 still passes here because "-32768" fits; without the minus sign the range
            // check below refuses it.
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

    // The flags are split at bare commas; a quoted flag such as "1" in double quotes fails in
    // parseFlag() as NotANumber.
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

    // One entry a line at most and a character a byte at most: the table grows once instead of
    // step by step, and gives back what it did not use at the end.
    const qsizetype breaks = bytes.count('\n');
    // CR alone is counted only where there is no LF; the 1 added is for a last line without a
    // break.
    result.entries.reserve((breaks > 0 ? breaks : bytes.count('\r')) + 1, bytes.size());

    int lineNumber = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const QByteArrayView line = CsvLine::nextLine(bytes, start);
        // Counted before blank lines are skipped, so the reported number is the line's place in
        // the file.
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
        result.entries.append(entry);
    }
    result.entries.squeeze();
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
    const QByteArray bytes = SafeFile::readAtMost(device, kMaxFileBytes);
    // Catches a sequential device too, which skipped the size check above.
    if (bytes.size() > kMaxFileBytes) {
        result.error = Error::TooLarge;
        return result;
    }
    return parse(bytes);
}

} // namespace TapeFile
