// SPDX-License-Identifier: MIT
// Works on the bytes: in code page 932 and in UTF-8 no byte of a double-byte character is a comma,
// a quote, CR or LF, so lines and fields split safely before decoding.
#include "tools/hy3tool/yomi_merge.h"

#include <QCoreApplication>

#include "platform/base/text.h"

#include <QHash>

#include <algorithm>

namespace YomiMerge {
namespace {

// Merges pairs of a written form and its reading into an existing yomi.csv while leaving untouched
// lines byte for byte as they were. merge splits the file into Line records that keep the raw text
// and line ending beside the decoded pair, indexes them by written form, then replaces, keeps or
// appends for each new pair and joins the pieces again. A leading UTF-8 byte order mark selects
// UTF-8 for reading and writing; without it code page 932 is used.
constexpr QByteArrayView kBom = "\xEF\xBB\xBF";

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

// One field from `pos`: quoted (to its closing quote) or up to the next comma. False when a
// quote is not closed.
bool takeField(QByteArrayView line, qsizetype& pos, QByteArray& out)
{
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    out.clear();
    if (pos < line.size() && line[pos] == '"') {
        // A doubled quote stands for one quote, so the field "a""b" in the file is read as a"b. A
        // single quote ends the field.
        for (++pos; pos < line.size(); ++pos) {
            if (line[pos] != '"') {
                out.append(line[pos]);
            } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
                out.append('"');
                ++pos;
            } else {
                ++pos;
                // Text between the closing quote and the next comma is dropped. Both successful
                // ways out leave `pos` on the comma or at the end of the line, which merge relies
                // on to find the second field.
                while (pos < line.size() && line[pos] != ',')
                    ++pos;
                return true;
            }
        }
        return false;
    }
    const qsizetype comma = line.indexOf(',', pos);
    const qsizetype end = comma < 0 ? line.size() : comma;
    out = trimmed(line.sliced(pos, end - pos)).toByteArray();
    pos = end;
    return true;
}

// The text is written back as it is unless merge replaces it, so comments, blank lines and lines
// that are not pairs survive unchanged.
struct Line
{
    QByteArray text;   ///< without its line ending
    QByteArray ending; ///< "\r\n", "\n", "\r" or empty for the last line
    QString written;   ///< empty when not a pair
    QString reading;
};

// A line break would start a line of its own in the file.
bool hasControl(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Quotes a field that would otherwise be read back differently: a comma would split it, a leading
// # would make the line a comment, and outer spaces would be trimmed. A"B becomes "A""B".
QString quoted(const QString& field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.startsWith(u'#') && field.trimmed() == field &&
        !field.isEmpty())
        return field;
    QString text = field;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

Result merge(const QByteArray& existing, const QList<Pair>& pairs, bool replace)
{
    Result result;
    const bool utf8 = existing.startsWith(kBom);
    auto decode = [utf8](const QByteArray& bytes) { return utf8 ? QString::fromUtf8(bytes) : Sjis::decode(bytes); };
    auto encode = [utf8](const QString& text) { return utf8 ? text.toUtf8() : Sjis::encode(text); };

    QList<Line> lines;
    QByteArrayView rest = QByteArrayView(existing).sliced(utf8 ? kBom.size() : 0);
    int lineNumber = 0;
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\r' && rest[end] != '\n')
            ++end;
        Line line;
        line.text = rest.first(end).toByteArray();
        qsizetype next = end;
        // CR LF counts as one ending, and a lone CR or LF also ends a line. For "a\r\nb", end is 1
        // and next is 3, so the ending has two bytes. Each pass consumes at least one byte, so the
        // loop comes to an end.
        if (next < rest.size() && rest[next] == '\r')
            ++next;
        if (next < rest.size() && rest[next] == '\n')
            ++next;
        line.ending = rest.sliced(end, next - end).toByteArray();
        rest = rest.sliced(next);
        ++lineNumber;

        const QByteArrayView body = trimmed(line.text);
        if (!body.isEmpty() && !body.startsWith('#')) {
            qsizetype pos = 0;
            QByteArray written;
            QByteArray reading;
            if (takeField(line.text, pos, written) && pos < line.text.size() && line.text[pos] == ',' &&
                (++pos, takeField(line.text, pos, reading))) {
                line.written = decode(written);
                line.reading = decode(reading);
            } else {
                result.warnings.append(
                    QCoreApplication::translate("Hy3tool", "yomi.csv:%1: not a 表記,よみ pair; kept as it is")
                        .arg(QString::number(lineNumber)));
            }
        }
        lines.append(std::move(line));
    }

    // Added lines use the first line ending found in the file, and CR LF when there is none.
    QByteArray newline = "\r\n";
    for (const Line& line : lines) {
        if (!line.ending.isEmpty()) {
            newline = line.ending;
            break;
        }
    }

    // One written form may stand on several lines, so each form keeps the list of its lines.
    QHash<QString, QList<qsizetype>> linesOf;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].written.isEmpty())
            linesOf[lines[i].written].append(i);
    }

    QList<QByteArray> appended;
    QHash<QString, bool> done;
    for (const Pair& pair : pairs) {
        if (pair.written.isEmpty() || pair.reading.isEmpty() || pair.written == pair.reading ||
            done.contains(pair.written))
            continue;
        // Marked before the checks below, so the first usable-looking pair for a written form
        // decides. Given (A, x) and then (A, y), only x is considered, even when x is refused.
        done.insert(pair.written, true);
        if (hasControl(pair.written) || hasControl(pair.reading)) {
            result.warnings.append(
                QCoreApplication::translate(
                    "Hy3tool",
                    "yomi.csv: the reading of \"%1\" holds a line break or another control character; not written")
                    .arg(pair.written));
            continue;
        }
        // UTF-8 can hold these characters, so only a code page 932 file needs the check. An empty
        // file has no byte order mark and therefore also counts as code page 932.
        if (!utf8 && (!Sjis::canEncode(pair.written) || !Sjis::canEncode(pair.reading))) {
            result.warnings.append(
                QCoreApplication::translate("Hy3tool",
                                            "yomi.csv: the reading \"%1\" of \"%2\" has a character that Shift_JIS "
                                            "(code page 932) cannot hold; not written")
                    .arg(pair.reading, pair.written));
            continue;
        }
        const QByteArray text = encode(quoted(pair.written) + u',' + quoted(pair.reading));
        const auto found = linesOf.constFind(pair.written);
        if (found == linesOf.constEnd()) {
            appended.append(text);
            ++result.added;
            continue;
        }
        bool differs = false;
        // One differing line is enough. If lines for A read x and y and the new reading is x, the
        // form still counts as different.
        for (const qsizetype i : *found)
            differs = differs || lines[i].reading != pair.reading;
        if (!differs)
            continue;
        // Without `replace` the file's own reading wins and is only counted. Forms that already
        // agree are left out of the counts.
        if (!replace) {
            ++result.kept;
            continue;
        }
        // Each line of the form gets the new text but keeps its own line ending; the form counts
        // once in `replaced`, however many lines it has.
        for (const qsizetype i : *found) {
            lines[i].text = text;
            lines[i].reading = pair.reading;
        }
        ++result.replaced;
    }

    QByteArray out;
    // A new file starts with a heading that begins with #, so a later merge skips it as a comment.
    // In a UTF-8 file the mark was cut off before splitting and has to be put back.
    if (existing.isEmpty())
        out = encode(QStringLiteral("# 表記,よみ")) + newline;
    else if (utf8)
        out = kBom.toByteArray();
    for (const Line& line : lines)
        out += line.text + line.ending;
    // Without this the first added pair would run on from an unfinished last line. It happens only
    // when something is added, so a merge that changes nothing returns a non-empty file exactly as
    // it was.
    if (!appended.isEmpty() && !lines.isEmpty() && lines.last().ending.isEmpty())
        out += newline;
    for (const QByteArray& text : appended)
        out += text + newline;
    result.bytes = out;
    return result;
}

} // namespace YomiMerge
