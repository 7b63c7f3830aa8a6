// SPDX-License-Identifier: MIT
// The announcement file (route number + "tp.csv"): code page 932 text, one announcement a line,
// three comma-separated fields: the words (in double quotes when they hold commas), the display
// link flag and the chime selector, both 16-bit integers.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>

class QIODevice;

/// One line of the file.
struct TapeEntry
{
    QString Text;
    int16_t LinkFlag = 0; ///< 1: stepping to this entry steps the fare display as well
    int16_t SndFlag = 0;  ///< 1, 2, 3: the chime played before it; anything else: none

    bool operator==(const TapeEntry&) const = default;
};

/// The lines of a file as they are kept: every text in one string and, for each entry, where its
/// text starts and its two flags (eight bytes), so that a table takes little more memory than the
/// file it was read from (a string and its header for every line would take several times that).
class TapeEntries
{
public:
    TapeEntries() = default;
    TapeEntries(std::initializer_list<TapeEntry> entries);

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    /// Entry `i`, 0-based, in range.
    TapeEntry at(qsizetype i) const { return {text(i), m_entries.at(i).link, m_entries.at(i).snd}; }
    QString text(qsizetype i) const;
    int16_t linkFlag(qsizetype i) const { return m_entries.at(i).link; }
    int16_t sndFlag(qsizetype i) const { return m_entries.at(i).snd; }
    TapeEntry first() const { return at(0); }
    TapeEntry last() const { return at(size() - 1); }
    QList<TapeEntry> toList() const;

    void append(QStringView text, int16_t linkFlag, int16_t sndFlag);
    void append(const TapeEntry& entry) { append(entry.Text, entry.LinkFlag, entry.SndFlag); }
    /// Room for `entries` entries and `textChars` characters of text.
    void reserve(qsizetype entries, qsizetype textChars);
    /// Gives back the room that reserve() took beyond what the entries use.
    void squeeze();
    void clear();

    bool operator==(const TapeEntries& other) const { return toList() == other.toList(); }

    class const_iterator
    {
    public:
        const_iterator(const TapeEntries& entries, qsizetype i) : m_entries(&entries), m_i(i) {}
        TapeEntry operator*() const { return m_entries->at(m_i); }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }

    private:
        const TapeEntries* m_entries;
        qsizetype m_i;
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

private:
    struct Packed
    {
        int32_t start; // in m_texts; the text runs to the next entry's start
        int16_t link;
        int16_t snd;
    };
    QString m_texts;
    QList<Packed> m_entries;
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
    TapeEntries entries;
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
