// SPDX-License-Identifier: MIT
// Where the main display's controls sit, shared by the window and by the generator of the built-in
// panel picture so that the picture lines up with the controls over it; the built-in picture and
// the picture the display shows.
#pragma once

#include "platform/base/twips.h"

#include <QImage>
#include <QPainter>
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

/// Paints the built-in panel picture of this display model in ×1 pixels (kArtSize from 0, 0) on `p`,
/// whose transform gives the scale. Without `printedLeadIn` 次は is left off the panel, for a
/// display that draws its lead-in in dots.
void paint(QPainter& p, bool printedLeadIn = true);

/// The built-in panel picture drawn at `scale`: kArtSize × scale pixels.
QImage draw(int scale, bool printedLeadIn = true);

/// The built-in picture at ×1 (544 × 284).
QImage builtIn();

} // namespace PanelArtwork

/// The picture behind the display: the built-in artwork, drawn only when it is shown and then at
/// the scale it is shown at, or a user's picture. Null when neither.
class PanelPicture
{
public:
    PanelPicture() = default;
    /// A user's picture (a photo or a scan, mostly).
    PanelPicture(const QImage& userPicture); // NOLINT(google-explicit-constructor): a picture is one
    static PanelPicture builtIn();

    bool isBuiltIn() const { return m_builtIn; }
    bool isNull() const { return !m_builtIn && m_image.isNull(); }
    /// Its size at ×1.
    QSize size() const;
    /// The picture at ×1.
    QImage image() const;
    /// Paints the picture from 0, 0 in ×1 pixels on `p`, whose transform gives the scale: the
    /// built-in artwork drawn anew at it, a user's picture enlarged smoothly.
    void paint(QPainter& p) const;

    bool operator==(const PanelPicture& other) const;

private:
    bool m_builtIn = false;
    QImage m_image;
};
