// SPDX-License-Identifier: MIT
#include "editor/route_data.h"

#include "platform/base/data_path.h"
#include "platform/base/text.h"
#include "sound/csv_line.h"

#include <limits>

namespace {

// Converts announcement and readings files to lists of lines and back, leaving the bytes of
// untouched lines alone. The readers keep each line's raw bytes beside the value they read as, and
// record the byte-order mark and line ends in a TextFileForm. The writers take the same form, copy
// the raw bytes while the value still equals what they read as, and encode the line anew
// otherwise. Blank lines are dropped on reading, so a rebuilt file does not have them.
constexpr QByteArrayView kBom = "\xEF\xBB\xBF";

QString numbered(int number, const char16_t* suffix)
{
    return QString::number(number) + QString::fromUtf16(suffix);
}

// The line end a file uses, taken from its first line; CR LF for a file of one line or none.
QByteArray lineEndOf(QByteArrayView bytes)
{
    const qsizetype at = bytes.indexOf('\n');
    const qsizetype cr = bytes.indexOf('\r');
    // Whichever line end comes first decides: "a\r\nb" gives CR LF, while "a\rb\nc" gives CR
    // alone.
    if (cr >= 0 && (at < 0 || cr < at))
        return (cr + 1 < bytes.size() && bytes[cr + 1] == '\n') ? QByteArray("\r\n") : QByteArray("\r");
    if (at >= 0)
        return QByteArray("\n");
    return QByteArray("\r\n");
}

// An empty file counts as ended, so lines later added to it get a final line end.
bool endsInLineEnd(QByteArrayView bytes)
{
    return bytes.isEmpty() || bytes.back() == '\n' || bytes.back() == '\r';
}

// A field as the readers take it back: quoted where it holds a comma, a quote or blanks at its ends.
QString csvField(const QString& text, bool quoteHash = false)
{
    // Empty text is quoted too and comes out as two quote marks. `quoteHash` is set only for the
    // first field of a readings line.
    const bool quote = text.contains(u',') || text.contains(u'"') || text.isEmpty() || text.front().isSpace() ||
                       text.back().isSpace() || (quoteHash && text.startsWith(u'#'));
    if (!quote)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones go on: a"b is written as "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Line ends go between lines, and after the last one only if the form says so: two lines without a
// final line end get exactly one.
QByteArray joinLines(const QList<QByteArray>& lines, const TextFileForm& form, bool bom)
{
    QByteArray out;
    if (bom)
        out += kBom;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || form.finalLineEnd)
            out += form.lineEnd;
    }
    return out;
}

} // namespace

QString RoutePlace::farePath() const
{
    return DataPath::resolve(fareFolder, numbered(number, u".hy3"));
}

QString RoutePlace::tapePath() const
{
    return DataPath::resolve(tapeFolder, numbered(number, u"tp.csv"));
}

// Does not depend on the route number, so routes with the same announcement folder share one
// readings file.
QString RoutePlace::readingsPath() const
{
    return DataPath::resolve(tapeFolder, QStringLiteral("yomi.csv"));
}

namespace RouteText {

QByteArray tapeFile(const QList<TapeLine>& lines, const TextFileForm& form)
{
    QList<QByteArray> out;
    out.reserve(lines.size());
    for (const TapeLine& line : lines) {
        // The comparison is by value, so a line edited and then changed back is again written with
        // its first bytes. A new line has no raw bytes and is always encoded.
        if (!line.raw.isEmpty() && line.entry == line.rawEntry) {
            out.append(line.raw);
            continue;
        }
        const QString text = csvField(line.entry.Text) + u',' + QString::number(line.entry.LinkFlag) + u',' +
                             QString::number(line.entry.SndFlag);
        out.append(Sjis::encode(text));
    }
    return joinLines(out, form, form.utf8Bom);
}

QByteArray readingsFile(const QList<ReadingLine>& lines, const TextFileForm& form)
{
    QList<QByteArray> out;
    qsizetype kept = 0;
    // Writes the kept lines that belong before pair number `pairs`. A line with `after` 2 comes
    // out once pairs 0 and 1 are written. `kept` carries over between calls, so each line is
    // written once and in order; one held back also holds back those behind it.
    auto keptUpTo = [&](qsizetype pairs) {
        for (; kept < form.keptLines.size() && form.keptLines[kept].after <= pairs; ++kept) {
            const QByteArray& bytes = form.keptLines[kept].bytes;
            // A kept line that starts with a byte-order mark must not become the file's first
            // line in a code page 932 file: the whole file would then read as UTF-8.
            if (out.isEmpty() && !form.utf8Bom && bytes.startsWith(kBom) && pairs < lines.size())
                return;
            out.append(bytes);
        }
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        keptUpTo(i);
        const ReadingLine& line = lines[i];
        if (!line.raw.isEmpty() && line.pair == line.rawPair) {
            out.append(line.raw);
            continue;
        }
        const QString text = csvField(line.pair.written, true) + u',' + csvField(line.pair.reading);
        // The encoding must match the mark that joinLines puts in front: UTF-8 with it, code page
        // 932 without.
        out.append(form.utf8Bom ? text.toUtf8() : Sjis::encode(text));
    }
    // Releases the rest, including lines whose `after` is now larger than the number of pairs
    // because pairs were removed. No pair follows, so none is held back for its byte-order mark.
    keptUpTo(std::numeric_limits<qsizetype>::max());
    for (; kept < form.keptLines.size(); ++kept)
        out.append(form.keptLines[kept].bytes);
    return joinLines(out, form, form.utf8Bom);
}

bool readTape(const QByteArray& bytes, QList<TapeLine>& lines, TextFileForm& form)
{
    lines.clear();
    form.original = bytes;
    form.present = true;
    // The whole file must pass the simulator's reader before it is split. On refusal the list
    // stays empty and the form is marked unreadable, with the reason.
    const TapeFile::Result whole = TapeFile::parse(bytes);
    if (!whole.ok()) {
        form.readable = false;
        form.error = tapeErrorText(whole.error, whole.line);
        return false;
    }
    QByteArrayView view(bytes);
    form.utf8Bom = view.startsWith(kBom);
    // The mark is cut off before splitting so that it does not end up in the first line's raw
    // bytes; joinLines adds it again.
    if (form.utf8Bom)
        view = view.sliced(3);
    form.lineEnd = lineEndOf(view);
    form.finalLineEnd = endsInLineEnd(view);
    qsizetype start = 0;
    qsizetype next = 0;
    while (start < view.size()) {
        const QByteArrayView line = CsvLine::nextLine(view, start);
        if (CsvLine::trimmed(line).isEmpty())
            continue;
        TapeLine entry;
        // Blank lines are skipped without advancing `next`, so the nth line with content takes the
        // nth parsed entry.
        if (next < whole.entries.size())
            entry.entry = whole.entries.at(next);
        ++next;
        entry.raw = line.toByteArray();
        // The value as read is stored twice; a later edit changes only `entry`, and the difference
        // tells tapeFile to encode the line anew.
        entry.rawEntry = entry.entry;
        lines.append(std::move(entry));
    }
    return true;
}

void readReadings(const QByteArray& bytes, QList<ReadingLine>& lines, TextFileForm& form)
{
    lines.clear();
    form.keptLines.clear();
    form.original = bytes;
    form.present = true;
    QByteArrayView view(bytes);
    form.utf8Bom = view.startsWith(kBom);
    if (form.utf8Bom)
        view = view.sliced(3);
    form.lineEnd = lineEndOf(view);
    form.finalLineEnd = endsInLineEnd(view);
    // Each line is read alone as the file reads it: after the file's byte-order mark, or after a
    // line break so that a mark inside the file is no mark.
    const QByteArray lead = form.utf8Bom ? QByteArray(kBom.data(), kBom.size()) : QByteArray("\n");
    qsizetype start = 0;
    while (start < view.size()) {
        const QByteArrayView line = CsvLine::nextLine(view, start);
        if (CsvLine::trimmed(line).isEmpty())
            continue;
        const Readings::ParseResult one = Readings::parse(QByteArray(lead + line.toByteArray()));
        // Anything that does not give exactly one pair is set aside with the number of pairs read
        // so far. For a comment, two pairs, a damaged line and a third pair, the kept lines get 0
        // and 2.
        if (one.pairs.size() != 1) {
            form.keptLines.append({static_cast<int>(lines.size()), line.toByteArray()});
            continue;
        }
        lines.append({one.pairs.first(), line.toByteArray(), one.pairs.first()});
    }
}

// Errors of the file as a whole return a complete sentence without a line number. The others only
// set the reason, which the last statement joins with the line.
QString tapeErrorText(TapeFile::Error error, int line)
{
    QString why;
    switch (error) {
    case TapeFile::Error::None:
        return {};
    case TapeFile::Error::Unreadable:
        return QStringLiteral("放送データを読み込めません。");
    case TapeFile::Error::TooLarge:
        return QStringLiteral("放送データが大きすぎます。");
    case TapeFile::Error::UnbalancedQuote:
        why = QStringLiteral("「\"」が閉じていません");
        break;
    case TapeFile::Error::TextAfterQuote:
        why = QStringLiteral("「\"」の後にカンマ以外の文字があります");
        break;
    case TapeFile::Error::MissingField:
        why = QStringLiteral("項目が3つに足りません");
        break;
    case TapeFile::Error::ExtraField:
        why = QStringLiteral("項目が3つより多くあります");
        break;
    case TapeFile::Error::NotANumber:
        why = QStringLiteral("連動またはチャイムが整数ではありません");
        break;
    case TapeFile::Error::OutOfRange:
        why = QStringLiteral("連動またはチャイムの値が大きすぎます");
        break;
    }
    return QStringLiteral("放送データの %1 行目が読めません（%2）。").arg(line).arg(why);
}

} // namespace RouteText
