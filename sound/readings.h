// SPDX-License-Identifier: MIT
// The readings file of the announcement folder, "yomi.csv": how written forms (place names above
// all) are to be said. One pair "表記,よみ" a line, fields as in the announcement files (a field in
// double quotes may hold commas, "" for a quote), code page 932, or UTF-8 when the file starts with
// a byte-order mark. Lines starting with "#" are comments; blank lines are skipped. Before
// synthesis every spoken text is rewritten by it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

namespace Readings {

/// One line of the file.
struct Pair
{
    QString written; ///< the form as it stands in the announcement texts
    QString reading; ///< how it is said, in hiragana or katakana

    bool operator==(const Pair&) const = default;
};

struct ParseResult
{
    QList<Pair> pairs;
    QList<int> skippedLines; ///< 1-based numbers of the damaged lines that were left out
};

/// Real readings files are a few hundred lines; a file beyond this is not one.
inline constexpr qint64 kMaxFileBytes = qint64(4) * 1024 * 1024;

/// Parses the bytes of a readings file. A damaged line (an unbalanced quote, text after a closing
/// quote, not exactly two fields, an empty field, a byte that does not decode, a reading that is
/// not all kana) is skipped and the rest kept. Spaces and tabs around a field are dropped.
ParseResult parse(QByteArrayView bytes);

/// How serialize() writes a file: code page 932 like the announcement files, or UTF-8 after a
/// byte-order mark (for names that code page 932 cannot hold).
enum class Encoding
{
    Cp932,
    Utf8WithBom
};

/// A readings file that parse() reads back as `pairs`: one line a pair, CR LF, a field in double
/// quotes where it holds a comma, a quote or blanks at its ends, or a written form starting with
/// "#". In code page 932 a character it cannot hold becomes "?", as the text unit encodes it.
QByteArray serialize(const QList<Pair>& pairs, Encoding encoding = Encoding::Cp932);

/// Hiragana and katakana, with the prolonged sound mark "ー" and the middle dot "・"; nothing else.
bool isKana(QStringView text);

/// The pairs of one file, ready to rewrite texts with.
class Table
{
public:
    Table() = default;
    /// Where a written form comes twice, its first pair counts.
    explicit Table(const QList<Pair>& pairs);

    bool isEmpty() const { return m_readings.isEmpty(); }
    qsizetype size() const { return m_readings.size(); }

    /// One pass from left to right: at each position the longest written form that matches there is
    /// replaced by its reading and the pass goes on after it; replaced text is not looked at again.
    QString rewrite(const QString& text) const;

private:
    QHash<QString, QString> m_readings;
    qsizetype m_longest = 0;
};

/// The table of the file at `path`, opened only when it is a regular file; a missing, unreadable
/// or oversized file gives an empty table, which changes no text.
Table load(const QString& path);

} // namespace Readings
