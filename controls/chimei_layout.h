// SPDX-License-Identifier: MIT
// Where the cells of a stop name go on the dot strip, how wide the strip is and whether it scrolls.
#pragma once

#include <QString>

#include <cstdint>

namespace ChimeiLayout {

/// One cell: 18 × 18 dots at a 3-pixel pitch.
inline constexpr int kCellPixels = 54;
/// The visible window, eight cells wide.
inline constexpr int kFrameWidth = 432;
inline constexpr int kFrameHeight = 58;
inline constexpr int kStripHeight = 56;
/// The strip sits one pixel above the frame's top edge.
inline constexpr int kStripTop = -1;
/// Cells the lead-in "次は" takes in front of the name.
inline constexpr int kTsugiwaCells = 2;
/// A name fills the strip up to this many cells (lead-in included); the rest is not drawn. Keeps
/// the strip image below 32768 pixels wide whatever length a fare file gives a name.
inline constexpr int kMaxStripCells = 606;

struct Layout
{
    /// Left edge of the first name cell on the strip, and the distance between cells.
    int first = 0;
    int step = 0;
    /// Name cells to draw (each takes the next two bytes of the name).
    int cellCount = 0;
    int stripWidth = kFrameWidth;
    bool scrolls = false;

    /// Left edge of name cell k (1-based).
    int cellLeft(int k) const { return first + step * (k - 1); }
};

/// Layout of a name of `byteLength` Shift_JIS bytes (1 or more), with or without the lead-in.
/// A last odd byte gets a cell of its own that counts like a whole cell, so it is always seen.
Layout layoutFor(int32_t byteLength, bool tsugiwa);

/// Text of cell k (1-based): the characters wholly inside bytes 2k − 1 and 2k. When the cell's
/// first byte is the lone trail of a character split by the previous cell, a half-width space
/// stands in for it so the half-width neighbour keeps its place in the right half.
QString cellText(const QString& text, int32_t k);

} // namespace ChimeiLayout
