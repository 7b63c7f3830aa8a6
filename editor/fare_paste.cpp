// SPDX-License-Identifier: MIT
#include "editor/fare_paste.h"

#include <algorithm>
#include <limits>

namespace FarePaste {
namespace {

// Converts between spreadsheet text and fare cells without touching the document. For a paste,
// parse has split cut the text into raw cells and fare read each one; a cell that fails becomes an
// empty optional in the block and an entry in its bad list. The caller then passes the block to
// place, which maps the values onto stops and ticket columns, and uses describe to word the bad
// cells for the user. The copy function goes the other way, writing a rectangle of fares as text.
std::optional<int16_t> fare(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return int16_t(0);
    // Full-width digits and signs, as a Japanese spreadsheet may give them.
    for (QChar& c : text) {
        // U+FF13 less U+FF10 is 3, which gives the plain digit 3. The full-width hyphen and the
        // minus sign U+2212 become '-', the form toInt reads. The text is a copy, so a bad cell is
        // still reported as it was typed.
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0D || u == 0x2212)
            c = u'-';
        else if (u == 0xFF0C)
            c = u',';
    }
    // The currency marks come off after the empty check, so a lone yen sign is a bad cell and not
    // 0. The minus belongs after the sign: ¥-100 gives −100.
    if (text.startsWith(u'¥') || text.startsWith(u'\\') || text.startsWith(u'￥'))
        text = text.mid(1).trimmed();
    if (text.endsWith(u'円'))
        text = text.chopped(1).trimmed();
    // Thousands commas only between groups of three digits.
    if (text.contains(u',')) {
        // The first group may have another length, so the loop starts at 1: 1,200 passes and gives
        // 1200, while 12,00 is refused. The commas must then go, as toInt does not accept them.
        const QStringList groups = text.split(u',');
        for (qsizetype i = 1; i < groups.size(); ++i) {
            if (groups[i].size() != 3)
                return std::nullopt;
        }
        text.remove(u',');
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // A number such as 40000 fits an int, but the cast to int16_t would turn it into −25536, so it
    // is refused here.
    if (!ok || value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(value);
}

// Splits into rows of raw cell texts, with the quoting spreadsheet programs write.
QList<QStringList> split(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    // Tells whether the cell has begun. A quote opens quoting only as the first character of a
    // cell; in 5"x it is plain text.
    bool cellStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a doubled quote stands for one and a single quote ends the
                // quoting. Tabs and line breaks are kept as text, since this branch runs before
                // the separators are looked at.
                if (i + 1 < n && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == u'\t') {
            row.append(cell);
            cell.clear();
            cellStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one break; taken separately, the LF would add an empty row after
            // each line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
            cellStarted = false;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // Saves a last line that has no line break. "1⇥" gives two cells, the second empty, while
    // "1⇥2" with a final break adds no further row, and an empty text gives no rows.
    if (cellStarted || !row.isEmpty() || (!cell.isEmpty()))
        rows.append(row << cell);
    return rows;
}

} // namespace

// Rows may differ in length, so the widest one counts; a block without rows gives 0.
int Block::columns() const
{
    int most = 0;
    for (const auto& row : cells)
        most = std::max(most, static_cast<int>(row.size()));
    return most;
}

Block parse(const QString& text)
{
    Block block;
    const QList<QStringList> rows = split(text);
    block.cells.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QList<std::optional<int16_t>> values;
        values.reserve(rows[r].size());
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const std::optional<int16_t> v = fare(rows[r][c]);
            if (!v)
                block.bad.append({static_cast<int>(r), static_cast<int>(c), rows[r][c]});
            values.append(v);
        }
        block.cells.append(std::move(values));
    }
    return block;
}

QList<FareTools::Cell> place(const Block& block, int top, int left, int rowCount, const QRect& selection)
{
    QList<FareTools::Cell> out;
    if (block.rows() == 1 && block.columns() == 1 && selection.isValid() &&
        (selection.width() > 1 || selection.height() > 1)) {
        // A single bad cell leaves the list empty, so the selection stays as it was.
        if (const std::optional<int16_t> v = block.cells[0][0]) {
            for (int r = std::max(selection.top(), 0); r <= selection.bottom() && r < rowCount; ++r)
                for (int c = std::max(selection.left(), 0); c <= selection.right() && c < FareStop::kFareCount; ++c)
                    out.append({r, c, *v});
        }
        return out;
    }
    out.reserve(qsizetype(block.rows()) * block.columns());
    for (int r = 0; r < block.rows() && top + r < rowCount; ++r) {
        const auto& row = block.cells[r];
        // A row shorter than the block leaves the grid's remaining cells alone, whereas an empty
        // cell in the text was read as 0 and does overwrite the fare.
        for (int c = 0; c < row.size() && left + c < FareStop::kFareCount; ++c) {
            if (row[c])
                out.append({top + r, left + c, *row[c]});
        }
    }
    return out;
}

QString copy(const QList<FareStop>& stops, const QRect& area)
{
    QString out;
    for (int r = std::max(area.top(), 0); r <= area.bottom() && r < stops.size(); ++r) {
        for (int c = std::max(area.left(), 0); c <= area.right() && c < FareStop::kFareCount; ++c) {
            if (c > area.left())
                out += u'\t';
            // Empty fares are written as 0, which fare reads back as the same value.
            out += QString::number(stops[r].Fares[c]);
        }
        out += u'\n';
    }
    return out;
}

QString describe(const QList<BadCell>& bad)
{
    if (bad.isEmpty())
        return {};
    QStringList named;
    // Positions are 1-based and count within the pasted text, not the grid. The cell's text goes
    // in last, so that a %1 in it is not taken for a placeholder by a later arg.
    for (qsizetype i = 0; i < bad.size() && i < 5; ++i)
        named << QStringLiteral("%1 行 %2 列「%3」").arg(bad[i].row + 1).arg(bad[i].column + 1).arg(bad[i].text);
    QString text = QStringLiteral("運賃でないセルが %1 個あり、そのままにしました: ").arg(bad.size()) +
                   named.join(QStringLiteral("、"));
    if (bad.size() > 5)
        text += QStringLiteral(" ほか");
    return text;
}

} // namespace FarePaste
