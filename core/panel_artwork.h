// SPDX-License-Identifier: MIT
// Where the main display's controls sit, shared by the window and by the generator of the built-in
// panel picture so that the picture lines up with the controls over it; and the built-in picture.
#pragma once

#include "platform/base/twips.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>

namespace PanelGeometry {

/// Twips to pixels (1923 twips → 128), short for the tables of places below and their users.
inline constexpr auto px = Twips::toPixels;

/// Client area of Form1: 8145 × 4245 twips.
inline constexpr QSize kFormSize{543, 283};
/// The built-in picture is one pixel wider and taller than the client area.
inline constexpr QSize kArtSize{544, 284};

inline constexpr int kCells = 18;
inline constexpr std::array<int, 6> kDegitXTwips{705, 1923, 3141, 4359, 5577, 6795};
inline constexpr std::array<int, 6> kLabelXTwips{885, 2103, 3321, 4539, 5757, 6975};
inline constexpr std::array<int, 3> kDegitYTwips{1815, 2580, 3360};
inline constexpr std::array<int, 3> kLabelYTwips{1545, 2310, 3090};
inline constexpr QSize kDegitSize{76, 29}; // 1140 × 435 twips
inline constexpr QSize kLabelSize{52, 16}; // 780 × 240 twips

constexpr int row(int cell)
{
    return (cell - 1) / 6;
}
constexpr int column(int cell)
{
    return (cell - 1) % 6;
}

/// Fare cell i (1 … 18).
constexpr QRect degitRect(int cell)
{
    return QRect(px(kDegitXTwips[column(cell)]), px(kDegitYTwips[row(cell)]), kDegitSize.width(), kDegitSize.height());
}

/// Ticket-number label i (1 … 18); cell 13's label stands at 870 twips, 15 left of its column.
constexpr QRect labelRect(int cell)
{
    const int x = cell == 13 ? 870 : kLabelXTwips[column(cell)];
    return QRect(px(x), px(kLabelYTwips[row(cell)]), kLabelSize.width(), kLabelSize.height());
}

/// The stop-name control: 1200, 277 twips; 6480 × 840 twips.
inline constexpr QRect kChimeiRect{80, 18, 432, 56};
/// The hidden spare digit and label, and the two clock digits.
inline constexpr QRect kDegit0Rect{140, 2, 52, 20};
inline constexpr QRect kLabel0Rect{79, 3, 52, 16};
inline constexpr std::array<QRect, 2> kTimeDegitRects{QRect(363, 2, 26, 20), QRect(390, 2, 26, 20)};

} // namespace PanelGeometry

namespace PanelArtwork {

/// The built-in panel picture of this display model (544 × 284), from the program's resources.
QImage builtIn();

} // namespace PanelArtwork
