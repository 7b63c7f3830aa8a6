// SPDX-License-Identifier: MIT
// The cells of a stop name, where they go on the dot strip, how wide the strip is and whether it scrolls.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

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

/// The cells of a name, formed from its code page 932 characters: a double-byte character fills a
/// cell of its own; single-byte characters share cells two by two, in order; a single-byte
/// character that would share its cell with half of a double-byte one (or that ends the name)
/// takes the cell alone, in its left half. Where no double-byte character straddles a two-byte
/// boundary these are the two-byte cells of the name's bytes.
struct NameCells
{
    /// Texts of the first cells, at most as many as were asked for.
    QStringList texts;
    /// Cells of the whole name.
    qsizetype count = 0;
    /// The name is a single single-byte character, which stands at the left edge.
    bool singleHalfWidth = false;
};

/// Splits the name into cells in one pass; texts are kept for the first `keep` cells.
NameCells nameCells(QStringView name, qsizetype keep = kMaxStripCells);

struct Layout
{
    /// Left edge of the first name cell on the strip, and the distance between cells.
    int first = 0;
    int step = 0;
    /// Name cells to draw.
    int cellCount = 0;
    int stripWidth = kFrameWidth;
    bool scrolls = false;

    /// Left edge of name cell k (1-based).
    int cellLeft(int k) const { return first + step * (k - 1); }
};

/// Layout of a name of `cells` cells (1 or more), with or without the lead-in. The lead-in's two
/// cells count towards scrolling and the strip's width.
Layout layoutFor(qsizetype cells, bool singleHalfWidth, bool tsugiwa);
inline Layout layoutFor(const NameCells& cells, bool tsugiwa)
{
    return layoutFor(cells.count, cells.singleHalfWidth, tsugiwa);
}

} // namespace ChimeiLayout
