// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_csv.h"

#include <QStringDecoder>

#include <algorithm>

namespace GtfsCsv {

Reader::Reader(QByteArrayView bytes, const QString& fileName, qsizetype maxRows)
    : m_bytes(bytes), m_fileName(fileName), m_maxRows(maxRows)
{
    if (m_bytes.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
    bool blank = false;
    while (readRecord(blank)) {
        if (blank)
            continue;
        for (int c = 0; c < m_fields.size(); ++c)
            m_header.append(field(c).trimmed().toByteArray());
        break;
    }
}

int Reader::column(QByteArrayView name) const
{
    for (int c = 0; c < m_header.size(); ++c) {
        if (m_header[c] == name)
            return c;
    }
    return -1;
}

bool Reader::next()
{
    if (m_header.isEmpty())
        return false;
    bool blank = false;
    while (readRecord(blank)) {
        if (blank)
            continue;
        if (++m_rows > m_maxRows)
            fail(QStringLiteral("more than %1 rows").arg(m_maxRows));
        // A trailing comma or two is a common slip; a real value past the header is damage.
        for (qsizetype c = m_header.size(); c < m_fields.size(); ++c) {
            if (m_fields[c].length > 0)
                fail(QStringLiteral("%1 fields, but the header names %2 columns")
                         .arg(m_fields.size())
                         .arg(m_header.size()));
        }
        return true;
    }
    return false;
}

QByteArrayView Reader::field(int column) const
{
    if (column < 0 || column >= m_fields.size())
        return {};
    const Span& s = m_fields[column];
    return s.inScratch ? QByteArrayView(m_scratch).sliced(s.offset, s.length) : m_bytes.sliced(s.offset, s.length);
}

QString Reader::text(int column) const
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(field(column));
    if (decoder.hasError())
        fail(QStringLiteral("the field \"%1\" is not valid UTF-8")
                 .arg(QString::fromLatin1(column < m_header.size() ? m_header[column] : QByteArray())));
    return text;
}

void Reader::fail(const QString& message) const
{
    throw GtfsError(QStringLiteral("%1:%2: %3").arg(m_fileName).arg(m_line).arg(message));
}

// One record from m_pos. `blank`: the record was an empty line.
bool Reader::readRecord(bool& blank)
{
    const qsizetype n = m_bytes.size();
    if (m_pos >= n)
        return false;
    m_line = m_nextLine;
    m_fields.clear();
    m_scratch.clear();
    const char* b = m_bytes.data();
    bool quotedSeen = false;
    for (;;) {
        if (m_fields.size() == kMaxFields)
            fail(QStringLiteral("more than %1 fields").arg(kMaxFields));
        Span span;
        if (m_pos < n && b[m_pos] == '"') {
            quotedSeen = true;
            qsizetype pos = m_pos + 1;
            qsizetype segment = pos;
            span.offset = m_scratch.size();
            for (;;) {
                const qsizetype q = m_bytes.indexOf('"', pos);
                if (q < 0)
                    fail(QStringLiteral("a quoted field has no closing quote"));
                m_nextLine += static_cast<int>(std::count(b + pos, b + q, '\n'));
                if (q + 1 < n && b[q + 1] == '"') {
                    span.inScratch = true;
                    m_scratch.append(b + segment, q + 1 - segment); // keeps one quote of the pair
                    pos = q + 2;
                    segment = pos;
                    if (m_scratch.size() - span.offset > kMaxFieldBytes)
                        fail(QStringLiteral("a field longer than %1 bytes").arg(kMaxFieldBytes));
                    continue;
                }
                if (span.inScratch) {
                    m_scratch.append(b + segment, q - segment);
                    span.length = m_scratch.size() - span.offset;
                } else {
                    span.offset = segment;
                    span.length = q - segment;
                }
                m_pos = q + 1;
                break;
            }
            if (m_pos < n && b[m_pos] != ',' && b[m_pos] != '\n' &&
                !(b[m_pos] == '\r' && (m_pos + 1 == n || b[m_pos + 1] == '\n')))
                fail(QStringLiteral("text after the closing quote of a field"));
            if (m_pos < n && b[m_pos] == '\r')
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < n && b[m_pos] != ',' && b[m_pos] != '\n')
                ++m_pos;
            qsizetype end = m_pos;
            if ((m_pos == n || b[m_pos] == '\n') && end > start && b[end - 1] == '\r')
                --end;
            span.offset = start;
            span.length = end - start;
        }
        if (span.length > kMaxFieldBytes)
            fail(QStringLiteral("a field longer than %1 bytes").arg(kMaxFieldBytes));
        m_fields.append(span);
        if (m_pos < n && b[m_pos] == ',') {
            ++m_pos;
            continue;
        }
        if (m_pos < n) { // the line feed
            ++m_pos;
            ++m_nextLine;
        }
        break;
    }
    blank = !quotedSeen && m_fields.size() == 1 && m_fields[0].length == 0;
    return true;
}

} // namespace GtfsCsv
