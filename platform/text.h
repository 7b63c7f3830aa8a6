// SPDX-License-Identifier: MIT
// Code page 932 (Windows-31J) text: the encoding of every file text of the system.
#pragma once

#include <QByteArray>
#include <QString>

namespace Sjis {

/// Byte a character that code page 932 cannot hold becomes ('?', as the ANSI conversion of the
/// original platform gives).
inline constexpr char kUnencodableByte = '?';

/// Decodes code page 932 bytes. A byte that does not start a valid character becomes U+FFFD and
/// decoding goes on with the next byte, so damaged input never stops or crashes anything.
QString decode(QByteArrayView bytes);

/// The same as decode, through the system's converter alone: the reference decode is held to.
QString decodeWithConverter(QByteArrayView bytes);

/// Encodes to code page 932. A character that has no code (an emoji, most Hangul, U+FFFD) becomes
/// one '?' byte.
QByteArray encode(QStringView text);

/// True when every character of the text has a code page 932 code.
bool canEncode(QStringView text);

/// Byte length of the text in code page 932.
qsizetype byteLength(QStringView text);

/// The characters that lie wholly inside the 1-based byte range [start, start + count) of the
/// text's code page 932 form. A double-byte character cut by either edge of the range gives
/// nothing for its bytes inside the range; a range past the end gives the empty text.
QString byteSlice(QStringView text, qsizetype start, qsizetype count);

/// True when the byte can start a double-byte character of code page 932.
constexpr bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace Sjis
