// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_csv.h"

#include "tools/hy3tool/hy3tool_text.h"

#include <QStringDecoder>

#include <algorithm>

namespace GtfsCsv {

// Steps through delimited text held in memory, one record at a time. The constructor takes the
// first record that is not blank as the header; next() moves to each later one, and field() and
// text() read the record it stopped on. Both paths split records with readRecord(), which advances
// the shared byte position and line counters and clears the field list and scratch buffer. The
// bytes are kept as a view, so they must outlive the reader.
Reader::Reader(QByteArrayView bytes, const QString& fileName, qsizetype maxRows)
    : m_bytes(bytes), m_fileName(fileName), m_maxRows(maxRows)
{
    if (m_bytes.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
    bool blank = false;
    while (readRecord(blank)) {
        if (blank)
            continue;
        // Copied, because the next record clears the fields and the scratch buffer that these
        // views may point into.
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
        // Neither the header nor blank lines count, and exactly m_maxRows records still pass.
        if (++m_rows > m_maxRows)
            fail(Hy3tool::tr("more than %1 rows").arg(QString::number(m_maxRows)));
        // A trailing comma or two is a common slip; a real value past the header is damage.
        for (qsizetype c = m_header.size(); c < m_fields.size(); ++c) {
            if (m_fields[c].length > 0)
                fail(Hy3tool::tr("%1 fields, but the header names %2 columns")
                         .arg(QString::number(m_fields.size()), QString::number(m_header.size())));
        }
        return true;
    }
    return false;
}

QByteArrayView Reader::field(int column) const
{
    // A column of −1 and a row shorter than the header both end here, so callers can read optional
    // columns unchecked.
    if (column < 0 || column >= m_fields.size())
        return {};
    return m_fields[column].view(m_bytes, m_scratch);
}

QString Reader::text(int column) const
{
    // Stateless makes a multi-byte sequence cut off at the end of the field an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(field(column));
    if (decoder.hasError())
        fail(Hy3tool::tr("the field \"%1\" is not valid UTF-8")
                 .arg(QString::fromLatin1(column < m_header.size() ? m_header[column] : QByteArray())));
    return text;
}

void Reader::fail(const QString& message) const
{
    throw GtfsError(QStringLiteral("%1:%2: %3").arg(m_fileName, QString::number(m_line), message));
}

// One record from m_pos. `blank`: the record was an empty line.
bool Reader::readRecord(bool& blank)
{
    if (m_pos >= m_bytes.size())
        return false;
    m_line = m_nextLine;
    m_fields.clear();
    m_scratch.clear();
    bool quotedSeen = false;
    for (;;) {
        if (m_fields.size() == kMaxFields)
            fail(Hy3tool::tr("more than %1 fields").arg(QString::number(kMaxFields)));
        Csv::Field field;
        const Csv::Error error = Csv::readField(m_bytes, m_pos, kDialect, m_fields.isEmpty(), field, m_scratch);
        m_nextLine += field.lineEnds;
        switch (error) {
        case Csv::Error::None:
            break;
        case Csv::Error::UnbalancedQuote:
            fail(Hy3tool::tr("a quoted field has no closing quote"));
        case Csv::Error::TextAfterQuote:
            fail(Hy3tool::tr("text after the closing quote of a field"));
        case Csv::Error::FieldTooLong:
            fail(Hy3tool::tr("a field longer than %1 bytes").arg(QString::number(kMaxFieldBytes)));
        }
        quotedSeen = quotedSeen || field.quoted;
        m_fields.append(field);
        if (m_pos < m_bytes.size() && m_bytes[m_pos] == ',') {
            ++m_pos;
            continue;
        }
        if (Csv::skipLineEnd(m_bytes, m_pos))
            ++m_nextLine;
        break;
    }
    // A lone pair of quotes is a record with one empty field, not a blank line.
    blank = !quotedSeen && m_fields.size() == 1 && m_fields[0].length == 0;
    return true;
}

} // namespace GtfsCsv
