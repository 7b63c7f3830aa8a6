// SPDX-License-Identifier: MIT
// One route as the editor holds it: its stops with their fares, its announcement lines and the
// readings of its announcement folder, each with what is needed to write the file back unchanged.
#pragma once

#include "core/fare_table.h"
#include "sound/readings.h"
#include "sound/tape_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// An announcement line and, when it came from a file, the line as it stood there: an unchanged
/// line is written back byte for byte, however it was quoted or spaced.
struct TapeLine
{
    TapeEntry entry;
    QByteArray raw;     ///< the line's bytes without its end; empty for a new line
    TapeEntry rawEntry; ///< what `raw` reads as

    bool operator==(const TapeLine& other) const { return entry == other.entry; }
};

struct ReadingLine
{
    Readings::Pair pair;
    QByteArray raw;
    Readings::Pair rawPair;

    bool operator==(const ReadingLine& other) const { return pair == other.pair; }
};

/// How a text file of the route was found, so that it is written the way it was.
struct TextFileForm
{
    bool present = false; ///< the file existed when the route was opened
    bool readable = true; ///< false: it could not be read; it is shown as such and never written
    QString error;        ///< why it could not be read, in Japanese
    QByteArray lineEnd = "\r\n";
    bool finalLineEnd = true;
    bool utf8Bom = false; ///< readings only: the file is UTF-8 after a byte-order mark
    /// Readings only: comments and damaged lines as they were, each with the number of pair lines
    /// that stood before it, so that it is written back in its place.
    struct KeptLine
    {
        int after = 0;
        QByteArray bytes;
        bool operator==(const KeptLine&) const = default;
    };
    QList<KeptLine> keptLines;
    QByteArray original; ///< the bytes read, written back when nothing changed
};

struct RouteData
{
    QList<FareStop> stops;
    QList<TapeLine> tape;
    QList<ReadingLine> readings;

    bool operator==(const RouteData&) const = default;
};

/// The route's files: `N.hy3` in the fare folder, `Ntp.csv` and `yomi.csv` in the announcement folder.
struct RoutePlace
{
    QString fareFolder;
    QString tapeFolder;
    int number = 0; ///< 1 … 99999; 0 for a route not yet saved

    QString farePath() const;
    QString tapePath() const;
    QString readingsPath() const;
    bool isSet() const { return number > 0 && !fareFolder.isEmpty(); }
    bool operator==(const RoutePlace&) const = default;
};

namespace RouteText {

/// The announcement file's bytes: every unchanged line as it was, others written in the simulator's
/// form (the words quoted where they hold a comma, a quote or blanks at either end).
QByteArray tapeFile(const QList<TapeLine>& lines, const TextFileForm& form);

/// The readings file's bytes: one pair a line, the comments and damaged lines as they were in their places.
QByteArray readingsFile(const QList<ReadingLine>& lines, const TextFileForm& form);

/// Splits an announcement file into lines with their raw bytes; the form records line ends.
/// False (and form.error) when the simulator's reader refuses the file.
bool readTape(const QByteArray& bytes, QList<TapeLine>& lines, TextFileForm& form);

/// The same for a readings file (which never fails: damaged lines are kept aside as they were).
void readReadings(const QByteArray& bytes, QList<ReadingLine>& lines, TextFileForm& form);

/// The simulator's reason for a reader error of the announcement file, in Japanese.
QString tapeErrorText(TapeFile::Error error, int line);

} // namespace RouteText
