// SPDX-License-Identifier: MIT
#include "platform/csv/csv.h"

namespace Csv {

namespace {

// Cuts comma-separated bytes into lines and fields by position, copying text only where a quoted
// field has doubled quotes to resolve. The position passed by reference carries the progress:
// readField leaves it on the separator, so the caller steps over a comma itself and over a line
// end with skipLineEnd. With lineEndsInQuotes readField works on the whole file; without it a line
// end is plain text to readField, so the lines have to be cut first, as nextLine does.
bool endsField(QByteArrayView bytes, qsizetype pos, const Dialect& dialect)
{
    if (pos >= bytes.size() || bytes[pos] == ',')
        return true;
    return dialect.lineEndsInQuotes && (bytes[pos] == '\n' || bytes[pos] == '\r');
}

bool tooLong(qsizetype length, const Dialect& dialect)
{
    return dialect.maxFieldBytes > 0 && length > dialect.maxFieldBytes;
}

// The line ends between `from` and `to`, each counted once (CR LF is one).
int countLineEnds(const char* b, qsizetype from, qsizetype to)
{
    int count = 0;
    // A CR with an LF after it inside the range is passed over and the LF counts for both:
    // "a\r\nb" gives 1, "a\r\rb" gives 2.
    for (qsizetype c = from; c < to; ++c)
        count += b[c] == '\n' || (b[c] == '\r' && (c + 1 >= to || b[c + 1] != '\n')) ? 1 : 0;
    return count;
}

} // namespace

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// With `start` at the end of the bytes both branches return an empty line and leave `start` there.
// A blank line looks the same, so a loop has to test `start` against the size.
QByteArrayView nextLine(QByteArrayView bytes, qsizetype& start, LineEnds ends)
{
    if (ends == LineEnds::LfOrCrLf) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = next;
        return line;
    }
    qsizetype end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    const QByteArrayView line = bytes.sliced(start, end - start);
    start = end;
    skipLineEnd(bytes, start);
    return line;
}

bool skipLineEnd(QByteArrayView bytes, qsizetype& pos)
{
    if (pos >= bytes.size())
        return false;
    const bool cr = bytes[pos] == '\r';
    if (cr)
        ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n')
        ++pos; // LF alone, or the LF of CR LF
    else if (!cr)
        return false;
    return true;
}

Error readField(QByteArrayView bytes, qsizetype& pos, const Dialect& dialect, bool first, Field& field,
                QByteArray& storage)
{
    const qsizetype n = bytes.size();
    const char* b = bytes.data();
    field = Field{};
    if (dialect.trimBlanks) {
        while (pos < n && isBlank(b[pos]))
            ++pos;
    }
    const bool mayQuote = first || !dialect.quoteFirstFieldOnly;
    // The blanks are skipped before this test, so a quote after them still opens a quoted field.
    // An empty field ends here with length 0 and no error.
    if (!mayQuote || pos >= n || b[pos] != '"') {
        const qsizetype start = pos;
        while (!endsField(bytes, pos, dialect))
            ++pos;
        qsizetype end = pos;
        if (dialect.trimBlanks) {
            while (end > start && isBlank(b[end - 1]))
                --end;
        }
        field.offset = start;
        field.length = end - start;
        return tooLong(field.length, dialect) ? Error::FieldTooLong : Error::None;
    }

    field.quoted = true;
    qsizetype from = pos + 1;
    qsizetype segment = from;
    const qsizetype storageStart = storage.size();
    for (;;) {
        const qsizetype quote = bytes.indexOf('"', from);
        // On this return `pos` still stands on the opening quote, and pieces already appended stay
        // in `storage`.
        if (quote < 0)
            return Error::UnbalancedQuote;
        if (dialect.lineEndsInQuotes)
            field.lineEnds += countLineEnds(b, from, quote);
        if (quote + 1 < n && b[quote + 1] == '"') {
            // Only a text with pairs is copied; any other is read from the bytes themselves.
            field.inStorage = true;
            // For "a""b" with its outer quotes, the first pass appends a and one quote, the second
            // appends b: three bytes in storage.
            storage.append(b + segment, quote + 1 - segment); // keeps one quote of the pair
            from = quote + 2;
            segment = from;
            if (tooLong(storage.size() - storageStart, dialect))
                return Error::FieldTooLong;
            continue;
        }
        if (field.inStorage) {
            storage.append(b + segment, quote - segment);
            // An offset, not a pointer, because later fields may make the storage grow and move.
            field.offset = storageStart;
            field.length = storage.size() - storageStart;
        } else {
            field.offset = segment;
            field.length = quote - segment;
        }
        pos = quote + 1;
        break;
    }
    if (dialect.trimBlanks) {
        while (pos < n && isBlank(b[pos]))
            ++pos;
    }
    if (!endsField(bytes, pos, dialect))
        return Error::TextAfterQuote;
    return tooLong(field.length, dialect) ? Error::FieldTooLong : Error::None;
}

} // namespace Csv
