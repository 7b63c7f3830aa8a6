// SPDX-License-Identifier: MIT
// Cell positions and strip widths of the stop-name display.
#include "controls/chimei_layout.h"

#include "platform/support_lib.h"

#include <algorithm>
#include <array>
#include <limits>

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

Layout layoutFor(int32_t byteLength, bool tsugiwa)
{
    Layout layout;
    if (byteLength <= 0)
        return layout;
    const int64_t cells = (static_cast<int64_t>(byteLength) + 1) / 2;
    const int64_t row = byteLength == 1 ? 0 : cells;
    const Placement& place = (tsugiwa ? kWithTsugiwa : kWithoutTsugiwa)[static_cast<size_t>(std::min<int64_t>(row, 8))];
    layout.first = place.first;
    layout.step = place.step;

    const int64_t leadCells = tsugiwa ? kTsugiwaCells : 0;
    const int64_t totalCells = row + leadCells;
    layout.scrolls = totalCells >= 9;

    int64_t stripCells = 8;
    if (tsugiwa ? row >= 7 : row >= 8)
        stripCells = totalCells;
    stripCells = std::min<int64_t>(stripCells, kMaxStripCells);
    layout.stripWidth = static_cast<int>(stripCells * kCellPixels);
    // Cells past the strip's right edge would never be seen.
    const int64_t room = stripCells - leadCells;
    layout.cellCount = static_cast<int>(std::min(cells, room));
    return layout;
}

QString cellText(const QString& text, int32_t k)
{
    if (k < 1 || k > std::numeric_limits<int32_t>::max() / 2)
        return {};
    const int32_t start = 2 * k - 1;
    QString cell = MidB_ASCII(text, start, 2);
    if (cell.size() == 1 && LenB_ASCII(cell) == 1 && MidB_ASCII(text, start, 1).isEmpty())
        cell.prepend(u' ');
    return cell;
}

} // namespace ChimeiLayout
