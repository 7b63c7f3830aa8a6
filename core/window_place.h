// SPDX-License-Identifier: MIT
// Where the two windows may stand on the screens there are now: a stored place that no screen shows
// any more is brought back, and the operator panel steps aside when the display grows over it. Plain
// rectangles in, a place out, so the rules are tested without a window system.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace WindowPlace {

/// How much of a window's top edge must lie on an available area for its title bar (or, for the
/// display, its top) to be grabbed with the mouse.
inline constexpr int kGripHeight = 24;
inline constexpr int kGripWidth = 80;

/// True when the top of `frame` can be grabbed on one of `areas`.
bool isReachable(const QRect& frame, const QList<QRect>& areas);

/// The top-left for the window frame `frame`: where it is when its top can be grabbed, otherwise
/// moved the shortest way into the area it overlaps most (or the nearest one), its top-left
/// corner inside when it is larger than the area. No areas: where it is.
QPoint keepReachable(const QRect& frame, const QList<QRect>& areas);

/// The top-left that moves `frame` the shortest way into `area`; its top-left corner inside when
/// it is larger than the area.
QPoint moveInside(const QRect& frame, const QRect& area);

/// The largest whole scale (1 … `largest`) at which `size` fits in `area`; 1 when none does.
int largestFittingScale(const QSize& size, const QSize& area, int largest);

/// Where the panel's frame `panel` can stand next to the display's frame `display`, uncovered,
/// wholly inside `available`: right of the display, left, below or above it, the place nearest to
/// the panel's own first. None when there is no room beside the display.
std::optional<QPoint> besideDisplay(const QRect& panel, const QRect& display, const QRect& available);

} // namespace WindowPlace
