// SPDX-License-Identifier: MIT
// The fields of comma-separated files, in the three dialects the program and its tools read:
// the announcement and readings files, the fare converter's CSV and the files of a GTFS feed
// (RFC 4180). It works on the bytes: in code page 932 and in UTF-8 no byte of a multi-byte
// character is a comma, a double quote, CR or LF, so those split a file before its text is
// decoded.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace Csv {

enum class LineEnds
{
    CrLfLfOrCr, ///< CR LF, LF, or a CR alone (as some older tools write)
    LfOrCrLf,   ///< LF, with a CR before it dropped; a CR elsewhere is text
};

struct Dialect
{
    LineEnds lineEnds = LineEnds::CrLfLfOrCr;
    /// Spaces and tabs around a field are dropped, also between a closing quote and the comma, and
    /// a field may be quoted after them.
    bool trimBlanks = false;
    /// Only the first field of a line may be quoted; a quote in a later field is text.
    bool quoteFirstFieldOnly = false;
    /// The reader runs over the whole file, not over one line: a line end ends a field, and a
    /// quoted field may hold line ends.
    bool lineEndsInQuotes = false;
    /// A field longer than this is refused (0: no bound); checked while doubled quotes are
    /// resolved too, so a hostile field never grows the storage past it.
    qsizetype maxFieldBytes = 0;
};

/// The announcement file and the readings file: one record a line, blanks around fields dropped.
inline constexpr Dialect kAnnouncement{LineEnds::CrLfLfOrCr, true, false, false, 0};
/// The fare converter's CSV: one stop a line, the stop name (first) the only field in quotes.
inline constexpr Dialect kFareCsv{LineEnds::LfOrCrLf, false, true, false, 0};
/// RFC 4180, as in the files of a feed: quotes in any field, line ends inside quotes.
inline constexpr Dialect kRfc4180{LineEnds::CrLfLfOrCr, false, false, true, 0};

enum class Error
{
    None,
    UnbalancedQuote, ///< a quoted field without its closing quote (on the line, or in the file)
    TextAfterQuote,  ///< something other than a comma or the line's end after the closing quote
    FieldTooLong,    ///< longer than the dialect's maxFieldBytes
};

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// The view without the spaces and tabs at either end.
QByteArrayView trimmed(QByteArrayView v);

/// The line that starts at `start`, without its end; `start` moves past the end.
QByteArrayView nextLine(QByteArrayView bytes, qsizetype& start, LineEnds ends);

/// Where a field's text is: in the bytes read, or (a quoted field with "" pairs, resolved) in the
/// storage the reader was handed.
struct Field
{
    qsizetype offset = 0;
    qsizetype length = 0;
    bool inStorage = false;
    bool quoted = false;
    int lineEnds = 0; ///< line ends inside the quotes (lineEndsInQuotes only)

    QByteArrayView view(QByteArrayView bytes, const QByteArray& storage) const
    {
        return inStorage ? QByteArrayView(storage).sliced(offset, length) : bytes.sliced(offset, length);
    }
};

/// Reads the field that starts at `pos` of `bytes` (a line, or with lineEndsInQuotes the whole
/// file). A quoted field may hold commas and doubled quotes ("" for one "); its text, when it
/// has pairs, is appended to `storage`. `first`: the field starts its line (for
/// quoteFirstFieldOnly). `pos` is left at the comma or the line end after the field, or at the end
/// of `bytes`.
Error readField(QByteArrayView bytes, qsizetype& pos, const Dialect& dialect, bool first, Field& field,
                QByteArray& storage);

/// With lineEndsInQuotes: moves `pos` past the line end at it (CR LF, LF or CR); false at the end.
bool skipLineEnd(QByteArrayView bytes, qsizetype& pos);

} // namespace Csv
