// SPDX-License-Identifier: MIT
// The whole-number scales at which the display's controls can be shown: ×1 up to what a full-screen
// display on the largest screens needs.
#pragma once

#include <algorithm>

namespace ViewScale {

inline constexpr int kMax = 16;

constexpr int limited(int scale)
{
    return std::clamp(scale, 1, kMax);
}

} // namespace ViewScale
