// SPDX-License-Identifier: MIT
// The CSV files of a GTFS feed: RFC 4180 (quoted fields with "" for a quote, line breaks inside
// quotes), UTF-8 with an optional byte-order mark, CR LF or LF, a header naming the columns in any
// order. A feed is untrusted: rows, fields and field sizes are bounded, and damage is refused
// naming the file and the line.
#pragma once

#include "platform/csv/csv.h"
#include "tools/hy3tool/gtfs_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace GtfsCsv {

inline constexpr int kMaxFields = 256;
inline constexpr qsizetype kMaxFieldBytes = qsizetype{64} * 1024;
inline constexpr Csv::Dialect kDialect{Csv::kRfc4180.lineEnds, Csv::kRfc4180.trimBlanks,
                                       Csv::kRfc4180.quoteFirstFieldOnly, Csv::kRfc4180.lineEndsInQuotes,
                                       kMaxFieldBytes};

/// Reads the records of one file, one at a time. Field views stay valid until the next next().
class Reader
{
public:
    /// Reads the header (an empty file has no columns and no records). Throws GtfsError.
    Reader(QByteArrayView bytes, const QString& fileName, qsizetype maxRows);

    /// The index of the named column, or −1 when the file has no such column.
    int column(QByteArrayView name) const;
    bool hasColumn(QByteArrayView name) const { return column(name) >= 0; }

    /// Moves to the next record; false at the end. Blank lines are skipped. Throws GtfsError for an
    /// unclosed quote, text after a closing quote, too many fields, a field or file past the bounds.
    bool next();

    /// The field of the current record in that column; empty for a missing column or field.
    QByteArrayView field(int column) const;
    /// The field decoded from UTF-8; throws GtfsError (file and line) when it is not UTF-8.
    QString text(int column) const;

    /// The line the current record starts on, 1-based.
    int line() const { return m_line; }
    const QString& fileName() const { return m_fileName; }

    /// Throws GtfsError "file:line: message" for the current record.
    [[noreturn]] void fail(const QString& message) const;

private:
    bool readRecord(bool& blank);

    QByteArrayView m_bytes;
    QString m_fileName;
    qsizetype m_maxRows = 0;
    qsizetype m_rows = 0;
    qsizetype m_pos = 0;
    int m_nextLine = 1;
    int m_line = 0;
    QList<Csv::Field> m_fields;
    QByteArray m_scratch;
    QList<QByteArray> m_header;
};

} // namespace GtfsCsv
