// SPDX-License-Identifier: MIT
#include "core/panel_widening.h"

#include <algorithm>

// Widening records the shift and the resulting corner; narrowing undoes that shift once, and only
// from the same corner.
int widenShift(const QRect& frame, int wideWidth, const QRect& available)
{
    const int overflow = frame.left() + wideWidth - (available.left() + available.width());
    const int room = frame.left() - available.left();
    // Left 900, width 500, area 0 to 1200: overflow 200, room 900, shift 200.
    return std::clamp(overflow, 0, std::max(room, 0));
}

QPoint PanelWidening::widen(const QRect& frame, int wideWidth, const QRect& available)
{
    m_shift = widenShift(frame, wideWidth, available);
    m_placed = frame.topLeft() - QPoint(m_shift, 0);
    return m_placed;
}

QPoint PanelWidening::narrow(const QPoint& current)
{
    const int shift = current == m_placed ? m_shift : 0;
    m_shift = 0;
    return current + QPoint(shift, 0);
}
