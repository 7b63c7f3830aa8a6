// SPDX-License-Identifier: MIT
// Fares as tab-separated text, to and from a spreadsheet program: one line a row, cells separated
// by tabs, a cell in double quotes where it holds a tab, a line break or a quote.
#pragma once

#include "editor/fare_tools.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace FarePaste {

/// A cell that is not a fare: where it stood in the text (0-based) and what it held.
struct BadCell
{
    int row = 0;
    int column = 0;
    QString text;
    bool operator==(const BadCell&) const = default;
};

struct Block
{
    /// rows × columns of values; a bad cell holds nothing and is left as it was when pasted.
    QList<QList<std::optional<int16_t>>> cells;
    QList<BadCell> bad;

    int rows() const { return static_cast<int>(cells.size()); }
    int columns() const;
};

/// Splits the text into cells. A cell is a whole number −32768 … 32767, with blanks, a yen sign
/// (¥ or \ before, 円 after), thousands commas and full-width digits allowed; an empty cell is 0;
/// anything else is a bad cell. A line break at the very end ends the last row, not a new one.
Block parse(const QString& text);

/// The cells of the block put at `top`, `left`, clipped to the stops and the 150 columns. A block of
/// one cell fills the whole `selection` when that is larger (as a spreadsheet program does).
QList<FareTools::Cell> place(const Block& block, int top, int left, int rowCount, const QRect& selection = QRect());

/// The fares of `area` (x columns, y rows) as tab-separated text, a line end after each row.
QString copy(const QList<FareStop>& stops, const QRect& area);

/// What the user is told of bad cells: at most a few named, in Japanese.
QString describe(const QList<BadCell>& bad);

} // namespace FarePaste
