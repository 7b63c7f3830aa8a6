// SPDX-License-Identifier: MIT
// Where the operator panel stands when ">>" widens it for the ticket preview and "<<" narrows it
// again: a widened panel that would run off the right of the screen's available area moves left
// until it fits, and narrowing moves it back by the same amount unless the user has moved it since.
#pragma once

#include <QPoint>
#include <QRect>

/// How far the window frame `frame`, widened to `wideWidth`, has to move left to end inside
/// `available`; never further than the area's left edge, and 0 when it fits as it is.
int widenShift(const QRect& frame, int wideWidth, const QRect& available);

class PanelWidening
{
public:
    /// The frame's new top-left for widening `frame` to `wideWidth` inside `available`.
    QPoint widen(const QRect& frame, int wideWidth, const QRect& available);
    /// The frame's new top-left for narrowing from `current`: back by the shift of the last
    /// widening when the panel still stands where that put it, otherwise where it is.
    QPoint narrow(const QPoint& current);

private:
    int m_shift = 0;
    QPoint m_placed;
};
