// SPDX-License-Identifier: MIT
// The announcement file (route number + "tp.csv"): code page 932 text, one announcement a line,
// three comma-separated fields: the words (in double quotes when they hold commas), the display
// link flag and the chime selector, both 16-bit integers.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

class QIODevice;

/// One line of the file.
struct TapeEntry
{
    QString Text;
    int16_t LinkFlag = 0; ///< 1: stepping to this entry steps the fare display as well
    int16_t SndFlag = 0;  ///< 1, 2, 3: the chime played before it; anything else: none

    bool operator==(const TapeEntry&) const = default;
};

namespace TapeFile {

/// Why a file does not load. Every one of them takes the loader's failure path.
enum class Error
{
    None,
    Unreadable,      ///< the device cannot be read
    TooLarge,        ///< more than kMaxFileBytes
    UnbalancedQuote, ///< a quoted text without its closing quote on the same line
    TextAfterQuote,  ///< something other than a comma after the closing quote
    MissingField,    ///< fewer than three fields
    ExtraField,      ///< more than three fields
    NotANumber,      ///< a flag that is not a whole decimal number
    OutOfRange,      ///< a flag outside −32768 … 32767
};

struct Result
{
    QList<TapeEntry> entries;
    Error error = Error::None;
    int line = 0; ///< 1-based line of the error

    bool ok() const { return error == Error::None; }
};

/// Real announcement files are a few kilobytes; a file beyond this is not one. The largest file
/// taken (the most, shortest lines) loads in well under 200 ms on the GUI thread.
inline constexpr qint64 kMaxFileBytes = qint64(4) * 1024 * 1024;

/// Parses the bytes of a file.
/// - Lines end in CR LF, LF or CR; blank lines (spaces and tabs only) are skipped.
/// - A UTF-8 byte-order mark at the start is skipped; the rest is code page 932 all the same, and a
///   byte that does not decode becomes U+FFFD in the text.
/// - Spaces and tabs around a field are dropped. A text in double quotes may hold commas and
///   doubled quotes ("" for one "); an unquoted text runs to the first comma.
/// - The two flags are decimal integers with an optional sign.
Result parse(QByteArrayView bytes);

/// Reads the whole device and parses it.
Result read(QIODevice& device);

} // namespace TapeFile
