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

/// The byte-wise slice of the support library's MidB_ASCII: the characters that lie wholly inside
/// the 1-based byte range [start, start + count) of the text's code page 932 form; a range past
/// the end gives the empty text. A fixed byte grid cuts double-byte characters that follow an odd
/// number of single-byte ones, so text laid out in character cells (the stop-name display) is
/// split with characters() instead.
QString byteSlice(QStringView text, qsizetype start, qsizetype count);

/// A text as code page 932 holds it, character by character.
struct Characters
{
    /// One UTF-16 unit per character: what its code decodes to ('?' for a character without one).
    QString text;
    /// The byte width of each character of `text`: 1 or 2.
    QByteArray widths;
};

/// Splits the text into its code page 932 characters, encoding and decoding it once.
Characters characters(QStringView text);

/// True when the byte can start a double-byte character of code page 932.
constexpr bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace Sjis
