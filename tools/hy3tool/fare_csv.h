// SPDX-License-Identifier: MIT
// The fare converter's CSV form of a route fare file: UTF-8, one stop a line,
//   name, ticket number, Fare(1), …, Fare(150)
// Missing trailing fares are 0; a line starting with '#' is a comment; the name may be quoted
// ("…", with "" for a quote) and then hold commas.
#pragma once

#include "core/fare_table.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

namespace FareCsv {

/// Why a CSV was refused, with the 1-based line it was found on (0: the file as a whole).
class Error : public std::runtime_error
{
public:
    Error(int line, const QString& message);
    int line() const noexcept { return m_line; }
    const QString& message() const noexcept { return m_message; }

private:
    int m_line;
    QString m_message;
};

/// Parses the CSV; throws Error for a fare or ticket number that is not a 16-bit integer, a name
/// that code page 932 cannot hold (or longer than 32767 bytes), a field too many, a broken quote,
/// more stops than a route holds, or no stop at all.
QList<FareStop> parse(const QByteArray& utf8);

/// The CSV of the stops, with a comment header; trailing zero fares are left out.
QByteArray write(const QList<FareStop>& stops);

} // namespace FareCsv
