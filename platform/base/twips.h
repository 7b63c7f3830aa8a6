// SPDX-License-Identifier: MIT
// The one conversion between twips (the settings file's and the designs' unit) and pixels, at 15
// twips a pixel. Rounding is to the nearest pixel on both sides of zero, so a control designed at
// −60 twips sits at −4 pixels as one at 60 sits at 4; 15 is odd, so no twips value lies halfway.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Twips {

inline constexpr int kPerPixel = 15;

constexpr int toPixels(int64_t twips)
{
    const int64_t half = kPerPixel / 2;
    return static_cast<int>(twips >= 0 ? (twips + half) / kPerPixel : -((-twips + half) / kPerPixel));
}

/// Pixels to twips, held at the ends of the 32-bit range the settings file stores.
constexpr int32_t fromPixels(int64_t pixels)
{
    constexpr int64_t low = std::numeric_limits<int32_t>::min();
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(pixels * kPerPixel, low, high));
}

/// The farthest a window's edge may stand from the screens' origin, in pixels. X11 places windows
/// with 16-bit coordinates, and a place plus a window's size stays well inside them.
inline constexpr int kMaxPositionPixels = 16000;

/// A stored window edge in twips kept to ±kMaxPositionPixels: whatever a settings file holds, what
/// the windows are moved by and what is written back stays in range.
constexpr int32_t clampPosition(int64_t twips)
{
    constexpr int64_t limit = int64_t(kMaxPositionPixels) * kPerPixel;
    return static_cast<int32_t>(std::clamp(twips, -limit, limit));
}

} // namespace Twips
