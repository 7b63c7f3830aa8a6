// SPDX-License-Identifier: MIT
// How a stop name is cut into cells, where the cells go on the strip and how wide the strip is.
#include "controls/chimei_layout.h"

#include "platform/base/text.h"

#include <algorithm>
#include <array>

namespace ChimeiLayout {

namespace {

struct Placement
{
    int first;
    int step;
};

// Indexed by the number of cells, 8 standing for eight or more. Row 0 is the name of a single
// half-width character, which stands at the left edge (over "次" when the lead-in is on).
constexpr std::array<Placement, 9> kWithoutTsugiwa{
    {{0, 0}, {188, 0}, {135, 108}, {81, 108}, {67, 81}, {27, 81}, {21, 66}, {18, 57}, {0, 54}}};
// With the lead-in the name is spread over the six cells right of it (pixels 108 … 431).
constexpr std::array<Placement, 9> kWithTsugiwa{
    {{0, 0}, {242, 0}, {188, 108}, {162, 81}, {135, 72}, {135, 54}, {108, 54}, {108, 54}, {108, 54}}};

} // namespace

NameCells nameCells(QStringView name, qsizetype keep)
{
    NameCells cells;
    const Sjis::Characters chars = Sjis::characters(name);
    const qsizetype n = chars.text.size();
    cells.singleHalfWidth = n == 1 && chars.widths.at(0) == 1;
    cells.texts.reserve(std::clamp<qsizetype>(keep, 0, n));
    for (qsizetype i = 0; i < n;) {
        // A single-byte character pairs with the next one only when that is single-byte too.
        const qsizetype length = chars.widths.at(i) == 1 && i + 1 < n && chars.widths.at(i + 1) == 1 ? 2 : 1;
        if (cells.count < keep)
            cells.texts.append(chars.text.mid(i, length));
        ++cells.count;
        i += length;
    }
    return cells;
}

Layout layoutFor(qsizetype cells, bool singleHalfWidth, bool tsugiwa)
{
    Layout layout;
    if (cells <= 0)
        return layout;
    const qsizetype row = singleHalfWidth ? 0 : cells;
    const Placement& place =
        (tsugiwa ? kWithTsugiwa : kWithoutTsugiwa)[static_cast<size_t>(std::min<qsizetype>(row, 8))];
    layout.first = place.first;
    layout.step = place.step;

    const qsizetype leadCells = tsugiwa ? kTsugiwaCells : 0;
    const qsizetype totalCells = row + leadCells;
    layout.scrolls = totalCells >= 9;

    qsizetype stripCells = 8;
    if (tsugiwa ? row >= 7 : row >= 8)
        stripCells = totalCells;
    stripCells = std::min<qsizetype>(stripCells, kMaxStripCells);
    layout.stripWidth = static_cast<int>(stripCells * kCellPixels);
    // Cells past the strip's right edge would never be seen.
    const qsizetype room = stripCells - leadCells;
    layout.cellCount = static_cast<int>(std::min(cells, room));
    return layout;
}

} // namespace ChimeiLayout
