// SPDX-License-Identifier: MIT
#include "core/window_place.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace WindowPlace {
namespace {

// An empty rectangle counts as 0, so two rectangles that do not meet compare as no overlap in
// keepReachable. The width is widened before the multiplication, which then runs in 64 bits.
int64_t area(const QRect& r)
{
    return r.isEmpty() ? 0 : int64_t(r.width()) * r.height();
}

/// Squared distance between the rectangles' centres, in 64 bits: stored places may be far out.
int64_t distance(const QRect& a, const QRect& b)
{
    // x * 2 + width is twice the centre, which keeps odd sizes exact without halves: x 0, width 5
    // gives 5, and x 10, width 4 gives 24, so dx is -19. The result is four times the true squared
    // distance, good only for comparing.
    const int64_t dx = int64_t(a.x()) * 2 + a.width() - (int64_t(b.x()) * 2 + b.width());
    const int64_t dy = int64_t(a.y()) * 2 + a.height() - (int64_t(b.y()) * 2 + b.height());
    return dx * dx + dy * dy;
}

} // namespace

QPoint moveInside(const QRect& frame, const QRect& area)
{
    // right() is the last column inside a QRect, hence the + 1. In an area 1920 wide from 0, a
    // frame 400 wide at 1800 moves to 1520. One 2000 wide would get -80, and the outer max brings
    // it back to 0, so the top-left corner wins when the frame is too large.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    return {x, y};
}

int largestFittingScale(const QSize& size, const QSize& area, int largest)
{
    // Counting down makes the first fit the largest. Size 100 x 50 in 350 x 120 from scale 4: 400
    // is too wide, at 3 the height 150 is too much, 2 fits.
    int scale = largest;
    while (scale > 1 && (size.width() * scale > area.width() || size.height() * scale > area.height()))
        --scale;
    return std::max(scale, 1);
}

bool isReachable(const QRect& frame, const QList<QRect>& areas)
{
    // A window smaller than the grip is measured by its own size; otherwise it could never count
    // as reachable. One area must hold the whole strip: parts on two screens are not added up. A
    // frame 800 wide at x -720 still shows 80 columns of an area starting at 0 and passes, at -721
    // it fails.
    const QRect grip(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), kGripHeight)));
    const int needed = std::min(frame.width(), kGripWidth);
    for (const QRect& a : areas) {
        const QRect on = grip.intersected(a);
        // The very top row must be on the area: a title bar above the screen cannot be grabbed.
        if (on.width() >= needed && on.top() == grip.top() && on.height() == grip.height())
            return true;
    }
    return false;
}

QPoint keepReachable(const QRect& frame, const QList<QRect>& areas)
{
    if (areas.isEmpty() || isReachable(frame, areas))
        return frame.topLeft();
    // The overlap starts at -1, so the first area is taken even with no overlap. When the frame
    // touches none of them, all overlaps are 0 and the distance decides.
    const QRect* best = &areas.first();
    int64_t bestOverlap = -1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const QRect& a : areas) {
        const int64_t overlap = area(frame.intersected(a));
        const int64_t d = distance(frame, a);
        if (overlap > bestOverlap || (overlap == bestOverlap && d < bestDistance)) {
            best = &a;
            bestOverlap = overlap;
            bestDistance = d;
        }
    }
    return moveInside(frame, *best);
}

std::optional<QPoint> besideDisplay(const QRect& panel, const QRect& display, const QRect& available)
{
    const QSize size = panel.size();
    // This check also keeps the clamps below valid: std::clamp needs its lower bound not to exceed
    // the upper one.
    if (size.width() > available.width() || size.height() > available.height())
        return std::nullopt;
    // Along the display's edge the panel keeps its own line as far as the area allows.
    const auto alongY = [&] {
        return std::clamp(panel.top(), available.top(), available.bottom() + 1 - size.height());
    };
    const auto alongX = [&] {
        return std::clamp(panel.left(), available.left(), available.right() + 1 - size.width());
    };
    const std::array candidates{
        QPoint(display.right() + 1, alongY()),
        QPoint(display.left() - size.width(), alongY()),
        QPoint(alongX(), display.bottom() + 1),
        QPoint(alongX(), display.top() - size.height()),
    };
    std::optional<QPoint> chosen;
    int64_t chosenDistance = std::numeric_limits<int64_t>::max();
    for (const QPoint& at : candidates) {
        const QRect place(at, size);
        if (!available.contains(place) || place.intersects(display))
            continue;
        const int64_t d = distance(place, panel);
        // Strictly less: at equal distance the earlier candidate stays, in the order right, left,
        // below, above.
        if (d < chosenDistance) {
            chosen = at;
            chosenDistance = d;
        }
    }
    return chosen;
}

} // namespace WindowPlace
