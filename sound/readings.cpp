// SPDX-License-Identifier: MIT
// The readings file reader and the rewriting of spoken texts.
#include "sound/readings.h"

#include "platform/base/safe_file.h"
#include "platform/base/text.h"
#include "sound/csv_line.h"

#include <optional>

namespace Readings {

namespace {

/// The fields of one line, quotes resolved; nothing when the quoting is broken.
std::optional<QList<QByteArray>> splitFields(QByteArrayView line)
{
    QList<QByteArray> fields;
    qsizetype pos = 0;
    for (;;) {
        QByteArrayView text;
        QByteArray storage;
        if (CsvLine::readField(line, pos, text, storage) != CsvLine::FieldError::None)
            return std::nullopt;
        // Copied, because `text` may view `storage`, which ends with this pass of the loop.
        fields.append(text.toByteArray());
        // For "a," the first field leaves `pos` at 1, below the size of 2, so the loop runs once
        // more for what follows the comma.
        if (pos >= line.size())
            return fields;
        ++pos; // the comma
    }
}

QString decode(QByteArrayView bytes, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes) : Sjis::decode(bytes);
}

// QString::fromUtf8 puts U+FFFD in place of malformed bytes, so a damaged written form is refused
// here.
bool isSpeakableForm(const QString& text)
{
    return !text.isEmpty() && !text.contains(QChar::ReplacementCharacter);
}

} // namespace

// An empty text is not kana, so a pair without a reading is refused. Half-width katakana lie
// outside both ranges.
bool isKana(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hiragana = u >= 0x3041 && u <= 0x309F;
        const bool katakana = u >= 0x30A0 && u <= 0x30FF; // with ー (U+30FC) and ・ (U+30FB)
        if (!hiragana && !katakana)
            return false;
    }
    return true;
}

// Input over kMaxFileBytes gives no pairs and no skipped lines, the same result as an empty file.
ParseResult parse(QByteArrayView bytes)
{
    ParseResult result;
    if (bytes.size() > kMaxFileBytes)
        return result;
    // The byte order mark alone selects UTF-8; without it the bytes go through Sjis. It is cut off
    // so that it does not become part of the first written form or hide a leading '#'.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    if (utf8)
        bytes = bytes.sliced(3);

    int lineNumber = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const QByteArrayView line = CsvLine::nextLine(bytes, start);
        // Counted before any test, so blank and comment lines keep the reported numbers in step
        // with the file, starting at 1.
        ++lineNumber;

        const QByteArrayView content = CsvLine::trimmed(line);
        // The test sees the raw line, so a written form starting with '#' must be quoted to be
        // read as a pair.
        if (content.isEmpty() || content.front() == '#')
            continue;
        const std::optional<QList<QByteArray>> fields = splitFields(line);
        if (!fields || fields->size() != 2) {
            result.skippedLines.append(lineNumber);
            continue;
        }
        // Splitting comes before decoding: commas and quotes are single bytes that never occur
        // inside a multi-byte character of either encoding.
        Pair pair{decode(fields->at(0), utf8), decode(fields->at(1), utf8)};
        if (!isSpeakableForm(pair.written) || !isKana(pair.reading)) {
            result.skippedLines.append(lineNumber);
            continue;
        }
        result.pairs.append(std::move(pair));
    }
    return result;
}

QByteArray serialize(const QList<Pair>& pairs, Encoding encoding)
{
    const auto field = [](const QString& text, bool isFirst) -> QString {
        // Quotes protect what parse() would otherwise split on, trim away or take for a comment;
        // the last matters only in the first field. For example, a"b becomes "a""b".
        const bool quote = text.contains(u',') || text.contains(u'"') || text.startsWith(u' ') ||
                           text.startsWith(u'\t') || text.endsWith(u' ') || text.endsWith(u'\t') ||
                           (isFirst && text.startsWith(u'#'));
        if (!quote)
            return text;
        QString quoted = text;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QStringLiteral("\"") + quoted + QStringLiteral("\"");
    };
    QString text;
    for (const Pair& pair : pairs)
        text += field(pair.written, true) + u',' + field(pair.reading, false) + QStringLiteral("\r\n");
    if (encoding == Encoding::Utf8WithBom)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return Sjis::encode(text);
}

// The first pair for a written form wins; later duplicates are ignored. m_longest, in UTF-16
// units, bounds the search in rewrite().
Table::Table(const QList<Pair>& pairs)
{
    for (const Pair& pair : pairs) {
        if (pair.written.isEmpty() || m_readings.contains(pair.written))
            continue;
        m_readings.insert(pair.written, pair.reading);
        m_longest = std::max(m_longest, pair.written.size());
    }
}

// Goes left to right and takes the longest written form at each position. With AB→あ and A→い, "ABA"
// gives "あい". Replaced text goes straight to `out` and is not searched again.
QString Table::rewrite(const QString& text) const
{
    if (m_readings.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        bool replaced = false;
        // The bound also keeps sliced() within the text near its end.
        for (qsizetype length = std::min(m_longest, text.size() - pos); length > 0; --length) {
            const auto it = m_readings.constFind(QStringView(text).sliced(pos, length).toString());
            if (it != m_readings.constEnd()) {
                out += it.value();
                pos += length;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text.at(pos++);
    }
    return out;
}

// An empty path or a failed read gives an empty table, whose rewrite() returns texts unchanged.
// The skipped line numbers are dropped here; a caller that needs them must use parse().
Table load(const QString& path)
{
    QByteArray bytes;
    if (path.isEmpty() || !SafeFile::readRegularFile(path, kMaxFileBytes, bytes))
        return {};
    return Table(parse(bytes).pairs);
}

} // namespace Readings
