// SPDX-License-Identifier: MIT
// The one conversion between twips (the settings file's and the designs' unit) and pixels, at 15
// twips a pixel. Rounding is to the nearest pixel on both sides of zero, so a control designed at
// −60 twips sits at −4 pixels as one at 60 sits at 4; 15 is odd, so no twips value lies halfway.
#pragma once

#include <cstdint>

namespace Twips {

inline constexpr int kPerPixel = 15;

constexpr int toPixels(int64_t twips)
{
    const int64_t half = kPerPixel / 2;
    return static_cast<int>(twips >= 0 ? (twips + half) / kPerPixel : -((-twips + half) / kPerPixel));
}

constexpr int32_t fromPixels(int pixels)
{
    return static_cast<int32_t>(pixels) * kPerPixel;
}

} // namespace Twips
